// Operations added to a class from outside it: a game's hooks on a kit's classes, reached by
// content actions and by the console exactly like the class's own operations.
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/Registry.h"
#include "tests/engine/EngineTestSupport.h"

namespace {

class KitThing : public iron::Component {
  public:
    int hits = 0;
    std::vector<std::string> seen;
    void Hit() { ++hits; }
};

void NoteHook(KitThing& self) {
    self.seen.push_back("hook on " + self.GetObject()->Name());
}
void NoteValue(KitThing& self, int value) {
    self.seen.push_back("value " + std::to_string(value));
}
class NeverRegistered : public iron::Component {};
void Nothing(NeverRegistered&) {}

// Declared before the class's own registration in this file: the extension phase must still
// find the class, as a game's object file may come before a kit's.
void ExtendKitThing() {
    iron::Registry::Get()
        .Extend<KitThing>("KitThing")
        .Op("NoteHook", &NoteHook)
        .Op("NoteValue", &NoteValue);
}
IRON_REGISTER_EXTENSIONS(ExtendKitThing);

void RegisterKitThing() {
    iron::Registry::Get()
        .Class<KitThing>("KitThing")
        .Field("hits", &KitThing::hits)
        .Op("Hit", &KitThing::Hit);
}
IRON_REGISTER_CLASSES(RegisterKitThing);

class RegistryExtendTest : public EngineTest {};

TEST_F(RegistryExtendTest, AddedOperationsRunLikeTheClassesOwn) {
    auto* o = iron::Engine::Get().CreateObject("Thing");
    auto* thing = o->AddComponent<KitThing>();
    const iron::ClassInfo* ci = iron::Registry::Get().Find("KitThing");
    ASSERT_NE(ci, nullptr);
    ASSERT_NE(ci->Operation("Hit", 0), nullptr);
    ASSERT_NE(ci->Operation("NoteHook", 0), nullptr);
    ASSERT_NE(ci->Operation("NoteValue", 1), nullptr);

    // Through a bound action, as content binds a notification to a hook.
    iron::ActionBinding hook;
    hook.target = o;
    hook.component = "KitThing";
    hook.operation = "NoteHook";
    iron::InvokeAction(hook);
    iron::ActionBinding value = hook;
    value.operation = "NoteValue";
    value.argument = 7;
    iron::InvokeAction(value);
    EXPECT_EQ(thing->seen, (std::vector<std::string>{"hook on Thing", "value 7"}));

    // A wrong number of arguments is refused, not run.
    iron::LiveContext ctx;
    EXPECT_THROW(ci->Operation("NoteValue", 1)->invoke(thing, {}, ctx), iron::FieldError);
    EXPECT_EQ(thing->seen.size(), 2u);
}

TEST_F(RegistryExtendTest, ExtendingAnUnknownClassLogsAndChangesNothing) {
    iron::Log::Clear();
    iron::Registry::Get().Extend<NeverRegistered>("NeverRegistered").Op("Nothing", &Nothing);
    // A registered name with another type is not the class the extension was written for.
    iron::Registry::Get().Extend<NeverRegistered>("KitThing").Op("Nothing", &Nothing);
    EXPECT_EQ(iron::Registry::Get().Find("NeverRegistered"), nullptr);
    EXPECT_EQ(iron::Registry::Get().Find("KitThing")->Operation("Nothing", 0), nullptr);
    auto lines = iron::Log::TakeNew();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("NeverRegistered"), std::string::npos);
}

}  // namespace
