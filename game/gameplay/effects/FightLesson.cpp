/*
 * Walks the player through a list of fight tips, moving on when the player does what a step asks
 * or when its time runs out. While step is negative, Update watches for a living enemy to come
 * near and then shows step 0. After that OnBlow marks blow and block steps as done, Update marks
 * lock steps, and Update alone moves to the next step through Show. The length of touch sets the
 * number of steps; the other lists are matched to it by index and may be shorter.
 */
#include "game/gameplay/effects/FightLesson.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Registrar.h"
#include "engine/Registry.h"
#include "game/levelflow/GameStateManager.h"
#include "game/widgets/DeviceTip.h"
#include "kits/base/Feedback.h"
#include "kits/base/Health.h"
#include "kits/base/Motion.h"
#include "kits/base/Targeting.h"

namespace {
iron::Object* LessonPlayer() {
    return GameStateManager::instance ? GameStateManager::instance->player.get() : nullptr;
}
}  // namespace

void FightLesson::OnEnable() {
    // The handler holds a Ref and tests it, so a blow reported after this component is gone is
    // ignored.
    iron::Ref<FightLesson> me(this);
    blowToken_ = combat::OnBlow().Subscribe([me](const combat::Blow& b) {
        if (me) me->OnBlow(b);
    });
    // A lesson already under way keeps its panel when the component is enabled again.
    if (panel && step < 0) panel->SetActive(false);
}

void FightLesson::OnDisable() {
    if (blowToken_) combat::OnBlow().Unsubscribe(blowToken_);
    blowToken_ = 0;
}

// Clearing done_ and restarting the clock keeps a deed from the previous step from finishing this
// one. An index past the last tip hides the panel but is still stored in step, and that makes
// Update and OnBlow return early from then on: the lesson is over.
void FightLesson::Show(int index) {
    step = index;
    done_ = false;
    shownAt_ = iron::Time().time;
    bool any = index >= 0 && static_cast<size_t>(index) < touch.size();
    if (any && tip) {
        // A list too short for this step gives an empty text, which also clears the previous
        // step's tip.
        auto at = [index](const std::vector<std::string>& v) {
            return static_cast<size_t>(index) < v.size() ? v[static_cast<size_t>(index)]
                                                         : std::string();
        };
        tip->touch = at(touch);
        tip->keyboard = at(keyboard);
        tip->gamepad = at(gamepad);
    }
    if (panel) panel->SetActive(any);
}

void FightLesson::OnBlow(const combat::Blow& b) {
    iron::Object* player = LessonPlayer();
    if (!player || step < 0 || static_cast<size_t>(step) >= touch.size()) return;
    // A step with no entry gets an empty string here, which matches neither deed; Update treats
    // the same step as a timed one.
    const std::string& want =
        static_cast<size_t>(step) < waitFor.size() ? waitFor[static_cast<size_t>(step)] : "";
    if (want == "blow" && b.attacker == player) done_ = true;
    // The player must be the victim and the outcome Blocked, so a blow that gets through does not
    // count.
    if (want == "block" && b.victim && b.victim->GetObject() == player &&
        b.outcome == combat::Outcome::Blocked)
        done_ = true;
}

void FightLesson::Update() {
    iron::Object* player = LessonPlayer();
    // A negative step is compared as 0, so before the start this stops just when there are no tips
    // at all.
    if (!player || static_cast<size_t>(std::max(step, 0)) >= touch.size()) return;
    auto* own = player->GetComponent<Health>();
    if (step < 0) {
        if (panel && panel->ActiveSelf()) panel->SetActive(false);
        // The lesson starts when the first raider comes near.
        for (Health* h : Health::All()) {
            // Without a Health on the player there is no team to compare, so no one counts as an
            // enemy and the lesson does not start.
            if (h->isDead || !own || h->team == own->team || !h->GetObject()->ActiveInHierarchy())
                continue;
            if (motion::FlatDistance(h->GetObject()->Position(), player->Position()) <=
                startDistance) {
                Show(0);
                break;
            }
        }
        return;
    }
    size_t i = static_cast<size_t>(step);
    // Missing entries fall back to a timed step of five seconds.
    const std::string want = i < waitFor.size() ? waitFor[i] : "time";
    float limit = i < seconds.size() ? seconds[i] : 5.0f;
    double shown = iron::Time().time - shownAt_;
    // A lock is a lasting state, so it is polled here, while blows arrive as events.
    if (want == "lock" && combat::LockedTarget(player)) done_ = true;
    // A step that waits for the player gives way in the end all the same (a blow that never
    // comes should not leave the panel over the fight for good), a short moment after it is done.
    bool over = want == "time" ? shown >= limit : (done_ && shown >= 0.8) || shown >= limit;
    // The 0.8 counts from when the step appeared. With a limit of 5, a blow at 0.3 moves on at
    // 0.8, a blow at 3.0 on the next update, and no blow at 5.
    if (over) Show(step + 1);
}

namespace {
void RegisterFightLesson() {
    using F = FightLesson;
    iron::Registry::Get()
        .Class<F>("FightLesson")
        .Field("panel", &F::panel)
        .Field("tip", &F::tip)
        .Field("touch", &F::touch)
        .Field("keyboard", &F::keyboard)
        .Field("gamepad", &F::gamepad)
        .Field("waitFor", &F::waitFor)
        .Field("seconds", &F::seconds)
        .Field("startDistance", &F::startDistance)
        .Field("step", &F::step);
}
}  // namespace
IRON_REGISTER_CLASSES(RegisterFightLesson);
