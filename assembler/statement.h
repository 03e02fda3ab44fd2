// One statement of a source: its line and its normalised text.
#pragma once

#include <string>

#include "word/word.h"

namespace tavrin {

struct Statement {
    Word line = 0;  // 1-based source line
    std::string text;
};

}  // namespace tavrin
