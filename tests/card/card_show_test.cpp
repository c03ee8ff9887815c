// A card's texts in the running program: the closing questions ask and answer with them.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "show/card.h"
#include "show/program.h"
#include "show/show_script.h"
#include "tools/card/card_reader.h"

namespace {

using love::platform::headless::HeadlessPlatform;

constexpr int kIdOk = 1, kIdYes = 6, kIdNo = 7;

struct Box {
    std::u32string text;
    std::u32string title;
    friend bool operator==(const Box&, const Box&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Box&) { return out << "box"; }
};

struct Flow {
    const char* name;
    std::vector<int> answers;
    std::vector<Box> boxes;
    friend void PrintTo(const Flow& flow, std::ostream* out) { *out << flow.name; }
};

love::show::Card questionsCard() {
    const love::card::CardReading reading = love::card::readCardText(
        "[questions]\n"
        "ask = \"Still reading, 小雨?\"\n"
        "ask_again = \"第二个问题\"\n"
        "sad = \"Oh no\"\n"
        "sad_again = \"好吧。。。\"\n"
        "happy = \"Forever, then!\"\n"
        "title = \"For 小雨:\"\n"
        "title_again = \"For you\"\n",
        "questions.card", ".");
    EXPECT_TRUE(reading.card);
    return love::show::Card{reading.card->texts, {}};
}

class CardQuestions : public ::testing::TestWithParam<Flow> {};

// The program closed before its show, with each run of answers: every box carries the card's
// text and title, in the places the default texts have.
TEST_P(CardQuestions, UseTheCardsTextsAndTitles) {
    const love::show::Card card = questionsCard();
    HeadlessPlatform platform;
    platform.scheduleClose(50, 1);  // the start window, created first
    platform.scriptMessageBoxAnswers(GetParam().answers);
    const int exitCode = love::platform::headless::runToExit([&] { love::show::runProgram(platform, nullptr, card); });
    EXPECT_EQ(exitCode, 0);
    std::vector<Box> boxes;
    for (const auto& box : platform.messageBoxes()) {
        boxes.push_back({platform.decodeGbk(box.text), platform.decodeGbk(box.title)});
    }
    EXPECT_EQ(boxes, GetParam().boxes);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, CardQuestions,
    ::testing::Values(
        Flow{"YesYes",
             {kIdYes, kIdYes, kIdOk},
             {{U"Still reading, 小雨?", U"For 小雨:"}, {U"第二个问题", U"For you"}, {U"Forever, then!", U"For you"}}},
        Flow{"YesNo",
             {kIdYes, kIdNo, kIdOk},
             {{U"Still reading, 小雨?", U"For 小雨:"}, {U"第二个问题", U"For you"}, {U"好吧。。。", U"For 小雨:"}}},
        Flow{"No", {kIdNo, kIdOk}, {{U"Still reading, 小雨?", U"For 小雨:"}, {U"Oh no", U"For 小雨:"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The card is the run's only: once the run is over, the default texts are back.
TEST(CardOfARun, EndsWithTheRun) {
    const love::show::Card card = questionsCard();
    HeadlessPlatform platform;
    platform.scheduleClose(50, 1);
    platform.scriptMessageBoxAnswers({kIdNo, kIdOk});
    love::platform::headless::runToExit([&] { love::show::runProgram(platform, nullptr, card); });
    EXPECT_EQ(&love::show::currentCard(), &love::show::defaultCard());
}

// The x the width check measures from is where the script writes: the first block's and the
// closing block's starts as the trace shows them, the second and last continuing them.
TEST(BlockLeft, IsWhereTheScriptWrites) {
    using love::show::TextBlock;
    struct Case {
        std::int32_t screenWidth;
        std::array<std::int32_t, love::show::kTextBlockCount> lefts;
    };
    for (const Case& c : {Case{1920, {724, 724, 524, 624, 624}}, Case{1024, {262, 262, 62, 162, 162}},
                          Case{500, {-2, -2, -202, -102, -102}}}) {
        for (std::size_t block = 0; block < love::show::kTextBlockCount; ++block) {
            EXPECT_EQ(love::show::blockLeft(static_cast<TextBlock>(block), c.screenWidth), c.lefts[block])
                << c.screenWidth << " block " << block;
        }
    }
}

}  // namespace
