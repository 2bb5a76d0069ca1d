/*
 * Draws the fight feedback over the gameplay screen from widget pools that are built once and
 * reused. Blows and the player's damage arrive through subscriptions that only record a position,
 * a time or a text; Update then places, fades and hides the widgets from those records. Each frame
 * it first follows the current player's Health and picks the target, because the ring and the bars
 * depend on both. Positions in the world pass through one projection onto the reference screen,
 * whose origin is the centre.
 */
#include "game/gameplay/hud/CombatHud.h"

#include <algorithm>
#include <cmath>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Registrar.h"
#include "engine/Registry.h"
#include "engine/store/Prefs.h"
#include "game/levelflow/GameStateManager.h"
#include "kits/base/Feedback.h"
#include "kits/base/Health.h"
#include "kits/base/Targeting.h"
#include "kits/character/ThirdPersonController.h"
#include "kits/render/Camera.h"
#include "kits/render/MeshRenderer.h"

namespace {

// Pool sizes: an eleventh enemy that qualifies gets no bar, and a ninth number takes over the
// oldest one's slot. The lifetimes below are in seconds.
constexpr int kBars = 10;
constexpr int kNumbers = 8;
constexpr double kNumberLife = 0.8;
constexpr double kMarkerLife = 1.0;
constexpr double kFlashLife = 0.3;

// Anchors and pivot sit at the centre, so a widget's rect position is an offset from the middle of
// its parent, the same origin ToScreen uses.
iron::Object* Widget(const std::string& name, iron::Object* parent, glm::vec2 size) {
    iron::Object* o = iron::Engine::Get().CreateObject(name, parent);
    o->rect = iron::RectLayout{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size};
    return o;
}

iron::Image* Picture(iron::Object* o, const char* sprite, glm::vec4 color) {
    auto* image = o->AddComponent<iron::Image>();
    image->sprite = sprite;
    image->color = color;
    image->raycastTarget = false;
    return image;
}

}  // namespace

// Projects by hand onto the camera's axes: the offset along right or up, divided by half the
// view's extent at that depth, gives -1 to 1 across the picture. With a 90 degree view, a point 10
// ahead and 5 up gives y = 0.5, so 180. Points outside the picture still return true, so callers
// clip for themselves.
bool CombatHud::ToScreen(const glm::vec3& world, glm::vec2& out) {
    Camera* cam = Camera::Main();
    if (!cam) return false;
    const iron::Object* eye = cam->GetObject();
    glm::vec3 to = world - eye->Position();
    glm::vec3 fwd = eye->Forward(), up = eye->Up();
    glm::vec3 right = glm::normalize(glm::cross(up, fwd));
    float z = glm::dot(to, fwd);
    // Must come before the divisions by z below. It leaves the output untouched, so a caller may
    // read it only after true.
    if (z <= cam->nearClip) return false;
    glm::ivec2 px = iron::ImmediateGui::ScreenPixels();
    float aspect = px.y > 0 ? static_cast<float>(px.x) / static_cast<float>(px.y) : 16.0f / 9.0f;
    float halfV = std::tan(glm::radians(cam->fieldOfView * 0.5f));
    // The picture's right is the camera's own +x.
    float x = glm::dot(to, right) / (z * halfV * aspect);
    float y = glm::dot(to, up) / (z * halfV);
    out = glm::vec2(x * 640.0f, y * 360.0f);
    return true;
}

iron::Object* CombatHud::Player() const {
    return GameStateManager::instance ? GameStateManager::instance->player.get() : nullptr;
}

void CombatHud::Start() {
    // A stored choice wins over the value set in content; without one the content's value stands.
    if (iron::Prefs::HasKey(kDamageNumbersKey))
        damageNumbers = iron::Prefs::GetInt(kDamageNumbersKey) != 0;
    // Set without notifying, so that showing the stored value does not count as a flip of the
    // switch.
    if (damageNumbersToggle) damageNumbersToggle->SetIsOnWithoutNotify(damageNumbers);
    Build();
}

