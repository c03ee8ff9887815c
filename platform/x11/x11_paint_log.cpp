#include "platform/x11/x11_paint_log.h"

#include <algorithm>

#include "platform/x11/x11_geometry.h"

namespace love::platform::x11 {

void PaintLog::painted(unsigned long request, Rect area) {
    if (isEmpty(area)) return;
    if (paints_.size() == kLimit) paints_.pop_front();
    paints_.push_back({request, area});
}

bool PaintLog::paintedOver(unsigned long request, Rect exposed) {
    while (!paints_.empty() && paints_.front().request <= request) paints_.pop_front();
    return std::any_of(paints_.begin(), paints_.end(),
                       [exposed](const Paint& paint) { return intersect(paint.area, exposed) == exposed; });
}

}  // namespace love::platform::x11
