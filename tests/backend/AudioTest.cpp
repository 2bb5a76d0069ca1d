/*
 * Tests sound from synthesis to playback: the generated clips' length, level and looping, the
 * gains that place a sound around a listener, and the mixer's channel rules. The clip and gain
 * tests call plain functions and need no audio device. The mixer test runs one Audio object
 * through its whole life on the headless driver, so its steps depend on order: what one step
 * leaves playing is there for the next until it is stopped.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "BackendTestSupport.h"
#include "backend/Audio.h"
#include "engine/Log.h"

namespace iron::backend {
namespace {

// Gives the loudest sample as a share of full scale. Samples are widened to int before abs, so
// -32768 becomes 32768 and yields just over 1 instead of overflowing 16 bits.
double Peak(const AudioClip& c) {
    int m = 0;
    for (int16_t s : c.samples) m = std::max(m, std::abs(int(s)));
    return m / 32767.0;
}

TEST(AudioClips, EveryClipIsSynthesisedAudibleAndUnclipped) {
    struct Case {
        const char* name;
        double minSeconds, maxSeconds;
    } cases[] = {
        {"click", 0.02, 0.2}, {"typing", 0.01, 0.1},   {"alarm", 0.5, 3},  {"win", 0.5, 3},
        {"lose", 0.5, 3},     {"waypoint", 0.2, 2},    {"flag", 0.2, 2},   {"bell", 0.5, 4},
        {"door", 0.3, 2},     {"arrow", 0.1, 1},       {"hit", 0.05, 1},   {"music", 8, 40},
        {"swing", 0.1, 1},    {"footstep", 0.05, 0.5}, {"hoof", 0.1, 0.5}, {"death", 0.5, 2},
        {"hit2", 0.05, 1},    {"hit3", 0.05, 1},       {"block", 0.1, 1},  {"block2", 0.1, 1},
        {"block3", 0.1, 1},   {"miss", 0.05, 1},       {"miss2", 0.05, 1}, {"miss3", 0.05, 1},
        {"windup", 0.2, 1},   {"heartbeat", 0.3, 1.5},
    };
    // Ties the table to the clip list: adding a clip without a row here fails the test.
    ASSERT_EQ(Audio::ClipNames().size(), std::size(cases));
    for (const Case& c : cases) {
        AudioClip clip = Audio::Synthesize(c.name);
        // Must stop the test, since front() and back() below are undefined on an empty vector.
        ASSERT_FALSE(clip.samples.empty()) << c.name;
        EXPECT_EQ(clip.sampleRate, 44100);
        EXPECT_GE(clip.Seconds(), c.minSeconds) << c.name;
        EXPECT_LE(clip.Seconds(), c.maxSeconds) << c.name;
        double peak = Peak(clip);
        EXPECT_GT(peak, 0.3) << c.name << " is too quiet";
        EXPECT_LT(peak, 0.99) << c.name << " clips";
        EXPECT_EQ(clip.loops, std::string(c.name) == "music") << c.name;
        if (!clip.loops) {
            // One-shots start and end at rest, so they do not click.
            EXPECT_LT(std::abs(clip.samples.front()), 300) << c.name;
            EXPECT_LT(std::abs(clip.samples.back()), 300) << c.name;
        }
    }
    EXPECT_TRUE(Audio::Synthesize("no-such-clip").samples.empty());
    EXPECT_TRUE(Audio::Synthesize("click", 10).samples.empty()) << "an absurd rate is refused";
}

// The tune loops: the step from its last sample to its first is no bigger than steps inside it.
TEST(AudioClips, TheMusicLoopsWithoutAJump) {
    AudioClip music = Audio::Synthesize("music");
    // Keeps size() - 2 below from wrapping round and gives the loop steps to measure.
    ASSERT_GT(music.samples.size(), 4u);
    int worst = 0;
    // Compares samples two apart, as one channel of interleaved stereo would be. The largest such
    // step inside the tune is the yardstick for the step across the loop.
    for (size_t i = 2; i < music.samples.size(); i += 2)
        worst = std::max(worst, std::abs(music.samples[i] - music.samples[i - 2]));
    int wrap = std::abs(music.samples.front() - music.samples[music.samples.size() - 2]);
    EXPECT_LE(wrap, worst);
}

TEST(AudioSpatial, DistanceAndSideShapeTheMix) {
    const glm::vec3 ear(0, 0, 0), forward(0, 0, 1);
    struct Case {
        const char* what;
        glm::vec3 at;
        float volumeMin, volumeMax;
        int side;  // -1 left louder, 0 balanced, +1 right louder
    } cases[] = {
        {"right beside", {1, 0, 0}, 0.99f, 1.0f, 1},
        {"ahead, far-ish", {0, 0, 10}, 0.15f, 0.25f, 0},
        {"to the right", {10, 0, 0}, 0.15f, 0.25f, 1},
        {"to the left", {-10, 0, 0}, 0.15f, 0.25f, -1},
        {"behind", {0, 0, -10}, 0.15f, 0.25f, 0},
        {"out of earshot", {0, 0, 100}, 0.0f, 0.0f, 0},
    };
    for (const Case& c : cases) {
        SpatialGains g = Spatialize(ear, forward, c.at);
        EXPECT_GE(g.volume, c.volumeMin) << c.what;
        EXPECT_LE(g.volume, c.volumeMax) << c.what;
        // At zero volume the left and right balance cannot be heard, so it is not checked.
        if (c.volumeMax == 0) continue;
        if (c.side > 0) {
            EXPECT_GT(g.right, g.left + 0.3f) << c.what;
        }
        if (c.side < 0) {
            EXPECT_GT(g.left, g.right + 0.3f) << c.what;
        }
        if (c.side == 0) {
            EXPECT_NEAR(g.left, g.right, 1e-3f) << c.what;
            EXPECT_NEAR(g.left, 1.0f, 1e-3f) << "a centred sound is at full level in both ears";
        }
    }
    // Turning round swaps the sides.
    SpatialGains turned = Spatialize(ear, {0, 0, -1}, {10, 0, 0});
    EXPECT_GT(turned.left, turned.right + 0.3f);
    // Farther is never louder.
    float last = 2;
    // Starting last at 2 lets the first volume pass; the walk then goes 0.5, 3.5 and so on up to
    // 69.5.
    for (float d = 0.5f; d < 70; d += 3) {
        float v = Spatialize(ear, forward, {0, 0, d}).volume;
        EXPECT_LE(v, last) << d;
        last = v;
    }
}

// With the dummy driver the mixer runs in time but nothing is heard; the game must not notice
// beyond one log line.
TEST(AudioMixer, PlaysOnChannelsAndSaysOnceThatItIsSilent) {
    // Has to come before Open, which would otherwise go for a real device.
    test::UseHeadlessDrivers();
    // Empties the log so that the count below covers this mixer alone.
    Log::Clear();
    Audio audio;
    EXPECT_FALSE(audio.Open()) << "nothing can be heard with the dummy driver";
    EXPECT_TRUE(audio.Silent());
    // Open returned false, yet the mixer must be running, or the channel checks below would mean
    // nothing.
    ASSERT_TRUE(audio.Mixing());
    int said = 0;
    for (const std::string& l : Log::All()) said += l.find("silent") != std::string::npos;
    EXPECT_EQ(said, 1);

    int ch = audio.Play("bell", 3, 0.5f);
    EXPECT_EQ(ch, 3);
    EXPECT_TRUE(audio.IsPlaying(3));
    EXPECT_EQ(audio.ChannelClip(3), "bell");
    audio.Stop(3);
    EXPECT_FALSE(audio.IsPlaying(3));

    // One-shots never take the music's channel, even when many play at once.
    for (int i = 0; i < Audio::kChannels + 4; ++i) {
        // Asks for four more sounds than there are channels, so the later calls meet a full mixer.
        int c = audio.PlayOneShot("alarm");
        EXPECT_NE(c, Audio::kMusicChannel);
    }
    // Frees the channels the loop filled, so that PlayAt below can find one.
    audio.StopAll();
    // An explicit request for the music channel is refused, as is kChannels, one past the last
    // valid index.
    EXPECT_EQ(audio.Play("alarm", Audio::kMusicChannel), -1);
    EXPECT_EQ(audio.Play("alarm", Audio::kChannels), -1);
    EXPECT_EQ(audio.Play("no-such-clip", -1), -1);

    audio.SetListener({0, 0, 0}, {0, 0, 1});
    EXPECT_EQ(audio.PlayAt("hit", {0, 0, 500}), -1) << "out of earshot plays nothing";
    EXPECT_GE(audio.PlayAt("hit", {3, 0, 0}), 1);

    audio.PlayMusic(0.8f);
    EXPECT_TRUE(audio.MusicPlaying());
    audio.SetMusicMuted(true);
    EXPECT_TRUE(audio.MusicMuted());
    EXPECT_TRUE(audio.MusicPlaying()) << "muting keeps the tune's place";
    audio.StopMusic();
    EXPECT_FALSE(audio.MusicPlaying());

    audio.Close();
    EXPECT_EQ(audio.Play("click", -1), -1) << "a closed mixer plays nothing and does not crash";
    // These two calls have no result to check; the test only requires that they return after
    // Close.
    audio.SetVolume(2, 1.0f);
    audio.PauseAll(true);
}

}  // namespace
}  // namespace iron::backend
