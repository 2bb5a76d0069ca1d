/*
 * Glides a camera object along a path of points while it looks at a fixed target, then runs
 * content actions. Play rewinds the clock, Update adds frame time and Apply places the camera for
 * the fraction reached; running out of time and skipping both end in Finish. SetPlaying keeps the
 * flag, the shared list of playing scenes and the skip control in step.
 */
#include "kits/cutscene/CutScene.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Registrar.h"
#include "engine/Registry.h"

namespace {
std::vector<CutScene*>& LiveCutScenes() {
    static std::vector<CutScene*> v;
    return v;
}
}  // namespace

const std::vector<CutScene*>& CutScene::Playing() {
    return LiveCutScenes();
}

void CutScene::SetPlaying(bool playing) {
    isPlaying = playing;
    auto& v = LiveCutScenes();
    // Erasing first keeps a single entry when Play is called again during a move.
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    if (playing) v.push_back(this);
    if (skipControl) skipControl->SetActive(playing);
}

void CutScene::OnDisable() {
    // Switching off mid-move takes the scene off the list without running onFinished, and finished
    // stays false.
    if (isPlaying) SetPlaying(false);
}

void CutSceneSkipper::SkipPlaying() {
    // A copy, since Finish erases from the live list while this loop runs.
    auto playing = CutScene::Playing();
    for (CutScene* c : playing) c->Finish();
}

glm::vec3 CutScene::PositionAt(float t) const {
    if (path.empty()) return GetObject() ? GetObject()->Position() : glm::vec3(0);
    if (path.size() == 1) return path.front();
    t = std::clamp(t, 0.0f, 1.0f);
    // Ease in and out over the whole move; segments share the time evenly.
    float s = t * t * (3.0f - 2.0f * t);
    float f = s * static_cast<float>(path.size() - 1);
    // Capped so that t = 1 stays on the last segment: with three points f = 2, i = 1 and local =
    // 1, which gives path[2].
    size_t i = std::min(static_cast<size_t>(f), path.size() - 2);
    float local = f - static_cast<float>(i);
    return path[i] + (path[i + 1] - path[i]) * local;
}

void CutScene::Play() {
    elapsed = 0;
    finished = false;
    SetPlaying(true);
    Apply(0);
}

void CutScene::Finish() {
    if (finished) return;
    elapsed = duration;
    Apply(1);
    SetPlaying(false);
    // Set before the actions run, so an action that calls Finish again returns at once.
    finished = true;
    iron::InvokeActions(onFinished);
}

void CutScene::OnEnable() {
    if (playOnEnable) Play();
}

void CutScene::Update() {
    if (!isPlaying) return;
    elapsed += iron::Time().deltaTime;
    // A zero duration ends here, before the division below.
    if (duration <= 0 || elapsed >= duration) {
        Finish();
        return;
    }
    Apply(elapsed / duration);
}

void CutScene::Apply(float t) {
    iron::Object* cam = cameraObject ? cameraObject.get() : GetObject();
    if (!cam) return;
    cam->SetPosition(PositionAt(t));
    cam->LookAt(lookAt);
}

namespace {
void RegisterCutScene() {
    auto& r = iron::Registry::Get();
    r.Class<CutScene>("CutScene")
        .Field("cameraObject", &CutScene::cameraObject)
        .Field("path", &CutScene::path)
        .Field("lookAt", &CutScene::lookAt)
        .Field("duration", &CutScene::duration)
        .Field("playOnEnable", &CutScene::playOnEnable)
        .Field("onFinished", &CutScene::onFinished)
        .Field("skipControl", &CutScene::skipControl)
        .Field("isPlaying", &CutScene::isPlaying)
        .Field("finished", &CutScene::finished)
        .Field("elapsed", &CutScene::elapsed)
        .Op("Play", &CutScene::Play)
        .Op("Finish", &CutScene::Finish);
    r.Class<CutSceneSkipper>("CutSceneSkipper").Op("SkipPlaying", &CutSceneSkipper::SkipPlaying);
}
}  // namespace
IRON_REGISTER_CLASSES(RegisterCutScene);
