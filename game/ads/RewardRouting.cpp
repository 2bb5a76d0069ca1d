#include "game/ads/RewardRouting.h"

#include <typeindex>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Registry.h"

namespace RewardRouting {
namespace {
constexpr Route kRoutes[] = {
    {RewardedVideoType::ForCashLevelSelect, "LevelSelect", "YesLevelSelectReward"},
    {RewardedVideoType::ForCashMainMenu, "MainMenu", "YesMainMenuReward"},
    {RewardedVideoType::ForCashDoubleReward, "GameStateManager", "DoubleTheReward"},
    {RewardedVideoType::FOrSkipLevel, "GameStateManager", "SkipTheLevel"},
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
    return std::to_string(static_cast<int>(purpose));
}

bool Dispatch(RewardedVideoType purpose) {
    const Route* route = RouteFor(purpose);
    if (!route) return false;
    const std::string what = std::string(route->receiverClass) + "." + route->operation;
    iron::Component* receiver =
        iron::Engine::Get().FindComponentByClass(route->receiverClass, true);
    if (!receiver) {
        iron::Log::Write("Rewarded video for " + PurposeName(purpose) + ": no active " +
                         route->receiverClass + " to pay it; nothing is granted");
        return false;
    }
    auto& registry = iron::Registry::Get();
    const iron::ClassInfo* ci = registry.FindByType(std::type_index(typeid(*receiver)));
    const iron::OperationInfo* op = ci ? registry.FindOperation(ci, route->operation, 0) : nullptr;
    if (!op) {
        iron::Log::Write("Rewarded video for " + PurposeName(purpose) + ": " + what +
                         " is not a registered operation; nothing is granted");
        return false;
    }
    const iron::ClassInfo* owner = iron::DeclaringClass(ci, op);
    try {
        iron::LiveContext ctx;
        op->invoke(owner->castComponent(receiver), {}, ctx);
    } catch (const iron::FieldError& e) {
        iron::Log::Write("Rewarded video for " + PurposeName(purpose) + ": " + what +
                         " failed: " + e.what());
        return false;
    }
    return true;
}

}  // namespace RewardRouting
