/*
 * Turns a shared Payload (source file, exercise file or built-in exercise name, plus the board)
 * into a tagged byte string and back. EncodePayload writes the fields that are present in a fixed
 * order, then the end tag, without checking them. DecodePayload parses tags and LEB128 lengths and
 * refuses unknown or repeated tags, unpaired name and content fields, an empty built-in name and
 * an unknown board value. It then applies PayloadProblem, whose rules a caller can also check
 * before encoding; names go through NameProblem and IsUtf8.
 */
#include "share/payload.h"

#include <array>
#include <cstdint>

namespace tavrin::share {

namespace {

// Each field is a tag byte, its length (LEB128) and its bytes; each tag at
// most once. Absent fields are left out: the classic board writes no board
// field, so its links stay as they were before the board could be chosen. The end tag closes the
// payload, so that one cut between two fields is not taken for a shorter one.
enum Tag : char {
    kEnd = '.',
    kSourceName = 'N',
    kSourceBytes = 'S',
    kExerciseName = 'E',
    kExerciseText = 'X',
    kBuiltIn = 'B',
    kBoard = 'K',
};
// The board field's one value; the classic board is the field's absence.
constexpr std::string_view kExtendedBoardName = "extended";
// A limit in bytes, not characters.
constexpr std::size_t kMaxNameBytes = 255;

// Accepts well-formed UTF-8 only: each lead byte sets how many continuation bytes follow, and the
// decoded code point may not be overlong, above U+10FFFF or a surrogate.
bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t more = 0;
        std::uint32_t code = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xe0) == 0xc0) {
            more = 1;
            code = lead & 0x1fu;
        } else if ((lead & 0xf0) == 0xe0) {
            more = 2;
            code = lead & 0x0fu;
        } else if ((lead & 0xf8) == 0xf0) {
            more = 3;
            code = lead & 0x07u;
        } else {
            return false;
        }
        // All the continuation bytes must lie inside the text.
        if (more > text.size() - i - 1) return false;
        for (std::size_t k = 1; k <= more; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80) return false;
            code = (code << 6) | (next & 0x3fu);
        }
        constexpr std::array<std::uint32_t, 4> kLeast = {0, 0x80, 0x800, 0x10000};
        // kLeast refuses overlong forms: C0 80 decodes to 0, below the 0x80 that a two-byte form
        // needs.
        if (code < kLeast[more] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
        i += more + 1;
    }
    return true;
}

// Why `name` is no plain file name, or "".
std::string NameProblem(std::string_view what, std::string_view name) {
    const std::string quoted = std::string(what) + " '" + std::string(name) + "'";
    // The rules are checked in this order and the first that fails is reported; "a/b" gives "...
    // 'a/b' names a folder".
    if (name.empty()) return std::string(what) + " is empty";
    if (name.size() > kMaxNameBytes)
        return quoted + " is longer than " + std::to_string(kMaxNameBytes) + " bytes";
    if (!IsUtf8(name)) return quoted + " is not UTF-8 text";
    if (name == "." || name == "..") return quoted + " is no file name";
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\') return quoted + " names a folder";
        if (byte < 0x20 || byte == 0x7f) return quoted + " holds a control character";
    }
    return {};
}

void Field(std::string& out, Tag tag, std::string_view bytes) {
    out += static_cast<char>(tag);
    // LEB128: seven bits per byte, low bits first, with the high bit set while more bytes follow;
    // 300 becomes AC 02, and an empty field still gets one 00 byte.
    std::uint64_t length = bytes.size();
    do {
        const auto low = static_cast<unsigned char>(length & 0x7fu);
        length >>= 7;
        out += static_cast<char>(length != 0 ? (low | 0x80u) : low);
    } while (length != 0);
    out += bytes;
}

}  // namespace

