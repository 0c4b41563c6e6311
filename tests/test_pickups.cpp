// Things that reward the hero: pickups and inventory items, boots, cola cans, bananas,
// firepower, the bonus-word letters, boxes with contents and rising balloons.
#include <gtest/gtest.h>

#include <climits>

#include <SDL_mixer.h>

#include <cstdint>
#include <string>
#include <typeinfo>
#include <vector>

#include "effects.h"
#include "game.h"
#include "inventory.h"
#include "thing_pickups.h"
#include "vxsound.h"
#include "world_fixture.h"
#include "game_fixture.h"

using namespace brektest;

namespace {

enum { PICKUP_SET = 2 };

// A tiny world: a floor under row 20, the hero standing on (10, 20), and sprite set 2
// for the things under test, its attributes filled per test.
class Pickups : public World {
protected:
    // World::SetUp comes first because it provides the mission that set 2 is added to. The
    // inventory, the bonus word, the keys and the counters are globals that outlive a test, so
    // each is put to a known value: the expected numbers below start from score 0, health 5 and
    // firepower 1.
    void SetUp() override {
        World::SetUp();
        m_pMission->AddSpriteData(PICKUP_SET, new CSpriteData);
        Floor(1, 126, 21);
        relocate_hero(10, 20);
        InvEmpty();
        CLetterPerLevelInit();
        g_bGodMode = false;
        key_action = key_left = key_right = key_jump = key_shoot = 0;
        g_nScore = 0;
        g_nHealth = 5;
        g_nFirepower = 1;
    }
    // The jump mode and god mode are globals too, and boots may have changed the first, so they
    // are reset here and not left to the next test. The inventory is emptied while the world still
    // exists.
    void TearDown() override {
        InvEmpty();
        HeroSetJumpMode(JUMP_NORMAL);
        g_bGodMode = false;
        World::TearDown();
    }

    // Type and extras of sprite n of set 2.
    void Attr(int n, int nType, int nFlags, int e0 = 0, int e1 = 0, int e2 = 0, int e10 = 0,
              int e11 = 0) {
        // All extras are cleared before the named ones are set, so a sprite used twice keeps
        // nothing from its first use. Slots 10 and 11 mean different things by type: a box takes
        // its content's set and sprite from them, and a letter takes its place in the word from
        // slot 11.
        CSpriteData* p = Set(PICKUP_SET);
        p->m_anType[n] = nType;
        int* e = p->m_anExtras[n];
        for (int i = 0; i < SPRITE_EXTRAS; i++) e[i] = 0;
        e[0] = e0;
        e[1] = e1;
        e[2] = e2;
        e[SPRITE_EXTRA_FLAGS] = nFlags;
        e[10] = e10;
        e[11] = e11;
    }

    // Spawns sprite n of set 2 from the foreground of cell (cx, cy), as a level would.
    CThing* Spawn(int n, int cx, int cy) {
        // The cell is filled first because the factory is given only its position. A new thing is
        // expected at the end of g_apThings; if none was added the result is null, so callers that
        // use it further assert on it.
        SetFg(cx, cy, PICKUP_SET, n);
        const size_t nBefore = g_apThings.size();
        sprite_factory(0, 0, cx, cy, 0, true);
        EXPECT_EQ(nBefore + 1, g_apThings.size()) << "sprite " << n << " spawned nothing";
        return g_apThings.size() > nBefore ? g_apThings.back() : nullptr;
    }

    // The hero touches the thing; its result is acted on as the world update does.
    // After THING_DELETE the pointer is gone.
    static int Touch(CThing* p) {
        // The index is looked up after the call, since HeroOverlaps may add or remove things and
        // shift the list. THING_DELETE destroys the thing, THING_DETACH takes it off the list but
        // leaves it alive for its new owner, and any other result leaves it where it is.
        const int nResult = p->HeroOverlaps();
        const int i = FindThing(p);
        if (i >= 0 && nResult == THING_DELETE) DeleteThingAt(i);
        if (i >= 0 && nResult == THING_DETACH) DetachThingAt(i);
        return nResult;
    }

    template <class T>
    static std::vector<T*> All() {
        // Keeps the order of the list, so the last entry is the one added last. The cast also
        // accepts classes derived from T.
        std::vector<T*> out;
        for (CThing* p : g_apThings)
            if (T* t = dynamic_cast<T*>(p)) out.push_back(t);
        return out;
    }

