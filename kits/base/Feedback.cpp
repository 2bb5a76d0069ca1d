/*
 * Turns the outcome of a blow into what the player sees and hears, and keeps the lists of bodies
 * that are held still, evading or guarding. Landed drives one blow: it holds the bodies, hands the
 * strike to the victim's HitReaction, throws a burst, plays a sound and raises OnBlow last. The
 * lists are function statics shared by all callers, and a hold takes effect only where code asks
 * Stopped, as HitReaction does before it pushes a body. HitReaction and CameraShake play out over
 * the following frames.
 */
#include "kits/base/Feedback.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Random.h"
#include "kits/base/Health.h"
#include "kits/base/Motion.h"
#include "kits/render/Camera.h"
#include "kits/render/MeshRenderer.h"

namespace combat {
namespace {

// An entry can outlast its object, so who is tested for null when the list is pruned; until is in
// game time.
struct Hold {
    iron::Ref<iron::Object> who;
    double until;
};

std::vector<Hold>& Holds() {
    static std::vector<Hold> v;
    return v;
}

// One speck of a burst: flies out, falls, shrinks and is gone.
class Speck : public iron::Component {
  public:
    glm::vec3 velocity{0.0f};
    float life = 0.35f;
    float age = 0;
    glm::vec3 size{0.08f};
    void Update() override {
        float dt = iron::Time().deltaTime;
        age += dt;
        velocity.y -= 9.0f * dt;
        iron::Object* o = GetObject();
        o->SetPosition(o->Position() + velocity * dt);
        // Shrinks in a straight line to nothing at the end of life, which must be above zero.
        float left = std::max(0.0f, 1.0f - age / life);
        o->localScale = size * left;
    }
};

void Burst(const glm::vec3& at, const glm::vec3& away, bool sparks) {
    auto& e = iron::Engine::Get();
    int n = sparks ? 7 : 6;
    for (int i = 0; i < n; ++i) {
        iron::Object* o = e.CreateObject(sparks ? "Spark" : "Dust");
        o->SetPosition(at);
        auto* mesh = o->AddComponent<MeshRenderer>();
        mesh->mesh = sparks ? "box" : "sphere";
        mesh->unlit = sparks;
        mesh->color = sparks ? glm::vec4(1.0f, 0.85f, 0.35f, 1) : glm::vec4(0.62f, 0.52f, 0.4f, 1);
        auto* s = o->AddComponent<Speck>();
        glm::vec3 spread(iron::Random::Range(-1.0f, 1.0f), iron::Random::Range(0.2f, 1.2f),
                         iron::Random::Range(-1.0f, 1.0f));
        // The push along the blow dominates for sparks, and the spread always has an upward part,
        // so specks rise before they fall.
        s->velocity = away * (sparks ? 3.5f : 1.6f) + spread * (sparks ? 2.5f : 1.2f);
        s->size = glm::vec3(sparks ? 0.05f : 0.12f);
        s->life = sparks ? 0.25f : 0.4f;
        o->localScale = s->size;
        // The delay equals the speck's life, so the object goes when its size reaches zero.
        e.Destroy(o, s->life);
    }
}

}  // namespace

void HitStop(iron::Object* o, float seconds) {
    if (!o || seconds <= 0) return;
    double until = iron::Time().time + seconds;
    auto& v = Holds();
    std::erase_if(v, [](const Hold& h) { return !h.who || h.until < iron::Time().time; });
    for (Hold& h : v)
        if (h.who.get() == o) {
            // The later end wins: a hit at 10.00 holds until 10.06, and a blocked blow at 10.02,
            // which would end at 10.055, does not cut it short.
            h.until = std::max(h.until, until);
            return;
        }
    v.push_back({o, until});
}

bool Stopped(const iron::Object* o) {
    if (!o) return false;
    double now = iron::Time().time;
    for (const Hold& h : Holds())
        if (h.who.get() == o && now < h.until) return true;
    return false;
}

std::vector<iron::Ref<iron::Object>>& Guards() {
    static std::vector<iron::Ref<iron::Object>> v;
    return v;
}

std::vector<Hold>& Evasions() {
    static std::vector<Hold> v;
    return v;
}

// Guards are dropped here too, so a body still guarding has to be entered again through Guard.
void ClearHitStops() {
    Holds().clear();
    Evasions().clear();
    Guards().clear();
}

void Evade(iron::Object* o, float seconds) {
    if (!o || seconds <= 0) return;
    auto& v = Evasions();
    std::erase_if(v, [](const Hold& h) { return !h.who || h.until < iron::Time().time; });
    // Overlapping evasions are kept as separate entries; Evading accepts any that still runs, so
    // the longest one decides.
    v.push_back({o, iron::Time().time + seconds});
}

void Guard(iron::Object* o, bool up) {
    if (!o) return;
    auto& v = Guards();
    // Removing the object first keeps it in the list at most once, even if its guard is raised
    // every frame.
    std::erase_if(v, [o](const iron::Ref<iron::Object>& g) { return !g || g.get() == o; });
    if (up) v.push_back(o);
}

bool Guarding(const iron::Object* o) {
    for (const auto& g : Guards())
        if (g.get() == o) return true;
    return false;
}

bool Evading(const iron::Object* o) {
    if (!o) return false;
    double now = iron::Time().time;
    for (const Hold& h : Evasions())
        if (h.who.get() == o && now < h.until) return true;
    return false;
}

void ShakeCamera(float strength) {
    Camera* cam = Camera::Main();
    if (!cam || strength <= 0) return;
    auto* shake = cam->GetComponent<CameraShake>();
    if (!shake) shake = cam->GetObject()->AddComponent<CameraShake>();
    shake->Kick(strength);
}

iron::Event<const Blow&>& OnBlow() {
    static iron::Event<const Blow&> e;
    return e;
}

void PlayVaried(const std::string& clip, const glm::vec3& p, float volume) {
    static const char* const suffix[] = {"", "2", "3"};
    int pick = iron::Random::Range(0, 3);
    // The clamp keeps the index inside the three suffixes whatever the bounds of the random range.
    iron::AudioSource::PlayClipAtPoint(clip + suffix[std::clamp(pick, 0, 2)], p, volume);
}

void Landed(iron::Object* attacker, Health& victim, float damage, Outcome outcome,
            bool holdAttacker) {
    iron::Object* v = victim.GetObject();
    bool blocked = outcome == Outcome::Blocked;
    float hold = blocked ? kBlockStop : kHitStop;
    if (holdAttacker) HitStop(attacker, hold);
    HitStop(v, hold);
    // Without an attacker the blow is taken to come from behind the victim, which is then pushed
    // forwards.
    glm::vec3 from = attacker ? attacker->Position() : v->Position() - motion::PlanarForward(v);
    auto* reaction = v->GetComponent<HitReaction>();
    if (!reaction) reaction = v->AddComponent<HitReaction>();
    reaction->Struck(from, blocked);
    glm::vec3 away = v->Position() - from;
    away.y = 0;
    away = glm::length(away) > 1e-4f ? glm::normalize(away) : glm::vec3(0, 0, 1);
    // The point is 1.1 m up and 0.3 m towards the attacker, so the burst shows on the struck side
    // and not inside the body.
    glm::vec3 chest = v->Position() + glm::vec3(0, 1.1f, 0) - away * 0.3f;
    Burst(chest, away, blocked);
    PlayVaried(blocked ? "block" : "hit", chest, blocked ? 0.9f : 1.0f);
    // The event carries plain pointers, so a listener that wants the attacker or victim later
    // should keep its own reference.
    OnBlow().Raise(Blow{attacker, &victim, damage, outcome, chest});
}

void Missed(iron::Object* attacker) {
    if (!attacker) return;
    PlayVaried("miss", attacker->Position() + glm::vec3(0, 1.2f, 0), 0.5f);
}

}  // namespace combat