void CombatHud::DamageNumbersChanged() {
    if (damageNumbersToggle) damageNumbers = damageNumbersToggle->isOn;
    iron::Prefs::SetInt(kDamageNumbersKey, damageNumbers ? 1 : 0);
    // Hides the numbers already in flight at once, without waiting for the next PlaceNumbers.
    if (!damageNumbers)
        for (Number& n : numbers_)
            if (n.root) n.root->SetActive(false);
}

// Runs once, from Start or from the first Update, whichever comes first. Every widget starts
// inactive and is switched on by its own Place or Warn step.
void CombatHud::Build() {
    if (built_) return;
    built_ = true;
    iron::Object* self = GetObject();
    // The vignette first, under everything else of the fight.
    iron::Object* v = iron::Engine::Get().CreateObject("LowHealth", self);
    v->rect = iron::RectLayout{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}};
    vignetteImage_ = Picture(v, "vignette", glm::vec4(0.75f, 0.05f, 0.05f, 0));
    v->SetActive(false);
    vignette_ = v;
    for (int i = 0; i < kBars; ++i) {
        iron::Object* root = Widget("EnemyBar", self, {70, 10});
        Picture(root, "white", glm::vec4(0.08f, 0.06f, 0.05f, 0.8f));
        iron::Object* f = Widget("Fill", root, {66, 6});
        iron::Image* fill = Picture(f, "white", glm::vec4(0.86f, 0.2f, 0.16f, 1));
        fill->fillMethod = iron::Image::FillMethod::Horizontal;
        root->SetActive(false);
        bars_.push_back({root, fill});
    }
    for (int i = 0; i < kNumbers; ++i) {
        iron::Object* root = Widget("DamageNumber", self, {120, 40});
        auto* t = root->AddComponent<iron::Text>();
        t->fontSize = 26;
        t->bold = true;
        t->wrap = false;
        root->SetActive(false);
        // A birth time far in the past marks the slot as free: its age is beyond kNumberLife, so
        // it stays hidden, and OnBlow finds it as the oldest.
        numbers_.push_back({root, t, glm::vec3(0), -1e9});
    }
    iron::Object* m = Widget("HitMarker", self, {72, 72});
    markerImage_ = Picture(m, "arrow_up", glm::vec4(0.95f, 0.2f, 0.15f, 1));
    m->SetActive(false);
    marker_ = m;
}

void CombatHud::OnEnable() {
    // The callback holds a Ref and tests it on each call instead of relying on a bare this.
    iron::Ref<CombatHud> me(this);
    blowToken_ = combat::OnBlow().Subscribe([me](const combat::Blow& b) {
        if (me) me->OnBlow(b);
    });
}

void CombatHud::OnDisable() {
    if (blowToken_) combat::OnBlow().Unsubscribe(blowToken_);
    blowToken_ = 0;
    if (watched_ && hurtToken_) watched_->onDamaged.Unsubscribe(hurtToken_);
    // Forgetting the watched Health makes the next Update see a change and subscribe again after
    // the HUD is re-enabled.
    watched_ = nullptr;
    hurtToken_ = 0;
}

// Only blows the player lands get a number. The built_ test also guards the front() below, since
// the pool is empty until Build has run.
void CombatHud::OnBlow(const combat::Blow& b) {
    iron::Object* player = Player();
    if (!player || b.attacker != player || !damageNumbers || !built_) return;
    // The oldest number makes way for the newest.
    Number* slot = &numbers_.front();
    for (Number& n : numbers_)
        if (n.born < slot->born) slot = &n;
    slot->at = b.at + glm::vec3(0, 0.5f, 0);
    slot->born = iron::Time().time;
    bool blocked = b.outcome == combat::Outcome::Blocked;
    // Rounded to the nearest whole number, halves away from zero: 12.5 shows as 13.
    slot->text->text =
        blocked ? "blocked" : std::to_string(static_cast<int>(std::lround(b.damage)));
    slot->text->color = blocked ? glm::vec4(0.75f, 0.8f, 0.85f, 1) : glm::vec4(1, 0.92f, 0.55f, 1);
    slot->text->fontSize = blocked ? 22 : 28;
}

