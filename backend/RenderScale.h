#pragma once
// The 3D scene's resolution as a share of the window's ("render scale"), and the "auto" choice
// that holds a frame time by moving it in steps. Plain code, no GL.
#include <array>
#include <deque>

namespace iron::backend {

class AutoRenderScale {
  public:
    // The steps auto moves through, from the full resolution down.
    static constexpr std::array<float, 5> kSteps = {1.0f, 0.85f, 0.75f, 0.6f, 0.5f};

    explicit AutoRenderScale(double targetMs = 1000.0 / 30.0) : targetMs_(targetMs) {}
    // Takes the last frame's own work in milliseconds (not its wait for the next frame) and
    // gives the scale to draw the next one at: a step down when the median of the recent frames
    // is over the target, a step up once it has stayed well under it for a while; none in the
    // frames right after a change, which only show it settle.
    float Next(double workMs);
    float Scale() const { return kSteps[step_]; }
    void Reset();

  private:
    double targetMs_;
    std::deque<double> recent_;
    size_t step_ = 0;
    int sinceChange_ = 0;
    int calm_ = 0;  // frames in a row with the median well under the target
};

}  // namespace iron::backend
