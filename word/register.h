// A register: one word with its four operations.
#pragma once

#include "word/word.h"

namespace tavrin {

// The operations of a register, in slot order. Free is the destructor.
class IRegister {
public:
    virtual ~IRegister() = default;
    virtual Word Get() const = 0;
    virtual Word Set(Word value) = 0;
    virtual Word Inc() = 0;
    virtual Word Dec() = 0;
};

class Register final : public IRegister {
public:
    Word Get() const override { return value_; }
    Word Set(Word value) override {
        value_ = value;
        return 0;
    }
    Word Inc() override {
        value_ = WrapAdd(value_, 1);
        return 0;
    }
    Word Dec() override {
        value_ = WrapSub(value_, 1);
        return 0;
    }

private:
    Word value_ = 0;
};

}  // namespace tavrin
