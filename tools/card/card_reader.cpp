#include "tools/card/card_reader.h"

#include <toml++/toml.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/utf8.h"
#include "show/show_script.h"
#include "tools/card/gbk_encoder.h"
#include "tools/card/line_width.h"
#include "tools/card/music_start.h"
#include "tools/card/nearest_name.h"

namespace love::card {
namespace {

using show::TextBlock;

// The blocks by their keys under [lines], in TextBlock order.
constexpr std::array<std::string_view, show::kTextBlockCount> kBlockKeys = {"first", "second", "third", "closing",
                                                                            "last"};

struct QuestionKey {
    std::string_view key;
    std::string show::CardTexts::*text;
};
constexpr std::array<QuestionKey, 7> kQuestionKeys = {{
    {"ask", &show::CardTexts::ask},
    {"ask_again", &show::CardTexts::askAgain},
    {"sad", &show::CardTexts::sad},
    {"sad_again", &show::CardTexts::sadAgain},
    {"happy", &show::CardTexts::happy},
    {"title", &show::CardTexts::title},
    {"title_again", &show::CardTexts::titleAgain},
}};

constexpr std::array<std::string_view, 5> kTopKeys = {"music", "music_start", "photo", "lines", "questions"};

// Every key a card may hold, dotted, for suggestions across tables ("first" at the top most
// likely belongs under [lines]).
std::vector<std::string> allKeys() {
    std::vector<std::string> keys(kTopKeys.begin(), kTopKeys.end());
    for (std::string_view key : kBlockKeys) keys.push_back("lines." + std::string(key));
    for (const QuestionKey& question : kQuestionKeys) keys.push_back("questions." + std::string(question.key));
    return keys;
}

std::string_view lastPart(std::string_view dotted) {
    const std::size_t dot = dotted.rfind('.');
    return dot == std::string_view::npos ? dotted : dotted.substr(dot + 1);
}
std::string_view tablePart(std::string_view dotted) {
    const std::size_t dot = dotted.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : dotted.substr(0, dot);
}

// The known key an unknown one most likely meant: fewest edits to its own name, a key of another
// table costing one edit more.
std::string suggestionFor(std::string_view unknown) {
    std::string best;
    std::size_t bestCost = 0;
    for (const std::string& known : allKeys()) {
        const std::size_t cost =
            editDistance(lastPart(unknown), lastPart(known)) + (tablePart(unknown) == tablePart(known) ? 0 : 1);
        if (best.empty() || cost < bestCost) {
            best = known;
            bestCost = cost;
        }
    }
    return best;
}

std::string typeName(toml::node_type type) {
    switch (type) {
        case toml::node_type::table:
            return "a table";
        case toml::node_type::array:
            return "an array";
        case toml::node_type::string:
            return "a string";
        case toml::node_type::integer:
            return "an integer";
        case toml::node_type::floating_point:
            return "a number with a fraction";
        case toml::node_type::boolean:
            return "true or false";
        case toml::node_type::date:
            return "a date";
        case toml::node_type::time:
            return "a time";
        case toml::node_type::date_time:
            return "a date and time";
        case toml::node_type::none:
            break;
    }
    return "nothing";
}

// Decodes UTF-8 that toml++ has already checked; a stray byte becomes U+FFFD all the same.
std::u32string decodeUtf8(std::string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        const std::size_t length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size()) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        char32_t c = length == 1 ? b : (b & (0x7F >> length));
        for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.push_back(c);
        i += length;
    }
    return out;
}

std::string characterName(char32_t c) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    if (c < 0x20 || c == 0x7F) return std::string("a control character (") + code + ")";
    return "'" + platform::toUtf8(std::u32string(1, c)) + "' (" + code + ")";
}

