#pragma once
#include <cstdint>
#include <utility>

// What the rewarded video under way pays for. The ads manager holds one of these for the whole
// game: the screen that asks for a video records its purpose, and the network's reward signal
// is routed by it to the screen that pays. The values are fixed; content and the console use
// them as integers.
enum class RewardedVideoType : int32_t {
    None = 0,
    ForCashLevelSelect = 1,
    ForCashMainMenu = 2,
    ForCashDoubleReward = 3,
    FOrSkipLevel = 4,
    ForGrenade = 5,
    ForHealthKit = 6,
};
constexpr std::pair<int, int> ContentRange(RewardedVideoType) {
    return {0, 6};
}
