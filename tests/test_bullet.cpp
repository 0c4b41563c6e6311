// Bullets: flight, hit boxes, the firing list, drawing, and CheckCollision against
// walls and solid things.
#include <gtest/gtest.h>

#include "thing_hazards.h"
#include "thing_mechanisms.h"
#include "world_fixture.h"

using brektest::Canvas;
using brektest::World;

namespace {

// A solid thing that answers a shot with a chosen result and counts the shots.
class CTarget : public CThing {
public:
    // Positions are given in cells of 16 pixels, so a target at (40, 20) covers pixels 640-655 x
    // 320-335. Both boxes fill that cell, and their corners are inclusive, hence 15 and not 16.
    CTarget(int cx, int cy, int nResult, bool bShootable = true) : m_nResult(nResult) {
        SetPosition(cx, cy);
        m_bSolid = true;
        m_bShootable = bShootable;
        SetSolidBounds(0, 0, 15, 15);
        SetShootBounds(0, 0, 15, 15);
        s_nAlive++;
    }
    ~CTarget() override { s_nAlive--; }
    int OnHeroShot() override {
        m_nShots++;
        const int nResult = m_nResult;
        // The new thing joins the list while the caller is still dealing with this shot. It stands
        // five cells to the right, so a target at 40 leaves one at 45, and it is not shootable
        // itself.
        if (m_bSpawnOnShot) AddThing(new CTarget(m_x + 5, m_y, 0, false));
        return nResult;
    }
    int m_nResult;
    int m_nShots = 0;
    bool m_bSpawnOnShot = false;
    // Counts constructions minus destructions over the whole program and is not reset between
    // tests, so a test takes its value first and compares against that. It tells a deleted thing
    // from one that has merely left the list.
    static int s_nAlive;
};
int CTarget::s_nAlive = 0;

class Bullets : public World {};

// The bullet's own test box, as the world update forms it.
bool BulletHits(CBullet* b) {
    // The box is 8 x 8 pixels with inclusive corners. The bullet itself goes along as the last
    // argument, so a hit found here can also damage the thing that was hit.
    return CheckCollision(b->HitX(), b->HitY(), b->HitX() + 7, b->HitY() + 7, b);
}

TEST_F(Bullets, StartsStillThenFliesSixteenPixelsATick) {
    CBullet b;
    EXPECT_EQ(0, b.m_x);
    EXPECT_EQ(0, b.m_dx);
    EXPECT_FALSE(b.m_bStarted);
    EXPECT_FALSE(b.m_bDrawn);
    EXPECT_EQ(0, b.m_nAnim);
    EXPECT_EQ(BULLET_HERO, b.m_eType);
    b.m_x = 100;
    b.m_y = 50;
    b.m_dx = -16;
    b.m_dy = 2;
    b.Tick();
    EXPECT_EQ(100, b.m_x) << "the firing tick does not move it";
    EXPECT_EQ(0, b.m_nAnim);
    const int aAnim[] = {1, 2, 3, 0, 1};
    // Each tick after the firing tick adds dx and dy once and moves the animation on by one,
    // wrapping from 3 to 0. After the fifth, x is 100 - 16 * 5 = 20 and y is 50 + 2 * 5 = 60.
    for (int i = 0; i < 5; i++) {
        b.Tick();
        EXPECT_EQ(100 - 16 * (i + 1), b.m_x);
        EXPECT_EQ(50 + 2 * (i + 1), b.m_y);
        EXPECT_EQ(aAnim[i], b.m_nAnim);
    }
}

TEST_F(Bullets, HitBoxIsTheHalfItCameFrom) {
    // A bullet flying left is tested with the right half of its 16 pixels, so x = 100 gives
    // 108-115. Flying right, or with dx 0, it is tested with the left half, 100-107. The trailing
    // half is what catches a wall right beside the shooter.
    const struct {
        int dx, nHitX;
    } aCases[] = {{-16, 108}, {16, 100}, {0, 100}};
    for (auto& c : aCases) {
        CBullet b;
        b.m_x = 100;
        b.m_y = 40;
        b.m_dx = c.dx;
        EXPECT_EQ(c.nHitX, b.HitX()) << c.dx;
        EXPECT_EQ(40, b.HitY());
    }
}

TEST_F(Bullets, FiringAppendsAndCountsHeroBulletsOnly) {
    HeroShoot(10, 20, 16, 0);
    MonsterShoot(30, 40, -16, 0);
    HeroShoot(50, 60, -16, 0);
    // The checks below index the list, so a wrong size has to end the test here. Bullets stay in
    // firing order, which puts the monster's at index 1 between the hero's two.
    ASSERT_EQ(3u, g_apBullets.size());
    EXPECT_EQ(2, CountHeroBullets());
    const CBullet* b = g_apBullets[1];
    EXPECT_EQ(BULLET_MONSTER, b->m_eType);
    EXPECT_EQ(30, b->m_x);
    EXPECT_EQ(40, b->m_y);
    EXPECT_EQ(-16, b->m_dx);
    EXPECT_FALSE(b->m_bStarted);
    EXPECT_EQ(BULLET_HERO, g_apBullets[2]->m_eType);
    DeleteAllBullets();
    EXPECT_EQ(0, CountHeroBullets());
}

TEST_F(Bullets, ShotAtAWallInTheNextCellHitsBeforeMoving) {
    // Facing right at (30, 50); the hero fires from its box left + 16, 16 * y - 2.
    for (int nWallRow : {49, 50}) {
        SCOPED_TRACE(nWallRow);
        // Each pass needs an empty level and an empty bullet list: otherwise the wall of the
        // previous row could cause the hit, and index 0 would still be the old bullet.
        m_level.assign(LEVEL_BYTES, 0);
        DeleteAllBullets();
        relocate_hero(30, 50);
        Wall(31, nWallRow);
        // With y = 50 the bullet starts at 16 * 50 - 2 = 798, so its box covers 798-805. That
        // spans the end of row 49 (784-799) and the start of row 50 (800-815), which is why a wall
        // in either row must stop it.
        HeroShoot(HeroBoxLeft() + 16, 16 * y - 2, 16, 0);
        CBullet* b = g_apBullets[0];
        b->Tick();
        EXPECT_EQ(HeroBoxLeft() + 16, b->m_x);
        EXPECT_TRUE(BulletHits(b));
    }
    // In the open it flies on.
    m_level.assign(LEVEL_BYTES, 0);
    // This is the bullet of the last pass, which has already had its firing tick. The next tick
    // therefore moves it, from box left + 16 to box left + 32.
    CBullet* b = g_apBullets[0];
    EXPECT_FALSE(BulletHits(b));
    b->Tick();
    EXPECT_FALSE(BulletHits(b));
    EXPECT_EQ(HeroBoxLeft() + 32, b->m_x);
}

TEST_F(Bullets, WallsByBlocksAndTheOuterRing) {
    Wall(40, 20);       // pixels 640-655 x 320-335
    // Both corners belong to the box: x2 = 640 touches the wall's first pixel column and x2 = 639
    // does not, while y1 = 336 is one past its last row. The outer ring counts as wall although no
    // block was put there, so x2 = 2037 hits because 2037 / 16 is column 127.
    const struct {
        int x1, y1, x2, y2;
        bool bHit;
    } aCases[] = {
        {10, 800, 17, 807, true},       // partly in column 0
        {16, 800, 23, 807, false},      // column 1
        {1000, 8, 1007, 15, true},      // row 0
        {2030, 100, 2037, 107, true},   // reaches column 126 -> 127
        {480, 800, 487, 807, false},
        {633, 328, 640, 335, true},     // one pixel inside the wall
        {632, 328, 639, 335, false},    // just left of it
        {644, 336, 651, 343, false},    // just below it
        {600, 300, 700, 400, true},     // around it
        {-40, -40, -33, -33, true},     // outside the level
        {5000, 5000, 5007, 5007, true},
    };
    for (auto& c : aCases)
        EXPECT_EQ(c.bHit, CheckCollision(c.x1, c.y1, c.x2, c.y2, nullptr))
            << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    // Thing-free: a solid thing's solid box alone is no wall here.
    SetFg(40, 20, 9, 1);    // a set the mission lacks is not solid
    // This box lies in the cell that held the wall above, so the result also shows that the new
    // foreground block took the wall's place.
    EXPECT_FALSE(CheckCollision(640, 320, 647, 327, nullptr));
}

TEST_F(Bullets, SolidThingsStopBulletsByTheirSolidBox) {
    CTarget* t = new CTarget(40, 20, 0, false);
    // The two boxes lie in different cells, solid at 640-655 and shoot at 656-671, so each check
    // below can be answered by one of them alone.
    t->SetShootBounds(16, 0, 31, 15);       // the cell to its right
    AddThing(t);
    EXPECT_TRUE(CheckCollision(640, 320, 647, 327, nullptr));
    EXPECT_FALSE(CheckCollision(656, 320, 663, 327, nullptr)) << "the shoot box is no wall";
    // The boxes stay as they are; without the flag the solid box no longer counts.
    t->m_bSolid = false;
    EXPECT_FALSE(CheckCollision(640, 320, 647, 327, nullptr));
}

TEST_F(Bullets, DoorsLiftsConveyorsAndTestBlocksAreWallsWithoutAPhantomPixel) {
    struct SCase {
        const char* szName;
        // A lambda without captures converts to this pointer only if its return type matches
        // exactly, which is why each entry casts its new thing to CThing*.
        CThing* (*pfnMake)();
        int x1, y1, x2, y2;     // a box over the solid part, in pixels of the cell
    };
    const SCase cases[] = {
        {"door", [] { return (CThing*)new CDoor; }, 0, 4, 7, 11},
        {"lift", [] { return (CThing*)new CLift; }, 8, 4, 15, 11},
        {"conveyor", [] { return (CThing*)new CConveyor; }, 4, 0, 11, 7},
        {"test block", [] { return (CThing*)new CTest; }, 10, 10, 17, 17},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.szName);
        DeleteAllThings();
        CThing* p = c.pfnMake();
        p->SetPosition(40, 20);
        AddThing(p);
        CBullet b;
        // A new bullet is a hero bullet, so this call takes the path that may damage things, while
        // the next one, with no bullet, tests walls only. Both must find the solid part.
        EXPECT_TRUE(CheckCollision(640 + c.x1, 320 + c.y1, 640 + c.x2, 320 + c.y2, &b));
        EXPECT_TRUE(CheckCollision(640 + c.x1, 320 + c.y1, 640 + c.x2, 320 + c.y2, nullptr));
        // All -1s means no shoot box, not the pixel up and left of the cell.
        EXPECT_FALSE(CheckCollision(639, 319, 639, 319, &b));
        // This box ends at (639, 319), one pixel short of the cell in both directions.
        EXPECT_FALSE(CheckCollision(632, 312, 639, 319, nullptr));
        EXPECT_EQ(1u, g_apThings.size()) << "a thing that is not shootable takes no damage";
    }
}

