// A device on the external ports (every port number below 0 or above 65536):
// what IN reads there and what OUT writes. The board's panels are one; tests
// and tools install their own. Called on the thread of the run.
#pragma once

#include <utility>
#include <vector>

#include "word/word.h"

namespace tavrin {

class ExternalPorts {
  public:
    virtual ~ExternalPorts() = default;
    virtual Word Read(Word port) = 0;
    virtual void Write(Word port, Word value) = 0;

    // For travel through a recorded run: the values the device holds, as
    // (port, value) pairs, and putting one back. Putting back is not a write:
    // nothing that watches writes is told. A device without state keeps the
    // defaults.
    virtual std::vector<std::pair<Word, Word>> Capture() { return {}; }
    virtual void Restore(Word /*port*/, Word /*value*/) {}
};

}  // namespace tavrin
