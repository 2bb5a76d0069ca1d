/*
 * Covers how a chosen skin reaches the model: one component keeps a single skin object visible and
 * stores its index, and parts with a texture list read that index when they are shown. The stored
 * index is the only link between the two, so the order of storing and showing matters. A separate
 * weapon component pairs renderers with textures and applies them again on the space key.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Device.h"
#include "engine/Log.h"
#include "game/frontend/ApplyGunTexture.h"
#include "game/frontend/GunSkins.h"
#include "game/frontend/SniperTexture.h"
#include "game/progress/PlayerPrefsManager.h"
#include "kits/render/MeshRenderer.h"
#include "tests/frontend/FrontendTestSupport.h"

using P = PlayerPrefsManager;

namespace {

class SkinsTest : public FrontendTest {};

// A character with three skin objects.
struct Model {
    iron::Object* root;
    GunSkins* skins;
    // Kept in the same order as the component's own list, so one index means the same skin in
    // both.
    std::vector<iron::Object*> skin;
};
// The maker is passed in because it is a protected member of the fixture, which a free function
// cannot name. Default arguments do not carry over to a function pointer, so the null parent is
// written out.
Model MakeModel(iron::Object* (*make)(const std::string&, iron::Object*)) {
    Model m;
    m.root = make("Character", nullptr);
    // Switched off before the component is added, so its activation waits until the skin list is
    // complete.
    m.root->SetActive(false);
    m.skins = m.root->AddComponent<GunSkins>();
    for (int k = 0; k < 3; ++k) {
        m.skin.push_back(make("Skin" + std::to_string(k), m.root));
        m.skins->guns.push_back(m.skin.back());
    }
    return m;
}

TEST_F(SkinsTest, ShowingACharacterResetsItToItsFirstSkin) {
    // Starts from a skin other than the first, so the reset to 0 is visible.
    P::SetCurrentlySelectedSkinPref(2);
    Model m = MakeModel(&FrontendTest::Active);
    m.root->SetActive(true);
    EXPECT_EQ(P::GetCurrentlySelectedSkinPref(), 0);
    std::vector<bool> shown;
    for (auto* s : m.skin) shown.push_back(s->ActiveSelf());
    EXPECT_EQ(shown, (std::vector<bool>{true, false, false}));

    m.skins->ActiveGun(2);
    EXPECT_EQ(P::GetCurrentlySelectedSkinPref(), 2);
    shown.clear();
    for (auto* s : m.skin) shown.push_back(s->ActiveSelf());
    EXPECT_EQ(shown, (std::vector<bool>{false, false, true}));
}

TEST_F(SkinsTest, ASkinTheModelDoesNotHaveChangesNothing) {
    Model m = MakeModel(&FrontendTest::Active);
    m.root->SetActive(true);
    m.skins->ActiveGun(1);
    // These are the indexes just past each end of the three skins. Starting from the middle skin
    // exposes clamping too: 3 would become 2 and -1 would become 0.
    for (int bad : {3, -1}) {
        m.skins->ActiveGun(bad);
        EXPECT_EQ(P::GetCurrentlySelectedSkinPref(), 1) << bad;
        EXPECT_TRUE(m.skin[1]->ActiveSelf()) << bad;
    }
}

TEST_F(SkinsTest, APartTakesTheTextureOfTheStoredSkinWhenShown) {
    struct Case {
        int stored;
        std::string texture;
    };
    // A skin without a texture of its own keeps the part's look.
    const Case cases[] = {{0, "solid:#111111"}, {2, "solid:#333333"}, {5, "own"}, {-1, "own"}};
    for (const auto& c : cases) {
        P::SetCurrentlySelectedSkinPref(c.stored);
        // Each case gets a new part that is off until its texture list is filled, as the texture
        // is chosen on showing.
        iron::Object* part = Inactive("Torso");
        auto* r = part->AddComponent<MeshRenderer>();
        r->texture = "own";
        part->AddComponent<ApplyGunTexture>()->mats = {"solid:#111111", "solid:#222222",
                                                       "solid:#333333"};
        part->SetActive(true);
        EXPECT_EQ(r->texture, c.texture) << "stored skin " << c.stored;
    }
}

TEST_F(SkinsTest, SwitchingSkinsDressesTheNewSkinsParts) {
    // As the preview stage is built: each skin's part re-reads the stored skin when it shows.
    Model m = MakeModel(&FrontendTest::Active);
    std::vector<MeshRenderer*> torsos;
    for (auto* s : m.skin) {
        iron::Object* t = Active("Torso", s);
        // The part is off while its components are added. Switching it back on does not show it
        // yet, because the character above it is still off.
        t->SetActive(false);
        torsos.push_back(t->AddComponent<MeshRenderer>());
        t->AddComponent<ApplyGunTexture>()->mats = {"a", "b", "c"};
        t->SetActive(true);
    }
    m.root->SetActive(true);
    EXPECT_EQ(torsos[0]->texture, "a");
    m.skins->ActiveGun(2);
    // This holds only if the new index is stored before the skin is shown. In the other order the
    // part would still read 0 and take "a".
    EXPECT_EQ(torsos[2]->texture, "c");
}

TEST_F(SkinsTest, TheSpaceKeyReappliesTextures) {
    iron::Object* weapon = Inactive("Weapon");
    auto* blade = Active("Blade", weapon)->AddComponent<MeshRenderer>();
    auto* grip = Active("Grip", weapon)->AddComponent<MeshRenderer>();
    auto* tex = weapon->AddComponent<SniperTexture>();
    // The second entry names more renderers than textures: the extra one is left alone.
    tex->attributes = {GunSkin{{blade}, {"steel"}}, GunSkin{{grip, blade}, {"leather"}}};
    weapon->SetActive(true);
    // Overwrites what activation applied with a texture found in neither entry, so a later change
    // must come from a key press.
    blade->texture = grip->texture = "worn";

    iron::Input::PressKey(iron::Key::Back);
    Frames(2);
    EXPECT_EQ(blade->texture, "worn") << "only the space key re-applies";

    iron::Input::PressKey(iron::Key::Space);
    Frames(1);
    EXPECT_EQ(blade->texture, "steel");
    EXPECT_EQ(grip->texture, "leather");
}

}  // namespace
