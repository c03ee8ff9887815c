// The card a made program finds after its image, on arbitrary bytes: it is either nothing, a
// fault with a reason, or a card the show can take (blocks no longer than the show writes, texts
// without zero bytes) that packs back to exactly the bytes read.
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <variant>

#include "fuzz/fuzz_check.h"
#include "show/card_payload.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An exact-size heap copy, so that any read past the bytes is caught.
    const std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[size]);
    if (size > 0) std::memcpy(copy.get(), data, size);
    const std::span<const std::uint8_t> appended(copy.get(), size);

    const love::show::CarriedCard carried = love::show::unpackCard(appended);
    if (std::holds_alternative<love::show::NoPayload>(carried)) FUZZ_CHECK(size == 0);
    if (const auto* fault = std::get_if<love::show::PayloadFault>(&carried)) FUZZ_CHECK(!fault->message.empty());
    if (const auto* card = std::get_if<love::show::Card>(&carried)) {
        for (std::size_t block = 0; block < love::show::kTextBlockCount; ++block) {
            FUZZ_CHECK(card->texts.blocks[block].size() <= love::show::kBlockLineCounts[block]);
            for (const auto& line : card->texts.blocks[block]) FUZZ_CHECK(line.find('\0') == std::string::npos);
        }
        const auto packed = love::show::packCard(*card);
        FUZZ_CHECK(packed.size() == size && std::memcmp(packed.data(), data, size) == 0);
    }
    return 0;
}
