// Share links for the page: the payload and the link are made, and a link's
// data read, by the same code as tavrin-run --link, so both give the same
// link. The page inflates the data itself (the browser's "deflate-raw").

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "machine/board_kind.h"
#include "share/share_link.h"
#include "web/wasm/module_interface.h"

namespace {

using namespace tavrin::share;
using tavrin::web::ShareField;

// The board field's text: the extended board's name; the classic board has none.
constexpr std::string_view kExtended = tavrin::BoardKindName(tavrin::BoardKind::Extended);

// The payload being made, or the one last opened.
Payload payload;
// What the last calls handed to the page, valid until the next such call.
MadeLink lastLink;
tavrin::web::ArrayView<tavrin::web::ShareBytes, char> handed;

std::string_view Bytes(const char* bytes, int length) {
    return {bytes, static_cast<std::size_t>(length > 0 ? length : 0)};
}

// Bytes for the page: their length in a word, the bytes behind it.
const tavrin::web::ShareBytes* Hand(std::string_view bytes) {
    return handed.Lay({}, bytes);
}

}  // namespace

extern "C" {

void tavrin_share_clear() {
    payload = {};
}

void tavrin_share_set(int field, const char* bytes, int length) {
    const std::string value(Bytes(bytes, length));
    switch (static_cast<ShareField>(field)) {
        case ShareField::SourceName:
            if (!payload.source) payload.source.emplace();
            payload.source->name = value;
            break;
        case ShareField::SourceBytes:
            if (!payload.source) payload.source.emplace();
            payload.source->bytes = value;
            break;
        case ShareField::ExerciseName:
            if (!payload.exerciseFile) payload.exerciseFile.emplace();
            payload.exerciseFile->name = value;
            break;
        case ShareField::ExerciseText:
            if (!payload.exerciseFile) payload.exerciseFile.emplace();
            payload.exerciseFile->text = value;
            break;
        case ShareField::BuiltInExercise:
            payload.builtInExercise = value;
            break;
        case ShareField::Board:
            payload.extendedBoard = value == kExtended;
            break;
        default:
            break;
    }
}

// The link to `base` with the payload made so far; "" when there is none, and
// then tavrin_share_problem says why.
const char* tavrin_share_link(const char* base, int length) {
    lastLink = MakeShareLink(Bytes(base, length), payload, false);
    return lastLink.problem.empty() ? lastLink.link.c_str() : "";
}

const char* tavrin_share_problem() {
    return lastLink.problem.c_str();
}

// The DEFLATE data of a link's fragment (without "#"), or null when it is no
// fragment of a share link.
const tavrin::web::ShareBytes* tavrin_share_fragment_data(const char* fragment, int length) {
    const auto data = FragmentData(Bytes(fragment, length));
    return data ? Hand(*data) : nullptr;
}

// The largest payload the page inflates a link to.
std::uint32_t tavrin_share_max_payload_bytes() {
    return static_cast<std::uint32_t>(kMaxPayloadBytes);
}

// Reads an inflated payload; 1 when it is one, and its fields are then at
// tavrin_share_field.
int tavrin_share_open(const char* bytes, int length) {
    auto opened = DecodePayload(Bytes(bytes, length));
    payload = opened ? std::move(*opened) : Payload{};
    return opened ? 1 : 0;
}

// A field of the payload opened last, or null when it has none.
const tavrin::web::ShareBytes* tavrin_share_field(int field) {
    switch (static_cast<ShareField>(field)) {
        case ShareField::SourceName:
            return payload.source ? Hand(payload.source->name) : nullptr;
        case ShareField::SourceBytes:
            return payload.source ? Hand(payload.source->bytes) : nullptr;
        case ShareField::ExerciseName:
            return payload.exerciseFile ? Hand(payload.exerciseFile->name) : nullptr;
        case ShareField::ExerciseText:
            return payload.exerciseFile ? Hand(payload.exerciseFile->text) : nullptr;
        case ShareField::BuiltInExercise:
            return payload.builtInExercise.empty() ? nullptr : Hand(payload.builtInExercise);
        case ShareField::Board:
            return payload.extendedBoard ? Hand(kExtended) : nullptr;
        default:
            return nullptr;
    }
}

}  // extern "C"
