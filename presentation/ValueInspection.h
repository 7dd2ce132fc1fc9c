#pragma once
// What the value viewer makes of one value: xml indented for reading, and
// images found in binary data (image and varbinary columns often hold a
// picture file, sometimes behind an OLE object header, as the sample
// databases' photo columns do).

#include <cstddef>
#include <string>
#include <string_view>

namespace pw {

enum class ImageFormat { None, Png, Jpeg, Gif, Bmp };

struct EmbeddedImage {
    ImageFormat format = ImageFormat::None;
    size_t offset = 0;  // where the picture file starts in the bytes
};

// Bytes of the start a picture is looked for in.
constexpr size_t kImageSearchBytes = 1024;

// A picture file at the start of `bytes`, or within its first
// kImageSearchBytes when its signature is unambiguous (PNG, GIF, JPEG with
// its JFIF or Exif marker, BMP whose header sizes fit the bytes).
EmbeddedImage findImage(std::string_view bytes);
// "PNG", "JPEG" …
const char* imageFormatName(ImageFormat format);
// The file name extension of a format ("png"), "bin" for none.
const char* imageExtension(ImageFormat format);

// The xml text with one element, comment or text per line, indented two
// spaces per level (an element holding only text stays on one line).
// Tolerates text that is not well-formed: what cannot be split stays as it is.
std::string formatXmlIndented(std::string_view xml);

}  // namespace pw
