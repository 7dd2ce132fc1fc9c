#include "presentation/ValueInspection.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace pw {
namespace {

constexpr size_t kMaximumIndent = 64;

uint32_t u32At(std::string_view bytes, size_t offset) {
    if (bytes.size() < 4 || bytes.size() - 4 < offset) return 0;
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + offset);
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool startsWith(std::string_view bytes, size_t offset, std::string_view signature) {
    return offset <= bytes.size() && bytes.size() - offset >= signature.size() &&
           bytes.substr(offset, signature.size()) == signature;
}

ImageFormat imageAt(std::string_view bytes, size_t offset) {
    static const std::string_view kPng("\x89PNG\r\n\x1A\n", 8);
    static const std::string_view kJpeg("\xFF\xD8\xFF", 3);
    if (startsWith(bytes, offset, kPng)) return ImageFormat::Png;
    if (startsWith(bytes, offset, "GIF87a") || startsWith(bytes, offset, "GIF89a")) return ImageFormat::Gif;
    if (startsWith(bytes, offset, kJpeg)) {
        if (offset == 0) return ImageFormat::Jpeg;
        if (startsWith(bytes, offset + 6, "JFIF") || startsWith(bytes, offset + 6, "Exif")) return ImageFormat::Jpeg;
    }
    if (startsWith(bytes, offset, "BM")) {
        // BITMAPFILEHEADER: file size (4), two reserved words, pixel offset (4).
        const uint32_t fileSize = u32At(bytes, offset + 2);
        const uint32_t reserved = u32At(bytes, offset + 6);
        const uint32_t pixels = u32At(bytes, offset + 10);
        const size_t available = bytes.size() - offset;
        if (fileSize >= 26 && fileSize <= available && reserved == 0 && pixels >= 26 && pixels < fileSize)
            return ImageFormat::Bmp;
    }
    return ImageFormat::None;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::strchr(" \t\r\n", text.front())) text.remove_prefix(1);
    while (!text.empty() && std::strchr(" \t\r\n", text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

EmbeddedImage findImage(std::string_view bytes) {
    const size_t limit = std::min(bytes.size(), kImageSearchBytes);
    for (size_t offset = 0; offset < limit; ++offset) {
        const ImageFormat format = imageAt(bytes, offset);
        if (format != ImageFormat::None) return EmbeddedImage{format, offset};
    }
    return {};
}

const char* imageFormatName(ImageFormat format) {
    switch (format) {
        case ImageFormat::Png: return "PNG";
        case ImageFormat::Jpeg: return "JPEG";
        case ImageFormat::Gif: return "GIF";
        case ImageFormat::Bmp: return "BMP";
        case ImageFormat::None: break;
    }
    return "";
}

const char* imageExtension(ImageFormat format) {
    switch (format) {
        case ImageFormat::Png: return "png";
        case ImageFormat::Jpeg: return "jpg";
        case ImageFormat::Gif: return "gif";
        case ImageFormat::Bmp: return "bmp";
        case ImageFormat::None: break;
    }
    return "bin";
}

std::string formatXmlIndented(std::string_view xml) {
    std::string out;
    out.reserve(xml.size() + xml.size() / 4);
    size_t depth = 0;
    // The last markup written was an opening tag, or text right after one:
    // the element may stay on one line.
    bool afterOpening = false;
    bool textAfterOpening = false;
    auto newLine = [&] {
        if (!out.empty()) out += '\n';
        out.append(std::min(depth, kMaximumIndent) * 2, ' ');
    };
    size_t at = 0;
    while (at < xml.size()) {
        if (xml[at] != '<') {
            const size_t next = xml.find('<', at);
            const size_t stop = next == std::string_view::npos ? xml.size() : next;
            const std::string_view text = trimmed(xml.substr(at, stop - at));
            if (!text.empty()) {
                if (!afterOpening) newLine();
                out += text;
                textAfterOpening = afterOpening;
                afterOpening = false;
            }
            at = stop;
            continue;
        }
        // The end of this markup: comments and CDATA end with their own marks.
        size_t end;
        if (xml.substr(at, 4) == "<!--") {
            end = xml.find("-->", at + 4);
            end = end == std::string_view::npos ? xml.size() : end + 3;
        } else if (xml.substr(at, 9) == "<![CDATA[") {
            end = xml.find("]]>", at + 9);
            end = end == std::string_view::npos ? xml.size() : end + 3;
        } else {
            end = xml.find('>', at);
            end = end == std::string_view::npos ? xml.size() : end + 1;
        }
        const std::string_view tag = xml.substr(at, end - at);
        const bool closing = tag.size() > 1 && tag[1] == '/';
        const bool selfClosing = tag.size() >= 2 && tag[tag.size() - 2] == '/';
        const bool opening = !closing && !selfClosing && tag.size() > 1 && tag[1] != '!' && tag[1] != '?';
        if (closing) {
            if (depth > 0) --depth;
            if (!afterOpening && !textAfterOpening) newLine();
            out += tag;
        } else {
            newLine();
            out += tag;
            if (opening) ++depth;
        }
        afterOpening = opening;
        textAfterOpening = false;
        at = end;
    }
    return out;
}

}  // namespace pw