void CameraShake::Kick(float s) {
    // Kicks do not add up; the stronger one counts, so a flurry of blows cannot throw the camera
    // far.
    strength = std::max(strength, s);
}

void CameraShake::LateUpdate() {
    // The camera places itself afresh each frame, or not at all: take back last frame's offset
    // when it did not, so the shake never adds up.
    iron::Object* o = GetObject();
    long long frame = iron::Time().frameCount;
    // Acts once per frame number, so a second call in a frame neither moves the camera nor fades
    // the shake again.
    if (frame_ == frame) return;
    frame_ = frame;
    if (glm::length(applied_) > 0) o->SetPosition(o->Position() - applied_);
    applied_ = glm::vec3(0);
    float dt = iron::Time().unscaledDeltaTime;
    if (strength <= 1e-3f) {
        strength = 0;
        return;
    }
    applied_ = glm::vec3(iron::Random::Range(-1.0f, 1.0f), iron::Random::Range(-1.0f, 1.0f),
                         iron::Random::Range(-1.0f, 1.0f)) *
               strength;
    o->SetPosition(o->Position() + applied_);
    // The fade uses unscaled time and a step of at least 1/120 s, so it goes on while game time
    // stands still. At 60 frames a second about 79% of the strength is left after each frame.
    strength *= std::exp(-14.0f * std::max(dt, 1.0f / 120.0f));
}

