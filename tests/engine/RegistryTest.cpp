// The class registry on its own: a member declared by a base class reached through a derived
// component (whose base part sits at another address), overloads told apart by arity, the
// codecs every field and argument goes through, and statics.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/Registry.h"

namespace {

using iron::json;

// Comes first in RegDerived, so the registered base's part of it is not at its start.
struct Padding {
    virtual ~Padding() = default;
    // The known values let a test notice a write that landed here instead of in the base part.
    double filler[3] = {1, 2, 3};
};

// Every overload leaves its own mark in lastHit ("none", "times" or the text passed in), so a test
// can tell which one ran and not just that hits changed.
class RegBase : public iron::Component {
  public:
    int hits = 0;
    std::string lastHit;
    static inline int baseStatic = 11;
    void Hit() { ++hits, lastHit = "none"; }
    void Hit(int times) { hits += times, lastHit = "times"; }
    void Hit(int times, std::string why) { hits += times, lastHit = why; }
};

// With Padding first, converting a RegDerived pointer to RegBase moves the address. An untyped
// pointer handed on without that conversion would make RegBase members read and write inside
// Padding.
class RegDerived : public Padding, public RegBase {
  public:
    std::string label;
    static inline int count = 4;
    void Rename(std::string to) { label = to; }
};

// Registered the other way round: the derived class first, as files registering themselves may.
class RegLateBase : public iron::Component {
  public:
    int depth = 3;
};
class RegEarlyDerived : public RegLateBase {
  public:
    int own = 1;
};

// The gap between the values makes the number 2 differ from Angry's place in the list, so a codec
// that stored positions would show up.
enum class Mood : int { Calm = 0, Angry = 2 };

// Holds one field for each kind of value the codecs handle. The defaults differ from what the
// accepted rows of the codec test write, so a write that did nothing cannot pass for a success.
class RegCodecs : public iron::Component {
  public:
    int i = 1;
    float f = 1.0f;
    bool b = false;
    std::string s = "keep";
    Mood mood = Mood::Calm;
    glm::vec3 v3{0.0f};
    glm::vec4 colour{0.0f};
    glm::quat q{1.0f, 0.0f, 0.0f, 0.0f};
    // Starts with two elements so that writing [1, 2, 3] shows the old ones being replaced, not
    // added to.
    std::vector<int> list{9, 9};
    iron::Ref<iron::Object> target;
};

void Register() {
    // The registry keeps a class's first registration but would add its members again.
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = iron::Registry::Get();
    // The address of an overloaded method is ambiguous on its own, so each cast names the
    // signature to take. All three share the name "Hit" and differ only in their number of
    // arguments.
    r.Class<RegBase>("RegTestBase")
        .Field("hits", &RegBase::hits)
        .Field("lastHit", &RegBase::lastHit)
        .Op("Hit", static_cast<void (RegBase::*)()>(&RegBase::Hit))
        .Op("Hit", static_cast<void (RegBase::*)(int)>(&RegBase::Hit))
        .Op("Hit", static_cast<void (RegBase::*)(int, std::string)>(&RegBase::Hit))
        .Static("baseStatic", &RegBase::baseStatic);
    r.Class<RegDerived>("RegTestDerived", "RegTestBase")
        .Field("label", &RegDerived::label)
        .Op("Rename", &RegDerived::Rename)
        .Static("count", &RegDerived::count);
    // Names a base that is registered only in the next statement, so the link between the two
    // cannot be settled at this point and has to be made later.
    r.Class<RegEarlyDerived>("RegTestEarlyDerived", "RegTestLateBase")
        .Field("own", &RegEarlyDerived::own);
    r.Class<RegLateBase>("RegTestLateBase").Field("depth", &RegLateBase::depth);
    r.Class<RegCodecs>("RegTestCodecs")
        .Field("i", &RegCodecs::i)
        .Field("f", &RegCodecs::f)
        .Field("b", &RegCodecs::b)
        .Field("s", &RegCodecs::s)
        .Field("mood", &RegCodecs::mood)
        .Field("v3", &RegCodecs::v3)
        .Field("colour", &RegCodecs::colour)
        .Field("q", &RegCodecs::q)
        .Field("list", &RegCodecs::list)
        .Field("target", &RegCodecs::target);
}

class RegistryTest : public EngineTest {
  protected:
    // The base SetUp empties the world, so it must run before the component is created. A failed
    // assertion here also keeps the test body from running with a null class.
    void SetUp() override {
        EngineTest::SetUp();
        Register();
        derivedInfo = iron::Registry::Get().Find("RegTestDerived");
        ASSERT_NE(derivedInfo, nullptr);
        ASSERT_NE(derivedInfo->base, nullptr) << "the base was registered first";
        derived = iron::Engine::Get().CreateObject("D")->AddComponent<RegDerived>();
    }
    // The search starts at the derived class, so a name such as "Hit" is found only by going on to
    // its base.
    const iron::OperationInfo* Op(const std::string& name, int arity) const {
        return iron::Registry::Get().FindOperation(derivedInfo, name, arity);
    }
    const iron::FieldInfo* Field(const iron::ClassInfo* ci, const std::string& name) const {
        return iron::Registry::Get().FindField(ci, name);
    }
    // The number of arguments picks the overload: {2, "arrow"} looks up "Hit" with arity 2. A
    // failed assertion leaves only this helper, and the calling test carries on.
    void Call(const std::string& name, const std::vector<json>& args) {
        const iron::OperationInfo* op = Op(name, static_cast<int>(args.size()));
        ASSERT_NE(op, nullptr) << name << "/" << args.size();
        iron::LiveContext ctx;
        iron::CallOperationOn(derived, derivedInfo, op, args, ctx);
    }

