// The protocol's shapes that every feature writes: positions, ranges,
// locations, and the error codes of JSON-RPC and LSP.
#pragma once

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "lsp/text_document.h"

namespace tavrin::lsp {

using Json = nlohmann::json;

enum class ErrorCode : int {
    ParseError = -32700,
    InvalidRequest = -32600,
    MethodNotFound = -32601,
    InvalidParams = -32602,
    InternalError = -32603,
    ServerNotInitialized = -32002,
    RequestFailed = -32803,
};

// A request's failure, answered as its error.
struct ResponseError : std::runtime_error {
    ResponseError(ErrorCode code, const std::string& message)
        : std::runtime_error(message), code(code) {}
    ErrorCode code;
};

Json PositionJson(Position position);
Json RangeJson(const TextDocument& document, ByteRange range);
// A position from the client; a malformed one is InvalidParams.
Position PositionFrom(const Json& position);
ByteRange RangeFrom(const TextDocument& document, const Json& range);

// Well-formed UTF-8 for a JSON string from bytes of the source.
std::string Text(std::string_view bytes);

}  // namespace tavrin::lsp
