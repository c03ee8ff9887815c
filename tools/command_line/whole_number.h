// The tools' numbers on the command line: whole decimal numbers, digits only, no sign, no spaces
// and nothing after them, that fit the type.
#pragma once

#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

namespace love::tools {

template <typename Number>
std::optional<Number> parseWholeNumber(std::string_view text) {
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace love::tools
