#include "game/autoplay/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/Device.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/UI.h"
#include "game/levelflow/GameStateManager.h"
#include "game/levels/CurrentGoal.h"
#include "kits/actions/Actions.h"
#include "kits/ai/CompanionAI.h"
#include "kits/base/Health.h"
#include "kits/base/Motion.h"
#include "kits/character/Climbing.h"
#include "kits/character/Swimming.h"
#include "kits/character/ThirdPersonCamera.h"
#include "kits/character/ThirdPersonController.h"
#include "kits/combat/Bow.h"
#include "kits/cutscene/CutScene.h"
#include "kits/horse/HorseMount.h"

namespace {

constexpr double kStep = 1.0 / 30.0;

bool Shown(const iron::Object* o) {
    return o && o->ActiveInHierarchy();
}

iron::Button* ButtonOn(iron::Object* o) {
    if (!o) return nullptr;
    if (auto* b = o->GetComponent<iron::Button>()) return b;
    return o->GetComponentInChildren<iron::Button>();
}

glm::vec2 Flat(glm::vec3 p) {
    return {p.x, p.z};
}

float FlatDist(glm::vec3 a, glm::vec3 b) {
    return glm::length(Flat(a) - Flat(b));
}

iron::Object* BodyOf(iron::Object* player) {
    auto* tpc = player->GetComponent<ThirdPersonController>();
    if (tpc && tpc->mountedOn) return tpc->mountedOn->GetObject();
    return player;
}

// The nearest active object carrying a component of class T.
template <class T>
iron::Object* NearestOf(glm::vec3 from) {
    iron::Object* best = nullptr;
    float bestD = 1e30f;
    for (T* c : iron::Engine::Get().FindObjectsOfType<T>()) {
        if (!c->IsActiveAndEnabled()) continue;
        float d = FlatDist(c->GetObject()->Position(), from);
        if (d < bestD) {
            bestD = d;
            best = c->GetObject();
        }
    }
    return best;
}

// Where an arrow loosed from FROM along DIR ends: the first character it meets (its Health), or
// the wall or ground that stops it, and how far (flat) it flew before that. The flight is
// followed frame by frame against the same colliders, in the same way, as the arrow itself
// does, so the bot never looses into a wall it cannot see past.
struct ArrowEnd {
    Health* character = nullptr;
    bool stopped = false;  // by a wall or the ground
    float flown = 0;       // flat metres from FROM
};
ArrowEnd FollowArrow(const iron::Object* shooter, glm::vec3 from, glm::vec3 dir, float speed,
                     float gravity, float seconds = 1.5f) {
    ArrowEnd end;
    if (glm::length(dir) < 1e-5f) return end;
    glm::vec3 v = glm::normalize(dir) * speed, start = from;
    float dt = static_cast<float>(kStep);
    for (float t = 0; t < seconds; t += dt) {
        v.y -= gravity * dt;
        glm::vec3 seg = v * dt;
        float len = glm::length(seg);
        glm::vec3 d = seg / len;
        iron::RaycastHit hit;
        bool struck = iron::Physics::Raycast(from, d, hit, len, false, shooter);
        iron::Collider* first = struck ? hit.collider : nullptr;
        float best = struck ? hit.distance : len;
        if (first) {
            end.flown = FlatDist(start, from + d * best);
            end.character = first->GetObject()->GetComponentInParent<Health>();
            end.stopped = !end.character;
            return end;
        }
        glm::vec3 to = from + seg;
        float ground = motion::Support(to, motion::Body{0.01f, 0.1f, 0.0f}, nullptr);
        if (!std::isnan(ground) && to.y <= ground) {
            end.flown = FlatDist(start, to);
            end.stopped = true;
            return end;
        }
        from = to;
    }
    end.flown = FlatDist(start, from);
    return end;
}

// The bow's arrow speed and drop for PLAYER, the chosen character's reach included.
void ArrowFlight(iron::Object* player, float& speed, float& gravity) {
    speed = 40.0f;
    gravity = 9.8f;
    if (auto* bow = player->GetComponentInChildren<BowWeapon>(true)) {
        speed = bow->arrowSpeed;
        gravity = bow->arrowGravity;
    }
    if (auto* ctl = player->GetComponent<ThirdPersonController>()) speed *= ctl->rangeMultiplier;
    speed = std::max(1.0f, speed);
}

}  // namespace

