/*
 * Builds the OUT message text and turns a typed answer into a word by NumberValue; no answer stays
 * nullopt.
 */
#include "machine/user_console.h"

#include "word/word_text.h"

namespace tavrin {

std::string OutputMessage(Word value) {
    return "AKKU to Port 0: " + DecimalText(value);
}

std::optional<Word> TypedAnswer(std::optional<std::string_view> typed) {
    if (!typed) return std::nullopt;
    return NumberValue(*typed);
}

}  // namespace tavrin
