#include "game/levelflow/ChosenCharacter.h"

#include "engine/Log.h"
#include "engine/Object.h"
#include "game/progress/CharacterStats.h"
#include "kits/character/ThirdPersonController.h"
#include "kits/combat/Bow.h"
#include "kits/render/MeshRenderer.h"

namespace {

// The cloth of each character's three skins, as the character screen's models wear them.
const char* const kSkinCloth[kCharacterCount][3] = {
    {"cloth:#7a4b2a:#5a341c", "cloth:#3d5a3a:#2a3f28", "diagonal:#7a2a2a:#d8b25a:10"},
    {"cloth:#4f7a3a:#35552a", "camo:#4f6a3a:#2f3f25:#7a8a55", "stripes:#e0d8c0:#4f7a3a:12"},
    {"brick:#6b6f78:#3a3d44:10", "checker:#7a2a22:#3a1410:6", "brick:#c0a050:#5a4a20:10"},
    {"cloth:#4a7ab0:#2c4a70", "vstripes:#e8e8f0:#4a7ab0:10", "noise:#8ab0d8:#2c4a70:10"},
    {"checker:#3a3c42:#26282c:10", "diagonal:#26282c:#c0a050:8", "wood:#6a3a1a:#3a1e0c:6"},
};

}  // namespace

void ApplyChosenCharacter(iron::Object* player, int character, int skin) {
    if (!player) return;
    const CharacterStats* stats = StatsOfCharacter(character);
    if (!stats) {
        iron::Log::Write("No character " + std::to_string(character) + "; the first one plays");
        character = 0;
        stats = StatsOfCharacter(0);
    }
    if (skin < 0 || skin > 2) skin = 0;
    // The first character is the yardstick: it plays exactly as the templates are tuned, and the
    // others play better by their numbers' ratio to it. (Absolute numbers made the first
    // character scatter its arrows and carry 14 of the template's 24, so a bow stand tuned for
    // the template could no longer be won with the character every player starts with.)
    const CharacterStats& base = *StatsOfCharacter(0);
    if (auto* c = player->GetComponent<ThirdPersonController>()) {
        c->damageMultiplier = float(stats->damage) / float(base.damage);
        c->rangeMultiplier = float(stats->range) / float(base.range);
    }
    // A surer archer draws again sooner.
    if (auto* bow = player->GetComponent<BowWeapon>())
        bow->drawTime *= float(base.accuracy) / float(stats->accuracy);
    if (auto* s = player->GetComponent<ShooterManager>()) {
        s->maxArrows = (s->maxArrows * stats->arrows + base.arrows / 2) / base.arrows;
        s->arrows = s->maxArrows;
    }
    const char* cloth = kSkinCloth[character][skin];
    for (const char* part : {"Body", "ArmL", "ArmR", "Torso"})
        if (iron::Object* o = player->FindChild(part))
            if (auto* mr = o->GetComponent<MeshRenderer>()) {
                mr->texture = cloth;
                mr->color = glm::vec4(1);
            }
}
