// Reading a card: what it gives, and every way it is refused with a message that says where.
#include "tools/card/card_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/host_text.h"
#include "platform/utf8.h"
#include "show/card.h"
#include "tools/card/music_start.h"
#include "tools/card/nearest_name.h"
#include "tools/card/new_card.h"

namespace {

namespace fs = std::filesystem;
using love::card::CardReading;
using love::card::readCardText;
using love::show::TextBlock;

std::string utf8(std::string_view gbk) { return love::platform::toUtf8(love::platform::host::decodeGbk(gbk)); }

// A folder with one file in it, for the paths a card names.
class CardFolder : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("card_reader_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder_ / "media");
        std::ofstream(folder_ / "media" / "song.mp3") << "not checked here";
    }
    void TearDown() override { fs::remove_all(folder_); }

    CardReading read(const std::string& text) { return readCardText(text, "my.card", folder_); }

    fs::path folder_;
};

std::string allMessages(const CardReading& reading) {
    std::string out;
    for (const auto& finding : reading.errors) out += finding.text() + "\n";
    return out;
}

TEST_F(CardFolder, AnEmptyCardIsTheDefaultShow) {
    for (const std::string text : {"", "# only a comment\n", "[lines]\n[questions]\n"}) {
        const CardReading reading = read(text);
        ASSERT_TRUE(reading.card) << allMessages(reading);
        EXPECT_EQ(reading.card->texts, love::show::defaultTexts());
        EXPECT_FALSE(reading.card->music);
        EXPECT_FALSE(reading.card->photo);
        EXPECT_EQ(reading.card->musicStartMs, 0);
        EXPECT_TRUE(reading.warnings.empty());
    }
}

