/*
 * Passes the sound calls of components on to the one installed sink, while keeping a record on
 * each source of what it was asked to play. Without a sink the record is still kept and nothing is
 * heard, so game code needs no check of its own.
 */
#include "engine/Audio.h"

#include "engine/Object.h"

namespace iron {

namespace {
std::shared_ptr<AudioSink>& SinkSlot() {
    static std::shared_ptr<AudioSink> s;
    return s;
}
}  // namespace

float AudioListener::volume = 1.0f;
bool AudioListener::pause = false;

void AudioSink::Install(std::shared_ptr<AudioSink> sink) {
    SinkSlot() = std::move(sink);
}
AudioSink* AudioSink::Current() {
    return SinkSlot().get();
}

// Like the engines this mirrors, a source that is switched off (or on an inactive object)
// plays nothing: switching a sound group's object off silences it.
void AudioSource::Play() {
    if (!IsActiveAndEnabled()) return;
    // Recorded before the mute and sink tests, so a muted or headless source still counts its
    // plays.
    lastClip = clip;
    ++plays;
    playing_ = true;
    if (auto* s = AudioSink::Current(); s && !mute) s->Play(this, clip, volume, loop);
}

void AudioSource::PlayOneShot(const std::string& clipName) {
    PlayOneShotScaled(clipName, 1.0f);
}

void AudioSource::PlayOneShotScaled(const std::string& clipName, float volumeScale) {
    if (!IsActiveAndEnabled()) return;
    // playing_ stays as it was: a one-shot does not make IsPlaying true, and OnDisable does not
    // stop the source on its account.
    lastClip = clipName;
    ++plays;
    if (auto* s = AudioSink::Current(); s && !mute)
        s->PlayOneShot(this, clipName, volume * volumeScale);
}

void AudioSource::Stop() {
    playing_ = false;
    if (auto* s = AudioSink::Current()) s->Stop(this);
}

void AudioSource::SetVolume(float v) {
    volume = v;
    // The wanted volume is kept while muted and the sink hears 0, so SetMute(false) can bring it
    // back.
    if (auto* s = AudioSink::Current()) s->SetVolume(this, mute ? 0.0f : v);
}

void AudioSource::SetMute(bool m) {
    mute = m;
    if (auto* s = AudioSink::Current()) s->SetVolume(this, mute ? 0.0f : volume);
}

void AudioSource::Start() {
    if (playOnAwake && !clip.empty()) Play();
}

void AudioSource::OnDisable() {
    if (playing_) Stop();
}

void AudioSource::PlayClipAtPoint(const std::string& clipName, const glm::vec3& position,
                                  float volume) {
    if (auto* s = AudioSink::Current()) s->PlayAt(clipName, position, volume);
}

void AudioListener::LateUpdate() {
    if (auto* s = AudioSink::Current())
        s->SetListener(GetObject()->Position(), GetObject()->Forward());
}

}  // namespace iron