    const iron::ClassInfo* derivedInfo = nullptr;
    // Belongs to the world, so it is valid only until the engine is next reset.
    RegDerived* derived = nullptr;
    iron::LiveContext live;
};

TEST_F(RegistryTest, ABaseClassMemberReachesTheBasePartOfADerivedComponent) {
    // Both sides are cast to void* because comparing the typed pointers would convert one to the
    // other and find them equal.
    ASSERT_NE(static_cast<void*>(static_cast<RegBase*>(derived)), static_cast<void*>(derived))
        << "the fixture must put the base part at another address";
    Call("Hit", {});
    EXPECT_EQ(derived->hits, 1);
    Call("Rename", {"rider"});
    EXPECT_EQ(derived->label, "rider");

    const iron::FieldInfo* hits = Field(derivedInfo, "hits");
    ASSERT_NE(hits, nullptr) << "a base field is found through the derived class";
    // The object is passed as RegDerived while the field belongs to RegBase, so the write has to
    // shift the address on the way. Checking the member directly and then through ReadField keeps
    // two matching mistakes from hiding each other.
    iron::WriteField(derived, derivedInfo, hits, 41, live);
    EXPECT_EQ(derived->hits, 41);
    EXPECT_EQ(iron::ReadField(derived, derivedInfo, hits), 41);
    EXPECT_EQ(iron::ReadField(derived, derivedInfo, Field(derivedInfo, "label")), "rider");
    EXPECT_EQ(derived->filler[0], 1.0) << "nothing wrote over the part before the base";
}

TEST_F(RegistryTest, AClassRegisteredBeforeItsBaseStillReachesTheBasesMembers) {
    // The registration order is the reverse of the usual one, so this covers the link to the base
    // being made after the derived class was entered.
    const iron::ClassInfo* early = iron::Registry::Get().Find("RegTestEarlyDerived");
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(early->base, iron::Registry::Get().Find("RegTestLateBase"));
    auto* d = iron::Engine::Get().CreateObject("E")->AddComponent<RegEarlyDerived>();
    const iron::FieldInfo* depth = Field(early, "depth");
    ASSERT_NE(depth, nullptr) << "the base's field through the derived class";
    iron::WriteField(d, early, depth, 7, live);
    EXPECT_EQ(d->depth, 7);
}

TEST_F(RegistryTest, AComponentOfAnotherClassIsRefusedNotMisread) {
    // A genuine component, but unrelated to RegDerived. Taking its address as one would read or
    // write whatever lies at those offsets, so the class has to be checked before the member is
    // touched.
    auto* other = iron::Engine::Get().CreateObject("O")->AddComponent<RegCodecs>();
    iron::LiveContext ctx;
    EXPECT_THROW(iron::CallOperationOn(other, derivedInfo, Op("Hit", 0), {}, ctx),
                 iron::FieldError);
    EXPECT_THROW(iron::ReadField(other, derivedInfo, Field(derivedInfo, "label")),
                 iron::FieldError);
    // A null component is refused with the same error type, so callers need to catch only one.
    EXPECT_THROW(iron::WriteField(nullptr, derivedInfo, Field(derivedInfo, "hits"), 1, ctx),
                 iron::FieldError);
    EXPECT_EQ(other->i, 1);
}

TEST_F(RegistryTest, OverloadsAreToldApartByTheirNumberOfArguments) {
    const iron::OperationInfo* none = Op("Hit", 0);
    const iron::OperationInfo* one = Op("Hit", 1);
    const iron::OperationInfo* two = Op("Hit", 2);
    ASSERT_TRUE(none && one && two);
    EXPECT_TRUE(none != one && one != two && none != two);
    EXPECT_NE(Op("Hit", -1), nullptr) << "-1 takes the first of that name";
    EXPECT_EQ(Op("Hit", 3), nullptr);
    EXPECT_EQ(Op("Rename", 0), nullptr);

    // From zero, this adds 3 and the next call adds 2, which gives the 5 expected below and again
    // after the refused calls.
    Call("Hit", {3});
    EXPECT_EQ(derived->lastHit, "times");
    Call("Hit", {2, "arrow"});
    EXPECT_EQ(derived->hits, 5);
    EXPECT_EQ(derived->lastHit, "arrow");

    iron::LiveContext ctx;
    struct Bad {
        std::vector<json> args;
        std::string error;
    };
    // Every row goes to the two-argument overload, whatever its length, so the count is checked at
    // the call as well as in the lookup. Arguments are numbered from 1 in the messages: in {1, 2}
    // the first is a valid integer and the second is not a text.
    const Bad bad[] = {{{1}, "expected 2 argument(s)"},
                       {{1, 2}, "argument 2: expected a text"},
                       {{"x", "why"}, "argument 1: expected an integer"}};
    for (const auto& c : bad) {
        try {
            iron::CallOperationOn(derived, derivedInfo, two, c.args, ctx);
            // Reached only when nothing was thrown. The try block is written out because the
            // message is compared too, not just the type.
            ADD_FAILURE() << "no error for " << json(c.args).dump();
        } catch (const iron::FieldError& e) {
            EXPECT_EQ(std::string(e.what()), c.error);
        }
    }
    EXPECT_EQ(derived->hits, 5) << "a refused call runs nothing";
}

struct CodecCase {
    const char* field;
    json in;
    json out;           // what the field writes afterwards (null: the value is refused)
    const char* error;  // the start of the refusal
};

TEST_F(RegistryTest, EveryCodecReadsWritesAndRefusesAsContentExpects) {
    // References are resolved by path at the time of the write, so the object has to exist before
    // the "target" rows run.
    iron::Engine::Get().CreateObject("Target")->SetActive(true);
    // The integer rows mark the edges of a 32-bit int: -2147483648 fits, 3000000000 is above the
    // maximum of 2147483647, and 7.0 passes as whole while 7.5 does not. The "f" row wants exactly
    // 0.1 back, although the nearest float widened to a double is about 0.10000000149. Colours
    // given without alpha get 1. List errors count elements from 0, so the "x" in [1, "x"] is
    // reported at [1].
    const CodecCase cases[] = {
        {"i", 7, 7, ""},
        {"i", 7.0, 7, ""},
        {"i", -2147483648LL, -2147483648LL, ""},
        {"i", 7.5, nullptr, "expected an integer"},
        {"i", "7", nullptr, "expected an integer"},
        {"i", 3000000000LL, nullptr, "expected an integer"},
        {"i", -3000000000LL, nullptr, "expected an integer"},
        {"i", 1e12, nullptr, "expected an integer"},
        {"f", 0.1, 0.1, ""},
        {"f", true, nullptr, "expected a number"},
        {"b", true, true, ""},
        {"b", 1, nullptr, "expected true or false"},
        {"s", "steppe", "steppe", ""},
        {"s", 5, nullptr, "expected a text"},
        {"mood", 2, 2, ""},
        {"v3", json::array({1, 2, 3}), json::array({1, 2, 3}), ""},
        {"v3", json::array({1, 2}), nullptr, "expected an array of 3 numbers"},
        {"colour", "#ff0000", json::array({1, 0, 0, 1}), ""},
        {"colour", json::array({0, 1, 0}), json::array({0, 1, 0, 1}), ""},
        {"colour", "#ff00", nullptr, "expected a colour"},
        {"list", json::array({1, 2, 3}), json::array({1, 2, 3}), ""},
        {"list", json::array({1, "x"}), nullptr, "[1]: expected an integer"},
        {"target", "Target", "Target", ""},
        {"target", "Nowhere", nullptr, "no object at \"Nowhere\""},
        {"target", 3, nullptr, "expected an object path"},
    };
    auto* c = iron::Engine::Get().CreateObject("C")->AddComponent<RegCodecs>();
    const iron::ClassInfo* ci = iron::Registry::Get().Find("RegTestCodecs");
    ASSERT_NE(ci, nullptr);
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.field) + " <- " + k.in.dump());
        const iron::FieldInfo* f = Field(ci, k.field);
        ASSERT_NE(f, nullptr);
        // One component serves all the rows, so a refusal is compared with what the earlier rows
        // left, not with the defaults: the refused 7.5 must leave i at -2147483648.
        const json before = iron::ReadField(c, ci, f);
        try {
            iron::WriteField(c, ci, f, k.in, live);
            // A null in the out column marks a refusal, so getting this far with one means a bad
            // value was let through.
            EXPECT_FALSE(k.out.is_null()) << "accepted";
            EXPECT_EQ(iron::ReadField(c, ci, f), k.out);
        } catch (const iron::FieldError& e) {
            EXPECT_TRUE(k.out.is_null()) << "refused: " << e.what();
            // rfind with position 0 can match only at the start, which makes this a prefix test
            // and leaves the rest of the message free.
            EXPECT_EQ(std::string(e.what()).rfind(k.error, 0), 0u) << e.what();
            EXPECT_EQ(iron::ReadField(c, ci, f), before) << "a refused value changes nothing";
        }
    }
    // Kept out of the table, where a null result stands for a refusal. The reference still points
    // at "Target" here, since the refused rows after it changed nothing, so there is something to
    // clear.
    iron::WriteField(c, ci, Field(ci, "target"), nullptr, live);
    EXPECT_FALSE(c->target) << "null clears a reference";
}

