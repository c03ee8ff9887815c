#include "tools/card/new_card.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "platform/host_text.h"
#include "platform/utf8.h"
#include "show/card.h"

namespace love::card {
namespace {

// A TOML basic string holding the GBK text.
std::string quoted(std::string_view gbk) {
    std::string out = "\"";
    for (char32_t c : platform::host::decodeGbk(gbk)) {
        if (c == U'"' || c == U'\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
            out += escape;
        } else {
            out += platform::toUtf8(std::u32string(1, c));
        }
    }
    return out + "\"";
}

std::string lineArray(const std::vector<std::string>& lines) {
    std::string out = "[";
    for (std::size_t i = 0; i < lines.size(); ++i) out += (i == 0 ? "" : ", ") + quoted(lines[i]);
    return out + "]";
}

struct BlockNote {
    std::string_view key;
    std::string_view where;
};
constexpr std::array<BlockNote, show::kTextBlockCount> kBlockNotes = {{
    {"first", "Under the traced heart, one line at a time"},
    {"second", "After the inner heart is filled, below the first lines"},
    {"third", "Over the 999 roses"},
    {"closing", "After the wipe"},
    {"last", "After the heart is drawn again, below the closing lines"},
}};

}  // namespace

std::string newCardText() {
    const show::CardTexts& texts = show::defaultTexts();
    std::string card =
        "# A card for love-show: your own words, questions and music.\n"
        "# Edit it in any text editor and save it as UTF-8. Then\n"
        "#   love-show-make --play CARD          plays your show on this desktop,\n"
        "#   love-show-make CARD love-show.exe   makes it one program for Windows,\n"
        "#   love-show-make CARD love-show       and one for Linux.\n"
        "# Every key may be left out: what the card leaves out stays as the show has it.\n"
        "# Texts must be writable in GBK (Chinese and English are). Leading spaces count.\n"
        "\n"
        "# Any MP3, M4A, Ogg, Opus, FLAC or WAV file; a path is taken from this card's folder.\n"
        "# music = \"our-song.mp3\"\n"
        "# Where the music begins; the show carries the 70 seconds from there and loops them.\n"
        "# music_start = \"1:05\"\n"
        "# A picture behind the show in the video love-show-video makes.\n"
        "# photo = \"us.jpg\"\n"
        "\n"
        "# The show's lines, block by block. A block may have fewer lines than it writes: the\n"
        "# rest stay empty. \"\" is an empty line.\n"
        "[lines]\n";
    for (std::size_t block = 0; block < show::kTextBlockCount; ++block) {
        const std::size_t most = show::kBlockLineCounts[block];
        card += "# " + std::string(kBlockNotes[block].where) + ": " + std::to_string(most) +
                (most == 1 ? " line.\n" : " lines at most.\n");
        card += std::string(kBlockNotes[block].key) + " = " + lineArray(texts.blocks[block]) + "\n";
    }
    card +=
        "\n"
        "# The questions asked when the program is closed before the show begins.\n"
        "[questions]\n"
        "# The first question, answered Yes or No.\n"
        "ask = " +
        quoted(texts.ask) +
        "\n"
        "# After Yes: the second question.\n"
        "ask_again = " +
        quoted(texts.askAgain) +
        "\n"
        "# The answer to No on the first question.\n"
        "sad = " +
        quoted(texts.sad) +
        "\n"
        "# The answer to No on the second question.\n"
        "sad_again = " +
        quoted(texts.sadAgain) +
        "\n"
        "# The answer to Yes on both.\n"
        "happy = " +
        quoted(texts.happy) +
        "\n"
        "# The title of the first question and of the answers to No.\n"
        "title = " +
        quoted(texts.title) +
        "\n"
        "# The title of the second question and of the answer to Yes on both.\n"
        "title_again = " +
        quoted(texts.titleAgain) + "\n";
    return card;
}

}  // namespace love::card
