#include "timeline/timeline_texts.h"

namespace tavrin {

std::string TimelineTextFilled(TimelineText id, std::initializer_list<std::string_view> values) {
    const std::string_view text = TimelineTextOf(id);
    std::string filled;
    filled.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t n =
            i + 1 < text.size() && text[i] == '%' && text[i + 1] >= '1' && text[i + 1] <= '9'
                ? static_cast<std::size_t>(text[i + 1] - '0')
                : 0;
        if (n >= 1 && n <= values.size()) {
            filled += *(values.begin() + (n - 1));
            ++i;
        } else {
            filled += text[i];
        }
    }
    return filled;
}

std::string MillisecondsText(std::int64_t timeUs) {
    // Unsigned, so that the most negative time has a magnitude too.
    const bool negative = timeUs < 0;
    const std::uint64_t magnitude =
        negative ? ~static_cast<std::uint64_t>(timeUs) + 1 : static_cast<std::uint64_t>(timeUs);
    const std::string fraction = std::to_string(magnitude % 1000);
    // Appended piece by piece: GCC 12 misreads "-" + a string as an overlapping copy.
    std::string text = negative ? "-" : "";
    text += std::to_string(magnitude / 1000);
    text += '.';
    text.append(3 - fraction.size(), '0');
    text += fraction;
    return text;
}

}  // namespace tavrin
