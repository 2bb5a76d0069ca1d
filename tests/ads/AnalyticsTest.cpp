// The analytics facade: one per run, "Game Start" once, the level milestones reaching both
// services in order; and the agreement panel.
#include "AdsTestSupport.h"
#include "engine/UI.h"
#include "game/ads/PrivacyPolicy.h"

namespace {

using adstest::AdsTest;

class AnalyticsTest : public AdsTest {
  protected:
    AnalyticsScript* SpawnScript(const std::string& name) {
        iron::Object* o = iron::Engine::Get().CreateObject(name);
        return o->AddComponent<AnalyticsScript>();
    }
    // Taking also empties the list, so each call returns just the events since the previous one,
    // as compact JSON that can be compared as text.
    std::string Taken() { return analytics->TakeNew().dump(); }
};

TEST_F(AnalyticsTest, TheFirstFacadeSendsGameStartOnceAndALaterOneDestroysItself) {
    AnalyticsScript* first = SpawnScript("Analytics");
    EXPECT_EQ(Taken(), "[]") << "nothing before the first frame";
    Frames(1);
    EXPECT_EQ(Taken(), R"([{"service":"firebase","name":"Game Start"}])");
    SpawnScript("Analytics (2)");
    // The second facade gets frames in which to start and be removed; the empty list then shows it
    // sent no "Game Start" of its own.
    Frames(2);
    EXPECT_EQ(Taken(), "[]");
    EXPECT_EQ(AnalyticsScript::instance.get(), first);
    EXPECT_EQ(iron::Engine::Get().FindPath("Analytics (2)"), nullptr);
    // Belonging to the persistent scene is what lets the facade outlive a scene change.
    EXPECT_EQ(first->GetObject()->OwnerScene(), iron::Engine::Get().PersistentScene());
}

TEST_F(AnalyticsTest, LevelMilestonesGoToBothServicesCustomEventFirst) {
    SpawnScript("Analytics");
    Frames(1);
    // Throws away "Game Start" so the comparisons below see only the milestones.
    Taken();
    struct Case {
        std::string name;
        int level;
        std::string sent;
    };
    // The engine service gets the plain name with the level as a string parameter, while Firebase
    // gets the level joined to the name: level_fail at level 5 is sent as level_fail with "5",
    // then as level_fail_5.
    const Case cases[] = {
        {"level_start", 1,
         R"([{"service":"engine","name":"level_start","parameters":{"level_index":"1"}},)"
         R"({"service":"firebase","name":"level_start_1"}])"},
        {"level_fail", 5,
         R"([{"service":"engine","name":"level_fail","parameters":{"level_index":"5"}},)"
         R"({"service":"firebase","name":"level_fail_5"}])"},
        {"level_complete", 20,
         R"([{"service":"engine","name":"level_complete","parameters":{"level_index":"20"}},)"
         R"({"service":"firebase","name":"level_complete_20"}])"},
    };
    for (const auto& c : cases) {
        ReportLevelEvent(c.name, c.level);
        EXPECT_EQ(Taken(), c.sent) << c.name;
    }
    // The console command reads the same list that Taken has just emptied, hence the empty array
    // here and the single custom event below.
    EXPECT_EQ(Console("analytics"), "[]");
    ASSERT_NE(AnalyticsService::Current(), nullptr);
    AnalyticsService::Current()->AddFirebaseAnalytics("custom");
    EXPECT_EQ(Console("analytics"), R"([{"service":"firebase","name":"custom"}])");
}

TEST_F(AnalyticsTest, WithoutTheFacadeOrTheServicesNothingIsReportedAndNothingBreaks) {
    ReportLevelEvent("level_start", 1);
    EXPECT_EQ(Taken(), "[]");
    AnalyticsScript* script = SpawnScript("Analytics");
    Frames(1);
    Taken();
    // Only the global pointer is cleared; the fixture still owns the analytics object, so it can
    // be made current again further down.
    sdk::Analytics::SetCurrent(nullptr);
    ReportLevelEvent("level_fail", 2);
    script->AddCustomEvent("", {});
    EXPECT_EQ(Console("analytics"), "error: the analytics services are not running");
    sdk::Analytics::SetCurrent(analytics.get());
    iron::Engine::Get().Destroy(script->GetObject());
    // The frame lets the destruction finish before the service pointer is checked.
    Frames(1);
    EXPECT_EQ(AnalyticsService::Current(), nullptr);
    ReportLevelEvent("level_complete", 3);
    // The services are current again here, so the empty list comes from the missing facade. It
    // also shows that the events reported while they were away were not kept for later.
    EXPECT_EQ(Taken(), "[]");
}

TEST_F(AnalyticsTest, TheAgreementPanelShowsItsTextEachTimeItOpens) {
    iron::Object* panel = iron::Engine::Get().CreateObject("Agreement");
    // The panel is inactive before the component is added, so its label and text can be set before
    // the first opening. The empty label checked below confirms that nothing was copied early.
    panel->SetActive(false);
    auto* label = iron::Engine::Get().CreateObject("Label", panel)->AddComponent<iron::Text>();
    auto* policy = panel->AddComponent<PrivacyPolicy>();
    policy->m_Text_privacyPolicy = label;
    policy->AgrementText = "By playing you agree to the terms.";
    EXPECT_EQ(label->text, "");
    panel->SetActive(true);
    EXPECT_EQ(label->text, "By playing you agree to the terms.");
    // Overwriting the label proves that reopening writes the text again rather than leaving what
    // was there.
    label->SetText("changed meanwhile");
    panel->SetActive(false);
    policy->AgrementText = "New terms.";
    panel->SetActive(true);
    EXPECT_EQ(label->text, "New terms.");
    // A panel without a label opens quietly.
    policy->m_Text_privacyPolicy = nullptr;
    // The panel is already open, so it must close first for the next call to count as an opening;
    // the test passes if that opening does not crash.
    panel->SetActive(false);
    panel->SetActive(true);
}

}  // namespace
