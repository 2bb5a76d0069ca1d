#pragma once
// Textures drawn in code from their names, so content (and code at run time) can pick a
// material's main texture by a short text and no image files ship with the game.
//
// A name is a pattern and its arguments, separated by ':'. Colours are #rgb, #rrggbb or
// #rrggbbaa; a trailing number is optional. Every texture is 128 x 128 and, with an even count,
// tiles seamlessly.
//
//   solid:#c1                      one colour
//   checker:#c1:#c2[:cells]        checkerboard, cells per side (default 8)
//   stripes:#c1:#c2[:bands]        horizontal bands (default 8)
//   vstripes:#c1:#c2[:bands]       vertical bands (default 8)
//   diagonal:#c1:#c2[:bands]       45 degree bands (default 8)
//   dots:#ground:#dot[:count]      round dots on a grid, count per side (default 8)
//   noise:#c1:#c2[:scale]          smooth value noise blending c1 into c2 (default 8)
//   wood:#light:#dark[:rings]      wavy growth rings (default 6)
//   cloth:#warp:#weft[:threads]    twill weave (default 32)
//   brick:#brick:#mortar[:rows]    running-bond brickwork (default 8)
//   camo:#c1:#c2:#c3[:scale]       three-colour camouflage blots (default 4)
//   white, black, grey, missing    shorthands
//
// A name that does not parse gives the "missing" texture (magenta and black) and one log line.
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "backend/Image.h"

namespace iron::backend {

// "#rgb", "#rrggbb" or "#rrggbbaa" as 0..1 components; nothing when malformed.
std::optional<glm::vec4> ParseHexColor(const std::string& text);

class TextureLibrary {
  public:
    static constexpr int kSize = 128;

    // The picture for a name, or nothing with the reason in error.
    static std::optional<Image> Generate(const std::string& name, std::string* error = nullptr);
    // The patterns accepted (for tools and the console).
    static const std::vector<std::string>& Patterns();

    // Cached lookup; a bad name logs once and gives the missing texture.
    const Image& Get(const std::string& name);
    // Caches a picture Generate made elsewhere (on another thread) for name.
    const Image& Adopt(const std::string& name, Image image);
    bool IsValid(const std::string& name);

  private:
    std::unordered_map<std::string, Image> cache_;
    std::unordered_set<std::string> bad_;
};

}  // namespace iron::backend
