#include "show/card.h"

#include "show/show_texts.h"

namespace love::show {
namespace {

const Card* boundCard = nullptr;

CardTexts buildDefaultTexts() {
    CardTexts texts;
    auto block = [&](TextBlock which, std::initializer_list<std::string_view> lines) {
        std::vector<std::string>& out = texts.blocks[static_cast<std::size_t>(which)];
        for (std::string_view line : lines) out.emplace_back(line);
    };
    block(TextBlock::First, {kDearLine, kThisHeartStandsForLine, kMyDeepLoveLine});
    block(TextBlock::Second, {kHeartWithinHeartLine, kAlwaysInMyHeartLine});
    block(TextBlock::Third, {kRosesEverywhereLine, kThirdBlockSpacerLine, kThirdBlockSpacerLine, kForMyDearestLine});
    block(TextBlock::Closing,
          {kHandInHandLine, kOurFootprintsLine, kAlwaysOnTheWayLine, kClosingBlockSpacerLine, kClosingBlockSpacerLine});
    block(TextBlock::Last, {kToMyBestLoveLine});
    texts.ask = kAreYouMoved;
    texts.askAgain = kWillYouLoveMeForLife;
    texts.sad = kYouDoNotLoveMe;
    texts.sadAgain = kHeartbroken;
    texts.happy = kForLifeThen;
    texts.title = kTitleWithColon;
    texts.titleAgain = kTitleWithoutColon;
    return texts;
}

}  // namespace

const CardTexts& defaultTexts() {
    static const CardTexts texts = buildDefaultTexts();
    return texts;
}

const Card& defaultCard() {
    static const Card card{defaultTexts(), {}};
    return card;
}

const Card& currentCard() { return boundCard ? *boundCard : defaultCard(); }

CurrentCardBinding::CurrentCardBinding(const Card& card) : previous_(boundCard) { boundCard = &card; }
CurrentCardBinding::~CurrentCardBinding() { boundCard = previous_; }

std::string_view blockLine(const CardTexts& texts, TextBlock which, std::size_t index) {
    const std::vector<std::string>& lines = texts.block(which);
    return index < lines.size() ? std::string_view(lines[index]) : std::string_view();
}

}  // namespace love::show
