#pragma once
#include <string>

#include "game/ads/RewardedVideoType.h"

// Turns a rewarded video's purpose into a call of the screen that pays for it. The receiver is
// looked up when the reward arrives, by class name through the registry, so the ads code does
// not depend on the screens' code and a receiver the player has left simply is not there.
namespace RewardRouting {

struct Route {
    RewardedVideoType purpose;
    const char* receiverClass;
    const char* operation;
};

// The route of a purpose, or nullptr for the purposes that pay nothing.
const Route* RouteFor(RewardedVideoType purpose);

// The enumerator's name ("ForCashMainMenu"), or the number for a value outside it.
std::string PurposeName(RewardedVideoType purpose);

// Finds the first active receiver of the purpose's class and calls its operation. True when a
// receiver was called; every other outcome is logged and grants nothing.
bool Dispatch(RewardedVideoType purpose);

}  // namespace RewardRouting
