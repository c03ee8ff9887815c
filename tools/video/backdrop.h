// The picture behind the show: what the video shows wherever the board is white, as the desktop
// would show through the colour key.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "platform/platform.h"
#include "runtime/picture.h"

namespace love::video {

// Decodes picture bytes: every format the program's own load picture reads, then PNG.
// Nothing for anything else. Never reads outside the bytes.
std::optional<runtime::Picture> decodeBackdrop(std::span<const std::uint8_t> bytes);

// Reads and decodes a picture file; the error says why it could not, naming the file.
std::variant<runtime::Picture, std::string> loadBackdropFile(const std::string& path);

// The carried photograph, decoded.
std::optional<runtime::Picture> carriedPhotograph();

// The picture stretched to the screen as background-picture mode 3 stretches a window's
// background: pixels 0x00RRGGBB, row-major.
std::vector<std::uint32_t> stretchToScreen(const runtime::Picture& picture, platform::Size screen);

}  // namespace love::video
