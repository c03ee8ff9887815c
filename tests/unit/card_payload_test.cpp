// The card a made program carries: packed and read back, refused whole when it was cut short,
// changed or does not hold what the show can play, and the program's start with each.
#include "show/card_payload.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "runtime/runtime_texts.h"
#include "show/program.h"

namespace {

using love::platform::headless::HeadlessPlatform;
using love::show::Card;
using love::show::CarriedCard;
using love::show::NoPayload;
using love::show::PayloadFault;

// "亲爱的小雨" and "我们的歌" in GBK, beside English lines and a blank one.
const std::string kDearRain = "\xc7\xd7\xb0\xae\xb5\xc4\xd0\xa1\xd3\xea";
const std::string kOurSong = "\xce\xd2\xc3\xc7\xb5\xc4\xb8\xe8";

Card sampleCard() {
    Card card;
    card.texts = love::show::defaultTexts();
    card.texts.blocks[0] = {kDearRain, "  you are my sunshine", ""};
    card.texts.blocks[4] = {"Happy birthday"};
    card.texts.ask = "Will you dance with me? " + kOurSong;
    card.texts.title = kOurSong;
    return card;
}

const PayloadFault* faultOf(const CarriedCard& carried) { return std::get_if<PayloadFault>(&carried); }

// A body as packCard would write it, with a trailer that vouches for it.
std::vector<std::uint8_t> withTrailer(std::vector<std::uint8_t> body) {
    const std::uint32_t crc = love::show::crc32(body);
    const std::uint64_t size = body.size();
    for (int i = 0; i < 4; ++i) body.push_back(static_cast<std::uint8_t>(love::show::kPayloadVersion >> (8 * i)));
    for (int i = 0; i < 8; ++i) body.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
    for (int i = 0; i < 4; ++i) body.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
    body.insert(body.end(), love::show::kPayloadMagic.begin(), love::show::kPayloadMagic.end());
    return body;
}

std::vector<std::uint8_t> bodyOf(std::vector<std::uint8_t> packed) {
    packed.resize(packed.size() - love::show::kPayloadTrailerSize);
    return packed;
}

TEST(CardPayload, ACardComesBackAsItWasPackedAndNothingAppendedIsTheDefaultShow) {
    const Card card = sampleCard();
    const CarriedCard carried = love::show::unpackCard(love::show::packCard(card));
    ASSERT_TRUE(std::holds_alternative<Card>(carried)) << (faultOf(carried) ? faultOf(carried)->message : "");
    EXPECT_EQ(std::get<Card>(carried), card);
    EXPECT_TRUE(std::holds_alternative<NoPayload>(love::show::unpackCard({})));
}

TEST(CardPayload, EveryCutAndEveryChangedByteIsRefused) {
    const std::vector<std::uint8_t> packed = love::show::packCard(sampleCard());
    for (std::size_t kept = 1; kept < packed.size(); ++kept) {
        const std::vector<std::uint8_t> cut(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(kept));
        ASSERT_NE(faultOf(love::show::unpackCard(cut)), nullptr) << "kept " << kept;
    }
    for (std::size_t at = 0; at < packed.size(); ++at) {
        for (const std::uint8_t flip : {0x01, 0x80, 0xFF}) {
            std::vector<std::uint8_t> changed = packed;
            changed[at] ^= flip;
            ASSERT_NE(faultOf(love::show::unpackCard(changed)), nullptr) << "byte " << at;
        }
    }
}

TEST(CardPayload, EachFaultIsNamed) {
    const std::vector<std::uint8_t> packed = love::show::packCard(sampleCard());
    const auto messageOf = [](const std::vector<std::uint8_t>& appended) {
        const CarriedCard carried = love::show::unpackCard(appended);
        return faultOf(carried) ? faultOf(carried)->message : std::string("(accepted)");
    };
    const std::string cutShort = messageOf({packed.begin() + 1, packed.end()});
    std::vector<std::uint8_t> flipped = packed;
    flipped[3] ^= 0x20;
    const std::string checksum = messageOf(flipped);
    std::vector<std::uint8_t> newer = packed;
    newer[packed.size() - love::show::kPayloadTrailerSize] = 2;
    const std::string version = messageOf(newer);

    Card tooMany = sampleCard();
    tooMany.texts.blocks[4] = {"one", "two"};  // the last block writes one line
    Card zeroByte = sampleCard();
    zeroByte.texts.ask = std::string("a\0b", 3);
    Card brokenGbk = sampleCard();
    brokenGbk.texts.happy = "\xc7";  // a lead byte without its trail byte
    Card notVorbis = sampleCard();
    notVorbis.music = {'O', 'g', 'g', 'S', 0, 2, 0, 0, 1, 2, 3};
    Card wave = sampleCard();
    wave.music = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};

