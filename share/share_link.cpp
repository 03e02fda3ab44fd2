/*
 * Builds a share link and reads one back. MakeShareLink checks the base address and the payload,
 * then encodes the payload and compresses it with raw DEFLATE. It then appends the optional embed
 * flag, the fragment's version prefix and the base64url text, and measures the whole link against
 * the limit. FragmentData takes the opposite path only as far as removing the prefix and decoding
 * the base64url; inflating and decoding the payload are left to the reader.
 */
#include "share/share_link.h"

#include <cstdint>
#include <span>

#include "share/base64url.h"
#include "share/deflate.h"

namespace tavrin::share {

MadeLink MakeShareLink(std::string_view base, const Payload& payload, bool embed) {
    if (base.empty()) return {{}, "the base address is empty"};
    if (base.find('#') != std::string_view::npos)
        return {{}, "the base address '" + std::string(base) + "' already holds a fragment ('#')"};
    if (std::string problem = PayloadProblem(payload); !problem.empty()) return {{}, problem};
    const std::string bytes = EncodePayload(payload);
    const std::vector<std::uint8_t> deflated =
        Deflate(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    std::string link(base);
    // The flag joins a query the base already has with '&', and otherwise starts one with '?'.
    if (embed) link += base.find('?') == std::string_view::npos ? "?embed" : "&embed";
    link += '#';
    link += kLinkPrefix;
    link += EncodeBase64Url(
        std::string_view(reinterpret_cast<const char*>(deflated.data()), deflated.size()));
    // An overlong link is returned together with its problem. The size is rounded up to whole KiB:
    // a 65537-byte link gives (65537 + 1023) / 1024 = 65.
    if (link.size() > kMaxLinkBytes) {
        const std::size_t kib = (link.size() + 1023) / 1024;
        return {link, "the link would be " + std::to_string(kib) + " KiB long, more than the " +
                          std::to_string(kMaxLinkBytes / 1024) + " KiB a link may have"};
    }
    return {link, {}};
}

std::optional<std::string> FragmentData(std::string_view fragment) {
    if (!fragment.starts_with(kLinkPrefix)) return std::nullopt;
    return DecodeBase64Url(fragment.substr(kLinkPrefix.size()));
}

}  // namespace tavrin::share