TEST_F(Bullets, OnlyHeroBulletsDamageSolidShootableThings) {
    const struct {
        const char* szName;
        int eBullet;        // -1: no bullet
        bool bShootable;
        int nResult;
        int nShots;
        bool bStaysInList;
        bool bDeleted;
    } aCases[] = {
        {"hero bullet, thing stays", BULLET_HERO, true, 0, 1, true, false},
        {"hero bullet, thing deleted", BULLET_HERO, true, THING_DELETE, 1, false, true},
        {"hero bullet, thing detached", BULLET_HERO, true, THING_DETACH, 1, false, false},
        {"hero bullet, not shootable", BULLET_HERO, false, THING_DELETE, 0, true, false},
        {"monster bullet", BULLET_MONSTER, true, THING_DELETE, 0, true, false},
        {"no bullet", -1, true, THING_DELETE, 0, true, false},
    };
    for (auto& c : aCases) {
        SCOPED_TRACE(c.szName);
        DeleteAllThings();
        // Taken after the list is emptied, so that things of the previous case are not counted.
        const int nAlive = CTarget::s_nAlive;
        // It stands far from the tested box and takes index 0, so removing or shooting the wrong
        // entry would show in the checks below.
        AddThing(new CTarget(1, 1, 0, false));      // an unrelated thing before it
        CTarget* t = new CTarget(40, 20, c.nResult, c.bShootable);
        AddThing(t);
        CBullet b;
        b.m_eType = c.eBullet < 0 ? BULLET_HERO : c.eBullet;
        EXPECT_TRUE(CheckCollision(640, 320, 647, 327, c.eBullet < 0 ? nullptr : &b));
        EXPECT_EQ(c.bStaysInList, FindThing(t) >= 0);
        EXPECT_EQ(c.bStaysInList ? 2u : 1u, g_apThings.size());
        // Two targets were made in this pass. Deleting the shot one leaves nAlive + 1; a detached
        // one has left the list but still exists, so the count stays at nAlive + 2.
        EXPECT_EQ(c.bDeleted ? nAlive + 1 : nAlive + 2, CTarget::s_nAlive);
        // After a deletion t points to freed memory, so its shot count may be read only in the
        // other cases.
        if (!c.bDeleted) {
            EXPECT_EQ(c.nShots, t->m_nShots);
            if (!c.bStaysInList) delete t;      // detached: the test owns it now
        }
    }
}