AutoplayBot::Foe AutoplayBot::NearestFoe(glm::vec3 from, const Health* own,
                                         const std::vector<iron::Object*>& leftBe) {
    Foe best;
    for (Health* h : Health::All()) {
        if (h->isDead || !h->GetObject()->ActiveInHierarchy()) continue;
        if (own && h->team == own->team) continue;
        if (std::find(leftBe.begin(), leftBe.end(), h->GetObject()) != leftBe.end()) continue;
        float d = FlatDist(h->GetObject()->Position(), from);
        if (std::abs(h->GetObject()->Position().y - from.y) > 3.0f) d += 20.0f;
        if (d < best.distance) best = {h->GetObject(), d};
    }
    return best;
}

const char* AutoplayBot::Name(Outcome o) {
    switch (o) {
        case Outcome::Completed:
            return "completed";
        case Outcome::Failed:
            return "failed";
        case Outcome::Timeout:
            return "timeout";
        default:
            return "playing";
    }
}

AutoplayBot::AutoplayBot(int level, uint64_t seed, bool standStill, autoplay::Skill skill)
    : level_(level),
      still_(standStill),
      limits_(autoplay::Limits::For(skill)),
      sight_(limits_.reaction),
      hand_(limits_, static_cast<uint32_t>(seed * 31u + 5u)),
      rng_(static_cast<uint32_t>(seed * 7919u + 17u)) {
    // A line a second on standard error about what the bot sees and does.
    const char* trace = std::getenv("IRONMANE_AUTOPLAY_TRACE");
    trace_ = trace && *trace && std::string(trace) != "0";
    Release();
}

void AutoplayBot::Release() {
    iron::Input::SetAxis("Horizontal", 0);
    iron::Input::SetAxis("Vertical", 0);
    iron::Input::SetAxis("Mouse X", 0);
    iron::Input::SetAxis("Mouse Y", 0);
    iron::Input::SetAxis("Aim", 0);
}

iron::Object* AutoplayBot::Hud(HudControl control) {
    PlayerUIManager* ui = PlayerUIManager::instance.get();
    return ui ? (ui->*control).get() : nullptr;
}

bool AutoplayBot::PressObject(iron::Object* o) {
    iron::Button* b = ButtonOn(o);
    if (!b || !Shown(b->GetObject()) || !b->interactable || !b->Enabled()) return false;
    return b->Click();
}

bool AutoplayBot::Press(HudControl control, double minGap) {
    for (auto& [pressed, at] : pressed_)
        if (pressed == control && !hand_.MayPress(at, now_, minGap)) return false;
    if (!PressObject(Hud(control))) return false;
    auto it = std::find_if(pressed_.begin(), pressed_.end(),
                           [&](const auto& e) { return e.first == control; });
    if (it == pressed_.end())
        pressed_.push_back({control, now_});
    else
        it->second = now_;
    return true;
}

void AutoplayBot::Tick() {
    if (Done()) return;
    GameStateManager* gsm = GameStateManager::instance.get();
    if (!gsm) return;
    if (Shown(gsm->levelCompletedScreen.get())) {
        outcome_ = Outcome::Completed;
    } else if (Shown(gsm->levelFailScreen.get())) {
        outcome_ = Outcome::Failed;
    }
    if (Done()) {
        Release();
        return;
    }
    if (!started_) {
        BeforePlay();
        return;
    }
    ++frames_;
    seconds_ += iron::Time().deltaTime;
    now_ = seconds_;
    if (seconds_ > budget_) {
        outcome_ = Outcome::Timeout;
        Release();
        return;
    }
    if (frames_ == 2) CheckLayout();
    if (still_) return;
    Watch();
    Play();
    if (trace_ && frames_ % 30 == 0) Trace();
}

void AutoplayBot::Trace() {
    GameStateManager* gsm = GameStateManager::instance.get();
    iron::Object* player = gsm ? gsm->player.get() : nullptr;
    if (!player) return;
    glm::vec3 p = BodyOf(player)->Position();
    auto* h = player->GetComponent<Health>();
    CurrentGoal::Kind kind = CurrentGoal::Kind::None;
    iron::Object* goal = CurrentGoal::Target(&kind);
    int alive = 0;
    Health* nearest = nullptr;
    for (Health* e : Health::All()) {
        if (e->isDead || !e->GetObject()->ActiveInHierarchy() || !h || e->team == h->team) continue;
        ++alive;
        if (!nearest ||
            FlatDist(e->GetObject()->Position(), p) < FlatDist(nearest->GetObject()->Position(), p))
            nearest = e;
    }
    char foe[160] = "";
    if (nearest) {
        glm::vec3 q = nearest->GetObject()->Position();
        std::snprintf(foe, sizeof foe, " nearest %s (%.1f, %.1f, %.1f) hp %.0f at %.1f m",
                      nearest->GetObject()->Name().c_str(), q.x, q.y, q.z, nearest->currentHealth,
                      FlatDist(q, p));
    }
    auto* shooter = player->GetComponent<ShooterManager>();
    std::fprintf(
        stderr,
        "autoplay %5.1fs at (%.1f, %.1f, %.1f) hp %.0f goal %s %s path %zu/%zu%s enemies %d "
        "(%zu characters known)%s arrows %d stick (%.2f, %.2f)\n",
        seconds_, p.x, p.y, p.z, h ? h->currentHealth : 0.0f, CurrentGoal::KindName(kind),
        goal ? goal->Path().c_str() : "", pathAt_, path_.size(), unreachable_ ? " unreachable" : "",
        alive, seen_.size(), foe, shooter ? shooter->arrows : -1,
        iron::Input::GetAxis("Horizontal"), iron::Input::GetAxis("Vertical"));
}

