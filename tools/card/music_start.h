// Where in the music a card's show begins: "65", "1:05", "1:05.5" or "1:01:05".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace love::card {

// Milliseconds from the music's start; nothing for anything else (negative, minutes or seconds
// of 60 and more after a colon, more than three fractional digits, more than a day).
std::optional<std::int64_t> parseMusicStart(std::string_view text);

// Milliseconds as "m:ss" or "m:ss.mmm".
std::string musicTimeText(std::int64_t ms);

}  // namespace love::card
