#include "app/real/GameWindow.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <thread>
#include <unordered_set>

#include "engine/AppConfig.h"
#include "engine/Audio.h"
#include "engine/Content.h"
#include "engine/Device.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Registrar.h"
#include "engine/UI.h"
#include "engine/automation/Console.h"
#include "kits/controls/Controls.h"

namespace ironmane::real {
namespace {

GameWindow*& CurrentSlot() {
    static GameWindow* w = nullptr;
    return w;
}

// Close to the process's start: the first frame's log line says how long the player waited.
const auto kProcessStart = std::chrono::steady_clock::now();

bool EndsWithPng(const std::string& path) {
    if (path.size() < 4) return false;
    std::string ext = path.substr(path.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return ext == ".png";
}

std::string ScreenshotCommand(const iron::Console::Line& l) {
    if (l.rest.empty()) return "error: usage: screenshot FILE.png";
    GameWindow* w = GameWindow::Current();
    if (!w || !w->IsOpen()) return "error: no window";
    if (!EndsWithPng(l.rest)) return "error: the file name must end in .png";
    std::string why;
    if (!w->Screenshot(l.rest, &why)) return "error: " + why;
    return "ok";
}

// `tap X Y`: a left click at a point of the 1280x720 reference screen, sent through the
// window's own event queue, so it takes the player's path (overlay, topmost control, release
// on the same control). It lands in the next frame.
std::string TapCommand(const iron::Console::Line& l) {
    GameWindow* w = GameWindow::Current();
    if (!w || !w->IsOpen()) return "error: no window";
    const char* usage = "error: usage: tap X Y (reference pixels, 1280x720)";
    if (l.words.size() != 2) return usage;
    float xy[2];
    for (int i = 0; i < 2; ++i) {
        char* end = nullptr;
        xy[i] = std::strtof(l.words[size_t(i)].c_str(), &end);
        if (!end || *end || !std::isfinite(xy[i])) return usage;
    }
    w->PushTap({xy[0], xy[1]});
    return "ok";
}

// Every texture name written in the scene's content or in any template (templates are placed
// at run time by name, from fields and data alike, so all of them count). A name is any text
// that starts with a texture pattern and its ':'.
std::vector<std::string> TextureNamesFor(const std::string& scene) {
    iron::ContentLibrary* content = iron::Engine::Get().Content();
    if (!content) return {};
    const auto& patterns = backend::TextureLibrary::Patterns();
    std::unordered_set<std::string> seen;
    std::vector<std::string> names;
    std::function<void(const iron::json&)> fields = [&](const iron::json& j) {
        if (j.is_string()) {
            const std::string& s = j.get_ref<const std::string&>();
            size_t colon = s.find(':');
            if (colon == std::string::npos) return;
            if (std::find(patterns.begin(), patterns.end(), s.substr(0, colon)) != patterns.end() &&
                seen.insert(s).second)
                names.push_back(s);
        } else if (j.is_structured()) {
            for (const auto& v : j) fields(v);
        }
    };
    std::function<void(const iron::ObjectDesc&)> walk = [&](const iron::ObjectDesc& d) {
        for (const auto& c : d.components) fields(c.fields);
        for (const auto& child : d.children) walk(child);
    };
    try {
        walk(*content->SceneDesc(scene));
        for (const std::string& t : content->TemplateNames()) walk(*content->TemplateDesc(t));
    } catch (const iron::ContentError&) {
        // The load itself reports broken content; preparing is only a head start.
    }
    return names;
}

// `drag X1 Y1 X2 Y2`: the left button held from one reference point to another, with the
// moves in between, through the window's event queue like a tap. It lands in the next frame.
std::string DragCommand(const iron::Console::Line& l) {
    GameWindow* w = GameWindow::Current();
    if (!w || !w->IsOpen()) return "error: no window";
    const char* usage = "error: usage: drag X1 Y1 X2 Y2 (reference pixels, 1280x720)";
    if (l.words.size() != 4) return usage;
    float v[4];
    for (int i = 0; i < 4; ++i) {
        char* end = nullptr;
        v[i] = std::strtof(l.words[size_t(i)].c_str(), &end);
        if (!end || *end || !std::isfinite(v[i])) return usage;
    }
    w->PushDrag({v[0], v[1]}, {v[2], v[3]});
    return "ok";
}

// `touch down|move|up FINGER X Y`: a finger of the touch screen at a reference point. Unlike
// `drag`, a finger stays down across frames until its `up`, as a thumb holds the stick while
// the other taps the buttons.
std::string TouchCommand(const iron::Console::Line& l) {
    GameWindow* w = GameWindow::Current();
    if (!w || !w->IsOpen()) return "error: no window";
    const char* usage = "error: usage: touch down|move|up FINGER X Y (reference pixels, 1280x720)";
    if (l.words.size() != 4) return usage;
    GameWindow::Touch kind;
    if (l.words[0] == "down")
        kind = GameWindow::Touch::Down;
    else if (l.words[0] == "move")
        kind = GameWindow::Touch::Move;
    else if (l.words[0] == "up")
        kind = GameWindow::Touch::Up;
    else
        return usage;
    const std::string& id = l.words[1];
    if (id.empty() || id.size() > 6 || id.find_first_not_of("0123456789") != std::string::npos)
        return usage;
    float xy[2];
    for (int i = 0; i < 2; ++i) {
        char* end = nullptr;
        xy[i] = std::strtof(l.words[size_t(i) + 2].c_str(), &end);
        if (!end || *end || !std::isfinite(xy[i])) return usage;
    }
    w->PushTouch(kind, std::stoll(id), {xy[0], xy[1]});
    return "ok";
}

void RegisterWindowCommands() {
    iron::AppHooks::AddStartHook([] {
        iron::Console::AddCommand("screenshot", ScreenshotCommand, "screenshot FILE.png");
        iron::Console::AddCommand("tap", TapCommand, "tap X Y");
        iron::Console::AddCommand("drag", DragCommand, "drag X1 Y1 X2 Y2");
        iron::Console::AddCommand("touch", TouchCommand, "touch down|move|up FINGER X Y");
    });
    iron::AppHooks::AddSceneRequestHook([](const std::string& scene) {
        if (GameWindow* w = GameWindow::Current()) w->PrepareScene(scene);
    });
    iron::AppHooks::SetSceneReadyCheck([] {
        GameWindow* w = GameWindow::Current();
        return !w || w->ScenePrepared();
    });
}

}  // namespace

GameWindow::GameWindow() {
    // The on-screen stick takes the pointers that go down on it; a left click on the open view
    // (no control under it) is also the "MouseLeft" key, without taking the pointer from the
    // camera.
    input_.AddPointerHandler(
        {[](const PointerContact& c) { return VirtualJoystick::PointerDown(c.reference, c.hit); },
         [](const PointerContact& c) { VirtualJoystick::PointerMove(c.reference); },
         [](const PointerContact&) { VirtualJoystick::PointerUp(); }});
    input_.AddPointerHandler({[](const PointerContact& c) {
                                  if (c.key == 1 && !c.hit)
                                      iron::Input::PressKey(std::string("MouseLeft"));
                                  return false;
                              },
                              nullptr, nullptr});
}

void GameWindow::ForwardNamedKeys(const backend::WindowEvents& ev) {
    // Typing into a field is not a shortcut.
    bool typing = input_.Focused() != nullptr;
    for (const std::string& name : ev.namedPressed)
        if (!typing) iron::Input::PressKey(name);
    for (const std::string& name : heldNames_)
        if (std::find(ev.namedHeld.begin(), ev.namedHeld.end(), name) == ev.namedHeld.end())
            iron::Input::SetKeyHeld(name, false);
    for (const std::string& name : ev.namedHeld) iron::Input::SetKeyHeld(name, !typing);
    heldNames_ = ev.namedHeld;
}

GameWindow::~GameWindow() {
    Close();
}

GameWindow* GameWindow::Current() {
    return CurrentSlot();
}

bool GameWindow::Open(const GameWindowConfig& config, std::string* error) {
    if (IsOpen()) return true;
    config_ = config;
    backend::WindowConfig wc;
    wc.title = "Ironmane";
    wc.width = config.width;
    wc.height = config.height;
    wc.fullscreen = config.fullscreen;
    wc.hidden = config.hidden;
    wc.resizable = true;
    wc.f11TogglesFullscreen = true;
    if (!window_.Open(wc)) {
        if (error) *error = std::string("the window does not open: ") + SDL_GetError();
        return false;
    }
    // The interface's sprites are placed now and painted as they are first drawn: the first
    // screen needs a few of them, and the rest are painted on a worker after it (see Frame).
    renderer_ =
        std::make_unique<backend::Renderer>(backend::SpriteLibrary::Placed(), config.programCache);
    if (!renderer_->Ok()) {
        if (error) *error = "the renderer's shaders do not build on this GL";
        renderer_.reset();
        window_.Close();
        return false;
    }
    sound_ = std::make_shared<AudioBridge>(audio_);
    repace_ = true;
    pacePending_ = false;
    started_ = false;
    // Nothing here touches the engine: the game may still be starting on another thread (see
    // Windowed.cpp). The first Frame joins the two.
    return true;
}

void GameWindow::FirstFrame() {
    started_ = true;
    CurrentSlot() = this;
    iron::Log::Write("window: " + window_.VideoDriver() + ", " + window_.GlDescription());
    // A window on a desktop is played with the keyboard and mouse until the player shows
    // otherwise (a touch, a controller).
    iron::Input::lastDevice = iron::InputDevice::KeyboardMouse;
    // Sources may play from the first frame; until the mixer opens the bridge remembers the
    // music and the looping sounds.
    iron::AudioSink::Install(sound_);
    nextStep_ = config_.fixedStep > 0 ? config_.fixedStep : 1.0 / TargetFps();
    if (config_.openUrls) {
        // Device::OpenURL has already refused anything but a web page.
        iron::Device::urlOpener = [](const std::string& url) {
            if (SDL_OpenURL(url.c_str()) == 0) return true;
            iron::Log::Write(std::string("Could not open a browser: ") + SDL_GetError());
            return false;
        };
    }
}

void GameWindow::PrepareScene(const std::string& scene) {
    if (!IsOpen()) return;
    renderer_->PrepareTextures(TextureNamesFor(scene));
    prewarmStep_ = 0;
}

bool GameWindow::ScenePrepared() const {
    return !IsOpen() || (prewarmStep_ < 0 && renderer_->TexturesPreparing() == 0);
}

void GameWindow::OpenMixer() {
    audioOpened_ = true;
    // Without a device the mixer logs one line and everything stays silent but safe.
    audio_.Open();
    sound_->MixerOpened();
}

void GameWindow::Close() {
    if (CurrentSlot() == this) CurrentSlot() = nullptr;
    if (sound_ && iron::AudioSink::Current() == sound_.get()) iron::AudioSink::Install(nullptr);
    sound_.reset();
    audio_.Close();
    renderer_.reset();
    window_.Close();
    drawn_ = false;
    started_ = false;
    audioOpened_ = false;
}

void GameWindow::Show() {
    if (window_.Native()) SDL_ShowWindow(window_.Native());
}

void GameWindow::Hide() {
    if (sound_ && iron::AudioSink::Current() == sound_.get()) iron::AudioSink::Install(nullptr);
    audio_.Close();
    if (window_.Native()) SDL_HideWindow(window_.Native());
}

bool GameWindow::ShouldQuit() const {
    return quit_ || iron::Engine::Get().QuitRequested();
}

double GameWindow::TargetFps() const {
    int fps = iron::Time().targetFrameRate;
    return fps > 0 ? double(fps) : 60.0;
}

void GameWindow::Frame(bool forced) {
    if (!IsOpen()) return;
    if (!started_) FirstFrame();
    // The wait for the previous frame's deadline happens here, at the start of the next frame
    // rather than at the end of the last: a run that stops after a frame leaves at once, and the
    // events polled below are as fresh as they can be.
    if (pacePending_) {
        pacePending_ = false;
        double measured = pacer_.Wait();
        nextStep_ = config_.fixedStep > 0 ? config_.fixedStep : std::clamp(measured, 0.0, kMaxStep);
    }
    const auto workStart = std::chrono::steady_clock::now();
    // The clips are made from the second frame on: nothing on the first screen needs them, and
    // their memory stays out of the start's peak.
    if (presented_ >= 1 && config_.audio && !audioOpened_) audio_.PrepareClips();
    // Likewise the sprites the first screen did not draw, the 3D scene's program and the
    // controllers.
    if (presented_ >= 1) renderer_->PrepareSprites();
    if (presented_ == 1) {
        window_.StartControllers();
        if (!renderer_->LinkMeshProgram(frame_.quality)) {
            failure_ = "the renderer's 3D shaders do not build on this GL";
            quit_ = true;
            return;
        }
    }
    const backend::WindowEvents& ev = window_.PollEvents();
    if (ev.quitRequested) quit_ = true;
    bool wasBackground = background_;
    if (ev.enteredBackground) appBackground_ = true;
    if (ev.enteredForeground) appBackground_ = false;
    bool minimized = (SDL_GetWindowFlags(window_.Native()) & SDL_WINDOW_MINIMIZED) != 0;
    background_ = appBackground_ || minimized;
    if (background_ != wasBackground) {
        iron::Log::Write(background_ ? "window: in the background; the game waits"
                                     : "window: back in front; the game goes on");
        input_.ReleaseAll();
        input_.ZeroAxes();
    }
    if (background_ && !forced) {
        if (sound_) sound_->Sync(true);
#if !defined(__EMSCRIPTEN__)
        // Nothing to draw for: wake now and then for the window to come back. (The browser
        // stops calling a hidden page's frames by itself.)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
#endif
        // The time away is not the game's time.
        nextStep_ = config_.fixedStep > 0 ? config_.fixedStep : 1.0 / TargetFps();
        repace_ = true;
        return;
    }

    if (tapQueued_) {
        // What a player would have seen before tapping: the interface as the commands since
        // the last frame left it.
        tapQueued_ = false;
        view_ = UiView::Fit(window_.DrawableSize());
        std::vector<backend::UiDraw> scratch;
        ui_.Build(view_, iron::Time().unscaledTime, scratch);
        overlay_.Refresh(view_);
    }
    input_.Process(ev, view_, ui_, overlay_, window_);
    ForwardNamedKeys(ev);
    iron::Engine::Get().RunFrame(nextStep_);
    if (sound_) sound_->Sync(background_);
    ApplyRenderScale();
    Draw();
    if (input_.TakeScreenshotRequest()) {
        std::string path = NextScreenshotPath();
        if (renderer_->Screenshot(path))
            iron::Log::Write("Screenshot saved to " + path);
        else
            iron::Log::Write("Screenshot could not be written to " + path);
    }
    window_.Present();
    ++presented_;
    if (iron::QualitySettings::GetRenderScale() == iron::QualitySettings::kRenderScaleAuto)
        autoScale_.Next(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - workStart)
                .count());
    if (presented_ == 1) {
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                              kProcessStart)
                        .count();
        iron::Log::Write("window: first frame on screen " + std::to_string(int(ms)) +
                         " ms after start");
        if (onFirstFrame) onFirstFrame();
    }
    // The clips are synthesised on another thread: the mixer opens once they are there, so no
    // frame waits for them and the player hears the game a few frames after seeing it.
    if (config_.audio && !audioOpened_ && presented_ >= 2 && audio_.ClipsReady()) OpenMixer();

