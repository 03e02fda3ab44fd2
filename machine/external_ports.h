// A device on the external ports (every port number below 0 or above 65536):
// what IN reads there and what OUT writes. The board's panels are one; tests
// and tools install their own. Called on the thread of the run.
#pragma once

#include "word/word.h"

namespace tavrin {

class ExternalPorts {
  public:
    virtual ~ExternalPorts() = default;
    virtual Word Read(Word port) = 0;
    virtual void Write(Word port, Word value) = 0;
};

}  // namespace tavrin
