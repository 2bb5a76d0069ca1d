/*
 * Follows a player's name from the input field to the store and on to the two places that show it,
 * the top bar and the placeholder of the panel. Opening the panel starts a typed prompt, and the
 * input and its button appear about two seconds later, so tests that confirm a name first let 2.1
 * seconds pass. A confirmed name is stored unchanged, and shortening affects what is displayed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Device.h"
#include "engine/UI.h"
#include "game/frontend/NameManager.h"
#include "game/frontend/TopBarScript.h"
#include "game/progress/PlayerPrefsManager.h"
#include "tests/frontend/FrontendTestSupport.h"

using P = PlayerPrefsManager;

namespace {

// The name panel (closed) and a top bar showing the name.
class NameEntryTest : public FrontendTest {
  protected:
    void SetUp() override {
        FrontendTest::SetUp();
        iron::Object* bar = Inactive("TopBar");
        top = bar->AddComponent<TopBarScript>();
        top->nameText = Active("Name", bar)->AddComponent<iron::Text>();
        top->cashText = Active("Cash", bar)->AddComponent<iron::Text>();
        // The bar goes on once its labels are set, while the panel below stays off so that each
        // test opens it after preparing the store.
        bar->SetActive(true);

        panel = Inactive("NamePanel");
        nm = panel->AddComponent<NameManager>();
        nm->namePanel = panel;
        iron::Object* prompt = Inactive("Prompt", panel);
        promptLabel = prompt->AddComponent<iron::Text>();
        // Old text in the label lets the opening test prove that the prompt starts from nothing.
        promptLabel->text = "left over";
        auto* typer = prompt->AddComponent<TextTyper>();
        typer->textt = promptLabel;
        typer->letterPause = 0.05f;
        nm->nameText = typer;
        iron::Object* input = Active("Input", panel);
        field = input->AddComponent<iron::InputField>();
        nm->nameInput = input;
        iron::Object* placeholder = Active("Placeholder", input);
        placeholderLabel = placeholder->AddComponent<iron::Text>();
        nm->placeholderText = placeholder;
        // The button and the notice start switched on, so finding them off after opening shows
        // that the panel hid them.
        nm->okButton = Active("Ok", panel);
        nm->required = Active("Required", panel);
        nm->buttonAudioSource = ClickSource("Click");
    }
    // The field is filled before confirming because the name is taken from it.
    void Confirm(const std::string& typed) {
        field->SetText(typed);
        nm->SetName();
    }

    TopBarScript* top = nullptr;
    iron::Object* panel = nullptr;
    NameManager* nm = nullptr;
    iron::Text* promptLabel = nullptr;
    iron::InputField* field = nullptr;
    iron::Text* placeholderLabel = nullptr;
};

TEST_F(NameEntryTest, OpeningTypesThePromptThenOffersTheInput) {
    P::SetPlayerName("Davivuze");
    panel->SetActive(true);
    EXPECT_TRUE(promptLabel->GetObject()->ActiveSelf());
    EXPECT_EQ(promptLabel->text, "");
    EXPECT_EQ(placeholderLabel->text, "Davivuze");
    EXPECT_FALSE(nm->nameInput->ActiveSelf());
    EXPECT_FALSE(nm->okButton->ActiveSelf());
    EXPECT_FALSE(nm->required->ActiveSelf());

    Seconds(1.0);
    EXPECT_FALSE(promptLabel->text.empty()) << "the prompt is typing";
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    // An empty text would match as well, which is why the line before rules that out.
    EXPECT_EQ(NameManager::prompt.rfind(promptLabel->text, 0), 0u) << promptLabel->text;
    EXPECT_FALSE(nm->nameInput->ActiveSelf());
    // This brings the total to 2.1 seconds, so the input must appear between 1.0 and 2.1 seconds
    // after opening.
    Seconds(1.1);
    EXPECT_TRUE(nm->nameInput->ActiveSelf());
    EXPECT_TRUE(nm->okButton->ActiveSelf());
}

TEST_F(NameEntryTest, AnEmptyNameIsRefusedAndNothingIsStored) {
    P::SetPlayerName("Davivuze");
    // The bar was switched on in the set-up, before this name was stored, so it has to read the
    // store again.
    top->Initialization();
    panel->SetActive(true);
    Seconds(2.1);
    // The vibration count is compared with its value just before the refusal, so earlier
    // vibrations do not matter.
    int before = iron::Device::Vibrations();
    Confirm("");
    EXPECT_EQ(iron::Device::Vibrations(), before + 1);
    EXPECT_TRUE(nm->required->ActiveSelf());
    EXPECT_TRUE(panel->ActiveSelf());
    EXPECT_EQ(P::GetPlayerName(), "Davivuze");
    EXPECT_EQ(P::GetIsPlayerNameSet(), 0);
    EXPECT_EQ(top->nameText->text, "Davivuze");
}

TEST_F(NameEntryTest, AnyNameIsStoredExactlyAndShownShortenedWhereItDoesNotFit) {
    const std::string ell = "\xE2\x80\xA6";
    struct Case {
        std::string typed;
        std::string bar;  // what the top bar shows (14 code points at most)
    };
    // Length is counted in code points, not bytes. The 300 letters become 13 and an ellipsis, 14
    // in all, and the four-byte horse counts as one. A name of three spaces is accepted, as only
    // an empty one is refused.
    const std::vector<Case> cases = {
        {"Bob", "Bob"},
        {"   ", "   "},
        {"Robert'); DROP TABLE prefs;--", "Robert'); DRO" + ell},
        {"\xE9\x93\x81\xE9\xAC\x83\xE9\xA8\x8E\xE5\xA3\xAB",
         "\xE9\x93\x81\xE9\xAC\x83\xE9\xA8\x8E\xE5\xA3\xAB"},
        {"\xD8\xB9\xD9\x84\xD9\x8A", "\xD8\xB9\xD9\x84\xD9\x8A"},
        {std::string(300, 'W'), std::string(13, 'W') + ell},
        {"\xF0\x9F\x90\x8E rider \"of the\" steppe", "\xF0\x9F\x90\x8E rider \"of t" + ell},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The passes share one panel, so each confirmation has to close it and leave it ready to
        // open again.
        panel->SetActive(true);
        Seconds(2.1);
        Confirm(c.typed);
        EXPECT_EQ(P::GetPlayerName(), c.typed);
        EXPECT_EQ(nm->name, c.typed);
        EXPECT_EQ(P::GetIsPlayerNameSet(), 3);
        EXPECT_FALSE(panel->ActiveSelf());
        EXPECT_FALSE(nm->required->ActiveSelf());
        EXPECT_EQ(top->nameText->text, c.bar);
        // Reopened, the panel offers the stored name, shortened the same way.
        panel->SetActive(true);
        const std::string& shown = placeholderLabel->text;
        // The placeholder has room for 18 code points, more than the bar: the 300 letters show
        // here as 17 and an ellipsis.
        if (iron::Utf8Length(c.typed) <= 18) {
            EXPECT_EQ(shown, c.typed);
        } else {
            EXPECT_EQ(iron::Utf8Length(shown), 18u);
            // The ellipsis is one code point but three bytes, so the tail is cut by byte size
            // while the length above is counted in code points.
            EXPECT_EQ(shown.substr(shown.size() - ell.size()), ell);
        }
        EXPECT_EQ(field->text, c.typed) << "the field keeps what it held";
        panel->SetActive(false);
    }
}

}  // namespace
