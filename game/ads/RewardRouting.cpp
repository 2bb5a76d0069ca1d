/*
 * Scans a constant table for the purpose and calls the matching row's pay function, which looks
 * for a live receiver and uses PurposeName to word its log line when there is none. No state is
 * kept between calls.
 */
#include "game/ads/RewardRouting.h"

#include "game/frontend/LevelSelect.h"
#include "game/frontend/MainMenu.h"
#include "game/levelflow/GameStateManager.h"

namespace RewardRouting {
namespace {
using RVT = RewardedVideoType;
// One row per purpose: the scan stops at the first match, so a second row for the same purpose
// would never run.
constexpr Route kRoutes[] = {
    To<LevelSelect, &LevelSelect::YesLevelSelectReward>(RVT::ForCashLevelSelect),
    To<MainMenu, &MainMenu::YesMainMenuReward>(RVT::ForCashMainMenu),
    To<GameStateManager, &GameStateManager::DoubleTheReward>(RVT::ForCashDoubleReward),
    To<GameStateManager, &GameStateManager::SkipTheLevel>(RVT::FOrSkipLevel),
};
}  // namespace

const Route* RouteFor(RewardedVideoType purpose) {
    for (const Route& r : kRoutes)
        if (r.purpose == purpose) return &r;
    return nullptr;
}

std::string PurposeName(RewardedVideoType purpose) {
    switch (purpose) {
        case RewardedVideoType::None:
            return "None";
        case RewardedVideoType::ForCashLevelSelect:
            return "ForCashLevelSelect";
        case RewardedVideoType::ForCashMainMenu:
            return "ForCashMainMenu";
        case RewardedVideoType::ForCashDoubleReward:
            return "ForCashDoubleReward";
        case RewardedVideoType::FOrSkipLevel:
            return "FOrSkipLevel";
        case RewardedVideoType::ForGrenade:
            return "ForGrenade";
        case RewardedVideoType::ForHealthKit:
            return "ForHealthKit";
    }
    // A value with no case above comes out as its number.
    return std::to_string(static_cast<int>(purpose));
}

bool Dispatch(RewardedVideoType purpose) {
    const Route* route = RouteFor(purpose);
    // None, ForGrenade and ForHealthKit have no row, so the null check yields false before pay is
    // called.
    return route && route->pay(purpose);
}

}  // namespace RewardRouting
