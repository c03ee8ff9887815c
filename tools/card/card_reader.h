// Reading a card file: a UTF-8 TOML file with the show's lines, the closing questions' texts,
// the music and the photo. Every key is optional; what a card leaves out stays as the show has it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "show/card.h"

namespace love::card {

// Where in a card something is written.
struct CardPlace {
    std::string file;
    std::uint32_t line = 0;  // 1-based; 0 when the whole file is meant
    std::uint32_t column = 0;
    std::string key;  // dotted, e.g. "lines.first"; empty for the file as a whole
};

// One error or warning, said as "FILE:LINE:COLUMN: KEY: what".
struct CardFinding {
    CardPlace place;
    std::string message;
    std::string text() const;
};

// What a card says, checked: its texts in GBK over the default ones, and its files.
struct CardFile {
    show::CardTexts texts = show::defaultTexts();
    std::optional<std::filesystem::path> music;  // resolved against the card's folder
    std::int64_t musicStartMs = 0;
    std::optional<std::filesystem::path> photo;  // resolved against the card's folder
    CardPlace musicPlace;                        // where music (or, failing that, music_start) is written
    CardPlace photoPlace;
};

struct CardReading {
    std::optional<CardFile> card;  // only when there are no errors
    std::vector<CardFinding> errors;
    std::vector<CardFinding> warnings;
};

// The screen a line's width is checked against.
inline constexpr std::int32_t kCheckedScreenWidth = 1920;

// Reads and checks the card at `path`; an unreadable file is an error like any other.
CardReading readCardFile(const std::filesystem::path& path);

// Checks a card's text. `fileName` names it in findings; paths are resolved against `folder`,
// and the files they name must exist there.
CardReading readCardText(std::string_view text, const std::string& fileName, const std::filesystem::path& folder);

}  // namespace love::card
