// Sound sources on the mixer's channels, with the dummy driver: the channels play and finish in
// real time, nothing is heard.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "IntegrationSupport.h"
#include "app/real/AudioBridge.h"

namespace ironmane::real::test {
namespace {

TEST(AudioBridgeTest, EachSourceStopsOnlyItsOwnSound) {
    (void)SharedWindow();  // the headless drivers are chosen there
    backend::Audio audio;
    audio.Open();
    if (!audio.Mixing()) GTEST_SKIP() << "no mixer";
    AudioBridge bridge(audio);
    const int a = 0, b = 0, music = 0, later = 0;  // stand-ins for four sources

    bridge.Play(&a, "click", 1.0f, false);
    bridge.Play(&b, "alarm", 1.0f, true);
    int chA = bridge.ChannelOf(&a), chB = bridge.ChannelOf(&b);
    ASSERT_GT(chA, 0);
    ASSERT_GT(chB, 0);
    EXPECT_NE(chA, chB);

    bridge.Play(&music, "music", 0.5f, true);
    EXPECT_TRUE(audio.MusicPlaying());
    EXPECT_EQ(bridge.ChannelOf(&music), -1) << "music has its own channel";

    // a's click ends by itself; its channel goes to the next sound that asks.
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (audio.IsPlaying(chA) && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(audio.IsPlaying(chA));
    bridge.Play(&later, "alarm", 1.0f, true);
    int chLater = bridge.ChannelOf(&later);
    ASSERT_GT(chLater, 0);
    // Stopping a source whose sound has ended must not stop what plays there now.
    bridge.Stop(&a);
    EXPECT_TRUE(audio.IsPlaying(chLater));
    EXPECT_EQ(bridge.ChannelOf(&a), -1);

    bridge.Stop(&b);
    EXPECT_FALSE(audio.IsPlaying(chB));
    EXPECT_TRUE(audio.IsPlaying(chLater));
    EXPECT_TRUE(audio.MusicPlaying());
    bridge.Stop(&music);
    EXPECT_FALSE(audio.MusicPlaying());
    audio.Close();
}

TEST(AudioBridgeTest, MusicAndLoopsAskedForBeforeTheMixerOpensStartWithIt) {
    (void)SharedWindow();
    backend::Audio audio;  // not open yet: the window opens it after the first frame
    AudioBridge bridge(audio);
    const int music = 0, wind = 0, click = 0, stopped = 0;
    bridge.Play(&music, "music", 0.6f, true);
    bridge.Play(&wind, "alarm", 1.0f, true);
    bridge.Play(&stopped, "bell", 1.0f, true);
    bridge.Stop(&stopped);
    bridge.Play(&click, "click", 1.0f, false);
    EXPECT_EQ(bridge.ChannelOf(&wind), -1);

    audio.Open();
    if (!audio.Mixing()) GTEST_SKIP() << "no mixer";
    bridge.MixerOpened();
    EXPECT_TRUE(audio.MusicPlaying());
    int ch = bridge.ChannelOf(&wind);
    ASSERT_GT(ch, 0);
    EXPECT_TRUE(audio.IsPlaying(ch));
    EXPECT_EQ(audio.ChannelClip(ch), "alarm");
    EXPECT_EQ(bridge.ChannelOf(&stopped), -1) << "a source stopped meanwhile stays quiet";
    EXPECT_EQ(bridge.ChannelOf(&click), -1) << "a one-off sound is not played late";
    audio.Close();
}

}  // namespace
}  // namespace ironmane::real::test
