// A card file's text, read and checked: never a crash, and a card it accepts is one the show can
// write (every block within its size, every text GBK without a zero byte).
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "platform/host_text.h"
#include "show/card.h"
#include "tools/card/card_reader.h"

namespace {

void checkWritable(std::string_view gbk) {
    FUZZ_CHECK(gbk.find('\0') == std::string_view::npos);
    FUZZ_CHECK(love::platform::host::decodeGbk(gbk).find(U'\uFFFD') == std::u32string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // No folder: every path a card names is missing, which is one more error to report well.
    const love::card::CardReading reading = love::card::readCardText(text, "fuzz.card", "/nonexistent/card folder");

    FUZZ_CHECK(reading.card.has_value() == reading.errors.empty());
    std::size_t lines = 1;
    for (char c : text) lines += c == '\n' ? 1 : 0;
    for (const auto* findings : {&reading.errors, &reading.warnings}) {
        for (const love::card::CardFinding& finding : *findings) {
            FUZZ_CHECK(!finding.message.empty());
            FUZZ_CHECK(finding.place.file == "fuzz.card");
            FUZZ_CHECK(finding.place.line <= lines);
        }
    }
    if (!reading.card) return 0;
    FUZZ_CHECK(!reading.card->music && !reading.card->photo);
    const love::show::CardTexts& texts = reading.card->texts;
    for (std::size_t block = 0; block < love::show::kTextBlockCount; ++block) {
        FUZZ_CHECK(texts.blocks[block].size() <= love::show::kBlockLineCounts[block]);
        for (const std::string& line : texts.blocks[block]) checkWritable(line);
    }
    for (const std::string* question :
         {&texts.ask, &texts.askAgain, &texts.sad, &texts.sadAgain, &texts.happy, &texts.title, &texts.titleAgain}) {
        checkWritable(*question);
    }
    return 0;
}