std::string PayloadProblem(const Payload& payload) {
    // Returns the first broken rule as text, or an empty string when the payload may be encoded.
    if (!payload.source && !payload.exerciseFile && payload.builtInExercise.empty())
        return "a link needs a source or an exercise";
    if (payload.exerciseFile && !payload.builtInExercise.empty())
        return "a link carries one exercise, not a file and a built-in one";
    if (payload.source) {
        if (std::string problem = NameProblem("the source's name", payload.source->name);
            !problem.empty())
            return problem;
    }
    if (payload.exerciseFile) {
        if (std::string problem = NameProblem("the exercise's name", payload.exerciseFile->name);
            !problem.empty())
            return problem;
    }
    if (!payload.builtInExercise.empty())
        return NameProblem("the built-in exercise's name", payload.builtInExercise);
    return {};
}

std::string EncodePayload(const Payload& payload) {
    std::string out;
    // Fields go out in this fixed order, though the decoder accepts them in any order.
    if (payload.source) {
        Field(out, kSourceName, payload.source->name);
        Field(out, kSourceBytes, payload.source->bytes);
    }
    if (payload.exerciseFile) {
        Field(out, kExerciseName, payload.exerciseFile->name);
        Field(out, kExerciseText, payload.exerciseFile->text);
    }
    // An empty built-in name counts as absent, so no empty B field is ever written.
    if (!payload.builtInExercise.empty()) Field(out, kBuiltIn, payload.builtInExercise);
    if (payload.extendedBoard) Field(out, kBoard, kExtendedBoardName);
    out += kEnd;
    return out;
}

std::optional<Payload> DecodePayload(std::string_view bytes) {
    // The size cap is checked before any parsing.
    if (bytes.size() > kMaxPayloadBytes) return std::nullopt;
    // fields[i] holds the bytes of the field tagged kTags[i].
    std::array<std::optional<std::string_view>, 6> fields;
    constexpr std::array<Tag, 6> kTags = {kSourceName,   kSourceBytes, kExerciseName,
                                          kExerciseText, kBuiltIn,     kBoard};
    // The end tag must be the last byte; a '.' found where a tag is expected is refused below as
    // an unknown tag.
    if (!bytes.ends_with(kEnd)) return std::nullopt;
    bytes.remove_suffix(1);
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t index = 0;
        while (index < kTags.size() && kTags[index] != bytes[at]) ++index;
        // An unknown tag, or one already seen, makes the whole payload invalid.
        if (index == kTags.size() || fields[index]) return std::nullopt;
        ++at;
        std::uint64_t length = 0;
        // At most five length bytes are read, at shifts 0, 7, 14, 21 and 28.
        for (unsigned shift = 0;; shift += 7) {
            // Lengths beyond the payload's own size limit are damage.
            if (at >= bytes.size() || shift > 28) return std::nullopt;
            const auto byte = static_cast<unsigned char>(bytes[at++]);
            length |= std::uint64_t{byte & 0x7fu} << shift;
            if ((byte & 0x80u) == 0) break;
        }
        // The field must fit in the bytes that remain.
        if (length > bytes.size() - at) return std::nullopt;
        fields[index] = bytes.substr(at, length);
        at += length;
    }
    // Bound in the order of kTags.
    const auto& [sourceName, sourceBytes, exerciseName, exerciseText, builtIn, board] = fields;
    // A name comes only with its contents, and the contents only with a name.
    if (sourceName.has_value() != sourceBytes.has_value()) return std::nullopt;
    if (exerciseName.has_value() != exerciseText.has_value()) return std::nullopt;
    // The encoder never writes an empty built-in field, so one here is damage.
    if (builtIn && builtIn->empty()) return std::nullopt;
    // A board this reader does not know would run the program on the wrong one.
    if (board && *board != kExtendedBoardName) return std::nullopt;
    Payload payload;
    if (sourceName)
        payload.source = SharedSource{std::string(*sourceName), std::string(*sourceBytes)};
    if (exerciseName)
        payload.exerciseFile =
            SharedExerciseFile{std::string(*exerciseName), std::string(*exerciseText)};
    if (builtIn) payload.builtInExercise = std::string(*builtIn);
    // The board field can only hold the extended board by now, so its presence alone sets the
    // flag.
    payload.extendedBoard = board.has_value();
    // The same rules a link's maker checks: for example, a source name holding '/' is refused here
    // too.
    if (!PayloadProblem(payload).empty()) return std::nullopt;
    return payload;
}

}  // namespace tavrin::share
