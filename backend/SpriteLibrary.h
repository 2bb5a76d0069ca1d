#pragma once
// The interface's shapes and icons, drawn in code into one atlas at start-up: no art files.
// Most sprites are white with soft edges so a widget's colour tints them; "coin" keeps its gold.
//
// Sliced sprites (panel, panel_outline, button, pill, frame) keep their corners at their pixel
// size whatever the rect; all others stretch.
//
// Names:
//   white, panel, panel_outline, button, pill, frame, gradient, glow, circle, ring,
//   lock, lock_open, coin, pause, play, sound_on, sound_off, music, music_off, gear,
//   arrow_left, arrow_right, arrow_up, arrow_down, chevron_left, chevron_right, star,
//   star_outline, horse, sword, bow, arrow, flag, shield, heart, check, close, home, restart,
//   info, video, health, grenade, timer, crosshair, marker, player_arrow, swipe,
//   minimap_frame, joystick_base, joystick_knob
#include <glm/glm.hpp>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "backend/Image.h"

namespace iron::backend {

struct SpriteInfo {
    int x = 0, y = 0, width = 0, height = 0;  // in the atlas, pixels
    glm::vec4 uv{0};                          // u0, v0, u1, v1 (v0 is the top row)
    // Slice borders in pixels: left, top, right, bottom. All zero for a stretched sprite.
    glm::vec4 border{0};
    bool Sliced() const { return border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0; }
};

class SpriteLibrary {
  public:
    // Places and paints every sprite.
    SpriteLibrary();
    // Places every sprite and paints none: the atlas stays empty, and each sprite's pixels come
    // from Paint when they are wanted (a game's first screen needs few of them).
    static SpriteLibrary Placed();
    // One sprite's pixels, width x height as placed; empty for an unknown name. Safe on any
    // thread.
    static Image Paint(const std::string& name);
    static const std::vector<std::string>& Names();
    // Nothing for an unknown name.
    const SpriteInfo* Find(const std::string& name) const;
    // The atlas pixels; empty once TakeAtlas has handed them over.
    const Image& Atlas() const { return atlas_; }
    // Size of the atlas in pixels, also after TakeAtlas: a fixed width and as tall as its
    // sprites need, so no memory goes to rows that nothing uses.
    int AtlasWidth() const { return atlasWidth_; }
    int AtlasHeight() const { return atlasHeight_; }
    // Moves the pixels out (to upload them), so no second copy stays in memory; the sprites'
    // places stay known.
    Image TakeAtlas() { return std::exchange(atlas_, Image()); }
    // A single sprite cut out of the atlas (tools, tests); empty after TakeAtlas.
    Image Extract(const std::string& name) const;

  private:
    explicit SpriteLibrary(bool paint);
    Image atlas_;
    int atlasWidth_ = 0, atlasHeight_ = 0;
    std::unordered_map<std::string, SpriteInfo> sprites_;
};

}  // namespace iron::backend