void AutoplayBot::CheckLayout() {
    // Whoever the level put down must stand on free ground: not in a wall, not in a tree.
    std::vector<iron::Object*> placed;
    for (Health* h : Health::All())
        if (h->GetObject()->ActiveInHierarchy() && !h->isDead) placed.push_back(h->GetObject());
    for (HorseMount* m : iron::Engine::Get().FindObjectsOfType<HorseMount>())
        if (m->GetObject()->ActiveInHierarchy() && !m->isMounted) placed.push_back(m->GetObject());
    NavGrid::Options opt;
    opt.agentRadius = 0.1f;
    opt.cell = 0.25f;
    for (iron::Object* o : placed) {
        glm::vec3 p = o->Position();
        NavGrid g;
        g.Build({p.x - 2, p.z - 2}, {p.x + 2, p.z + 2}, p.y, opt);
        if (!g.Blocked({p.x, p.z})) continue;
        char buf[256];
        std::snprintf(buf, sizeof buf,
                      "layout: level %d: %s at (%.1f, %.1f) stands inside a solid collider", level_,
                      o->Path().c_str(), p.x, p.z);
        layout_.push_back(buf);
    }
}

void AutoplayBot::BeforePlay() {
    GameStateManager* gsm = GameStateManager::instance.get();
    beforePlay_ += kStep;
    // A player reads the objective for a moment before pressing play.
    if (beforePlay_ < 1.0) return;
    if (Shown(gsm->skipButton.get()) && PressObject(gsm->skipButton.get())) {
        started_ = true;
        double limit = gsm->minutes * 60.0 + gsm->seconds;
        budget_ = gsm->useTimeLimit ? limit + 10.0 : (still_ ? 60.0 : 300.0);
        return;
    }
    // A skippable cut-scene: its skip control, once it shows.
    // (A copy: a skip ends the cut-scene, which leaves the list.)
    std::vector<CutScene*> playing = CutScene::Playing();
    for (CutScene* cut : playing) PressObject(cut->skipControl.get());
    if (beforePlay_ > 60.0) {
        trouble_ = "the objective screen offered no way into the level";
        outcome_ = Outcome::Timeout;
    }
}

void AutoplayBot::Steer(glm::vec3 dir, float speed) {
    GameStateManager* gsm = GameStateManager::instance.get();
    iron::Object* player = gsm ? gsm->player.get() : nullptr;
    dir.y = 0;
    float len = glm::length(dir);
    if (!player || len < 1e-4f || speed <= 0) {
        iron::Input::SetAxis("Horizontal", 0);
        iron::Input::SetAxis("Vertical", 0);
        return;
    }
    dir /= len;
    // A thumb sweeps the stick round at its own pace.
    dir = hand_.Stick(dir, static_cast<float>(kStep));
    // The stick is read relative to the camera, as on the screen.
    glm::vec3 fwd(0, 0, 1);
    const iron::Object* viewer = nullptr;
    if (auto* cam = ThirdPersonCamera::Following(player)) viewer = cam->GetObject();
    if (viewer) {
        fwd = viewer->Forward();
        fwd.y = 0;
        fwd = glm::length(fwd) > 1e-4f ? glm::normalize(fwd) : glm::vec3(0, 0, 1);
    }
    glm::vec3 right(fwd.z, 0, -fwd.x);
    iron::Input::SetAxis("Horizontal", glm::dot(dir, right) * speed);
    iron::Input::SetAxis("Vertical", glm::dot(dir, fwd) * speed);
}

