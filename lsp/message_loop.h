// The server on two byte streams: framed messages in, framed messages out,
// until "exit" or the end of the input.
#pragma once

#include <istream>
#include <ostream>

namespace tavrin::lsp {

// Returns the process's exit code: 0 after shutdown and exit, 1 otherwise.
int RunMessageLoop(std::istream& in, std::ostream& out);

}  // namespace tavrin::lsp
