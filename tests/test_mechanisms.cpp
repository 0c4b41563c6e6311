// Keys, doors and door switches, lifts, teleporters, conveyors and the exit: their
// boxes and sprite extras, how the world update drives them, and how they draw.
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "effects.h"
#include "game.h"
#include "game_fixture.h"
#include "inventory.h"
#include "sys_log.h"
#include "thing_mechanisms.h"
#include "vxsound.h"
#include "world_fixture.h"

using namespace brektest;

namespace {

// Sprites of set 0 in the in-memory worlds (the fixture keeps 0-5 for itself).
enum {
    // Doors and conveyors show one of four consecutive sprites, so the three numbers after each
    // must stay free.
    MS_KEY2 = 20,
    MS_KEY3 = 22,
    MS_DOOR2 = 24,          // frames 24-27
    MS_DOOR3 = 28,          // frames 28-31
    MS_SWITCH2 = 32,
    MS_LIFT = 40,
    MS_TELEPORT1 = 48,
    MS_TELEPORT2 = 49,
    MS_TELEPORT7 = 50,
    MS_CONVEYOR_RIGHT = 56, // frames 56-59
    MS_CONVEYOR_LEFT = 60,  // frames 60-63
    MS_EXIT = 70
};

// SBounds as an array in the order left, top, right, bottom, which gtest can compare and print in
// one go.
std::array<int, 4> Box(const SBounds& b) { return {b.x1, b.y1, b.x2, b.y2}; }

// Collects the things of class T, derived classes included, in list order. The pointers still
// belong to the list and hold only until a tick deletes the thing, so tests call this again after
// a Beat instead of keeping the result.
template <class T>
std::vector<T*> ThingsOf() {
    std::vector<T*> out;
    for (CThing* p : g_apThings)
        if (T* t = dynamic_cast<T*>(p)) out.push_back(t);
    return out;
}

// A world with the mechanism sprites of set 0, an empty inventory and no keys held.
class Mechanisms : public World {
protected:
    void SetUp() override {
        World::SetUp();
        m_pMission->AddSpriteData(1, new CSpriteData);
        // Types and extras go in before anything is spawned, since the spawned things take their
        // class and id from them.
        Sprite(MS_KEY2, TYPE_KEY, 2);
        Sprite(MS_KEY3, TYPE_KEY, 3);
        Sprite(MS_DOOR2, TYPE_DOOR, 2);
        Sprite(MS_DOOR3, TYPE_DOOR, 3);
        Sprite(MS_SWITCH2, TYPE_DOORACTIVATOR, 2);
        Sprite(MS_LIFT, TYPE_LIFT, 0);
        Sprite(MS_TELEPORT1, TYPE_TELEPORTER, 1);
        Sprite(MS_TELEPORT2, TYPE_TELEPORTER, 2);
        Sprite(MS_TELEPORT7, TYPE_TELEPORTER, 7);
        Sprite(MS_CONVEYOR_RIGHT, TYPE_CONVEYOR, 1);
        Sprite(MS_CONVEYOR_LEFT, TYPE_CONVEYOR, 0);
        Sprite(MS_EXIT, TYPE_EXIT, 0);
        InvEmpty();
        // Keys, counters and score are globals, so a value left by another test would change the
        // first tick.
        key_action = key_left = key_right = key_jump = key_shoot = 0;
        anim4_count = 0;
        g_nScore = 0;
    }
    void TearDown() override {
        // The inventory is emptied while the world still stands, as it may hold things that the
        // test allocated.
        InvEmpty();
        key_action = key_left = key_right = key_jump = key_shoot = 0;
        World::TearDown();
    }

