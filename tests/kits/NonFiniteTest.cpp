// The world's sampling functions asked about places no float arithmetic should produce (NaN,
// infinities, the largest finite values): they answer as for a place at the edge of the world,
// and never read outside what they hold.
#include <cmath>

#include "KitTestSupport.h"
#include "engine/Device.h"
#include "kits/character/Motion.h"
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
