/*
 * Runs ApplyChosenCharacter on a small player built by hand: a controller, a shooter, a bow and a
 * child body with a mesh. Each table row picks a character and a skin and gives the damage, draw
 * time, range, arrows and cloth texture that must result. An unknown character or skin must still
 * yield a playable set, and a null player must be accepted.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Registrar.h"
#include "game/levelflow/ChosenCharacter.h"
#include "kits/character/ThirdPersonController.h"
#include "kits/combat/Bow.h"
#include "kits/render/MeshRenderer.h"

TEST(ChosenCharacter, TheCharacterScreensStatsShapePlay) {
    iron::Registrar::RunAll();
    iron::Engine::Reset();
    struct Case {
        int character, skin;
        // Damage and range are multipliers, while drawTime is in seconds: character 4 expects 0.6
        // * 55 / 75 = 0.44.
        float damage, drawTime, range;
        int arrows;
        const char* cloth;
    } cases[] = {
        // The first character plays as the template (24 arrows, a 0.6 s draw); the others by
        // their ratio to it.
        {0, 0, 1.0f, 0.6f, 1.0f, 24, "cloth:#7a4b2a:#5a341c"},
        {4, 1, 1.4f, 0.6f * 55 / 75, 80.0f / 60.0f, 36, "diagonal:#26282c:#c0a050:8"},
        {2, 2, 1.2f, 0.6f * 55 / 65, 70.0f / 60.0f, 29, "brick:#c0a050:#5a4a20:10"},
        {9, 0, 1.0f, 0.6f, 1.0f, 24, "cloth:#7a4b2a:#5a341c"},  // no such character
        {1, 7, 1.1f, 0.6f * 55 / 60, 65.0f / 60.0f, 27, "cloth:#4f7a3a:#35552a"},  // no such skin
    };
    for (const Case& c : cases) {
        // Character and skin share one number in the trace, so 41 means character 4 with skin 1.
        SCOPED_TRACE(c.character * 10 + c.skin);
        iron::Object* player = iron::Engine::Get().CreateObject("Player");
        auto* ctl = player->AddComponent<ThirdPersonController>();
        auto* shooter = player->AddComponent<ShooterManager>();
        shooter->maxArrows = 24;
        auto* bow = player->AddComponent<BowWeapon>();
        auto* body = iron::Engine::Get().CreateObject("Body", player)->AddComponent<MeshRenderer>();
        ApplyChosenCharacter(player, c.character, c.skin);
        EXPECT_NEAR(ctl->damageMultiplier, c.damage, 1e-5f);
        EXPECT_NEAR(bow->drawTime, c.drawTime, 1e-5f);
        EXPECT_EQ(ctl->accuracy, 1.0f);  // the template's aim
        EXPECT_NEAR(ctl->rangeMultiplier, c.range, 1e-5f);
        EXPECT_EQ(shooter->maxArrows, c.arrows);
        // The quiver must start full, so the current count follows the new maximum.
        EXPECT_EQ(shooter->arrows, c.arrows);
        EXPECT_EQ(body->texture, c.cloth);
        iron::Engine::Get().Destroy(player);
    }
    ApplyChosenCharacter(nullptr, 0, 0);  // nothing spawned: nothing to do
    iron::Engine::Reset();
}