    // Changes the type and the first extra only; the sprite's other attributes stay as the world
    // made them.
    void Sprite(int nSprite, int nType, int nExtra0) {
        Set(0)->m_anType[nSprite] = nType;
        Set(0)->m_anExtras[nSprite][0] = nExtra0;
    }
    // Spawns the sprite from the level's foreground at (cx, cy), as a level start does.
    template <class T>
    T* Spawn(int nSprite, int cx, int cy) {
        // The sprite is put into the level first, because the factory is given a cell and not a
        // sprite number.
        SetFg(cx, cy, 0, nSprite);
        const size_t nBefore = g_apThings.size();
        sprite_factory(0, 0, cx, cy, 0, true);
        // Null means that not exactly one thing was added, or that it is of another class than T.
        // The new thing is taken from the end of the list, so the factory has to append.
        if (g_apThings.size() != nBefore + 1) return nullptr;
        return dynamic_cast<T*>(g_apThings.back());
    }
    // A key made as the inventory would re-create it.
    static CKey* MakeKey(int nSprite) {
        CKey* pKey = dynamic_cast<CKey*>(g_ThingFactory.Allocate(TYPE_KEY));
        pKey->SetSprite(0, nSprite);
        pKey->Initialize(0, nSprite);
        return pKey;
    }
    // A key variable set before the call serves one beat only, which is why tests that hold a key
    // set it again before each Beat.
    static void Beat(int n = 1) {
        for (int i = 0; i < n; i++) GameHeartBeat();
    }
    static void PlaceHero(int cx, int cy, int nDir = 1) {
        relocate_hero(cx, cy);
        hero_dir = nDir;
    }
    // Left edge of the hero in level pixels: column 30 is 480, and half a cell more is 488.
    static int HeroPixelX() { return HeroBoxLeft(); }
};

// ---- What each class is -------------------------------------------------------------

TEST(MechanismClassesDirect, ExitKnowsItsTypeWithoutTheFactory) {
    // The debug jump to the exit looks for this type in the list.
    CExit exit;
    // Built on the stack, so the type can come only from the constructor. State -1 means not yet
    // used, as 0 is already the first state after the action.
    EXPECT_EQ(TYPE_EXIT, exit.GetTypeID());
    EXPECT_EQ(-1, exit.m_nState);
    CDoor door;
    // Differs from the 0 that an initialised door gets when its sprite has no data.
    EXPECT_EQ(-1, door.GetID()) << "no id until initialised";
}

// ---- Sprite extras ------------------------------------------------------------------

struct SExtraCase {
    int nType;
    int nExtra0;
    int nExpected;  // door id, teleporter id or conveyor direction
};

class MechanismExtras : public Mechanisms, public ::testing::WithParamInterface<SExtraCase> {
protected:
    // The number sits in a different member for each class. Doors, switches and keys share a base
    // class with GetID, conveyors turn it into a direction, and the rest keep it in the general
    // id.
    static int Read(CThing* p) {
        if (auto* d = dynamic_cast<CDoorRelatedType*>(p)) return d->GetID();
        if (auto* c = dynamic_cast<CConveyor*>(p)) return c->m_nDir;
        return p->ID();
    }
};

TEST_P(MechanismExtras, Extra0IsReadAtSpawn) {
    const SExtraCase& c = GetParam();
    // Sprite 100 is used by none of the constants above, so the case can give it any type.
    Sprite(100, c.nType, c.nExtra0);
    CThing* p = Spawn<CThing>(100, 40, 40);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(c.nExpected, Read(p));
}

TEST_P(MechanismExtras, MissingSetOrSpriteReadsAsZero) {
    const SExtraCase& c = GetParam();
    // The zero reading: id 0, or a conveyor carrying left.
    const int nZero = c.nType == TYPE_CONVEYOR ? -1 : 0;
    // In turn: a set without data, the sprite just past the last one (127), a negative sprite, and
    // both numbers far out of range. Initialize has to check before it indexes.
    for (auto s : {std::array<int, 2>{9, 3}, {0, 128}, {0, -1}, {300, 1000}}) {
        CThing* p = g_ThingFactory.Allocate(c.nType);
        ASSERT_NE(nullptr, p);
        p->Initialize(s[0], s[1]);
        EXPECT_EQ(nZero, Read(p)) << "set " << s[0] << " sprite " << s[1];
        // Allocated straight from the factory and in no list, so the test has to delete it.
        delete p;
    }
}

// Only zero means left for a conveyor: extra 5 gives direction 1 just as extra 1 does.
INSTANTIATE_TEST_SUITE_P(Ids, MechanismExtras,
                         ::testing::Values(SExtraCase{TYPE_KEY, 4, 4}, SExtraCase{TYPE_DOOR, 2, 2},
                                           SExtraCase{TYPE_DOORACTIVATOR, 3, 3},
                                           SExtraCase{TYPE_TELEPORTER, 6, 6},
                                           SExtraCase{TYPE_CONVEYOR, 1, 1},
                                           SExtraCase{TYPE_CONVEYOR, 5, 1},
                                           SExtraCase{TYPE_CONVEYOR, 0, -1}));

// ---- Keys ---------------------------------------------------------------------------

TEST_F(Mechanisms, WalkingOntoAKeyTakesItForAThousandPoints) {
    Floor(20, 40, 21);
    CKey* pKey = Spawn<CKey>(MS_KEY2, 25, 20);
    ASSERT_NE(nullptr, pKey);
    PlaceHero(23, 20);
    // 368 -> 376 -> 384: not yet touching the key's cell (400-415); 392 touches it.
    for (int n = 1; n <= 3; n++) {
        key_right = 1;
        Beat();
        const bool bTaken = n == 3;
        // The key leaves the level's list in the same tick in which it enters the inventory. The
        // object lives on there, so pKey may still be read after the loop.
        EXPECT_EQ(!bTaken, FindThing(pKey) >= 0) << "tick " << n;
        EXPECT_EQ(bTaken ? 1 : 0, InvGetSize()) << "tick " << n;
        EXPECT_EQ(bTaken ? 1000 : 0, g_nScore) << "tick " << n;
    }
    EXPECT_EQ(pKey, InvGetItem(0));
    EXPECT_EQ(2, pKey->GetID());
    ASSERT_EQ(1u, ThingsOf<CFloatingScore>().size());
    EXPECT_EQ(25, ThingsOf<CFloatingScore>()[0]->m_x);
}

TEST_F(Mechanisms, FullInventoryLeavesTheKeyInTheLevel) {
    // Plain things fill every slot, so the key is refused for lack of room and for nothing else.
    for (int i = 0; i < INV_MAX_ITEMS; i++) ASSERT_TRUE(InvAdd(new CThing));
    Floor(20, 40, 21);
    CKey* pKey = Spawn<CKey>(MS_KEY2, 25, 20);
    ASSERT_NE(nullptr, pKey);
    PlaceHero(25, 20);
    // Three ticks of standing on the key, so that a refusal is seen to repeat without points or a
    // floating score.
    Beat(3);
    EXPECT_GE(FindThing(pKey), 0);
    EXPECT_EQ(INV_MAX_ITEMS, InvGetSize());
    EXPECT_EQ(0, g_nScore);
    EXPECT_TRUE(ThingsOf<CFloatingScore>().empty());
    // Once there is room, the next touch takes it.
    CThing* pFirst = InvGetItem(0);
    InvRemove(pFirst);
    // InvRemove only takes the thing out of the list; the caller owns it afterwards.
    delete pFirst;
    Beat();
    EXPECT_EQ(-1, FindThing(pKey));
    // The remaining items move up, so the key lands in the last slot.
    EXPECT_EQ(pKey, InvGetItem(INV_MAX_ITEMS - 1));
}

// ---- Door switches and doors --------------------------------------------------------

// What the inventory holds before the switch (id 2) is used: keys by id, or 0 for a
// plain item that is no key but carries id 2 in its general id.
struct SSwitchCase {
    // One inventory and the index of the item the switch should use up; -1 means that nothing may
    // change, doors included.
    const char* szName;
    std::vector<int> anItems;
    int nUsed;          // index of the item used up, -1 none
};

// Lets gtest print a case by its name and not as bytes.
void PrintTo(const SSwitchCase& c, std::ostream* os) { *os << c.szName; }

class DoorSwitch : public Mechanisms, public ::testing::WithParamInterface<SSwitchCase> {};

TEST_P(DoorSwitch, UsesTheFirstKeyOfItsIdAndOpensEveryDoorOfIt) {
    const SSwitchCase& c = GetParam();
    CDoorActivator* pSwitch = Spawn<CDoorActivator>(MS_SWITCH2, 30, 19);
    ASSERT_NE(nullptr, pSwitch);
    // Two doors of id 2 far apart and one of id 3 between them in the list, so stopping at the
    // first match or opening every door would both fail.
    Spawn<CDoor>(MS_DOOR2, 40, 20);
    Spawn<CDoor>(MS_DOOR3, 45, 20);
    Spawn<CDoor>(MS_DOOR2, 60, 10);
    std::vector<CThing*> apItems;
    for (int nId : c.anItems) {
        CThing* p;
        if (nId == 0) {
            // Carries id 2 in the field every thing has but is no key, so a search by that id
            // alone would use it up.
            p = new CThing;
            p->SetType(TYPE_PICKUP);
            p->SetID(2);
        } else {
            p = MakeKey(nId == 2 ? MS_KEY2 : MS_KEY3);
        }
        apItems.push_back(p);
        ASSERT_TRUE(InvAdd(p));
    }

    // Called directly and without a tick, so the hero's place does not matter and the doors are
    // seen just as the action leaves them.
    pSwitch->Action();

    // The expected rest in its old order. Only addresses are compared, so the used key, which may
    // be gone, is not read, and two keys of the same id can still be told apart.
    std::vector<CThing*> apLeft = apItems;
    if (c.nUsed >= 0) apLeft.erase(apLeft.begin() + c.nUsed);
    ASSERT_EQ((int)apLeft.size(), InvGetSize());
    for (int i = 0; i < InvGetSize(); i++) EXPECT_EQ(apLeft[(size_t)i], InvGetItem(i)) << i;
    for (CDoor* pDoor : ThingsOf<CDoor>()) {
        const bool bOpens = c.nUsed >= 0 && pDoor->GetID() == 2;
        // OpenDoor sets 1, the first of the opening steps; the ticks count on from there.
        EXPECT_EQ(bOpens ? 1 : 0, pDoor->m_nOpening) << "door at " << pDoor->m_x;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Inventories, DoorSwitch,
    ::testing::Values(SSwitchCase{"OneKey", {2}, 0}, SSwitchCase{"TwoKeysUseTheFirst", {2, 2}, 0},
                      SSwitchCase{"OtherKeyFirst", {3, 2, 2}, 1}, SSwitchCase{"WrongKey", {3}, -1},
                      SSwitchCase{"NoKey", {}, -1}, SSwitchCase{"NotAKey", {0, 3}, -1},
                      SSwitchCase{"KeyBehindOthers", {0, 3, 2}, 2}),
    [](const ::testing::TestParamInfo<SSwitchCase>& i) { return std::string(i.param.szName); });

TEST_F(Mechanisms, ActionKeyReachesTheSwitchOnlyFromTheTwoRowsBelowIt) {
    Floor(20, 50, 21);
    Spawn<CDoorActivator>(MS_SWITCH2, 30, 19);
    Spawn<CDoor>(MS_DOOR2, 40, 20);
    Spawn<CDoor>(MS_DOOR2, 40, 19);
    Spawn<CDoor>(MS_DOOR3, 41, 20);
    ASSERT_TRUE(InvAdd(MakeKey(MS_KEY2)));

    // Half a cell too far right: the hero box sticks out of the switch's box.
    PlaceHero(31, 20);
    key_action = 1;
    Beat();
    // An action out of reach must not cost the key.
    EXPECT_EQ(1, InvGetSize());
    for (CDoor* pDoor : ThingsOf<CDoor>()) EXPECT_EQ(0, pDoor->m_nOpening);

    PlaceHero(30, 20);
    key_action = 1;
    Beat();  // the action opens, the same tick's door ticks advance to frame 2
    EXPECT_EQ(0, InvGetSize());
    for (CDoor* pDoor : ThingsOf<CDoor>()) EXPECT_EQ(pDoor->GetID() == 2 ? 2 : 0, pDoor->m_nOpening);
    // The doors stood at 2: one tick brings them to 3 and the next removes them. The door of id 3
    // remains, and its cell is still solid.
    Beat(2);
    ASSERT_EQ(1u, ThingsOf<CDoor>().size());
    EXPECT_EQ(3, ThingsOf<CDoor>()[0]->GetID());
    EXPECT_FALSE(check_solid(40, 20, true));
    EXPECT_FALSE(check_solid(40, 19, true));
    EXPECT_TRUE(check_solid(41, 20, true));
}

TEST_F(Mechanisms, OpeningDoorBlocksUntilTheTickItVanishes) {
    Floor(20, 50, 21);
    // The hero is two cells tall, so it takes a door in each of rows 19 and 20 to close the way;
    // both are opened together.
    CDoor* pLower = Spawn<CDoor>(MS_DOOR2, 31, 20);
    CDoor* pUpper = Spawn<CDoor>(MS_DOOR2, 31, 19);
    ASSERT_NE(nullptr, pLower);
    ASSERT_NE(nullptr, pUpper);
    PlaceHero(30, 20);
    pLower->OpenDoor();
    pUpper->OpenDoor();
    // Ticks 1-2: still solid; tick 3: the sideways step comes before the doors' ticks,
    // so the hero is still held, and the doors are gone at the end of it.
    for (int n = 1; n <= 3; n++) {
        key_right = 1;
        Beat();
        EXPECT_EQ(480, HeroPixelX()) << "tick " << n;
        // check_solid asks the world and ThingsOf rereads the list, since both door pointers are
        // dead after the third tick.
        EXPECT_EQ(n < 3, check_solid(31, 20, true)) << "tick " << n;
        EXPECT_EQ(n < 3 ? 2u : 0u, ThingsOf<CDoor>().size()) << "tick " << n;
    }
    key_right = 1;
    Beat();
    // Half a cell on from 480, now that column 31 is free.
    EXPECT_EQ(488, HeroPixelX());
}

TEST_F(Mechanisms, DoorTicksThroughThreeFramesThenGoes) {
    CDoor* pDoor = Spawn<CDoor>(MS_DOOR2, 10, 10);
    ASSERT_NE(nullptr, pDoor);
    // Ticking alone does not open a door; m_nOpening stays 0 until OpenDoor.
    for (int n = 0; n < 5; n++) EXPECT_EQ(0, pDoor->Tick()) << "a closed door stays";
    EXPECT_EQ(0, pDoor->m_nOpening);
    pDoor->OpenDoor();
    EXPECT_EQ(1, pDoor->m_nOpening);
    EXPECT_EQ(0, pDoor->Tick());
    EXPECT_EQ(0, pDoor->Tick());
    EXPECT_EQ(3, pDoor->m_nOpening);
    EXPECT_TRUE(pDoor->IsSolid());
    // The count goes 1, 2, 3 and then asks for deletion, by which time the door is no longer
    // solid. Tick is called by hand here, so nobody deletes the door and it can still be read on
    // the next line.
    EXPECT_EQ(THING_DELETE, pDoor->Tick());
    EXPECT_FALSE(pDoor->IsSolid());
}

// ---- Lift ---------------------------------------------------------------------------

TEST_F(Mechanisms, LiftRisesToTheCeilingStaysThenSinksOnceLeft) {
    Floor(20, 40, 21);
    // The hero's head is one row above y, so under a ceiling in row 15 he stops with his head in
    // 16 and y at 17: three rises from 20.
    for (int cx = 28; cx <= 32; cx++) Wall(cx, 15);   // ceiling: the hero's head stops at row 16
    Wall(31, 18);                                      // a ledge to step off onto
    // Clears the floor block from the lift's own cell, so that what carries the hero there is the
    // lift.
    SetFg(30, 21, 0, 0);
    CLift* pLift = Spawn<CLift>(MS_LIFT, 30, 21);
    ASSERT_NE(nullptr, pLift);
    PlaceHero(30, 20);
    Beat();  // the first tick gives the lift its boxes
    ASSERT_TRUE(pLift->InBounds(HeroBoxLeft(), HeroBoxTop()));

    for (int n = 1; n <= 5; n++) {
        key_action = 1;
        Beat();
        // Two rises, then a third that is the last; ticks 4 and 5 press the key against the
        // ceiling and must change nothing.
        const int nRise = n < 3 ? n : 3;
        EXPECT_EQ(20 - nRise, y) << "tick " << n;
        EXPECT_EQ(1 + nRise, pLift->m_nHeight) << "tick " << n;
        EXPECT_EQ(-nRise, pLift->m_nOffsetY) << "tick " << n;
        EXPECT_TRUE(check_solid(30, y + 1, true)) << "the column's top carries the hero";
        EXPECT_FALSE(check_solid(30, 21 - nRise - 1, true)) << "nothing solid above the column";
        // Boxes are in pixels from the lift's own cell. After two rises the column reaches from
        // -32 to 15, and the box in which the hero can use it is the two cells above, -64 to -33.
        EXPECT_EQ((std::array<int, 4>{0, -16 * nRise, 15, 15}), Box(pLift->m_SolidBounds));
        EXPECT_EQ((std::array<int, 4>{0, -16 * nRise, 15, 15}), Box(pLift->m_VisibleBounds));
        EXPECT_EQ((std::array<int, 4>{0, -16 * (nRise + 2), 15, -16 * nRise - 1}),
                  Box(pLift->m_ActionBounds));
    }
    // Standing still on it, without the key, keeps it up.
    Beat(3);
    EXPECT_EQ(4, pLift->m_nHeight);
    EXPECT_EQ(17, y);

    // Half a step right: no longer wholly on the lift, held by the ledge.
    key_right = 1;
    Beat();
    EXPECT_EQ(1, x_small);
    EXPECT_EQ(3, pLift->m_nHeight) << "sinks in the tick the hero leaves";
    EXPECT_FALSE(pLift->IsHeroInside());
    // One cell per tick down to height 1, where it stays. Offset and height go together: height 2
    // means offset -1.
    for (int nExpected : {2, 1, 1, 1}) {
        Beat();
        EXPECT_EQ(nExpected, pLift->m_nHeight);
        EXPECT_EQ(1 - nExpected, pLift->m_nOffsetY);
        EXPECT_EQ(17, y);
    }
    // Back at rest, the action box again covers the two cells right above the lift's cell.
    EXPECT_EQ((std::array<int, 4>{0, -32, 15, -1}), Box(pLift->m_ActionBounds));
}

TEST_F(Mechanisms, SteppingOffWhileItRisesLetsItSink) {
    Floor(20, 40, 21);
    // After one rise the hero stands in row 19, so a block in row 20 of the next column takes his
    // weight.
    Wall(31, 20);  // a ledge level with the first rise
    SetFg(30, 21, 0, 0);
    CLift* pLift = Spawn<CLift>(MS_LIFT, 30, 21);
    ASSERT_NE(nullptr, pLift);
    PlaceHero(30, 20);
    Beat();
    key_action = 1;
    Beat();
    ASSERT_EQ(19, y);
    ASSERT_EQ(2, pLift->m_nHeight);
    EXPECT_TRUE(pLift->IsHeroInside()) << "carried up, he is still on the lift";

    key_right = 1;  // half a cell onto the ledge, in the middle of the ride
    Beat();
    EXPECT_EQ(1, x_small);
    // Leaving must end the ride as well as start the sinking, or the lift would go on as if he
    // were being carried.
    EXPECT_FALSE(pLift->m_bLifting);
    EXPECT_EQ(1, pLift->m_nHeight) << "sinks in the tick the hero leaves";
    Beat(3);
    EXPECT_EQ(1, pLift->m_nHeight);
    EXPECT_EQ(0, pLift->m_nOffsetY);
}

TEST_F(Mechanisms, BlockedOrFrozenHeroLeavesTheColumnAlone) {
    for (bool bFrozen : {false, true}) {
        SCOPED_TRACE(bFrozen ? "frozen" : "ceiling");
        // Both passes share one world, so things and blocks of the first are cleared before the
        // second is built.
        DeleteAllThings();
        std::fill(m_level.begin(), m_level.end(), 0);
        Floor(20, 40, 21);
        SetFg(30, 21, 0, 0);
        if (!bFrozen) Wall(30, 18);  // right above the head
        CLift* pLift = Spawn<CLift>(MS_LIFT, 30, 21);
        ASSERT_NE(nullptr, pLift);
        PlaceHero(30, 20);
        // The lift gets its boxes in its first tick, so one is run before the action is called by
        // hand.
        pLift->Tick();
        if (bFrozen) HeroFreeze(3);
        pLift->Action();
        EXPECT_EQ(1, pLift->m_nHeight);
        EXPECT_EQ(0, pLift->m_nOffsetY);
        EXPECT_EQ(20, y);
        // The ride counts as begun although nothing moved; height, offset and hero must still
        // agree with each other.
        EXPECT_TRUE(pLift->m_bLifting);
        // The freeze is global state and would last into the next pass or test.
        HeroUnfreeze();
    }
}

// ---- Teleporters --------------------------------------------------------------------

struct SPairCase {
    int nFrom;      // index into the three id-1 teleporters, in scan order
    int nTo;
};

class TeleportPairs : public Mechanisms, public ::testing::WithParamInterface<SPairCase> {};

TEST_P(TeleportPairs, FirstOtherTeleporterOfTheIdInListOrder) {
    // Scan order is row by row: (50, 20), then the id-2 booth, then (20, 30), (30, 30).
    SetFg(50, 20, 0, MS_TELEPORT1);
    SetFg(10, 25, 0, MS_TELEPORT2);
    SetFg(20, 30, 0, MS_TELEPORT1);
    SetFg(30, 30, 0, MS_TELEPORT1);
    parse_level();
    std::vector<CTeleporter*> apAll = ThingsOf<CTeleporter>();
    ASSERT_EQ(4u, apAll.size());
    ASSERT_EQ(2, apAll[1]->ID());
    // Leaves out the id-2 booth at index 1, so the case indexes count only teleporters of id 1.
    const std::vector<CTeleporter*> ap = {apAll[0], apAll[2], apAll[3]};
    const SPairCase& c = GetParam();
    // Far from all the booths, so a hero moved too early would show in x.
    PlaceHero(70, 70);
    ap[(size_t)c.nFrom]->Action();
    // The target is the first other one in the list, neither the nearest nor the next: the third,
    // at (30, 30), sends the hero to (50, 20) although (20, 30) is closer.
    EXPECT_EQ(ap[(size_t)c.nTo]->m_x, ap[(size_t)c.nFrom]->m_nDestX);
    EXPECT_EQ(ap[(size_t)c.nTo]->m_y, ap[(size_t)c.nFrom]->m_nDestY);
    EXPECT_EQ(12, ap[(size_t)c.nFrom]->m_nCountdown);
    EXPECT_TRUE(ap[(size_t)c.nFrom]->m_bTeleporting);
    EXPECT_TRUE(HeroIsFrozen());
    EXPECT_EQ(70, x) << "the hero moves only when the countdown ends";
}

INSTANTIATE_TEST_SUITE_P(ThreeOfOneId, TeleportPairs,
                         ::testing::Values(SPairCase{0, 1}, SPairCase{1, 0}, SPairCase{2, 0}));

TEST_F(Mechanisms, TeleportWaitsTwelveTicksFrozenThenLandsOnThePartner) {
    Floor(25, 35, 21);
    Floor(55, 65, 41);
    Spawn<CTeleporter>(MS_TELEPORT1, 30, 20);
    Spawn<CTeleporter>(MS_TELEPORT1, 60, 40);
    PlaceHero(30, 20);
    // Starting off the cell's edge lets the landing show that x_small is reset to 0.
    move_hero(+1, 0, true);  // half a cell right is still inside the booth
    ASSERT_EQ(1, x_small);
    key_action = 1;
    Beat();
    EXPECT_TRUE(HeroIsFrozen());
    // The beat with the action starts the wait; eleven more hold the hero and the twelfth moves
    // him. The left key is pressed each time to show that a frozen hero ignores it.
    for (int n = 1; n <= 11; n++) {
        key_left = 1;
        Beat();
        EXPECT_EQ(30, x) << "tick " << n;
        EXPECT_EQ(1, x_small) << "tick " << n;
        EXPECT_TRUE(HeroIsFrozen()) << "tick " << n;
    }
    Beat();
    EXPECT_EQ(60, x);
    EXPECT_EQ(40, y);
    EXPECT_EQ(0, x_small);
    EXPECT_FALSE(HeroIsFrozen());
    // The view moves along with him, its origin six cells left of and above his new place: 60 - 6
    // and 40 - 6.
    EXPECT_EQ(54, xo);
    EXPECT_EQ(34, yo);
    // The hero can move again at once.
    key_right = 1;
    Beat();
    EXPECT_EQ(1, x_small);
}

TEST_F(Mechanisms, TeleporterWithoutPartnerWarnsAndLeavesTheHero) {
    // Declared outside the block, so the text is still there once the scratch directory is gone.
    std::string sLog;
    {
        // Comes before InitLog, so that the log file is created inside the scratch directory.
        ScratchDir dir;
        InitLog();
        Floor(25, 45, 21);
        Spawn<CTeleporter>(MS_TELEPORT7, 30, 20);
        Spawn<CTeleporter>(MS_TELEPORT1, 40, 20);  // another id: no partner
        PlaceHero(30, 20);
        for (int n = 0; n < 2; n++) {
            key_action = 1;
            Beat();
            EXPECT_FALSE(HeroIsFrozen());
        }
        // Longer than the twelve ticks of a real teleport, so a countdown started by mistake would
        // have moved the hero by now.
        Beat(14);
        DisposeLog(SysLog());
        // The log is shut down before its file is read, so that everything written to it is there.
        KillLog();
        sLog = ReadFile("BrekZapmor.log");
    }
    EXPECT_EQ(30, x);
    EXPECT_EQ(20, y);
    int nLines = 0;
    for (const std::string& s : SplitLines(sLog))
        if (s.find("Warning: No matching teleport found for 7") != std::string::npos) nLines++;
    EXPECT_EQ(2, nLines) << "one line per use\n" << sLog;
    for (CTeleporter* p : ThingsOf<CTeleporter>()) EXPECT_FALSE(p->m_bTeleporting);
}

// ---- Conveyors ----------------------------------------------------------------------

struct SConveyorCase {
    const char* szName;
    int nSprite;
    int nStartColumn;
    int nHeroDir;
    int nStep;      // pixels per tick
    int nMoves;     // ticks until the hero is carried off the belt
};

void PrintTo(const SConveyorCase& c, std::ostream* os) { *os << c.szName; }

class Conveyors : public Mechanisms, public ::testing::WithParamInterface<SConveyorCase> {};

TEST_P(Conveyors, CarryTheHeroHalfACellPerTickWithoutTurningHim) {
    const SConveyorCase& c = GetParam();
    Floor(20, 45, 20);
    for (int cx = 30; cx <= 33; cx++) {
        // Clears the floor block so the belt cell is made by the conveyor alone.
        SetFg(cx, 20, 0, 0);
        ASSERT_NE(nullptr, Spawn<CConveyor>(c.nSprite, cx, 20));
    }
    PlaceHero(c.nStartColumn, 19, c.nHeroDir);
    const int nStart = HeroPixelX();
    // Three ticks beyond the expected end show that he really stops once off the belt.
    for (int n = 1; n <= c.nMoves + 3; n++) {
        Beat();
        const int nCarried = n < c.nMoves ? n : c.nMoves;
        // Facing right from column 30 he goes from 480 to 544 in eight steps, since at 536 he is
        // still half over the last cell. Leftward from column 33 he goes from 528 to 472 in seven,
        // since at 480 he still stands on the first cell.
        EXPECT_EQ(nStart + c.nStep * nCarried, HeroPixelX()) << "tick " << n;
        EXPECT_EQ(19, y) << "tick " << n;
        EXPECT_EQ(c.nHeroDir, hero_dir) << "tick " << n;
    }
}

// Four belt cells, columns 30-33. Carried right the hero leaves from half over the last
// cell; carried left he leaves once his left edge passes the first cell's left edge.
INSTANTIATE_TEST_SUITE_P(
    Belts, Conveyors,
    ::testing::Values(SConveyorCase{"RightFacingRight", MS_CONVEYOR_RIGHT, 30, 1, 8, 8},
                      SConveyorCase{"RightFacingLeft", MS_CONVEYOR_RIGHT, 30, 0, 8, 8},
                      SConveyorCase{"LeftFacingLeft", MS_CONVEYOR_LEFT, 33, 0, -8, 7},
                      SConveyorCase{"LeftFacingRight", MS_CONVEYOR_LEFT, 33, 1, -8, 7}),
    [](const ::testing::TestParamInfo<SConveyorCase>& i) { return std::string(i.param.szName); });

TEST_F(Mechanisms, ConveyorAgainstAWallHoldsTheHeroThere) {
    Floor(20, 45, 20);
    SetFg(30, 20, 0, 0);
    Spawn<CConveyor>(MS_CONVEYOR_LEFT, 30, 20);
    // Two blocks, one for each row of the hero, so the wall stops all of him.
    Wall(29, 19);
    Wall(29, 18);
    PlaceHero(30, 19);
    Beat(3);
    EXPECT_EQ(480, HeroPixelX());
    EXPECT_EQ(19, y);
}

// ---- Drawing ------------------------------------------------------------------------

class MechanismDrawing : public Mechanisms {
protected:
    void SetUp() override {
        Mechanisms::SetUp();
        // A skip in SetUp also leaves out the test body, which could read nothing without the
        // surface.
        if (!m_canvas.Ready()) GTEST_SKIP() << "no 32-bit view surface";
        // Each sheet is made from its set number, so a probe can tell which set a sprite came
        // from.
        for (int nSet : {0, 1, 5}) Set(nSet)->m_pImage = Canvas::MakeSheet(nSet);
        xo = yo = xo_small = 0;
    }
    // Sheets whose every pixel is see-through: only opaque drawing shows them.
    void MakeSheetsTransparent() {
        // Clears the top byte of every pixel, the alpha, and keeps the colour. Drawing with
        // transparency then leaves no trace, while opaque drawing still shows sprites that can be
        // recognised.
        for (int nSet : {0, 1, 5}) {
            vxImage* p = Set(nSet)->m_pImage;
            for (int py = 0; py < 128; py++)
                for (int px = 0; px < 256; px++)
                    p->PutPixel(px, py, (unsigned)p->GetPixel(px, py) & 0x00FFFFFFu);
        }
    }
    // Sprite shown in the middle of level cell (cx, cy) of the view at (0, 0).
    int At(int cx, int cy, int nSet) const { return m_canvas.SpriteAt(16 + 16 * cx + 8, 16 + 16 * cy + 8, nSet); }
    Canvas m_canvas;
};

TEST_F(MechanismDrawing, KeySwitchDoorAndConveyorFrames) {
    CKey* pKey = Spawn<CKey>(MS_KEY2, 1, 1);
    CDoorActivator* pSwitch = Spawn<CDoorActivator>(MS_SWITCH2, 2, 1);
    CDoor* pDoor = Spawn<CDoor>(MS_DOOR2, 3, 1);
    CConveyor* pBelt = Spawn<CConveyor>(MS_CONVEYOR_RIGHT, 4, 1);
    ASSERT_TRUE(pKey && pSwitch && pDoor && pBelt);
    pKey->Draw();
    pSwitch->Draw();
    EXPECT_EQ(MS_KEY2, At(1, 1, 0));
    EXPECT_EQ(MS_SWITCH2, At(2, 1, 0));
    // A door adds its opening count to its sprite and a belt adds anim4_count, so running both
    // from 0 to 3 shows all four frames of each.
    for (int nOpening = 0; nOpening <= 3; nOpening++) {
        pDoor->m_nOpening = nOpening;
        anim4_count = nOpening;
        pDoor->Draw();
        pBelt->Draw();
        EXPECT_EQ(MS_DOOR2 + nOpening, At(3, 1, 0));
        EXPECT_EQ(MS_CONVEYOR_RIGHT + nOpening, At(4, 1, 0));
    }
    // Those four draw with transparency.
    MakeSheetsTransparent();
    m_canvas.Clear();
    for (CThing* p : std::vector<CThing*>{pKey, pSwitch, pDoor, pBelt}) p->Draw();
    EXPECT_TRUE(m_canvas.Untouched());
}

TEST_F(MechanismDrawing, LiftDrawsItsColumnOpaqueFromSetOneInsideTheView) {
    MakeSheetsTransparent();
    // The view starts at row 2, so level row 2 is At row 0 and the column's top in row 1 is out of
    // sight.
    yo = 2;
    CLift* pLift = Spawn<CLift>(MS_LIFT, 3, 4);
    ASSERT_NE(nullptr, pLift);
    pLift->m_nHeight = 4;
    // The lift's cell is row 4: offset -3 puts the top in row 1, and height 4 brings the column
    // down to row 4 again.
    pLift->m_nOffsetY = -3;  // rows 1-4; row 1 lies above the view
    pLift->Draw();
    EXPECT_EQ(-1, m_canvas.SpriteAt(16 + 48 + 8, 8, 1)) << "the row above the view is skipped";
    EXPECT_EQ(15, At(3, 0, 1)) << "row 2, a column piece, at the view's top";
    EXPECT_EQ(15, At(3, 1, 1));
    EXPECT_EQ(15, At(3, 2, 1));
    EXPECT_EQ(-1, At(3, 3, 1));
    EXPECT_EQ(-1, At(3, 0, 0)) << "not the lift's own sprite";

    m_canvas.Clear();
    yo = 0;
    pLift->Draw();
    // Sprite 14 is the piece at the top of the column and 15 each one below it; the top was hidden
    // in the first half.
    EXPECT_EQ(14, At(3, 1, 1));
    for (int cy = 2; cy <= 4; cy++) EXPECT_EQ(15, At(3, cy, 1)) << cy;

    // A column left of the view draws nothing.
    m_canvas.Clear();
    xo = 4;
    pLift->Draw();
    EXPECT_TRUE(m_canvas.Untouched());
}

TEST_F(MechanismDrawing, LiftCellsOnTheViewsBorderRowAndColumnAreDrawn) {
    // The view shows rows yo..yo+10 and columns xo..xo+12+xo_small, border included.
    struct SEdge {
        int nXSmall, nColumn;
    };
    // With xo_small at 1 the view is shifted by half a cell, which brings one more column, 13,
    // partly into sight.
    for (const SEdge& e : {SEdge{0, 12}, SEdge{1, 13}}) {
        SCOPED_TRACE("xo_small " + std::to_string(e.nXSmall));
        DeleteAllThings();
        m_canvas.Clear();
        xo = 0;
        yo = 0;
        xo_small = e.nXSmall;
        CLift* pLift = Spawn<CLift>(MS_LIFT, e.nColumn, 11);
        ASSERT_NE(nullptr, pLift);
        pLift->m_nHeight = 3;
        pLift->m_nOffsetY = -2;  // rows 9-11; row 11 lies below the view
        pLift->Draw();
        // Columns count as two half cells of 8 pixels, after a margin of 16. Column 12 unshifted
        // is probed at 212, column 13 shifted by half a cell at 220. The 4 keeps the probe in the
        // left half of the cell, the half still in view for column 13.
        const int vx = ((e.nColumn - xo) * 2 - xo_small + 2) * 8 + 4;
        EXPECT_EQ(14, m_canvas.SpriteAt(vx, 16 + 16 * 9 + 8, 1));
        EXPECT_EQ(15, m_canvas.SpriteAt(vx, 16 + 16 * 10 + 8, 1)) << "the bottom border row";

        // One column further right lies outside the view: nothing at all.
        DeleteAllThings();
        m_canvas.Clear();
        pLift = Spawn<CLift>(MS_LIFT, e.nColumn + 1, 11);
        ASSERT_NE(nullptr, pLift);
        pLift->m_nHeight = 3;
        pLift->m_nOffsetY = -2;
        pLift->Draw();
        EXPECT_TRUE(m_canvas.Untouched());
    }
}

TEST_F(MechanismDrawing, TeleporterBoothAndItsCyclingTopRow) {
    CTeleporter* p = Spawn<CTeleporter>(MS_TELEPORT1, 5, 5);
    ASSERT_NE(nullptr, p);
    // The top row's sprites move on by three for each step of countdown modulo 3: 2 gives 54 to
    // 56, 3 is back at 48, and 11 equals 2 again.
    for (auto fc : {std::array<int, 2>{0, 0}, {1, 3}, {2, 6}, {3, 0}, {11, 6}}) {
        p->m_nCountdown = fc[0];
        m_canvas.Clear();
        p->Draw();
        for (int i = 0; i < 3; i++) {
            // The booth is three cells square, centred on its column with the bottom in its own
            // row: columns 4 to 6, rows 3 to 5.
            EXPECT_EQ(48 + fc[1] + i, At(4 + i, 3, 5)) << "countdown " << fc[0];
            EXPECT_EQ(64 + i, At(4 + i, 4, 5));
            EXPECT_EQ(80 + i, At(4 + i, 5, 5));
        }
        EXPECT_EQ(-1, At(7, 5, 5));
        EXPECT_EQ(-1, At(5, 6, 5));
    }
    MakeSheetsTransparent();
    m_canvas.Clear();
    p->Draw();
    EXPECT_TRUE(m_canvas.Untouched()) << "drawn with transparency";
}

TEST_F(MechanismDrawing, ExitDoorwayFramesByStateDrawnOpaque) {
    MakeSheetsTransparent();
    CExit* p = Spawn<CExit>(MS_EXIT, 3, 4);
    ASSERT_NE(nullptr, p);
    // Pairs of state and frame offset. States up to 1 show the first frame; from there each state
    // moves on two sprites, and after four frames it starts over: 4 gives 6, 5 gives 0.
    for (auto sf : {std::array<int, 2>{-1, 0}, {0, 0}, {1, 0}, {2, 2}, {3, 4}, {4, 6}, {5, 0}, {6, 2}}) {
        p->m_nState = sf[0];
        m_canvas.Clear();
        p->Draw();
        EXPECT_EQ(96 + sf[1], At(3, 3, 5)) << "state " << sf[0];
        EXPECT_EQ(97 + sf[1], At(4, 3, 5)) << "state " << sf[0];
        // The lower half comes from the next row of the sheet, 16 sprites on. The doorway's own
        // cell is its lower left one.
        EXPECT_EQ(112 + sf[1], At(3, 4, 5)) << "state " << sf[0];
        EXPECT_EQ(113 + sf[1], At(4, 4, 5)) << "state " << sf[0];
        EXPECT_EQ(-1, At(5, 4, 5));
        EXPECT_EQ(-1, At(3, 5, 5));
    }
}

// ---- Sounds -------------------------------------------------------------------------


enum { SOUND_TELEPORT = NUM_GAME_SOUNDS };  // the teleporter's own, besides the game's

struct SSoundCase {
    // Names the mechanism for Use as well as for the printed case, so the text must match the
    // strings compared there.
    const char* szName;
    int nSound;     // the one sound the use plays
};
void PrintTo(const SSoundCase& c, std::ostream* os) { *os << c.szName; }

// Each use of a mechanism with only one of the sounds loaded: it is heard exactly when
// that sound is the mechanism's own.
class MechanismSounds : public Mechanisms, public ::testing::WithParamInterface<SSoundCase> {
protected:
    void SetUp() override {
        Mechanisms::SetUp();
        ASSERT_TRUE(vxSoundInit()) << "the dummy audio driver should open";
        WriteFile("quiet.wav", brektest::SilentWav());
        // The teleporter's handle is a static member that outlasts the test, so it is kept here
        // and put back in TearDown.
        m_iTeleportSaved = CTeleporter::c_iSoundTeleport;
    }
    void TearDown() override {
        // Playback is stopped before the sounds are released and the device is closed. The handles
        // are then set to -1, as they no longer stand for a loaded sound.
        Mix_HaltChannel(-1);
        vxSoundDone();
        Mix_CloseAudio();
        for (int& h : g_iSounds) h = -1;
        CTeleporter::c_iSoundTeleport = m_iTeleportSaved;
        Mechanisms::TearDown();
    }
    // Loads the quiet sound into one entry only, every other one left without a sound.
    void LoadOnly(int nSound) {
        Mix_HaltChannel(-1);
        for (int& h : g_iSounds) h = -1;
        CTeleporter::c_iSoundTeleport = -1;
        const int h = vxSoundLoad("quiet.wav");
        ASSERT_GE(h, 1);
        // SOUND_TELEPORT equals NUM_GAME_SOUNDS, one past the game's own sounds, so it has to be
        // caught before g_iSounds is indexed.
        if (nSound == SOUND_TELEPORT) CTeleporter::c_iSoundTeleport = h;
        else g_iSounds[nSound] = h;
    }
    // Builds the mechanism afresh and uses it once.
    void Use(const char* szName) {
        DeleteAllThings();
        InvEmpty();
        HeroUnfreeze();
        const std::string s = szName;
        if (s == "DoorSwitch") {
            Spawn<CDoor>(MS_DOOR2, 12, 5);
            CDoorActivator* p = Spawn<CDoorActivator>(MS_SWITCH2, 10, 5);
            ASSERT_NE(nullptr, p);
            ASSERT_TRUE(InvAdd(MakeKey(MS_KEY2)));
            p->Action();
        } else if (s == "Exit") {
            CExit* p = Spawn<CExit>(MS_EXIT, 10, 5);
            ASSERT_NE(nullptr, p);
            p->Action();
        } else {
            CTeleporter* p = Spawn<CTeleporter>(MS_TELEPORT1, 10, 5);
            // A partner of the same id is needed, since without one the teleporter only logs a
            // warning.
            ASSERT_NE(nullptr, Spawn<CTeleporter>(MS_TELEPORT1, 20, 5));
            ASSERT_NE(nullptr, p);
            p->Action();
        }
        // Teleporter and exit both freeze the hero, and no tick runs here that would let him go.
        HeroUnfreeze();
    }
    ScratchDir m_dir;
    int m_iTeleportSaved = -1;
};

TEST_P(MechanismSounds, EachPlaysItsOwnSoundAndNoOther) {
    const SSoundCase& c = GetParam();
    for (int nSound : {(int)SOUND_PICKUP, (int)SOUND_LASER, (int)SOUND_BARK, (int)SOUND_WOOEEP,
                       (int)SOUND_EXPLODE, (int)SOUND_TELEPORT}) {
        SCOPED_TRACE("loaded sound " + std::to_string(nSound));
        LoadOnly(nSound);
        // Channel 0 must be silent beforehand, or a sound left from the previous round would count
        // as this one's.
        ASSERT_EQ(0, Mix_Playing(0));
        Use(c.szName);
        // Loading one sound at a time makes a wrong choice show twice: the wrong sound is heard
        // when loaded, and the right one is missing.
        EXPECT_EQ(nSound == c.nSound ? 1 : 0, Mix_Playing(0));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Uses, MechanismSounds,
    ::testing::Values(SSoundCase{"DoorSwitch", SOUND_WOOEEP}, SSoundCase{"Exit", SOUND_BARK},
                      SSoundCase{"Teleporter", SOUND_TELEPORT}),
    [](const ::testing::TestParamInfo<SSoundCase>& i) { return std::string(i.param.szName); });

// ---- The exit, in a game of three levels on disk ------------------------------------

enum { MS_GAME_EXIT = 60 };

class ExitGame : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // An ASSERT in the base SetUp leaves only that function, so the failure is asked for here
        // before building on it.
        if (HasFatalFailure()) return;
        WriteFile("data/set0.dat", AttributeFile({{S0_WALL, 0, SPRITE_FLAG_SOLID, 0},
                                                  {S0_HEROSTART, TYPE_HEROSTART, 0, 0},
                                                  {MS_GAME_EXIT, TYPE_EXIT, 0, 0}}));
        SLevelFile lvl = StandardLevel();   // the hero starts on (10, 20)
        // The exit lies on the hero's start cell, so the action key works at once without walking
        // there.
        lvl.Bg(10, 20, 0, MS_GAME_EXIT);
        lvl.Save("l0.lvl");
        StartLevelOnly();
    }
    static CExit* TheExit() {
        std::vector<CExit*> ap = ThingsOf<CExit>();
        // Null both when there is no exit and when there are several, so tests can also use it to
        // check that the exit is gone.
        return ap.size() == 1 ? ap[0] : nullptr;
    }
};

TEST_F(ExitGame, NextLevelStartsOnTheSixthTickAfterTheActionWithTheHeroHeld) {
    CExit* pExit = TheExit();
    ASSERT_NE(nullptr, pExit);
    // The number changes when a level is started, which shows the change of level without reading
    // pExit, a pointer that is dead by then.
    const unsigned int uGeneration = GameLevelGeneration();
    key_action = 1;
    GameHeartBeat();
    EXPECT_EQ(0, pExit->m_nState) << "not ticked in the tick of the action";
    EXPECT_TRUE(HeroIsFrozen());
    for (int n = 1; n <= 5; n++) {
        // Walking is tried on each tick and a jump on the second, to show that the hero is held
        // throughout.
        key_right = 1;
        key_jump = n == 2;
        GameHeartBeat();
        ASSERT_EQ(uGeneration, GameLevelGeneration()) << "tick " << n;
        EXPECT_EQ(0, g_nLevel);
        EXPECT_EQ(n, pExit->m_nState);
        // From state 3 on the exit moves to another layer, so its place in the drawing order
        // changes while it closes.
        EXPECT_EQ(n >= 3 ? LAYER_4 : LAYER_0, pExit->Layer()) << "tick " << n;
        EXPECT_EQ(10, x) << "tick " << n;
        EXPECT_EQ(0, x_small) << "tick " << n;
        EXPECT_EQ(20, y) << "tick " << n;
    }
    // The sixth tick finds state 5 and starts level 1; pExit must not be used after this line.
    GameHeartBeat();
    EXPECT_NE(uGeneration, GameLevelGeneration());
    EXPECT_EQ(1, g_nLevel);
    EXPECT_EQ(nullptr, TheExit()) << "the next level has no exit";
    EXPECT_FALSE(HeroIsFrozen());
}

TEST_F(ExitGame, ClosingOutsideTheWorldUpdateReplacesTheLevelAtOnce) {
    CExit* pExit = TheExit();
    ASSERT_NE(nullptr, pExit);
    const unsigned int uGeneration = GameLevelGeneration();
    // The last state before the change, so a single Tick called by hand brings the next level at
    // once.
    pExit->m_nState = 5;
    // The exit is deleted inside this call; it must return without touching itself.
    EXPECT_EQ(0, pExit->Tick());
    EXPECT_NE(uGeneration, GameLevelGeneration());
    EXPECT_EQ(1, g_nLevel);
    EXPECT_EQ(nullptr, TheExit());
}

TEST_F(ExitGame, KeysDoNotOutliveTheLevel) {
    // A key straight from the factory, without sprite or id; being of the key type is enough for
    // it to be dropped.
    ASSERT_TRUE(InvAdd(g_ThingFactory.Allocate(TYPE_KEY)));
    ASSERT_NE(nullptr, TheExit());
    key_action = 1;
    // Seven beats: the action at n = 0, then the six ticks the exit needs.
    for (int n = 0; n <= 6; n++) GameHeartBeat();
    EXPECT_EQ(1, g_nLevel);
    EXPECT_EQ(0, InvGetSize());
}

}  // namespace
