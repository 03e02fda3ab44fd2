// Port A to Port D (65537 to 65540) for the runner: each holds one value, an
// OUT stores it and prints "Port A: <value>", an IN reads it back. Every other
// external port reads 0 and ignores writes.
#pragma once

#include <array>
#include <cstdio>

#include "machine/controller.h"

namespace tavrin::cli {

inline constexpr Word kPortA = 65537;

class BoardPorts {
  public:
    BoardPorts(const std::array<Word, 4>& initial, std::FILE* out) : values_(initial), out_(out) {}

    // Installs this object's callbacks; it must outlive the controller's runs.
    void Attach(Controller& controller);

    const std::array<Word, 4>& Values() const { return values_; }

  private:
    Word Write(Word port, Word value);
    Word Read(Word port) const;

    std::array<Word, 4> values_;
    std::FILE* out_;
};

}  // namespace tavrin::cli
