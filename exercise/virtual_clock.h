// The clock of a check: ticks start at 0 and move only by the delays the
// program requests and by what the checker advances them for executed
// instructions; the date is fixed. The same program reads the same values on
// every machine, however fast.
#pragma once

#include <cstdint>

#include "machine/io_unit.h"

namespace tavrin::exercise {

class VirtualClock final : public SystemClock {
  public:
    explicit VirtualClock(Word secondsSince1970) : date_(secondsSince1970) {}

    Word Ticks() override { return static_cast<Word>(static_cast<UWord>(milliseconds_)); }
    Word SecondsSince1970() override { return date_; }
    // The delay port does not wait: the time passes on this clock only.
    void Delay(Word milliseconds) override {
        milliseconds_ += static_cast<std::uint64_t>(milliseconds);
    }

    void Advance(std::uint64_t milliseconds) { milliseconds_ += milliseconds; }

  private:
    std::uint64_t milliseconds_ = 0;
    Word date_;
};

}  // namespace tavrin::exercise
