#include "tools/video/backdrop.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>

#include "windows/background_picture.h"
#include "windows/media.h"

// PNG only, private to this file: the program's own decoder keeps its own copy of stb_image with
// other formats, and static functions keep the two apart.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_ONLY_PNG
#define STBI_MAX_DIMENSIONS 16384
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace love::video {
namespace {

constexpr std::int64_t kLargestPixelCount = 32 * 1024 * 1024;
constexpr std::uintmax_t kLargestFileBytes = 256u * 1024 * 1024;

struct StbFree {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

bool isPng(std::span<const std::uint8_t> bytes) {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return bytes.size() >= sizeof kSignature && std::memcmp(bytes.data(), kSignature, sizeof kSignature) == 0;
}

std::uint32_t readBe32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
           (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
}

// What stb_image must not be shown of a PNG: a chunk that claims more bytes than the file holds
// (it allocates the claimed size as soon as it has read a chunk's length and type: gigabytes for
// a few bytes of input), and empty data chunks, which hold nothing but which it copies from a
// null buffer when one comes first. It reads nothing past the end chunk.
struct PngPreparation {
    bool refuse = false;
    std::optional<std::vector<std::uint8_t>> rewritten;  // without the empty data chunks
};

PngPreparation preparePng(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> kept(bytes.begin(), bytes.begin() + 8);
    bool dropped = false;
    std::size_t at = 8;
    // Each chunk: its length, its type, its data and a check value, which may be cut off.
    while (at + 8 <= bytes.size()) {
        const std::size_t length = readBe32(bytes, at);
        if (length > bytes.size() - at - 8) return {.refuse = true, .rewritten = std::nullopt};
        const bool end = std::memcmp(&bytes[at + 4], "IEND", 4) == 0;
        const std::size_t next = std::min(at + 12 + length, bytes.size());
        if (length == 0 && std::memcmp(&bytes[at + 4], "IDAT", 4) == 0) {
            dropped = true;
        } else {
            kept.insert(kept.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                        bytes.begin() + static_cast<std::ptrdiff_t>(next));
        }
        at = next;
        if (end) break;
    }
    if (!dropped) return {};
    kept.insert(kept.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end());
    return {.refuse = false, .rewritten = std::move(kept)};
}

std::optional<runtime::Picture> decodePng(std::span<const std::uint8_t> bytes) {
    if (!isPng(bytes) || bytes.size() > static_cast<std::size_t>(INT32_MAX)) return std::nullopt;
    const PngPreparation prepared = preparePng(bytes);
    if (prepared.refuse) return std::nullopt;
    if (prepared.rewritten) return decodePng(*prepared.rewritten);  // needs nothing the second time
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int length = static_cast<int>(bytes.size());
    int width = 0;
    int height = 0;
    int channels = 0;
    // Refused before anything is allocated for it.
    if (!stbi_info_from_memory(data, length, &width, &height, &channels) || width <= 0 || height <= 0 ||
        std::int64_t{width} * height > kLargestPixelCount) {
        return std::nullopt;
    }
    const std::unique_ptr<stbi_uc, StbFree> rgb(stbi_load_from_memory(data, length, &width, &height, &channels, 3));
    if (!rgb || width <= 0 || height <= 0 || std::int64_t{width} * height > kLargestPixelCount) return std::nullopt;

    runtime::Picture picture;
    picture.width = width;
    picture.height = height;
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    picture.pixels.resize(count);
    const stbi_uc* p = rgb.get();
    for (std::size_t i = 0; i < count; ++i, p += 3) {
        // Transparency has no meaning behind the show: a PNG's alpha is dropped, as the program drops it.
        picture.pixels[i] = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | std::uint32_t{p[2]};
    }
    return picture;
}

}  // namespace

std::optional<runtime::Picture> decodeBackdrop(std::span<const std::uint8_t> bytes) {
    if (isPng(bytes)) return decodePng(bytes);
    return runtime::decodePicture(bytes);
}

std::variant<runtime::Picture, std::string> loadBackdropFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return "cannot read '" + path + "': " + std::strerror(errno);
    std::vector<std::uint8_t> bytes;
    char chunk[65536];
    while (file.read(chunk, sizeof chunk) || file.gcount() > 0) {
        bytes.insert(bytes.end(), chunk, chunk + file.gcount());
        if (bytes.size() > kLargestFileBytes) return "'" + path + "' is larger than any picture it could take";
    }
    if (file.bad()) return "cannot read '" + path + "'";
    std::optional<runtime::Picture> picture = decodeBackdrop(bytes);
    if (!picture) return "'" + path + "' is not a picture it reads (GIF, JPEG, BMP, ICO, CUR, PCX or PNG)";
    return std::move(*picture);
}

std::optional<runtime::Picture> carriedPhotograph() { return runtime::decodePicture(windows::photoJpeg()); }

std::vector<std::uint32_t> stretchToScreen(const runtime::Picture& picture, platform::Size screen) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(screen.width) * static_cast<std::size_t>(screen.height));
    const platform::PixelView view{pixels.data(), screen.width, screen.height};
    windows::paintBackgroundPicture(view, {0, 0, screen.width, screen.height}, &picture,
                                    static_cast<std::int32_t>(windows::BackgroundMode::Stretched), 0);
    return pixels;
}

}  // namespace love::video
