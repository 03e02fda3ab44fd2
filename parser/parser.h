// The assembler: turns a source text into instruction records in a
// Controller's memory, or reports the first failing statement.
#pragma once

#include <string>
#include <string_view>

#include "core/word.h"

namespace tavrin {

class Controller;

// The operations of a parser, in slot order. Free is the destructor.
class IParser {
public:
    virtual ~IParser() = default;
    // 1 when the whole source was assembled into the controller's memory; 0 on
    // the first error, after which the controller has been reset and cleared.
    // The source is bytes; a zero byte ends it.
    virtual Word Parse(Controller& controller, std::string_view source) = 0;
    virtual Word GetErrorLine() const = 0;
    virtual std::string GetErrorText() const = 0;
};

}  // namespace tavrin