void AutoplayBot::Go(iron::Object* self, glm::vec3 target, float arrive) {
    glm::vec3 pos = self->Position();
    if (FlatDist(pos, target) <= arrive) {
        Steer({0, 0, 0}, 0);
        return;
    }
    // Stuck: hardly moved for a second and a half while trying to. Jump, sidestep, plan again.
    if (now_ - lastMoveCheck_ > 1.5) {
        if (FlatDist(pos, lastPos_) < 0.4f && now_ > wiggleUntil_ + 1.0) {
            Press(&PlayerUIManager::jumpButton, 1.0);
            wiggleUntil_ = now_ + 0.8;
            wiggleSign_ = (rng_() & 1u) ? 1.0f : -1.0f;
            replanAt_ = now_;
        }
        lastPos_ = pos;
        lastMoveCheck_ = now_;
    }
    bool replan = path_.empty() || now_ >= replanAt_ || FlatDist(target, pathGoal_) > 1.5f ||
                  std::abs(pos.y - grid_.FeetY()) > 1.0f;
    if (replan) {
        glm::vec2 lo = glm::min(Flat(pos), Flat(target)) - glm::vec2(30.0f);
        glm::vec2 hi = glm::max(Flat(pos), Flat(target)) + glm::vec2(30.0f);
        grid_.Build(lo, hi, pos.y);
        path_ = grid_.FindPath(Flat(pos), Flat(target));
        unreachable_ = path_.empty();
        pathAt_ = 0;
        pathGoal_ = target;
        replanAt_ = now_ + 1.5;
    }
    glm::vec2 next = Flat(target);
    if (!path_.empty()) {
        while (pathAt_ + 1 < path_.size() && glm::length(path_[pathAt_] - Flat(pos)) < 0.7f)
            ++pathAt_;
        next = path_[pathAt_];
    }
    glm::vec3 dir(next.x - pos.x, 0, next.y - pos.z);
    if (now_ < wiggleUntil_) {
        glm::vec3 side(dir.z, 0, -dir.x);
        dir = side * wiggleSign_ + dir * 0.3f;
    }
    // Slow down on the last metre so as not to overshoot a small volume.
    float d = FlatDist(pos, target);
    Steer(dir, d < 1.5f ? 0.6f : 1.0f);
}

void AutoplayBot::Fight(iron::Object* self, iron::Object* enemy, glm::vec3 at, bool bow) {
    iron::Object* player = GameStateManager::instance->player.get();
    auto* tpc = player->GetComponent<ThirdPersonController>();
    float reach = tpc ? std::max(1.2f, tpc->attackRange * 0.8f) : 1.6f;
    glm::vec3 pos = self->Position();
    float d = FlatDist(pos, at);
    if (!bow) {
        if (d > reach) {
            Go(self, at, reach * 0.9f);
            // No way there (behind a wall or a shut gate): leave it be for a while.
            if (unreachable_) unreachableFoes_.push_back({enemy, now_ + 8.0});
            return;
        }
        // Face the enemy with a light touch on the stick, then strike.
        Steer(at - pos, 0.15f);
        Press(&PlayerUIManager::combatButton, 0.25);
        return;
    }
    // The bow on foot looses along the way the player faces. Loose only when that arrow would
    // strike a raider; else turn onto the target, and when even a straight shot at it would
    // hit a wall first, walk round whatever stands between.
    float speed, gravity;
    ArrowFlight(player, speed, gravity);
    auto* own = player->GetComponent<Health>();
    auto foe = [&](Health* h) { return h && !h->isDead && (!own || h->team != own->team); };
    glm::vec3 fwd = motion::PlanarForward(self);
    glm::vec3 from = pos + glm::vec3(0, 1.45f, 0) + fwd * 0.5f;
    glm::vec3 toward = at - pos;
    toward.y = 0;
    glm::vec3 straight = glm::length(toward) > 1e-4f ? glm::normalize(toward) : fwd;
    glm::vec3 straightFrom = pos + glm::vec3(0, 1.45f, 0) + straight * 0.5f;
    bool clear =
        d < 1.0f || foe(FollowArrow(player, straightFrom, straight, speed, gravity).character);
    if (d > 16.0f || !clear) {
        Go(self, at, clear ? 14.0f : 1.5f);
        return;
    }
    Steer(toward, 0.05f);
    if (foe(FollowArrow(player, from, fwd, speed, gravity).character))
        Press(&PlayerUIManager::combatButton, 0.25);
}