    // Value shown by a floating score (its digits read back as a number).
    static int Shown(const CFloatingScore* f) {
        // The digits are stored as values 0 to 9, not as characters. For 2, 5, 0 the sum goes 2,
        // 25, 250.
        int n = 0;
        for (int i = 0; i < f->m_nDigits; i++) n = n * 10 + f->m_szDigits[i];
        return n;
    }
    // The floating score added last; null when there is none.
    static CFloatingScore* LastFloating() {
        std::vector<CFloatingScore*> v = All<CFloatingScore>();
        return v.empty() ? nullptr : v.back();
    }
};

// ---- Per-level reset --------------------------------------------------------------------

TEST(PickupRegistry, LevelStartRestartsTheBonusWord) {
    CLetter::c_nBonusIndex = 4;
    g_ThingFactory.PerLevelInitialize();
    EXPECT_EQ(0, CLetter::c_nBonusIndex);
}

// ---- CPickup: what the sprite says ----------------------------------------------------

struct SExtrasCase {
    // The first four are what the sprite says, the rest what the pickup must make of it. Health is
    // e0 and the score is e1 plus 100 times e2, so 1, 50, 2 gives health 1 and 250 points. nAnim
    // is 0 for an animated sprite and -1 for a still one.
    int e0, e1, e2, nFlags;
    int nScore, nHealth, nAnim;
    bool bFalls, bInventory, bPersistent;
};

TEST_F(Pickups, InitializeReadsScoreHealthAndFlagsFromTheSprite) {
    const int A = SPRITE_FLAG_ANIMATED, F = SPRITE_FLAG_FALLS, I = SPRITE_FLAG_INVENTORY,
              P = SPRITE_FLAG_PERSISTENT;
    // The last two rows test the limits: 30000000 times 100 is 3000000000, above INT_MAX
    // (2147483647), so the product has to be limited and not wrap to a value of the other sign.
    const SExtrasCase aCases[] = {
        {1, 50, 2, 0, 250, 1, -1, false, false, false},
        {0, 0, 5, A, 500, 0, 0, false, false, false},
        {-2, 7, 0, F, 7, -2, -1, true, false, false},
        {0, 0, 0, I, 0, 0, -1, false, true, false},
        {0, 0, 0, I | P, 0, 0, -1, false, true, true},
        // Persistence means nothing for a thing that is not kept in the inventory.
        {0, 0, 0, P, 0, 0, -1, false, false, false},
        {3, 0, 1, A | F | I | P | SPRITE_FLAG_SOLID, 100, 3, 0, true, true, true},
        // Hand-edited extras past what a score can hold stop at its ends.
        {0, 7, 30000000, 0, INT_MAX, 0, -1, false, false, false},
        {0, -7, -30000000, 0, INT_MIN, 0, -1, false, false, false},
    };
    // Each case gets its own sprite, from 10 up, and its own column, from 30 up, so no case reads
    // the attributes or the cell of another.
    int n = 10;
    for (const SExtrasCase& c : aCases) {
        Attr(n, TYPE_PICKUP, c.nFlags, c.e0, c.e1, c.e2);
        CPickup* p = dynamic_cast<CPickup*>(Spawn(n, 20 + n, 15));
        ASSERT_NE(nullptr, p) << "sprite " << n;
        EXPECT_EQ(c.nScore, p->m_nScore) << "sprite " << n;
        EXPECT_EQ(c.nHealth, p->m_nHealth) << "sprite " << n;
        EXPECT_EQ(c.nAnim, p->m_nAnim) << "sprite " << n;
        EXPECT_EQ(c.bFalls, p->Falls()) << "sprite " << n;
        EXPECT_EQ(c.bInventory, p->m_bInventory) << "sprite " << n;
        EXPECT_EQ(c.bPersistent, p->m_bPersistent) << "sprite " << n;
        EXPECT_FALSE(p->IsSolid()) << "a pickup is never a wall";
        n++;
    }
}

TEST_F(Pickups, MissingSetOrSpriteBeyondTheSetReadsAsNothing) {
    // Sprite 3 of the set that does exist is filled with values that would show, so an invalid set
    // or sprite number that ended up there would be noticed.
    Attr(3, TYPE_PICKUP, SPRITE_FLAG_ANIMATED | SPRITE_FLAG_INVENTORY, 4, 4, 4);
    // Sets 9 and -1 do not exist. Sprites 128 and 255 lie past the end of a set of 128, numbered 0
    // to 127. All four pairs must read as zeros, with no animation.
    const int aSets[] = {9, PICKUP_SET, PICKUP_SET, -1};
    const int aSprites[] = {3, 128, 255, 3};
    for (int i = 0; i < 4; i++) {
        CPickup p;
        p.Initialize(aSets[i], aSprites[i]);
        EXPECT_EQ(0, p.m_nScore) << i;
        EXPECT_EQ(0, p.m_nHealth) << i;
        EXPECT_EQ(-1, p.m_nAnim) << i;
        EXPECT_FALSE(p.m_bInventory) << i;
        CBox b;
        b.Initialize(aSets[i], aSprites[i]);
        EXPECT_EQ(0, b.m_nContentSet) << i;
        EXPECT_EQ(0, b.m_nContentSprite) << i;
        CLetter l;
        l.Initialize(aSets[i], aSprites[i]);
        EXPECT_EQ(0, l.m_nLetter) << i;
    }
}

TEST_F(Pickups, AnimationCyclesFourFramesOnlyWhenAnimated) {
    Attr(4, TYPE_PICKUP, SPRITE_FLAG_ANIMATED);
    Attr(5, TYPE_PICKUP, 0);
    CPickup* pAnim = dynamic_cast<CPickup*>(Spawn(4, 30, 15));
    CPickup* pStill = dynamic_cast<CPickup*>(Spawn(5, 31, 15));
    ASSERT_TRUE(pAnim && pStill);
    // The animation starts at 0 and moves on with every tick, so the first value seen is 1, and 3
    // is followed by 0. The still pickup keeps -1, which marks it as not animated.
    const int aFrames[] = {1, 2, 3, 0, 1};
    for (int nFrame : aFrames) {
        EXPECT_EQ(0, pAnim->Tick());
        EXPECT_EQ(nFrame, pAnim->m_nAnim);
        EXPECT_EQ(0, pStill->Tick());
        EXPECT_EQ(-1, pStill->m_nAnim);
    }
}

// ---- Taking things in the running world ---------------------------------------------

TEST_F(Pickups, TouchedPickupScoresHealsAndShowsItsPoints) {
    // Worth 50 + 2 * 100 = 250 points and 1 health: the score goes from 1000 to 1250 and health
    // from 5 to 6. The floating number shows what was gained, not the new total.
    Attr(6, TYPE_PICKUP, 0, 1, 50, 2);
    Spawn(6, 10, 20);  // where the hero stands
    g_nScore = 1000;
    GameHeartBeat();
    EXPECT_EQ(1250, g_nScore);
    EXPECT_EQ(6, g_nHealth);
    EXPECT_TRUE(All<CPickup>().empty()) << "taken";
    CFloatingScore* f = LastFloating();
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(250, Shown(f));
    EXPECT_EQ(10, f->m_x);
    EXPECT_EQ(20, f->m_y);
}

TEST_F(Pickups, AScoreNearTheTopStopsThereInsteadOfWrapping) {
    Attr(6, TYPE_PICKUP, 0, 0, 50, 2);
    Spawn(6, 10, 20);
    // 250 more would make 2147483850, which is 203 above INT_MAX, so the sum has to stop at the
    // limit.
    g_nScore = 2147483600;      // as a hand-edited saved game restores it
    GameHeartBeat();
    EXPECT_EQ(INT_MAX, g_nScore);
}

TEST_F(Pickups, PickupOutOfReachStays) {
    Attr(6, TYPE_PICKUP, 0, 1, 50, 2);
    // Two cells to the right of the hero, and with no keys pressed he does not come closer.
    Spawn(6, 12, 20);
    for (int i = 0; i < 3; i++) GameHeartBeat();
    EXPECT_EQ(1u, All<CPickup>().size());
    EXPECT_EQ(0, g_nScore);
    EXPECT_EQ(5, g_nHealth);
}

TEST_F(Pickups, HealthOnlyAndScoreOnlyPickupsChangeOnlyTheirValue) {
    Attr(7, TYPE_PICKUP, 0, 3);          // health only: no number floats up
    Attr(8, TYPE_PICKUP, 0, 0, 0, 4);    // score only
    // Health goes from 5 to 8. With no points to show, no floating number is added, which is why
    // LastFloating is null until the second pickup.
    EXPECT_EQ(THING_DELETE, Touch(Spawn(7, 10, 20)));
    EXPECT_EQ(8, g_nHealth);
    EXPECT_EQ(0, g_nScore);
    EXPECT_EQ(nullptr, LastFloating());
    EXPECT_EQ(THING_DELETE, Touch(Spawn(8, 10, 20)));
    EXPECT_EQ(8, g_nHealth);
    EXPECT_EQ(400, g_nScore);
}

TEST_F(Pickups, NegativeHealthInGodModeIsTakenLikeAnyPickup) {
    Attr(9, TYPE_PICKUP, 0, -5, 0, 1);
    g_bGodMode = true;
    // 2 - 5 would be below zero and so a death. God mode puts health to 10 instead and the level
    // goes on, so the pickup still pays its 100 points and is deleted as usual.
    g_nHealth = 2;
    EXPECT_EQ(THING_DELETE, Touch(Spawn(9, 10, 20)));
    EXPECT_EQ(10, g_nHealth) << "death ignored";
    EXPECT_EQ(100, g_nScore);
}

// ---- Inventory pickups and boots ----------------------------------------------------

TEST_F(Pickups, InventoryPickupGoesToTheInventoryWithoutRewards) {
    // The sprite offers 2 health and 310 points, so the unchanged counters show that a thing kept
    // in the inventory pays neither.
    Attr(10, TYPE_PICKUP, SPRITE_FLAG_INVENTORY, 2, 10, 3);
    CThing* p = Spawn(10, 10, 20);
    GameHeartBeat();
    ASSERT_EQ(1, InvGetSize());
    EXPECT_EQ(p, InvGetItem(0)) << "the same thing, owned by the inventory now";
    EXPECT_EQ(-1, FindThing(p));
    EXPECT_EQ(0, g_nScore);
    EXPECT_EQ(5, g_nHealth);
    EXPECT_EQ(nullptr, LastFloating());
}

TEST_F(Pickups, FullInventoryLeavesThePickupToBeOfferedAgain) {
    // Plain things fill every slot. The inventory owns them from here on, and TearDown empties it.
    for (int i = 0; i < INV_MAX_ITEMS; i++) ASSERT_TRUE(InvAdd(new CThing));
    Attr(10, TYPE_PICKUP, SPRITE_FLAG_INVENTORY);
    CThing* p = Spawn(10, 10, 20);
    for (int i = 0; i < 3; i++) {
        GameHeartBeat();
        ASSERT_NE(-1, FindThing(p)) << "tick " << i;
        EXPECT_EQ(INV_MAX_ITEMS, InvGetSize());
    }
    // InvRemove only takes the thing out of the inventory, so the test has to delete it itself.
    // The freed slot lets the waiting pickup in on the next update, at the end of the list.
    CThing* pFirst = InvGetItem(0);
    InvRemove(pFirst);
    delete pFirst;
    GameHeartBeat();
    EXPECT_EQ(-1, FindThing(p));
    ASSERT_EQ(INV_MAX_ITEMS, InvGetSize());
    EXPECT_EQ(p, InvGetItem(INV_MAX_ITEMS - 1));
}

TEST_F(Pickups, OnlyPersistentItemsOutliveALevelStart) {
    Attr(11, TYPE_PICKUP, SPRITE_FLAG_INVENTORY | SPRITE_FLAG_PERSISTENT);
    Attr(12, TYPE_PICKUP, SPRITE_FLAG_INVENTORY);
    Attr(13, TYPE_POWERBOOTS, SPRITE_FLAG_INVENTORY | SPRITE_FLAG_PERSISTENT);
    CThing* pKept = Spawn(11, 10, 20);
    CThing* pDropped = Spawn(12, 10, 20);
    CThing* pBoots = Spawn(13, 10, 20);
    // OnInventoryClear answers whether the item should go: true drops it, false keeps it.
    EXPECT_FALSE(pKept->OnInventoryClear());
    EXPECT_TRUE(pDropped->OnInventoryClear());
    EXPECT_FALSE(pBoots->OnInventoryClear());
    GameHeartBeat();
    ASSERT_EQ(3, InvGetSize());
    // Restarting the level loses even the persistent ones: they were taken in it.
    InvClear();
    // The persistent bit alone does not save an item. It counts once InvMakeAllPersistent has been
    // called, so a restart takes back what was collected in the unfinished level.
    EXPECT_EQ(0, InvGetSize());

    // The clear removed all three items, so the old pointers must not be used again and new things
    // are spawned.
    pKept = Spawn(11, 10, 20);
    pDropped = Spawn(12, 10, 20);
    pBoots = Spawn(13, 10, 20);
    GameHeartBeat();
    ASSERT_EQ(3, InvGetSize());
    // Has to come before InvClear, which would otherwise empty everything as it did above. Of the
    // three, the one without the persistent bit still goes, and the others keep their order.
    InvMakeAllPersistent();  // the level was completed
    InvClear();
    ASSERT_EQ(2, InvGetSize());
    EXPECT_EQ(pKept, InvGetItem(0));
    EXPECT_EQ(pBoots, InvGetItem(1));
}

TEST_F(Pickups, BootsGiveTheLongJumpOnlyFromTheInventory) {
    Attr(14, TYPE_POWERBOOTS, SPRITE_FLAG_INVENTORY | SPRITE_FLAG_PERSISTENT);
    Attr(15, TYPE_POWERBOOTS, 0, 0, 0, 3);  // no inventory bit: an ordinary pickup

    // Without the inventory bit the boots pay 3 * 100 points and are used up, and the jump stays
    // normal.
    EXPECT_EQ(THING_DELETE, Touch(Spawn(15, 10, 20)));
    EXPECT_EQ(&jumpNormal, pJumpInfo);
    EXPECT_EQ(300, g_nScore);

    for (int i = 0; i < INV_MAX_ITEMS; i++) ASSERT_TRUE(InvAdd(new CThing));
    CThing* pBoots = Spawn(14, 10, 20);
    // A refused item returns 0 and stays in the world with the jump unchanged, so the same pointer
    // can be touched again once there is room.
    EXPECT_EQ(0, Touch(pBoots)) << "full inventory";
    EXPECT_EQ(&jumpNormal, pJumpInfo);
    InvEmpty();
    // THING_DETACH moves the boots from the world to the inventory without deleting them, and the
    // jump changes in the same call.
    EXPECT_EQ(THING_DETACH, Touch(pBoots));
    EXPECT_EQ(&jumpBoots, pJumpInfo);
    EXPECT_EQ(pBoots, InvGetItem(0));
}

TEST_F(Pickups, RestoredBootsGiveTheLongJumpAgain) {
    Attr(14, TYPE_POWERBOOTS, SPRITE_FLAG_INVENTORY | SPRITE_FLAG_PERSISTENT);
    // The steps of restoring an item: allocate by type, set the sprite, read its attributes, then
    // OnInventoryLoad. Only the last may change the jump, which is checked before and after it.
    // The boots never join the world or the inventory, so the test deletes them.
    CThing* p = g_ThingFactory.Allocate(TYPE_POWERBOOTS);
    ASSERT_NE(nullptr, p);
    p->SetSprite(PICKUP_SET, 14);
    p->Initialize(PICKUP_SET, 14);
    EXPECT_EQ(&jumpNormal, pJumpInfo);
    p->OnInventoryLoad();
    EXPECT_EQ(&jumpBoots, pJumpInfo);
    delete p;
    // An ordinary pickup restored from a saved game leaves the jump alone.
    HeroSetJumpMode(JUMP_NORMAL);
    CPickup q;
    q.OnInventoryLoad();
    EXPECT_EQ(&jumpNormal, pJumpInfo);
}

// ---- Cola can -------------------------------------------------------------------------

TEST_F(Pickups, CokeIsAPickupUntilShot) {
    // The animated flag is set on purpose: it gives the can frame 0, and the three ticks below
    // must not move it on.
    Attr(16, TYPE_COKE, SPRITE_FLAG_ANIMATED, 0, 0, 1);
    CCoke* p = dynamic_cast<CCoke*>(Spawn(16, 20, 20));
    ASSERT_NE(nullptr, p);
    EXPECT_FALSE(p->IsShot());
    for (int i = 0; i < 3; i++) EXPECT_EQ(0, p->Tick());
    EXPECT_EQ(0, p->m_nAnim) << "the can does not run the pickup animation";
    EXPECT_EQ(0, p->m_VisibleBounds.y1) << "nor move before it is shot";
    EXPECT_EQ(THING_DELETE, Touch(p));
    EXPECT_EQ(100, g_nScore);
}

TEST_F(Pickups, ShotCokeRisesUntilItsBoxTouchesAWall) {
    Attr(16, TYPE_COKE, 0, 0, 0, 1);
    Wall(20, 16);  // pixels 256-271 down
    // The can starts at rows 320-335 and rises 12 pixels a tick. After four ticks it is at
    // 272-287, just below the wall, which ends at row 271.
    CCoke* p = dynamic_cast<CCoke*>(Spawn(16, 20, 20));
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(0, p->OnHeroShot()) << "the can stays";
    EXPECT_TRUE(p->IsShot());
    EXPECT_FALSE(p->IsShootable());
    for (int n = 1; n <= 4; n++) {
        ASSERT_EQ(0, p->Tick()) << "tick " << n;
        EXPECT_EQ(12 * n, p->m_nRise);
        // The frames run 1, 2, 3, 0, changing with every tick of the rise.
        EXPECT_EQ(n % 4, p->m_nFrame);
        // The bounds are relative to the can's cell, which stays (20, 20) while it rises. All
        // three boxes have to move together, or the can would be drawn, touched and shot at
        // different places.
        for (const SBounds* b : {&p->m_ActionBounds, &p->m_VisibleBounds, &p->m_ShootBounds}) {
            EXPECT_EQ(0, b->x1);
            EXPECT_EQ(-12 * n, b->y1);
            EXPECT_EQ(15, b->x2);
            EXPECT_EQ(15 - 12 * n, b->y2);
        }
    }
    // Fifth tick: rows 260-275 reach the wall.
    EXPECT_EQ(THING_DELETE, p->Tick());
}

TEST_F(Pickups, ShotCokeInTheOpenRisesToTheTopOfTheLevel) {
    Attr(16, TYPE_COKE, 0);
    // No wall is built here: the top row of the level acts as one, so a rising can ends there at
    // the latest.
    CCoke* p = dynamic_cast<CCoke*>(Spawn(16, 20, 3));   // pixels 48-63 down
    ASSERT_NE(nullptr, p);
    p->OnHeroShot();
    EXPECT_EQ(0, p->Tick());  // 36-51
    EXPECT_EQ(0, p->Tick());  // 24-39
    EXPECT_EQ(THING_DELETE, p->Tick()) << "12-27 reaches row 0, a wall";
}

TEST_F(Pickups, CaughtRisingCokeIsWorth200WhereItIsNow) {
    Attr(16, TYPE_COKE, 0, 0, 0, 1);
    // Shot in the world: a hero bullet lying on the can.
    CCoke* p = dynamic_cast<CCoke*>(Spawn(16, 12, 20));
    ASSERT_NE(nullptr, p);
    // The bullet starts at the top-left pixel of the can's cell, so the two overlap at once.
    HeroShoot(12 * 16, 20 * 16, BULLET_SPEED, 0);
    GameHeartBeat();
    EXPECT_TRUE(p->IsShot());
    EXPECT_EQ(12, p->m_nRise) << "its first rise in the tick it was shot";
    EXPECT_EQ(0u, g_apBullets.size());
    // Two rises make 24 pixels, and 24 / 16 is one whole row, so the floating number appears in
    // row 19 and not in row 20, where the can started.
    p->Tick();  // 24 pixels: one row up
    EXPECT_EQ(THING_DELETE, Touch(p));
    EXPECT_EQ(200, g_nScore) << "not the can's own 100";
    CFloatingScore* f = LastFloating();
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(200, Shown(f));
    EXPECT_EQ(12, f->m_x);
    EXPECT_EQ(19, f->m_y);
}

// ---- Banana, firepower ----------------------------------------------------------------

TEST_F(Pickups, BananaIsWorthMoreOnceShotAndThenLetsShotsThrough) {
    // All extras are 0, so the points and the health come from the banana itself: 100 and 1 when
    // whole, 200 and 2 once shot.
    Attr(17, TYPE_BANANA, 0);
    CBanana* pPlain = dynamic_cast<CBanana*>(Spawn(17, 10, 20));
    ASSERT_NE(nullptr, pPlain);
    EXPECT_EQ(THING_DELETE, Touch(pPlain));
    EXPECT_EQ(100, g_nScore);
    EXPECT_EQ(6, g_nHealth);

    CBanana* p = dynamic_cast<CBanana*>(Spawn(17, 14, 20));
    ASSERT_NE(nullptr, p);
    HeroShoot(14 * 16, 20 * 16 - 2, BULLET_SPEED, 0);
    GameHeartBeat();
    EXPECT_TRUE(p->m_bShot);
    EXPECT_FALSE(p->IsShootable());
    EXPECT_EQ(0u, g_apBullets.size()) << "the first shot stops at the banana";
    EXPECT_NE(-1, FindThing(p)) << "and the banana stays";

    // The same shot again. The banana can no longer be hit, so this bullet is still in the list
    // after the update, where the first one was used up.
    HeroShoot(14 * 16, 20 * 16 - 2, BULLET_SPEED, 0);
    GameHeartBeat();
    EXPECT_EQ(1u, g_apBullets.size()) << "a second shot passes through";

    // Only the score is cleared. Health is still 6 from the first banana, so the shot one brings
    // it to 8.
    g_nScore = 0;
    EXPECT_EQ(THING_DELETE, Touch(p));
    EXPECT_EQ(200, g_nScore);
    EXPECT_EQ(8, g_nHealth);
    CFloatingScore* f = LastFloating();
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(200, Shown(f));
}

TEST_F(Pickups, BananasAndBoxesFallToTheFloor) {
    // Neither sprite has the falling flag, so the fall belongs to the type. The banana drops four
    // rows and the box three, both to row 20 above the floor, and six updates are enough for
    // either.
    Attr(17, TYPE_BANANA, 0);
    Attr(18, TYPE_BOX, 0);
    CThing* pBanana = Spawn(17, 12, 16);
    CThing* pBox = Spawn(18, 13, 17);
    for (int i = 0; i < 6; i++) GameHeartBeat();
    EXPECT_EQ(20, pBanana->m_y);
    EXPECT_EQ(20, pBox->m_y);
}

TEST_F(Pickups, FirepowerAddsOneShotUpToFive) {
    Attr(19, TYPE_FIREPOWER, 0, 3, 3, 3);  // extras mean nothing to it
    // Firepower starts at 1, so the first four pickups give 2 to 5. The fifth changes nothing but
    // is still taken from the world.
    for (int nExpected : {2, 3, 4, 5, 5}) {
        Spawn(19, 10, 20);
        GameHeartBeat();
        EXPECT_EQ(nExpected, g_nFirepower);
        EXPECT_TRUE(All<CFirepower>().empty());
    }
    EXPECT_EQ(0, g_nScore);
    EXPECT_EQ(5, g_nHealth);
}

// ---- Letters --------------------------------------------------------------------------

struct SLetterCase {
    const char* szName;
    std::vector<int> anOrder;   // places of the letters in the order they are taken
    int nScore;
    int nIndexAfter;
    bool bBonus;
};
// Makes a failed case print its name instead of the raw bytes of the struct. It is found through
// the type of its argument, so it has to stay in the same namespace as the struct.
void PrintTo(const SLetterCase& c, std::ostream* os) { *os << c.szName; }

class Letters : public Pickups, public ::testing::WithParamInterface<SLetterCase> {};

TEST_P(Letters, InOrderTheSixLettersGiveTheBonus) {
    const SLetterCase& c = GetParam();
    // Sprites 20 to 25 become the letters with places 0 to 5 in the word.
    for (int i = 0; i < CLetter::WORD_LENGTH; i++) Attr(20 + i, TYPE_LETTER, 0, 0, 0, 0, 0, i);
    for (size_t k = 0; k < c.anOrder.size(); k++) {
        // Each letter gets a new column, so the place of the bonus number tells which one
        // completed the word.
        CThing* p = Spawn(20 + c.anOrder[k], 30 + (int)k, 15);
        ASSERT_NE(nullptr, p);
        EXPECT_EQ(THING_DELETE, Touch(p));
    }
    EXPECT_EQ(c.nScore, g_nScore);
    // The index is the place of the letter expected next. It moves on only when that letter is
    // taken; any other pays its 500 points and leaves the index alone.
    EXPECT_EQ(c.nIndexAfter, CLetter::c_nBonusIndex);
    const std::vector<CFloatingScore*> f = All<CFloatingScore>();
    ASSERT_EQ(c.anOrder.size() + (c.bBonus ? 1 : 0), f.size());
    for (size_t k = 0; k < c.anOrder.size(); k++) EXPECT_EQ(500, Shown(f[k])) << k;
    if (c.bBonus) {
        // The bonus rises from the row above the letter that completed the word.
        EXPECT_EQ(10000, Shown(f.back()));
        EXPECT_EQ(30 + (int)c.anOrder.size() - 1, f.back()->m_x);
        EXPECT_EQ(14, f.back()->m_y);
    }
}

// With the first two swapped, letter 1 comes while 0 is expected and is lost; 0 then moves the
// index to 1, and no other 1 follows, so it stays there. A repeated 0 does no harm: 1 is still
// expected and the word completes. With the last two swapped, 5 comes too early, and 4 moves the
// index to 5, where it ends.
INSTANTIATE_TEST_SUITE_P(
    Orders, Letters,
    ::testing::Values(SLetterCase{"InOrder", {0, 1, 2, 3, 4, 5}, 6 * 500 + 10000, 6, true},
                      SLetterCase{"FirstTwoSwapped", {1, 0, 2, 3, 4, 5}, 6 * 500, 1, false},
                      SLetterCase{"LastTwoSwapped", {0, 1, 2, 3, 5, 4}, 6 * 500, 5, false},
                      SLetterCase{"OneMissing", {0, 1, 2, 3, 4}, 5 * 500, 5, false},
                      SLetterCase{"RepeatedLetter", {0, 0, 1, 2, 3, 4, 5}, 7 * 500 + 10000, 6, true}),
    [](const ::testing::TestParamInfo<SLetterCase>& i) { return std::string(i.param.szName); });

TEST_F(Pickups, WordStartsAgainOnTheNextLevel) {
    for (int i = 0; i < CLetter::WORD_LENGTH; i++) Attr(20 + i, TYPE_LETTER, 0, 0, 0, 0, 0, i);
    for (int i = 0; i < 3; i++) Touch(Spawn(20 + i, 30 + i, 15));
    CLetterPerLevelInit();
    // Drops the 1500 points of the first three letters, so the total counts just the full word:
    // 3000 + 10000 = 13000.
    g_nScore = 0;
    for (int i = 0; i < CLetter::WORD_LENGTH; i++) Touch(Spawn(20 + i, 30 + i, 15));
    EXPECT_EQ(6 * 500 + 10000, g_nScore);
}

// ---- Boxes ----------------------------------------------------------------------------

TEST_F(Pickups, ShotBoxExplodesAndReleasesItsContentInTheSameTick) {
    Attr(30, TYPE_PICKUP, 0, 0, 0, 3);                  // worth 300
    // Slots 10 and 11 name the content: set 2, sprite 30.
    Attr(31, TYPE_BOX, 0, 0, 0, 0, PICKUP_SET, 30);
    CBox* pBox = dynamic_cast<CBox*>(Spawn(31, 10, 20)); // on the hero's cell
    ASSERT_NE(nullptr, pBox);
    EXPECT_EQ(PICKUP_SET, pBox->m_nContentSet);
    EXPECT_EQ(30, pBox->m_nContentSprite);
    // The hero stands on the box for a whole update without opening it, so the 300 points below
    // can come only from the shot.
    GameHeartBeat();
    EXPECT_EQ(0, g_nScore) << "touching a box does nothing";
    HeroShoot(10 * 16, 20 * 16, BULLET_SPEED, 0);
    GameHeartBeat();
    EXPECT_TRUE(All<CBox>().empty());
    EXPECT_EQ(300, g_nScore) << "the released pickup is taken by the hero contact later that tick";
    EXPECT_TRUE(All<CPickup>().empty());
    std::vector<CExplosion*> e = All<CExplosion>();
    ASSERT_EQ(1u, e.size());
    EXPECT_EQ(10, e[0]->m_x);
    EXPECT_EQ(20, e[0]->m_y);
    EXPECT_EQ(0, e[0]->m_nDY);
}

TEST_F(Pickups, BoxContentAppearsAtTheBoxCellAndJoinsTheList) {
    Attr(32, TYPE_BANANA, 0);
    Attr(33, TYPE_BOX, 0, 0, 0, 0, PICKUP_SET, 32);
    CThing* pBox = Spawn(33, 25, 7);
    // Calling OnHeroShot directly, outside the world update, fixes the order to check: the
    // explosion goes to index nBefore and the content behind it. The box itself is still in the
    // list, since deleting it is left to the caller.
    const size_t nBefore = g_apThings.size();
    EXPECT_EQ(THING_DELETE, pBox->OnHeroShot());
    ASSERT_EQ(nBefore + 2, g_apThings.size()) << "explosion, then the content";
    EXPECT_NE(nullptr, dynamic_cast<CExplosion*>(g_apThings[nBefore]));
    CBanana* p = dynamic_cast<CBanana*>(g_apThings[nBefore + 1]);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(25, p->m_x);
    EXPECT_EQ(7, p->m_y);
    EXPECT_EQ(PICKUP_SET, p->m_nSpriteSet);
    EXPECT_EQ(32, p->m_nSprite);
    EXPECT_EQ(TYPE_BANANA, p->GetTypeID());
    EXPECT_EQ(0, Block(25, 7)[0]) << "the level is left alone";
    // The caller's part after THING_DELETE, done here because no update ran.
    DeleteThingAt(FindThing(pBox));
}

struct SContentCase {
    const char* szName;
    int nSet, nSprite;
};
void PrintTo(const SContentCase& c, std::ostream* os) { *os << c.szName; }

class BoxWithoutContent : public Pickups, public ::testing::WithParamInterface<SContentCase> {};

TEST_P(BoxWithoutContent, StillExplodesButReleasesNothing) {
    const SContentCase& c = GetParam();
    Attr(40, TYPE_BOX, 0, 0, 0, 0, c.nSet, c.nSprite);
    Attr(41, 29, 0);  // the access card has no class
    // Sprites that contents out of range would wrap round to if taken as bytes.
    Set(PICKUP_SET)->m_anType[100] = TYPE_PICKUP;
    Set(PICKUP_SET)->m_anType[3] = TYPE_PICKUP;
    CThing* pBox = Spawn(40, 25, 7);
    // Set 0, sprite 0 means "no content". The hero's place is noted because a box can also move
    // him, when it holds the hero start, and none of these contents may do that.
    const int nHeroX = x, nHeroY = y;
    EXPECT_EQ(THING_DELETE, pBox->OnHeroShot());
    // With the box gone, whatever is left in the list came out of it.
    DeleteThingAt(FindThing(pBox));
    ASSERT_EQ(1u, g_apThings.size()) << "only the explosion";
    CExplosion* e = dynamic_cast<CExplosion*>(g_apThings[0]);
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(25, e->m_x);
    EXPECT_EQ(7, e->m_y);
    EXPECT_EQ(nHeroX, x);
    EXPECT_EQ(nHeroY, y);
}

// Taken as bytes, set 258 would be set 2 and sprite -156 would be sprite 100, and 228 is 100 past
// the set's 128 sprites. Sprites 3 and 100 are made pickups above, so a number that wrapped would
// release something.
INSTANTIATE_TEST_SUITE_P(
    Contents, BoxWithoutContent,
    ::testing::Values(SContentCase{"Empty", 0, 0}, SContentCase{"TypeWithoutClass", PICKUP_SET, 41},
                      SContentCase{"MissingSet", 9, 3}, SContentCase{"SpriteBeyondTheSet", PICKUP_SET, 228},
                      SContentCase{"SetBeyond255", PICKUP_SET + 256, 3}, SContentCase{"NegativeSet", -1, 3},
                      SContentCase{"NegativeSprite", PICKUP_SET, -156}),
    [](const ::testing::TestParamInfo<SContentCase>& i) { return std::string(i.param.szName); });

TEST_F(Pickups, BoxHoldingTheHeroStartMovesTheHero) {
    // The hero start is no thing but a marker: releasing it puts the hero on the box's cell and
    // adds nothing for him to touch.
    Attr(42, TYPE_BOX, 0, 0, 0, 0, 0, SPR_HEROSTART);
    CThing* pBox = Spawn(42, 30, 12);
    // Set to the other value first, so that the change to 1 can be seen.
    hero_dir = 0;
    EXPECT_EQ(THING_DELETE, pBox->OnHeroShot());
    EXPECT_EQ(30, x);
    EXPECT_EQ(12, y);
    EXPECT_EQ(1, hero_dir);
    DeleteThingAt(FindThing(pBox));
}

// ---- Balloons -------------------------------------------------------------------------

TEST_F(Pickups, BalloonRisesAPixelATickAndPopsAtTheCeiling) {
    // The balloon is two cells high, its own cell and the one above, so in cell row 20 it covers
    // rows 304-335.
    Attr(50, TYPE_BALLOON, 0);
    Wall(20, 17);  // pixels 272-287 down; the balloon starts at 304-335
    CBalloon* p = dynamic_cast<CBalloon*>(Spawn(50, 20, 20));
    ASSERT_NE(nullptr, p);
    // After 16 ticks the top is at 304 - 16 = 288, one pixel below the wall, which ends at 287.
    // One more tick makes them meet.
    for (int n = 1; n <= 16; n++) {
        ASSERT_EQ(0, p->Tick()) << "tick " << n;
        EXPECT_EQ(n, p->m_nRise);
        for (const SBounds* b : {&p->m_ActionBounds, &p->m_VisibleBounds, &p->m_ShootBounds}) {
            EXPECT_EQ(0, b->x1);
            // The bounds are relative to the starting cell: the extra 16 is the upper half, and
            // the box stays 32 pixels high at any rise.
            EXPECT_EQ(-n - 16, b->y1);
            EXPECT_EQ(15, b->x2);
            EXPECT_EQ(15 - n, b->y2);
        }
    }
    EXPECT_TRUE(All<CExplosion>().empty());
    EXPECT_EQ(THING_DELETE, p->Tick()) << "top row 287 meets the wall";
    std::vector<CExplosion*> e = All<CExplosion>();
    ASSERT_EQ(1u, e.size());
    // Level pixel (320, 320 - 17 - 16 = 287): cell (20, 17), 15 pixels down.
    EXPECT_EQ(20, e[0]->m_x);
    EXPECT_EQ(17, e[0]->m_y);
    EXPECT_EQ(15, e[0]->m_nDY);
    EXPECT_EQ(0, g_nScore);
}

TEST_F(Pickups, CaughtBalloonScoresWhereItHasRisenTo) {
    Attr(50, TYPE_BALLOON, 0);
    CBalloon* p = dynamic_cast<CBalloon*>(Spawn(50, 20, 30));
    ASSERT_NE(nullptr, p);
    // 20 pixels are one whole row (20 / 16 = 1). The number appears one row above that, at the
    // balloon's upper half: 30 - 1 - 1 = 28.
    for (int i = 0; i < 20; i++) ASSERT_EQ(0, p->Tick());
    const size_t nBefore = g_apThings.size();
    EXPECT_EQ(THING_DELETE, Touch(p));
    EXPECT_EQ(10000, g_nScore);
    // One thing less and one more, so the size stays the same: being caught leaves a number but no
    // explosion.
    ASSERT_EQ(nBefore, g_apThings.size()) << "the balloon gone, its number added";
    CFloatingScore* f = LastFloating();
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(10000, Shown(f));
    EXPECT_EQ(20, f->m_x);
    EXPECT_EQ(30 - 1 - 1, f->m_y);
    EXPECT_TRUE(All<CExplosion>().empty());
}

TEST_F(Pickups, ShotBalloonExplodesWhereItStartedAndScoresNothing) {
    Attr(50, TYPE_BALLOON, 0);
    CBalloon* p = dynamic_cast<CBalloon*>(Spawn(50, 20, 30));
    ASSERT_NE(nullptr, p);
    // 40 pixels are two whole rows, so an explosion that followed the rise would be in row 27. It
    // is expected in row 29, the upper half of the balloon at its start.
    for (int i = 0; i < 40; i++) ASSERT_EQ(0, p->Tick());
    EXPECT_EQ(THING_DELETE, p->OnHeroShot());
    std::vector<CExplosion*> e = All<CExplosion>();
    ASSERT_EQ(1u, e.size());
    EXPECT_EQ(20, e[0]->m_x);
    EXPECT_EQ(29, e[0]->m_y);
    EXPECT_EQ(0, e[0]->m_nDY);
    EXPECT_EQ(0, g_nScore);
    // OnHeroShot was called directly, so the test does the deleting that its result asks for.
    DeleteThingAt(FindThing(p));
}

TEST_F(Pickups, BalloonIsHitByAShotAtItsRisenPlace) {
    Attr(50, TYPE_BALLOON, 0);
    CBalloon* p = dynamic_cast<CBalloon*>(Spawn(50, 13, 20));
    ASSERT_NE(nullptr, p);
    // Column 13 is clear of the hero in column 10, so he does not catch the balloon while it rises
    // for 30 updates.
    for (int i = 0; i < 30; i++) GameHeartBeat();
    ASSERT_NE(-1, FindThing(p));
    ASSERT_EQ(30, p->m_nRise);
    // The balloon now spans rows 274-305; a bullet at 310-317 misses, one at 270-277 hits.
    HeroShoot(13 * 16, 310, BULLET_SPEED, 0);
    GameHeartBeat();
    ASSERT_NE(-1, FindThing(p));
    // The bullet that missed may still be flying, so it is removed and the hit can come only from
    // the next one.
    DeleteAllBullets();
    HeroShoot(13 * 16, 270, BULLET_SPEED, 0);
    GameHeartBeat();
    EXPECT_EQ(-1, FindThing(p));
    EXPECT_EQ(0, g_nScore);
}

// ---- Drawing --------------------------------------------------------------------------

class PickupDrawing : public Pickups {
protected:
    void SetUp() override {
        Pickups::SetUp();
        // The skip leaves SetUp at once, so nothing below it runs without a usable surface, and
        // the test body is left out as well.
        if (!m_canvas.Ready()) GTEST_SKIP() << "no 32-bit view surface";
        // Each sprite on this sheet can be told from the others, which lets SpriteAt report which
        // one was drawn at a place, or -1 for none.
        Set(PICKUP_SET)->m_pImage = Canvas::MakeSheet(PICKUP_SET);
        // With no scrolling, cell (cx, cy) is drawn at (16 + 16 * cx, 16 + 16 * cy); At relies on
        // this.
        xo = yo = xo_small = 0;
    }
    // Sprite of set 2 at the top-left pixel of cell (cx, cy), raised by nRaise pixels.
    int At(int cx, int cy, int nRaise = 0) const {
        // The first 16 is the margin of the view. Cell (2, 3), not raised, is read at pixel (48,
        // 64).
        return m_canvas.SpriteAt(16 + 16 * cx, 16 + 16 * cy - nRaise, PICKUP_SET);
    }
    Canvas m_canvas;
};

TEST_F(PickupDrawing, PickupShowsItsAnimationFrame) {
    Attr(60, TYPE_PICKUP, SPRITE_FLAG_ANIMATED);
    Attr(64, TYPE_PICKUP, 0);
    CThing* pAnim = Spawn(60, 2, 3);
    CThing* pStill = Spawn(64, 4, 3);
    // Drawing comes before the tick, so the first picture is frame 0. The frames are consecutive
    // sprites: 60, 61, 62, 63, then 60 again.
    for (int nFrame : {0, 1, 2, 3, 0}) {
        m_canvas.Clear();
        pAnim->Draw();
        pStill->Draw();
        EXPECT_EQ(60 + nFrame, At(2, 3));
        EXPECT_EQ(64, At(4, 3));
        pAnim->Tick();
        pStill->Tick();
    }
}

TEST_F(PickupDrawing, ShotCokeDrawsTheCanFramesRaised) {
    Attr(70, TYPE_COKE, 0);
    CCoke* p = dynamic_cast<CCoke*>(Spawn(70, 3, 6));
    ASSERT_NE(nullptr, p);
    // Before the shot the can shows its own sprite. Afterwards it runs through sprites 48 to 51,
    // whatever sprite it was spawned from.
    p->Draw();
    EXPECT_EQ(70, At(3, 6));
    p->OnHeroShot();
    for (int n = 1; n <= 5; n++) {
        p->Tick();
        m_canvas.Clear();
        p->Draw();
        EXPECT_EQ(48 + n % 4, At(3, 6, 12 * n)) << "tick " << n;
        // 16 pixels below the raised can is where an old or second picture would remain; the
        // canvas was cleared, so anything there was drawn in this step.
        EXPECT_EQ(-1, At(3, 6, 12 * n - 16)) << "nothing left below the raised can";
    }
}

TEST_F(PickupDrawing, BananaPeelsWhenShotAndLetterAndFirepowerShowTheirSprite) {
    Attr(80, TYPE_BANANA, 0);
    Attr(82, TYPE_LETTER, 0);
    Attr(83, TYPE_FIREPOWER, 0);
    CThing* pBanana = Spawn(80, 1, 1);
    Spawn(82, 2, 1);
    Spawn(83, 3, 1);
    // Only the banana and the firepower belong to this layer. The letter's cell is checked while
    // still empty, before the front layer is drawn.
    DrawThingsAtLayer(LAYER_0);
    EXPECT_EQ(80, At(1, 1));
    EXPECT_EQ(83, At(3, 1));
    EXPECT_EQ(-1, At(2, 1)) << "letters are in front of the hero";
    DrawThingsAtLayer(LAYER_4);
    EXPECT_EQ(82, At(2, 1));
    pBanana->OnHeroShot();
    pBanana->Draw();
    // The peeled banana is the sprite right after its own, 80 + 1.
    EXPECT_EQ(81, At(1, 1));
}

TEST_F(PickupDrawing, BoxDrawsOpaqueUnlessItHasNoSprite) {
    // Sprite 90 is see-through: only an opaque drawing leaves its pixels.
    vxImage* pSheet = Set(PICKUP_SET)->m_pImage;
    const Uint32 uClear = 0x00123456u;
    // The sheet has 16 sprites to a row, so sprite 90 is in column 10 of row 5 (5 * 16 + 10) and
    // starts at pixel (160, 80).
    for (int py = 0; py < 16; py++)
        for (int px = 0; px < 16; px++) pSheet->PutPixel(160 + px, 80 + py, uClear);
    Attr(90, TYPE_BOX, 0);
    CThing* pBox = Spawn(90, 2, 2);
    // A known background: a see-through drawing would leave this grey in the box's cell, and the
    // pixel one cell to the right must keep it in any case.
    SDL_FillRect(pVisView->pSurface, nullptr, 0xFF777777u);
    pBox->Draw();
    EXPECT_EQ(uClear, m_canvas.Pixel(16 + 32, 16 + 32));
    EXPECT_EQ(0xFF777777u, m_canvas.Pixel(16 + 32 + 16, 16 + 32));

    CBox empty;  // set 0, sprite 0 until spawning gives it one
    empty.SetPosition(4, 4);
    // Set 0 gets a real sheet, so drawing its sprite 0 by mistake would leave a mark on the
    // canvas.
    Set(0)->m_pImage = Canvas::MakeSheet(0);
    m_canvas.Clear();
    empty.Draw();
    EXPECT_TRUE(m_canvas.Untouched());
}

TEST_F(PickupDrawing, BalloonAndItsSwingingString) {
    Attr(40, TYPE_BALLOON, 0);
    CBalloon* p = dynamic_cast<CBalloon*>(Spawn(40, 3, 8));
    ASSERT_NE(nullptr, p);
    // The string changes between sprites 56 and 72 every 4 pixels of rise: 0-3 shows 56, 4-7 shows
    // 72, 8-11 shows 56, 12-15 shows 72. The steps must be in rising order, because one balloon is
    // used for all of them and never comes down.
    struct { int nRise, nString; } aSteps[] = {{0, 56}, {3, 56}, {4, 72}, {7, 72}, {8, 56}, {13, 72}};
    for (const auto& s : aSteps) {
        while (p->m_nRise < s.nRise) p->Tick();
        m_canvas.Clear();
        p->Draw();
        // The balloon is drawn one row above its cell and the string in the cell itself, both
        // raised by the same amount, with nothing below them.
        EXPECT_EQ(40, At(3, 7, s.nRise)) << "rise " << s.nRise;
        EXPECT_EQ(s.nString, At(3, 8, s.nRise)) << "rise " << s.nRise;
        EXPECT_EQ(-1, At(3, 9, s.nRise)) << "rise " << s.nRise;
    }
}

// ---- Sound ----------------------------------------------------------------------------


class PickupSound : public Pickups {
protected:
    void SetUp() override {
        Pickups::SetUp();
        ASSERT_TRUE(vxSoundInit()) << "the dummy audio driver should open";
        WriteFile("pickup.wav", brektest::SilentWav());
        // -1 marks a sound as not loaded. With every other entry at -1, whatever is heard can only
        // be the pickup sound.
        for (int& h : g_iSounds) h = -1;
        g_iSounds[SOUND_PICKUP] = vxSoundLoad("pickup.wav");
        ASSERT_GE(g_iSounds[SOUND_PICKUP], 1);
    }
    // Playback stops before the sounds are released, and the handles go back to -1 because they
    // would otherwise refer to sounds that are gone.
    void TearDown() override {
        Mix_HaltChannel(-1);
        vxSoundDone();
        Mix_CloseAudio();
        for (int& h : g_iSounds) h = -1;
        Pickups::TearDown();
    }
    ScratchDir m_dir;
};

struct SSoundCase {
    const char* szName;
    int nType, nFlags, e0;
    bool bSound;
};
void PrintTo(const SSoundCase& c, std::ostream* os) { *os << c.szName; }

class PickupSounds : public PickupSound, public ::testing::WithParamInterface<SSoundCase> {};

TEST_P(PickupSounds, OnlyOrdinaryPickupsPlayThePickupSound) {
    const SSoundCase& c = GetParam();
    // The last 1 is worth 100 points, so even the cases without health are ordinary rewarding
    // pickups.
    Attr(1, c.nType, c.nFlags, c.e0, 0, 1);
    Spawn(1, 10, 20);
    // Channel 0 has to be idle first, or a sound left from before would count as this thing's own.
    EXPECT_EQ(0, Mix_Playing(0));
    GameHeartBeat();
    EXPECT_EQ(c.bSound ? 1 : 0, Mix_Playing(0));
}

INSTANTIATE_TEST_SUITE_P(
    Things, PickupSounds,
    ::testing::Values(SSoundCase{"Pickup", TYPE_PICKUP, 0, 1, true},
                      SSoundCase{"BootsWithoutInventoryBit", TYPE_POWERBOOTS, 0, 0, true},
                      SSoundCase{"Coke", TYPE_COKE, 0, 0, true},
                      SSoundCase{"InventoryPickup", TYPE_PICKUP, SPRITE_FLAG_INVENTORY, 0, false},
                      SSoundCase{"Banana", TYPE_BANANA, 0, 0, false},
                      SSoundCase{"Firepower", TYPE_FIREPOWER, 0, 0, false},
                      SSoundCase{"Letter", TYPE_LETTER, 0, 0, false},
                      SSoundCase{"Balloon", TYPE_BALLOON, 0, 0, false}),
    [](const ::testing::TestParamInfo<SSoundCase>& i) { return std::string(i.param.szName); });

// ---- Event sounds ---------------------------------------------------------------------

struct SEventCase {
    const char* szName;
    int nSound;  // the one game sound the event plays
};
void PrintTo(const SEventCase& c, std::ostream* os) { *os << c.szName; }

// Each event with only one of the game's sounds loaded: it is heard exactly when that
// sound is the event's own.
class EventSounds : public PickupSound, public ::testing::WithParamInterface<SEventCase> {
protected:
    // The old sound is stopped and released before the new one is loaded, and all handles are
    // cleared, so exactly one entry of the table is usable.
    void LoadOnly(int nSound) {
        Mix_HaltChannel(-1);
        vxSoundDone();
        for (int& h : g_iSounds) h = -1;
        g_iSounds[nSound] = vxSoundLoad("pickup.wav");
        ASSERT_GE(g_iSounds[nSound], 1);
    }
    // Shoots or touches a fresh thing of the given type, as the world update would.
    void Meet(int nType, bool bShoot, int e11 = 0) {
        // e11 matters just for letters, as their place in the word. The flags are 0, so nothing
        // goes to the inventory and THING_DETACH needs no handling here. Column 30 keeps the thing
        // away from the hero; it is met by the direct call below.
        Attr(1, nType, 0, 1, 0, 0, 0, e11);
        CThing* p = Spawn(1, 30, 20);
        ASSERT_NE(nullptr, p);
        const int nResult = bShoot ? p->OnHeroShot() : p->HeroOverlaps();
        const int i = FindThing(p);
        if (i >= 0 && nResult == THING_DELETE) DeleteThingAt(i);
    }
    // Starts each event from the same state: no things, the first letter expected and health 5, so
    // that losing 1 hurts without killing. With letter 0 expected, place 0 is in turn and place 3
    // is not.
    void Happen(const std::string& s) {
        DeleteAllThings();
        CLetterPerLevelInit();
        g_nHealth = 5;
        if (s == "RobotShot") Meet(TYPE_ROBOT, true);
        if (s == "CrawlerShot") Meet(TYPE_CRAWLERMONSTER, true);
        if (s == "BoxShot") Meet(TYPE_BOX, true);
        if (s == "HeroHurt") update_health(-1);
        if (s == "LetterInTurn") Meet(TYPE_LETTER, false, 0);
        if (s == "LetterOutOfTurn") Meet(TYPE_LETTER, false, 3);
        if (s == "WordCompleted") {
            // Pretends that the first five letters were taken, so that the one touched next
            // completes the word.
            CLetter::c_nBonusIndex = CLetter::WORD_LENGTH - 1;
            Meet(TYPE_LETTER, false, CLetter::WORD_LENGTH - 1);
        }
    }
};

TEST_P(EventSounds, EachEventPlaysItsOwnSoundAndNoOther) {
    const SEventCase& c = GetParam();
    // Every event is repeated with each sound loaded in turn. That shows both that its own sound
    // plays and that no other does: completing the word, for example, must be silent when only the
    // letter sound is loaded.
    for (int nSound = 0; nSound < NUM_GAME_SOUNDS; ++nSound) {
        SCOPED_TRACE("loaded sound " + std::to_string(nSound));
        LoadOnly(nSound);
        ASSERT_EQ(0, Mix_Playing(0));
        Happen(c.szName);
        EXPECT_EQ(nSound == c.nSound ? 1 : 0, Mix_Playing(0));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Events, EventSounds,
    ::testing::Values(SEventCase{"RobotShot", SOUND_MONSTER}, SEventCase{"CrawlerShot", SOUND_MONSTER},
                      SEventCase{"BoxShot", SOUND_BOX}, SEventCase{"HeroHurt", SOUND_HURT},
                      SEventCase{"LetterInTurn", SOUND_LETTER},
                      SEventCase{"LetterOutOfTurn", SOUND_LETTER},
                      SEventCase{"WordCompleted", SOUND_WORD}),
    [](const ::testing::TestParamInfo<SEventCase>& i) { return std::string(i.param.szName); });

// The hit that kills is heard as the death alone, not as a hurt cut short by it.
TEST_F(GameTest, AFatalHitPlaysTheDeathSoundNotTheHurtOne) {
    StartLevelOnly();
    ASSERT_TRUE(vxSoundInit());
    WriteFile("quiet.wav", brektest::SilentWav());
    // The same death is run twice, first with just the death sound loaded and then with just the
    // hurt sound, which must stay silent.
    for (int nLoaded : {(int)SOUND_DIE, (int)SOUND_HURT}) {
        SCOPED_TRACE("loaded sound " + std::to_string(nLoaded));
        Mix_HaltChannel(-1);
        vxSoundDone();
        for (int& h : g_iSounds) h = -1;
        g_iSounds[nLoaded] = vxSoundLoad("quiet.wav");
        // Exactly as much health as the hit takes, so it reaches 0. The level then restarts within
        // the call, which is why health reads 10 right after it.
        g_nHealth = 3;
        update_health(-3);
        EXPECT_EQ(10, g_nHealth) << "the level restarted";
        EXPECT_EQ(nLoaded == SOUND_DIE ? 1 : 0, Mix_Playing(0));
    }
    Mix_HaltChannel(-1);
    vxSoundDone();
    Mix_CloseAudio();
    for (int& h : g_iSounds) h = -1;
}

// ---- A pickup that kills --------------------------------------------------------------

enum { S0_POISON = 60, S0_CHERRY = 61 };

// Set 0 of the game fixture plus a poison worth 500 points that takes all health, and a
// cherry worth 1 point.
void WriteSetWithPoison() {
    // Writes the attribute format line by line: the number of sprites, then for each sprite its
    // type, its extras separated by commas, and a closing 0.
    std::string out = "128\n";
    for (int n = 0; n < SPRITES_PER_SET; ++n) {
        int nType = 0, aE[SPRITE_EXTRAS] = {};
        if (n == S0_WALL) aE[SPRITE_EXTRA_FLAGS] = SPRITE_FLAG_SOLID;
        if (n == S0_HEROSTART) nType = TYPE_HEROSTART;
        // The poison takes 10 health, all that a level starts with, and e2 = 5 makes it worth 500
        // points.
        if (n == S0_POISON) nType = TYPE_PICKUP, aE[0] = -10, aE[2] = 5;
        if (n == S0_CHERRY) nType = TYPE_PICKUP, aE[1] = 1;
        out += std::to_string(nType) + "\n";
        // A comma follows each extra but the last, which ends the line instead.
        for (int e = 0; e < SPRITE_EXTRAS; ++e) out += std::to_string(aE[e]) + (e + 1 < SPRITE_EXTRAS ? "," : "\n");
        out += "0\n";
    }
    WriteFile("data/set0.dat", out);
}

// Poison to the right of the hero's start; behind it, later in the list, a cherry.
SLevelFile PoisonLevel() {
    SLevelFile lvl = StandardLevel();  // hero on (10, 20)
    // Both things share one cell, the poison in the foreground and the cherry in the background,
    // so a single step reaches both.
    lvl.Fg(11, 20, 0, S0_POISON);
    lvl.Bg(11, 20, 0, S0_CHERRY);
    return lvl;
}

TEST_F(GameTest, PoisonTakenInTheWorldUpdateRestartsTheLevelInThatTick) {
    WriteSetWithPoison();
    // All levels get the same layout, so the result does not depend on which one is started.
    for (int i = 0; i < m_nLevels; ++i) PoisonLevel().Save("l" + std::to_string(i) + ".lvl");
    // One half step right, in update 2, reaches the poison and the cherry.
    Play(5, {{1, 5, SDLK_RIGHT, true}, {2, 5, SDLK_RIGHT, false}});
    const STick& before = After(1);
    const STick& at = After(2);
    EXPECT_EQ(2, before.nThings);
    // The generation counts level starts. A rise of exactly one shows that the world update
    // noticed the restart and did not go on through the new list with its old position.
    EXPECT_EQ(before.nGeneration + 1, at.nGeneration) << "one restart, in the tick of the poison";
    EXPECT_EQ(0, at.nLevel);
    EXPECT_EQ(10, at.nHealth);
    // The 500 points must be gone, and so must the cherry's single point, which would show if the
    // update had gone on to it after the restart.
    EXPECT_EQ(0, at.nScore) << "the poison's points went with the level";
    EXPECT_EQ(2, at.nThings) << "poison and cherry back, nothing left of the old level";
    // The hero is back on his starting cell with the half step undone, so he no longer touches the
    // poison.
    EXPECT_EQ(10, at.x);
    EXPECT_EQ(0, at.x_small);
    // No further restart follows up to update 5, so the poison that came back does not kill again.
    EXPECT_EQ(at.nGeneration, After(5).nGeneration);
}

TEST_F(GameTest, PoisonTakenOutsideTheWorldUpdateReturnsWithoutItsThing) {
    WriteSetWithPoison();
    for (int i = 0; i < m_nLevels; ++i) PoisonLevel().Save("l" + std::to_string(i) + ".lvl");
    StartLevelOnly();
    ASSERT_EQ(2u, g_apThings.size());
    // The poison is the first thing in the list, ahead of the cherry.
    CThing* pPoison = g_apThings[0];
    const unsigned int nGeneration = GameLevelGeneration();
    // The restart deletes the poison while it runs: it must not go on with itself.
    EXPECT_EQ(0, pPoison->HeroOverlaps()) << "nothing left for the caller to delete";
    EXPECT_EQ(nGeneration + 1, GameLevelGeneration());
    EXPECT_EQ(10, g_nHealth);
    EXPECT_EQ(0, g_nScore);
    EXPECT_EQ(2u, g_apThings.size());
}

}  // namespace
