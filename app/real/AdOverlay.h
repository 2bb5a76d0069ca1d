#pragma once
// The simulated ad networks' screen: a full-screen ad (network, countdown, close control) and
// the banner strips, drawn over everything. While a full-screen ad is up it takes every tap
// and the game sees no input, as on a phone.
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/real/UiBridge.h"
#include "backend/RenderFrame.h"
#include "sdk/AdTypes.h"

namespace ironmane::real {

namespace backend = iron::backend;

class AdOverlay {
  public:
    // Reads what the ad platform shows now and lays it out for the drawable; the draws and the
    // taps of the next frame use this layout.
    void Refresh(const UiView& view);
    void Draw(std::vector<backend::UiDraw>& out) const;

    // A full-screen ad covers the game (as last refreshed).
    bool Blocking() const { return ad_.has_value(); }
    // A full-screen ad is up right now, also one opened since the last refresh.
    static bool FullScreenShowing();
    // The overlay owns this drawable pixel (a full-screen ad anywhere, or a banner strip).
    bool Covers(glm::vec2 drawablePixel) const;
    // A tap went down here; it closes the ad when it lands on the close control. True when the
    // ad was closed.
    bool Tap(glm::vec2 drawablePixel);

    const std::optional<sdk::FullScreenAd>& Ad() const { return ad_; }
    const std::optional<backend::PixelRect>& CloseControl() const { return close_; }
    static std::string NetworkTitle(const std::string& network);

  private:
    UiView view_;
    std::optional<sdk::FullScreenAd> ad_;
    std::optional<backend::PixelRect> close_;
    backend::PixelRect countdown_;
    struct Strip {
        sdk::BannerStrip banner;
        backend::PixelRect rect;
    };
    std::vector<Strip> strips_;
};

}  // namespace ironmane::real