void AutoplayBot::Aim(iron::Object* player) {
    // The bow stand: no stick. Turn the view onto a raider the arrow can reach and loose when on
    // target, leading one that runs and aiming over the drop.
    Steer({0, 0, 0}, 0);
    auto* cam = ThirdPersonCamera::Following(player);
    Health* self = player->GetComponent<Health>();
    if (!cam) return;
    iron::Input::SetAxis("Aim", 1);
    float speed, gravity;
    ArrowFlight(player, speed, gravity);
    glm::vec3 shoulder = player->Position() + glm::vec3(0, 1.45f, 0);
    // Where H stands as far as the player knows (nothing when it is not known to be there).
    auto known = [&](Health* h) -> const Seen* {
        for (const Seen& s : seen_)
            if (s.who.get() == h->GetObject()) return &s;
        return nullptr;
    };
    auto knownAt = [&](Health* h) {
        const Seen* s = known(h);
        return s ? s->at : h->GetObject()->Position();
    };
    // Where to aim for H: its middle where it will be when the arrow gets there, lifted by the
    // drop over that flight.
    auto aimPoint = [&](Health* h) {
        glm::vec3 at = knownAt(h) + glm::vec3(0, 0.9f, 0);
        glm::vec3 v(0.0f);
        for (const Seen& s : seen_)
            if (s.who.get() == h->GetObject()) v = s.velocity;
        float flight = glm::length(at - shoulder) / speed;
        at += glm::vec3(v.x, 0, v.z) * flight;
        flight = glm::length(at - shoulder) / speed;
        at.y += 0.5f * gravity * flight * flight;
        return at;
    };
    // What a shot at H would meet on its way: true when a wall or the ground stops it short.
    auto blocked = [&](Health* h, glm::vec3 dir) {
        glm::vec3 from = shoulder + glm::normalize(glm::vec3(dir.x, 0, dir.z)) * 0.5f;
        float reach = FlatDist(from, knownAt(h)) + 1.0f;
        ArrowEnd end = FollowArrow(player, from, dir, speed, gravity, reach / speed + 0.1f);
        if (end.character) return end.character->team == (self ? self->team : 0);
        return end.stopped && end.flown < FlatDist(from, knownAt(h)) - 0.6f;
    };
    // The target is chosen afresh a few times a second (a look round costs a flight per raider):
    // the nearest one in the open first, one behind cover only while none is.
    Health* best = aimTarget_ ? aimTarget_->GetComponent<Health>() : nullptr;
    if (best && (best->isDead || !best->GetObject()->ActiveInHierarchy() || !known(best)))
        best = nullptr;
    if (!best || now_ >= aimChosenAt_ + 0.25) {
        best = nullptr;
        aimClear_ = false;
        float nearest = 1e9f;
        for (Health* h : Health::All()) {
            if (h->isDead || !h->GetObject()->ActiveInHierarchy() || !known(h)) continue;
            if (self && h->team == self->team) continue;
            float d = FlatDist(knownAt(h), player->Position());
            if (best && aimClear_ && d >= nearest) continue;
            bool clear = !blocked(h, aimPoint(h) - shoulder);
            if ((clear && !aimClear_) || (clear == aimClear_ && d < nearest)) {
                best = h;
                nearest = d;
                aimClear_ = clear;
            }
        }
        aimTarget_ = best ? best->GetObject() : nullptr;
        aimChosenAt_ = now_;
    }
    bool bestClear = aimClear_;
    float bestD = best ? FlatDist(knownAt(best), player->Position()) : 0.0f;
    if (!best) {
        iron::Input::SetAxis("Mouse X", 0);
        iron::Input::SetAxis("Mouse Y", 0);
        // A person who sees nobody looks round for them: the view brought level, then swept.
        if (limits_.screenOnly && Health::All().size() > 1) {
            glm::vec3 look = cam->GetObject()->Forward();
            float pitch = glm::degrees(std::atan2(-look.y, glm::length(glm::vec2(look.x, look.z))));
            float sx = std::max(1.0f, cam->xMouseSensitivity * ThirdPersonCamera::sensitivityScale);
            float sy = std::max(1.0f, cam->yMouseSensitivity * ThirdPersonCamera::sensitivityScale);
            float step = static_cast<float>(kStep);
            float level = hand_.AimStep(3.0f - pitch, step);
            float sweep = 0.5f * limits_.aimTurnRate * step * scanSign_;
            iron::Input::SetAxis("Mouse X", std::clamp(sweep / (sx * step), -1.0f, 1.0f));
            iron::Input::SetAxis("Mouse Y", std::clamp(-level / (sy * step), -1.0f, 1.0f));
            if (now_ >= scanTurnAt_) {
                scanSign_ = -scanSign_;
                scanTurnAt_ = now_ + 4.0;
            }
        }
        return;
    }
    scanTurnAt_ = now_ + 2.0;
    // Turn the view until the shot the bow would loose now (the shooter's own aim, which runs
    // from the shoulder to what the view's middle meets) points where the arrow must go.
    auto* shooter = player->GetComponent<ShooterManager>();
    glm::vec3 from = shooter ? shooter->ShotOrigin() : shoulder;
    glm::vec3 to = aimPoint(best) - from;
    glm::vec3 now = shooter ? shooter->AimDirection() : cam->GetObject()->Forward();
    // Up close a person puts the crosshair (the middle of the view) on the body, and the bow
    // aims from the shoulder at whatever the crosshair meets; further off, where the drop
    // counts, they hold over as they have learnt to.
    if (limits_.screenOnly && bestD < 8.0f) {
        now = cam->GetObject()->Forward();
        to = aimPoint(best) - cam->GetObject()->Position();
    }
    auto yawOf = [](glm::vec3 v) { return glm::degrees(std::atan2(v.x, v.z)); };
    auto pitchOf = [](glm::vec3 v) {
        return glm::degrees(std::atan2(-v.y, glm::length(glm::vec2(v.x, v.z))));
    };
    float dy = std::remainder(yawOf(to) - yawOf(now), 360.0f);
    float dp = pitchOf(to) - pitchOf(now);
    // A person's hand: never quite still on the mark, and no faster than a mouse or a thumb.
    glm::vec2 wander = hand_.Wander(static_cast<float>(kStep));
    float turnX = hand_.AimStep(dy + wander.x, static_cast<float>(kStep));
    float turnY = hand_.AimStep(dp + wander.y, static_cast<float>(kStep));
    float sx = std::max(1.0f, cam->xMouseSensitivity * ThirdPersonCamera::sensitivityScale);
    float sy = std::max(1.0f, cam->yMouseSensitivity * ThirdPersonCamera::sensitivityScale);
    // Full deflection turns sx degrees a second: ask for the rest of the turn in this frame.
    // Dragging up (positive) raises the view.
    float step = static_cast<float>(kStep);
    iron::Input::SetAxis("Mouse X", std::clamp(turnX / (sx * step), -1.0f, 1.0f));
    iron::Input::SetAxis("Mouse Y", std::clamp(-turnY / (sy * step), -1.0f, 1.0f));
    // On target: within the body's width at that distance.
    float tolerance = glm::degrees(std::atan2(0.25f, std::max(1.0f, bestD)));
    // A person looses once the crosshair is on the body, anywhere from its chest to its belt.
    float pitchTolerance =
        limits_.screenOnly ? std::max(1.5f, glm::degrees(std::atan2(0.35f, std::max(1.0f, bestD))))
                           : 1.5f;
    bool onTarget = std::abs(dy) < std::max(0.4f, tolerance) && std::abs(dp) < pitchTolerance;
    if (trace_ && frames_ % 30 == 0)
        std::fprintf(stderr, "autoplay aim at %s%s: yaw off %.1f, pitch off %.1f\n",
                     best->GetObject()->Path().c_str(), bestClear ? "" : " (behind cover)", dy, dp);
    if (onTarget && bestClear && !blocked(best, now)) Press(&PlayerUIManager::combatButton, 0.4);
}

