// base64url (RFC 4648, section 5) without padding: the alphabet that a URL's
// fragment carries as it is.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavrin::share {

std::string EncodeBase64Url(std::string_view bytes);

// The bytes, or nothing for text that no encoder makes: a character outside
// the alphabet, padding, a length that leaves one character over, or unused
// bits that are not zero.
std::optional<std::string> DecodeBase64Url(std::string_view text);

}  // namespace tavrin::share
