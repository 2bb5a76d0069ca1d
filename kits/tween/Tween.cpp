/*
 * Plays eased moves and turns on an object's local pose. Both components store the pose at the
 * start and set each frame's pose from it and the elapsed share, so rounding and frame rate don't
 * add up to drift. Tween plays one motion set in its fields, follows a change of parent and runs
 * actions at the end; Animator picks a motion by name from its triggers. Enabled tweens sit in a
 * static list that PlayAll searches by id. The Codec reads and writes triggers as JSON.
 */
#include "kits/tween/Tween.h"

#include <algorithm>
#include <glm/gtc/quaternion.hpp>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Registrar.h"
#include "engine/Registry.h"

namespace {
std::vector<Tween*>& LiveTweens() {
    static std::vector<Tween*> v;
    return v;
}
float Ease(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}
}  // namespace

void Tween::OnEnable() {
    LiveTweens().push_back(this);
}

void Tween::OnDisable() {
    auto& v = LiveTweens();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void Tween::Start() {
    // A tween already played, say by PlayAll before its Start, is not started a second time.
    if (playOnStart && !played_) Play();
}

void Tween::Play() {
    iron::Object* o = GetObject();
    fromPos_ = o->localPosition;
    fromRot_ = o->localRotation;
    parent_ = o->Parent();
    eased_ = 0;
    elapsed_ = 0;
    played_ = true;
    finished = false;
    isPlaying = true;
    // With no duration the end pose is set and onFinished runs before Play returns.
    if (duration <= 0) Update();
}

int Tween::PlayAll(const std::string& id) {
    // Playing may switch objects on or off: work from a copy.
    std::vector<iron::Ref<Tween>> hits;
    for (Tween* t : LiveTweens())
        if (t->id == id && !t->played_) hits.emplace_back(t);
    for (auto& t : hits)
        if (t) t->Play();
    return static_cast<int>(hits.size());
}

void Tween::Update() {
    if (!isPlaying) return;
    elapsed_ += iron::Time().deltaTime;
    // Half a second into a duration of 2 gives t 0.25 and e about 0.156, so a moveBy of 4 has
    // covered 0.625. The cap at 1 makes a long last frame land exactly on the end.
    float t = duration <= 0 ? 1.0f : std::min(1.0f, elapsed_ / duration);
    float e = Ease(t);
    iron::Object* o = GetObject();
    // eased_ still holds the previous frame's share here, the part the current pose contains. With
    // moveBy.x 4, eased_ 0.5 and a new local x of 10, the start becomes 8 and the motion ends at
    // 12. The turn was multiplied on the right, so its inverse is too.
    if (o->Parent() != parent_) {
        // The start was in the old parent's space: take it again from the pose now, less the
        // part of the motion already done.
        fromPos_ = o->localPosition - moveBy * eased_;
        fromRot_ = o->localRotation * glm::inverse(glm::quat(glm::radians(rotateBy * eased_)));
        parent_ = o->Parent();
    }
    eased_ = e;
    o->localPosition = fromPos_ + moveBy * e;
    o->localRotation = fromRot_ * glm::quat(glm::radians(rotateBy * e));
    if (t < 1.0f) return;
    // The flags are set before the actions run, so an action sees the tween finished and may call
    // Play again without its state being overwritten afterwards.
    isPlaying = false;
    finished = true;
    iron::InvokeActions(onFinished);
}

namespace iron {

void Codec<AnimatorTrigger>::Read(AnimatorTrigger& v, const json& j, FieldContext& ctx) {
    if (!j.is_object()) throw FieldError("expected a trigger object");
    // Starts from the defaults, so a key left out gets its default and not whatever v held before.
    v = AnimatorTrigger{};
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        try {
            if (k == "name")
                Codec<std::string>::Read(v.name, *it, ctx);
            else if (k == "angle")
                Codec<float>::Read(v.angle, *it, ctx);
            else if (k == "axis")
                Codec<glm::vec3>::Read(v.axis, *it, ctx);
            else if (k == "moveBy")
                Codec<glm::vec3>::Read(v.moveBy, *it, ctx);
            else if (k == "duration")
                Codec<float>::Read(v.duration, *it, ctx);
            else
                throw FieldError("unknown trigger field");
        } catch (const FieldError& e) {
            // Puts the key in front of the message, so an error deep in a trigger tells which
            // field it came from.
            throw FieldError("\"" + k + "\": " + e.what());
        }
    }
    // Checked after the loop because keys may come in any order. An axis of almost no length has
    // no direction, and Animator::Update normalizes it.
    if (v.name.empty()) throw FieldError("a trigger needs a \"name\"");
    if (glm::length(v.axis) < 1e-6f) throw FieldError("\"axis\": expected a direction");
}

json Codec<AnimatorTrigger>::Write(const AnimatorTrigger& v) {
    return json{{"name", v.name},
                {"angle", Codec<float>::Write(v.angle)},
                {"axis", Codec<glm::vec3>::Write(v.axis)},
                {"moveBy", Codec<glm::vec3>::Write(v.moveBy)},
                {"duration", Codec<float>::Write(v.duration)}};
}

}  // namespace iron

