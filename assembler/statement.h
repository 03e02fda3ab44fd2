// One statement of a source: its line, whether it still produces a record, and
// its normalised text.
#pragma once

#include <cstddef>
#include <string>

#include "word/word.h"

namespace tavrin {

struct Statement {
    // Marks a statement written in the source rather than appended.
    static constexpr std::size_t kOwnOrigin = static_cast<std::size_t>(-1);

    Word line = 0;  // 1-based source line; 0 for the appended STOP and VAR records
    bool emits = true;
    std::string text;
    // For an appended statement: the index of the source statement that an
    // error about it quotes (the last statement for the STOP, the variable's
    // first occurrence for a VAR).
    std::size_t origin = kOwnOrigin;
};

}  // namespace tavrin
