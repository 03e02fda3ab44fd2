// The one reader of source files, for every front end: the whole file as
// bytes, or a reason why not. Only regular files are read, and never more than
// the cap plus one byte, so a folder, a device, a FIFO or an endless file ends
// with a message instead of a hang or an exhausted memory.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "assembler/source_text.h"

namespace tavrin {

struct SourceRead {
    std::optional<std::string> bytes;  // the file, when it could be read
    std::string error;                 // else why not, e.g. "is a folder"
};

SourceRead ReadSourceFile(const std::string& path);

}  // namespace tavrin
