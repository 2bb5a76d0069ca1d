/*
 * Measures a run while it is played and writes the figures, marks and stars once the results
 * screen opens. Two event subscriptions feed it: the game start resets the counters, and deaths
 * raise the enemy count. Update keeps the clock and watches the screen; on opening, ShowResults
 * takes the player's health, scores the run against the current level's marks and stores the stars
 * if they beat the saved ones. The component has to be awake before the game start event, or the
 * clock has no starting point.
 */
#include "game/levelflow/LevelResults.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Registrar.h"
#include "engine/Registry.h"
#include "game/levelflow/GameStateManager.h"
#include "game/levelflow/LevelManager.h"
#include "game/levelflow/LevelStars.h"
#include "game/progress/PlayerPrefsManager.h"
#include "kits/base/Health.h"

namespace {
void Say(const iron::Ref<iron::Text>& t, const std::string& s) {
    if (t) t->SetText(s);
}
void Tint(const iron::Ref<iron::Text>& t, glm::vec4 c) {
    if (t) t->color = c;
}
}  // namespace

void LevelResults::Awake() {
    // The callbacks hold a reference they can test, not a bare this, so a call after the component
    // is gone does nothing.
    iron::Ref<LevelResults> self(this);
    startToken_ = GameStateManager::onGameStart.Subscribe([self] {
        if (!self) return;
        self->startedAt_ = iron::Time().time;
        self->runSeconds = 0;
        self->enemiesDefeated = 0;
        self->shown_ = false;
    });
    deathToken_ = Health::onAnyDeath.Subscribe([self](Health& h) {
        // Raiders that fall while the mission runs, by anyone's hand (a companion's too).
        if (self && h.team != 0 && GameStateManager::isGameRunning) ++self->enemiesDefeated;
    });
}

void LevelResults::OnDestroy() {
    // Both events are static and do not belong to this component, so its handlers must be taken
    // out by the tokens kept from Awake.
    GameStateManager::onGameStart.Unsubscribe(startToken_);
    Health::onAnyDeath.Unsubscribe(deathToken_);
}

void LevelResults::Update() {
    // startedAt_ is -1 until the first game start, which keeps the clock at 0 until then. The time
    // is the difference from the start, not a sum of frames, and runSeconds holds its last value
    // once a condition fails.
    GameStateManager* flow = GameStateManager::instance.get();
    // The clock of the run stops when the mission ends (the countdown's stop), not when the
    // screen comes up seconds later.
    if (flow && startedAt_ >= 0 && GameStateManager::isGameRunning && flow->timeCheck)
        runSeconds = static_cast<float>(iron::Time().time - startedAt_);
    bool open = screen && screen->ActiveInHierarchy();
    // shown_ makes this run once per opening; without it the texts and the saved stars would be
    // handled again every frame. Hiding the screen arms it for the next opening.
    if (open && !shown_) ShowResults();
    if (!open) shown_ = false;
}

void LevelResults::ShowResults() {
    shown_ = true;
    GameStateManager* flow = GameStateManager::instance.get();
    iron::Object* player = flow ? flow->player.get() : nullptr;
    Health* health = player ? player->GetComponent<Health>() : nullptr;
    // No player, no Health or a maximum of 0 all count as nothing left, which also avoids a
    // division by zero. 30 of 120 points gives 0.25, shown as 25%.
    healthLeft = health && health->maxHealth > 0
                     ? std::clamp(health->currentHealth / health->maxHealth, 0.0f, 1.0f)
                     : 0.0f;
    // Without an active level the defaults of Marks stay in force: 60 seconds, 0 enemies and half
    // the health. The prefix stars:: means the namespace although the class has a member stars,
    // because lookup before :: passes over data members.
    stars::Marks marks;
    if (LevelManager* level = flow ? flow->currentActiveLevel.get() : nullptr) {
        marks.seconds = level->starSeconds;
        marks.enemies = level->starEnemies;
        marks.health = level->starHealth;
    }
    stars::Run run{runSeconds, enemiesDefeated, healthLeft};
    stars::Reached reached = stars::Check(run, marks);
    // With marks of 60 s, 5 enemies and 0.5 health, a run of 50 s, 3 enemies and 0.8 health
    // reaches two marks and earns two stars. A run that reaches none still gets one.
    runStars = stars::For(run, marks);

    // Clock rounds up, so 60.3 s reads 1:01 and does not look like a reached goal of 1:00.
    Say(timeText, stars::Clock(runSeconds));
    Say(enemiesText, std::to_string(enemiesDefeated));
    Say(healthText, std::to_string(static_cast<int>(std::lround(healthLeft * 100))) + "%");
    Say(timeMark, "time, goal " + stars::Clock(marks.seconds));
    Say(enemiesMark, "defeated, goal " + std::to_string(marks.enemies));
    Say(healthMark,
        "health, goal " + std::to_string(static_cast<int>(std::lround(marks.health * 100))) + "%");
    Tint(timeMark, reached.time ? markReachedColor : markMissedColor);
    Tint(enemiesMark, reached.enemies ? markReachedColor : markMissedColor);
    Tint(healthMark, reached.health ? markReachedColor : markMissedColor);
    for (size_t i = 0; i < stars.size(); ++i) {
        if (!stars[i]) continue;
        // With two stars earned, indices 0 and 1 are lit and index 2 takes the missed look.
        bool lit = static_cast<int>(i) < runStars;
        stars[i]->sprite = lit ? earnedSprite : missedSprite;
        stars[i]->color = lit ? earnedColor : missedColor;
    }

    // The best of story one's runs is kept per level; another story has no levels of its own.
    if (PlayerPrefsManager::GetMap() == 1) {
        int level = PlayerPrefsManager::GetCurrentLevelOfStoryOne();
        // Only a better result is written: one star after an earlier three leaves the three in
        // place.
        if (runStars > PlayerPrefsManager::GetLevelStars(level))
            PlayerPrefsManager::SetLevelStars(level, runStars);
    }
}

static void RegisterLevelResults() {
    iron::Registry::Get()
        .Class<LevelResults>("LevelResults")
        .Field("screen", &LevelResults::screen)
        .Field("timeText", &LevelResults::timeText)
        .Field("enemiesText", &LevelResults::enemiesText)
        .Field("healthText", &LevelResults::healthText)
        .Field("timeMark", &LevelResults::timeMark)
        .Field("enemiesMark", &LevelResults::enemiesMark)
        .Field("healthMark", &LevelResults::healthMark)
        .Field("stars", &LevelResults::stars)
        .Field("earnedSprite", &LevelResults::earnedSprite)
        .Field("missedSprite", &LevelResults::missedSprite)
        .Field("earnedColor", &LevelResults::earnedColor)
        .Field("missedColor", &LevelResults::missedColor)
        .Field("markReachedColor", &LevelResults::markReachedColor)
        .Field("markMissedColor", &LevelResults::markMissedColor)
        .Field("runSeconds", &LevelResults::runSeconds)
        .Field("enemiesDefeated", &LevelResults::enemiesDefeated)
        .Field("healthLeft", &LevelResults::healthLeft)
        .Field("runStars", &LevelResults::runStars)
        .Op("ShowResults", &LevelResults::ShowResults);
}
IRON_REGISTER_CLASSES(RegisterLevelResults);
