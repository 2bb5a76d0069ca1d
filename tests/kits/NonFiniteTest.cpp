// The world's sampling functions asked about places no float arithmetic should produce (NaN,
// infinities, the largest finite values): they answer as for a place at the edge of the world,
// and never read outside what they hold.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

#include "KitTestSupport.h"
#include "engine/Device.h"
#include "engine/Physics.h"
#include "kits/base/Motion.h"
#include "kits/character/ThirdPersonCamera.h"
#include "kits/render/Terrain.h"

namespace {

const float kOdd[] = {NAN, INFINITY, -INFINITY, 3.4e38f, -3.4e38f, 1e30f};

class NonFiniteTest : public KitTest {};

TEST_F(NonFiniteTest, TheTerrainsHeightAndTheGroundUnderAnyPlaceAreNumbers) {
    iron::Object* ground = Make("Ground", {-50, 0, -50});
    auto* terrain = ground->AddComponent<Terrain>();
    terrain->size = {100, 100};
    terrain->resolution = 33;
    terrain->Rebuild();
    Frames(1);
    float lowest = 1e30f, highest = -1e30f;
    for (float h : terrain->Heights()) {
        lowest = std::min(lowest, h);
        highest = std::max(highest, h);
    }
    for (float v : kOdd) {
        SCOPED_TRACE(v);
        for (glm::vec3 p : {glm::vec3(v, 0, 0), glm::vec3(0, 0, v), glm::vec3(v, v, v)}) {
            float h = terrain->HeightAt(p.x, p.z);
            EXPECT_TRUE(h >= lowest - 1e-3f && h <= highest + 1e-3f) << h;
            EXPECT_TRUE(std::isfinite(Terrain::GroundHeight(p, 0)));
            float support = motion::Support(p, motion::Body{0.3f, 0.4f, 0.0f}, nullptr);
            EXPECT_TRUE(std::isnan(support) || std::isfinite(support));
        }
    }
}

// The view turned by the largest look the input holds, frame after frame, stays a place and a
// direction: the camera never writes NaN into its object.
TEST_F(NonFiniteTest, TheCameraStaysFiniteUnderTheLargestLookInput) {
    iron::Object* player = Make("Player");
    iron::Object* rig = Make("CameraRig");
    auto* camera = rig->AddComponent<ThirdPersonCamera>();
    camera->SetTarget(player);
    for (float v : kOdd) {
        SCOPED_TRACE(v);
        iron::Input::SetAxis("Mouse X", v);
        iron::Input::SetAxis("Mouse Y", -v);
        Frames(10);
        glm::vec3 at = rig->Position(), f = rig->Forward();
        EXPECT_TRUE(std::isfinite(at.x + at.y + at.z + f.x + f.y + f.z));
    }
    iron::Input::Reset();
}

}  // namespace

namespace {

// Transforms gone wrong in every way at once, written through the setters and (as a careless
// component might) straight into the fields, frame after frame, under the world's queries.
// IRONMANE_SOAK_SCALE multiplies the rounds.
TEST_F(NonFiniteTest, AWorldOfOddTransformsStepsAndAnswersWithoutACrash) {
    const char* scale = std::getenv("IRONMANE_SOAK_SCALE");
    const long rounds = 300 * std::max(1L, scale ? std::strtol(scale, nullptr, 10) : 1L);
    std::mt19937 rng(20261231);
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    auto value = [&]() -> float {
        if (pick(3)) return std::uniform_real_distribution<float>(-30, 30)(rng);
        return kOdd[pick(std::size(kOdd))];
    };
    iron::Object* ground = Make("Ground", {-50, 0, -50});
    auto* terrain = ground->AddComponent<Terrain>();
    terrain->size = {100, 100};
    terrain->resolution = 17;
    terrain->Rebuild();
    std::vector<iron::Object*> things;
    for (int i = 0; i < 24; ++i) {
        iron::Object* o = Make("Thing");
        if (i > 0 && pick(3) == 0) o->SetParent(things[pick(things.size())]);
        switch (i % 3) {
            case 0:
                o->AddComponent<iron::BoxCollider>()->isTrigger = pick(2);
                break;
            case 1:
                o->AddComponent<iron::SphereCollider>();
                break;
            default:
                o->AddComponent<iron::CapsuleCollider>();
                break;
        }
        things.push_back(o);
    }
    for (long r = 0; r < rounds; ++r) {
        iron::Object* o = things[pick(things.size())];
        glm::vec3 v(value(), value(), value());
        switch (pick(6)) {
            case 0:
                o->SetPosition(v);
                break;
            case 1:
                o->SetRotation(glm::quat(value(), value(), value(), value()));
                break;
            case 2:
                o->LookAt(v);
                break;
            case 3:
                o->localPosition = v;
                break;
            case 4:
                o->localScale = v;
                break;
            default:
                o->localRotation = glm::quat(value(), v.x, v.y, v.z);
                break;
        }
        if (r % 10 == 0) Frames(1);
        iron::RaycastHit hit;
        iron::Physics::Raycast(o->Position(), o->Forward(), hit, value());
        terrain->HeightAt(o->Position().x, o->Position().z);
        motion::Support(o->Position(), motion::Body{0.3f, 0.4f, 0.0f}, nullptr);
    }
    SUCCEED() << rounds << " rounds";
}

}  // namespace