// The card's text by lines, to place a character that toml++ gives only the string's start for.
class SourceText {
public:
    explicit SourceText(std::string_view text) : text_(text) {
        // toml++ counts columns after a byte-order mark, as an editor shows them.
        lineStarts_.push_back(text.starts_with("\xEF\xBB\xBF") ? 3 : 0);
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n') lineStarts_.push_back(i + 1);
        }
    }

    // The byte offset of a 1-based line and column, columns counted in characters.
    std::size_t offsetOf(std::uint32_t line, std::uint32_t column) const {
        if (line == 0 || line > lineStarts_.size()) return text_.size();
        std::size_t at = lineStarts_[line - 1];
        for (std::uint32_t c = 1; c < column && at < text_.size() && text_[at] != '\n'; ++c) at = nextCharacter(at);
        return at;
    }

    std::pair<std::uint32_t, std::uint32_t> placeOf(std::size_t offset) const {
        std::size_t line = 0;
        while (line + 1 < lineStarts_.size() && lineStarts_[line + 1] <= offset) ++line;
        std::uint32_t column = 1;
        for (std::size_t at = lineStarts_[line]; at < offset; at = nextCharacter(at)) ++column;
        return {static_cast<std::uint32_t>(line + 1), column};
    }

    std::string_view text() const { return text_; }

private:
    std::size_t nextCharacter(std::size_t at) const {
        ++at;
        while (at < text_.size() && (static_cast<unsigned char>(text_[at]) & 0xC0) == 0x80) ++at;
        return at;
    }

    std::string_view text_;
    std::vector<std::size_t> lineStarts_;
};

class Checker {
public:
    Checker(std::string_view text, std::string fileName, std::filesystem::path folder)
        : source_(text), fileName_(std::move(fileName)), folder_(std::move(folder)) {}

    CardReading run() {
        toml::table document;
        try {
            document = toml::parse(source_.text(), fileName_);
        } catch (const toml::parse_error& failure) {
            const toml::source_position begin = failure.source().begin;
            error(CardPlace{fileName_, begin.line, begin.column, {}}, std::string(failure.description()));
            return finish();
        }
        for (auto&& [key, node] : document) {
            const std::string name(key.str());
            if (name == "music") {
                card_.music = existingFile(node, name, card_.musicPlace);
            } else if (name == "music_start") {
                musicStart(node);
            } else if (name == "photo") {
                card_.photo = existingFile(node, name, card_.photoPlace);
            } else if (name == "lines") {
                if (const toml::table* lines = tableOf(node, name)) readLines(*lines);
            } else if (name == "questions") {
                if (const toml::table* questions = tableOf(node, name)) readQuestions(*questions);
            } else {
                unknown(key, name);
            }
        }
        if (musicStartPlace_ && !card_.music && reading_.errors.empty()) {
            warning(*musicStartPlace_, "there is no music key: the show's own music plays from its beginning");
        }
        if (musicStartPlace_ && card_.musicPlace.key.empty()) card_.musicPlace = *musicStartPlace_;
        return finish();
    }

private:
    CardPlace placeOf(const toml::node& node, std::string key) const {
        const toml::source_position begin = node.source().begin;
        return CardPlace{fileName_, begin.line, begin.column, std::move(key)};
    }

    void error(CardPlace place, std::string message) {
        reading_.errors.push_back({std::move(place), std::move(message)});
    }
    void warning(CardPlace place, std::string message) {
        reading_.warnings.push_back({std::move(place), std::move(message)});
    }

    CardReading finish() {
        if (reading_.errors.empty()) reading_.card = std::move(card_);
        return std::move(reading_);
    }

    void unknown(const toml::key& key, const std::string& dotted) {
        const toml::source_position begin = key.source().begin;
        error(CardPlace{fileName_, begin.line, begin.column, dotted},
              "unknown key '" + dotted + "'; did you mean '" + suggestionFor(dotted) + "'?");
    }

    void wrongType(const toml::node& node, const std::string& key, std::string_view expected) {
        error(placeOf(node, key), "must be " + std::string(expected) + ", not " + typeName(node.type()));
    }