TEST_F(CardFolder, WhatACardSaysReplacesOnlyThat) {
    const CardReading reading = read(
        "music = \"media/song.mp3\"\n"
        "music_start = \"1:05\"\n"
        "[lines]\n"
        "first = [\"亲爱的小雨\", \"\"]\n"
        "last = [\"  To Xiaoyu \"]\n"
        "[questions]\n"
        "title_again = \"问题\"\n");
    ASSERT_TRUE(reading.card) << allMessages(reading);
    const love::show::CardTexts& texts = reading.card->texts;
    const love::show::CardTexts& defaults = love::show::defaultTexts();
    EXPECT_EQ(utf8(texts.block(TextBlock::First).at(0)), "亲爱的小雨");
    EXPECT_EQ(texts.block(TextBlock::First).size(), 2u);  // the third line stays empty
    EXPECT_EQ(love::show::blockLine(texts, TextBlock::First, 2), "");
    EXPECT_EQ(texts.block(TextBlock::Last), std::vector<std::string>{"  To Xiaoyu "});
    EXPECT_EQ(texts.block(TextBlock::Second), defaults.block(TextBlock::Second));
    EXPECT_EQ(utf8(texts.titleAgain), "问题");
    EXPECT_EQ(texts.title, defaults.title);
    EXPECT_EQ(texts.ask, defaults.ask);
    EXPECT_EQ(reading.card->music, folder_ / "media/song.mp3");
    EXPECT_EQ(reading.card->musicStartMs, 65'000);
    EXPECT_EQ(reading.card->musicPlace.line, 1u);
}

TEST_F(CardFolder, AnEmptyBlockWritesOnlyEmptyLines) {
    const CardReading reading = read("[lines]\nthird = []\n");
    ASSERT_TRUE(reading.card);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(love::show::blockLine(reading.card->texts, TextBlock::Third, i), "");
}

struct BadCard {
    const char* name;
    std::string text;
    std::string message;  // the whole first error, as printed
    friend void PrintTo(const BadCard& card, std::ostream* out) { *out << card.name; }
};

class BadCards : public CardFolder, public ::testing::WithParamInterface<BadCard> {};

// Each bad card is refused as a whole, with the file, line, column and key of its first fault.
TEST_P(BadCards, AreRefusedWithWhereAndWhy) {
    const CardReading reading = read(GetParam().text);
    EXPECT_FALSE(reading.card);
    ASSERT_FALSE(reading.errors.empty());
    EXPECT_EQ(reading.errors.front().text(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadCards,
    ::testing::Values(
        BadCard{"TooManyLines", "[lines]\nthird = [\"a\", \"b\", \"c\", \"d\", \"e\"]\n",
                "my.card:2:9: lines.third: the third block writes at most 4 lines, not 5"},
        BadCard{"TooManyLastLines", "[lines]\nlast = [\"a\", \"b\"]\n",
                "my.card:2:8: lines.last: the last block writes at most 1 line, not 2"},
        // The character's own line and column, in characters, with the string on a later line.
        BadCard{"NotInGbk", "[lines]\nsecond = [\"ok\",\n  \"我爱你 😀\"]\n",
                "my.card:3:8: lines.second[2]: '😀' (U+1F600) cannot be written in GBK, the show's code page"},
        BadCard{"NotInGbkQuestion", "[questions]\nhappy = \"ü ok, 한 not\"\n",
                "my.card:2:16: questions.happy: '한' (U+D55C) cannot be written in GBK, the show's code page"},
        // Columns count characters, not bytes, before the string too.
        BadCard{"NotInGbkAfterChinese", "[lines]\nfirst = [\"亲爱\", \"😀\"]\n",
                "my.card:2:17: lines.first[2]: '😀' (U+1F600) cannot be written in GBK, the show's code page"},
        // As Windows editors save: a byte-order mark and CR LF line ends.
        BadCard{"ByteOrderMark",
                "\xEF\xBB\xBF"
                "questions.ask = \"x😀\"\r\n",
                "my.card:1:19: questions.ask: '😀' (U+1F600) cannot be written in GBK, the show's code page"},
        BadCard{"CrLf",
                "\xEF\xBB\xBF"
                "[lines]\r\n\r\nlast = [\"ab😀\"]\r\n",
                "my.card:3:12: lines.last[1]: '😀' (U+1F600) cannot be written in GBK, the show's code page"},
        // Written as an escape: the string's start is the place.
        BadCard{"EscapedNotInGbk", "[questions]\nask = \"\\U0001F600\"\n",
                "my.card:2:7: questions.ask: '😀' (U+1F600) cannot be written in GBK, the show's code page"},
        BadCard{"ControlCharacter", "[lines]\nfirst = [\"a\\tb\"]\n",
                "my.card:2:10: lines.first[1]: a control character (U+0009) cannot be written in GBK, the show's "
                "code page"},
        BadCard{"ZeroCharacter", "[questions]\ntitle = \"a\\u0000b\"\n",
                "my.card:2:9: questions.title: a control character (U+0000) cannot be written in GBK, the show's "
                "code page"},
        BadCard{"UnknownLineKey", "[lines]\nfrist = [\"a\"]\n",
                "my.card:2:1: lines.frist: unknown key 'lines.frist'; did you mean 'lines.first'?"},
        BadCard{"KeyOutsideItsTable", "first = [\"a\"]\n",
                "my.card:1:1: first: unknown key 'first'; did you mean 'lines.first'?"},
        BadCard{"UnknownTable", "[line]\nfirst = [\"a\"]\n",
                "my.card:1:2: line: unknown key 'line'; did you mean 'lines'?"},
        BadCard{"UnknownQuestion", "[questions]\nask_agian = \"?\"\n",
                "my.card:2:1: questions.ask_agian: unknown key 'questions.ask_agian'; did you mean "
                "'questions.ask_again'?"},
        BadCard{"LinesNotAnArray", "[lines]\nfirst = \"one line\"\n",
                "my.card:2:9: lines.first: must be an array of lines such as [\"...\", \"...\"], not a string"},
        BadCard{"LineNotAString", "[lines]\nclosing = [\"a\", 2]\n",
                "my.card:2:17: lines.closing[2]: must be a string, not an integer"},
        BadCard{"QuestionNotAString", "[questions]\nsad = [\"a\"]\n",
                "my.card:2:7: questions.sad: must be a string, not an array"},
        BadCard{"LinesNotATable", "lines = [\"a\"]\n", "my.card:1:9: lines: must be a table ([lines]), not an array"},
        BadCard{"MusicNotAString", "music = 3\n",
                "my.card:1:9: music: must be a string (a file's path), not an integer"},  // message holds the folder:
                                                                                          // checked below
        BadCard{"PhotoEmpty", "photo = \"\"\n", "my.card:1:9: photo: is empty; name a file, or leave the key out"},
        BadCard{"MusicStartSeconds", "music = \"media/song.mp3\"\nmusic_start = \"1:75\"\n",
                "my.card:2:15: music_start: is not a time; write seconds (\"65\"), minutes and seconds (\"1:05\", "
                "\"1:05.5\") or hours, minutes and seconds (\"1:01:05\")"},
        BadCard{"MusicStartNegative", "music = \"media/song.mp3\"\nmusic_start = -5\n",
                "my.card:2:15: music_start: is not a time; write seconds (\"65\"), minutes and seconds (\"1:05\", "
                "\"1:05.5\") or hours, minutes and seconds (\"1:01:05\")"},
        BadCard{"MusicStartType", "music_start = 1.5\n",
                "my.card:1:15: music_start: must be a time such as \"1:05\", not a number with a fraction"}),
    [](const auto& info) { return std::string(info.param.name); });

// Messages that hold a path or toml++'s own wording: the place and key are ours, the rest theirs.
TEST_F(CardFolder, FileAndSyntaxErrorsNameTheirPlace) {
    struct Case {
        std::string text;
        std::string starts;
        std::string contains;
    };
    const std::vector<Case> cases = {
        {"music = \"media/nothing.mp3\"\n", "my.card:1:9: music: 'media/nothing.mp3' is not a file (looked for ",
         "media/nothing.mp3)"},
        {"photo = \"media\"\n", "my.card:1:9: photo: 'media' is not a file", ""},
        {"[lines\nfirst = 1\n", "my.card:1:", ""},
        {"[questions]\nask = \"a\"\nask = \"b\"\n", "my.card:3:", ""},
        {"[questions]\nask = \"\xC7\xD7\"\n", "my.card:2:", ""},
    };
    for (const Case& c : cases) {
        const CardReading reading = read(c.text);
        EXPECT_FALSE(reading.card);
        ASSERT_EQ(reading.errors.size(), 1u) << c.text;
        const std::string message = reading.errors.front().text();
        EXPECT_EQ(message.rfind(c.starts, 0), 0u) << message;
        EXPECT_NE(message.find(c.contains), std::string::npos) << message;
    }
}

TEST_F(CardFolder, EveryFaultIsReportedNotOnlyTheFirst) {
    const CardReading reading = read("colour = 1\n[lines]\nfirst = [1]\n[questions]\nsad = 2\n");
    EXPECT_FALSE(reading.card);
    EXPECT_EQ(reading.errors.size(), 3u) << allMessages(reading);
}

// A line that runs off a 1920-pixel screen is only a warning: the card is still made.
TEST_F(CardFolder, AWideLineIsAWarning) {
    const CardReading reading = read(
        "[lines]\n"
        "first = [\"这一行很长很长很长很长很长很长很长很长很长很长很长很长很长很长很长很长\"]\n"
        "third = [\"屏幕上撒满了999朵玫瑰送给我最亲爱的你\"]\n");
    ASSERT_TRUE(reading.card) << allMessages(reading);
    ASSERT_EQ(reading.warnings.size(), 1u);
    const std::string warning = reading.warnings.front().text();
    EXPECT_EQ(warning.rfind("my.card:2:10: lines.first[1]: is ", 0), 0u) << warning;
    EXPECT_NE(warning.find("from x 724 it runs"), std::string::npos) << warning;
}

TEST_F(CardFolder, MusicStartWithoutMusicIsAWarning) {
    const CardReading reading = read("music_start = \"0:30\"\n");
    ASSERT_TRUE(reading.card);
    ASSERT_EQ(reading.warnings.size(), 1u);
    EXPECT_EQ(reading.warnings.front().place.key, "music_start");
}

TEST(MusicStart, ReadsTheUsualWaysOfWritingATime) {
    struct Case {
        std::string_view text;
        std::optional<std::int64_t> ms;
    };
    for (const Case& c : std::vector<Case>{{"0", 0},
                                           {"65", 65'000},
                                           {"1:05", 65'000},
                                           {"1:05.5", 65'500},
                                           {"0:00.125", 125},
                                           {"1:01:05", 3'665'000},
                                           {"90:00", 5'400'000},
                                           {"", std::nullopt},
                                           {"1:60", std::nullopt},
                                           {"1:05:60", std::nullopt},
                                           {"1:2:3:4", std::nullopt},
                                           {"1:", std::nullopt},
                                           {":30", std::nullopt},
                                           {"1.", std::nullopt},
                                           {"1.2345", std::nullopt},
                                           {"-1", std::nullopt},
                                           {"1m5s", std::nullopt},
                                           {"25:00:01", std::nullopt},
                                           {"99999999999", std::nullopt}}) {
        EXPECT_EQ(love::card::parseMusicStart(c.text), c.ms) << c.text;
    }
    EXPECT_EQ(love::card::musicTimeText(65'000), "1:05");
    EXPECT_EQ(love::card::musicTimeText(65'500), "1:05.500");
}

TEST(NearestName, CountsASwapAsOneEdit) {
    EXPECT_EQ(love::card::editDistance("frist", "first"), 1u);
    EXPECT_EQ(love::card::editDistance("", "abc"), 3u);
    EXPECT_EQ(love::card::editDistance("kitten", "sitting"), 3u);
}

// The new card holds every key and, read back, gives exactly the show's own texts.
TEST_F(CardFolder, TheNewCardReadsBackAsTheDefaultShow) {
    const std::string text = love::card::newCardText();
    const CardReading reading = read(text);
    ASSERT_TRUE(reading.card) << allMessages(reading);
    EXPECT_EQ(reading.card->texts, love::show::defaultTexts());
    EXPECT_TRUE(reading.warnings.empty());
    for (const char* key : {"music =", "music_start =", "photo =", "[lines]",
                            "first =", "second =", "third =", "closing =", "last =", "[questions]",
                            "ask =", "ask_again =", "sad =", "sad_again =", "happy =", "title =", "title_again ="}) {
        EXPECT_NE(text.find(key), std::string::npos) << key;
    }
    EXPECT_NE(text.find("\"亲爱的\""), std::string::npos);
    EXPECT_NE(text.find("\"  \""), std::string::npos);  // the spacer lines keep their spaces
}

TEST(CardFile, AMissingOrUnreadableCardIsAnError) {
    const CardReading missing = love::card::readCardFile("/nonexistent/love.card");
    EXPECT_FALSE(missing.card);
    ASSERT_EQ(missing.errors.size(), 1u);
    EXPECT_EQ(missing.errors.front().text(), "/nonexistent/love.card: does not exist");
    const CardReading folder = love::card::readCardFile(fs::temp_directory_path());
    ASSERT_EQ(folder.errors.size(), 1u);
    EXPECT_EQ(folder.errors.front().text(), fs::temp_directory_path().string() + ": is not a file");
}

// Paths are taken from the card's own folder, not the working directory.
TEST_F(CardFolder, PathsAreRelativeToTheCardsFolder) {
    std::ofstream(folder_ / "love.card") << "music = \"media/song.mp3\"\n";
    const CardReading reading = love::card::readCardFile(folder_ / "love.card");
    ASSERT_TRUE(reading.card) << allMessages(reading);
    EXPECT_EQ(reading.card->music, folder_ / "media/song.mp3");
}

}  // namespace
