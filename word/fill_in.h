// Texts with values filled in: "%1" to "%9" stand for the values, as the
// desktop's QString::arg reads them, so that one text serves every front end.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace tavrin {

// The text with "%n" replaced by the n-th value (n from 1 to 9), in one pass,
// so a value that holds "%2" stays as it is. A "%n" without a value stays.
inline std::string FillIn(std::string_view text, std::initializer_list<std::string_view> values) {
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

}  // namespace tavrin
