#include "backend/Audio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

#include "engine/Log.h"

namespace iron::backend {
namespace {

constexpr double kTau = 6.283185307179586;

// A mono float track built up by adding voices, turned into stereo 16-bit at the end. A float
// takes the bytes of one stereo 16-bit frame, so the track lives in the clip's own buffer and
// is turned into frames in place: the longest clip never needs twice its size.
class Track {
  public:
    Track(int rate, double seconds)
        : rate_(rate), size_(size_t(std::max(0.0, seconds) * rate)), buffer_(size_ * 2, 0) {
        static_assert(sizeof(float) == 2 * sizeof(int16_t));
        static_assert(std::numeric_limits<float>::is_iec559, "zero bytes must read as 0.0f");
    }
    int Rate() const { return rate_; }
    size_t Size() const { return size_; }

    // A voice from t0 for dur seconds: wave(phase in cycles) * envelope(time since start).
    // With wrap, what runs past the end continues at the start (seamless loops).
    template <class Freq, class Wave, class Env>
    void Add(double t0, double dur, const Freq& freq, const Wave& wave, const Env& env, double gain,
             bool wrap = false) {
        double phase = 0;
        size_t start = size_t(std::max(0.0, t0) * rate_);
        size_t n = size_t(dur * rate_);
        for (size_t i = 0; i < n; ++i) {
            double t = double(i) / rate_;
            size_t at = start + i;
            if (at >= size_) {
                if (!wrap || size_ == 0) break;
                at %= size_;
            }
            Put(at, Get(at) + float(gain * env(t) * wave(phase)));
            phase += freq(t) / rate_;
        }
    }
    template <class Env>
    void Noise(double t0, double dur, const Env& env, double gain, double smoothing = 0.0) {
        uint32_t seed = 0x9e3779b9u ^ uint32_t(t0 * 1000);
        double low = 0;
        size_t start = size_t(t0 * rate_);
        for (size_t i = 0; i < size_t(dur * rate_) && start + i < size_; ++i) {
            seed = seed * 1664525u + 1013904223u;
            double white = double(seed >> 8) / double(1u << 24) * 2.0 - 1.0;
            low += (white - low) * (1.0 - smoothing);  // one-pole low-pass
            Put(start + i, Get(start + i) + float(gain * env(double(i) / rate_) * low));
        }
    }
    // Scales to the given peak so every clip sits at a similar loudness without clipping.
    AudioClip Finish(const std::string& name, float peak, bool loops) {
        float m = 0;
        for (size_t i = 0; i < size_; ++i) m = std::max(m, std::abs(Get(i)));
        float k = m > 0 ? peak / m : 0;
        AudioClip c;
        c.name = name;
        c.sampleRate = rate_;
        c.loops = loops;
        // Short fades at both ends avoid clicks (not for loops, whose ends meet).
        size_t fade = loops ? 0 : std::min(size_ / 4, size_t(rate_ / 500));
        // Front to back, each sample is read before its frame is written over it.
        for (size_t i = 0; i < size_; ++i) {
            float g = k;
            if (fade && i < fade) g *= float(i) / float(fade);
            if (fade && i >= size_ - fade) g *= float(size_ - 1 - i) / float(fade);
            int16_t v = int16_t(std::lround(std::clamp(Get(i) * g, -1.0f, 1.0f) * 32767.0f));
            buffer_[2 * i] = buffer_[2 * i + 1] = v;
        }
        c.samples = std::move(buffer_);
        buffer_.clear();
        size_ = 0;
        return c;
    }

  private:
    float Get(size_t i) const {
        float v;
        std::memcpy(&v, &buffer_[2 * i], sizeof v);
        return v;
    }
    void Put(size_t i, float v) { std::memcpy(&buffer_[2 * i], &v, sizeof v); }

