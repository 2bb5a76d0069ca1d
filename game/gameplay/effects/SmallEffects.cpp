/*
 * Small independent components that share this source and one registration function. They act
 * through engine state: object rotation and activity, the cursor flags, the global time scale and
 * a label's bold flag. Some work every frame, others only when enabled or when an operation is
 * called, and none of them calls another.
 */
#include "game/gameplay/effects/SmallEffects.h"

#include <chrono>
#include <glm/gtc/quaternion.hpp>

#include "engine/Device.h"
#include "engine/Engine.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Registrar.h"
#include "engine/Registry.h"
#include "engine/UI.h"

void TyreRotation::Update() {
    // The vector is in degrees per frame, scaled by speed: (1, 0, 0) at speed 6 turns 6 degrees
    // about x each frame.
    glm::vec3 step = glm::radians(rotationVector * speed);
    if (step == glm::vec3(0.0f)) return;
    auto* o = GetObject();
    // Multiplying on the right applies the step about the object's own axes, so a wheel keeps
    // spinning on its axle when it is already turned.
    o->localRotation = o->localRotation * glm::quat(step);
}

void CursorLockHide::Start() {
    iron::Input::cursorVisible = false;
}

void CursorLockHide::Update() {
    // Set again each frame, so an unlock made elsewhere lasts only until the next Update of this
    // component.
    iron::Input::cursorLocked = true;
}

void CustomActionCamera::OnEnable() {
    if (dummyGun) {
        // The pose is read before the parent is removed and written back afterwards, because
        // detaching changes what the local transform is relative to.
        glm::vec3 position = dummyGun->Position();
        glm::quat rotation = dummyGun->Rotation();
        dummyGun->SetParent(nullptr);
        dummyGun->SetPosition(position);
        dummyGun->SetRotation(rotation);
    }
    iron::Engine::Get().time.timeScale = 0.05f;
}

void CustomActionCamera::OnDisable() {
    // Sets normal speed outright; a different scale in force before enabling is not restored.
    iron::Engine::Get().time.timeScale = 1.0f;
}

void EnvPatchLoader::HideAllPatches() {
    for (auto& p : patches)
        if (p) p->SetActive(false);
}

void EnvPatchLoader::LoadPatch(int index) {
    // Visits the whole list so that at most one patch stays on. With three patches, index 1 leaves
    // only the second active, and -1 matches none. Empty entries are skipped but still hold their
    // position.
    for (size_t i = 0; i < patches.size(); ++i)
        if (patches[i]) patches[i]->SetActive(static_cast<int>(i) == index);
}

void FontFix::OnEnable() {
    auto* text = GetComponent<iron::Text>();
    if (!text) {
        iron::Log::Write("FontFix on " + GetObject()->Path() + " has no text to give a font");
        return;
    }
    // The match is exact and case-sensitive; an unknown name is logged and leaves the label's
    // weight as it was.
    if (theFont == "bold")
        text->bold = true;
    else if (theFont == "regular")
        text->bold = false;
    else
        iron::Log::Write("FontFix on " + GetObject()->Path() + ": no font \"" + theFont +
                         "\" (the game has \"regular\" and \"bold\")");
}

void TimeTesting::Update() {
    if (!iron::Input::GetKeyDown(iron::Key::Space)) return;
    using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10000000>>;
    auto now = std::chrono::system_clock::now();
    // Both ends derive from the same clock reading, so the difference does not depend on the time
    // of day: 43,200 s times 10,000,000 ticks is 432,000,000,000, which divides back to 12 hours.
    auto later = now + std::chrono::hours(12);
    auto a = std::chrono::duration_cast<Ticks>(now.time_since_epoch()).count();
    auto b = std::chrono::duration_cast<Ticks>(later.time_since_epoch()).count();
    diff = static_cast<uint64_t>(b - a);
    iron::Log::Write(std::to_string(diff));
    double hours = static_cast<double>(diff) / (3600.0 * 10000000.0);
    iron::Log::Write(iron::FormatNumber(hours));
}

void Test::OnButtonPress() {}

namespace {
void RegisterSmallEffects() {
    auto& r = iron::Registry::Get();
    r.Class<TyreRotation>("TyreRotation")
        .Field("rotationVector", &TyreRotation::rotationVector)
        .Field("speed", &TyreRotation::speed);
    r.Class<CursorLockHide>("CursorLockHide");
    r.Class<CustomActionCamera>("CustomActionCamera")
        .Field("dummyGun", &CustomActionCamera::dummyGun);
    r.Class<EnvPatchLoader>("EnvPatchLoader")
        .Field("patches", &EnvPatchLoader::patches)
        .Op("HideAllPatches", &EnvPatchLoader::HideAllPatches)
        .Op("LoadPatch", &EnvPatchLoader::LoadPatch);
    r.Class<FontFix>("FontFix").Field("theFont", &FontFix::theFont);
    r.Class<TimeTesting>("TimeTesting")
        .Field("diff", &TimeTesting::diff)
        .Field("m", &TimeTesting::m)
        .Field("secondLeft", &TimeTesting::secondLeft);
    r.Class<Test>("Test")
        .Field("itemCollection", &Test::itemCollection)
        .Field("action", &Test::action)
        .Field("item", &Test::item)
        .Op("OnButtonPress", &Test::OnButtonPress);
}
}  // namespace
IRON_REGISTER_CLASSES(RegisterSmallEffects);
