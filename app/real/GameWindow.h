#pragma once
// The game in a window: one pass of Frame() polls the window, routes input, runs the engine's
// frame, draws the scene and the interface with the ad overlay on top, presents and holds the
// pace the game asks for (iron::Time().targetFrameRate).
//
// Minimised or sent to the background, the game's time stands still: no engine frames run and
// nothing is drawn until the window comes back (the console's own step and wait still run
// frames, so a script never hangs on a hidden window). Sound pauses with it.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/real/AdOverlay.h"
#include "app/real/AudioBridge.h"
#include "app/real/InputRouter.h"
#include "app/real/SceneBridge.h"
#include "app/real/UiBridge.h"
#include "backend/Audio.h"
#include "backend/Image.h"
#include "backend/RenderFrame.h"
#include "backend/RenderScale.h"
#include "backend/Renderer.h"
#include "backend/Window.h"

namespace ironmane::real {

namespace backend = iron::backend;

struct GameWindowConfig {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool hidden = false;
    bool audio = true;
    // Hold frames to the game's target rate; off, frames run as fast as they are drawn.
    bool pace = true;
    // Above 0, every frame advances the game by this step instead of the measured time.
    double fixedStep = 0;
    // Pages the game opens (store, social) go to the system's browser; off for automation runs,
    // which only record them.
    bool openUrls = false;
    // The file that keeps the linked shader programs between runs; empty, none is kept.
    std::string programCache;
};

class GameWindow {
  public:
    // The longest step one frame may advance the game: a stall (a breakpoint, a slow load)
    // must not make the world jump.
    static constexpr double kMaxStep = 0.1;

    GameWindow();
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // The open window, for the console's screenshot command; nullptr when none is open.
    static GameWindow* Current();

    // Opens the window and the renderer; the sound is made and opened after the first frame is
    // on screen. False with the reason.
    bool Open(const GameWindowConfig& config = {}, std::string* error = nullptr);
    void Close();
    // Puts a window opened hidden on the screen.
    void Show();
    // Takes the window off the screen and stops its sound, keeping the GL context (the end of
    // the run: see Windowed.cpp).
    void Hide();
    bool IsOpen() const { return renderer_ != nullptr; }

    // One pass of the loop. forced: run the game's frame even while in the background.
    void Frame(bool forced = false);
    // The window was closed, or the game asked to quit.
    bool ShouldQuit() const;
    // Why the window stopped the game, when it did (a GL that cannot draw the scene).
    const std::string& Failure() const { return failure_; }
    // Minimised or in the background.
    bool InBackground() const { return background_; }

    // The current frame as a PNG; false with the reason.
    bool Screenshot(const std::string& path, std::string* error = nullptr);
    // The current frame's pixels, rows top to bottom.
    backend::Image Capture();
    // A left click at a reference point, queued as the window's own events for the next frame.
    void PushTap(glm::vec2 reference);
    // A press at from, moves to to, a release there; all in the next frame.
    void PushDrag(glm::vec2 from, glm::vec2 to);
    // A finger going down, moving or lifting at a reference point, as the touch screen's own
    // event for the next frame; a finger stays down from its down to its up, across frames.
    enum class Touch { Down, Move, Up };
    void PushTouch(Touch kind, int64_t finger, glm::vec2 reference);
    // Where F12 writes: the save folder (else the working folder), a fresh name each time.
    std::string NextScreenshotPath() const;

    backend::Window& Window() { return window_; }
    backend::Renderer& Renderer() { return *renderer_; }
    InputRouter& Input() { return input_; }
    const UiBridge& Ui() const { return ui_; }
    const AdOverlay& Overlay() const { return overlay_; }
    const UiView& View() const { return view_; }
    const backend::RenderFrame& LastFrame() const { return frame_; }
    backend::Audio& Audio() { return audio_; }
    AudioBridge* Sound() { return sound_.get(); }
    long long FramesPresented() const { return presented_; }
    // The step the next frame will advance the game by.
    double NextStep() const { return nextStep_; }
    // The rate frames are held to; 0 when unpaced.
    double PacedFps() const { return pacer_.TargetFps(); }
    // Paced or not, and the fixed step (0: the measured time) from the next frame on: the
    // benchmark runs unpaced at a fixed step and then gives the player's pacing back.
    void SetPacing(bool pace, double fixedStep) {
        config_.pace = pace;
        config_.fixedStep = fixedStep;
    }
    bool Paced() const { return config_.pace; }
    double FixedStep() const { return config_.fixedStep; }

    // A scene load was asked for: its textures are painted and uploaded over the loading
    // frames, and the next frame warms the driver's code for this quality's drawing.
    void PrepareScene(const std::string& scene);
    // Every texture asked for is uploaded and the warming is through.
    bool ScenePrepared() const;

    // Runs once, right after the first frame is on screen.
    std::function<void()> onFirstFrame;

  private:
    // Keys and buttons by name go to the engine for shortcuts (held ones too).
    void ForwardNamedKeys(const backend::WindowEvents& ev);
    void FirstFrame();
    void OpenMixer();
    void Draw();
    // The render scale of the next frame: the setting's, or auto's from the frames before.
    void ApplyRenderScale();
    double TargetFps() const;

    GameWindowConfig config_;
    backend::Window window_;
    std::unique_ptr<backend::Renderer> renderer_;
    backend::Audio audio_;
    std::shared_ptr<AudioBridge> sound_;
    backend::FramePacer pacer_{60.0};
    SceneBridge scene_;
    UiBridge ui_;
    AdOverlay overlay_;
    InputRouter input_;
    std::vector<std::string> heldNames_;
    UiView view_;
    backend::RenderFrame frame_;
    bool drawn_ = false;
    // A console tap was queued: the controls under it are looked up on the interface as it
    // is now, not as the last frame drew it (commands between frames may have changed it).
    bool tapQueued_ = false;
    std::map<int64_t, glm::vec2> fingers_;  // where each finger down was last, for its motion
    int prewarmStep_ = -1;  // the next step of Renderer::Prewarm; -1 when none is due
    backend::AutoRenderScale autoScale_;
    bool started_ = false;
    bool audioOpened_ = false;
    bool background_ = false;
    bool appBackground_ = false;
    bool quit_ = false;
    std::string failure_;
    double nextStep_ = 1.0 / 60.0;
    // The pacer's schedule starts again on the next frame (opened, or back from the background).
    bool repace_ = true;
    // A frame was presented and the next one waits for the pacer first.
    bool pacePending_ = false;
    long long presented_ = 0;
};

}  // namespace ironmane::real
