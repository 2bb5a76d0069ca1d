#pragma once
// The scene's sound sources through the backend's mixer. Each source plays on an effect channel
// of its own while it plays, so stopping or turning it down touches only its sound; one-shots
// and sounds at a world position take any free channel and are left to finish. The clip "music"
// always goes to the music channel.
#include <string>
#include <unordered_map>

#include "backend/Audio.h"
#include "engine/Audio.h"

namespace ironmane::real {

namespace backend = iron::backend;

class AudioBridge : public iron::AudioSink {
  public:
    explicit AudioBridge(backend::Audio& audio) : audio_(audio) {}

    void Play(const void* source, const std::string& clip, float volume, bool loop) override;
    void PlayOneShot(const void* source, const std::string& clip, float volume) override;
    void PlayAt(const std::string& clip, const glm::vec3& position, float volume) override;
    void Stop(const void* source) override;
    void SetVolume(const void* source, float volume) override;
    void SetListener(const glm::vec3& position, const glm::vec3& forward) override;

    // Once a frame: the listener's volume as the master volume, and everything paused while the
    // listener is paused or the app is in the background.
    void Sync(bool background);

    // The mixer has just opened: what was asked to play on and on before it could (the music,
    // looping sounds) starts now. One-shots asked for meanwhile are gone, as they would have
    // ended anyway.
    void MixerOpened();

    // The effect channel a source plays on now, or -1.
    int ChannelOf(const void* source) const;
    const void* MusicSource() const { return musicSource_; }

  private:
    void Claim(int channel, const void* source);
    backend::Audio& audio_;
    std::unordered_map<const void*, int> channelOf_;
    const void* owner_[backend::Audio::kChannels] = {};
    const void* musicSource_ = nullptr;
    float musicVolume_ = 1.0f;
    struct Loop {
        std::string clip;
        float volume = 1.0f;
    };
    std::unordered_map<const void*, Loop> loops_;
    float master_ = -1.0f;
    bool paused_ = false;
};

}  // namespace ironmane::real
