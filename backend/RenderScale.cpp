#include "backend/RenderScale.h"

#include <algorithm>
#include <vector>

namespace iron::backend {
namespace {

// Frames the median is taken over; a change waits this long to show in it.
constexpr size_t kWindow = 15;
// How long the frame must have stayed well under the target before a step up: going up and
// coming straight back down would make the picture pump.
constexpr int kUpAfter = 90;
// Under this share of the target the next step up is expected to fit.
constexpr double kRoomToGrow = 0.6;

}  // namespace

float AutoRenderScale::Next(double workMs) {
    recent_.push_back(workMs);
    if (recent_.size() > kWindow) recent_.pop_front();
    ++sinceChange_;
    if (recent_.size() < kWindow || sinceChange_ < int(kWindow)) return Scale();
    std::vector<double> sorted(recent_.begin(), recent_.end());
    std::nth_element(sorted.begin(), sorted.begin() + long(kWindow / 2), sorted.end());
    const double median = sorted[kWindow / 2];
    calm_ = median < targetMs_ * kRoomToGrow ? calm_ + 1 : 0;
    if (median > targetMs_ && step_ + 1 < kSteps.size()) {
        ++step_;
        sinceChange_ = 0;
    } else if (calm_ >= kUpAfter && step_ > 0) {
        --step_;
        sinceChange_ = 0;
        calm_ = 0;
    }
    return Scale();
}

void AutoRenderScale::Reset() {
    recent_.clear();
    step_ = 0;
    sinceChange_ = 0;
    calm_ = 0;
}

}  // namespace iron::backend
