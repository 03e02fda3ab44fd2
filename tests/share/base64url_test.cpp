#include "share/base64url.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tavrin::share::DecodeBase64Url;
using tavrin::share::EncodeBase64Url;

struct Vector {
    std::string bytes;
    std::string text;
};

// The standard's test vectors without padding, and the two characters that
// differ from plain base64.
TEST(Base64Url, EncodesAndDecodesKnownVectors) {
    const Vector vectors[] = {
        {"", ""},
        {"f", "Zg"},
        {"fo", "Zm8"},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg"},
        {"fooba", "Zm9vYmE"},
        {"foobar", "Zm9vYmFy"},
        {"\xfb\xff\xbf", "-_-_"},
        {std::string("\0\xff", 2), "AP8"},
    };
    for (const Vector& v : vectors) {
        EXPECT_EQ(EncodeBase64Url(v.bytes), v.text);
        EXPECT_EQ(DecodeBase64Url(v.text), v.bytes) << v.text;
    }
}

TEST(Base64Url, EveryByteValueComesBack) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    for (std::size_t length = 0; length <= bytes.size(); length += 37)
        EXPECT_EQ(DecodeBase64Url(EncodeBase64Url(bytes.substr(0, length))),
                  bytes.substr(0, length));
}

// Text no encoder makes: plain base64's characters, padding, blanks, a lone
// last character, and unused bits that are set (a changed last character).
TEST(Base64Url, RefusesTextNoEncoderMakes) {
    for (const char* text :
         {"Zm+v", "Zm/v", "Zg==", "Zm9v=", "Zm 9v", "Zm9v\n", "Z", "Zm9vY", "Zh", "Zm9", "Zm-"}) {
        EXPECT_FALSE(DecodeBase64Url(text).has_value()) << text;
    }
}

}  // namespace
