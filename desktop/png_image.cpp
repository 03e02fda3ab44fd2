/*
 * Decodes PNG bytes with libpng's simplified API into an RGBA8888 QImage, refusing empty or
 * oversized pictures before any pixel memory is allocated.
 */
#include "desktop/png_image.h"

#include <png.h>

namespace tavrin {

namespace {
// Far above any picture we carry; keeps a corrupt header from asking for gigabytes.
constexpr png_uint_32 kMaxSide = 4096;
}  // namespace

std::optional<QImage> DecodePng(std::span<const std::uint8_t> bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
        png_image_free(&image);
        return std::nullopt;
    }
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide ||
        image.height > kMaxSide) {
        png_image_free(&image);
        return std::nullopt;
    }
    // Asking for RGBA makes libpng convert any colour type to four bytes per pixel, the layout of
    // Format_RGBA8888.
    image.format = PNG_FORMAT_RGBA;
    QImage decoded(static_cast<int>(image.width), static_cast<int>(image.height),
                   QImage::Format_RGBA8888);
    // The QImage's own row stride is passed so libpng writes each row where the image expects it,
    // padding included.
    const auto stride = static_cast<png_int_32>(decoded.bytesPerLine());
    const int ok = png_image_finish_read(&image, nullptr, decoded.bits(), stride, nullptr);
    png_image_free(&image);
    if (ok == 0) return std::nullopt;
    return decoded;
}

}  // namespace tavrin
