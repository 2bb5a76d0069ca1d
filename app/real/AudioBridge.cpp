/*
 * Ties sound sources to mixer channels and remembers what should play once the mixer opens. owner_
 * and channelOf_ are two directions of one link, which Claim and Stop keep in step, so a source
 * that lost its channel can't silence the sound now there. Music bypasses both and is tracked by
 * musicSource_.
 */
#include "app/real/AudioBridge.h"

#include <algorithm>

namespace ironmane::real {
namespace {
const char* const kMusic = "music";
}

void AudioBridge::Claim(int channel, const void* source) {
    // Channel 0 is refused along with out-of-range numbers, so no source is ever recorded on it.
    if (channel <= 0 || channel >= backend::Audio::kChannels) return;
    // Whoever had this channel before has finished there.
    if (const void* before = owner_[channel]; before && before != source) {
        auto it = channelOf_.find(before);
        if (it != channelOf_.end() && it->second == channel) channelOf_.erase(it);
    }
    owner_[channel] = source;
    if (source) channelOf_[source] = channel;
}

int AudioBridge::ChannelOf(const void* source) const {
    auto it = channelOf_.find(source);
    return it == channelOf_.end() ? -1 : it->second;
}

void AudioBridge::Play(const void* source, const std::string& clip, float volume, bool loop) {
    if (clip == kMusic) {
        // Frees the effect channel this source may hold. If it already had the music, Stop would
        // cut that instead.
        if (musicSource_ != source) Stop(source);
        musicSource_ = source;
        musicVolume_ = volume;
        audio_.PlayMusic(volume);
        return;
    }
    if (source == musicSource_) {
        audio_.StopMusic();
        musicSource_ = nullptr;
    }
    // A source plays one clip at a time: playing again starts over.
    Stop(source);
    // Set after Stop, which erases the entry, and before the mixer is asked, so a loop that gets
    // no channel still waits for MixerOpened.
    if (loop) loops_[source] = {clip, volume};
    int ch = audio_.Play(clip, -1, volume, loop);
    if (ch >= 0) Claim(ch, source);
}

void AudioBridge::MixerOpened() {
    if (musicSource_) audio_.PlayMusic(musicVolume_);
    // Play erases and reinserts entries of loops_, so the walk needs a copy.
    auto loops = loops_;
    for (const auto& [source, l] : loops)
        if (ChannelOf(source) < 0) Play(source, l.clip, l.volume, true);
}

void AudioBridge::PlayOneShot(const void*, const std::string& clip, float volume) {
    int ch = audio_.PlayOneShot(clip, volume);
    // A null owner unlinks the channel's former source, whose later Stop then leaves this sound
    // alone.
    if (ch >= 0) Claim(ch, nullptr);
}

void AudioBridge::PlayAt(const std::string& clip, const glm::vec3& position, float volume) {
    int ch = audio_.PlayAt(clip, position, volume);
    if (ch >= 0) Claim(ch, nullptr);
}

void AudioBridge::Stop(const void* source) {
    if (source && source == musicSource_) {
        audio_.StopMusic();
        musicSource_ = nullptr;
        return;
    }
    loops_.erase(source);
    auto it = channelOf_.find(source);
    if (it == channelOf_.end()) return;
    int ch = it->second;
    channelOf_.erase(it);
    if (owner_[ch] == source) {
        owner_[ch] = nullptr;
        audio_.Stop(ch);
    }
}

void AudioBridge::SetVolume(const void* source, float volume) {
    if (source && source == musicSource_) {
        musicVolume_ = volume;
        audio_.SetMusicVolume(volume);
        return;
    }
    if (auto it = loops_.find(source); it != loops_.end()) it->second.volume = volume;
    int ch = ChannelOf(source);
    if (ch > 0 && owner_[ch] == source) audio_.SetVolume(ch, volume);
}

void AudioBridge::SetListener(const glm::vec3& position, const glm::vec3& forward) {
    audio_.SetListener(position, forward);
}

void AudioBridge::Sync(bool background) {
    // master_ starts at -1, outside this range, so the first Sync always sends a volume.
    float master = std::clamp(iron::AudioListener::volume, 0.0f, 1.0f);
    if (master != master_) {
        master_ = master;
        audio_.SetMasterVolume(master);
    }
    bool paused = background || iron::AudioListener::pause;
    if (paused != paused_) {
        paused_ = paused;
        audio_.PauseAll(paused);
    }
}

}  // namespace ironmane::real