// The first trigger with the name wins. A trigger set in mid-motion replaces the running one and
// starts from the pose reached so far; an unknown name leaves the running motion alone.
void Animator::SetTrigger(const std::string& name) {
    lastTrigger = name;
    for (const AnimatorTrigger& t : triggers) {
        if (t.name != name) continue;
        iron::Object* o = GetObject();
        // Points into triggers, so that vector must not be changed while the motion runs.
        running_ = &t;
        fromPos_ = o->localPosition;
        fromRot_ = o->localRotation;
        elapsed_ = 0;
        isPlaying = true;
        if (t.duration <= 0 || !IsActiveAndEnabled()) {
            // Nothing to watch it by: land on the end pose at once.
            elapsed_ = std::max(0.0f, t.duration);
            Update();
        }
        return;
    }
    iron::Log::Write("Animator on " + GetObject()->Name() + ": no trigger \"" + name + "\"");
}

void Animator::Update() {
    if (!isPlaying || !running_) return;
    const AnimatorTrigger& t = *running_;
    elapsed_ += iron::Time().deltaTime;
    float p = t.duration <= 0 ? 1.0f : std::min(1.0f, elapsed_ / t.duration);
    float e = Ease(p);
    iron::Object* o = GetObject();
    o->localPosition = fromPos_ + t.moveBy * e;
    // angleAxis needs a unit axis, while content may give one of other lengths. Multiplying on the
    // right turns about the object's own axis as it stood at the start.
    o->localRotation = fromRot_ * glm::angleAxis(glm::radians(t.angle * e), glm::normalize(t.axis));
    if (p >= 1.0f) {
        isPlaying = false;
        running_ = nullptr;
    }
}

namespace {
// PlayAll is bound to the member wrapper, which takes the id and drops the count.
void RegisterTween() {
    auto& r = iron::Registry::Get();
    r.Class<Tween>("Tween")
        .Field("id", &Tween::id)
        .Field("moveBy", &Tween::moveBy)
        .Field("rotateBy", &Tween::rotateBy)
        .Field("duration", &Tween::duration)
        .Field("playOnStart", &Tween::playOnStart)
        .Field("isPlaying", &Tween::isPlaying)
        .Field("finished", &Tween::finished)
        .Field("onFinished", &Tween::onFinished)
        .Op("Play", &Tween::Play)
        .Op("PlayAll", &Tween::PlayAllWithId);
    r.Class<Animator>("Animator")
        .Field("triggers", &Animator::triggers)
        .Field("lastTrigger", &Animator::lastTrigger)
        .Field("isPlaying", &Animator::isPlaying)
        .Op("SetTrigger", &Animator::SetTrigger);
}
}  // namespace
IRON_REGISTER_CLASSES(RegisterTween);
