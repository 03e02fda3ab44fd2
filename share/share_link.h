// Share links: the page's address with a payload in its fragment, so that no
// server ever sees it. The fragment is a version prefix, then the payload as
// raw DEFLATE data in base64url; the page inflates it with the browser's own
// "deflate-raw" decompression, so any valid DEFLATE data opens.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "share/payload.h"

namespace tavrin::share {

// The fragment's start for today's links. A later format gets a prefix of its
// own, and the page goes on reading this one.
inline constexpr std::string_view kLinkPrefix = "v1.";

// Longer links are refused: mail programs, chats and course pages cut or
// reject them.
inline constexpr std::size_t kMaxLinkBytes = std::size_t{64} * 1024;

struct MadeLink {
    std::string link;
    std::string problem;  // why there is no link; "" when there is
};

// The link to the page at `base` (no fragment) carrying `payload`; with
// `embed`, one that opens the page embedded (the "embed" query flag).
MadeLink MakeShareLink(std::string_view base, const Payload& payload, bool embed);

// The DEFLATE data in a link's fragment (without the "#"), or nothing when it
// is not a fragment of today's links.
std::optional<std::string> FragmentData(std::string_view fragment);

}  // namespace tavrin::share
