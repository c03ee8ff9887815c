#include "tools/card/gbk_encoder.h"

#include <string_view>
#include <unordered_map>

#include "platform/host_text.h"

namespace love::card {
namespace {

using Table = std::unordered_map<char32_t, std::string>;

// Every double-byte GBK code, each on its own line, decoded at once by the decoder the show
// uses: a code that reads back as exactly one character maps that character. Built from the
// decoder rather than a table of our own, so a card accepts exactly what the show can write.
Table buildTable() {
    std::string codes;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F) continue;
            codes += static_cast<char>(lead);
            codes += static_cast<char>(trail);
            codes += '\n';
        }
    }
    const std::u32string decoded = platform::host::decodeGbk(codes);
    Table table;
    std::size_t code = 0;
    std::size_t start = 0;
    while (start < decoded.size()) {
        std::size_t end = decoded.find(U'\n', start);
        if (end == std::u32string::npos) end = decoded.size();
        const std::u32string_view piece(decoded.data() + start, end - start);
        if (piece.size() == 1 && piece[0] != U'\uFFFD' && piece[0] >= 0x80) {
            table.try_emplace(piece[0], codes.substr(code * 3, 2));
        }
        ++code;
        start = end + 1;
    }
    return table;
}

}  // namespace

std::optional<std::string> gbkOf(char32_t character) {
    if (character < 0x20 || character == 0x7F) return std::nullopt;
    if (character < 0x80) return std::string(1, static_cast<char>(character));
    static const Table table = buildTable();
    const auto found = table.find(character);
    if (found == table.end()) return std::nullopt;
    return found->second;
}

}  // namespace love::card
