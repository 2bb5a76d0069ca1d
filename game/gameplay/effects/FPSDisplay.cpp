#include "game/gameplay/effects/FPSDisplay.h"

#include <cmath>
#include <cstdio>

#include "engine/AppConfig.h"
#include "engine/Device.h"
#include "engine/Engine.h"
#include "engine/Registrar.h"
#include "engine/Registry.h"
#include "engine/UI.h"

// Integer arithmetic multiplies before dividing: a height of 1080 gives a strip 21 pixels high and
// a font size of 43.
FPSDisplay::Layout FPSDisplay::LayoutFor(int screenWidth, int screenHeight) {
    Layout l;
    l.rect = {0.0f, 0.0f, static_cast<float>(screenWidth),
              static_cast<float>(screenHeight * 2 / 100)};
    l.fontSize = screenHeight * 4 / 100;
    return l;
}

std::string FPSDisplay::Label(float dt) {
    char buf[64];
    // A zero frame time reads as 0 fps instead of dividing by zero.
    float fps = dt > 0.0f ? 1.0f / dt : 0.0f;
    std::snprintf(buf, sizeof buf, "%.1f ms (%.0f fps)", static_cast<double>(dt * 1000.0f),
                  static_cast<double>(fps));
    return buf;
}

void FPSDisplay::Awake() {
    // Keeps a true value that was already set; the start option can only switch the overlay on.
    visible = visible || iron::AppConfig::Get().showFps;
}

void FPSDisplay::Toggle() {
    visible = !visible;
}

void FPSDisplay::Update() {
    // Moves a tenth of the way to the newest frame: from 0, steady 20 ms frames give 2 ms, then
    // 3.8 ms. Unscaled time keeps slow motion out of the reading.
    deltaTime += (iron::Engine::Get().time.unscaledDeltaTime - deltaTime) * 0.1f;
    if (iron::Input::GetKeyDown("F3")) Toggle();
}

// After every Update of the frame, so the strip sits on top of what others drew. A pixel label
// goes over the banner and the menus' dark top bar too, and its pale plate keeps the dark blue
// digits readable over anything.
void FPSDisplay::LateUpdate() {
    if (!visible) return;
    glm::ivec2 screen = iron::ImmediateGui::ScreenPixels();
    Layout l = LayoutFor(screen.x, screen.y);
    iron::ImmediateGui::DrawPixelLabel(l.rect, Label(deltaTime), l.fontSize,
                                       {0.0f, 0.0f, 0.5f, 1.0f}, iron::TextAnchor::UpperCenter,
                                       kPlate);
}

namespace {
void RegisterFPSDisplay() {
    iron::Registry::Get()
        .Class<FPSDisplay>("FPSDisplay")
        .Field("deltaTime", &FPSDisplay::deltaTime)
        .Field("visible", &FPSDisplay::visible)
        .Op("Toggle", &FPSDisplay::Toggle);
    // One overlay for the whole run, across scene loads.
    iron::AppHooks::AddStartHook([] {
        auto& engine = iron::Engine::Get();
        iron::Object* o = engine.CreateObject("FPSDisplay");
        o->AddComponent<FPSDisplay>();
        engine.DontDestroyOnLoad(o);
    });
}
}  // namespace
IRON_REGISTER_CLASSES(RegisterFPSDisplay);
