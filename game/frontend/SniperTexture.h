#pragma once
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Registry.h"

class MeshRenderer;

// A list of renderers with the texture each one takes: mat[j] belongs to mesh[j].
struct GunSkin {
    std::vector<iron::Ref<MeshRenderer>> mesh;
    std::vector<std::string> mat;
};

namespace iron {
// Written in content as {"mesh": [renderer paths], "mat": [texture names]}.
template <>
struct Codec<GunSkin> {
    static void Read(GunSkin& v, const json& j, FieldContext& ctx);
    static json Write(const GunSkin& v);
};
}  // namespace iron

// Re-applies its textures to its renderers when the space key goes down.
class SniperTexture : public iron::Component {
  public:
    std::vector<GunSkin> attributes;

    void Update() override;
    void ChangeTexture();
};
