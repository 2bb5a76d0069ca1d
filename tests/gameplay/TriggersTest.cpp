// Mission triggers: flags in any order, tasks by level, the finish point, waypoints that only
// hooves set off, doors, the forbidden object, hint volumes and the small helpers.
#include "engine/UI.h"
#include "game/gameplay/triggers/CompleteTaskAudio.h"
#include "game/gameplay/triggers/DontTouchThisObject.h"
#include "game/gameplay/triggers/DoorHandle.h"
#include "game/gameplay/triggers/DoorOpen.h"
#include "game/gameplay/triggers/FinishPoint.h"
#include "game/gameplay/triggers/HideGameobject.h"
#include "game/gameplay/triggers/HorseShowInfo.h"
#include "game/gameplay/triggers/LevelFlag.h"
#include "game/gameplay/triggers/LevelTask.h"
#include "game/gameplay/triggers/LookAt.h"
#include "game/gameplay/triggers/Waypoint.h"
#include "kits/horse/HorseMount.h"
#include "kits/tween/Tween.h"
#include "tests/gameplay/GameplayTestSupport.h"

namespace {

using gptest::GameplayTest;

// Tests place their volumes under levelRoot, start the level through SetUpLevel and then send a
// body into a volume with Enter. The player is the body tagged "Player"; other bodies are made
// "Untagged" to show what a trigger ignores. After iron::Engine::Reset(), SetUpLevel must run
// again before player is used.
class TriggersTest : public GameplayTest {
  protected:
    iron::Object* player = nullptr;
    void SetUpLevel(int level) {
        StartLevel(level);
        player = Body("Player", "Player");
    }
    // A flag with its three children (free, taken, free) and a sound.
    LevelFlag* Flag(const std::string& name, iron::Object* group) {
        auto* o = Volume(name, group);
        o->SetTag("Flag");
        // The order matters, because the tests read the children by index: 0 and 2 show while the
        // flag is free, 1 once it is taken. They are made before the component is added, so it
        // finds them when it starts.
        for (const char* child : {"Free", "Taken", "FreeToo"}) Make(child, o);
        auto* flag = o->AddComponent<LevelFlag>();
        flag->audioSource = o->AddComponent<iron::AudioSource>();
        flag->audioSource->clip = "flag";
        return flag;
    }
};

TEST_F(TriggersTest, FlagsCompleteTheLevelWhenTheLastActiveOneIsTakenInAnyOrder) {
    // Each flag is first in one order and last in another, so completion cannot depend on one
    // particular flag.
    const std::vector<std::vector<int>> orders = {{0, 1, 2}, {2, 0, 1}, {1, 2, 0}};
    for (const auto& order : orders) {
        SCOPED_TRACE(::testing::PrintToString(order));
        iron::Engine::Reset();
        iron::Log::Clear();
        // The recorded sounds are emptied by hand each round, because the check below expects
        // exactly one entry.
        sounds->played.clear();
        SetUpLevel(4);
        auto* group = Make("Flags", levelRoot);
        std::vector<iron::Object*> flags;
        for (int i = 0; i < 3; ++i)
            flags.push_back(Flag("Flag" + std::to_string(i), group)->GetObject());
        // An inactive flag is not counted.
        Flag("Hidden", group)->GetObject()->SetActive(false);
        Frames(1);
        EXPECT_TRUE(flags[0]->Child(0)->ActiveSelf());
        EXPECT_FALSE(flags[0]->Child(1)->ActiveSelf());
        EXPECT_TRUE(flags[0]->Child(2)->ActiveSelf());

        Enter(flags[order[0]], player);
        iron::Object* taken = flags[order[0]];
        EXPECT_FALSE(taken->Child(0)->ActiveSelf());
        EXPECT_TRUE(taken->Child(1)->ActiveSelf());
        EXPECT_FALSE(taken->Child(2)->ActiveSelf());
        // Taking a flag removes both its tag and its LevelFlag component, which is why entering it
        // again adds no second sound.
        EXPECT_EQ(taken->Tag(), "Untagged");
        EXPECT_EQ(taken->GetComponent<LevelFlag>(), nullptr);
        EXPECT_EQ(sounds->played, (std::vector<std::string>{"play:flag"}));
        // A taken flag no longer reacts.
        Enter(taken, player);
        EXPECT_EQ(sounds->played.size(), 1u);

        Enter(flags[order[1]], player);
        // Here -1 means that no completion came within the two seconds waited. One active flag is
        // still standing, so the level has to stay open.
        EXPECT_EQ(SecondsUntilCompleted(2.0), -1);
        // Something else than the player takes nothing.
        Enter(flags[order[2]], Body("Horse", "Untagged"));
        EXPECT_EQ(flags[order[2]]->Tag(), "Flag");
        Enter(flags[order[2]], player);
        // Accepts roughly 0.87 to 1.07 seconds, which pins the one-second delay after the last
        // flag. Had the inactive flag been counted, completion would not come at all.
        EXPECT_NEAR(SecondsUntilCompleted(), 1.0 - 1.0 / 30, 0.1);
        EXPECT_EQ(iron::Log::All().back(), "0");
    }
}

TEST_F(TriggersTest, AFlagWithoutItsChildrenStillCountsAndSaysWhy) {
    SetUpLevel(4);
    auto* bare = Volume("Bare", levelRoot);
    bare->SetTag("Flag");
    bare->AddComponent<LevelFlag>();
    Frames(1);
    Enter(bare, player);
    EXPECT_TRUE(LogHas("needs three children"));
    EXPECT_TRUE(LogHas("no audioSource"));
    // Only the fact of completion is checked. The missing children and sound are logged, but must
    // not keep the level from finishing.
    EXPECT_NE(SecondsUntilCompleted(), -1);
}

TEST_F(TriggersTest, TheFlagGroupIsHiddenOnlyInTheLastStand) {
    // Level 18 is the direct neighbour of 19 and level 4 an ordinary flag level, so hiding the
    // group too early would show up here.
    for (int level : {4, 18, 19}) {
        SCOPED_TRACE(level);
        iron::Engine::Reset();
        SetUpLevel(level);
        auto* group = Make("FlagGroup", levelRoot);
        Make("Holder", levelRoot)->AddComponent<Flags>()->flags = group;
        Frames(1);
        EXPECT_EQ(group->ActiveSelf(), level != 19);
    }
}

// What entering the volume does. Completes hides the volume and finishes the level, RemovesStage
// hides the next stage, and OpensStage shows it. The last two leave the volume in place and do not
// finish the level.
enum class Task { Completes, RemovesStage, OpensStage };
struct TaskCase {
    int level;
    Task task;
};

TEST_F(TriggersTest, ALevelTaskActsByLevel) {
    const TaskCase cases[] = {{0, Task::Completes},  {1, Task::RemovesStage}, {6, Task::Completes},
                              {7, Task::Completes},  {8, Task::OpensStage},   {18, Task::Completes},
                              {19, Task::OpensStage}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        iron::Engine::Reset();
        SetUpLevel(c.level);
        auto* stage = Make("NextStage", levelRoot);
        // The stage starts in the state opposite to the one its task should bring: hidden if it is
        // to be opened, shown if it is to be removed. For a completing task it starts shown and
        // must stay so.
        stage->SetActive(c.task != Task::OpensStage);
        auto* volume = Volume("Task", levelRoot);
        volume->AddComponent<LevelTask>()->EnableAfterComplete = stage;
        Frames(1);
        Enter(volume, Body("Companion", "Untagged"));
        // The same condition as the setup above, since a body that is not the player must change
        // nothing.
        EXPECT_EQ(stage->ActiveSelf(), c.task != Task::OpensStage);

        Enter(volume, player);
        // For level 1 this expects the volume still there and the stage gone, for level 6 the
        // volume gone and the stage untouched, and for level 8 both present.
        EXPECT_EQ(volume->ActiveSelf(), c.task == Task::Completes);
        EXPECT_EQ(stage->ActiveSelf(), c.task != Task::RemovesStage);
        double completed = SecondsUntilCompleted(3.0);
        if (c.task == Task::Completes)
            EXPECT_NEAR(completed, 1.0 - 1.0 / 30, 0.1);
        else
            EXPECT_EQ(completed, -1);
    }
}

TEST_F(TriggersTest, ASecondTaskCompletesOrPutsThePlayerOnTheBowStand) {
    SetUpLevel(9);
    auto* volume = Volume("SecondTask", levelRoot);
    volume->AddComponent<LevelSecondTask>();
    Frames(1);
    Enter(volume, player);
    EXPECT_FALSE(volume->ActiveSelf());
    // The window is about 1.87 to 2.07 seconds, so this task waits two seconds where LevelTask
    // waits one.
    EXPECT_NEAR(SecondsUntilCompleted(), 2.0 - 1.0 / 30, 0.1);
}

TEST_F(TriggersTest, FinishPointAndForbiddenObject) {
    SetUpLevel(5);
    auto* finish = Volume("Finish", levelRoot);
    finish->AddComponent<FinishPoint>();
    Frames(1);
    Enter(finish, Body("Raider", "Untagged"));
    // Waits three seconds, longer than the finish point's own two, so that a delayed completion
    // set off by the wrong body would still be caught.
    EXPECT_EQ(SecondsUntilCompleted(3.0), -1);
    Enter(finish, player);
    EXPECT_NEAR(SecondsUntilCompleted(), 2.0 - 1.0 / 30, 0.1);

    iron::Engine::Reset();
    SetUpLevel(15);
    auto* shrine = Volume("Shrine", levelRoot);
    shrine->AddComponent<DontTouchThisObject>();
    Frames(1);
    Enter(shrine, player);
    // Failure without hiding the gameplay screen first.
    EXPECT_TRUE(flow->gameplayScreen->ActiveSelf());
    EXPECT_NEAR(SecondsUntilFailed(), 1.0 - 1.0 / 30, 0.1);
}

TEST_F(TriggersTest, WaypointsReactOnlyToHoovesAndRevealTheNextOne) {
    SetUpLevel(14);
    flow->horseClip = "waypoint";
    flow->source = flow->GetObject()->AddComponent<iron::AudioSource>();
    auto* second = Volume("Second", levelRoot);
    second->AddComponent<Waypoint>()->isLast = true;
    // Hidden at first, so that finding it active later proves the first waypoint revealed it.
    second->SetActive(false);
    auto* first = Volume("First", levelRoot);
    first->AddComponent<Waypoint>()->nextWapoint = second;
    Frames(1);

    // The player on foot, tagged "Player", sets nothing off.
    Enter(first, player);
    EXPECT_TRUE(first->ActiveSelf());
    EXPECT_FALSE(second->ActiveSelf());

    auto* hoof = Body("Hoof", "Untagged");
    // The hoof has no player tag; this component is what sets it apart from the player's body,
    // which the waypoint has just ignored.
    hoof->AddComponent<FootstepTrigger>();
    Enter(first, hoof);
    EXPECT_FALSE(first->ActiveSelf());
    EXPECT_TRUE(second->ActiveSelf());
    EXPECT_FALSE(first->GetComponent<iron::BoxCollider>()->Enabled());
    // The first waypoint is not marked isLast, so passing it reveals the next one but must not
    // finish the level.
    EXPECT_EQ(SecondsUntilCompleted(3.0), -1);

    // The last one, with no next point, still sounds and completes.
    Enter(second, hoof);
    EXPECT_FALSE(second->ActiveSelf());
    EXPECT_NEAR(SecondsUntilCompleted(), 2.0 - 1.0 / 30, 0.1);
    // One sound for each waypoint a hoof passed. The player's entry on foot must not have added a
    // third.
    EXPECT_EQ(std::count(sounds->played.begin(), sounds->played.end(), "waypoint"), 2);
}

TEST_F(TriggersTest, DoorsOpenAndTheirVolumesGoThreeSecondsLater) {
    for (bool completes : {true, false}) {
        SCOPED_TRACE(completes ? "DoorOpen" : "DoorHandle");
        iron::Engine::Reset();
        SetUpLevel(12);
        auto* door = Make("Door", levelRoot);
        auto* animator = door->AddComponent<Animator>();
        AnimatorTrigger open;
        open.name = "Open";
        open.angle = 90;
        open.duration = 1;
        animator->triggers.push_back(open);
        auto* volume = Volume("DoorVolume", levelRoot);
        if (completes)
            volume->AddComponent<DoorOpen>()->door = animator;
        else
            volume->AddComponent<DoorHandle>()->door = animator;
        // A reference that turns false once the volume is destroyed. The raw pointer could not
        // show that and must not be used after the three seconds.
        iron::Ref<iron::Object> alive(volume);
        Frames(1);
        glm::quat closed = door->Rotation();
        Enter(volume, player);
        Seconds(1.5);
        // The dot product of two equal unit rotations is 1. A quarter turn brings it to about
        // 0.71, far beyond the tolerance, and the one-second opening is over by now.
        EXPECT_GT(std::abs(glm::dot(closed, door->Rotation()) - 1.0f), 1e-3f);
        EXPECT_TRUE(alive);
        // Brings the time since entry to 3.1 s, just past the three seconds after which the volume
        // goes.
        Seconds(1.6);
        EXPECT_FALSE(alive);
        double completed = SecondsUntilCompleted(3.0);
        if (completes)
            EXPECT_NEAR(completed, 5.0 - 3.1 - 1.0 / 30, 0.15);
        else
            EXPECT_EQ(completed, -1);
    }
}

TEST_F(TriggersTest, TheTaskAudioRingsOnceAndOnlyInItsLevel) {
    // Level 6 is the one that rings. There the first entry also disables the collider, while in
    // level 5 both entries stay silent and the collider stays on.
    for (int level : {5, 6}) {
        SCOPED_TRACE(level);
        iron::Engine::Reset();
        sounds->played.clear();
        SetUpLevel(level);
        auto* bell = Volume("Bell", levelRoot);
        bell->AddComponent<iron::AudioSource>();
        bell->AddComponent<CompleteTaskAudio>()->CompleteTaskClip = "bell";
        Frames(1);
        Enter(bell, player);
        Enter(bell, player);
        int rings =
            static_cast<int>(std::count(sounds->played.begin(), sounds->played.end(), "bell"));
        EXPECT_EQ(rings, level == 6 ? 1 : 0);
        EXPECT_EQ(bell->GetComponent<iron::BoxCollider>()->Enabled(), level != 6);
    }
}

TEST_F(TriggersTest, AHintEnteredAgainStaysItsFullTime) {
    SetUpLevel(14);
    flow->gameplayInfo = Make("Info");
    flow->gameplayInfoText = Make("InfoText")->AddComponent<iron::Text>();
    auto* hint = Volume("Hint", levelRoot);
    auto* info = hint->AddComponent<HorseShowInfo>();
    info->msg = "Ride to the herd";
    info->timeDelay = 3;
    Frames(1);
    Enter(hint, player);
    EXPECT_TRUE(flow->gameplayInfo->ActiveSelf());
    EXPECT_EQ(flow->gameplayInfoText->text, "Ride to the herd");
    Seconds(2);
    // Entered again at 2 s, the hint is now due to go at 5 s. It must still show at 4.5 s and be
    // gone at 5.1 s; if the first timer still counted, it would vanish at 3 s.
    Enter(hint, player);
    Seconds(2.5);
    EXPECT_TRUE(flow->gameplayInfo->ActiveSelf());
    Seconds(0.6);
    EXPECT_FALSE(flow->gameplayInfo->ActiveSelf());
    // A solid body tagged "Player" hitting it shows it too.
    iron::Engine::Get().ForceCollision(hint->GetComponent<iron::Collider>(),
                                       player->GetComponent<iron::Collider>());
    Frames(1);
    EXPECT_TRUE(flow->gameplayInfo->ActiveSelf());
}

TEST_F(TriggersTest, HideAndLookAtHelpers) {
    SetUpLevel(2);
    auto* banner = Make("Banner", levelRoot);
    banner->AddComponent<HideGameobject>()->HideThis();
    EXPECT_FALSE(banner->ActiveSelf());

    auto* guard = Make("Guard", levelRoot);
    auto* look = guard->AddComponent<LookAt>();
    auto* target = Make("Target");
    target->SetPosition({10, 0, 0});
    look->SetLookObject(target);
    Frames(1);
    // Both vectors have length 1, so a dot product of 1 means that the guard faces straight along
    // the expected axis.
    EXPECT_NEAR(glm::dot(guard->Forward(), glm::vec3(1, 0, 0)), 1.0f, 1e-4f);
    look->StoptLook();
    // The target moves while looking is stopped, so the guard must keep its old direction.
    // StartLook then turns it to the new place without the target being set again.
    target->SetPosition({0, 0, -10});
    Frames(1);
    EXPECT_NEAR(glm::dot(guard->Forward(), glm::vec3(1, 0, 0)), 1.0f, 1e-4f);
    look->StartLook();
    Frames(1);
    EXPECT_NEAR(glm::dot(guard->Forward(), glm::vec3(0, 0, -1)), 1.0f, 1e-4f);
}

TEST_F(TriggersTest, OpenGatePlaysTheOpenDoorTweens) {
    SetUpLevel(12);
    auto* gate = Make("Gate", levelRoot);
    auto* tween = gate->AddComponent<Tween>();
    tween->id = "OpenDoor";
    tween->moveBy = {0, 4, 0};
    tween->duration = 1;
    // Neither tween starts by itself, so any movement has to come from OpenGate.
    tween->playOnStart = false;
    auto* other = Make("Other", levelRoot);
    auto* otherTween = other->AddComponent<Tween>();
    otherTween->id = "Elsewhere";
    otherTween->moveBy = {0, 4, 0};
    otherTween->playOnStart = false;
    auto* task = Make("Task", levelRoot)->AddComponent<LevelTask>();
    Frames(1);
    task->OpenGate();
    // Slightly longer than the one-second tween, so the gate has finished its rise of 4. The other
    // object has the same moveBy but a different id and must stay at 0, which shows that tweens
    // are chosen by id.
    Seconds(1.2);
    EXPECT_NEAR(gate->Position().y, 4.0f, 1e-3f);
    EXPECT_NEAR(other->Position().y, 0.0f, 1e-3f);
}

}  // namespace
