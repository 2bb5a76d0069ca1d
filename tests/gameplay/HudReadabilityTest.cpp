// Every text laid over the moving 3D view during play reads on sky, water and grass: it has an
// outline of its own or sits on a plate (an image of its own or an ancestor's, mostly opaque,
// covering it). Walks the gameplay scene as shipped, every level's in-play tips included.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Content.h"
#include "engine/Engine.h"
#include "engine/Registrar.h"
#include "engine/UI.h"
#include "engine/store/Prefs.h"

namespace {

bool Covers(const iron::ScreenRect& plate, const iron::ScreenRect& r) {
    return r.x >= plate.x - 0.5f && r.y >= plate.y - 0.5f &&
           r.x + r.w <= plate.x + plate.w + 0.5f && r.y + r.h <= plate.y + plate.h + 0.5f;
}

// The plate under the label, if it has one: the nearest image at or above it that is mostly
// opaque and holds the label's rect.
const iron::Object* PlateUnder(const iron::Object* label) {
    iron::ScreenRect r = label->ScreenRectangle();
    for (const iron::Object* o = label; o && o->rect; o = o->Parent())
        for (const auto& c : o->Components())
            if (auto* img = dynamic_cast<const iron::Image*>(c.get());
                img && img->Enabled() && img->color.a >= 0.6f && Covers(o->ScreenRectangle(), r))
                return o;
    return nullptr;
}

TEST(HudReadability, EveryInPlayTextHasAnOutlineOrAPlate) {
    iron::Registrar::RunAll();
    iron::Engine::Reset();
    iron::Prefs::Use(iron::KeyValueStore::OpenInMemory());
    auto content = std::make_shared<iron::ContentLibrary>(IRONMANE_CONTENT_DIR);
    ASSERT_EQ(content->Load(), "");
    iron::Engine::Get().SetContent(content);
    ASSERT_EQ(iron::Engine::Get().LoadSceneNow("StoryOne_Levels"), "");

    // What shows over the view in play: the in-play screen (HUD, pointer, hints, countdown),
    // the minimap and the levels' own tips. The outcome, pause, objective and dialog screens
    // sit on full panels of their own.
    const std::string overView[] = {"Canvas/GameplayScreen/", "Canvas/MiniMap/", "Level_"};
    int checked = 0;
    iron::Engine::Get().ForEachObject([&](iron::Object* o) {
        auto* text = o->GetComponent<iron::Text>();
        if (!text || !o->rect) return;
        std::string path = o->Path();
        bool inPlay = false;
        for (const std::string& p : overView) inPlay = inPlay || path.rfind(p, 0) == 0;
        if (!inPlay) return;
        ++checked;
        EXPECT_TRUE(text->outline.a > 0.0f || PlateUnder(o) != nullptr)
            << path << " (\"" << text->text << "\") has neither an outline nor a plate";
    });
    EXPECT_GT(checked, 20) << "the in-play screens have their labels";
    iron::Engine::Reset();
    iron::Prefs::Use(nullptr);
}

}  // namespace