    // "不完整", "校验和", "版本", "内容无效", "音乐无法解码"
    const std::string kIncomplete = "\xb2\xbb\xcd\xea\xd5\xfb", kChecksum = "\xd0\xa3\xd1\xe9\xba\xcd",
                      kVersion = "\xb0\xe6\xb1\xbe", kInvalid = "\xc4\xda\xc8\xdd\xce\xde\xd0\xa7",
                      kMusic = "\xd2\xf4\xc0\xd6\xce\xde\xb7\xa8\xbd\xe2\xc2\xeb";
    struct Case {
        const char* name;
        std::string message;
        std::string expected;
    };
    for (const Case& c : {
             Case{"cut short", cutShort, kIncomplete},
             Case{"one byte changed", checksum, kChecksum},
             Case{"later format", version, kVersion},
             Case{"too many lines", messageOf(withTrailer(bodyOf(love::show::packCard(tooMany)))), kInvalid},
             Case{"zero byte in a text", messageOf(withTrailer(bodyOf(love::show::packCard(zeroByte)))), kInvalid},
             Case{"broken GBK", messageOf(withTrailer(bodyOf(love::show::packCard(brokenGbk)))), kInvalid},
             Case{"bytes before the body", messageOf([&] {
                      std::vector<std::uint8_t> longer = packed;
                      longer.insert(longer.begin(), 0x55);
                      return longer;
                  }()),
                  kInvalid},
             Case{"music that is not Vorbis", messageOf(withTrailer(bodyOf(love::show::packCard(notVorbis)))), kMusic},
             Case{"a wave file as music", messageOf(withTrailer(bodyOf(love::show::packCard(wave)))), kMusic},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(c.message.find(c.expected), std::string::npos) << c.message;
    }
}

// Notes the lines the show writes.
class LineRecorder final : public love::runtime::DrawingTrace {
public:
    std::vector<std::string> lines;
    void pictureDrawn(std::uint32_t, std::int32_t, std::int32_t) override {}
    void writePositionSet(std::int32_t, std::int32_t) override {}
    void lineWritten(std::int32_t, std::int32_t, std::string_view text) override { lines.emplace_back(text); }
    void cleared(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
    void delayed(std::int32_t) override {}
    void programEnded(int) override {}
};

TEST(CarriedProgram, ADamagedCardGivesTheErrorReportAndAWholeOneItsShow) {
    const std::vector<std::uint8_t> packed = love::show::packCard(sampleCard());
    std::vector<std::uint8_t> flipped = packed;
    flipped[packed.size() / 2] ^= 0x01;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> appended;
    };
    for (const Case& c : {Case{"cut short", {packed.begin(), packed.end() - 1}}, Case{"one byte flipped", flipped},
                          Case{"not a card at all", {'M', 'Z', 0, 0}}}) {
        SCOPED_TRACE(c.name);
        HeadlessPlatform platform;
        platform.setAppendedData(c.appended);
        LineRecorder lines;
        const int code = love::platform::headless::runToExit([&] { love::show::runCarriedProgram(platform, &lines); });
        EXPECT_EQ(code, -1);
        ASSERT_EQ(platform.messageBoxes().size(), 1u);
        EXPECT_EQ(platform.messageBoxes()[0].title, love::runtime::texts::kErrorTitle);
        EXPECT_NE(platform.messageBoxes()[0].text.find(love::runtime::texts::kErrorMessageLabel), std::string::npos);
        EXPECT_TRUE(lines.lines.empty());  // no show behind the report
    }

    HeadlessPlatform platform;
    platform.setAppendedData(packed);
    LineRecorder lines;
    const int code = love::platform::headless::runToExit([&] { love::show::runCarriedProgram(platform, &lines); });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(platform.messageBoxes().empty());
    ASSERT_FALSE(lines.lines.empty());
    EXPECT_EQ(lines.lines.front(), kDearRain);
}

}  // namespace