void AutoplayBot::Watch() {
    // How every opponent moves, from one frame to the next (a running raider is led).
    float dt = iron::Time().deltaTime;
    if (dt <= 0) return;
    // What the eyes take in now: everyone, or for a person only what the view and the minimap
    // show; the decisions get it a reaction time later.
    GameStateManager* gsm = GameStateManager::instance.get();
    iron::Object* player = gsm ? gsm->player.get() : nullptr;
    auto* own = player ? player->GetComponent<Health>() : nullptr;
    std::vector<autoplay::Sighting> eyes;
    for (Health* h : Health::All()) {
        if (h->isDead || !h->GetObject()->ActiveInHierarchy()) continue;
        if (limits_.screenOnly && own && h->team != own->team &&
            !autoplay::OnScreenOrMap(player, h->GetObject()))
            continue;
        eyes.push_back({h->GetObject(), h->GetObject()->Position(), false});
    }
    sight_.Observe(now_, std::move(eyes));
    std::vector<Seen> now;
    for (const autoplay::Sighting& k : sight_.Known()) {
        iron::Object* o = k.who.get();
        auto* h = o ? o->GetComponent<Health>() : nullptr;
        // Gone from the scene altogether: nothing left to react to.
        if (!h || !o->ActiveInHierarchy()) continue;
        Seen s;
        s.who = o;
        s.at = k.at;
        for (const Seen& before : seen_)
            if (before.who.get() == o)
                s.velocity = before.velocity * 0.6f + (s.at - before.at) / dt * 0.4f;
        now.push_back(s);
    }
    seen_ = std::move(now);
    if (own && !own->isDead) lowestHealth_ = std::min(lowestHealth_, own->currentHealth);
}

