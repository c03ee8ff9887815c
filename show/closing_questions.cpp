#include "show/closing_questions.h"

#include <string_view>

#include "runtime/runtime.h"
#include "show/card.h"
#include "windows/descriptions.h"

namespace love::show {
namespace {

constexpr std::int32_t kOkBox = 0;
constexpr std::int32_t kYesNoBox = 4;
constexpr std::int32_t kNo = 6;

std::int32_t ask(std::string_view text, std::int32_t style, std::string_view title) {
    return runtime::messageBox(runtime::Text(text), style, runtime::Text(title));
}

}  // namespace

void closingQuestions() {
    const CardTexts& texts = currentCard().texts;
    // Only an answer of exactly No takes a No branch.
    if (ask(texts.ask, kYesNoBox, texts.title) == kNo) {
        ask(texts.sad, kOkBox, texts.title);
        runtime::destroy(windows::kStartWindow);
        return;
    }
    if (ask(texts.askAgain, kYesNoBox, texts.titleAgain) == kNo) {
        ask(texts.sadAgain, kOkBox, texts.title);
        runtime::destroy(windows::kStartWindow);
        return;
    }
    ask(texts.happy, kOkBox, texts.titleAgain);
}

}  // namespace love::show