// Records times only; Update, PlaceMarker and the fades read them. The attacker's position is
// copied, so the marker keeps pointing to where the blow came from even if the attacker moves on.
// With no known attacker the bar still flashes and the camera still shakes.
void CombatHud::OnPlayerHurt(Health& h, float) {
    double now = iron::Time().time;
    flashUntil_ = now + kFlashLife;
    if (h.lastAttacker) {
        markerFrom_ = h.lastAttacker->Position();
        markerUntil_ = now + kMarkerLife;
    }
    combat::ShakeCamera(0.12f);
}

void CombatHud::Update() {
    if (!built_) Build();
    iron::Object* player = Player();
    auto* health = player ? player->GetComponent<Health>() : nullptr;
    // The player or its Health can change or vanish between frames, so the subscription moves
    // along with it: the old one is dropped before the new one is taken.
    if (health != watched_.get()) {
        if (watched_ && hurtToken_) watched_->onDamaged.Unsubscribe(hurtToken_);
        watched_ = health;
        hurtToken_ = 0;
        if (health) {
            iron::Ref<CombatHud> me(this);
            hurtToken_ = health->onDamaged.Subscribe([me](Health& h, float a) {
                if (me) me->OnPlayerHurt(h, a);
            });
        }
    }
    bool locked = false;
    if (followPlayerTarget && player) {
        iron::Object* lock = combat::LockedTarget(player);
        locked = lock != nullptr;
        iron::Object* chosen = lock;
        // Without a lock, the last attack target serves while it is alive, active and less than 6
        // away. Otherwise the target is cleared.
        if (!chosen)
            if (auto* tpc = player->GetComponent<ThirdPersonController>())
                if (iron::Object* t = tpc->attackTarget.get()) {
                    auto* th = t->GetComponent<Health>();
                    if (th && !th->isDead && t->ActiveInHierarchy() &&
                        glm::length(t->Position() - player->Position()) < 6.0f)
                        chosen = t;
                }
        target = chosen;
    }
    PlaceRing(locked);
    PlaceBars();
    PlaceNumbers();
    PlaceMarker();
    // No Health, or a maximum of zero, counts as full health, and a dead player is passed on as
    // full too, so the warning stays off in these cases.
    float share = health && health->maxHealth > 0 ? health->currentHealth / health->maxHealth : 1;
    Warn(health && !health->isDead ? share : 1.0f);
    // The player's bar flashes bright on a loss.
    if (healthFill) {
        // The negative red is a mark for "not read yet". The resting colour is taken once, before
        // the first mix, so a flash never becomes the colour the bar returns to.
        if (fillColor_.r < 0) fillColor_ = healthFill->color;
        double now = iron::Time().time;
        float f = flashUntil_ > now ? static_cast<float>((flashUntil_ - now) / kFlashLife) : 0.0f;
        healthFill->color = glm::mix(fillColor_, glm::vec4(1, 1, 1, fillColor_.a), f * 0.8f);
    }
}