    const toml::table* tableOf(const toml::node& node, const std::string& key) {
        const toml::table* table = node.as_table();
        if (!table) wrongType(node, key, "a table ([" + key + "])");
        return table;
    }

    std::optional<std::filesystem::path> existingFile(const toml::node& node, const std::string& key,
                                                      CardPlace& place) {
        const std::optional<std::string> written = node.value_exact<std::string>();
        if (!written) {
            wrongType(node, key, "a string (a file's path)");
            return std::nullopt;
        }
        place = placeOf(node, key);
        if (written->empty()) {
            error(place, "is empty; name a file, or leave the key out");
            return std::nullopt;
        }
        const std::filesystem::path path = folder_ / std::filesystem::path(*written);
        std::error_code failure;
        if (!std::filesystem::is_regular_file(path, failure)) {
            error(place, "'" + *written + "' is not a file (looked for " + path.string() + ")");
            return std::nullopt;
        }
        return path;
    }

    void musicStart(const toml::node& node) {
        musicStartPlace_ = placeOf(node, "music_start");
        std::optional<std::int64_t> ms;
        if (const std::optional<std::int64_t> seconds = node.value_exact<std::int64_t>()) {
            if (*seconds >= 0 && *seconds <= 24 * 3600) ms = *seconds * 1000;
        } else if (const std::optional<std::string> text = node.value_exact<std::string>()) {
            ms = parseMusicStart(*text);
        } else {
            wrongType(node, "music_start", "a time such as \"1:05\"");
            return;
        }
        if (!ms) {
            error(*musicStartPlace_,
                  "is not a time; write seconds (\"65\"), minutes and seconds (\"1:05\", \"1:05.5\") or hours, "
                  "minutes and seconds (\"1:01:05\")");
            return;
        }
        card_.musicStartMs = *ms;
    }

    void readLines(const toml::table& lines) {
        for (auto&& [key, node] : lines) {
            const std::string name(key.str());
            const std::string dotted = "lines." + name;
            std::size_t block = 0;
            while (block < kBlockKeys.size() && kBlockKeys[block] != name) ++block;
            if (block == kBlockKeys.size()) {
                unknown(key, dotted);
                continue;
            }
            const toml::array* array = node.as_array();
            if (!array) {
                wrongType(node, dotted, "an array of lines such as [\"...\", \"...\"]");
                continue;
            }
            const std::size_t most = show::kBlockLineCounts[block];
            if (array->size() > most) {
                error(placeOf(node, dotted), "the " + std::string(kBlockKeys[block]) + " block writes at most " +
                                                 std::to_string(most) + (most == 1 ? " line" : " lines") + ", not " +
                                                 std::to_string(array->size()));
                continue;
            }
            std::vector<std::string> gbkLines;
            for (std::size_t i = 0; i < array->size(); ++i) {
                const toml::node& element = *array->get(i);
                const std::string elementKey = dotted + "[" + std::to_string(i + 1) + "]";
                const std::optional<std::string> line = element.value_exact<std::string>();
                if (!line) {
                    wrongType(element, elementKey, "a string");
                    continue;
                }
                if (std::optional<std::string> gbk = toGbk(element, *line, elementKey)) {
                    checkWidth(element, elementKey, static_cast<TextBlock>(block), *gbk);
                    gbkLines.push_back(std::move(*gbk));
                }
            }
            card_.texts.blocks[block] = std::move(gbkLines);
        }
    }

    void readQuestions(const toml::table& questions) {
        for (auto&& [key, node] : questions) {
            const std::string name(key.str());
            const std::string dotted = "questions." + name;
            const QuestionKey* question = nullptr;
            for (const QuestionKey& known : kQuestionKeys) {
                if (known.key == name) question = &known;
            }
            if (!question) {
                unknown(key, dotted);
                continue;
            }
            const std::optional<std::string> text = node.value_exact<std::string>();
            if (!text) {
                wrongType(node, dotted, "a string");
                continue;
            }
            if (std::optional<std::string> gbk = toGbk(node, *text, dotted)) card_.texts.*(question->text) = *gbk;
        }
    }

