/*
 * Builds small scenes by hand, one widget at a time, and checks how each behaves over frames: the
 * information dialog, the typewriter text, the wait ring, the tutorial, the tips and the
 * sensitivity slider. The helper worlds create the objects and connect the widget's fields; where
 * enabling a widget starts it, its object stays inactive until those fields are set. Timed widgets
 * are then driven to chosen moments by UntilGameTime or Seconds, and labels, active flags, stored
 * preferences and sound counts are compared.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "engine/Device.h"
#include "engine/UI.h"
#include "game/levelflow/LevelObjective.h"
#include "game/levelflow/Tutorial.h"
#include "game/widgets/DeviceTip.h"
#include "game/widgets/InfoDialoge.h"
#include "game/widgets/LeveFailWaitRadial.h"
#include "game/widgets/SenstivitySettings.h"
#include "game/widgets/TextTyper.h"
#include "game/widgets/Tips.h"
#include "tests/levelflow/LevelFlowTestSupport.h"

using iron::Object;
using iron::Ref;
using lftest::LevelFlowTest;
using P = PlayerPrefsManager;

namespace {

using lftest::E;

// --- information dialog ----------------------------------------------------------------------

struct DialogWorld {
    InfoDialoge* dialog = nullptr;
    Object* panel = nullptr;
    std::vector<Object*> extras;  // P0..P3, active at start
    // Shared with the dialog rather than copied: a dismissal empties this very list, and a test
    // sees that through its size.
    SharedObjectList list = std::make_shared<std::vector<Ref<Object>>>();

    DialogWorld() {
        Object* root = E().CreateObject("Dialog");
        panel = E().CreateObject("Panel", root);
        auto* text = E().CreateObject("Text", panel)->AddComponent<iron::Text>();
        // Hidden from the start, so a step that finds it active knows ShowInformation opened it.
        // The dialog's own object stays active.
        panel->SetActive(false);
        dialog = root->AddComponent<InfoDialoge>();
        dialog->infoText = text;
        dialog->infoDialogeMenu = panel;
        for (int i = 0; i < 4; ++i) extras.push_back(E().CreateObject("P" + std::to_string(i)));
    }
    std::string Shown() const { return dialog->infoText->text; }
    // Which of the four extra panels are active, as "1111".
    std::string Extras() const {
        std::string s;
        for (auto* o : extras) s += o->ActiveSelf() ? '1' : '0';
        return s;
    }
};

struct DialogCase {
    const char* name;
    std::function<void(DialogWorld&)> steps;
    std::string shownText;
    std::string extrasAfter;  // after the steps, which end with a dismissal
    size_t listSizeAfter;
};

class InfoDialogeTest : public LevelFlowTest, public testing::WithParamInterface<DialogCase> {};

TEST_P(InfoDialogeTest, DismissalHidesTheDialogAndTheRegisteredPanels) {
    DialogWorld w;
    GetParam().steps(w);
    EXPECT_EQ(w.Shown(), GetParam().shownText);
    EXPECT_FALSE(w.panel->ActiveSelf());
    EXPECT_EQ(w.Extras(), GetParam().extrasAfter);
    EXPECT_EQ(w.list->size(), GetParam().listSizeAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, InfoDialogeTest,
    testing::Values(
        DialogCase{"OneExtraPanel",
                   [](DialogWorld& w) {
                       w.dialog->ShowInformation("Video Failed to load", Ref<Object>(w.extras[0]));
                       EXPECT_TRUE(w.panel->ActiveSelf());
                       w.dialog->HideDialoges();
                   },
                   "Video Failed to load", "0111", 0},
        DialogCase{"SecondDismissalHidesOnlyTheDialog",
                   [](DialogWorld& w) {
                       w.dialog->ShowInformation("first", Ref<Object>(w.extras[0]));
                       w.dialog->HideDialoges();
                       // Turned on again by hand to show that the first dismissal forgot this
                       // panel: the second hides only the dialog, and all four stay active.
                       w.extras[0]->SetActive(true);
                       w.dialog->ShowInformation("second");
                       w.dialog->HideDialoges();
                   },
                   "second", "1111", 0},
        DialogCase{"EmptyList",
                   [](DialogWorld& w) {
                       w.dialog->ShowInformation("nothing else", w.list);
                       w.dialog->HideDialoges();
                   },
                   "nothing else", "1111", 0},
        DialogCase{"FourPanelsAllHiddenAndTheCallersListEmptied",
                   [](DialogWorld& w) {
                       for (auto* o : w.extras) w.list->push_back(o);
                       w.dialog->ShowInformation("Level Completed !", w.list);
                       EXPECT_EQ(w.list->size(), 4u);
                       w.dialog->HideDialoges();
                   },
                   "Level Completed !", "0000", 0},
        DialogCase{"ALaterPlainMessageKeepsTheEarlierPanel",
                   [](DialogWorld& w) {
                       w.dialog->ShowInformation("one", Ref<Object>(w.extras[1]));
                       // A message without panels does not clear what was registered, so P1 still
                       // goes with the dismissal and the result is 1011.
                       w.dialog->ShowInformation("two");
                       w.dialog->HideDialoges();
                   },
                   "two", "1011", 0},
        DialogCase{"ANewListReplacesTheOldOne",
                   [](DialogWorld& w) {
                       auto older = std::make_shared<std::vector<Ref<Object>>>();
                       older->push_back(w.extras[0]);
                       w.dialog->ShowInformation("old", older);
                       // Only the newer list is acted on: P2 is hidden and this list emptied,
                       // while P0 stays active and the older list keeps its entry. That gives
                       // 1101.
                       w.list->push_back(w.extras[2]);
                       w.dialog->ShowInformation("new", w.list);
                       w.dialog->HideDialoges();
                       EXPECT_EQ(older->size(), 1u)
                           << "the replaced list is no longer the dialog's";
                   },
                   "new", "1101", 0},
        DialogCase{"APanelDestroyedMeanwhileIsSkipped",
                   [](DialogWorld& w) {
                       w.list->push_back(w.extras[3]);
                       w.dialog->ShowInformation("gone", Ref<Object>(w.extras[3]));
                       w.dialog->ShowInformation("gone", w.list);
                       // The destruction is completed by the frame that follows, and the pointer
                       // leaves extras before Extras reads it. The list holds the panel through a
                       // Ref, so the dismissal passes over the dead entry and still empties the
                       // list.
                       E().Destroy(w.extras[3]);
                       E().RunFrame(1.0 / 30.0);
                       w.extras.pop_back();
                       w.dialog->HideDialoges();
                   },
                   "gone", "111", 0},
        DialogCase{
            "PathsFromAControl",
            [](DialogWorld& w) {
                // An array names several panels and a plain string just one. The first round hides
                // P0 and P2, the second P3, so P1 alone stays active: 0100.
                w.dialog->ShowInformationWithExtras("by path", iron::json::array({"P0", "P2"}));
                w.dialog->HideDialoges();
                w.dialog->ShowInformationWithExtras("single", "P3");
                w.dialog->HideDialoges();
            },
            "single", "0100", 0}),
    [](const testing::TestParamInfo<DialogCase>& i) { return i.param.name; });

// --- typewriter ------------------------------------------------------------------------------

struct TyperWorld {
    TextTyper* typer = nullptr;
    iron::Text* label = nullptr;
    TyperWorld() {
        Object* o = E().CreateObject("Typer");
        label = o->AddComponent<iron::Text>();
        auto* click = o->AddComponent<iron::AudioSource>();
        typer = o->AddComponent<TextTyper>();
        typer->textt = label;
        typer->audioSource = click;
        typer->typingSound = "typing";
    }
};

// Runs frames until the scaled clock reaches T.
void UntilGameTime(double t) {
    while (E().time.time < t - 1e-9) E().RunFrame(1.0 / 30.0);
}

using TypingTest = LevelFlowTest;

TEST_F(TypingTest, ThreeLettersWithAStartDelayFollowTheLetterPause) {
    TyperWorld w;
    w.label->text = "old";
    w.typer->StartTexting("abc", 0.1f);
    EXPECT_EQ(w.label->text, "") << "the label is cleared at once";

    struct Moment {
        double at;
        const char* label;
        bool enabled;
    };
    // Letters come at about 0.1, 0.3 and 0.5 s: the start delay first, then a pause of about 0.2 s
    // between letters. One second after the last letter the typer switches itself off, which falls
    // between the moments 1.45 and 1.65.
    const Moment timeline[] = {
        {0.05, "", true},   {0.15, "a", true},   {0.25, "a", true},   {0.35, "ab", true},
        {0.45, "ab", true}, {0.55, "abc", true}, {1.45, "abc", true}, {1.65, "abc", false},
    };
    for (const auto& m : timeline) {
        UntilGameTime(m.at);
        EXPECT_EQ(w.label->text, m.label) << "at " << m.at << " s";
        EXPECT_EQ(w.typer->Enabled(), m.enabled) << "at " << m.at << " s";
    }
    EXPECT_EQ(sounds->Count("typing"), 3);
}

TEST_F(TypingTest, StopKeepsWhatIsTypedButNotAPendingStart) {
    TyperWorld w;
    w.typer->StartTexting("abcdef", 0.0f);
    // With no delay the letters fall at about 0 and 0.2 s, so two are out at 0.25 s.
    UntilGameTime(0.25);
    EXPECT_EQ(w.label->text, "ab");
    w.typer->Stop();
    UntilGameTime(3.0);
    EXPECT_EQ(w.label->text, "ab") << "stopped half way";

    TyperWorld late;
    late.typer->StartTexting("xy", 0.5f);
    late.typer->Stop();  // during the start delay: the start still comes
    // The game clock already stands at 3 s here, so the target is counted from now; an absolute
    // 1.0 would run no frame at all.
    UntilGameTime(E().time.time + 1.0);
    EXPECT_EQ(late.label->text, "xy");
}

TEST_F(TypingTest, ARestartWithinTheStartDelayTypesTheTextOnce) {
    TyperWorld w;
    w.typer->StartTexting("first", 0.3f);
    UntilGameTime(0.1);
    // The first start is due at 0.3 s and the second at 0.4 s. Only the later one may type: three
    // sounds, where both together would make eight.
    w.typer->StartTexting("abc", 0.3f);
    UntilGameTime(3.0);
    EXPECT_EQ(w.label->text, "abc") << "two starts within the delay must not interleave";
    EXPECT_EQ(sounds->Count("typing"), 3);
}

TEST_F(TypingTest, TypesWholeCharactersOfUtf8Text) {
    TyperWorld w;
    w.typer->letterPause = 0.1f;
    // The accented letter takes two bytes, so the text has four bytes but three characters, and a
    // step by bytes would show half a letter. The escape ends at the exclamation mark because that
    // is no hex digit; a letter from a to f there would be read as part of it.
    w.typer->StartTexting("h\xC3\xA9!", 0.0f);  // "hé!"
    std::vector<std::string> seen;
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        // Keeps each new state of the label once, so the list shows the order of the letters
        // whatever the number of frames between them.
        if (seen.empty() || seen.back() != w.label->text) seen.push_back(w.label->text);
    }
    EXPECT_THAT(seen, testing::ElementsAre("h", "h\xC3\xA9", "h\xC3\xA9!"));
    EXPECT_EQ(sounds->Count("typing"), 3);
}

TEST_F(TypingTest, AnEmptyTextSwitchesTheTyperOffASecondLater) {
    TyperWorld w;
    // StartTexting is not called: the typer runs by itself from the first frame with nothing to
    // type.
    Frames(1);
    UntilGameTime(0.9);
    EXPECT_TRUE(w.typer->Enabled());
    UntilGameTime(1.2);
    EXPECT_FALSE(w.typer->Enabled());
}

TEST_F(TypingTest, TheObjectivePanelFillsItsLinesAndRetypesFromEmpty) {
    Object* o = E().CreateObject("Objective");
    auto* panel = o->AddComponent<LevelObjective>();
    auto line = [&](const char* n) { return E().CreateObject(n, o)->AddComponent<iron::Text>(); };
    panel->missionCounterText = line("Mission");
    panel->expText = line("Exp");
    panel->levelCashText = line("Cash");
    Object* typed = E().CreateObject("Typed", o);
    auto* label = typed->AddComponent<iron::Text>();
    auto* typer = typed->AddComponent<TextTyper>();
    typer->textt = label;
    panel->objectiveText = typer;
    panel->gameData.asset = std::dynamic_pointer_cast<GameData>(content->Asset("GameData"));

    // The index counts from 0 and the mission number from 1, so 2 reads as Mission No. 3.
    panel->SetObjectiveIndex(2);
    EXPECT_EQ(panel->missionCounterText->text, "Mission No. 3");
    EXPECT_EQ(panel->expText->text, "Exp +150");
    EXPECT_EQ(panel->levelCashText->text, "Reward 500");
    Seconds(1.0);
    EXPECT_EQ(label->text, "Clear");

    // Choosing the same index again is no shortcut: it clears the label and types from the first
    // letter.
    panel->SetObjectiveIndex(2);
    EXPECT_EQ(label->text, "") << "a second selection starts from the empty label";
    Seconds(0.2);
    EXPECT_EQ(label->text, "C");
    panel->StopTexting();
    Seconds(2.0);
    EXPECT_EQ(label->text, "C");

    panel->SetObjectiveIndex(99);  // beyond the data: empty lines, no crash
    EXPECT_EQ(panel->missionCounterText->text, "Mission No. ");
    EXPECT_EQ(panel->levelCashText->text, "Reward 0");
}

// --- the wait ring ---------------------------------------------------------------------------

struct RingWorld {
    LeveFailWaitRadial* ring = nullptr;
    iron::Image* image = nullptr;
    int raised = 0;
    iron::Event<>::Token token;
    RingWorld() {
        Object* screen = E().CreateObject("FailScreen");
        screen->SetActive(false);
        Object* img = E().CreateObject("Ring", screen);
        image = img->AddComponent<iron::Image>();
        ring = screen->AddComponent<LeveFailWaitRadial>();
        ring->radial = image;
        token = LeveFailWaitRadial::Radial.Subscribe([this] { ++raised; });
        screen->SetActive(true);
    }
    // Radial is static and outlives this object, and the handler holds a pointer to it. Left
    // subscribed, the next ring to run out would call into a destroyed RingWorld.
    ~RingWorld() { LeveFailWaitRadial::Radial.Unsubscribe(token); }
};

using WaitRingTest = LevelFlowTest;

TEST_F(WaitRingTest, EmptiesInFiveSecondsOfGameTimeAndRaisesOnce) {
    RingWorld w;
    Seconds(4.9);
    EXPECT_EQ(w.raised, 0);
    // With 0.1 of 5 seconds left the fill is 0.02; one frame changes it by about 0.007, which the
    // tolerance covers.
    EXPECT_NEAR(w.image->FillAmount(), 0.1f / 5.0f, 0.01f);
    Seconds(0.2);
    EXPECT_EQ(w.raised, 1);
    EXPECT_EQ(w.image->FillAmount(), 0.0f);
    Seconds(3.0);
    EXPECT_EQ(w.raised, 1) << "an empty ring stays empty";
}

TEST_F(WaitRingTest, AFrozenWorldKeepsTheRingFull) {
    RingWorld w;
    // Five seconds of frames then amount to 0.0000005 s of game time, so the ring loses next to
    // nothing. A ring on real time would be empty by the check.
    iron::Time().timeScale = 1e-7f;
    Seconds(5.0);
    EXPECT_EQ(w.raised, 0);
    EXPECT_GT(w.image->FillAmount(), 0.9999f);
}

TEST_F(WaitRingTest, StopHidesAndRefillsAndAnEnableRestartsFull) {
    RingWorld w;
    Seconds(2.0);
    w.ring->Stop();
    EXPECT_FALSE(w.image->GetObject()->ActiveSelf());
    EXPECT_EQ(w.image->FillAmount(), 1.0f);
    // Two seconds had passed before the stop and six more follow, well beyond five, and still
    // nothing is raised.
    Seconds(6.0);
    EXPECT_EQ(w.raised, 0);

    w.ring->GetObject()->SetActive(false);
    // Enabling shows the image again and starts a full five seconds, not the three that were left
    // at the stop.
    w.ring->GetObject()->SetActive(true);
    EXPECT_TRUE(w.image->GetObject()->ActiveSelf());
    Seconds(5.1);
    EXPECT_EQ(w.raised, 1);
}

// --- tutorial --------------------------------------------------------------------------------

struct TutorialCase {
    const char* name;
    int panels;
    WhichTutorial type;
    // At each moment: the panel shown (-1: none), whether the tutorial is still up, and the
    // stored "SwipeTut" (-1: nothing written).
    struct Moment {
        // Moments must be in rising order, as the clock is only run forward.
        double at;
        int shown;
        bool up;
        int swipeTut;
    };
    std::vector<Moment> timeline;
};

class TutorialTest : public LevelFlowTest, public testing::WithParamInterface<TutorialCase> {};

TEST_P(TutorialTest, ShowsPanelsInTurnAndMarksItselfSeen) {
    const auto& c = GetParam();
    Object* root = E().CreateObject("Tutorial");
    root->SetActive(false);
    std::vector<Object*> panels;
    auto* tut = root->AddComponent<Tutorial>();
    tut->type = c.type;
    for (int i = 0; i < c.panels; ++i) {
        panels.push_back(E().CreateObject("Panel" + std::to_string(i), root));
        tut->tutorials.push_back(panels.back());
    }
    root->SetActive(true);
    for (const auto& m : c.timeline) {
        UntilGameTime(m.at);
        int shown = -1;
        for (int i = 0; i < c.panels; ++i)
            if (panels[i]->ActiveSelf()) {
                EXPECT_EQ(shown, -1) << "one panel at a time";
                shown = i;
            }
        if (m.up) {
            EXPECT_EQ(shown, m.shown) << "at " << m.at;
        }
        EXPECT_EQ(root->ActiveSelf(), m.up) << "at " << m.at;
        // A missing key and a stored 0 are different things: HasKey shows that nothing was written
        // yet.
        if (m.swipeTut < 0) {
            EXPECT_FALSE(iron::Prefs::HasKey("SwipeTut")) << "at " << m.at;
        } else {
            EXPECT_EQ(P::GetTutorials(), m.swipeTut) << "at " << m.at;
        }
    }
}

// Each panel has two seconds, so three change at 2 and 4 s and close at 6 s. A finished sequence
// stores the type's value plus one, LevelSelection giving 3, whereas a tutorial without panels
// stores the value itself, 2, at once and stays up.
INSTANTIATE_TEST_SUITE_P(
    Sequences, TutorialTest,
    testing::Values(TutorialCase{"NoPanelsWritesTheTypeAtOnce",
                                 0,
                                 WhichTutorial::LevelSelection,
                                 {{0.0, -1, true, 2}}},
                    TutorialCase{"OnePanelWritesTheNextValueWhenDone",
                                 1,
                                 WhichTutorial::LevelSelection,
                                 {{0.0, 0, true, -1}, {1.9, 0, true, -1}, {2.1, -1, false, 3}}},
                    TutorialCase{"ThreePanelsEveryTwoSeconds",
                                 3,
                                 WhichTutorial::MainMenu,
                                 {{0.0, 0, true, -1},
                                  {2.1, 1, true, -1},
                                  {4.1, 2, true, -1},
                                  {5.9, 2, true, -1},
                                  {6.1, -1, false, 1}}}),
    [](const testing::TestParamInfo<TutorialCase>& i) { return i.param.name; });

TEST_F(LevelFlowTest, ATutorialHiddenHalfWayWritesNothingAndStartsOverNextTime) {
    Object* root = E().CreateObject("Tutorial");
    root->SetActive(false);
    auto* tut = root->AddComponent<Tutorial>();
    tut->type = WhichTutorial::GamePlay;
    for (int i = 0; i < 3; ++i)
        tut->tutorials.push_back(E().CreateObject("P" + std::to_string(i), root));
    root->SetActive(true);
    // At 3 s the second panel is showing. Hiding the object ends the sequence: ten seconds later
    // nothing is stored, and the next activation begins at the first panel with a full six
    // seconds.
    Seconds(3.0);
    root->SetActive(false);
    Seconds(10.0);
    EXPECT_FALSE(iron::Prefs::HasKey("SwipeTut"));
    root->SetActive(true);
    EXPECT_TRUE(tut->tutorials[0]->ActiveSelf());
    EXPECT_FALSE(tut->tutorials[1]->ActiveSelf());
    Seconds(6.1);
    EXPECT_EQ(P::GetTutorials(), 4);
}

TEST_F(LevelFlowTest, ATutorialSwitchedOffAndOnRunsOneSequenceFromTheStart) {
    Object* root = E().CreateObject("Tutorial");
    root->SetActive(false);
    auto* tut = root->AddComponent<Tutorial>();
    tut->type = WhichTutorial::WeaponSelection;
    for (int i = 0; i < 3; ++i)
        tut->tutorials.push_back(E().CreateObject("P" + std::to_string(i), root));
    root->SetActive(true);
    Seconds(3.0);
    tut->SetEnabled(false);  // the object stays up, and with it the first sequence's routine
    tut->SetEnabled(true);
    EXPECT_TRUE(tut->tutorials[0]->ActiveSelf());
    // The new sequence began at 3 s and changes at 5 and 7 s, so at 6.5 s the second panel is up.
    // It closes at 9 s, just before the last checks at 9.1 s.
    Seconds(3.5);  // the first sequence would have closed at 6 s
    EXPECT_TRUE(root->ActiveSelf());
    EXPECT_TRUE(tut->tutorials[1]->ActiveSelf());
    Seconds(2.6);
    EXPECT_FALSE(root->ActiveSelf());
    EXPECT_EQ(P::GetTutorials(), 2);
}

// --- tips and the sensitivity slider ----------------------------------------------------------

TEST_F(LevelFlowTest, ATipLabelReadsASingleSpaceEveryTimeItIsShown) {
    Object* o = E().CreateObject("Tip");
    o->SetActive(false);
    auto* label = o->AddComponent<iron::Text>();
    o->AddComponent<Tips>();
    for (int i = 0; i < 2; ++i) {
        // The text is put back in each round, so the second pass shows that a later enabling
        // blanks it too and not just the first.
        label->text = "Use the bow";
        o->SetActive(true);
        EXPECT_EQ(label->text, " ");
        o->SetActive(false);
    }
}

TEST_F(LevelFlowTest, AControlsTipNamesTheDeviceLastUsedAndFollowsAChange) {
    using D = iron::InputDevice;
    Object* o = E().CreateObject("Tip");
    o->SetActive(false);
    auto* label = o->AddComponent<iron::Text>();
    auto* tip = o->AddComponent<DeviceTip>();
    tip->touch = "Drag on the left";
    tip->keyboard = "W A S D";
    iron::Input::lastDevice = D::KeyboardMouse;
    o->SetActive(true);
    EXPECT_EQ(label->text, "W A S D") << "right when it shows";
    struct Row {
        D device;
        const char* shown;
    };
    // No controller wording: the touch one stands in.
    for (Row r : {Row{D::Touch, "Drag on the left"}, Row{D::Gamepad, "Drag on the left"},
                  Row{D::KeyboardMouse, "W A S D"}}) {
        // The frame after a change is enough: the tip looks at lastDevice while it is shown.
        iron::Input::lastDevice = r.device;
        Frames(1);
        EXPECT_EQ(label->text, r.shown);
    }
    tip->gamepad = "Left stick";
    iron::Input::lastDevice = D::Gamepad;
    Frames(1);
    EXPECT_EQ(label->text, "Left stick");
    // lastDevice belongs to the Input class and not to this tip, so the test does not leave it at
    // Gamepad.
    iron::Input::lastDevice = D::Touch;
}

TEST_F(LevelFlowTest, SensitivityShowsTheStoredValueRoundedHalfToEven) {
    struct Row {
        float stored, shown;
    };
    // Halves go to the even neighbour: 5.5 to 6, but 4.5 to 4 and 2.5 to 2. The last row may give
    // minus zero, which compares equal to 0.
    const Row rows[] = {{5.5f, 6},   {4.5f, 4}, {2.5f, 2}, {3.5f, 4},
                        {-2.5f, -2}, {5.2f, 5}, {0.0f, 0}, {-0.5f, 0}};
    Object* o = E().CreateObject("Sensitivity");
    auto* slider = o->AddComponent<iron::Slider>();
    slider->minValue = -10;
    slider->maxValue = 10;
    auto* s = o->AddComponent<SenstivitySettings>();
    s->slider = slider;
    for (const auto& r : rows) {
        P::SetSensitivity(r.stored);
        // The value is read on enabling, so each row needs the object switched off and on.
        o->SetActive(false);
        o->SetActive(true);
        EXPECT_EQ(s->sen, r.shown) << r.stored;
        EXPECT_EQ(slider->value, r.shown) << r.stored;
        EXPECT_EQ(P::GetSensitivity(), r.stored) << "showing a value must not store it rounded";
    }
}

TEST_F(LevelFlowTest, MovingTheSensitivitySliderStoresItsExactValueAndClicks) {
    Object* o = E().CreateObject("Sensitivity");
    auto* slider = o->AddComponent<iron::Slider>();
    slider->maxValue = 10;
    auto* s = o->AddComponent<SenstivitySettings>();
    s->slider = slider;
    s->Test();  // no sound source: only the store
    EXPECT_EQ(P::GetSensitivity(), 0.0f);
    s->source = o->AddComponent<iron::AudioSource>();
    s->source->clip = "click";
    // Set without notice, so the one click and the stored value come from the call to Test and not
    // from the slider.
    slider->SetValueWithoutNotify(3.7f);
    s->Test();
    EXPECT_FLOAT_EQ(P::GetSensitivity(), 3.7f);
    EXPECT_EQ(sounds->Count("play:click"), 1);
}

}  // namespace