// Hands out bars in the order of Health::All(), not by distance, to living, active enemies of
// another team that are hurt or targeted. The range applies to the target as well.
void CombatHud::PlaceBars() {
    iron::Object* player = Player();
    auto* own = player ? player->GetComponent<Health>() : nullptr;
    size_t used = 0;
    if (own) {
        for (Health* h : Health::All()) {
            if (used >= bars_.size()) break;
            if (h->isDead || h->team == own->team || !h->GetObject()->ActiveInHierarchy()) continue;
            bool targeted = target && target.get() == h->GetObject();
            bool hurt = h->currentHealth < h->maxHealth - 1e-3f;
            if (!hurt && !targeted) continue;
            glm::vec3 at = h->GetObject()->Position();
            if (glm::length(at - player->Position()) > barRange) continue;
            glm::vec2 s;
            if (!ToScreen(at + glm::vec3(0, 2.25f, 0), s)) continue;
            // The limits lie 20 beyond the half screen of 640 by 360, so a bar slides past the
            // edge before it disappears.
            if (std::abs(s.x) > 660 || std::abs(s.y) > 380) continue;
            // A bar is taken only after every test has passed, so the used ones stay packed at the
            // front and the loop below can hide the rest.
            Bar& bar = bars_[used++];
            bar.root->rect->pos = s;
            bar.fill->SetFillAmount(h->maxHealth > 0 ? h->currentHealth / h->maxHealth : 0);
            if (!bar.root->ActiveSelf()) bar.root->SetActive(true);
        }
    }
    for (size_t i = used; i < bars_.size(); ++i)
        if (bars_[i].root->ActiveSelf()) bars_[i].root->SetActive(false);
}

void CombatHud::PlaceNumbers() {
    double now = iron::Time().time;
    for (Number& n : numbers_) {
        double age = now - n.born;
        glm::vec2 s;
        // ToScreen comes last, so the position is set whenever show is true. The number climbs 1.2
        // a second from where the blow struck.
        bool show = damageNumbers && age >= 0 && age < kNumberLife &&
                    ToScreen(n.at + glm::vec3(0, static_cast<float>(age) * 1.2f, 0), s);
        if (show) {
            n.root->rect->pos = s;
            // Opaque until the last 0.3 s, then fading: at age 0.65 the alpha is 0.15 / 0.3 = 0.5.
            n.text->color.a = static_cast<float>(std::min(1.0, (kNumberLife - age) / 0.3));
        }
        if (n.root->ActiveSelf() != show) n.root->SetActive(show);
    }
}

// The direction is worked out anew each frame, so the marker swings round as the camera or the
// player turns.
void CombatHud::PlaceMarker() {
    double now = iron::Time().time;
    Camera* cam = Camera::Main();
    bool show = now < markerUntil_ && cam;
    if (show) {
        // Which way the blow came from, seen from above in the camera's frame: ahead is up.
        const iron::Object* eye = cam->GetObject();
        glm::vec3 fwd = eye->Forward();
        fwd.y = 0;
        // A camera looking straight up or down has no heading on the ground; world +z stands in,
        // which avoids normalizing a zero vector.
        fwd = glm::length(fwd) > 1e-4f ? glm::normalize(fwd) : glm::vec3(0, 0, 1);
        glm::vec3 right(fwd.z, 0, -fwd.x);
        iron::Object* player = Player();
        glm::vec3 to = markerFrom_ - (player ? player->Position() : eye->Position());
        glm::vec2 d(glm::dot(to, right), glm::dot(to, fwd));
        // An attacker on the same spot has no direction either, and is shown as ahead.
        if (glm::length(d) < 1e-3f) d = {0, 1};
        markerDir_ = glm::normalize(d);
        // On the edge of an ellipse inside the screen, the arrow of the nearest of four ways.
        marker_->rect->pos = glm::vec2(markerDir_.x * 560.0f, markerDir_.y * 290.0f);
        // The larger component picks the arrow, and a tie goes to up or down. For a direction of
        // (0.8, 0.6) the marker sits at (448, 174) with the right arrow.
        const char* sprite = std::abs(markerDir_.x) > std::abs(markerDir_.y)
                                 ? (markerDir_.x > 0 ? "arrow_right" : "arrow_left")
                                 : (markerDir_.y > 0 ? "arrow_up" : "arrow_down");
        markerImage_->sprite = sprite;
        markerImage_->color.a = static_cast<float>(std::min(1.0, (markerUntil_ - now) / 0.4));
    }
    if (marker_->ActiveSelf() != show) marker_->SetActive(show);
}

