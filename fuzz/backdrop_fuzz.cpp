// The video tool's backdrop decoder on arbitrary bytes: PNG, then every format load picture reads;
// what decodes is stretched to a small screen.
#include <cstdint>
#include <optional>
#include <span>

#include "fuzz/fuzz_check.h"
#include "tools/video/backdrop.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<love::runtime::Picture> picture = love::video::decodeBackdrop(std::span(data, size));
    if (!picture) return 0;
    FUZZ_CHECK(picture->width > 0 && picture->height > 0);
    FUZZ_CHECK(static_cast<std::uint64_t>(picture->width) * static_cast<std::uint64_t>(picture->height) ==
               picture->pixels.size());
    for (const std::uint32_t pixel : picture->pixels) FUZZ_CHECK((pixel & 0xFF000000u) == 0);
    FUZZ_CHECK(love::video::stretchToScreen(*picture, {6, 4}).size() == 24);
    return 0;
}
