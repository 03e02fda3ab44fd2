// The executors of opcodes 6 to 60. Each takes the operand word of the fetched
// record and returns kDone, or kFaulted after recording why nothing was done:
// every address is checked before anything is written, so a faulting
// instruction leaves registers and memory exactly as they were. Every memory
// write goes through Store, which can note the word it overwrites: no
// instruction writes more than one word, so that note is all stepping back
// needs of memory.
#pragma once

#include <optional>
#include <type_traits>

#include "isa/opcodes.h"
#include "machine/live_state.h"
#include "machine/machine_state.h"

namespace tavrin {

// The operations of an instruction set, in slot order: slot 0 (Free) is the
// destructor, slots 1 to 55 execute opcodes 6 to 60.
class IInstructionSet {
  public:
    virtual ~IInstructionSet() = default;
#define TAVRIN_ISA_VIRTUAL(op, name, kind, effect) virtual Word name(Word operand) = 0;
    TAVRIN_ISA_OPCODES(TAVRIN_ISA_VIRTUAL)
#undef TAVRIN_ISA_VIRTUAL
};

// Final, with every executor defined here, so that the Controller's dispatch
// through this concrete type compiles to inlined code without virtual calls.
// State is MachineState& to work on the machine's state, or LiveState to hold
// its registers by value during a full-speed run (held here rather than
// referred to, so that the compiler can keep them in host registers).
template <class State>
class BasicInstructionSet final : public IInstructionSet {
  public:
    // With a store log, every write first leaves the overwritten word there.
    explicit BasicInstructionSet(MachineState& state, std::optional<WordBefore>* storeLog = nullptr)
        : s_(state), storeLog_(storeLog) {}

    std::remove_reference_t<State>& Registers() { return s_; }

    // Loads and stores.
    Word LDAU(Word n) override { return SetAkku(n); }
    Word LDAD(Word v) override {
        return WithData(v, [&](Word x) { s_.akku.Set(x); });
    }
    Word STAD(Word v) override { return StoreAt(v); }
    Word LEA(Word v) override { return SetAkku(v); }

    // Arithmetic and logic, immediate (U) and variable (D) forms.
    Word ADDU(Word n) override { return SetAkku(WrapAdd(Akku(), n)); }
    Word ADDD(Word v) override {
        return WithData(v, [&](Word x) { s_.akku.Set(WrapAdd(Akku(), x)); });
    }
    Word SUBU(Word n) override { return SetAkku(WrapSub(Akku(), n)); }
    Word SUBD(Word v) override {
        return WithData(v, [&](Word x) { s_.akku.Set(WrapSub(Akku(), x)); });
    }
    Word MULU(Word n) override { return SetAkku(WrapMul(Akku(), n)); }
    Word MULD(Word v) override {
        return WithData(v, [&](Word x) { s_.akku.Set(WrapMul(Akku(), x)); });
    }
    Word DIVU(Word n) override { return Divide(n, s_.cp.Get(), WrapDiv); }
    Word DIVD(Word v) override {
        return WithDataAt(v, [&](Word x) { return Divide(x, v, WrapDiv); });
    }
    Word MODU(Word n) override { return Divide(n, s_.cp.Get(), WrapMod); }
    Word MODD(Word v) override {
        return WithDataAt(v, [&](Word x) { return Divide(x, v, WrapMod); });
    }
    Word ANDU(Word n) override { return SetAkku(Akku() & n); }
    Word ANDD(Word v) override {
        return WithData(v, [&](Word x) { s_.akku.Set(Akku() & x); });
    }
    Word ORU(Word n) override { return SetAkku(Akku() | n); }
    Word ORD(Word v) override {
        return WithData(v, [&](Word x) { s_.akku.Set(Akku() | x); });
    }
    Word XORU(Word n) override { return SetAkku(Akku() ^ n); }
    Word XORD(Word v) override {
        return WithData(v, [&](Word x) { s_.akku.Set(Akku() ^ x); });
    }
    Word NOT(Word) override { return SetAkku(~Akku()); }
    Word SHLU(Word n) override { return SetAkku(ShiftLeft(Akku(), n)); }
    Word SHLD(Word v) override {
        return WithData(v, [&](Word x) { s_.akku.Set(ShiftLeft(Akku(), x)); });
    }
    Word SHRU(Word n) override { return SetAkku(ShiftRight(Akku(), n)); }
    Word SHRD(Word v) override {
        return WithData(v, [&](Word x) { s_.akku.Set(ShiftRight(Akku(), x)); });
    }
    Word CMPU(Word n) override { return SetResult(WrapSub(Akku(), n)); }
    Word CMPD(Word v) override {
        return WithData(v, [&](Word x) { s_.result.Set(WrapSub(Akku(), x)); });
    }