void AutoplayBot::Play() {
    GameStateManager* gsm = GameStateManager::instance.get();
    iron::Object* player = gsm->player.get();
    if (!player) return;
    auto* health = player->GetComponent<Health>();
    if (health && health->isDead) {
        Release();
        return;
    }
    auto* tpc = player->GetComponent<ThirdPersonController>();
    iron::Object* body = BodyOf(player);
    glm::vec3 pos = body->Position();
    bool mounted = tpc && tpc->mountedOn;

    auto* climb = player->GetComponent<ClimbAction>();
    if (climb && climb->isClimbing) {
        iron::Input::SetAxis("Horizontal", 0);
        iron::Input::SetAxis("Vertical", 1);
        return;
    }
    // The bow stand hides the stick: the view is all there is to steer. (In the water the
    // swimming panel's own stick stands in for it.)
    iron::Object* stick = Hud(&PlayerUIManager::joystickButton);
    auto* swim = player->GetComponent<SwimAction>();
    bool swimming = swim && swim->isSwimming;
    if (stick && !Shown(stick) && !mounted && !swimming) {
        Aim(player);
        return;
    }
    iron::Input::SetAxis("Mouse X", 0);
    iron::Input::SetAxis("Mouse Y", 0);
    iron::Input::SetAxis("Aim", 0);

    CurrentGoal::Kind kind = CurrentGoal::Kind::None;
    iron::Object* goal = CurrentGoal::Target(&kind);
    if (!goal) goal = CurrentGoal::Find(pos, &kind);
    if (swimming && goal) {
        Go(body, goal->Position(), 0.3f);
        return;
    }

    // The living opponents in sight of the player, but for those it found no way to lately.
    std::erase_if(unreachableFoes_, [&](const auto& e) { return !e.first || now_ >= e.second; });
    iron::Object* nearest = nullptr;
    glm::vec3 nearestAt(0.0f);
    float nearestD = 1e9f;
    for (const Seen& s : seen_) {
        auto* h = s.who ? s.who->GetComponent<Health>() : nullptr;
        if (!h || h->isDead || !h->GetObject()->ActiveInHierarchy()) continue;
        if (health && h->team == health->team) continue;
        if (std::any_of(unreachableFoes_.begin(), unreachableFoes_.end(),
                        [&](const auto& e) { return e.first.get() == h->GetObject(); }))
            continue;
        float d = FlatDist(s.at, pos);
        if (std::abs(s.at.y - pos.y) > 3.0f) d += 20.0f;
        if (d < nearestD) {
            nearestD = d;
            nearest = h->GetObject();
            nearestAt = s.at;
        }
    }
    PlayerUIManager* ui = PlayerUIManager::instance.get();
    bool bow = ui && ui->currentlyEquipedWeapon == PlayerUIManager::CurrentlyEquipedWeapon::Bow;

    // What this level's HUD offers on foot: a strike button (its own flag, also while the riding
    // panel hides it).
    iron::Object* strike = Hud(&PlayerUIManager::combatButton);
    bool strikesOnFoot = strike && strike->ActiveSelf();
    bool canStrike = !mounted && Shown(strike);
    using Goal = CurrentGoal::Kind;
    bool rideGoal = kind == Goal::Waypoint || kind == Goal::FinishPoint;

    // Horse levels: in the saddle, unless raiders close by are to be fought on foot.
    bool horseLevel = gsm->levelType == LevelType::WarriorWithHorse;
    bool fightHere = strikesOnFoot && nearest && nearestD < 15.0f && !rideGoal;
    if (horseLevel && !mounted && !fightHere) {
        HorseMount* horse = nullptr;
        for (HorseMount* m : iron::Engine::Get().FindObjectsOfType<HorseMount>())
            if (!m->isMounted && m->IsActiveAndEnabled() &&
                (!horse || FlatDist(m->GetObject()->Position(), pos) <
                               FlatDist(horse->GetObject()->Position(), pos)))
                horse = m;
        if (horse && FlatDist(horse->GetObject()->Position(), pos) < 40.0f) {
            float reach = std::max(1.0f, horse->mountDistance * 0.8f);
            if (FlatDist(horse->GetObject()->Position(), pos) <= reach)
                Press(&PlayerUIManager::mountButton, 0.8);
            Go(body, horse->GetObject()->Position(), reach * 0.7f);
            return;
        }
    }
    // Raiders are fought on foot where the level gives a strike: get down when one is close.
    if (mounted && fightHere && nearestD < 8.0f) {
        // The riding panel carries its own dismount control.
        iron::Object* panel = Hud(&PlayerUIManager::horseControl);
        iron::Object* down = panel ? panel->FindChild("DismountButton") : nullptr;
        if (down && PressObject(down)) return;
        Press(&PlayerUIManager::disMountButton, 1.0);
    }
    // A task is taken with the ground around it clear: raiders close by are fought first.
    bool clearFirst = !bow && (kind == Goal::LevelTask || kind == Goal::LevelSecondTask);
    if (canStrike && nearest &&
        (nearestD < (bow ? 14.0f : 7.0f) || !goal || (clearFirst && nearestD < 25.0f))) {
        // Up on a ledge: the way there is the ladder, climbed with the action button.
        if (nearestAt.y - pos.y > 2.0f && !bow) {
            if (iron::Object* ladder = NearestOf<LadderAction>(pos)) {
                Go(body, ladder->Position(), 0.4f);
                if (FlatDist(ladder->Position(), pos) < 1.2f)
                    Press(&PlayerUIManager::actionButton, 1.0);
                return;
            }
        }
        Fight(body, nearest, nearestAt, bow);
        return;
    }
    // Mounted with raiders left and nothing else to do: ride up to them and get down.
    if (mounted && strikesOnFoot && nearest && !goal) {
        Go(body, nearestAt, 6.0f);
        return;
    }
    // No way to strike: keep out of reach, near the companion who does the fighting.
    if (!canStrike && nearest && (!goal || nearestD < 5.0f) && !(mounted && rideGoal)) {
        glm::vec3 away = pos - nearestAt;
        away.y = 0;
        away = glm::length(away) > 0.1f ? glm::normalize(away) : glm::vec3(1, 0, 0);
        glm::vec3 anchor = pos;
        for (CompanionAI* c : iron::Engine::Get().FindObjectsOfType<CompanionAI>()) {
            auto* ch = c->GetComponent<Health>();
            if (ch && !ch->isDead) anchor = c->GetObject()->Position();
        }
        if (nearestD > 12.0f) {
            // Lead the companion towards them, stopping short of their reach.
            Go(body, nearestAt, 10.0f);
        } else {
            Go(body, anchor + away * 7.0f, 1.5f);
        }
        return;
    }
    if (goal) {
        // Barred: a lever, winch or ladder nearby opens the way (the action button shows while
        // the player stands at it).
        if (lever_ && !lever_->ActiveInHierarchy()) lever_ = nullptr;
        if (!lever_ && unreachable_ && now_ >= leverCooldown_) {
            iron::Object* lever = NearestOf<ActionTrigger>(pos);
            if (!lever) lever = NearestOf<LadderAction>(pos);
            if (lever && FlatDist(lever->Position(), pos) < 40.0f) {
                lever_ = lever;
                leverSince_ = now_;
            }
        }
        if (lever_) {
            if (Shown(Hud(&PlayerUIManager::actionButton)) &&
                Press(&PlayerUIManager::actionButton, 1.0)) {
                lever_ = nullptr;
                leverCooldown_ = now_ + 3.0;
                replanAt_ = now_ + 2.5;  // the bar needs a moment to lift
                Steer({0, 0, 0}, 0);
                return;
            }
            if (now_ - leverSince_ > 20.0) {  // it will not work: try the goal again for a while
                lever_ = nullptr;
                leverCooldown_ = now_ + 10.0;
            } else {
                Go(body, lever_->Position(), 0.3f);
                return;
            }
        }
        Go(body, goal->Position(), 0.3f);
        return;
    }
    Steer({0, 0, 0}, 0);
}

