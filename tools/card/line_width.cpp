#include "tools/card/line_width.h"

#include <memory>

#include "platform/host_text.h"
#include "runtime/drawing_board.h"
#include "windows/descriptions.h"

namespace love::card {

std::int32_t lineWidth(std::string_view gbkLine) {
    static const std::unique_ptr<platform::Font> font =
        platform::host::createFont(runtime::fontRequestOf(windows::showBoardProperties().font));
    return font->render(gbkLine).width;
}

}  // namespace love::card