TEST_F(Bullets, ThingAddedByTheShotSurvivesTheShotThingsRemoval) {
    CTarget* t = new CTarget(40, 20, THING_DELETE);
    t->m_bSpawnOnShot = true;
    AddThing(t);
    CBullet b;
    EXPECT_TRUE(CheckCollision(640, 320, 647, 327, &b));
    // The shot thing was at index 0 and the new one was added behind it during the shot. The one
    // left must be the new one, at 40 + 5 = 45.
    ASSERT_EQ(1u, g_apThings.size());
    EXPECT_EQ(45, g_apThings[0]->m_x);
}

// ---- Drawing --------------------------------------------------------------------------

class BulletDrawing : public Bullets {
protected:
    // GTEST_SKIP returns from here at once and the test body does not run, so the lines after it
    // can rely on a usable surface. The view offsets are globals and are set to zero for each
    // test.
    void SetUp() override {
        Bullets::SetUp();
        if (!m_canvas.Ready()) GTEST_SKIP() << "no 32-bit view surface";
        Set(5)->m_pImage = Canvas::MakeSheet(5);
        xo = yo = xo_small = 0;
    }
    // View position of a bullet's picture.
    static int ViewX(const CBullet* b) { return b->m_x - 16 * xo - 8 * xo_small + 16; }
    // The picture is moved by the view offset, 16 pixels for each cell, and then by a fixed 16
    // across and 12 down. With the view at zero, a bullet at (64, 40) is drawn at (80, 52).
    static int ViewY(const CBullet* b) { return b->m_y - 16 * yo + 12; }
    Canvas m_canvas;
};

