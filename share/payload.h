// What a share link carries: a source with its name, an exercise (the file's
// name and text, or the name of a built-in one), or both, and the board they
// run on. The bytes are kept as they are, line ends and 8-bit characters
// included.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tavrin::share {

struct SharedSource {
    std::string name;   // a file name, UTF-8, without a folder
    std::string bytes;  // the source file's bytes
    bool operator==(const SharedSource&) const = default;
};

struct SharedExerciseFile {
    std::string name;  // a file name, UTF-8, without a folder
    std::string text;  // the exercise file's bytes
    bool operator==(const SharedExerciseFile&) const = default;
};

struct Payload {
    std::optional<SharedSource> source;
    std::optional<SharedExerciseFile> exerciseFile;
    std::string builtInExercise;  // the name of a built-in exercise; empty for none
    // The extended board. Links made before the board could be chosen carry
    // no board and open on the classic one.
    bool extendedBoard = false;
    bool operator==(const Payload&) const = default;
};

// No reader needs more than this: a source at the size limit of source files
// with an exercise beside it. A link that inflates to more is refused.
inline constexpr std::size_t kMaxPayloadBytes = std::size_t{17} * 1024 * 1024;

// Why the payload cannot be carried ("" when it can): nothing in it, an
// exercise file and a built-in one at once, or a name that is no plain file
// name in UTF-8.
std::string PayloadProblem(const Payload& payload);

// The payload's bytes, for a payload without a problem.
std::string EncodePayload(const Payload& payload);

// The payload in `bytes`, or nothing when they are not one that EncodePayload
// could have made.
std::optional<Payload> DecodePayload(std::string_view bytes);

}  // namespace tavrin::share