    // Compared with what the pacer holds, not with a remembered value: an unpaced window must
    // switch off the pacer's own default rate on its first frame.
    double fps = config_.pace ? TargetFps() : 0.0;
    if (repace_ || fps != pacer_.TargetFps()) {
        pacer_.SetTargetFps(fps);
        repace_ = false;
    }
    pacePending_ = true;
}

void GameWindow::ApplyRenderScale() {
    const int percent = iron::QualitySettings::GetRenderScale();
    if (percent != iron::QualitySettings::kRenderScaleAuto) {
        autoScale_.Reset();
        renderer_->SetRenderScale(float(percent) / 100.0f);
        return;
    }
    renderer_->SetRenderScale(autoScale_.Scale());
}

void GameWindow::Draw() {
    glm::ivec2 size = window_.DrawableSize();
    view_ = UiView::Fit(size);
    iron::ImmediateGui::SetScreenPixels(size);
    scene_.Build(frame_);
    for (uint32_t id : scene_.TakeForgotten()) renderer_->ForgetTerrain(id);
    frame_.ui.clear();
    ui_.Build(view_, iron::Time().unscaledTime, frame_.ui);
    overlay_.Refresh(view_);
    overlay_.Draw(frame_.ui);
    ui_.BuildPixelLabels(view_, frame_.ui);
    if (prewarmStep_ >= 0)
        prewarmStep_ = renderer_->Prewarm(frame_.quality, prewarmStep_) ? prewarmStep_ + 1 : -1;
    renderer_->Render(frame_, size.x, size.y);
    drawn_ = true;
}

