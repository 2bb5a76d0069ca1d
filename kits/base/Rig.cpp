/*
 * Poses a character's limbs from a few numbers. Bind must come first: it looks the parts up once
 * and stores their rest rotation and position. Apply then builds each pose from that rest, so
 * nothing adds up from frame to frame. Walking sets legs and arms, climbing or swimming replaces
 * them, and a bow draw or else a swing overrides the arms last.
 */
#include "kits/base/Rig.h"

#include <algorithm>
#include <cmath>

#include "engine/Object.h"

namespace rig {
namespace {

// The order is shared with the enum below and with Limbs::part; all three must change together.
const char* const kNames[6] = {"LegL", "LegR", "ArmL", "ArmR", "Body", "Head"};
enum { LegL, LegR, ArmL, ArmR, BodyPart, HeadPart };

glm::quat AboutX(float degrees) {
    return glm::angleAxis(glm::radians(degrees), glm::vec3(1, 0, 0));
}
glm::quat AboutZ(float degrees) {
    return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 0, 1));
}

float Smooth(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// The weapon arm: back over the shoulder, then down across the front, then home.
float SwingAngle(float t) {
    // The three parts meet at -150 and at 40 degrees, so the arm does not jump: t = 0.2 gives -75,
    // 0.4 gives -150, 0.65 gives 40 and 1 gives 0.
    if (t < 0.4f) return -150.0f * Smooth(t / 0.4f);
    if (t < 0.65f) return -150.0f + 190.0f * Smooth((t - 0.4f) / 0.25f);
    return 40.0f * (1.0f - Smooth((t - 0.65f) / 0.35f));
}

}  // namespace

bool Limbs::Bind(iron::Object* root) {
    if (tried) return bound;
    // Set even when nothing is found, so later calls return the first answer without searching
    // again, even for another root.
    tried = true;
    for (int i = 0; i < 6; ++i) {
        iron::Object* o = root->FindChild(kNames[i]);
        // Characters built with a "Body" group keep their limbs one level down.
        if (!o)
            if (iron::Object* body = root->FindChild("Body")) o = body->FindChild(kNames[i]);
        part[i] = o;
        if (o) {
            rest[i] = o->localRotation;
            restPos[i] = o->localPosition;
        }
    }
    bound = part[LegL] || part[ArmR];
    return bound;
}

void Limbs::Apply(const Pose& p) {
    if (!bound) return;
    float legs[2] = {0, 0}, arms[2] = {0, 0}, armSide[2] = {0, 0};
    // The last factor fades the stride out near standing: speed 0.2 swings 22.4 * 0.5 = 11.2
    // degrees at most, full speed 40.
    float walk = std::sin(p.stride) * (18.0f + 22.0f * p.speed) * std::min(1.0f, p.speed * 2.5f);
    legs[0] = -walk;
    legs[1] = walk;
    arms[0] = walk * 0.8f;
    arms[1] = -walk * 0.8f;
    if (p.climb >= 0) {
        float c = std::sin(p.climb);
        arms[0] = -160.0f + 25.0f * c;
        arms[1] = -160.0f - 25.0f * c;
        legs[0] = -30.0f - 25.0f * c;
        legs[1] = -30.0f + 25.0f * c;
    } else if (p.swimming) {
        float c = std::sin(p.stride);
        arms[0] = -90.0f + 50.0f * c;
        arms[1] = -90.0f - 50.0f * c;
        armSide[0] = 30.0f;
        armSide[1] = -30.0f;
        legs[0] = 20.0f * c;
        legs[1] = -20.0f * c;
    }
    if (p.draw >= 0) {
        // Bow arm straight out in front, string hand pulled back to the chin and let go.
        arms[0] = -85.0f;
        armSide[0] = 0;
        float pull =
            p.draw < 0.85f ? Smooth(p.draw / 0.85f) : 1.0f - Smooth((p.draw - 0.85f) / 0.15f);
        arms[1] = -85.0f + 10.0f * pull;
        armSide[1] = -35.0f * pull;
    } else if (p.swing >= 0) {
        arms[1] = SwingAngle(p.swing);
        armSide[1] = -15.0f;
    }
    auto set = [&](int i, const glm::quat& q) {
        iron::Object* o = part[i].get();
        if (!o) return;
        // Limbs turn about the joint at their upper end, not their middle.
        glm::vec3 pivot = restPos[i] + glm::vec3(0, o->localScale.y, 0);
        o->localRotation = q * rest[i];
        // A limb centred 0.4 below its pivot and turned -90 degrees about x ends 0.4 in front of
        // it on +z, so negative angles swing forward.
        o->localPosition = pivot + q * (restPos[i] - pivot);
    };
    set(LegL, AboutX(legs[0]));
    set(LegR, AboutX(legs[1]));
    set(ArmL, AboutZ(armSide[0]) * AboutX(arms[0]));
    set(ArmR, AboutZ(armSide[1]) * AboutX(arms[1]));
    float lean = p.flinch * -14.0f + (p.swimming ? 25.0f : 0.0f);
    if (iron::Object* b = part[BodyPart].get()) b->localRotation = AboutX(lean) * rest[BodyPart];
    if (iron::Object* h = part[HeadPart].get())
        h->localRotation = AboutX(lean * 0.5f) * rest[HeadPart];
}

}  // namespace rig