    // The text in GBK; every character GBK lacks is an error at its own line and column.
    std::optional<std::string> toGbk(const toml::node& node, std::string_view utf8, const std::string& key) {
        const std::u32string characters = decodeUtf8(utf8);
        std::string gbk;
        bool ok = true;
        for (std::size_t i = 0; i < characters.size(); ++i) {
            if (std::optional<std::string> bytes = gbkOf(characters[i])) {
                gbk += *bytes;
                continue;
            }
            ok = false;
            error(placeOfCharacter(node, key, characters, i),
                  characterName(characters[i]) + " cannot be written in GBK, the show's code page");
        }
        if (!ok) return std::nullopt;
        return gbk;
    }

    // Where character `index` of a string stands in the file: its own occurrence when the
    // string writes it literally, else (an escape) the string's start.
    CardPlace placeOfCharacter(const toml::node& node, const std::string& key, const std::u32string& characters,
                               std::size_t index) const {
        CardPlace place = placeOf(node, key);
        const toml::source_region region = node.source();
        const std::size_t begin = source_.offsetOf(region.begin.line, region.begin.column);
        const std::size_t end = source_.offsetOf(region.end.line, region.end.column);
        if (begin >= end || characters[index] < 0x20) return place;
        std::size_t earlier = 0;
        for (std::size_t i = 0; i < index; ++i) earlier += characters[i] == characters[index] ? 1 : 0;
        const std::string literal = platform::toUtf8(std::u32string(1, characters[index]));
        std::size_t at = begin;
        for (std::size_t seen = 0;; ++seen) {
            at = source_.text().find(literal, at);
            if (at == std::string_view::npos || at >= end) return place;
            if (seen == earlier) break;
            at += literal.size();
        }
        const auto [line, column] = source_.placeOf(at);
        place.line = line;
        place.column = column;
        return place;
    }

    void checkWidth(const toml::node& node, const std::string& key, TextBlock block, std::string_view gbk) {
        if (gbk.empty()) return;
        const std::int32_t left = show::blockLeft(block, kCheckedScreenWidth);
        const std::int32_t width = lineWidth(gbk);
        if (left + width <= kCheckedScreenWidth) return;
        warning(placeOf(node, key), "is " + std::to_string(width) + " pixels wide: from x " + std::to_string(left) +
                                        " it runs " + std::to_string(left + width - kCheckedScreenWidth) +
                                        " pixels past the right edge of a " + std::to_string(kCheckedScreenWidth) +
                                        "-pixel screen");
    }

    SourceText source_;
    std::string fileName_;
    std::filesystem::path folder_;
    CardFile card_;
    CardReading reading_;
    std::optional<CardPlace> musicStartPlace_;
};

}  // namespace

std::string CardFinding::text() const {
    std::string out = place.file;
    if (place.line > 0) out += ":" + std::to_string(place.line) + ":" + std::to_string(place.column);
    out += ": ";
    if (!place.key.empty()) out += place.key + ": ";
    return out + message;
}

CardReading readCardFile(const std::filesystem::path& path) {
    std::error_code failure;
    std::string problem;
    std::ostringstream content;
    if (!std::filesystem::exists(path, failure)) {
        problem = "does not exist";
    } else if (!std::filesystem::is_regular_file(path, failure)) {
        problem = "is not a file";
    } else {
        std::ifstream in(path, std::ios::binary);
        if (in) content << in.rdbuf();
        if (!in || in.bad()) problem = "cannot be read";
    }
    if (!problem.empty()) {
        CardReading reading;
        reading.errors.push_back({CardPlace{path.string(), 0, 0, {}}, problem});
        return reading;
    }
    const std::filesystem::path folder = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    return readCardText(content.str(), path.string(), folder);
}

CardReading readCardText(std::string_view text, const std::string& fileName, const std::filesystem::path& folder) {
    return Checker(text, fileName, folder).run();
}

}  // namespace love::card
