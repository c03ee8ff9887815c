// The known name a mistyped one most likely meant.
#pragma once

#include <span>
#include <string_view>

namespace love::card {

// The candidate fewest single-character edits (insert, delete, replace, swap two neighbours) away
// from `name`; the first of equals. Empty when there are no candidates.
std::string_view nearestName(std::string_view name, std::span<const std::string_view> candidates);

// Edits between two names, counted as nearestName counts them.
std::size_t editDistance(std::string_view a, std::string_view b);

}  // namespace love::card