backend::Image GameWindow::Capture() {
    if (!IsOpen()) return {};
    // The back buffer is undefined once presented: draw the current frame again to read it.
    if (!drawn_) {
        Draw();
    } else {
        glm::ivec2 size = window_.DrawableSize();
        renderer_->Render(frame_, size.x, size.y);
    }
    return renderer_->ReadPixels();
}

bool GameWindow::Screenshot(const std::string& path, std::string* error) {
    if (!IsOpen()) {
        if (error) *error = "no window";
        return false;
    }
    backend::Image image = Capture();
    if (image.Empty()) {
        if (error) *error = "nothing to read back from the window";
        return false;
    }
    if (!backend::WritePng(path, image)) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

void GameWindow::PushTap(glm::vec2 reference) {
    if (!IsOpen()) return;
    glm::ivec2 win = window_.WindowSize(), drawable = window_.DrawableSize();
    UiView view = UiView::Fit(drawable);
    glm::vec2 p = view.offset + reference * view.scale;
    if (drawable.x > 0 && drawable.y > 0) p *= glm::vec2(win) / glm::vec2(drawable);
    tapQueued_ = true;
    for (bool down : {true, false}) {
        SDL_Event e;
        SDL_zero(e);
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = SDL_GetWindowID(window_.Native());
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = int(std::lround(p.x));
        e.button.y = int(std::lround(p.y));
        SDL_PushEvent(&e);
    }
}

void GameWindow::PushDrag(glm::vec2 from, glm::vec2 to) {
    if (!IsOpen()) return;
    glm::ivec2 win = window_.WindowSize(), drawable = window_.DrawableSize();
    UiView view = UiView::Fit(drawable);
    auto toWindow = [&](glm::vec2 reference) {
        glm::vec2 p = view.offset + reference * view.scale;
        if (drawable.x > 0 && drawable.y > 0) p *= glm::vec2(win) / glm::vec2(drawable);
        return glm::ivec2(int(std::lround(p.x)), int(std::lround(p.y)));
    };
    const Uint32 id = SDL_GetWindowID(window_.Native());
    auto button = [&](glm::ivec2 p, bool down) {
        SDL_Event e;
        SDL_zero(e);
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = id;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = p.x;
        e.button.y = p.y;
        SDL_PushEvent(&e);
    };
    constexpr int kSteps = 4;
    glm::ivec2 last = toWindow(from);
    button(last, true);
    for (int i = 1; i <= kSteps; ++i) {
        glm::ivec2 p = toWindow(from + (to - from) * (float(i) / kSteps));
        SDL_Event e;
        SDL_zero(e);
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = id;
        e.motion.state = SDL_BUTTON_LMASK;
        e.motion.x = p.x;
        e.motion.y = p.y;
        e.motion.xrel = p.x - last.x;
        e.motion.yrel = p.y - last.y;
        SDL_PushEvent(&e);
        last = p;
    }
    button(last, false);
}

void GameWindow::PushTouch(Touch kind, int64_t finger, glm::vec2 reference) {
    if (!IsOpen()) return;
    glm::ivec2 drawable = window_.DrawableSize();
    if (drawable.x <= 0 || drawable.y <= 0) return;
    UiView view = UiView::Fit(drawable);
    // Touch positions are fractions of the window.
    glm::vec2 p = (view.offset + reference * view.scale) / glm::vec2(drawable);
    glm::vec2& last = fingers_[finger];
    if (kind == Touch::Down) last = p;
    tapQueued_ = true;
    SDL_Event e;
    SDL_zero(e);
    e.type = kind == Touch::Down ? SDL_FINGERDOWN
             : kind == Touch::Up ? SDL_FINGERUP
                                 : SDL_FINGERMOTION;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = finger;
    e.tfinger.x = p.x;
    e.tfinger.y = p.y;
    e.tfinger.dx = p.x - last.x;
    e.tfinger.dy = p.y - last.y;
    e.tfinger.pressure = kind == Touch::Up ? 0.0f : 1.0f;
    e.tfinger.windowID = SDL_GetWindowID(window_.Native());
    SDL_PushEvent(&e);
    last = p;
    if (kind == Touch::Up) fingers_.erase(finger);
}

std::string GameWindow::NextScreenshotPath() const {
    namespace fs = std::filesystem;
    const std::string& save = iron::AppConfig::Get().saveDir;
    fs::path dir = save.empty() ? fs::current_path() : fs::path(save);
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::error_code ec;
    fs::path p = dir / ("screenshot-" + std::string(stamp) + ".png");
    for (int i = 2; fs::exists(p, ec); ++i)
        p = dir / ("screenshot-" + std::string(stamp) + "-" + std::to_string(i) + ".png");
    return p.string();
}

IRON_REGISTER_CLASSES(RegisterWindowCommands);

}  // namespace ironmane::real