void CombatHud::Warn(float share) {
    bool low = share < lowHealthShare;
    double now = iron::Time().time;
    if (low) {
        // Deeper and quicker the closer to death.
        float depth = 1.0f - share / lowHealthShare;
        float pulse = 0.5f + 0.5f * static_cast<float>(std::sin(now * (5.0 + 4.0 * depth)));
        vignetteImage_->color.a = 0.35f + 0.35f * depth + 0.15f * pulse;
        if (now >= nextBeat_) {
            iron::Object* player = Player();
            if (player) iron::AudioSource::PlayClipAtPoint("heartbeat", player->Position(), 0.8f);
            nextBeat_ = now + 1.0 - 0.4 * depth;
        }
    }
    if (vignette_->ActiveSelf() != low) vignette_->SetActive(low);
}

void CombatHud::PlaceRing(bool locked) {
    iron::Object* t = target.get();
    auto* th = t ? t->GetComponent<Health>() : nullptr;
    bool show = th && !th->isDead && t->ActiveInHierarchy();
    // Created when a target first needs it and reused from then on. It has no parent given, unlike
    // the widgets, because it lies in the world and not on the screen.
    if (!ring_ && show) {
        // A flat ring on the ground round the target's feet, drawn without light so it reads on
        // grass and stone alike.
        iron::Object* r = iron::Engine::Get().CreateObject("TargetMarker");
        auto* mesh = r->AddComponent<MeshRenderer>();
        mesh->mesh = "cylinder";
        mesh->unlit = true;
        ring_ = r;
    }
    if (!ring_) return;
    if (show) {
        ring_->SetPosition(t->Position() + glm::vec3(0, 0.03f, 0));
        // A locked ring breathes between 1.09 and 1.21 in size; an unlocked one stays at 0.95.
        float pulse = locked ? 0.06f * static_cast<float>(std::sin(iron::Time().time * 6.0)) : 0;
        float size = (locked ? 1.15f : 0.95f) + pulse;
        ring_->localScale = glm::vec3(size, 0.02f, size);
        if (auto* mesh = ring_->GetComponent<MeshRenderer>())
            mesh->color =
                locked ? glm::vec4(1.0f, 0.78f, 0.2f, 0.85f) : glm::vec4(1.0f, 1.0f, 1.0f, 0.55f);
    }
    if (ring_->ActiveSelf() != show) ring_->SetActive(show);
}

// Counts by activity in the hierarchy, so bars under a hidden gameplay screen are not counted.
int CombatHud::ShownBars() const {
    int n = 0;
    for (const Bar& b : bars_)
        if (b.root && b.root->ActiveInHierarchy()) ++n;
    return n;
}

int CombatHud::ShownNumbers() const {
    int n = 0;
    for (const Number& x : numbers_)
        if (x.root && x.root->ActiveInHierarchy()) ++n;
    return n;
}

bool CombatHud::LowHealthWarning() const {
    // The null test makes this false before Build has run.
    return vignette_ && vignette_->ActiveInHierarchy();
}

bool CombatHud::HitMarkerShown() const {
    return marker_ && marker_->ActiveInHierarchy();
}

namespace {
// The operation is registered alongside the fields so that content can bind the pause screen's
// switch to it.
void RegisterCombatHud() {
    using C = CombatHud;
    iron::Registry::Get()
        .Class<C>("CombatHud")
        .Field("damageNumbers", &C::damageNumbers)
        .Field("lowHealthShare", &C::lowHealthShare)
        .Field("barRange", &C::barRange)
        .Field("damageNumbersToggle", &C::damageNumbersToggle)
        .Field("healthFill", &C::healthFill)
        .Field("target", &C::target)
        .Field("followPlayerTarget", &C::followPlayerTarget)
        .Op("DamageNumbersChanged", &C::DamageNumbersChanged);
}
}  // namespace
IRON_REGISTER_CLASSES(RegisterCombatHud);
