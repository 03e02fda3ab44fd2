// The registers of a full-speed run, held apart from the machine's state so
// that the compiler can keep them in host registers from one instruction to
// the next. Kept in the machine's state, every instruction passed akku,
// result and cp on by a store and a load; the loop's speed then rested on the
// host processor's guesses about those, and an event such as a timer's tick
// could leave it a third slower for the rest of the run. The loop hands them
// back whenever anything else may look.
#pragma once

#include "machine/machine_state.h"

namespace tavrin {

// One register as a plain value: the same four operations as Register.
class LiveRegister {
  public:
    Word Get() const { return value_; }
    Word Set(Word value) {
        value_ = value;
        return 0;
    }
    Word Inc() { return Set(WrapAdd(value_, 1)); }
    Word Dec() { return Set(WrapSub(value_, 1)); }

  private:
    Word value_ = 0;
};

// The registers the instructions work on most; il (changed only by a
// handler's return) stays in the machine's state, and no instruction uses wp.
// Fewer values to hold leaves the compiler host registers for these.
#define TAVRIN_LIVE_REGISTERS(X) X(akku) X(result) X(cp) X(sp) X(bp)

class LiveState {
  public:
    explicit LiveState(MachineState& home)
        : memory(home.memory), il(home.il), fault(home.fault), home_(home) {
        Load();
    }

    // Hands the registers to the machine's state, and takes them from it.
    void Save() const {
#define TAVRIN_SAVE_REGISTER(name) home_.name.Set(name.Get());
        TAVRIN_LIVE_REGISTERS(TAVRIN_SAVE_REGISTER)
#undef TAVRIN_SAVE_REGISTER
    }
    void Load() {
#define TAVRIN_LOAD_REGISTER(name) name.Set(home_.name.Get());
        TAVRIN_LIVE_REGISTERS(TAVRIN_LOAD_REGISTER)
#undef TAVRIN_LOAD_REGISTER
    }

    Memory& memory;
#define TAVRIN_LIVE_REGISTER(name) LiveRegister name;
    TAVRIN_LIVE_REGISTERS(TAVRIN_LIVE_REGISTER)
#undef TAVRIN_LIVE_REGISTER
    Register& il;
    Fault& fault;

  private:
    MachineState& home_;
};

}  // namespace tavrin
