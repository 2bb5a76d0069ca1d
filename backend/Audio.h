#pragma once
#include <chrono>
#include <future>
#include <utility>
// Sound through SDL2_mixer. Every clip is synthesised in code when the mixer opens; no audio
// files ship with the game. Channel 0 is the music's; effects play on channels 1..kChannels-1.
//
// Clips: "click", "typing", "alarm", "win", "lose", "waypoint", "flag", "bell", "door",
// "arrow", "hit" and the looping tune "music".
//
// Without an output device (no device, or SDL_AUDIODRIVER=dummy) everything still works but
// nothing is heard, and the log says so once.
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct Mix_Chunk;

namespace iron::backend {

struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    std::vector<int16_t> samples;  // stereo, interleaved
    bool loops = false;
    double Seconds() const { return double(samples.size()) / 2.0 / double(sampleRate); }
};

// How a sound at a world position reaches a listener: overall gain and the left/right share.
struct SpatialGains {
    float volume = 1;
    float left = 1;
    float right = 1;
};
// Full volume within minDistance, falling off as minDistance / distance, silent at maxDistance.
// The listener looks along forward with +y up; +x of that frame is its right.
SpatialGains Spatialize(const glm::vec3& listener, const glm::vec3& forward,
                        const glm::vec3& source, float minDistance = 2.0f,
                        float maxDistance = 60.0f);

class Audio {
  public:
    static constexpr int kChannels = 16;
    static constexpr int kMusicChannel = 0;

    Audio() = default;
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // Opens the device and synthesises the clips. False when there is no device to hear
    // (the calls below stay safe); the log gives the reason once.
    bool Open();
    void Close();
    // Nothing can be heard (no device or the dummy driver).
    bool Silent() const { return silent_; }
    // The mixer runs (also with the dummy driver): channels play and finish in time.
    bool Mixing() const { return mixing_; }

    static const std::vector<std::string>& ClipNames();
    // The clip's samples; empty for an unknown name.
    static AudioClip Synthesize(const std::string& name, int sampleRate = 44100);

    // Plays on channel 1..kChannels-1, or any free effect channel for -1. Returns the channel,
    // or -1 when nothing plays (unknown clip, no mixer, no free channel).
    int Play(const std::string& clip, int channel, float volume = 1.0f, bool loop = false);
    int PlayOneShot(const std::string& clip, float volume = 1.0f) { return Play(clip, -1, volume); }
    // A clip at a world position, attenuated and panned for the listener.
    int PlayAt(const std::string& clip, const glm::vec3& position, float volume = 1.0f);
    void SetListener(const glm::vec3& position, const glm::vec3& forward);
    void SetVolume(int channel, float volume);
    void Stop(int channel);
    void StopAll();
    bool IsPlaying(int channel) const;
    // The clip last started on a channel ("" when none).
    const std::string& ChannelClip(int channel) const;

    void PlayMusic(float volume = 1.0f);
    void StopMusic();
    void SetMusicVolume(float volume);
    void SetMusicMuted(bool muted);
    bool MusicMuted() const { return musicMuted_; }
    bool MusicPlaying() const;

    // Everything at once: the global volume (0..1) and pause (the app goes to the background).
    void SetMasterVolume(float volume);
    void PauseAll(bool paused);

    // Starts synthesising every clip on another thread, so opening the mixer later does not
    // hold up a frame; Open() takes what it made (or makes the clips itself without it).
    void PrepareClips();
    // Whether a prepared set of clips is ready (true when none was asked for).
    bool ClipsReady() const;

  private:
    Mix_Chunk* Chunk(const std::string& clip);
    static std::vector<std::pair<std::string, AudioClip>> SynthesizeAll();
    std::future<std::vector<std::pair<std::string, AudioClip>>> prepared_;
    bool silent_ = true;
    bool mixing_ = false;
    bool started_ = false;
    struct Loaded {
        AudioClip clip;
        Mix_Chunk* chunk = nullptr;
    };
    std::unordered_map<std::string, Loaded> clips_;
    std::string channelClip_[kChannels];
    glm::vec3 listener_{0};
    glm::vec3 forward_{0, 0, 1};
    float musicVolume_ = 1.0f;
    bool musicMuted_ = false;
};

}  // namespace iron::backend
