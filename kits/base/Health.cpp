/*
 * Keeps a character's hit points and carries it from a wound to its removal. Damage passes through
 * TakeDamage, which lowers the points and tells listeners before deciding on death; Kill goes
 * straight to Die, so both end in the same sequence of notifications. isDead is the gate: once
 * set, further damage, healing and killing do nothing. Enabled components stand in one shared
 * list, which the search for opponents walks.
 */
#include "kits/base/Health.h"

#include <algorithm>
#include <glm/gtc/quaternion.hpp>

#include "engine/Address.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Physics.h"
#include "engine/Registrar.h"
#include "engine/Registry.h"
#include "engine/automation/Console.h"
#include "kits/base/Feedback.h"
#include "kits/tween/Tween.h"

iron::Event<Health&> Health::onAnyDeath;

namespace {
// Built on first use, so it exists however early the first Health is enabled. It holds bare
// pointers, so OnDisable must take each one out before its component goes.
std::vector<Health*>& LiveHealths() {
    static std::vector<Health*> v;
    return v;
}
}  // namespace

bool Health::Alive(const iron::Object* o) {
    auto* h = o->GetComponent<Health>();
    return !h || !h->isDead;
}

const std::vector<Health*>& Health::All() {
    return LiveHealths();
}

Health* Health::NearestOpponent(int ownTeam, const glm::vec3& pos, float range,
                                const iron::Object* except) {
    Health* best = nullptr;
    // Starting at range builds the limit into the comparison: one exactly at range still counts,
    // and of two equally near the later in the list wins.
    float bestDist = range;
    for (Health* h : LiveHealths()) {
        if (h->isDead || h->team == ownTeam || h->GetObject() == except) continue;
        float d = glm::length(h->GetObject()->Position() - pos);
        if (d <= bestDist) {
            best = h;
            bestDist = d;
        }
    }
    return best;
}

void Health::Awake() {
    // With a maxHealth of 100, -1 becomes 100 and so does 150; a value from 0 to 100 is kept.
    if (currentHealth < 0 || currentHealth > maxHealth) currentHealth = maxHealth;
}

void Health::OnEnable() {
    LiveHealths().push_back(this);
}

void Health::OnDisable() {
    auto& v = LiveHealths();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void Health::TakeDamage(float amount) {
    if (isDead || amount <= 0) return;
    currentHealth = std::max(0.0f, currentHealth - amount);
    lastHitTime = iron::Time().time;
    // A listener may destroy, kill or heal this character, so its existence, points and isDead are
    // checked anew before Die. With 20 points left, a hit of 30 leaves 0, yet listeners are told
    // 30.
    iron::Ref<Health> alive(this);
    onDamaged.Raise(*this, amount);
    if (alive && currentHealth <= 0 && !isDead) Die();
}

void Health::TakeDamageFrom(float amount, iron::Object* attacker) {
    if (isDead || amount <= 0) return;
    // Stored before the damage, so listeners to the hit and the death already see who struck.
    lastAttacker = attacker;
    TakeDamage(amount);
}

void Health::Heal(float amount) {
    if (isDead || amount <= 0) return;
    currentHealth = std::min(maxHealth, currentHealth + amount);
}

bool Health::Kill() {
    if (isDead) return false;
    currentHealth = 0;
    Die();
    return true;
}

void Health::Die() {
    // Set before the listeners run, so damage or a Kill from inside one returns at once and the
    // death is raised once.
    isDead = true;
    iron::Object* self = GetObject();
    // The body drops where it stood, no longer solid (its map icon hears of the death and goes).
    for (auto& c : self->Components())
        if (auto* col = dynamic_cast<iron::Collider*>(c.get()); col && !col->isTrigger)
            col->SetEnabled(false);
    // It tips over sideways about its feet over a moment, so the player sees the blow land.
    auto* fall = self->AddComponent<Tween>();
    fall->moveBy = glm::vec3(0);
    fall->rotateBy = glm::vec3(0, 0, 90);
    fall->duration = 0.6f;
    fall->Play();
    iron::AudioSource::PlayClipAtPoint("death", self->Position(), 0.9f);
    // Each stage below can destroy the component, so the reference is tested again before the next
    // one touches a member.
    iron::Ref<Health> alive(this);
    onDead.Raise(*this);
    if (alive) onAnyDeath.Raise(*this);
    if (alive) iron::InvokeActions(onDeath);
    if (alive && removeAfter > 0) {
        // A body that is taken away fades out first, once it lies still.
        if (!GetComponent<HitReaction>()) GetObject()->AddComponent<HitReaction>();
        Invoke("RemoveBody", removeAfter, [this] { GetObject()->SetActive(false); });
    }
}

namespace {

// `kill ADDR`: the character there dies as if its last hit point were gone, so its death
// notifications run exactly as in play.
std::string KillCommand(const iron::Console::Line& line) {
    std::string address = line.words.empty() ? "" : line.words[0];
    std::string error;
    iron::Object* o = iron::ResolveAddress(address, &error);
    if (!o) return "error: " + error;
    auto* health = o->GetComponent<Health>();
    if (!health) return "error: " + address + " is not a character";
    if (!health->Kill()) return "error: " + address + " is already dead";
    return "ok";
}

void RegisterHealth() {
    iron::Registry::Get()
        .Class<Health>("Health")
        .Field("maxHealth", &Health::maxHealth, iron::must::Positive{})
        .Field("currentHealth", &Health::currentHealth)
        .Field("team", &Health::team)
        .Field("isDead", &Health::isDead)
        .Field("removeAfter", &Health::removeAfter)
        .Field("onDeath", &Health::onDeath)
        .Field("lastAttacker", &Health::lastAttacker)
        .Op("TakeDamage", &Health::TakeDamage)
        .Op("Heal", &Health::Heal)
        .Op("Kill", &Health::Kill);
    iron::Console::AddCommand("kill", KillCommand, "kill ADDR");
}

}  // namespace
IRON_REGISTER_CLASSES(RegisterHealth);