    // Control flow. Targets are stored as address - 1: Step advances cp afterwards.
    Word JMP(Word l) override { return Jump(true, l); }
    Word JP(Word l) override { return Jump(s_.result.Get() > 0, l); }
    Word JNP(Word l) override { return Jump(s_.result.Get() <= 0, l); }
    Word JN(Word l) override { return Jump(s_.result.Get() < 0, l); }
    Word JNN(Word l) override { return Jump(s_.result.Get() >= 0, l); }
    Word JZ(Word l) override { return Jump(s_.result.Get() == 0, l); }
    Word JNZ(Word l) override { return Jump(s_.result.Get() != 0, l); }
    Word IF(Word n) override { return Jump(s_.result.Get() == 0, WrapAdd(s_.cp.Get(), n)); }
    Word IFN(Word n) override { return Jump(s_.result.Get() != 0, WrapAdd(s_.cp.Get(), n)); }
    Word CALL(Word l) override {
        const Word sp = s_.sp.Get();
        if (!s_.memory.Contains(sp)) return StackFault(sp);
        Store(sp, s_.cp.Get());
        s_.cp.Set(l);
        s_.sp.Set(WrapSub(sp, 1));
        return kDone;
    }
    Word RET(Word) override { return Return(0); }
    Word RETN(Word n) override { return Return(n); }

    // Stack and frames.
    Word NEWB(Word) override {
        const Word sp = s_.sp.Get();
        if (!s_.memory.Contains(sp)) return StackFault(sp);
        Store(sp, s_.bp.Get());
        s_.bp.Set(sp);
        s_.sp.Set(WrapSub(sp, 1));
        return kDone;
    }
    Word OLDB(Word) override {
        const Word top = WrapAdd(s_.sp.Get(), 1);
        if (!s_.memory.Contains(top)) return StackFault(top);
        s_.sp.Set(top);
        s_.bp.Set(s_.memory.Get(top));
        return kDone;
    }
    Word RES(Word n) override {
        s_.sp.Set(WrapSub(s_.sp.Get(), n));
        return kDone;
    }
    Word RED(Word n) override {
        s_.sp.Set(WrapAdd(s_.sp.Get(), n));
        return kDone;
    }
    Word PUSH(Word) override {
        const Word sp = s_.sp.Get();
        if (!s_.memory.Contains(sp)) return StackFault(sp);
        Store(sp, Akku());
        s_.sp.Set(WrapSub(sp, 1));
        return kDone;
    }
    Word POP(Word) override {
        const Word top = WrapAdd(s_.sp.Get(), 1);
        if (!s_.memory.Contains(top)) return StackFault(top);
        s_.sp.Set(top);
        s_.akku.Set(s_.memory.Get(top));
        return kDone;
    }

