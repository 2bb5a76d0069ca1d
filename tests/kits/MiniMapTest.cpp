/*
 * Checks where minimap icons land and when they show. The fixture builds a canvas, a MiniMap under
 * it and a player as the map's target; Item then puts a MiniMapItem on a world object. An item's
 * icon is a separate object, a child of the map and not of the item, so the tests follow both
 * sides: they move, switch off, kill or destroy the item, run a frame, and look at the icon.
 */
#include "KitTestSupport.h"
#include "engine/UI.h"
#include "kits/base/Health.h"
#include "kits/minimap/MiniMap.h"

// A map 200 reference pixels across (100 from the centre to the rim) showing 50 metres around
// the player: one metre is two pixels.
class MiniMapTest : public KitTest {
  protected:
    void SetUp() override {
        KitTest::SetUp();
        player = Make("Player");
        iron::Object* canvas = Make("Canvas");
        canvas->AddComponent<iron::Canvas>();
        canvas->rect = iron::RectLayout{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}};
        mapObject = iron::Engine::Get().CreateObject("MiniMap", canvas);
        mapObject->rect = iron::RectLayout{{1, 1}, {1, 1}, {1, 1}, {-20, -20}, {200, 200}};
        map = mapObject->AddComponent<MiniMap>();
        // The expected icon positions rest on this radius together with the 200-pixel size above;
        // changing either one shifts them all.
        map->worldRadius = 50;
        map->SetTarget(player);
    }
    MiniMapItem* Item(const char* name, glm::vec3 pos) {
        return Make(name, pos)->AddComponent<MiniMapItem>();
    }
    // Reads through iconObject, so the item must already have been shown on a map; an item made
    // while the map is off has no icon yet.
    static glm::vec2 IconPos(MiniMapItem* item) { return item->iconObject->rect->pos; }
    iron::Object* player = nullptr;
    iron::Object* mapObject = nullptr;
    MiniMap* map = nullptr;
};