TEST_F(BulletDrawing, MuzzleFlashThenAnimation) {
    const struct {
        int eType, dx;
        std::vector<int> anSprites;     // first drawing, then after each tick
    } aCases[] = {
        {BULLET_HERO, 16, {5, 1, 2, 3, 0, 1}},
        {BULLET_HERO, -16, {4, 1, 2, 3, 0, 1}},
        {BULLET_MONSTER, 16, {37, 32, 32}},
        {BULLET_MONSTER, -16, {36, 32, 32}},
    };
    for (auto& c : aCases) {
        SCOPED_TRACE(testing::Message() << "type " << c.eType << " dx " << c.dx);
        CBullet b;
        b.m_x = 64;
        b.m_y = 40;
        b.m_dx = c.dx;
        b.m_eType = c.eType;
        b.Tick();       // the firing tick
        for (size_t i = 0; i < c.anSprites.size(); i++) {
            m_canvas.Clear();
            // The first drawing shows the muzzle flash, chosen by the sign of dx, even though the
            // bullet has already ticked. Later drawings show the flight pictures.
            b.Draw();
            EXPECT_EQ(c.anSprites[i], m_canvas.SpriteAt(ViewX(&b), ViewY(&b), 5)) << i;
            // Two opposite corners of the 16 x 16 picture and the pixel just above it pin down
            // both its place and its size.
            EXPECT_EQ(c.anSprites[i], m_canvas.SpriteAt(ViewX(&b) + 15, ViewY(&b) + 15, 5)) << i;
            EXPECT_EQ(-1, m_canvas.SpriteAt(ViewX(&b), ViewY(&b) - 1, 5)) << i;
            b.m_dx = 0;     // animate in place, so it stays in the surface
            b.Tick();
            // Restored before the next drawing, so every picture is drawn with the direction of
            // the case.
            b.m_dx = c.dx;
        }
    }
}

TEST_F(BulletDrawing, PictureFollowsTheView) {
    xo = 2;
    yo = 1;
    xo_small = 1;
    HeroShoot(80, 60, 16, 0);
    DrawBullets();
    // 80 - 32 - 8 + 16 = 56 across, 60 - 16 + 12 = 56 down.
    EXPECT_EQ(5, m_canvas.SpriteAt(56, 56, 5));
    EXPECT_EQ(-1, m_canvas.SpriteAt(55, 56, 5));
}

TEST_F(BulletDrawing, OnlyBulletsTouchingTheViewAreDrawn) {
    xo = 10;
    yo = 10;
    // View: 160 .. 352 across, 160 .. 320 down.
    const struct {
        // The limits are inclusive. Across, 144 + 16 = 160 still touches the view and 143 + 16 =
        // 159 does not; down, the first row drawn is 152, since 152 + 8 = 160. On the far sides a
        // bullet at exactly 352 or 320 still counts.
        int bx, by;
        bool bDrawn;
    } aCases[] = {{143, 200, false}, {144, 200, true}, {352, 200, true}, {353, 200, false},
                  {200, 151, false}, {200, 152, true}, {200, 320, true}, {200, 321, false}};
    for (auto& c : aCases) {
        // The drawn flag starts false and stays set once a bullet is drawn, so each case needs a
        // new bullet.
        DeleteAllBullets();
        HeroShoot(c.bx, c.by, 16, 0);
        DrawBullets();
        EXPECT_EQ(c.bDrawn, g_apBullets[0]->m_bDrawn) << c.bx << "," << c.by;
    }
}

TEST_F(BulletDrawing, MissingBulletSetDrawsNothing) {
    m_pMission->AddSpriteData(5, nullptr);
    HeroShoot(64, 40, 16, 0);
    MonsterShoot(96, 40, 16, 0);
    DrawBullets();
    EXPECT_TRUE(m_canvas.Untouched());
    // The flag is set even though no pixel changed: it records that the bullet was handled as in
    // view, not that a picture appeared.
    EXPECT_TRUE(g_apBullets[0]->m_bDrawn);
}

}  // namespace
