#include "platform/region/banded_spans.h"

namespace love::platform::region {

void BandedSpans::beginRow(std::int32_t y) {
    y_ = y;
    row_.clear();
}

void BandedSpans::add(std::int32_t x, std::int32_t width) { row_.emplace_back(x, width); }

void BandedSpans::endRow() {
    if (row_.empty()) {
        bandCount_ = 0;  // an empty row ends the band
        return;
    }
    bool sameAsBand = bandCount_ == row_.size() && rects_[bandStart_].y + rects_[bandStart_].height == y_;
    for (std::size_t i = 0; sameAsBand && i < row_.size(); ++i) {
        sameAsBand = rects_[bandStart_ + i].x == row_[i].first && rects_[bandStart_ + i].width == row_[i].second;
    }
    if (sameAsBand) {
        for (std::size_t i = 0; i < bandCount_; ++i) ++rects_[bandStart_ + i].height;
        return;
    }
    bandStart_ = rects_.size();
    bandCount_ = row_.size();
    for (const auto& [x, width] : row_) rects_.push_back({x, y_, width, 1});
}

void BandedSpans::clear() {
    rects_.clear();
    row_.clear();
    bandStart_ = bandCount_ = 0;
}

}  // namespace love::platform::region