TEST_F(RegistryTest, RotationsAreEulerDegrees) {
    auto* c = iron::Engine::Get().CreateObject("C")->AddComponent<RegCodecs>();
    const iron::ClassInfo* ci = iron::Registry::Get().Find("RegTestCodecs");
    iron::WriteField(c, ci, Field(ci, "q"), json::array({0, 30, 0}), live);
    // Turning +z by 30 degrees about y gives (sin 30, 0, cos 30), which is (0.5, 0, 0.866).
    // Radians or a turn the other way would miss these values.
    glm::vec3 forward = c->q * glm::vec3(0, 0, 1);
    EXPECT_NEAR(forward.x, 0.5f, 1e-5f) << "a turn about y, right-handed";
    EXPECT_NEAR(forward.z, std::sqrt(3.0f) / 2.0f, 1e-5f);
    json back = iron::ReadField(c, ci, Field(ci, "q"));
    ASSERT_TRUE(back.is_array());
    // Index 1 is y. The angle has been through a float quaternion and back, so it is compared with
    // a tolerance.
    EXPECT_NEAR(back[1].get<double>(), 30.0, 1e-3);
}

TEST_F(RegistryTest, StaticsAreReadLiveAndFoundThroughTheBase) {
    const iron::StaticInfo* count = derivedInfo->Static("count");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->write(), 4);
    RegDerived::count = 5;
    EXPECT_EQ(count->write(), 5) << "the value of now, not of registration";
    // The static outlives the test, and the check above expects 4 if the test is run again in the
    // same process.
    RegDerived::count = 4;
    const iron::StaticInfo* inherited = derivedInfo->Static("baseStatic");
    ASSERT_NE(inherited, nullptr);
    EXPECT_EQ(inherited->write(), 11);
    EXPECT_EQ(derivedInfo->Static("nothing"), nullptr);
    // The search goes from a class to its base and not back, so "count" on the derived class stays
    // unknown to RegTestBase.
    EXPECT_EQ(derivedInfo->base->Static("count"), nullptr) << "a base does not see its heirs";
}

}  // namespace
