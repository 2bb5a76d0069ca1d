/*
 * Shows simulated ads over the game and handles the tap that closes one. Refresh takes a snapshot
 * from the ad platform and lays it out in drawable pixels; Draw, Covers and Tap then work from
 * that snapshot, so what is drawn and what can be hit agree. It has to run again whenever the view
 * or the ads change. Without a platform the snapshot is empty, and nothing is drawn or covered.
 */
#include "app/real/AdOverlay.h"

#include <algorithm>
#include <cmath>

#include "sdk/AdPlatform.h"

namespace ironmane::real {
namespace {

// The edges count as inside on all four sides.
bool Inside(const backend::PixelRect& r, glm::vec2 p) {
    return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
}

backend::UiDraw Rect(const backend::PixelRect& r, const std::string& sprite, glm::vec4 color) {
    backend::UiDraw d;
    d.kind = backend::UiKind::Image;
    d.rect = r;
    d.sprite = sprite;
    d.color = color;
    return d;
}

// Text stays on one line; the minimum font size lets it go down to half the requested size, for
// instance 32 for a 64 title.
backend::UiDraw Label(const backend::PixelRect& r, const std::string& text, float size,
                      glm::vec4 color, bool bold = false,
                      backend::TextAlign align = backend::TextAlign::MiddleCenter) {
    backend::UiDraw d;
    d.kind = backend::UiKind::Text;
    d.rect = r;
    d.text = text;
    d.fontSize = size;
    d.color = color;
    d.bold = bold;
    d.alignment = align;
    d.wrap = false;
    d.minFontSize = size * 0.5f;
    return d;
}

// The rewarded flag is tested first, so it decides the title whatever the format says.
std::string FormatTitle(const sdk::FullScreenAd& ad) {
    if (ad.rewarded) return "Rewarded video";
    if (ad.format == "interstitial") return "Interstitial";
    return "Video";
}

}  // namespace

// An identifier that is not listed is shown as it is.
std::string AdOverlay::NetworkTitle(const std::string& network) {
    if (network == "admob") return "AdMob";
    if (network == "facebook") return "Audience Network";
    if (network == "applovin") return "AppLovin";
    if (network == "videonet") return "Video Network";
    return network;
}

// Asks the platform directly instead of the snapshot, so it needs no overlay and no earlier
// Refresh.
bool AdOverlay::FullScreenShowing() {
    sdk::AdPlatform* platform = sdk::AdPlatform::Current();
    return platform && platform->FullScreen().has_value();
}

// Everything is cleared before the platform is looked up, so an ad from the previous call cannot
// linger when the platform is gone.
void AdOverlay::Refresh(const UiView& view) {
    view_ = view;
    ad_.reset();
    close_.reset();
    strips_.clear();
    sdk::AdPlatform* platform = sdk::AdPlatform::Current();
    if (!platform) return;
    ad_ = platform->FullScreen();
    const float s = view.scale;
    const float w = float(view.drawable.x), h = float(view.drawable.y);
    if (ad_) {
        float size = 72.0f * s, margin = 24.0f * s;
        backend::PixelRect corner{w - margin - size, margin, size, size};
        // The countdown and the close button share one corner square. At scale 1.5 on a 1920 wide
        // drawable it is 108 pixels wide with a margin of 36, so it starts at x = 1776. close_ is
        // set only when the ad may be closed, and its presence is what Draw and Tap go by.
        countdown_ = corner;
        if (ad_->canClose) close_ = corner;
    }
    for (const sdk::BannerStrip& b : platform->Banners()) {
        if (!b.visible) continue;
        float bw = float(b.width) * s, bh = float(b.height) * s;
        // Banner sizes are scaled to pixels before they are placed. A 320 wide banner at scale 1.5
        // takes 480 pixels; on a 1920 wide drawable it starts at 0 on the left, 1440 on the right
        // and 720 in the centre.
        float x = b.horizontal == sdk::BannerStrip::Horizontal::Left    ? 0.0f
                  : b.horizontal == sdk::BannerStrip::Horizontal::Right ? w - bw
                                                                        : (w - bw) * 0.5f;
        float y = b.vertical == sdk::BannerStrip::Vertical::Top      ? 0.0f
                  : b.vertical == sdk::BannerStrip::Vertical::Bottom ? h - bh
                                                                     : (h - bh) * 0.5f;
        strips_.push_back({b, {x, y, bw, bh}});
    }
}

// Appends to out from back to front: banners, then the full-screen ad over them, then its
// countdown or close button. The caller's earlier entries stay untouched.
void AdOverlay::Draw(std::vector<backend::UiDraw>& out) const {
    const float s = view_.scale;
    const float w = float(view_.drawable.x), h = float(view_.drawable.y);
    for (const Strip& strip : strips_) {
        const backend::PixelRect& r = strip.rect;
        out.push_back(Rect(r, "", {0.97f, 0.97f, 0.95f, 1.0f}));
        out.push_back(Rect({r.x, r.y, r.w, 2.0f * s}, "", {0.75f, 0.75f, 0.72f, 1.0f}));
        // Margins and text sizes are multiplied by the view's scale, so the strip keeps its
        // proportions at other resolutions.
        out.push_back(Rect({r.x + 6 * s, r.y + (r.h - 20 * s) * 0.5f, 30 * s, 20 * s}, "pill",
                           {0.96f, 0.74f, 0.18f, 1.0f}));
        out.push_back(Label({r.x + 6 * s, r.y + (r.h - 20 * s) * 0.5f, 30 * s, 20 * s}, "Ad",
                            13 * s, {0.1f, 0.08f, 0.04f, 1.0f}, true));
        out.push_back(Label({r.x + 44 * s, r.y, r.w - 52 * s, r.h * 0.6f},
                            NetworkTitle(strip.banner.network) + " test banner", 18 * s,
                            {0.12f, 0.14f, 0.18f, 1.0f}, true, backend::TextAlign::MiddleLeft));
        out.push_back(Label({r.x + 44 * s, r.y + r.h * 0.55f, r.w - 52 * s, r.h * 0.4f},
                            strip.banner.unit, 12 * s, {0.4f, 0.42f, 0.46f, 1.0f}, false,
                            backend::TextAlign::MiddleLeft));
    }
    if (!ad_) return;
    const sdk::FullScreenAd& ad = *ad_;
    // Opaque, as a real full-screen ad is: nothing of the game shows through.
    out.push_back(Rect({0, 0, w, h}, "", {0.04f, 0.05f, 0.07f, 1.0f}));
    out.push_back(Rect({0, 0, w, h}, "gradient", {0.16f, 0.2f, 0.3f, 0.9f}));
    float cx = w * 0.5f, cy = h * 0.5f;
    out.push_back(Rect({24 * s, 24 * s, 64 * s, 36 * s}, "pill", {0.96f, 0.74f, 0.18f, 1.0f}));
    out.push_back(
        Label({24 * s, 24 * s, 64 * s, 36 * s}, "Ad", 22 * s, {0.1f, 0.08f, 0.04f, 1}, true));
    out.push_back(Rect({cx - 110 * s, cy - 230 * s, 220 * s, 220 * s}, "circle",
                       {0.96f, 0.74f, 0.18f, 0.16f}));
    out.push_back(Rect({cx - 70 * s, cy - 190 * s, 140 * s, 140 * s},
                       ad.rewarded ? "video" : "play", {0.96f, 0.74f, 0.18f, 1.0f}));
    out.push_back(Label({0, cy + 10 * s, w, 80 * s}, NetworkTitle(ad.network), 64 * s,
                        {0.97f, 0.95f, 0.9f, 1.0f}, true));
    out.push_back(
        Label({0, cy + 95 * s, w, 44 * s}, FormatTitle(ad), 32 * s, {0.8f, 0.84f, 0.9f, 1.0f}));
    out.push_back(Label({0, cy + 145 * s, w, 30 * s}, "Test ad  \xC2\xB7  " + ad.unit, 20 * s,
                        {0.55f, 0.6f, 0.68f, 1.0f}));
    // Rounds up, so 4.2 shows as 5 and 0 appears only when the time is over. The tiny subtraction
    // keeps floating-point noise from adding a second: 5.0000000001 still gives 5. Negative time
    // counts as 0.
    int secondsLeft = int(std::ceil(std::max(ad.secondsLeft, 0.0) - 1e-9));
    // The player always sees how long the ad still runs, also when it may be closed at once.
    std::string line;
    if (ad.rewarded)
        line = secondsLeft > 0 ? "Reward in " + std::to_string(secondsLeft) + " s"
                               : std::string("Reward earned");
    else if (secondsLeft > 0)
        line = "Ends in " + std::to_string(secondsLeft) + " s";
    // Stays empty for an ad without a reward whose time has run out, and then no line is drawn.
    if (!line.empty())
        out.push_back(
            Label({0, h - 90 * s, w, 50 * s}, line, 30 * s, {0.96f, 0.74f, 0.18f, 1}, true));
    const backend::PixelRect& c = countdown_;
    if (close_) {
        out.push_back(Rect(c, "circle", {0.0f, 0.0f, 0.0f, 0.6f}));
        out.push_back(Rect(c, "ring", {0.97f, 0.95f, 0.9f, 0.9f}));
        out.push_back(Rect({c.x + c.w * 0.25f, c.y + c.h * 0.25f, c.w * 0.5f, c.h * 0.5f}, "close",
                           {0.97f, 0.95f, 0.9f, 1.0f}));
    } else {
        // A faint full ring lies beneath the bright one, so the part already elapsed stays visible
        // as a track.
        out.push_back(Rect(c, "ring", {1, 1, 1, 0.2f}));
        backend::UiDraw ring = Rect(c, "ring", {0.97f, 0.95f, 0.9f, 0.9f});
        ring.fillMethod = backend::FillMethod::Radial360;
        ring.fillOrigin = 2;
        // The bright arc shrinks with the time left: 3 of 12 seconds gives a quarter ring. The
        // clamp keeps odd times within 0 to 1, and a duration of zero skips the division and draws
        // the full ring.
        ring.fillAmount =
            ad.duration > 0 ? float(std::clamp(ad.secondsLeft / ad.duration, 0.0, 1.0)) : 1.0f;
        out.push_back(ring);
        if (secondsLeft > 0)
            out.push_back(Label(c, std::to_string(secondsLeft), 28 * s, {1, 1, 1, 1}, true));
    }
}

// Tells whether a point belongs to an ad rather than to the game. A full-screen ad takes the whole
// drawable, not just its button; banners take only their own rectangles.
bool AdOverlay::Covers(glm::vec2 p) const {
    if (ad_) return true;
    return std::any_of(strips_.begin(), strips_.end(),
                       [&](const Strip& s) { return Inside(s.rect, p); });
}

// True only when this tap closed the ad. A tap elsewhere on a full-screen ad returns false
// although Covers still claims the point, so false alone does not mean that the game may have it.
bool AdOverlay::Tap(glm::vec2 p) {
    if (!ad_ || !close_ || !Inside(*close_, p)) return false;
    sdk::AdPlatform* platform = sdk::AdPlatform::Current();
    // The platform has the last word: if it refuses to close, the snapshot keeps the ad and its
    // button.
    if (!platform || !platform->CloseFullScreen()) return false;
    // Dropped at once instead of at the next Refresh, so a Draw or a second tap in between no
    // longer finds the closed ad.
    ad_.reset();
    close_.reset();
    return true;
}

}  // namespace ironmane::real
