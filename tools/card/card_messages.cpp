#include "tools/card/card_messages.h"

#include <string>

namespace love::card {

std::optional<CardFile> readCardSaying(const std::filesystem::path& path, std::string_view tool, std::FILE* out) {
    CardReading reading = readCardFile(path);
    const std::string prefix = std::string(tool) + ": ";
    for (const CardFinding& finding : reading.errors)
        std::fprintf(out, "%s%s\n", prefix.c_str(), finding.text().c_str());
    for (const CardFinding& finding : reading.warnings) {
        std::fprintf(out, "%swarning: %s\n", prefix.c_str(), finding.text().c_str());
    }
    return std::move(reading.card);
}

}  // namespace love::card
