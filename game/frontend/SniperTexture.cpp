/*
 * Reads and writes gun skins as content and puts their textures on the renderers. The codec fills
 * two parallel lists, which ChangeTexture later pairs by index. Their lengths are not compared on
 * reading, so a mismatch first shows when the textures are applied.
 */
#include "game/frontend/SniperTexture.h"

#include "engine/Device.h"
#include "engine/Log.h"
#include "engine/Registrar.h"
#include "kits/render/MeshRenderer.h"

namespace iron {
void Codec<GunSkin>::Read(GunSkin& v, const json& j, FieldContext& ctx) {
    if (!j.is_object())
        throw FieldError("expected {\"mesh\": [renderer paths], \"mat\": [texture names]}");
    // A key left out keeps the list v already had, while an unknown key throws, so a misspelt one
    // does not pass unnoticed.
    for (auto& [k, value] : j.items()) {
        if (k == "mesh") {
            try {
                Codec<std::vector<Ref<MeshRenderer>>>::Read(v.mesh, value, ctx);
            } catch (const FieldError& e) {
                // Rethrown with the key in front, so the message tells which of the two lists
                // failed.
                throw FieldError(std::string("mesh") + e.what());
            }
        } else if (k == "mat") {
            try {
                Codec<std::vector<std::string>>::Read(v.mat, value, ctx);
            } catch (const FieldError& e) {
                throw FieldError(std::string("mat") + e.what());
            }
        } else {
            throw FieldError("unknown key \"" + k + "\"; expected mesh and mat");
        }
    }
}

json Codec<GunSkin>::Write(const GunSkin& v) {
    return json{{"mesh", Codec<std::vector<Ref<MeshRenderer>>>::Write(v.mesh)},
                {"mat", Codec<std::vector<std::string>>::Write(v.mat)}};
}
}  // namespace iron

void SniperTexture::Update() {
    if (iron::Input::GetKeyDown(iron::Key::Space)) ChangeTexture();
}

void SniperTexture::ChangeTexture() {
    for (auto& skin : attributes) {
        for (size_t j = 0; j < skin.mesh.size(); ++j) {
            // An unset renderer is passed over without a log line but still uses up its index, so
            // later pairs do not shift.
            if (!skin.mesh[j]) continue;
            // With three renderers and two textures, 0 and 1 are set and 2 is logged and keeps its
            // texture. Surplus textures are ignored.
            if (j >= skin.mat.size()) {
                iron::Log::Write("SniperTexture on " + GetObject()->Name() +
                                 ": no texture for renderer " + std::to_string(j));
                continue;
            }
            skin.mesh[j]->texture = skin.mat[j];
        }
    }
}

static void RegisterSniperTexture() {
    iron::Registry::Get()
        .Class<SniperTexture>("SniperTexture")
        .Field("attributes", &SniperTexture::attributes)
        .Op("ChangeTexture", &SniperTexture::ChangeTexture);
}
IRON_REGISTER_CLASSES(RegisterSniperTexture);
