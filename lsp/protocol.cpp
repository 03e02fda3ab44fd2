/*
 * Converts between protocol JSON and the document's byte offsets. Positions from the client are
 * validated into a Position and then mapped to offsets through TextDocument, which clamps past
 * line ends. Outgoing ranges take the reverse path through PositionOf. Malformed input throws
 * ResponseError with InvalidParams, which becomes the request's error.
 */
#include "lsp/protocol.h"

#include "lsp/latin1_text.h"

namespace tavrin::lsp {

namespace {

std::size_t Count(const Json& value, const char* name) {
    if (!value.is_object() || !value.contains(name) || !value[name].is_number_integer() ||
        value[name].get<long long>() < 0) {
        throw ResponseError(ErrorCode::InvalidParams,
                            std::string("position needs a non-negative integer ") + name);
    }
    return value[name].get<std::size_t>();
}

}  // namespace

Json PositionJson(Position position) {
    return {{"line", position.line}, {"character", position.character}};
}

Json RangeJson(const TextDocument& document, ByteRange range) {
    return {{"start", PositionJson(document.PositionOf(range.start))},
            {"end", PositionJson(document.PositionOf(range.end))}};
}

Position PositionFrom(const Json& position) {
    return {Count(position, "line"), Count(position, "character")};
}

ByteRange RangeFrom(const TextDocument& document, const Json& range) {
    if (!range.is_object() || !range.contains("start") || !range.contains("end"))
        throw ResponseError(ErrorCode::InvalidParams, "range needs start and end");
    const std::size_t start = document.OffsetOf(PositionFrom(range["start"]));
    const std::size_t end = document.OffsetOf(PositionFrom(range["end"]));
    // A range given end-first is put in order, so start never exceeds end.
    return {std::min(start, end), std::max(start, end)};
}

std::string Text(std::string_view bytes) {
    return Utf8FromLatin1(bytes);
}

}  // namespace tavrin::lsp