void HitReaction::Struck(const glm::vec3& from, bool blocked) {
    double now = iron::Time().time;
    // A blocked blow flashes too, but leaves any knock-back already running as it is.
    flashUntil_ = now + flashTime;
    if (!blocked) {
        glm::vec3 away = GetObject()->Position() - from;
        away.y = 0;
        if (glm::length(away) > 1e-4f) {
            knockDir_ = glm::normalize(away);
            knockUntil_ = now + knockTime;
        }
    }
}

void HitReaction::Tint(float amount, float alpha) {
    // The colours are taken once, before the first tint, and each later tint mixes from them.
    // Reading the current colours instead would make repeated flashes bleach the body.
    if (!colorsKept_) {
        colorsKept_ = true;
        for (MeshRenderer* m : GetObject()->GetComponentsInChildren<MeshRenderer>(true))
            colors_.push_back({m->GetObject(), m->color});
    }
    for (auto& [o, c] : colors_) {
        if (!o) continue;
        auto* m = o->GetComponent<MeshRenderer>();
        if (!m) continue;
        glm::vec4 lit = glm::mix(c, glm::vec4(1, 1, 1, c.a), amount);
        // The alpha is the death fade's, and else whoever else fades the body (the camera's
        // view of the player kept clear).
        lit.a = deadSince_ >= 0 ? c.a * alpha : m->color.a;
        m->color = lit;
    }
}

void HitReaction::Update() {
    double now = iron::Time().time;
    float dt = iron::Time().deltaTime;
    auto* health = GetComponent<Health>();
    // Only the first frame that finds the body dead sets the time, so the fade has a fixed start.
    if (health && health->isDead && deadSince_ < 0) deadSince_ = now;
    float flash = flashUntil_ > now ? static_cast<float>((flashUntil_ - now) / flashTime) : 0.0f;
    float alpha = 1.0f;
    if (deadSince_ >= 0 && fadeTime > 0)
        alpha = std::clamp(1.0f - static_cast<float>(now - deadSince_ - fadeAfter) / fadeTime, 0.0f,
                           1.0f);
    bool was = flashing;
    flashing = flash > 0;
    // The frame after a flash ends needs one more tint, with amount 0, to put the kept colours
    // back.
    if (flashing || was || alpha < 1.0f) Tint(flash * 0.85f, alpha);
    // The knock-back eases out; a held (hit-stopped) body waits for it.
    if (now < knockUntil_ && dt > 0 && !combat::Stopped(GetObject())) {
        float left = static_cast<float>((knockUntil_ - now) / knockTime);
        // The speed starts at twice the average and falls to zero with the time left. The defaults
        // give 0.45 / 0.15 * 2 = 6 m/s at the start, and 3 m/s halfway through.
        float speed = knockback / knockTime * 2.0f * left;
        motion::Body body;
        motion::MoveBody(GetObject(), knockDir_ * speed * dt, body);
    }
}
