/*
 * Runs a three-second camera move frame by frame and checks where the camera stands, which camera
 * is current and how often the end is reported. The fixture builds the scene switched off, so a
 * test finishes its own setup first and then starts the move with SetActive(true). The end report
 * goes through an ActionBinding to a listener on another object, and the tests read its counter
 * after stepping frames.
 */
#include "KitTestSupport.h"
#include "engine/Registry.h"
#include "kits/cutscene/CutScene.h"
#include "kits/render/Camera.h"

namespace {
class EndListener : public iron::Component {
  public:
    int heard = 0;
    void CutSceneCompleted() { ++heard; }
};
// The binding in SetUp names its component and operation as strings, so they must match the names
// registered here.
void RegisterEndListener() {
    iron::Registry::Get()
        .Class<EndListener>("EndListener")
        .Op("CutSceneCompleted", &EndListener::CutSceneCompleted);
}
}  // namespace

class CutSceneTest : public KitTest {
  protected:
    void SetUp() override {
        KitTest::SetUp();
        RegisterEndListener();
        iron::Object* gameplayCam = Make("GameplayCamera");
        gameplayCam->AddComponent<Camera>();
        manager = Make("Manager")->AddComponent<EndListener>();
        scene = Make("CutScene");
        // Off before the CutScene is added, so the move cannot start while its path and duration
        // are still unset.
        scene->SetActive(false);
        camObject = iron::Engine::Get().CreateObject("CutCamera", scene);
        cutCam = camObject->AddComponent<Camera>();
        // The gameplay camera keeps its default depth; the higher value makes Camera::Main() pick
        // this one while both are active.
        cutCam->depth = 10;
        cut = scene->AddComponent<CutScene>();
        cut->cameraObject = camObject;
        // Both legs are equally long (10, -2, 10 each), so the middle point is half-way by
        // distance as well as by index.
        cut->path = {{0, 10, -20}, {10, 8, -10}, {20, 6, 0}};
        cut->lookAt = {0, 0, 0};
        cut->duration = 3;
        iron::ActionBinding end;
        end.target = manager->GetObject();
        end.component = "EndListener";
        end.operation = "CutSceneCompleted";
        cut->onFinished.push_back(end);
    }
    EndListener* manager = nullptr;
    iron::Object* scene = nullptr;
    iron::Object* camObject = nullptr;
    Camera* cutCam = nullptr;
    CutScene* cut = nullptr;
};

TEST_F(CutSceneTest, MovesTheCameraAlongItsPathAndReportsTheEndOnce) {
    scene->SetActive(true);
    EXPECT_EQ(Camera::Main(), cutCam) << "the cut-scene's camera shows while it plays";
    EXPECT_VEC3_NEAR(camObject->Position(), cut->path.front(), 1e-4f);
    Seconds(1.5);
    EXPECT_VEC3_NEAR(camObject->Position(), cut->path[1], 0.3f) << "half-way at half time";
    EXPECT_VEC3_NEAR(camObject->Forward(), glm::normalize(cut->lookAt - camObject->Position()),
                     1e-3f);
    EXPECT_EQ(manager->heard, 0);
    // 1.5 s gave 45 frames and 1.6 s gives 48, so 93 frames have passed and the 90-frame move is
    // over.
    Seconds(1.6);
    EXPECT_VEC3_NEAR(camObject->Position(), cut->path.back(), 1e-4f);
    EXPECT_EQ(manager->heard, 1);
    Seconds(2);
    EXPECT_EQ(manager->heard, 1) << "reported once";
    scene->SetActive(false);
    EXPECT_NE(Camera::Main(), cutCam) << "the gameplay camera is back";
}

TEST_F(CutSceneTest, StandsStillWhilePausedAndCanBeCutShort) {
    iron::Object* skip = Make("SkipButton");
    skip->SetActive(false);
    cut->skipControl = skip;
    auto* skipper = skip->AddComponent<CutSceneSkipper>();
    scene->SetActive(true);
    EXPECT_TRUE(skip->ActiveSelf()) << "the skip control shows while the move plays";
    iron::Time().timeScale = 0;
    // Longer than the whole move, so a move that ignored the time scale would have ended and
    // reported by now.
    Seconds(5);
    iron::Time().timeScale = 1;
    EXPECT_EQ(manager->heard, 0);
    EXPECT_VEC3_NEAR(camObject->Position(), cut->path.front(), 1e-4f);
    skipper->SkipPlaying();
    skipper->SkipPlaying();
    cut->Finish();
    EXPECT_EQ(manager->heard, 1) << "skipping reports the end, once";
    EXPECT_VEC3_NEAR(camObject->Position(), cut->path.back(), 1e-4f);
    EXPECT_FALSE(skip->ActiveSelf());
}

TEST_F(CutSceneTest, SwitchedOffMidwayItHidesItsSkipControlAndReportsNothing) {
    iron::Object* skip = Make("SkipButton");
    // Left active here, unlike in the skip test, and the scene goes off after one of three
    // seconds, before the move can end by itself.
    cut->skipControl = skip;
    scene->SetActive(true);
    Seconds(1);
    scene->SetActive(false);
    EXPECT_FALSE(skip->ActiveSelf());
    EXPECT_TRUE(CutScene::Playing().empty());
    EXPECT_EQ(manager->heard, 0);
}