std::string AutoplayReport::JsonLine() const {
    char buf[224];
    if (skill == autoplay::Skill::Novice) {
        std::snprintf(buf, sizeof buf,
                      "{\"level\": %d, \"result\": \"%s\", \"seconds\": %.1f, \"frames\": %ld, "
                      "\"skill\": \"%s\", \"lowest_health\": %.0f}",
                      level, result.c_str(), seconds, frames, autoplay::SkillName(skill),
                      lowestHealth);
        return buf;
    }
    std::snprintf(buf, sizeof buf,
                  "{\"level\": %d, \"result\": \"%s\", \"seconds\": %.1f, \"frames\": %ld}", level,
                  result.c_str(), seconds, frames);
    return buf;
}

AutoplayReport PlayLevel(int level, uint64_t seed, bool standStill, autoplay::Skill skill) {
    auto& e = iron::Engine::Get();
    AutoplayBot bot(level, seed, standStill, skill);
    // Loading, the objective screen and the level itself, with a ceiling far above any budget.
    for (long i = 0; i < 30L * 60 * 20 && !bot.Done() && !e.QuitRequested(); ++i) {
        bot.Tick();
        if (bot.Done()) break;
        e.RunFrame(kStep);
    }
    if (!bot.Trouble().empty()) iron::Log::Write("autoplay: " + bot.Trouble());
    for (const std::string& line : bot.Layout()) std::fprintf(stderr, "%s\n", line.c_str());
    AutoplayReport r;
    r.level = level;
    r.result = bot.Done() ? AutoplayBot::Name(bot.Result()) : "timeout";
    r.seconds = bot.Seconds();
    r.frames = bot.Frames();
    r.skill = skill;
    r.lowestHealth = bot.LowestHealth();
    return r;
}
