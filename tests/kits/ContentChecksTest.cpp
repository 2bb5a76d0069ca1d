// Values that load but mean nothing a level can play with (a body with no health, a blow that
// heals, an attack every instant, a volume of negative size nothing can enter) are refused by
// the loader with its one line: the file, the JSON path, what was expected.
#include <string>

#include "KitTestSupport.h"
#include "tests/engine/ContentFixture.h"

namespace {

struct Case {
    const char* component;  // the class and its fields as content writes them
    const char* field;      // the field the message must name; nullptr: the content loads
    const char* expected;
};

std::string Scene(const char* component) {
    return std::string(R"({"name": "S", "objects": [{"name": "A", "components": [)") + component +
           "]}]}";
}

class ContentChecksTest : public KitTest, public ::testing::WithParamInterface<Case> {};

TEST_P(ContentChecksTest, AValueOutsideItsMeaningIsRefusedInOneLineAndAnyOtherLoads) {
    const Case& c = GetParam();
    TempContent content(
        {{"build.json", R"({"scenes": ["S"]})"}, {"scenes/S.json", Scene(c.component)}});
    std::string err = content.Install();
    if (!c.field) {
        EXPECT_EQ(err, "") << c.component;
        return;
    }
    ASSERT_FALSE(err.empty()) << c.component << " must not load";
    EXPECT_NE(err.find("scenes/S.json"), std::string::npos) << err;
    EXPECT_NE(err.find(std::string("/objects/0/components/0/") + c.field), std::string::npos)
        << err;
    EXPECT_NE(err.find(c.expected), std::string::npos) << err;
    EXPECT_EQ(err.find('\n'), std::string::npos) << "one line: " << err;
}

const char* kAbove = "above 0";
const char* kNotNegative = "0 or more";

INSTANTIATE_TEST_SUITE_P(
    Table, ContentChecksTest,
    ::testing::Values(
        Case{R"({"class": "Health", "maxHealth": -5})", "maxHealth", kAbove},
        Case{R"({"class": "Health", "maxHealth": 0})", "maxHealth", kAbove},
        Case{R"({"class": "Health", "maxHealth": 80, "currentHealth": -1})", nullptr, ""},
        Case{R"({"class": "EnemyAI", "attackInterval": 0})", "attackInterval", kAbove},
        Case{R"({"class": "EnemyAI", "attackDamage": -3})", "attackDamage", kNotNegative},
        Case{R"({"class": "EnemyAI", "attackDamage": 0, "maxDetectDistance": 0})", nullptr, ""},
        Case{R"({"class": "EnemyAI", "moveSpeed": -1})", "moveSpeed", kNotNegative},
        Case{R"({"class": "CompanionAI", "attackInterval": -0.5})", "attackInterval", kAbove},
        Case{R"({"class": "BoxCollider", "isTrigger": true, "size": [2, -1, 2]})", "size", kAbove},
        Case{R"({"class": "BoxCollider", "size": [0, 1, 1]})", "size", kAbove},
        Case{R"({"class": "SphereCollider", "radius": 0})", "radius", kAbove},
        Case{R"({"class": "CapsuleCollider", "height": -2})", "height", kAbove},
        Case{R"({"class": "BowWeapon", "drawTime": 0})", "drawTime", kAbove},
        Case{R"({"class": "BowWeapon", "damage": -10})", "damage", kNotNegative},
        Case{R"({"class": "ThirdPersonController", "runSpeed": -4})", "runSpeed", kNotNegative},
        Case{R"({"class": "ThirdPersonController", "attackRange": 0})", "attackRange", kAbove},
        Case{R"({"class": "HorseMount", "mountDistance": -1})", "mountDistance", kAbove},
        Case{R"({"class": "TerrainCut", "size": [10, 0]})", "size", kAbove},
        Case{R"({"class": "MiniMapItem", "iconSize": 0})", "iconSize", kAbove}));

}  // namespace
