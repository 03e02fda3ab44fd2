// External ports made of two functions, for tests that only watch writes or
// answer reads.
#pragma once

#include <functional>

#include "machine/external_ports.h"

namespace tavrin::test {

class FunctionPorts final : public ExternalPorts {
  public:
    FunctionPorts(std::function<void(Word port, Word value)> write,
                  std::function<Word(Word port)> read = nullptr)
        : write_(std::move(write)), read_(std::move(read)) {}

    Word Read(Word port) override { return read_ ? read_(port) : 0; }
    void Write(Word port, Word value) override {
        if (write_) write_(port, value);
    }

  private:
    std::function<void(Word, Word)> write_;
    std::function<Word(Word)> read_;
};

}  // namespace tavrin::test