    // Words at bp + n (L forms) and at the address stored there (LI forms).
    Word STL(Word n) override { return StoreAt(Local(n)); }
    Word LDL(Word n) override {
        return WithData(Local(n), [&](Word x) { s_.akku.Set(x); });
    }
    Word ADL(Word n) override {
        return WithData(Local(n), [&](Word x) { s_.akku.Set(WrapAdd(Akku(), x)); });
    }
    Word SBL(Word n) override {
        return WithData(Local(n), [&](Word x) { s_.akku.Set(WrapSub(Akku(), x)); });
    }
    Word CPL(Word n) override {
        return WithData(Local(n), [&](Word x) { s_.result.Set(WrapSub(Akku(), x)); });
    }
    Word STLI(Word n) override {
        return WithIndirect(n, [&](Word p) { return StoreAt(p); });
    }
    Word LDLI(Word n) override {
        return WithIndirect(n,
                            [&](Word p) { return WithData(p, [&](Word x) { s_.akku.Set(x); }); });
    }
    Word ADLI(Word n) override {
        return WithIndirect(n, [&](Word p) {
            return WithData(p, [&](Word x) { s_.akku.Set(WrapAdd(Akku(), x)); });
        });
    }
    Word SBLI(Word n) override {
        return WithIndirect(n, [&](Word p) {
            return WithData(p, [&](Word x) { s_.akku.Set(WrapSub(Akku(), x)); });
        });
    }
    Word CPLI(Word n) override {
        return WithIndirect(n, [&](Word p) {
            return WithData(p, [&](Word x) { s_.result.Set(WrapSub(Akku(), x)); });
        });
    }

  private:
    Word Akku() const { return s_.akku.Get(); }
    Word SetAkku(Word value) {
        s_.akku.Set(value);
        return kDone;
    }
    Word SetResult(Word value) {
        s_.result.Set(value);
        return kDone;
    }
    Word Local(Word n) const { return WrapAdd(s_.bp.Get(), n); }
    Word DataFault(Word address) { return RecordFault(s_, FaultKind::DataOutsideMemory, address); }
    Word StackFault(Word address) {
        return RecordFault(s_, FaultKind::StackOutsideMemory, address);
    }

    // Reads the word at a data address and hands it to apply, or faults.
    template <class Apply>
    Word WithData(Word address, Apply apply) {
        if (!s_.memory.Contains(address)) return DataFault(address);
        apply(s_.memory.Get(address));
        return kDone;
    }
    // Like WithData, for an apply that may itself fault.
    template <class Apply>
    Word WithDataAt(Word address, Apply apply) {
        if (!s_.memory.Contains(address)) return DataFault(address);
        return apply(s_.memory.Get(address));
    }
    // Reads the address p stored at bp + n and hands p on, or faults.
    template <class Apply>
    Word WithIndirect(Word n, Apply apply) {
        return WithDataAt(Local(n), apply);
    }
    // The one way an instruction writes memory; the caller has checked the address.
    void Store(Word address, Word value) {
        if (storeLog_ != nullptr) *storeLog_ = WordBefore{address, s_.memory.Get(address)};
        s_.memory.Set(address, value);
    }
    Word StoreAt(Word address) {
        if (!s_.memory.Contains(address)) return DataFault(address);
        Store(address, Akku());
        return kDone;
    }
    template <class Op>
    Word Divide(Word divisor, Word where, Op op) {
        if (divisor == 0) return RecordFault(s_, FaultKind::DivisionByZero, where);
        return SetAkku(op(Akku(), divisor));
    }
    Word Jump(bool taken, Word target) {
        if (taken) s_.cp.Set(target);
        return kDone;
    }
    // RET, RETN: pop the saved cp; then n >= 0 drops n argument words, a
    // negative n marks the end of an interrupt handler instead.
    Word Return(Word n) {
        const Word top = WrapAdd(s_.sp.Get(), 1);
        if (!s_.memory.Contains(top)) return StackFault(top);
        s_.cp.Set(s_.memory.Get(top));
        if (n >= 0) {
            s_.sp.Set(WrapAdd(top, n));
        } else {
            s_.sp.Set(top);
            s_.il.Dec();
        }
        return kDone;
    }

    State s_;
    std::optional<WordBefore>* storeLog_;
};

using InstructionSet = BasicInstructionSet<MachineState&>;

}  // namespace tavrin
