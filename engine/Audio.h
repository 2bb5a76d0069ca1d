#pragma once
#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "engine/Component.h"

namespace iron {

// Where sounds go: the real backend mixes them; headless runs only record them.
class AudioSink {
  public:
    virtual ~AudioSink() = default;
    virtual void Play(const void* source, const std::string& clip, float volume, bool loop) = 0;
    virtual void PlayOneShot(const void* source, const std::string& clip, float volume) = 0;
    virtual void PlayAt(const std::string& clip, const glm::vec3& position, float volume) = 0;
    virtual void Stop(const void* source) = 0;
    virtual void SetVolume(const void* source, float volume) = 0;
    virtual void SetListener(const glm::vec3& position, const glm::vec3& forward) = 0;
    static void Install(std::shared_ptr<AudioSink> sink);
    static AudioSink* Current();
};

class AudioSource : public Component {
  public:
    std::string clip;  // a clip name: "click", "alarm", "music", ...
    float volume = 1.0f;
    bool loop = false;
    bool playOnAwake = false;
    bool mute = false;

    void Play();
    void PlayOneShot(const std::string& clipName);
    void PlayOneShotScaled(const std::string& clipName, float volumeScale);
    void Stop();
    void SetVolume(float v);
    void SetMute(bool m);
    bool IsPlaying() const { return playing_; }

    void Start() override;
    void OnDisable() override;

    // What the console's `sound` reports.
    std::string lastClip;
    int plays = 0;

    static void PlayClipAtPoint(const std::string& clipName, const glm::vec3& position,
                                float volume = 1.0f);

  private:
    bool playing_ = false;
};

// The ears of the scene; the global volume and pause apply to everything.
class AudioListener : public Component {
  public:
    static float volume;
    static bool pause;
    void LateUpdate() override;
};

}  // namespace iron
