#include "timeline/timeline_texts.h"

#include "word/fill_in.h"

namespace tavrin {

std::string TimelineTextFilled(TimelineText id, std::initializer_list<std::string_view> values) {
    return FillIn(TimelineTextOf(id), values);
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
