// A card: the words and the music that make a copy of the show someone's own. The program carries
// at most one; without one it plays the default card, which is the show as it always was.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace love::show {

// The script's text blocks, in the order the show writes them.
enum class TextBlock : std::size_t { First, Second, Third, Closing, Last };
inline constexpr std::size_t kTextBlockCount = 5;
// How many lines each block writes, blank ones included. A card's block may hold fewer lines:
// the rest of the block is written as empty lines, so the block's pauses and height stay.
inline constexpr std::array<std::size_t, kTextBlockCount> kBlockLineCounts = {3, 2, 4, 5, 1};

// Every text is GBK, as the show writes it; the card reader converts and checks.
struct CardTexts {
    // One entry per TextBlock; each holds at most kBlockLineCounts of that block's lines.
    std::array<std::vector<std::string>, kTextBlockCount> blocks;
    // The closing questions: the first question (Yes/No), the second after Yes, the answer to No on
    // the first, the answer to No on the second, the answer to Yes on both, and the two titles.
    std::string ask, askAgain, sad, sadAgain, happy, title, titleAgain;

    const std::vector<std::string>& block(TextBlock which) const { return blocks[static_cast<std::size_t>(which)]; }
    bool operator==(const CardTexts&) const = default;
};

// The show's own texts.
const CardTexts& defaultTexts();

struct Card {
    CardTexts texts;
    // A compressed music file as the made program carries it (decoded by the program's music
    // decoder); empty: the program's own music.
    std::vector<std::uint8_t> music;

    bool operator==(const Card&) const = default;
};

// The default texts and no music of its own.
const Card& defaultCard();

// The card of the program run in progress (see runProgram); the default card outside a run.
const Card& currentCard();

// Makes `card` the current card for as long as it lives; the card must outlive it.
class CurrentCardBinding {
public:
    explicit CurrentCardBinding(const Card& card);
    ~CurrentCardBinding();
    CurrentCardBinding(const CurrentCardBinding&) = delete;
    CurrentCardBinding& operator=(const CurrentCardBinding&) = delete;

private:
    const Card* previous_;
};

// Line `index` of a block as the show writes it: the card's line, or an empty line past its end.
std::string_view blockLine(const CardTexts& texts, TextBlock which, std::size_t index);

}  // namespace love::show
