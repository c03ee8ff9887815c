// Unicode to GBK, the show's code page, for the texts a card brings.
#pragma once

#include <optional>
#include <string>

namespace love::card {

// The GBK bytes of one character, as the show's own GBK decoding reads them back; nothing when
// GBK has no such character. Control characters count as not writable: the board would draw
// them as boxes or cut the line at a zero.
std::optional<std::string> gbkOf(char32_t character);

}  // namespace love::card
