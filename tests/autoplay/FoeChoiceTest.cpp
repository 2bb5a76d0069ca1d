/*
 * Checks which foe AutoplayBot::NearestFoe picks when height as well as distance separates the
 * candidates. Each case sets a near and a far foe on team 1 and a friend around a player at the
 * origin, asks once, then asks again with the first answer excluded. The engine is reset between
 * cases so that no character carries over.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Registrar.h"
#include "game/autoplay/Autoplay.h"
#include "kits/base/Health.h"

namespace {

class FoeChoiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        iron::Registrar::RunAll();
        iron::Engine::Reset();
        player = Character("Player", {0, 0, 0}, 0);
    }
    void TearDown() override { iron::Engine::Reset(); }
    static Health* Character(const char* name, glm::vec3 at, int team) {
        iron::Object* o = iron::Engine::Get().CreateObject(name);
        o->SetPosition(at);
        auto* h = o->AddComponent<Health>();
        h->team = team;
        return h;
    }
    Health* player = nullptr;
};

// The bot fights what it can reach: a raider on a wall or a ledge above is far away on foot
// however near it stands on the map.
TEST_F(FoeChoiceTest, TheBotTurnsToTheFoeOnItsOwnFloorBeforeANearerOneAboveOrBelow) {
    // The ledge foe is about 6.4 away in a straight line, still less than the far one's 9, so
    // distance alone would pick it.
    struct Case {
        const char* what;
        glm::vec3 near, far;
        bool takesNear;
    } cases[] = {
        {"both on the ground: the nearer", {4, 0, 0}, {0, 0, 9}, true},
        {"the nearer on a ledge above", {4, 5, 0}, {0, 0, 9}, false},
        {"the nearer in a pit below", {4, -4, 0}, {0, 0, 9}, false},
        {"the nearer a step up", {4, 1.5f, 0}, {0, 0, 9}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Health* near = Character("Near", c.near, 1);
        Health* far = Character("Far", c.far, 1);
        // Nearer than either foe, so a choice that ignored teams would land here.
        Character("Friend", {1, 0, 0}, 0);
        AutoplayBot::Foe foe = AutoplayBot::NearestFoe(player->GetObject()->Position(), player);
        EXPECT_EQ(foe.who, (c.takesNear ? near : far)->GetObject());
        AutoplayBot::Foe other =
            AutoplayBot::NearestFoe(player->GetObject()->Position(), player, {foe.who});
        EXPECT_EQ(other.who, (c.takesNear ? far : near)->GetObject()) << "one left be is skipped";
        // The reset ends the old player too, so the pointer must be taken afresh.
        iron::Engine::Reset();
        player = Character("Player", {0, 0, 0}, 0);
    }
}

}  // namespace
