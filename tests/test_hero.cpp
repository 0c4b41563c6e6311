// Hero movement, jumping, falling, walls and the view that follows the hero.
#include <gtest/gtest.h>

#include <cstdlib>

#include "effects.h"
#include "world_fixture.h"

using brektest::World;

namespace {

// Tests set the hero's globals directly (x, y, x_small, hero_dir, hero_mode), call one movement,
// jump or timer function, and compare the globals afterwards. The hero is two cells tall: x, y is
// the feet cell and the head is in row y - 1. x_small = 1 shifts him half a cell right, so that he
// covers columns x and x + 1. Since this state is global, tests that loop over cases put the level
// and the hero back before each case.
class Hero : public World {};

// A thing that is a wall through its solid box only.
class CSolidThing : public CThing {
public:
    // The box is in pixels relative to the thing's own cell, with both ends included, so {0, 0,
    // 15, 15} is exactly that one cell.
    CSolidThing(int cx, int cy, SBounds b) {
        SetPosition(cx, cy);
        m_bSolid = true;
        m_SolidBounds = b;
    }
};

// The free interior is columns 1 to 126 and rows 1 to 98. Cells on the ring and cells outside the
// level both have to answer solid.
TEST_F(Hero, OuterRingIsAlwaysSolid) {
    // Even an empty level and no level at all keep the ring.
    const int aCells[][2] = {{0, 50}, {50, 99}, {127, 5}, {5, 0}, {-3, 10}, {130, 10}, {10, 200}};
    for (auto& c : aCells) {
        EXPECT_TRUE(check_solid(c[0], c[1], false)) << c[0] << "," << c[1];
        // The same cell is asked again without a level; the pointer is put back below so that the
        // next cell starts with a level again.
        g_pLevel = nullptr;
        EXPECT_TRUE(check_solid(c[0], c[1], true)) << c[0] << "," << c[1];
        g_pLevel = m_level.data();
    }
    // The two opposite inner corners show that the ring is exactly one cell thick.
    EXPECT_FALSE(check_solid(1, 1, true));
    EXPECT_FALSE(check_solid(126, 98, true));
    g_pLevel = nullptr;
    EXPECT_FALSE(check_solid(50, 50, true));
}

// One solid sprite in either layer makes the cell solid, while a sprite without the solid flag
// does not. A bad set or sprite number has to count as empty.
TEST_F(Hero, SolidityFromEitherLayerAndSafeOnBadSprites) {
    SetFg(10, 10, 0, brektest::SPR_WALL);
    SetBg(11, 10, 0, brektest::SPR_WALL);
    SetFg(12, 10, 0, brektest::SPR_DECOR);
    // Set 9 is missing from the mission; 200 is beyond the 128 sprites of a set.
    Set(0)->m_anExtras[127][SPRITE_EXTRA_FLAGS] = SPRITE_FLAG_SOLID;
    SetFg(13, 10, 9, brektest::SPR_WALL);
    SetBg(14, 10, 0, 200);
    // Sprite 127 is the last valid index of a set. Its solid flag was set above, so this cell
    // guards against a bounds check that is one too strict.
    SetFg(15, 10, 0, 127);
    EXPECT_TRUE(check_solid(10, 10, false));
    EXPECT_TRUE(check_solid(11, 10, false));
    EXPECT_FALSE(check_solid(12, 10, false));
    EXPECT_FALSE(check_solid(13, 10, false));
    EXPECT_FALSE(check_solid(14, 10, false));
    EXPECT_TRUE(check_solid(15, 10, false));
    // Without a mission nothing but the ring is solid.
    SetCurrentMission(nullptr);
    // This cell was solid a moment ago through its foreground sprite. Without a mission there are
    // no sprite flags to look up, so it turns free.
    EXPECT_FALSE(check_solid(10, 10, true));
    EXPECT_TRUE(check_solid(0, 10, true));
}

TEST_F(Hero, SolidThingsCountOnlyWhenAsked) {
    // Solid box covering just the cell to the right of the thing's own cell.
    AddThing(new CSolidThing(20, 20, SBounds{16, 0, 31, 15}));
    EXPECT_TRUE(check_solid(21, 20, true));
    EXPECT_FALSE(check_solid(21, 20, false));
    EXPECT_FALSE(check_solid(20, 20, true));
    EXPECT_FALSE(check_solid(22, 20, true));
    // One shared pixel is enough (both ends included).
    AddThing(new CSolidThing(40, 40, SBounds{15, 15, 15, 15}));
    EXPECT_TRUE(check_solid(40, 40, true));
    EXPECT_FALSE(check_solid(41, 40, true));
    // A thing whose solid flag is off is never a wall.
    CSolidThing* pSoft = new CSolidThing(60, 60, SBounds{0, 0, 15, 15});
    pSoft->m_bSolid = false;
    AddThing(pSoft);
    EXPECT_FALSE(check_solid(60, 60, true));
}

// Walls made by things are looked up by cell; the answer must stay the one a walk over
// the whole list gives, whatever happens to the things after they were added.
TEST_F(Hero, SolidThingsStayFoundAsTheyMoveChangeAndLeave) {
    SetCurrentMission(nullptr);  // only the things (and the ring) are walls
    // The reference answer: a plain walk over all things, with no lookup by cell. It knows nothing
    // of the ring, so it may be compared on inner cells only.
    auto walkedAnswer = [](int cx, int cy) {
        for (const CThing* p : g_apThings)
            if (p->IsSolid() && p->OverlapsSolidArea(cx * 16, cy * 16, cx * 16 + 15, cy * 16 + 15)) return true;
        return false;
    };
    // A fixed seed repeats the same sequence on each run, so a reported step number can be reached
    // again.
    srand(7);
    int nMismatches = 0, nWalls = 0;
    for (int nStep = 0; nStep < 600; nStep++) {
        // Of the eight values, 0 to 2 add a thing, 3 moves one, 4 resizes, 5 toggles solidity, 6
        // deletes, and 7 clears the list one time in twenty. An empty list turns any choice into
        // an add.
        const int nOp = rand() % 8;
        CThing* pAny = g_apThings.empty() ? nullptr : g_apThings[rand() % g_apThings.size()];
        if (nOp <= 2 || !pAny) {
            // Boxes off the cell grid, spanning several cells, reaching above and left.
            const int x1 = rand() % 48 - 20, y1 = rand() % 48 - 40;
            CSolidThing* p = new CSolidThing(2 + rand() % 14, 2 + rand() % 14,
                                             SBounds{x1, y1, x1 + rand() % 40, y1 + rand() % 40});
            // About one thing in four starts out not solid, so that the toggle below can also turn
            // a thing into a wall after it was added.
            p->m_bSolid = rand() % 4 != 0;
            AddThing(p);
        } else if (nOp == 3) {
            pAny->SetPosition(2 + rand() % 14, 2 + rand() % 14);
        } else if (nOp == 4) {
            // y1 is 0, -16, -32 or -48 while the bottom stays at 15, so the box is one to four
            // cells tall and grows upwards from the thing's own cell.
            const int y1 = -16 * (rand() % 4);
            pAny->SetSolidBounds(0, y1, 15, 15);  // a lift growing and shrinking
        } else if (nOp == 5) {
            // The flag is written straight to the member with no call that could announce it, so
            // the lookup has to read it at query time.
            pAny->m_bSolid = !pAny->m_bSolid;     // a door opening
        } else if (nOp == 6) {
            DeleteThingAt(FindThing(pAny));
        } else if (rand() % 20 == 0) {
            DeleteAllThings();
        }
        // Starting at 1 keeps row 0 and column 0 out, where the ring is solid whatever the things
        // do.
        for (int cy = 1; cy < 19; cy++)
            for (int cx = 1; cx < 19; cx++) {
                const bool bWant = walkedAnswer(cx, cy);
                nWalls += bWant;
                // Each mismatch is counted, but only the first five are printed, so that one
                // broken step does not flood the log.
                if (check_solid(cx, cy, true) != bWant && ++nMismatches <= 5)
                    ADD_FAILURE() << "cell " << cx << "," << cy << " after step " << nStep;
            }
    }
    EXPECT_EQ(nMismatches, 0);
    // Without this the test could pass with hardly any walls, both answers being false nearly
    // everywhere.
    EXPECT_GT(nWalls, 1000) << "the steps should have built walls to look up";
}

// One move_hero() call: the starting state, an optional wall, and the expected result and end
// state.
struct SStepCase {
    const char* szName;
    int nX, nSmall, nDir;     // start
    int nDx;
    // An offset of 0,0 would be the hero's own feet cell, where no case needs a wall, so it can
    // stand for none.
    int nWallX, nWallY;       // relative to the feet cell; 0,0 = none
    int nResult, nEndX, nEndSmall, nEndDir;
};

TEST_F(Hero, SidewaysStepsInHalfCells) {
    // Leaving a whole cell enters a new column, so both the feet and head cells there are tested.
    // Leaving a half cell only finishes a move into a column the hero already covers, so a wall
    // there is ignored. A step against the facing uses up the call on turning and leaves the
    // position alone.
    const SStepCase aCases[] = {
        {"right from whole cell", 30, 0, 1, +1, 0, 0, MOVE_OK, 30, 1, 1},
        {"right from half cell", 30, 1, 1, +1, 0, 0, MOVE_OK, 31, 0, 1},
        {"left from whole cell", 30, 0, 0, -1, 0, 0, MOVE_OK, 29, 1, 0},
        {"left from half cell", 29, 1, 0, -1, 0, 0, MOVE_OK, 29, 0, 0},
        {"wall at feet blocks right", 30, 0, 1, +1, 1, 0, MOVE_BLOCKED_H, 30, 0, 1},
        {"wall at head blocks right", 30, 0, 1, +1, 1, -1, MOVE_BLOCKED_H, 30, 0, 1},
        {"wall below the next cell does not", 30, 0, 1, +1, 1, 1, MOVE_OK, 30, 1, 1},
        {"wall above the head does not", 30, 0, 1, +1, 1, -2, MOVE_OK, 30, 1, 1},
        {"half cell is never blocked right", 30, 1, 1, +1, 1, 0, MOVE_OK, 31, 0, 1},
        {"wall at head blocks left", 30, 0, 0, -1, -1, -1, MOVE_BLOCKED_H, 30, 0, 0},
        {"wall at feet blocks left", 30, 0, 0, -1, -1, 0, MOVE_BLOCKED_H, 30, 0, 0},
        {"half cell is never blocked left", 30, 1, 0, -1, -1, 0, MOVE_OK, 30, 0, 0},
        {"facing left, right only turns", 30, 0, 0, +1, 0, 0, MOVE_OK, 30, 0, 1},
        {"facing right, left only turns", 30, 1, 1, -1, 0, 0, MOVE_OK, 30, 1, 0},
        {"turn ignores walls", 30, 0, 0, +1, 1, 0, MOVE_OK, 30, 0, 1},
    };
    for (const SStepCase& c : aCases) {
        SCOPED_TRACE(c.szName);
        // Clears the wall of the previous case.
        m_level.assign(LEVEL_BYTES, 0);
        relocate_hero(c.nX, 50);
        // This has to follow relocate_hero(), which sets x_small to 0.
        x_small = c.nSmall;
        hero_dir = c.nDir;
        if (c.nWallX || c.nWallY) Wall(c.nX + c.nWallX, 50 + c.nWallY);
        EXPECT_EQ(c.nResult, move_hero(c.nDx, 0, true));
        EXPECT_EQ(c.nEndX, x);
        EXPECT_EQ(c.nEndSmall, x_small);
        EXPECT_EQ(c.nEndDir, hero_dir);
        EXPECT_EQ(50, y);
    }
}

TEST_F(Hero, WithoutTurningAStepGoesAgainstTheFacing) {
    relocate_hero(30, 50);
    hero_dir = 0;
    // With the last argument false the hero moves at once and keeps facing left; with true the
    // same call would only have turned him.
    EXPECT_EQ(MOVE_OK, move_hero(+1, 0, false));
    EXPECT_EQ(30, x);
    EXPECT_EQ(1, x_small);
    EXPECT_EQ(0, hero_dir);
}

// At x_small 0 only column 30 carries the hero. At x_small 1 he stands on 30 and 31, and a wall
// under either one holds him up.
TEST_F(Hero, FallsOnlyWhenBothCellsBelowAreFree) {
    struct {
        int nSmall;
        int nWallX;     // column of a wall in the row below; -1 none
        int nResult;
    } aCases[] = {
        {0, -1, MOVE_OK},          {0, 30, MOVE_BLOCKED_V}, {0, 31, MOVE_OK},
        {1, 30, MOVE_BLOCKED_V},   {1, 31, MOVE_BLOCKED_V}, {1, -1, MOVE_OK},
        {1, 29, MOVE_OK},
    };
    for (auto& c : aCases) {
        SCOPED_TRACE(testing::Message() << "x_small " << c.nSmall << " wall " << c.nWallX);
        m_level.assign(LEVEL_BYTES, 0);
        relocate_hero(30, 50);
        x_small = c.nSmall;
        if (c.nWallX >= 0) Wall(c.nWallX, 51);
        EXPECT_EQ(c.nResult, move_hero(0, +1, true));
        EXPECT_EQ(c.nResult == MOVE_OK ? 51 : 50, y);
    }
}

TEST_F(Hero, ClimbingTestsTheRowAboveTheHead) {
    relocate_hero(30, 50);
    // Climbing from row 50 puts the head in row 48, which is free. The next climb would put it in
    // row 47, the wall, so the feet stay at 49.
    Wall(30, 47);
    EXPECT_EQ(MOVE_OK, move_hero(0, -1, true));     // row 48 free
    EXPECT_EQ(49, y);
    EXPECT_EQ(MOVE_BLOCKED_V, move_hero(0, -1, true));
    EXPECT_EQ(49, y);
}

TEST_F(Hero, VerticalResultReplacesASidewaysResult) {
    relocate_hero(30, 50);
    Wall(31, 50);
    // Blocked sideways, but free to fall: the fall's result wins.
    EXPECT_EQ(MOVE_OK, move_hero(+1, +1, true));
    EXPECT_EQ(30, x);
    EXPECT_EQ(51, y);
}

TEST_F(Hero, WalkingFrameAdvancesOnEveryOtherTickAndNotInAJump) {
    relocate_hero(30, 50);
    hero_picoffs = 3;
    // The test sets the counter by hand: the walking frame moves on when it is 0 and holds when it
    // is 1.
    nSlowDownHeroWalkAnimationCounter = 0;
    move_hero(+1, 0, true);
    EXPECT_EQ(0, hero_picoffs);     // wraps 3 -> 0
    nSlowDownHeroWalkAnimationCounter = 1;
    move_hero(+1, 0, true);
    EXPECT_EQ(0, hero_picoffs);
    nSlowDownHeroWalkAnimationCounter = 0;
    move_hero(0, +1, true);         // a fall step counts too
    EXPECT_EQ(1, hero_picoffs);
    Wall(x + 1, y);
    // The hero must be on a whole cell here, as a step from a half cell is never blocked.
    x_small = 0;
    move_hero(+1, 0, true);         // blocked
    EXPECT_EQ(1, hero_picoffs);
    // hero_mode 1 means a jump is under way. The step still moves him, but the walking frame must
    // hold.
    hero_mode = 1;
    move_hero(-1, 0, false);
    EXPECT_EQ(1, hero_picoffs);
    hero_mode = 0;
    hero_dir = 1;
    move_hero(-1, 0, true);         // turning resets the frame
    EXPECT_EQ(0, hero_picoffs);
}

TEST_F(Hero, RelocateCentresTheViewInsideTheLevel) {
    struct {
        // The view starts six cells left of and six rows above the hero, limited to 0..116 and
        // 0..90. For example, x 121 gives 115, and x 125 would give 119 but is cut to 116.
        int nX, nY, nXo, nYo, nXoSmall;
    } aCases[] = {{3, 95, 0, 89, 1},  {125, 98, 116, 90, 0}, {122, 50, 116, 44, 0},
                  {121, 50, 115, 44, 1}, {20, 20, 14, 14, 1}, {6, 6, 0, 0, 1}, {1, 2, 0, 0, 1}};
    for (auto& c : aCases) {
        SCOPED_TRACE(c.nX);
        // Both half-cell values start at 1, so the test can tell a reset from a value that was 0
        // all along.
        x_small = 1;
        xo_small = 1;
        relocate_hero(c.nX, c.nY);
        EXPECT_EQ(c.nX, x);
        EXPECT_EQ(c.nY, y);
        EXPECT_EQ(0, x_small);
        EXPECT_EQ(c.nXo, xo);
        EXPECT_EQ(c.nYo, yo) << c.nY;
        // The half cell is kept unless the view's right edge would pass column 127.
        EXPECT_EQ(c.nXoSmall, xo_small);
        // The view is 24 half cells wide. At xo 116 the right edge is 8 * (232 + 24) = 2048
        // pixels, the full level width; one more half cell would pass it.
        EXPECT_LE(8 * (2 * xo + xo_small + 24), 16 * LEVEL_WIDTH);
    }
}

// Hero's left edge and view's left edge in half cells.
static int HeroHalf() { return 2 * x + x_small; }
// For example, xo 14 with xo_small 1 gives 29. One unit is 8 pixels.
static int ViewHalf() { return 2 * xo + xo_small; }

TEST_F(Hero, ViewScrollsInHalfCellsAndStaysInTheLevel) {
    relocate_hero(2, 50);
    xo_small = 0;
    hero_dir = 1;
    // Walk the whole level to the right, then back.
    for (int nPass = 0; nPass < 2; nPass++) {
        const int nDx = nPass == 0 ? +1 : -1;
        // He must already face the way he walks, or the first call would only turn him.
        hero_dir = nPass == 0 ? 1 : 0;
        int nLastView = ViewHalf();
        // The limit only prevents an endless loop. The way right takes 248 half steps and the way
        // back 250, so the ring ends both.
        for (int i = 0; i < 300; i++) {
            if (move_hero(nDx, 0, true) != MOVE_OK) break;
            const int nView = ViewHalf();
            ASSERT_LE(abs(nView - nLastView), 1) << "view jumped at x " << x;
            ASSERT_GE(xo, 0);
            ASSERT_LE(xo, HERO_XO_MAX);
            // xo alone may reach the maximum, but then xo_small has to be 0, which this check on
            // the sum covers.
            ASSERT_LE(nView, 2 * HERO_XO_MAX) << "view past the right edge";
            const int nOffset = HeroHalf() - nView;
            // Between 4 and 7 cells from the view's left edge, except at the level's edges.
            if (nView > 0 && nView < 2 * HERO_XO_MAX) {
                ASSERT_GE(nOffset, 8) << "x " << x << "." << x_small;
                ASSERT_LE(nOffset, 15) << "x " << x << "." << x_small;
            }
            nLastView = nView;
        }
        if (nPass == 0) {
            EXPECT_EQ(126, x);      // stopped by the ring
            EXPECT_EQ(HERO_XO_MAX, xo);
            EXPECT_EQ(0, xo_small);
        } else {
            EXPECT_EQ(1, x);
            EXPECT_EQ(0, xo);
            EXPECT_EQ(0, xo_small);
        }
    }
}

TEST_F(Hero, ViewScrollPositionsWalkingRight) {
    relocate_hero(20, 50);      // xo 14: hero 6 cells in
    xo_small = 0;
    // (x, x_small) -> (xo, xo_small) after each step right.
    const int aExpect[][4] = {{20, 1, 14, 0}, {21, 0, 14, 0}, {21, 1, 14, 1},
                              {22, 0, 15, 0}, {22, 1, 15, 1}, {23, 0, 16, 0}};
    for (auto& e : aExpect) {
        ASSERT_EQ(MOVE_OK, move_hero(+1, 0, true));
        EXPECT_EQ(e[0], x);
        EXPECT_EQ(e[1], x_small);
        EXPECT_EQ(e[2], xo) << "at " << x << "." << x_small;
        EXPECT_EQ(e[3], xo_small) << "at " << x << "." << x_small;
    }
}

TEST_F(Hero, ViewFollowsVerticallyWithinRowsFourToSeven) {
    relocate_hero(30, 3);
    for (int i = 0; i < 120; i++) {
        if (move_hero(0, +1, true) != MOVE_OK) break;
        ASSERT_GE(yo, 0);
        ASSERT_LE(yo, HERO_YO_MAX);
        // Where the view is stopped at the top or bottom, the hero may come nearer to its edge
        // than four rows or go beyond seven.
        if (yo > 0 && yo < HERO_YO_MAX) {
            ASSERT_GE(y - yo, 4);
            ASSERT_LE(y - yo, 7);
        }
    }
    EXPECT_EQ(98, y);       // row 99 is the ring
    EXPECT_EQ(HERO_YO_MAX, yo);
    for (int i = 0; i < 120; i++) {
        if (move_hero(0, -1, true) != MOVE_OK) break;
        if (yo > 0 && yo < HERO_YO_MAX) {
            ASSERT_GE(y - yo, 4);
            ASSERT_LE(y - yo, 7);
        }
    }
    EXPECT_EQ(2, y);        // head in row 1, row 0 is the ring
    EXPECT_EQ(0, yo);
}

// Runs a whole jump from open ground and returns the row after each tick.
static std::vector<int> JumpRows(int nTicks) {
    std::vector<int> anRows;
    HeroStartJump();
    // The mode is tested before each tick, so the tick that ends the jump is still recorded and
    // the size of the result is the jump's length. nTicks only caps a jump that never ends.
    for (int i = 0; i < nTicks && hero_mode == 1; i++) {
        HeroUpdateJump();
        anRows.push_back(y);
    }
    return anRows;
}

TEST_F(Hero, JumpTablesGiveTheirProfiles) {
    struct {
        int eMode;
        std::vector<int> anRows;    // feet row after each tick, from row 50
    } aCases[] = {
        {JUMP_NORMAL, {49, 48, 47, 47, 47, 47, 48, 49}},
        {JUMP_BOOTS, {49, 48, 47, 46, 46, 46, 46, 47, 48, 49}},
    };
    for (auto& c : aCases) {
        SCOPED_TRACE(c.eMode);
        DeleteAllThings();
        relocate_hero(30, 50);
        HeroSetJumpMode(c.eMode);
        EXPECT_EQ(c.anRows, JumpRows(20));
        EXPECT_EQ(0, hero_mode);
        EXPECT_TRUE(g_apThings.empty()) << "an unblocked jump makes no dust";
    }
    // The step counts match the number of rows listed above.
    EXPECT_EQ(8, jumpNormal.nSteps);
    EXPECT_EQ(10, jumpBoots.nSteps);
}

TEST_F(Hero, UnknownJumpModeKeepsTheTable) {
    HeroSetJumpMode(JUMP_BOOTS);
    // Neither 2 nor -1 is a known mode, so both calls must leave the boots table chosen.
    // HeroReset() must keep it too.
    HeroSetJumpMode(2);
    HeroSetJumpMode(-1);
    EXPECT_EQ(&jumpBoots, pJumpInfo);
    HeroReset();
    EXPECT_EQ(&jumpBoots, pJumpInfo);
    HeroSetJumpMode(JUMP_NORMAL);
    EXPECT_EQ(&jumpNormal, pJumpInfo);
}

TEST_F(Hero, CeilingStopsAJumpWithDust) {
    struct {
        int nCeilingRow;        // relative to the feet
        int nTicksToStop;
        // With the ceiling at -3 (row 47) the first tick lifts the feet to 49 and the head to 48.
        // The second tick would put the head into the wall, so the jump ends after two ticks at
        // row 49.
        int nTopRow;
    } aCases[] = {{-2, 1, 50}, {-3, 2, 49}, {-4, 3, 48}};
    for (auto& c : aCases) {
        SCOPED_TRACE(c.nCeilingRow);
        m_level.assign(LEVEL_BYTES, 0);
        DeleteAllThings();
        relocate_hero(30, 50);
        Wall(30, 50 + c.nCeilingRow);
        // Starts from a frame other than the expected 1, so the test shows that stopping the jump
        // sets it.
        hero_picoffs = 3;
        std::vector<int> anRows = JumpRows(20);
        ASSERT_EQ((size_t)c.nTicksToStop, anRows.size());
        EXPECT_EQ(c.nTopRow, y);
        EXPECT_EQ(0, hero_mode);
        EXPECT_EQ(1, hero_picoffs);
        ASSERT_EQ(1u, g_apThings.size());
        EXPECT_EQ(TYPE_DUST, g_apThings[0]->GetTypeID());
        // The dust appears in the hero's feet cell at the moment he is stopped.
        EXPECT_EQ(30, g_apThings[0]->m_x);
        EXPECT_EQ(c.nTopRow, g_apThings[0]->m_y);
    }
}

TEST_F(Hero, JumpLandingEarlyOnALedgeStopsWithDust) {
    relocate_hero(30, 50);
    HeroStartJump();
    for (int i = 0; i < 6; i++) HeroUpdateJump();   // up three, hang three
    ASSERT_EQ(47, y);
    // Six ticks leave the feet at 47, and the seventh would sink to 48. The wall placed there now
    // makes that step fail and ends the jump two ticks early.
    Wall(30, 48);       // a ledge appears under the feet
    HeroUpdateJump();
    EXPECT_EQ(47, y);
    EXPECT_EQ(0, hero_mode);
    EXPECT_EQ(1u, g_apThings.size());
}

// After HeroFreeze(5) the hero is still frozen after each of five updates, and the sixth frees
// him. The counter then rests at -1 and does not run further down.
TEST_F(Hero, FreezeLastsForTheGivenTicks) {
    relocate_hero(30, 50);
    HeroFreeze(5);
    // Facing left makes a step right ask for a turn, so a turn that slipped through would show.
    hero_dir = 0;
    for (int nTick = 1; nTick <= 5; nTick++) {
        HeroUpdate();
        ASSERT_TRUE(HeroIsFrozen()) << "tick " << nTick;
        EXPECT_EQ(MOVE_BLOCKED_V, move_hero(+1, 0, true));
        EXPECT_EQ(MOVE_BLOCKED_V, move_hero(0, +1, true));
        EXPECT_EQ(0, hero_dir) << "a frozen hero does not even turn";
    }
    HeroUpdate();
    EXPECT_FALSE(HeroIsFrozen());
    EXPECT_EQ(-1, nFrozenCount);
    HeroUpdate();
    EXPECT_EQ(-1, nFrozenCount);
    // He still faces left, so this first free call only turns him, which also returns MOVE_OK.
    EXPECT_EQ(MOVE_OK, move_hero(+1, 0, true));
    EXPECT_EQ(1, hero_dir);
    HeroFreeze(3);
    HeroUnfreeze();
    EXPECT_FALSE(HeroIsFrozen());
}

TEST_F(Hero, FrozenJumpStepEndsTheJump) {
    relocate_hero(30, 50);
    HeroStartJump();
    HeroFreeze(2);
    // A frozen hero's moves return MOVE_BLOCKED_V, so the jump ends just as it does under a
    // ceiling, dust included.
    HeroUpdateJump();
    EXPECT_EQ(50, y);
    EXPECT_EQ(0, hero_mode);
    EXPECT_EQ(1u, g_apThings.size());
}

TEST_F(Hero, HurtProtectionIsNotExtended) {
    EXPECT_FALSE(HeroIsHurting());
    HeroSetHurting(false);
    EXPECT_EQ(16, nHurtCounter);
    // Any value from 1 to 15 would do: it is still running, yet differs from the 16 a restart
    // gives. Passing false leaves it alone, while true starts again from 16.
    nHurtCounter = 5;
    HeroSetHurting(false);
    EXPECT_EQ(5, nHurtCounter);
    EXPECT_TRUE(HeroIsHurting());
    HeroSetHurting(true);
    EXPECT_EQ(16, nHurtCounter);
}

TEST_F(Hero, ResetClearsTimersAndJump) {
    HeroSetJumpMode(JUMP_BOOTS);
    HeroStartJump();
    // Set by hand to a value other than 0, so that the reset can be seen.
    jump_pos = 4;
    HeroFreeze(9);
    HeroSetHurting(false);
    HeroReset();
    EXPECT_EQ(0, hero_mode);
    EXPECT_EQ(0, jump_pos);
    EXPECT_FALSE(HeroIsFrozen());
    EXPECT_FALSE(HeroIsHurting());
    EXPECT_EQ(&jumpBoots, pJumpInfo);
}

TEST_F(Hero, HeroBoxFromCellAndHalfCell) {
    relocate_hero(10, 6);
    x_small = 1;
    // 10 * 16 + 8 = 168. The top is that of the head row: (6 - 1) * 16 = 80.
    EXPECT_EQ(168, HeroBoxLeft());
    EXPECT_EQ(80, HeroBoxTop());
}

}  // namespace
