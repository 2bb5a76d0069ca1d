// The ad networks' screen over the game: a full-screen ad takes every tap and key until the
// player closes it; banner strips sit over the interface.
#include <gtest/gtest.h>

#include <vector>

#include "IntegrationSupport.h"
#include "engine/Device.h"
#include "sdk/AdPlatform.h"

namespace ironmane::real::test {
namespace {

class OverlayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!SharedWindow()) GTEST_SKIP() << "no GL on this machine";
        FreshWorld();
        sdk::AdSimSettings settings;
        settings.mode = sdk::SimMode::Scripted;
        platform_ = std::make_unique<sdk::AdPlatform>(settings);
        sdk::AdPlatform::SetCurrent(platform_.get());
    }
    void TearDown() override {
        sdk::AdPlatform::SetCurrent(nullptr);
        if (platform_) platform_->Shutdown();
    }
    std::unique_ptr<sdk::AdPlatform> platform_;
};

TEST_F(OverlayTest, FullScreenAdTakesInputUntilClosed) {
    int presses = 0;
    iron::Object* canvas = MakeCanvas();
    iron::Object* o = MakeRect(canvas, "Play", 500, 300, 200, 100);
    AddImage(o, {0.2f, 0.8f, 0.3f, 1});
    o->AddComponent<iron::Button>()->listeners.push_back([&] { ++presses; });
    Frames(1);
    Tap({600, 350});
    ASSERT_EQ(presses, 1) << "the button works before the ad";
    Rgb before = PixelAt(Capture(), {600, 350});

    auto ad = platform_->Facebook().CreateInterstitial("placement");
    ad->Load();
    ASSERT_EQ(platform_->ConsoleEvent("facebook", "interstitial", "loaded", ""), "ok");
    platform_->Pump(0);
    ASSERT_TRUE(ad->Show());
    platform_->Pump(0);
    // The very next frame's taps already meet the ad, though it was not drawn yet.
    Tap({600, 350});
    EXPECT_EQ(presses, 1);
    ASSERT_TRUE(SharedWindow()->Overlay().Blocking());

    Rgb covered = PixelAt(Capture(), {600, 350});
    EXPECT_NE(Luma(covered), Luma(before)) << "the ad is drawn over the game";
    Tap({600, 350});
    PushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, true);
    PushKey(SDLK_d, SDL_SCANCODE_D, true);
    Frames(1);
    EXPECT_EQ(presses, 1) << "a tap during the ad reaches nothing";
    EXPECT_FALSE(iron::Input::GetKeyDown(iron::Key::Back));
    EXPECT_FLOAT_EQ(iron::Input::GetAxis("Horizontal"), 0.0f);
    PushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, false);
    PushKey(SDLK_d, SDL_SCANCODE_D, false);

    const auto& close = SharedWindow()->Overlay().CloseControl();
    ASSERT_TRUE(close.has_value());
    UiView view = SharedWindow()->View();
    Tap(view.ToReference({close->x + close->w * 0.5f, close->y + close->h * 0.5f}));
    platform_->Pump(0);
    EXPECT_FALSE(platform_->FullScreen().has_value());
    Frames(1);
    EXPECT_FALSE(SharedWindow()->Overlay().Blocking());
    Tap({600, 350});
    EXPECT_EQ(presses, 2) << "input comes back once the ad is closed";
}

TEST_F(OverlayTest, AFullScreenAdIsOpaque) {
    // The same blank point of the ad over a white and over a black screen: what the game
    // draws below must not change a pixel of it.
    iron::Object* canvas = MakeCanvas();
    iron::Image* back = AddImage(MakeRect(canvas, "Back", 0, 0, 1280, 720), {1, 1, 1, 1});
    auto ad = platform_->Facebook().CreateInterstitial("placement");
    ad->Load();
    ASSERT_EQ(platform_->ConsoleEvent("facebook", "interstitial", "loaded", ""), "ok");
    platform_->Pump(0);
    ASSERT_TRUE(ad->Show());
    platform_->Pump(0);
    Frames(1);
    const glm::vec2 blank[] = {{300, 200}, {1000, 560}, {100, 400}};
    std::vector<Rgb> overWhite;
    backend::Image img = Capture();
    for (glm::vec2 p : blank) overWhite.push_back(PixelAt(img, p));
    back->color = {0, 0, 0, 1};
    Frames(1);
    img = Capture();
    for (size_t i = 0; i < overWhite.size(); ++i) {
        Rgb c = PixelAt(img, blank[i]);
        EXPECT_EQ(c.r, overWhite[i].r) << "point " << i;
        EXPECT_EQ(c.g, overWhite[i].g) << "point " << i;
        EXPECT_EQ(c.b, overWhite[i].b) << "point " << i;
    }
}

TEST_F(OverlayTest, BannerStripCoversTheTopOfTheScreen) {
    iron::Object* canvas = MakeCanvas();
    AddImage(MakeRect(canvas, "Back", 0, 0, 1280, 720), {0, 0, 0, 1});
    auto banner = platform_->AdMob().CreateBanner("unit", sdk::admob::kStandardBanner,
                                                  sdk::admob::Position::Top);
    banner->Load(sdk::admob::Request{});
    ASSERT_EQ(platform_->ConsoleEvent("admob", "banner", "loaded", ""), "ok");
    platform_->Pump(0);
    ASSERT_TRUE(banner->IsVisible());
    Frames(1);
    backend::Image img = Capture();
    // A light strip at the top centre, nothing at the bottom or the top corners.
    EXPECT_GT(Luma(PixelAt(img, {640, 4})), 150);
    EXPECT_LT(Luma(PixelAt(img, {640, 716})), 30);
    EXPECT_LT(Luma(PixelAt(img, {60, 10})), 30);
    banner->Hide();
    Frames(1);
    EXPECT_LT(Luma(PixelAt(Capture(), {640, 4})), 30);
}

}  // namespace
}  // namespace ironmane::real::test
