// The fuzzed manager runs without the game's screens, so a reward that reached the routing
// would find no one to pay; the program tells such a reward apart by onRewardRouted.
#include "game/ads/RewardRouting.h"

bool RewardRouting::Dispatch(RewardedVideoType) {
    return false;
}