    int rate_;
    size_t size_;
    std::vector<int16_t> buffer_;
};

double Sine(double p) {
    return std::sin(kTau * p);
}
double Triangle(double p) {
    return 4.0 * std::abs(p - std::floor(p + 0.5)) - 1.0;
}
double SoftSquare(double p) {
    return std::tanh(3.0 * Sine(p));
}
double Saw(double p) {
    return 2.0 * (p - std::floor(p + 0.5));
}

auto Fixed(double f) {
    return [f](double) { return f; };
}
// Attack then exponential decay.
auto Pluck(double attack, double decay) {
    return [=](double t) { return t < attack ? t / attack : std::exp(-(t - attack) / decay); };
}
// Attack, hold and release, for sustained notes of length dur.
auto Note(double dur, double attack = 0.01, double release = 0.05) {
    return [=](double t) {
        if (t < attack) return t / attack;
        if (t > dur - release) return std::max(0.0, (dur - t) / release);
        return 1.0;
    };
}
double Midi(int note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

AudioClip Make(const std::string& name, int rate) {
    if (name == "click") {
        Track t(rate, 0.06);
        t.Add(0, 0.06, Fixed(1900), Sine, Pluck(0.001, 0.012), 0.8);
        t.Noise(0, 0.01, Pluck(0.0005, 0.003), 0.4);
        return t.Finish(name, 0.6f, false);
    }
    if (name == "typing") {
        // A dry key tick: filtered noise over a quick low knock.
        Track t(rate, 0.04);
        t.Noise(0, 0.03, Pluck(0.0005, 0.006), 0.7, 0.5);
        t.Add(0, 0.03, Fixed(520), Sine, Pluck(0.001, 0.008), 0.5);
        return t.Finish(name, 0.45f, false);
    }
    if (name == "alarm") {
        Track t(rate, 1.2);
        for (int i = 0; i < 6; ++i)
            t.Add(i * 0.2, 0.19, Fixed(i % 2 ? 660 : 880), SoftSquare, Note(0.19, 0.005, 0.02),
                  0.6);
        return t.Finish(name, 0.7f, false);
    }
    if (name == "win") {
        Track t(rate, 1.3);
        const int notes[] = {72, 76, 79, 84};
        for (int i = 0; i < 4; ++i) {
            double len = i == 3 ? 0.7 : 0.16;
            t.Add(i * 0.14, len, Fixed(Midi(notes[i])), Triangle,
                  Pluck(0.005, i == 3 ? 0.35 : 0.12), 0.6);
            t.Add(i * 0.14, len, Fixed(Midi(notes[i]) * 2), Sine, Pluck(0.005, 0.08), 0.15);
        }
        return t.Finish(name, 0.75f, false);
    }
    if (name == "lose") {
        Track t(rate, 1.6);
        const int notes[] = {67, 63, 60, 55};
        for (int i = 0; i < 4; ++i) {
            double len = i == 3 ? 0.8 : 0.3;
            // A slow downward bend makes it sag.
            double f = Midi(notes[i]);
            t.Add(
                i * 0.26, len, [f](double x) { return f * (1.0 - 0.03 * x); }, Triangle,
                Note(len, 0.01, 0.2), 0.55);
        }
        return t.Finish(name, 0.7f, false);
    }
    if (name == "waypoint") {
        Track t(rate, 0.6);
        t.Add(0, 0.3, Fixed(Midi(81)), Sine, Pluck(0.003, 0.09), 0.6);
        t.Add(0.12, 0.45, Fixed(Midi(88)), Sine, Pluck(0.003, 0.14), 0.6);
        return t.Finish(name, 0.6f, false);
    }
    if (name == "flag") {
        Track t(rate, 0.9);
        const int notes[] = {67, 72, 72, 76};
        const double at[] = {0, 0.12, 0.24, 0.36};
        for (int i = 0; i < 4; ++i) {
            double len = i == 3 ? 0.5 : 0.1;
            t.Add(at[i], len, Fixed(Midi(notes[i])), Saw, Note(len, 0.01, 0.06), 0.3);
            t.Add(at[i], len, Fixed(Midi(notes[i]) * 1.5), Sine, Note(len, 0.01, 0.06), 0.2);
        }
        return t.Finish(name, 0.65f, false);
    }
    if (name == "bell") {
        // Inharmonic partials, as a struck bell has, each dying at its own rate.
        Track t(rate, 2.0);
        const double base = 520;
        const double partial[] = {0.5, 1.0, 1.19, 1.56, 2.0, 2.51, 3.01};
        const double amp[] = {0.4, 1.0, 0.6, 0.4, 0.35, 0.2, 0.15};
        for (int i = 0; i < 7; ++i)
            t.Add(0, 2.0, Fixed(base * partial[i]), Sine, Pluck(0.002, 0.9 / (1 + i * 0.5)),
                  amp[i]);
        return t.Finish(name, 0.6f, false);
    }
    if (name == "door") {
        // A creak (a slowly wavering sawtooth) ending in a thud.
        Track t(rate, 0.9);
        t.Add(
            0, 0.6, [](double x) { return 180 + 60 * std::sin(x * 7) + 40 * x; }, Saw,
            Note(0.6, 0.05, 0.1), 0.25);
        t.Add(
            0.6, 0.3, [](double x) { return 90 - 40 * x; }, Sine, Pluck(0.002, 0.08), 0.9);
        t.Noise(0.6, 0.1, Pluck(0.001, 0.02), 0.4, 0.8);
        return t.Finish(name, 0.7f, false);
    }
    if (name == "arrow") {
        // A whoosh: noise through a smoothing that opens and closes.
        Track t(rate, 0.35);
        t.Noise(
            0, 0.35, [](double x) { return std::sin(x / 0.35 * kTau * 0.5); }, 0.9, 0.7);
        t.Add(
            0, 0.3, [](double x) { return 900 - 1500 * x; }, Sine, Note(0.3, 0.02, 0.15), 0.12);
        return t.Finish(name, 0.55f, false);
    }
    // Blows come in three pitches each, so a run of them never sounds the same twice.
    auto pitchOf = [&](const std::string& base) {
        if (name == base) return 1.0;
        if (name == base + "2") return 0.86;
        if (name == base + "3") return 1.16;
        return 0.0;
    };
    if (double k = pitchOf("hit"); k > 0) {
        // A blow that lands: a dull thump with a crack of noise.
        Track t(rate, 0.25);
        t.Add(
            0, 0.25, [k](double x) { return (140 - 200 * x) * k; }, Sine, Pluck(0.002, 0.06), 1.0);
        t.Noise(0, 0.08, Pluck(0.001, 0.02), 0.6, 0.3);
        return t.Finish(name, 0.8f, false);
    }
    if (double k = pitchOf("block"); k > 0) {
        // Steel on a shield: a bright ringing clang, nothing like the thump of a blow that lands.
        Track t(rate, 0.45);
        const double partial[] = {1.0, 2.76, 5.4};
        const double amp[] = {0.7, 0.45, 0.25};
        for (int i = 0; i < 3; ++i)
            t.Add(0, 0.45, Fixed(620 * k * partial[i]), Sine, Pluck(0.001, 0.12 / (1 + i)), amp[i]);
        t.Noise(0, 0.04, Pluck(0.0005, 0.01), 0.5, 0.2);
        return t.Finish(name, 0.7f, false);
    }
    if (double k = pitchOf("miss"); k > 0) {
        // A blade meeting only air: a thin, quick whistle.
        Track t(rate, 0.2);
        t.Noise(
            0, 0.2, [](double x) { return std::pow(std::sin(x / 0.2 * kTau * 0.5), 2.0); }, 0.6,
            0.35);
        t.Add(
            0, 0.18, [k](double x) { return (1400 - 2400 * x) * k; }, Sine, Note(0.18, 0.02, 0.1),
            0.15);
        return t.Finish(name, 0.45f, false);
    }
    if (name == "windup") {
        // The warning of a blow coming: a rising metallic scrape a player learns to hear.
        Track t(rate, 0.4);
        t.Add(
            0, 0.4, [](double x) { return 700 + 900 * x; }, Saw, Note(0.4, 0.05, 0.1), 0.25);
        t.Add(
            0, 0.4, [](double x) { return 1400 + 1800 * x; }, Sine, Note(0.4, 0.05, 0.1), 0.2);
        return t.Finish(name, 0.55f, false);
    }
    if (name == "heartbeat") {
        // Lub-dub, low and soft: health running out.
        Track t(rate, 0.6);
        t.Add(
            0, 0.14, [](double x) { return 60 - 80 * x; }, Sine, Pluck(0.004, 0.05), 1.0);
        t.Add(
            0.2, 0.14, [](double x) { return 52 - 70 * x; }, Sine, Pluck(0.004, 0.05), 0.75);
        return t.Finish(name, 0.7f, false);
    }
    if (name == "swing") {
        // A blade through the air: a short rising-then-falling hiss.
        Track t(rate, 0.28);
        t.Noise(
            0, 0.28, [](double x) { return std::pow(std::sin(x / 0.28 * kTau * 0.5), 2.0); }, 0.9,
            0.55);
        t.Add(
            0, 0.25, [](double x) { return 300 + 900 * x; }, Sine, Note(0.25, 0.03, 0.12), 0.1);
        return t.Finish(name, 0.5f, false);
    }
    if (name == "footstep") {
        // A soft thud on earth.
        Track t(rate, 0.12);
        t.Add(
            0, 0.12, [](double x) { return 90 - 250 * x; }, Sine, Pluck(0.003, 0.025), 0.9);
        t.Noise(0, 0.05, Pluck(0.001, 0.012), 0.5, 0.85);
        return t.Finish(name, 0.5f, false);
    }
    if (name == "hoof") {
        // Two knocks close together: a horse's pair of feet on hard ground.
        Track t(rate, 0.2);
        for (double at : {0.0, 0.07}) {
            t.Add(
                at, 0.1, [](double x) { return 220 - 600 * x; }, Sine, Pluck(0.001, 0.018), 0.8);
            t.Noise(at, 0.03, Pluck(0.0005, 0.006), 0.5, 0.4);
        }
        return t.Finish(name, 0.55f, false);
    }
    if (name == "death") {
        // A groan that sags, then the body hitting the ground.
        Track t(rate, 0.9);
        t.Add(
            0, 0.55, [](double x) { return 210 - 120 * x; }, Saw, Note(0.55, 0.03, 0.2), 0.3);
        t.Add(
            0, 0.55, [](double x) { return 105 - 60 * x; }, Sine, Note(0.55, 0.03, 0.2), 0.4);
        t.Add(
            0.6, 0.3, [](double x) { return 70 - 40 * x; }, Sine, Pluck(0.002, 0.07), 1.0);
        t.Noise(0.6, 0.12, Pluck(0.001, 0.03), 0.5, 0.8);
        return t.Finish(name, 0.75f, false);
    }
    if (name == "music") {
        // Eight bars in A minor at 112 beats a minute: lute-like plucks over a bass and a drone,
        // written so the last bar leads back into the first.
        const double beat = 60.0 / 112.0;
        const int bars = 8;
        Track t(rate, bars * 4 * beat);
        const int chords[bars] = {57, 53, 48, 55, 57, 53, 55, 52};  // Am F C G Am F G E
        const int melody[bars][8] = {
            {69, 72, 76, 72, 74, 72, 71, 69}, {69, 72, 77, 76, 74, 72, 74, 76},
            {79, 76, 72, 76, 79, 81, 79, 76}, {74, 71, 67, 71, 74, 76, 74, 71},
            {69, 72, 76, 81, 79, 76, 74, 72}, {72, 74, 77, 81, 79, 77, 76, 74},
            {74, 76, 79, 76, 74, 71, 74, 79}, {76, 75, 76, 71, 68, 71, 74, 76},
        };
        for (int b = 0; b < bars; ++b) {
            double bar = b * 4 * beat;
            int root = chords[b];
            bool minor = root == 57 || root == 52;
            int third = root + (minor ? 3 : 4);
            if (root == 52) third = root + 4;  // E major turns back to A minor
            for (int k = 0; k < 4; ++k)
                t.Add(bar + k * beat, beat * 0.95, Fixed(Midi(root - 12)), Triangle,
                      Pluck(0.01, beat * 0.5), 0.35, true);
            for (int n : {root, third, root + 7})
                t.Add(bar, 4 * beat, Fixed(Midi(n)), Sine, Note(4 * beat, 0.3, 0.4), 0.06, true);
            for (int k = 0; k < 8; ++k) {
                double f = Midi(melody[b][k]);
                t.Add(bar + k * beat * 0.5, beat * 0.9, Fixed(f), Triangle,
                      Pluck(0.004, beat * 0.25), 0.3, true);
                t.Add(bar + k * beat * 0.5, beat * 0.6, Fixed(f * 2), Sine,
                      Pluck(0.004, beat * 0.1), 0.08, true);
            }
        }
        return t.Finish(name, 0.6f, true);
    }
    return {};
}

// ALSA writes its own errors straight to the terminal: eight lines on every start of a machine
// without a sound card. Its handler is swapped for one that drops them; the mixer's error says
// the same in the log's one line about the silence. SDL loads the same library by the same
// name, so the handler set here is the one it runs into.
void DropAlsaError(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsa() {
#if !defined(__EMSCRIPTEN__)  // a browser has no ALSA, and the web build no dlopen
    static std::once_flag once;
    std::call_once(once, [] {
        // Stays loaded: ALSA may report through the handler until the process ends.
        void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler"));
        if (set) set(&DropAlsaError);
    });
#endif
}

// The mixer library is opened when the sound starts, after the first frame, not by the loader
// at process start: the system's build of it pulls some twenty codec libraries (and theirs)
// after it, whose loading and symbol binding was a third of the time to the first frame. The
// web build links its own static copy.
struct MixerLibrary {
// clang-format off
#define IRONMANE_MIXER_FUNCTIONS(X) \
    X(OpenAudioDevice) X(AllocateChannels) X(ReserveChannels) X(QuickLoad_RAW) \
    X(HaltChannel) X(FreeChunk) X(CloseAudio) X(PlayChannelTimed) X(Volume) X(SetPanning) \
    X(Playing) X(Pause) X(Resume) X(MasterVolume)
// clang-format on
#define IRONMANE_MIXER_POINTER(name) decltype(&::Mix_##name) name = nullptr;
    IRONMANE_MIXER_FUNCTIONS(IRONMANE_MIXER_POINTER)
#undef IRONMANE_MIXER_POINTER
    std::string error;  // why it could not be opened; empty when it was
};

const MixerLibrary& Mixer() {
    static MixerLibrary lib;
    static std::once_flag once;
    std::call_once(once, [] {
#if defined(__EMSCRIPTEN__)
#define IRONMANE_MIXER_DIRECT(name) lib.name = &::Mix_##name;
        IRONMANE_MIXER_FUNCTIONS(IRONMANE_MIXER_DIRECT)
#undef IRONMANE_MIXER_DIRECT
#else
        // Stays loaded: its audio thread runs until the process ends.
        void* handle = SDL_LoadObject("libSDL2_mixer-2.0.so.0");
        if (!handle) {
            lib.error = std::string("no mixer library (") + SDL_GetError() + ")";
            return;
        }
#define IRONMANE_MIXER_LOAD(name)                                                            \
    lib.name = reinterpret_cast<decltype(lib.name)>(SDL_LoadFunction(handle, "Mix_" #name)); \
    if (!lib.name && lib.error.empty()) lib.error = "the mixer library has no Mix_" #name;
        IRONMANE_MIXER_FUNCTIONS(IRONMANE_MIXER_LOAD)
#undef IRONMANE_MIXER_LOAD
#endif
    });
    return lib;
}

bool& LoggedSilence() {
    static bool logged = false;
    return logged;
}

void LogSilentOnce(const std::string& why) {
    if (LoggedSilence()) return;
    LoggedSilence() = true;
    Log::Write("audio: " + why + "; the game runs silent");
}

int ToMixVolume(float v) {
    if (!std::isfinite(v)) v = 0;
    return int(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

SpatialGains Spatialize(const glm::vec3& listener, const glm::vec3& forward,
                        const glm::vec3& source, float minDistance, float maxDistance) {
    SpatialGains g;
    glm::vec3 d = source - listener;
    float dist = glm::length(d);
    minDistance = std::max(minDistance, 1e-3f);
    if (!std::isfinite(dist) || dist >= maxDistance) return {0, 0, 0};
    g.volume = dist <= minDistance ? 1.0f : minDistance / dist;
    // Fade the last fifth to nothing so a sound does not cut off at the edge.
    float fadeFrom = maxDistance * 0.8f;
    if (dist > fadeFrom) g.volume *= (maxDistance - dist) / (maxDistance - fadeFrom);
    glm::vec3 f = glm::length(forward) > 1e-6f ? glm::normalize(forward) : glm::vec3(0, 0, 1);
    glm::vec3 right = glm::cross(glm::vec3(0, 1, 0), f);
    if (glm::length(right) < 1e-6f) right = glm::vec3(1, 0, 0);
    right = glm::normalize(right);
    float pan = dist > 1e-4f ? glm::dot(d / dist, right) : 0.0f;
    // Near sounds keep some of both sides, as ears do.
    pan *= std::clamp(dist / minDistance, 0.0f, 1.0f);
    // Equal power, lifted so a centred sound plays at full level in both ears.
    double a = (double(pan) + 1.0) * kTau / 8.0;
    g.left = float(std::min(1.0, std::cos(a) * std::sqrt(2.0)));
    g.right = float(std::min(1.0, std::sin(a) * std::sqrt(2.0)));
    return g;
}

const std::vector<std::string>& Audio::ClipNames() {
    static const std::vector<std::string> names = {
        "click", "typing", "alarm",  "win",      "lose",  "waypoint", "flag",   "bell",     "door",
        "arrow", "hit",    "swing",  "footstep", "hoof",  "death",    "music",  "hit2",     "hit3",
        "block", "block2", "block3", "miss",     "miss2", "miss3",    "windup", "heartbeat"};
    return names;
}

AudioClip Audio::Synthesize(const std::string& name, int sampleRate) {
    if (sampleRate < 8000 || sampleRate > 192000) return {};
    return Make(name, sampleRate);
}

Audio::~Audio() {
    Close();
}

// The long music first: its working track is freed before the effects pile up, so the peak of
// memory is the clips themselves rather than the clips plus that track.
std::vector<std::pair<std::string, AudioClip>> Audio::SynthesizeAll() {
    std::vector<std::string> order = ClipNames();
    std::stable_partition(order.begin(), order.end(),
                          [](const std::string& n) { return n == "music"; });
    std::vector<std::pair<std::string, AudioClip>> made;
    for (const std::string& name : order) made.emplace_back(name, Synthesize(name, 44100));
    return made;
}

void Audio::PrepareClips() {
#if defined(__EMSCRIPTEN__)
    // No threads in the browser: Open synthesises the clips itself, once the page has its
    // first frame.
#else
    if (!prepared_.valid() && clips_.empty())
        prepared_ = std::async(std::launch::async, &Audio::SynthesizeAll);
#endif
}

bool Audio::ClipsReady() const {
    return !prepared_.valid() ||
           prepared_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

bool Audio::Open() {
    if (started_) return !silent_;
    QuietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        LogSilentOnce(std::string("no audio (") + SDL_GetError() + ")");
        return false;
    }
    started_ = true;
    if (!Mixer().error.empty()) {
        LogSilentOnce(Mixer().error);
        return false;
    }
    if (Mixer().OpenAudioDevice(44100, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
        LogSilentOnce(std::string("no output device (") + SDL_GetError() + ")");
        return false;
    }
    mixing_ = true;
    const char* driver = SDL_GetCurrentAudioDriver();
    std::string d = driver ? driver : "";
    silent_ = d == "dummy" || d == "disk";
    if (silent_) LogSilentOnce("no output device (the \"" + d + "\" driver)");
    Mixer().AllocateChannels(kChannels);
    Mixer().ReserveChannels(1);  // channel 0 is never handed out to effects
    std::vector<std::pair<std::string, AudioClip>> made =
        prepared_.valid() ? prepared_.get() : SynthesizeAll();
    for (auto& [name, clip] : made) {
        Loaded l;
        l.clip = std::move(clip);
        l.chunk = Mixer().QuickLoad_RAW(reinterpret_cast<Uint8*>(l.clip.samples.data()),
                                        Uint32(l.clip.samples.size() * sizeof(int16_t)));
        clips_.emplace(name, std::move(l));
    }
    return !silent_;
}

void Audio::Close() {
    if (mixing_) {
        Mixer().HaltChannel(-1);
        for (auto& [name, l] : clips_)
            if (l.chunk) Mixer().FreeChunk(l.chunk);
        clips_.clear();
        Mixer().CloseAudio();
        mixing_ = false;
    }
    if (started_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        started_ = false;
    }
    silent_ = true;
    for (std::string& c : channelClip_) c.clear();
}

Mix_Chunk* Audio::Chunk(const std::string& clip) {
    auto it = clips_.find(clip);
    if (it != clips_.end()) return it->second.chunk;
    static std::unordered_map<std::string, bool> told;
    if (!told[clip]) {
        told[clip] = true;
        Log::Write("audio: no clip named \"" + clip + "\"");
    }
    return nullptr;
}

int Audio::Play(const std::string& clip, int channel, float volume, bool loop) {
    if (!mixing_) return -1;
    if (channel == kMusicChannel || channel >= kChannels || channel < -1) return -1;
    Mix_Chunk* chunk = Chunk(clip);
    if (!chunk) return -1;
    int ch = Mixer().PlayChannelTimed(channel, chunk, loop ? -1 : 0, -1);
    if (ch < 0) return -1;
    Mixer().Volume(ch, ToMixVolume(volume));
    Mixer().SetPanning(ch, 255, 255);
    channelClip_[ch] = clip;
    return ch;
}

int Audio::PlayAt(const std::string& clip, const glm::vec3& position, float volume) {
    SpatialGains g = Spatialize(listener_, forward_, position);
    if (g.volume <= 0.0f) return -1;
    int ch = Play(clip, -1, volume * g.volume);
    if (ch >= 0)
        Mixer().SetPanning(ch, Uint8(std::lround(g.left * 255.0f)),
                           Uint8(std::lround(g.right * 255.0f)));
    return ch;
}

void Audio::SetListener(const glm::vec3& position, const glm::vec3& forward) {
    listener_ = position;
    forward_ = forward;
}

void Audio::SetVolume(int channel, float volume) {
    if (mixing_ && channel >= 0 && channel < kChannels)
        Mixer().Volume(channel, ToMixVolume(volume));
}

void Audio::Stop(int channel) {
    if (mixing_ && channel >= 0 && channel < kChannels) Mixer().HaltChannel(channel);
}

void Audio::StopAll() {
    if (mixing_) Mixer().HaltChannel(-1);
}

bool Audio::IsPlaying(int channel) const {
    return mixing_ && channel >= 0 && channel < kChannels && Mixer().Playing(channel) != 0;
}

const std::string& Audio::ChannelClip(int channel) const {
    static const std::string none;
    return channel >= 0 && channel < kChannels ? channelClip_[channel] : none;
}

void Audio::PlayMusic(float volume) {
    musicVolume_ = volume;
    if (!mixing_) return;
    Mix_Chunk* chunk = Chunk("music");
    if (!chunk) return;
    if (!Mixer().Playing(kMusicChannel)) Mixer().PlayChannelTimed(kMusicChannel, chunk, -1, -1);
    channelClip_[kMusicChannel] = "music";
    Mixer().Volume(kMusicChannel, musicMuted_ ? 0 : ToMixVolume(musicVolume_));
}

void Audio::StopMusic() {
    if (mixing_) Mixer().HaltChannel(kMusicChannel);
}

void Audio::SetMusicVolume(float volume) {
    musicVolume_ = volume;
    if (mixing_) Mixer().Volume(kMusicChannel, musicMuted_ ? 0 : ToMixVolume(musicVolume_));
}

void Audio::SetMusicMuted(bool muted) {
    musicMuted_ = muted;
    SetMusicVolume(musicVolume_);
}

bool Audio::MusicPlaying() const {
    return mixing_ && Mixer().Playing(kMusicChannel) != 0;
}

void Audio::SetMasterVolume(float volume) {
    if (mixing_) Mixer().MasterVolume(ToMixVolume(volume));
}

void Audio::PauseAll(bool paused) {
    if (!mixing_) return;
    if (paused)
        Mixer().Pause(-1);
    else
        Mixer().Resume(-1);
}

}  // namespace iron::backend
