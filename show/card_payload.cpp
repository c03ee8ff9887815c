#include "show/card_payload.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "windows/vorbis_stream.h"

namespace love::show {

namespace {

// The reasons a payload is refused, as the error report shows them.
// "程序携带的贺卡不完整，文件被截短了"
constexpr std::string_view kCutShort =
    "\xb3\xcc\xd0\xf2\xd0\xaf\xb4\xf8\xb5\xc4\xba\xd8\xbf\xa8\xb2\xbb\xcd\xea\xd5\xfb\xa3\xac\xce\xc4\xbc\xfe\xb1\xbb"
    "\xbd\xd8\xb6\xcc\xc1\xcb";
// "程序携带的贺卡已损坏，校验和不符"
constexpr std::string_view kChecksumWrong =
    "\xb3\xcc\xd0\xf2\xd0\xaf\xb4\xf8\xb5\xc4\xba\xd8\xbf\xa8\xd2\xd1\xcb\xf0\xbb\xb5\xa3\xac\xd0\xa3\xd1\xe9\xba\xcd"
    "\xb2\xbb\xb7\xfb";
// "程序携带的贺卡格式版本不受支持"
constexpr std::string_view kVersionUnknown =
    "\xb3\xcc\xd0\xf2\xd0\xaf\xb4\xf8\xb5\xc4\xba\xd8\xbf\xa8\xb8\xf1\xca\xbd\xb0\xe6\xb1\xbe\xb2\xbb\xca\xdc\xd6\xa7"
    "\xb3\xd6";
// "程序携带的贺卡内容无效"
constexpr std::string_view kContentInvalid =
    "\xb3\xcc\xd0\xf2\xd0\xaf\xb4\xf8\xb5\xc4\xba\xd8\xbf\xa8\xc4\xda\xc8\xdd\xce\xde\xd0\xa7";
// "程序携带的贺卡音乐无法解码"
constexpr std::string_view kMusicUndecodable =
    "\xb3\xcc\xd0\xf2\xd0\xaf\xb4\xf8\xb5\xc4\xba\xd8\xbf\xa8\xd2\xf4\xc0\xd6\xce\xde\xb7\xa8\xbd\xe2\xc2\xeb";

// A text longer than this cannot be a line of the show.
constexpr std::size_t kMaxTextBytes = 4096;

void putLe(std::vector<std::uint8_t>& out, std::uint64_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint64_t getLe(std::span<const std::uint8_t> bytes, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) value |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    return value;
}

void putBytes(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes) {
    putLe(out, bytes.size(), 4);
    out.insert(out.end(), bytes.begin(), bytes.end());
}

void putText(std::vector<std::uint8_t>& out, std::string_view text) {
    putBytes(out, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// The question texts in the order the body holds them.
template <typename Texts>
auto questionTexts(Texts& texts) {
    return std::array{&texts.ask,   &texts.askAgain, &texts.sad,       &texts.sadAgain,
                      &texts.happy, &texts.title,    &texts.titleAgain};
}

// Whole GBK characters and no zero byte: a lead byte 0x81..0xFE takes a trail byte 0x40..0xFE
// other than 0x7F; 0x80 and 0xFF stand alone nowhere.
bool isGbkText(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(text[i]);
        if (byte == 0 || byte == 0x80 || byte == 0xFF) return false;
        if (byte < 0x80) continue;
        if (++i == text.size()) return false;
        const auto trail = static_cast<std::uint8_t>(text[i]);
        if (trail < 0x40 || trail == 0x7F || trail == 0xFF) return false;
    }
    return true;
}

// Reads the body front to back; every read checks that the bytes are there.
class BodyReader {
public:
    explicit BodyReader(std::span<const std::uint8_t> body) : rest_(body) {}

    std::optional<std::uint64_t> number(std::size_t width) {
        if (rest_.size() < width) return std::nullopt;
        const std::uint64_t value = getLe(rest_, width);
        rest_ = rest_.subspan(width);
        return value;
    }
    std::optional<std::span<const std::uint8_t>> bytes(std::size_t most) {
        const auto length = number(4);
        if (!length || *length > most || *length > rest_.size()) return std::nullopt;
        const auto taken = rest_.first(static_cast<std::size_t>(*length));
        rest_ = rest_.subspan(taken.size());
        return taken;
    }
    std::optional<std::string> text() {
        const auto taken = bytes(kMaxTextBytes);
        if (!taken) return std::nullopt;
        std::string value(taken->begin(), taken->end());
        if (!isGbkText(value)) return std::nullopt;
        return value;
    }
    bool atEnd() const { return rest_.empty(); }

private:
    std::span<const std::uint8_t> rest_;
};

std::optional<Card> readBody(std::span<const std::uint8_t> body) {
    BodyReader reader(body);
    Card card;
    for (std::size_t block = 0; block < kTextBlockCount; ++block) {
        const auto count = reader.number(1);
        if (!count || *count > kBlockLineCounts[block]) return std::nullopt;
        for (std::uint64_t line = 0; line < *count; ++line) {
            auto text = reader.text();
            if (!text) return std::nullopt;
            card.texts.blocks[block].push_back(std::move(*text));
        }
    }
    for (std::string* question : questionTexts(card.texts)) {
        auto text = reader.text();
        if (!text) return std::nullopt;
        *question = std::move(*text);
    }
    const auto music = reader.bytes(kMaxCarriedMusic);
    if (!music || !reader.atEnd()) return std::nullopt;
    card.music.assign(music->begin(), music->end());
    return card;
}

PayloadFault fault(std::string_view message) { return PayloadFault{std::string(message)}; }

}  // namespace

std::uint32_t crc32(std::span<const std::uint8_t> bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> entries{};
        for (std::uint32_t n = 0; n < entries.size(); ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const std::uint8_t byte : bytes) crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

std::vector<std::uint8_t> packCard(const Card& card) {
    std::vector<std::uint8_t> out;
    for (const auto& block : card.texts.blocks) {
        putLe(out, block.size(), 1);
        for (const auto& line : block) putText(out, line);
    }
    for (const std::string* question : questionTexts(card.texts)) putText(out, *question);
    putBytes(out, card.music);
    const std::size_t bodySize = out.size();
    const std::uint32_t checksum = crc32(out);
    putLe(out, kPayloadVersion, 4);
    putLe(out, bodySize, 8);
    putLe(out, checksum, 4);
    out.insert(out.end(), kPayloadMagic.begin(), kPayloadMagic.end());
    return out;
}

CarriedCard unpackCard(std::span<const std::uint8_t> appended) {
    if (appended.empty()) return NoPayload{};
    // Without a whole trailer at the end, the file lost its end (or something else was appended).
    if (appended.size() < kPayloadTrailerSize || std::memcmp(appended.data() + appended.size() - kPayloadMagic.size(),
                                                             kPayloadMagic.data(), kPayloadMagic.size()) != 0) {
        return fault(kCutShort);
    }
    const auto trailer = appended.last(kPayloadTrailerSize);
    if (getLe(trailer, 4) != kPayloadVersion) return fault(kVersionUnknown);
    const std::uint64_t bodySize = getLe(trailer.subspan(4), 8);
    const std::size_t present = appended.size() - kPayloadTrailerSize;
    if (bodySize > present) return fault(kCutShort);
    if (bodySize < present) return fault(kContentInvalid);
    const auto body = appended.first(present);
    if (crc32(body) != getLe(trailer.subspan(12), 4)) return fault(kChecksumWrong);
    std::optional<Card> card = readBody(body);
    if (!card) return fault(kContentInvalid);
    if (!card->music.empty() && !windows::VorbisStream::open(card->music)) return fault(kMusicUndecodable);
    return std::move(*card);
}

}  // namespace love::show
