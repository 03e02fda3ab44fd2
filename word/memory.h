// The controller's store: an array of packed five-byte instruction records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

#include "word/word.h"

namespace tavrin {

// The controller's memory as every front end has it.
inline constexpr Word kMemoryRecordCount = 1024;

// Byte 0 the opcode, bytes 1 to 4 the operand in little-endian order on any host.
struct Instruction {
    std::uint8_t opcode = 0;
    std::uint8_t operand[4] = {0, 0, 0, 0};

    static Instruction Make(std::uint8_t opcode, Word value) {
        Instruction record;
        record.opcode = opcode;
        record.SetOperand(value);
        return record;
    }
    Word Operand() const {
        const UWord u = static_cast<UWord>(operand[0]) | static_cast<UWord>(operand[1]) << 8 |
                        static_cast<UWord>(operand[2]) << 16 | static_cast<UWord>(operand[3]) << 24;
        return static_cast<Word>(u);
    }
    void SetOperand(Word value) {
        const auto u = static_cast<UWord>(value);
        operand[0] = static_cast<std::uint8_t>(u);
        operand[1] = static_cast<std::uint8_t>(u >> 8);
        operand[2] = static_cast<std::uint8_t>(u >> 16);
        operand[3] = static_cast<std::uint8_t>(u >> 24);
    }
};
static_assert(sizeof(Instruction) == 5, "records are packed five-byte values");

// A memory word as it was before a write: what stepping back restores.
struct WordBefore {
    Word address = 0;
    Word value = 0;
    bool operator==(const WordBefore&) const = default;
};

// The operations of a memory, in slot order. Free is the destructor.
class IMemory {
  public:
    virtual ~IMemory() = default;
    virtual const Instruction* RecordAt(Word address) const = 0;
    virtual Word Get(Word address) const = 0;
    virtual Word Write(Word address, const Instruction& record) = 0;
    virtual Word Set(Word address, Word value) = 0;
    virtual Word Size() const = 0;
    virtual Word Clear() = 0;
};

// Every access is guarded by Contains(): an address outside the records reads
// as an empty record and writes nothing. The instruction set checks first and
// reports a fault, so on the hot path the compiler folds the two tests into one.
class Memory final : public IMemory {
  public:
    explicit Memory(Word byteSize)
        : records_(byteSize > 0 ? byteSize / 5 : 0),
          byteSize_(byteSize > 0 ? byteSize : 0),
          buffer_(std::make_unique<Instruction[]>(static_cast<std::size_t>(records_))) {}

    Word RecordCount() const { return records_; }
    // All records; the worker's fast loop fetches through this without
    // reloading the bounds after every store.
    std::span<const Instruction> Records() const {
        return {buffer_.get(), static_cast<std::size_t>(records_)};
    }
    bool Contains(Word address) const {
        return static_cast<UWord>(address) < static_cast<UWord>(records_);
    }

    const Instruction* RecordAt(Word address) const override {
        return Contains(address) ? &buffer_[static_cast<std::size_t>(address)] : &kEmpty;
    }
    Word Get(Word address) const override {
        return Contains(address) ? buffer_[static_cast<std::size_t>(address)].Operand() : 0;
    }
    Word Write(Word address, const Instruction& record) override {
        if (Contains(address)) buffer_[static_cast<std::size_t>(address)] = record;
        return 0;
    }
    Word Set(Word address, Word value) override {
        if (Contains(address)) buffer_[static_cast<std::size_t>(address)].SetOperand(value);
        return 0;
    }
    Word Size() const override { return byteSize_; }
    Word Clear() override {
        std::memset(static_cast<void*>(buffer_.get()), 0,
                    static_cast<std::size_t>(records_) * sizeof(Instruction));
        return 0;
    }

  private:
    static constexpr Instruction kEmpty{};
    Word records_;
    Word byteSize_;
    std::unique_ptr<Instruction[]> buffer_;
};

}  // namespace tavrin
