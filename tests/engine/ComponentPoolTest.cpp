// Components come from blocks per size: one class's components sit in order, a freed place is
// reused, and a Ref to a destroyed component stays null even when another takes its place.
#include "EngineTestSupport.h"

namespace {

struct Counter : iron::Component {
    int frames = 0;
    void Update() override { ++frames; }
};
struct Wide : iron::Component {
    char payload[200] = {};
};

TEST_F(EngineTest, ComponentsOfOneClassSitInOrderAndFreedPlacesAreReused) {
    auto& e = iron::Engine::Get();
    std::vector<Counter*> made;
    for (int i = 0; i < 64; ++i) {
        iron::Object* o = e.CreateObject("O" + std::to_string(i));
        // Another class in between, as real objects have: it must not push the next one away.
        o->AddComponent<Wide>();
        made.push_back(o->AddComponent<Counter>());
    }
    int adjacent = 0;
    for (size_t i = 1; i < made.size(); ++i) {
        auto a = reinterpret_cast<uintptr_t>(made[i - 1]), b = reinterpret_cast<uintptr_t>(made[i]);
        if (b > a && b - a < 2 * sizeof(Counter) + 16) ++adjacent;
    }
    EXPECT_GE(adjacent, 60) << "one after another, not scattered across the heap";

    Frames(2);
    for (Counter* c : made) EXPECT_EQ(c->frames, 2);

    iron::Ref<Counter> gone(made[10]);
    void* place = made[10];
    e.Destroy(made[10]);
    Frames(1);
    EXPECT_FALSE(gone);
    Counter* next = e.CreateObject("Next")->AddComponent<Counter>();
    EXPECT_EQ(static_cast<void*>(next), place) << "the freed place is taken again";
    EXPECT_FALSE(gone) << "a Ref to the destroyed one does not wake up on its successor";
    EXPECT_EQ(next->frames, 0);
    Frames(1);
    EXPECT_EQ(next->frames, 1);
}

}  // namespace
