/*
 * Checks that handlers may unsubscribe others and add new ones during a raise, with both changes
 * taking effect at the next raise.
 */
#include <gtest/gtest.h>

#include "engine/Event.h"

TEST(Event, SubscribersMayChangeTheListWhileItIsRaised) {
    iron::Event<int> ev;
    std::vector<std::string> seen;
    // Declared ahead of the first handler, which captures it by reference and reads the token
    // assigned later.
    iron::Event<int>::Token second = 0;
    auto first = ev.Subscribe([&](int v) {
        seen.push_back("first " + std::to_string(v));
        ev.Unsubscribe(second);
        ev.Subscribe([&](int w) { seen.push_back("late " + std::to_string(w)); });
    });
    second = ev.Subscribe([&](int v) { seen.push_back("second " + std::to_string(v)); });
    ev.Raise(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"first 1", "second 1"}))
        << "a raise sees the list as it began";
    seen.clear();
    ev.Unsubscribe(first);
    ev.Raise(2);
    EXPECT_EQ(seen, std::vector<std::string>{"late 2"});
}
