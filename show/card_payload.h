// A card as a made program carries it: appended to a copy of the program, followed by a trailer
// that says what it is, how long and what its checksum is, so that the program can tell a card
// it can trust from a file that was cut short or damaged on its way.
//
// Layout, little-endian: the body (for each text block a line count and its lines, the seven
// question texts, the music, each text and the music as a 32-bit length and its bytes), then the
// 24-byte trailer: format version (32 bits), body length (64 bits), CRC-32 of the body (32 bits),
// and the magic "LOVECARD" as the file's last 8 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "show/card.h"

namespace love::show {

inline constexpr std::string_view kPayloadMagic = "LOVECARD";
inline constexpr std::uint32_t kPayloadVersion = 1;
inline constexpr std::size_t kPayloadTrailerSize = 24;
// The music a card may carry, and the most a program reads from its end: a larger payload
// cannot have come from love-show-make.
inline constexpr std::size_t kMaxCarriedMusic = 4u << 20;
inline constexpr std::size_t kMaxPayload = kMaxCarriedMusic + (1u << 20);

// The body and trailer to append to a program.
std::vector<std::uint8_t> packCard(const Card& card);

// Nothing was appended to the program: the default show.
struct NoPayload {};
// A payload that cannot be trusted: why, in GBK, for the runtime error report.
struct PayloadFault {
    std::string message;
};
using CarriedCard = std::variant<NoPayload, Card, PayloadFault>;

// Reads what follows the program's image. Anything there must be a whole, unchanged payload of
// this format whose texts are GBK without zero bytes, whose blocks hold no more lines than the
// show writes, and whose music (if any) opens as Ogg Vorbis.
CarriedCard unpackCard(std::span<const std::uint8_t> appended);

// The checksum in the trailer: CRC-32 as in zip and PNG.
std::uint32_t crc32(std::span<const std::uint8_t> bytes);

}  // namespace love::show
