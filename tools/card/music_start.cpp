#include "tools/card/music_start.h"

#include <cstdio>
#include <vector>

namespace love::card {
namespace {

constexpr std::int64_t kDayMs = 24 * 3600 * 1000;

std::optional<std::int64_t> wholeNumber(std::string_view digits) {
    if (digits.empty() || digits.size() > 9) return std::nullopt;
    std::int64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

std::optional<std::int64_t> parseMusicStart(std::string_view text) {
    // Seconds may carry up to three fractional digits; the fields before them are whole.
    std::int64_t fractionMs = 0;
    if (const std::size_t dot = text.find('.'); dot != std::string_view::npos) {
        const std::string_view fraction = text.substr(dot + 1);
        if (fraction.empty() || fraction.size() > 3) return std::nullopt;
        const std::optional<std::int64_t> value = wholeNumber(fraction);
        if (!value) return std::nullopt;
        fractionMs = *value;
        for (std::size_t i = fraction.size(); i < 3; ++i) fractionMs *= 10;
        text = text.substr(0, dot);
    }
    std::vector<std::int64_t> fields;
    while (true) {
        const std::size_t colon = text.find(':');
        const std::optional<std::int64_t> value = wholeNumber(text.substr(0, colon));
        if (!value) return std::nullopt;
        fields.push_back(*value);
        if (colon == std::string_view::npos) break;
        text = text.substr(colon + 1);
    }
    if (fields.size() > 3) return std::nullopt;
    // After the first field, minutes and seconds stay below 60.
    for (std::size_t i = 1; i < fields.size(); ++i) {
        if (fields[i] >= 60) return std::nullopt;
    }
    std::int64_t seconds = 0;
    for (std::int64_t field : fields) seconds = seconds * 60 + field;
    const std::int64_t ms = seconds * 1000 + fractionMs;
    if (ms > kDayMs) return std::nullopt;
    return ms;
}

std::string musicTimeText(std::int64_t ms) {
    char text[48];
    const std::int64_t seconds = ms / 1000;
    if (ms % 1000 == 0) {
        std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                      static_cast<long long>(seconds % 60));
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld.%03lld", static_cast<long long>(seconds / 60),
                      static_cast<long long>(seconds % 60), static_cast<long long>(ms % 1000));
    }
    return text;
}

}  // namespace love::card
