#pragma once
// A scene like a level, for benchmarks and picture tests: a textured ground, 200 lit primitives
// (boxes, spheres, capsules, cylinders, cones; plain and three textures), fog matching the sky,
// one directional light, and a full interface of about 40 widgets (panels, icons, labels, a
// radial and a horizontal fill) laid out for 1280 x 720 pixels.
#include "backend/RenderFrame.h"

namespace iron::backend {

// uiScale: the interface's rects and font sizes times this, for another window size (0.25 fits
// 320 x 180).
RenderFrame ReferenceScene(int quality, float uiScale = 1.0f);

}  // namespace iron::backend
