#pragma once
#include <string>
#include <typeinfo>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Registry.h"
#include "game/services/RewardedVideoType.h"

// Turns a rewarded video's purpose into a call of the screen that pays for it. The table of
// routes names each receiver's class and paying member function, so the compiler checks both;
// the receiver itself is looked up when the reward arrives, so a screen the player has left
// simply is not there.
namespace RewardRouting {

// A receiver's registered class name, for the log (the type's own name if it is unregistered).
template <class Receiver>
std::string ReceiverName() {
    const iron::ClassInfo* ci = iron::Registry::Get().FindByType(typeid(Receiver));
    return ci ? ci->name : typeid(Receiver).name();
}

std::string PurposeName(RewardedVideoType purpose);

// Pays PURPOSE through the first active and enabled RECEIVER of the loaded scenes. False, with
// a log line, when there is none: nothing is granted.
template <class Receiver, void (Receiver::*Pay)()>
bool PayFirstActive(RewardedVideoType purpose) {
    Receiver* receiver = nullptr;
    iron::Engine::Get().ForEachObject([&](iron::Object* o) {
        if (receiver) return;
        for (auto& c : o->Components()) {
            auto* r = dynamic_cast<Receiver*>(c.get());
            if (r && !r->IsDestroyed() && r->IsActiveAndEnabled()) {
                receiver = r;
                return;
            }
        }
    });
    if (!receiver) {
        iron::Log::Write("Rewarded video for " + PurposeName(purpose) + ": no active " +
                         ReceiverName<Receiver>() + " to pay it; nothing is granted");
        return false;
    }
    (receiver->*Pay)();
    return true;
}

struct Route {
    RewardedVideoType purpose;
    bool (*pay)(RewardedVideoType purpose);
};

// The route of PURPOSE to RECEIVER's member PAY.
template <class Receiver, void (Receiver::*Pay)()>
constexpr Route To(RewardedVideoType purpose) {
    return {purpose, &PayFirstActive<Receiver, Pay>};
}

// The route of a purpose, or nullptr for the purposes that pay nothing.
const Route* RouteFor(RewardedVideoType purpose);

// Pays the purpose through its route. True when a receiver was called; every other outcome is
// logged and grants nothing.
bool Dispatch(RewardedVideoType purpose);

}  // namespace RewardRouting