TEST_F(MiniMapTest, IconsSitWhereTheirObjectsStandAroundTheTarget) {
    struct Case {
        // With rotate on, the map turns so that the player's facing points up: at yaw 90 an item
        // 25 metres east moves from (50, 0) to (0, 50). At 60 metres the icon would lie 120 pixels
        // out, past the rim at 100, so it is either hidden or, with clamp, held at 100 in the same
        // direction.
        const char* what;
        float playerYaw;
        bool rotate, clamp;
        glm::vec3 itemPos;
        bool shown;
        glm::vec2 icon;
    } cases[] = {
        {"east of a player facing north", 0, true, false, {25, 0, 0}, true, {50, 0}},
        {"north of a player facing north", 0, true, false, {0, 0, 40}, true, {0, 80}},
        {"east of a player facing east is straight ahead",
         90,
         true,
         false,
         {25, 0, 0},
         true,
         {0, 50}},
        {"a north-up map ignores the facing", 90, false, false, {25, 0, 0}, true, {50, 0}},
        {"beyond the rim is hidden", 0, true, false, {0, 0, -60}, false, {0, 0}},
        {"beyond the rim can be pinned to it", 0, true, true, {0, 0, -60}, true, {0, -100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player->SetRotation(glm::angleAxis(glm::radians(c.playerYaw), glm::vec3(0, 1, 0)));
        map->rotateWithTarget = c.rotate;
        map->clampToBorder = c.clamp;
        MiniMapItem* item = Item("Enemy", c.itemPos);
        Frames(1);
        ASSERT_TRUE(item->iconObject) << "an item switched on beside a map shows itself";
        EXPECT_EQ(item->iconObject->ActiveInHierarchy(), c.shown);
        // A hidden icon's position is left unchecked; the {0, 0} in its case is only a filler.
        if (c.shown) {
            EXPECT_NEAR(IconPos(item).x, c.icon.x, 0.01f);
            EXPECT_NEAR(IconPos(item).y, c.icon.y, 0.01f);
        }
        iron::Engine::Get().Destroy(item->GetObject());
        Frames(1);
    }
}

TEST_F(MiniMapTest, IconFollowsAMovingItemAndTheMapDrawsNothingWithoutATarget) {
    MiniMapItem* item = Item("Rider", {10, 0, 0});
    Frames(1);
    EXPECT_NEAR(IconPos(item).x, 20.0f, 0.01f);
    item->GetObject()->SetPosition({-10, 0, 5});
    Frames(1);
    EXPECT_NEAR(IconPos(item).x, -20.0f, 0.01f);
    EXPECT_NEAR(IconPos(item).y, 10.0f, 0.01f);
    // Without a target the item keeps its icon object, which is merely switched off.
    map->SetTarget(nullptr);
    Frames(1);
    EXPECT_FALSE(item->iconObject->ActiveSelf());
}

TEST_F(MiniMapTest, ShowingAndHidingFollowTheMapAndTheItemsObject) {
    // The map goes off before the item is made, so the item finds nothing to join when it is
    // switched on.
    mapObject->SetActive(false);
    MiniMapItem* item = Item("Enemy", {5, 0, 5});
    Frames(1);
    EXPECT_FALSE(item->iconObject) << "no map to join while the map is off";
    item->ShowItem();
    EXPECT_FALSE(item->iconObject) << "asking without a map does nothing";

    mapObject->SetActive(true);
    Frames(1);
    EXPECT_FALSE(item->iconObject) << "a map coming on does not reveal items by itself";
    item->ShowItem();
    ASSERT_TRUE(item->iconObject);
    EXPECT_TRUE(item->visible);
    EXPECT_EQ(item->iconObject->Parent(), mapObject) << "icons are drawn on the map";
    // Kept to compare identity: showing again must reuse this very object, and hiding must switch
    // it off without destroying it, since the checks below go on using the pointer.
    iron::Object* icon = item->iconObject.get();
    item->ShowItem();
    EXPECT_EQ(item->iconObject.get(), icon) << "one icon per item";
    EXPECT_EQ(mapObject->ChildCount(), 1u);

    item->HideItem();
    Frames(1);
    EXPECT_FALSE(icon->ActiveSelf());
    item->ShowItem();
    Frames(1);
    EXPECT_TRUE(icon->ActiveSelf());

    // The icon hangs under the map, so it does not inherit the item object's active state.
    // ActiveSelf shows that the icon itself was switched off, and the same holds in reverse when
    // the object comes back.
    item->GetObject()->SetActive(false);
    Frames(1);
    EXPECT_FALSE(icon->ActiveSelf()) << "hidden with its object";
    item->GetObject()->SetActive(true);
    Frames(1);
    EXPECT_TRUE(icon->ActiveSelf()) << "and back with it while a map is there";

    iron::Engine::Get().Destroy(item->GetObject());
    Frames(1);
    EXPECT_EQ(mapObject->ChildCount(), 0u) << "a destroyed item takes its icon along";
}

// The map learns of deaths by itself (a character's Health knows no map): the dead one's icon
// goes, whichever component its object got first, and the living keep theirs.
TEST_F(MiniMapTest, ACharactersIconGoesAtItsDeath) {
    // The two that die differ only in the order their components were added. An item that looked
    // for Health just once, when it was added, would miss the one in itemFirst.
    MiniMapItem* healthFirst = nullptr;
    {
        iron::Object* o = Make("Raider", {10, 0, 0});
        o->AddComponent<Health>();
        healthFirst = o->AddComponent<MiniMapItem>();
    }
    MiniMapItem* itemFirst = Item("Archer", {0, 0, 10});
    itemFirst->GetObject()->AddComponent<Health>();
    MiniMapItem* alive = Item("Friend", {-10, 0, 0});
    alive->GetObject()->AddComponent<Health>();
    Frames(1);
    // All three icons must be showing first, or their absence after the deaths would prove
    // nothing.
    for (MiniMapItem* item : {healthFirst, itemFirst, alive})
        ASSERT_TRUE(item->iconObject && item->iconObject->ActiveInHierarchy());
    for (MiniMapItem* item : {healthFirst, itemFirst}) {
        // The item's visible flag falls within the Kill call itself, while the icon object is
        // given one more frame to go dark.
        item->GetComponent<Health>()->Kill();
        EXPECT_FALSE(item->visible) << item->GetObject()->Name() << ": at once";
        Frames(1);
        EXPECT_FALSE(item->iconObject->ActiveInHierarchy()) << item->GetObject()->Name();
    }
    EXPECT_TRUE(alive->visible);
    EXPECT_TRUE(alive->iconObject->ActiveInHierarchy());
}
