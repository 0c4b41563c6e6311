// The level editor, driven through its own loop: moving the view, choosing brushes,
// placing and filling blocks on either layer, the display switches, the set and level
// keys, macros on the number keys, and saving (or not) to the level file.
#include "ed_fixture.h"

#include <filesystem>
#include <map>

using namespace brektest;

namespace {

// Pixel at the centre of detail-view block (bx, by) while the view's corner is (vx, vy).
int ViewX(int bx, int vx = 0) { return LVLED_VIEW_X + (bx - vx) * 16 + 8; }
// Blocks in the detail view are 16 pixels square and the added 8 lands in the middle of one. With
// the view's corner at row 40, block row 50 is the view's row 10, so its centre lies 168 pixels
// below LVLED_VIEW_Y.
int ViewY(int by, int vy = 0) { return LVLED_VIEW_Y + (by - vy) * 16 + 8; }
// Pixel at the centre of palette sprite n.
int PalX(int n) { return (n % 16) * 16 + 8; }
// The palette has 16 sprites to a row: sprite 127 is in row 7, column 15, so its centre is 120
// pixels below LVLED_PALETTE_Y and at x 248.
int PalY(int n) { return LVLED_PALETTE_Y + (n / 16) * 16 + 8; }

// Most tests here hand Run a list of steps, one per frame of the editor's loop, and look at the
// level, the globals and the screen from Check steps placed between the key and mouse steps. The
// brushes, view corner and layer switches are globals, so a test sets the ones it depends on
// before it calls Run.
class LevelEditor : public EditorTest {
protected:
    // Runs the level editor with `script`, then `check` while it still shows, then Escape.
    void Run(EdScript script, std::function<void()> check = nullptr) {
        // The check has to come before the Escape steps: once those have run the editor is closed,
        // and neither its screen nor its edited level is there to look at.
        if (check) script.push_back(Check(std::move(check)));
        for (const SEdStep& step : EscapeDiscarding()) script.push_back(step);
        // EscapeDiscarding is added for each caller, so a test whose script leaves the editor by
        // itself calls RunEditors directly instead of Run.
        RunEditors(SWITCH_LVLED, std::move(script));
    }
    static bool SameBlock(const SLevelBlock& a, const SLevelBlock& b) {
        return a.fg_set == b.fg_set && a.fg_sprite == b.fg_sprite && a.bg_set == b.bg_set && a.bg_sprite == b.bg_sprite;
    }
};

// ---- Moving the detail view ------------------------------------------------------------

TEST_F(LevelEditor, ArrowKeysMoveTheViewTwoBlocksPerTapOnePerHeldFrameAndStayInTheLevel) {
    struct SCase {
        const char* szWhat;
        int nX, nY;
        EdScript script;
        int nWantX, nWantY;
    };
    // The counts follow from the number of steps. A tap is a Down step and an Up step and moves
    // two blocks; Down, two Idles and Up are four steps and move four. Up once and Down twice from
    // row 10 gives 10 - 2 + 2 + 2 = 12. The largest corner is (106, 84), as the view shows 22 by
    // 16 of the 128 by 100 blocks, so a tap from 105 gains one block instead of two.
    const std::vector<SCase> aCases = {
        {"tap right", 0, 0, Tap(SDLK_RIGHT), 2, 0},
        {"tap left", 10, 10, Tap(SDLK_LEFT), 8, 10},
        {"tap up and down", 10, 10, Join({Tap(SDLK_UP), Tap(SDLK_DOWN), Tap(SDLK_DOWN)}), 10, 12},
        {"held three frames", 0, 0, {Down(SDLK_RIGHT), Idle(), Idle(), Up(SDLK_RIGHT)}, 4, 0},
        {"right at the edge", 106, 0, Tap(SDLK_RIGHT), 106, 0},
        {"right next to the edge", 105, 0, Tap(SDLK_RIGHT), 106, 0},
        {"down at the bottom", 0, 84, Tap(SDLK_DOWN), 0, 84},
        {"left at the edge", 0, 30, Tap(SDLK_LEFT), 0, 30},
    };
    // Each case sets the corner itself, because the view position outlives a run and would
    // otherwise carry over from the case before.
    for (const SCase& c : aCases) {
        levelview_x = c.nX;
        levelview_y = c.nY;
        Run(c.script);
        EXPECT_EQ(levelview_x, c.nWantX) << c.szWhat;
        EXPECT_EQ(levelview_y, c.nWantY) << c.szWhat;
        // The direction flags are globals too, so they must be clear once the key has come up and
        // the editor has closed.
        EXPECT_FALSE(bflagleft || bflagright || bflagup || bflagdown) << c.szWhat;
    }
}

// The overview shows a block as 2 by 2 pixels, and the clicked block goes to the middle of the 22
// by 16 view: pixel (200, 150) is block (100, 75), and the corner becomes (100 - 11, 75 - 8) =
// (89, 67). For (255, 199) the same sum gives (116, 91), which is held at the limit (106, 84).
TEST_F(LevelEditor, AltClickOnTheOverviewCentresTheViewThereWithinTheLevel) {
    struct SCase {
        int px, py, nButton;
        int nWantX, nWantY;
    } const aCases[] = {
        {10, 10, LMB, 0, 0},          // block (5, 5): the corner clamps to (0, 0)
        {200, 150, LMB, 89, 67},      // block (100, 75)
        {255, 199, LMB, 106, 84},     // the last block
        {200, 150, RMB, 30, 20},      // the right button does nothing with Alt
    };
    for (const SCase& c : aCases) {
        levelview_x = 30;
        levelview_y = 20;
        // Both buttons get a brush from set 1, so a click that painted by mistake would leave set
        // 1 in a block whose background set is 0.
        sprite0a = sprite1a = 1;
        sprite0b = sprite1b = 2;
        // Alt goes down in a step before the click and comes up in a step after it, so both the
        // press and the release of the button happen with Alt held.
        Run(Join({{Down(SDLK_LALT)}, Click(c.nButton, c.px, c.py), {Up(SDLK_LALT)}}), [&] {
            // With Alt held the overview is not painted.
            EXPECT_EQ(Slot0(c.px / 2, c.py / 2).bg_set, 0);
            EXPECT_FALSE(LVLED_Modified());
        });
        EXPECT_EQ(levelview_x, c.nWantX) << c.px << "," << c.py;
        EXPECT_EQ(levelview_y, c.nWantY) << c.px << "," << c.py;
    }
}

// ---- Brushes and placing -------------------------------------------------------------

TEST_F(LevelEditor, PaletteClicksChooseTheBrushesFromTheCurrentSet) {
    // The left brush is picked from the set the palette starts with and the right one after M has
    // moved on to set 1, which shows that a brush remembers its own set. The extra 7 pixels put
    // the second click on the bottom pixel row of sprite 127, the palette's last row.
    Run(Join({Click(LMB, PalX(9), PalY(9)), Tap(SDLK_m), Click(RMB, PalX(127), PalY(127) + 7)}), [] {
        EXPECT_EQ(TileAt(4, 308), std::make_pair(0, 9));
        EXPECT_EQ(TileAt(24, 308), std::make_pair(1, 127));
    });
    // The a value of a brush is its set and the b value its sprite; 0 belongs to the left button
    // and 1 to the right.
    EXPECT_EQ(sprite0a, 0);
    EXPECT_EQ(sprite0b, 9);
    EXPECT_EQ(sprite1a, 1);
    EXPECT_EQ(sprite1b, 127);
}

TEST_F(LevelEditor, ClickingTheDetailViewWritesTheEditedLayerAndTheOverviewShowsTheBackground) {
    struct SCase {
        bool bFore;
        int nButton;
    } const aCases[] = {{false, LMB}, {true, LMB}, {false, RMB}, {true, RMB}};
    // The four cases cross the two layers with the two buttons. The view's corner is moved to (2,
    // 3), so a click handler that forgot to add the corner would write block (3, 3) instead of (5,
    // 6).
    for (const SCase& c : aCases) {
        bLevelFore = c.bFore;
        sprite0a = 0;
        sprite0b = 9;
        sprite1a = 5;
        sprite1b = 33;
        levelview_x = 2;
        levelview_y = 3;
        const int bx = 5, by = 6;
        // The left brush is sprite 9 of set 0 and the right brush sprite 33 of set 5, so the block
        // that was written tells which button was taken.
        const int nSet = c.nButton == LMB ? 0 : 5, nSprite = c.nButton == LMB ? 9 : 33;
        Run(Click(c.nButton, ViewX(bx, 2), ViewY(by, 3)), [&] {
            const SLevelBlock b = Slot0(bx, by);
            if (c.bFore) {
                EXPECT_EQ(b.fg_set, nSet);
                EXPECT_EQ(b.fg_sprite, nSprite);
                // The layer not being edited must stay empty. Neither part can be negative, so a
                // sum of 0 means that both set and sprite are 0.
                EXPECT_EQ(b.bg_set + b.bg_sprite, 0);
                EXPECT_TRUE(IsSprite(At(bx * 2, by * 2), 0, 0)) << "the overview keeps the background's colour";
            } else {
                EXPECT_EQ(b.bg_set, nSet);
                EXPECT_EQ(b.bg_sprite, nSprite);
                EXPECT_EQ(b.fg_set + b.fg_sprite, 0);
                // Pixel (11, 13) is the lower right one of the block's four overview pixels, while
                // the foreground case looks at the upper left one, (10, 12).
                EXPECT_TRUE(IsSprite(At(bx * 2 + 1, by * 2 + 1), nSet, nSprite));
            }
            // TileAt wants the tile's top left corner, hence the 8 pixels taken off the centre.
            // The detail view shows the written sprite in both layer modes, unlike the overview.
            EXPECT_EQ(TileAt(ViewX(bx, 2) - 8, ViewY(by, 3) - 8), std::make_pair(nSet, nSprite));
            EXPECT_TRUE(LVLED_Modified());
        });
    }
}

TEST_F(LevelEditor, ClickingTheOverviewPaintsItsBlockAndHoldingPaintsAlongTheWay) {
    sprite0a = 1;
    sprite0b = 2;
    sprite1a = 5;
    sprite1b = 4;
    // The pixels halve to blocks: x 20, 22 and 24 are blocks 10, 11 and 12, and y 40 and 41 are
    // both row 20. The right click at (255, 199) hits the last block, (127, 99).
    Run(Join({{Press(LMB, 20, 40)}, {MoveTo(22, 40)}, {MoveTo(24, 41)}, {Release(LMB, 24, 41)},
              Click(RMB, 255, 199)}),
        [] {
            for (int x : {10, 11, 12}) {
                EXPECT_EQ(Slot0(x, 20).bg_set, 1) << x;
                EXPECT_EQ(Slot0(x, 20).bg_sprite, 2) << x;
            }
            // Block 13 is the next one along the row after the stroke's end, so it shows that the
            // stroke stopped at the release.
            EXPECT_EQ(Slot0(13, 20).bg_sprite, 0);
            EXPECT_EQ(Slot0(127, 99).bg_set, 5);
            EXPECT_EQ(Slot0(127, 99).bg_sprite, 4);
        });
}

TEST_F(LevelEditor, ClicksOutsideTheOverviewViewAndPaletteChangeNothing) {
    sprite0a = 1;
    sprite0b = 2;
    // The file is read before the editor opens, so the comparison inside the run is between the
    // level in memory and the bytes on disk, both layers included.
    const std::vector<unsigned char> aBefore = FileBytes("l0.lvl");
    // The points lie just outside the areas that take clicks. The overview covers x 0 to 255, so
    // 256 is the first column beyond it, and 277 and 630 are to the left and right of the detail
    // view.
    Run(Join({Click(LMB, 256, 100), Click(LMB, 277, 100), Click(LMB, 630, 100), Click(LMB, 300, 258),
              Click(LMB, 100, 464), Click(LMB, 639, 479)}),
        [&] {
            EXPECT_FALSE(LVLED_Modified());
            EXPECT_EQ(0, memcmp(g_pLevel, aBefore.data(), LEVEL_BYTES));
        });
    // The brush is checked as well, since a click wrongly taken by the palette would change it
    // without touching the level.
    EXPECT_EQ(sprite0b, 2);
}

// ---- Fill -------------------------------------------------------------------------------

TEST_F(LevelEditor, FFillsTheRunOfEqualBackgroundsInTheRowUnderThePointer) {
    // Row 50 of the level has sprite 7 of set 0 as its background. The two blocks of sprite 8 at 9
    // and 21 cut it into three runs, and the pointer at block 15 is in the middle one, 10 to 20.
    m_file0.Bg(9, 50, 0, 8);
    m_file0.Bg(21, 50, 0, 8);
    m_file0.Fg(15, 50, 1, 1);   // the foreground plays no part
    m_file0.Save("l0.lvl");
    struct SCase {
        const char* szWhere;
        int px, py;
        bool bFore;
    } const aCases[] = {
        {"overview", 30, 100, false},
        {"detail view", ViewX(15), ViewY(50, 40), false},
        {"overview, foreground layer on", 31, 101, true},
    };
    // Run throws the edits away at its end, so each case starts again from the saved file with the
    // middle run unfilled.
    for (const SCase& c : aCases) {
        levelview_x = 0;
        levelview_y = 40;
        bLevelFore = c.bFore;
        sprite0a = 5;
        sprite0b = 11;
        // The three pointer positions are the same block: (30, 100) and (31, 101) halve to (15,
        // 50), and with the view's corner at row 40 the detail view's row 10 is row 50. F works on
        // the background even when the foreground layer is the edited one.
        Run({MoveTo(c.px, c.py), Down(SDLK_f), Up(SDLK_f)}, [&] {
            for (int x = 10; x <= 20; ++x) {
                EXPECT_EQ(Slot0(x, 50).bg_set, 5) << c.szWhere << " x " << x;
                EXPECT_EQ(Slot0(x, 50).bg_sprite, 11) << c.szWhere << " x " << x;
            }
            for (int x : {9, 21}) EXPECT_EQ(Slot0(x, 50).bg_sprite, 8) << c.szWhere << " x " << x;
            // The blocks next to the two borders and at the ends of the row have the same sprite
            // the run had, so they show that the fill stops at the first different block and does
            // not replace by sprite across the row.
            for (int x : {0, 8, 22, 127}) EXPECT_EQ(Slot0(x, 50).bg_sprite, 7) << c.szWhere << " x " << x;
            EXPECT_EQ(Slot0(15, 50).fg_sprite, 1);
            // The rows above and below are empty and must remain so: the fill runs along one row
            // and does not spread up or down.
            for (int x = 0; x < LEVEL_WIDTH; ++x) {
                EXPECT_EQ(Slot0(x, 49).bg_sprite, 0);
                EXPECT_EQ(Slot0(x, 51).bg_sprite, 0);
            }
        });
    }
}

TEST_F(LevelEditor, FillReachesBothEndsOfARowThatIsAllAlike) {
    sprite0a = 1;
    sprite0b = 3;
    // The pointer is on block 127, the right end, so the fill has to walk the full width to the
    // left and stop at block 0 without leaving the row.
    Run({MoveTo(254, 100), Down(SDLK_f), Up(SDLK_f)}, [] {
        // ASSERT ends the lambda at the first wrong block, where EXPECT could report the same
        // failure 128 times.
        for (int x = 0; x < LEVEL_WIDTH; ++x) ASSERT_EQ(Slot0(x, 50).bg_sprite, 3) << x;
    });
}

TEST_F(LevelEditor, FillingWithTheBrushAlreadyThereChangesNothing) {
    // This brush is the background that row 50 already has. The level must not count as modified,
    // or leaving would ask about edits that are none.
    sprite0a = 0;
    sprite0b = 7;
    Run({MoveTo(30, 100), Down(SDLK_f), Idle(), Up(SDLK_f)}, [this] {
        EXPECT_FALSE(LVLED_Modified());
        EXPECT_EQ(0, memcmp(g_pLevel, m_file0.bytes.data(), LEVEL_BYTES));
    });
}

// ---- Layers and display --------------------------------------------------------------

TEST_F(LevelEditor, XTogglesTheForegroundLayerAndZTheBackgroundDisplay) {
    // Block (3, 4) has foreground (1, 9) over an empty background.
    Run(Join({{Check([] {
                  EXPECT_FALSE(bLevelFore);
                  // The strip is 96 by 8 pixels, the room for the 12 characters of 8 pixels that
                  // [FOREGROUND] takes once the layer is on.
                  EXPECT_TRUE(IsBlack(48, 308, 96, 8));
                  EXPECT_EQ(TileAt(ViewX(3) - 8, ViewY(4) - 8), std::make_pair(0, 0)) << "background only";
              })},
              Tap(SDLK_x),
              {Check([] {
                  EXPECT_TRUE(bLevelFore);
                  EXPECT_EQ(TextAt(48, 308, 12), "[FOREGROUND]");
                  EXPECT_EQ(TileAt(ViewX(3) - 8, ViewY(4) - 8), std::make_pair(1, 9));
                  // Block (2, 4) has no foreground, so with both layers shown its background still
                  // comes through.
                  EXPECT_EQ(TileAt(ViewX(2) - 8, ViewY(4) - 8), std::make_pair(0, 0));
              })},
              Tap(SDLK_z),
              {Check([] {
                  EXPECT_FALSE(bShowBack);
                  EXPECT_EQ(TileAt(ViewX(3) - 8, ViewY(4) - 8), std::make_pair(1, 9));
                  // With the background switched off the same block has nothing to draw and goes
                  // black, while block (3, 4) keeps its foreground sprite.
                  EXPECT_TRUE(IsBlack(ViewX(2) - 8, ViewY(4) - 8, 16, 16));
              })},
              Tap(SDLK_x), Tap(SDLK_z)}),
        [] {
            // The second pair of taps must bring both switches back, which also leaves these
            // globals as later tests expect them.
            EXPECT_FALSE(bLevelFore);
            EXPECT_TRUE(bShowBack);
        });
}

TEST_F(LevelEditor, ScreenShowsLevelNameMacrosInstructionsAndTheOverviewGrid) {
    // In this file a macro is a name line, then one line per block with x offset, y offset, set
    // and sprite, then a tilde; the dollar sign ends the file. With one macro in it, keys 2 to 9
    // have nothing to place.
    WriteFile("data/editor/macros.txt", "Stairs\n0 0 0 1\n~\n$\n");
    Run({}, [] {
        // In the expected texts a dot stands for a blank as well as for a real dot. The seventh
        // character here is a blank, which proves that the name ends after six.
        EXPECT_EQ(TextAt(278, 266, 7), "l0.lvl.");
        EXPECT_EQ(TextAt(270, 320, 7), "Macros:");
        EXPECT_EQ(TextAt(270, 41 * 8, 2), "1.");
        EXPECT_EQ(TextAt(286, 41 * 8, 6), "Stairs");
        EXPECT_EQ(TextAt(270, 49 * 8, 2), "9.");
        EXPECT_EQ(TextAt(286, 49 * 8, 4), "none");
        EXPECT_EQ(TextAt(420, 320, 14), "-.Instructions");
        EXPECT_EQ(TextAt(420, 320 + 14 * 8, 3), "---");
        EXPECT_EQ(TextAt(120, 328, 10), "0,set0.tga");
        // Overview: row 50's background colour, the grid's right and bottom lines, the
        // magenta outline of the detail view.
        EXPECT_TRUE(IsSprite(At(60, 101), 0, 7));
        EXPECT_EQ(At(256, 50).rgb, 0x3C3C3Cu);
        EXPECT_EQ(At(100, 200).rgb, 0x3C3C3Cu);
        EXPECT_EQ(At(0, 0).rgb, 0xFF00FFu);
        // The view covers 22 by 16 blocks, 44 by 32 overview pixels, so with its corner at (0, 0)
        // the outline's last pixel is (43, 31), and (44, 32) already shows the plain background.
        EXPECT_EQ(At(43, 31).rgb, 0xFF00FFu);
        EXPECT_TRUE(IsSprite(At(44, 32), 0, 0));
    });
}

TEST_F(LevelEditor, BlocksNamingMissingSetsOrSpritesPastASetShowAsNothing) {
    SLevelFile odd;
    odd.Bg(0, 0, 3, 1);      // set 3 is missing
    odd.Bg(1, 0, 0, 200);    // past the set's 128 sprites
    odd.Fg(2, 0, 4, 4);
    odd.Save("l0.lvl");
    bLevelFore = true;
    Run({}, [] {
        // The first two blocks name a set that is not there and a sprite number beyond the set,
        // and each must draw as black instead of reading data that does not exist.
        EXPECT_TRUE(IsBlack(LVLED_VIEW_X, LVLED_VIEW_Y, 32, 16));
        // In the third block the foreground is the one that cannot be drawn; its background is
        // valid and has to show as if there were no foreground.
        EXPECT_EQ(TileAt(LVLED_VIEW_X + 32, LVLED_VIEW_Y), std::make_pair(0, 0));
        EXPECT_EQ(At(0, 0).rgb, 0xFF00FFu);
        // Pixel (3, 1) belongs to block (1, 0), the one with sprite 200. The lower pixel row is
        // used because the upper one is covered by the view's outline.
        EXPECT_EQ(At(3, 1).rgb, 0u);
    });
}

// ---- Sprite set and level keys ----------------------------------------------------------

TEST_F(LevelEditor, MAndNStepToTheNextExistingSetWrappingAndIgnoreCtrl) {
    struct SCase {
        int nFrom;
        EdScript script;
        int nWant;
    };
    // The sets that exist are 0, 1 and 5, so a step from 1 skips to 5 and a step past either end
    // wraps round. With Ctrl held the same keys switch levels, and the set has to stay.
    const std::vector<SCase> aCases = {
        {0, Tap(SDLK_m), 1},
        {1, Tap(SDLK_m), 5},
        {5, Tap(SDLK_m), 0},
        {0, Tap(SDLK_n), 5},
        {5, Tap(SDLK_n), 1},
        {0, Chord(SDLK_LCTRL, SDLK_m), 0},
        {5, Chord(SDLK_RCTRL, SDLK_n), 5},
    };
    for (const SCase& c : aCases) {
        g_iSpriteset = c.nFrom;
        const int nWant = c.nWant;
        Run(c.script, [nWant] {
            EXPECT_EQ(TileAt(0, LVLED_PALETTE_Y), std::make_pair(nWant, 0));
            // The palette's first and last tiles are both read: column 15 of row 7 is sprite 7 *
            // 16 + 15 = 127, so the redraw went through the whole set.
            EXPECT_EQ(TileAt(15 * 16, LVLED_PALETTE_Y + 7 * 16), std::make_pair(nWant, 127));
        });
        EXPECT_EQ(ED_GetCurrSpriteSet(), c.nWant) << "from " << c.nFrom;
    }
}

TEST_F(LevelEditor, CtrlMAndCtrlNSwitchLevelsButNeverOverUnsavedEdits) {
    sprite0a = 0;
    sprite0b = 7;
    // The order matters: an unedited level may be left at once, the second Ctrl+M finds no further
    // level and does not wrap, the click makes level 1 modified so that Ctrl+N is refused, and
    // after F1 the same Ctrl+N goes through.
    Run(Join({Chord(SDLK_LCTRL, SDLK_m),
              {Check([] {
                  EXPECT_EQ(g_nEditLevel, 1);
                  // Background set 5 in block (0, 0) is how level 1 is told from level 0, which
                  // has 0 there.
                  EXPECT_EQ(Slot0(0, 0).bg_set, 5);
                  EXPECT_EQ(TextAt(278, 266, 6), "l1.lvl");
              })},
              Chord(SDLK_LCTRL, SDLK_m),   // already the last level
              {Check([] { EXPECT_EQ(g_nEditLevel, 1); })},
              Click(LMB, 100, 100),         // an edit of level 1
              Chord(SDLK_LCTRL, SDLK_n),
              {Check([] {
                  EXPECT_EQ(g_nEditLevel, 1);
                  EXPECT_TRUE(LVLED_Modified());
                  EXPECT_EQ(TextAt(LVLED_STATUS_X, LVLED_STATUS_Y, 8), "Unsaved.");
              })},
              Tap(SDLK_F1), Chord(SDLK_LCTRL, SDLK_n)}),
        [] {
            EXPECT_EQ(g_nEditLevel, 0);
            EXPECT_EQ(Slot0(0, 0).bg_set, 0);
            EXPECT_EQ(TextAt(278, 266, 6), "l0.lvl");
        });
    // Overview pixel (100, 100) is block (50, 50), so level 1's file must be its old contents plus
    // that one block in the left brush, sprite 7 of set 0.
    SLevelFile want;
    want.Bg(0, 0, 5, 1);
    want.Bg(50, 50, 0, 7);
    EXPECT_EQ(FileBytes("l1.lvl"), want.bytes);
}

TEST_F(LevelEditor, TheLevelIndexIsClampedIntoTheMissionsList) {
    // The mission has two levels, so the valid indices are 0 and 1: -4 is raised to 0 and 7 is
    // lowered to 1.
    for (const auto& c : {std::make_pair(-4, 0), std::make_pair(1, 1), std::make_pair(7, 1)}) {
        SelectLevel(c.first);
        EXPECT_EQ(g_nEditLevel, c.second) << c.first;
    }
    // LVLED_Init applies the same limits as SelectLevel and also loads the file, so an index of 9
    // ends with level 1 in memory.
    LVLED_Init(9);
    EXPECT_EQ(g_nEditLevel, 1);
    EXPECT_EQ(Slot0(0, 0).bg_set, 5) << "level 1's file is in slot 0";
}

// ---- Macros on the number keys ---------------------------------------------------------

TEST_F(LevelEditor, NumberKeysStampTheirMacroAtTheBlockUnderThePointerOnTheEditedLayer) {
    // Offsets count from the block under the pointer and may be negative: the second macro's block
    // is one row above it, so with the pointer at (20, 12) it lands at (20, 11).
    WriteFile("data/editor/macros.txt", "Pair\n0 0 1 3\n1 0 1 4\n~\nLone\n0 -1 5 6\n~\n$\n");
    // Key 1 is used with the background edited, then X switches to the foreground for key 2. Key 3
    // has no macro and must be ignored, and the last key 1 comes with the pointer at overview
    // block (50, 50).
    Run(Join({{MoveTo(ViewX(10), ViewY(10))}, Tap(SDLK_1), Tap(SDLK_x), {MoveTo(ViewX(20), ViewY(12))},
              Tap(SDLK_2), Tap(SDLK_3), {MoveTo(100, 100)}, Tap(SDLK_1)}),
        [] {
            EXPECT_EQ(Slot0(10, 10).bg_set, 1);
            EXPECT_EQ(Slot0(10, 10).bg_sprite, 3);
            EXPECT_EQ(Slot0(11, 10).bg_sprite, 4);
            EXPECT_EQ(Slot0(20, 11).fg_set, 5);
            EXPECT_EQ(Slot0(20, 11).fg_sprite, 6);
            // The macro went to the foreground, so the background of the same block keeps its
            // empty value.
            EXPECT_EQ(Slot0(20, 11).bg_sprite, 0);
            // Key 1 over the overview does nothing: macros go where the detail view points.
            EXPECT_EQ(Slot0(50, 50).fg_sprite, 0);
            EXPECT_EQ(Slot0(51, 50).fg_sprite, 0);
        });
}

// ---- Saving ----------------------------------------------------------------------------------

TEST_F(LevelEditor, F1WritesTheWholeLevelToItsFile) {
    sprite0a = 5;
    sprite0b = 2;
    Run(Join({Click(LMB, ViewX(1), ViewY(1)), Tap(SDLK_F1)}), [] {
        EXPECT_FALSE(LVLED_Modified());
        EXPECT_EQ(TextAt(LVLED_STATUS_X, LVLED_STATUS_Y, 12), "Saved.l0.lvl");
    });
    // The expected file is the start file plus the one edited block. Comparing whole files catches
    // a save that disturbs any other byte as well.
    SLevelFile want = m_file0;
    want.Bg(1, 1, 5, 2);
    EXPECT_EQ(FileBytes("l0.lvl"), want.bytes);
}

TEST_F(LevelEditor, LeavingWithoutF1LeavesTheFileAndTheGameGetsTheFileBack) {
    sprite0a = 5;
    sprite0b = 2;
    // This check proves that the edit did happen; without it the unchanged file would prove
    // nothing.
    Run(Click(LMB, ViewX(1), ViewY(1)), [] { EXPECT_EQ(Slot0(1, 1).bg_set, 5); });
    EXPECT_EQ(FileBytes("l0.lvl"), m_file0.bytes);
    // The level in memory must exist again after the editor has closed, and memcmp on a null
    // pointer would crash the test program instead of failing the test.
    ASSERT_NE(g_pLevel, nullptr);
    EXPECT_EQ(0, memcmp(g_pLevel, m_file0.bytes.data(), LEVEL_BYTES));
}

TEST_F(LevelEditor, AMissingLevelFileStartsEmptyAndF1CreatesIt) {
    m_asLevels.push_back("fresh.lvl");
    WriteMission();
    // The mission already has two levels, so the name just added has index 2, and the editor opens
    // on the game's current level. WriteMission has to run first, or the new name would not be in
    // the mission's list.
    g_nLevel = 2;
    sprite0a = 1;
    sprite0b = 1;
    Run(Join({{Check([] {
                  EXPECT_TRUE(LVLED_IsNewLevel());
                  EXPECT_EQ(TextAt(LVLED_STATUS_X, LVLED_STATUS_Y, 9), "New.level");
              })},
              Click(LMB, 0, 0), Tap(SDLK_F1)}),
        [] { EXPECT_FALSE(LVLED_IsNewLevel()); });
    // A default SLevelFile has nothing in it, so this also shows that a level without a file
    // starts with empty blocks and not with leftovers of the level before.
    SLevelFile want;
    want.Bg(0, 0, 1, 1);
    EXPECT_EQ(FileBytes("fresh.lvl"), want.bytes);
}

// Levels other than the game's are reached with Ctrl+M, so the game's own level (which
// the shell reloads on leaving) stays a good one.
TEST_F(LevelEditor, AFailedSaveIsReportedAndTheEditsStayUnsaved) {
    m_asLevels.push_back("nodir/fresh.lvl");   // a directory that does not exist
    WriteMission();
    sprite0a = 1;
    // Two Ctrl+M go from level 0 over 1 to 2. The click paints with a set 1 brush, so there is an
    // unsaved edit to lose when F1 fails to write.
    Run(Join({Chord(SDLK_LCTRL, SDLK_m), Chord(SDLK_LCTRL, SDLK_m), Click(LMB, 0, 0), Tap(SDLK_F1)}), [] {
        EXPECT_EQ(g_nEditLevel, 2);
        EXPECT_EQ(TextAt(LVLED_STATUS_X, LVLED_STATUS_Y, 11), "SAVE.FAILED");
        EXPECT_TRUE(LVLED_Modified());
    });
    // The failed save must not create the directory or leave a file there.
    EXPECT_FALSE(FileExists("data/nodir/fresh.lvl"));
}

TEST_F(LevelEditor, AWriteCutShortKeepsTheOldFileAndTheEdits) {
    sprite0a = 5;
    sprite0b = 2;
    {
        // The limit holds until the closing brace, so it is gone before the files are read back. A
        // level takes 128 * 100 blocks of 4 bytes, 51200 bytes, so a write stops long before its
        // end at 100.
        brektest::FileSizeLimit full(100);
        Run(Join({Click(LMB, ViewX(1), ViewY(1)), Tap(SDLK_F1)}), [] {
            EXPECT_EQ(TextAt(LVLED_STATUS_X, LVLED_STATUS_Y, 11), "SAVE.FAILED");
            EXPECT_TRUE(LVLED_Modified());
        });
    }
    // Both the level file and its surroundings count: the old contents must be there in full, and
    // the half-written temporary file must be gone.
    EXPECT_EQ(FileBytes("l0.lvl"), m_file0.bytes);
    EXPECT_FALSE(FileExists("data/l0.lvl.tmp"));
}

// A quit closes the editor at once; edits not saved go beside the level, which stays as
// it was, and nothing is written when there is nothing to keep.
TEST_F(LevelEditor, AQuitKeepsUnsavedEditsBesideTheLevel) {
    struct SCase {
        const char* szWhat;
        EdScript script;
        bool bSaved, bKept;
    };
    // This step makes sure the leave prompt is on the screen when the window is closed, so the
    // second case really quits from within the prompt.
    const SEdStep promptUp = Check([] { EXPECT_STREQ(ED_StatusText(), ED_LEAVE_PROMPT); });
    const std::vector<SCase> aCases = {
        {"edited", Click(LMB, 0, 0), false, true},
        {"asked about leaving", Join({Click(LMB, 0, 0), Tap(SDLK_ESCAPE), {promptUp}}), false, true},
        {"edited and saved", Join({Click(LMB, 0, 0), Tap(SDLK_F1)}), true, false},
        {"only looked at", Tap(SDLK_RIGHT), false, false},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.szWhat);
        // The case that saves rewrites the level file, so both files are put back to their
        // starting state each time. SLevelFile::Save takes a name inside the data folder, while
        // unlink needs the path with the folder.
        m_file0.Save("l0.lvl");
        unlink("data/l0.lvl.unsaved");
        sprite0a = 1;
        sprite0b = 1;
        EdScript script = c.script;
        // Closing the window ends the editor by itself, which is why this script goes to
        // RunEditors without the Escape steps that Run would add.
        script.push_back(CloseWindow());
        RunEditors(SWITCH_LVLED, std::move(script));
        EXPECT_TRUE(vxiQuitRequested());
        SLevelFile edited = m_file0;
        // The one click, on block (0, 0) with sprite 1 of set 1, is the whole edit. These bytes
        // are expected in the level file if it was saved, beside it if it was not, and in neither
        // when nothing was edited.
        edited.Bg(0, 0, 1, 1);
        EXPECT_EQ(FileBytes("l0.lvl"), c.bSaved ? edited.bytes : m_file0.bytes);
        if (c.bKept) {
            EXPECT_EQ(FileBytes("l0.lvl.unsaved"), edited.bytes);
        } else {
            EXPECT_FALSE(FileExists("data/l0.lvl.unsaved"));
        }
        // The quit request stays set after the editor has closed, and the next case would begin
        // with it still pending.
        vxiForgetQuit();
    }
}

TEST_F(LevelEditor, ALevelWithoutAFileNameCannotBeEditedOrSaved) {
    m_asLevels = {"l0.lvl", ""};
    WriteMission();
    sprite0a = 1;
    sprite0b = 1;
    // The click, F1 and F are each tried on the level with the empty name. The brush differs from
    // the empty background, so a paint or fill that got through would show as a modified level.
    Run(Join({Chord(SDLK_LCTRL, SDLK_m), Click(LMB, 0, 0), Tap(SDLK_F1), Tap(SDLK_f)}), [] {
        EXPECT_EQ(g_nEditLevel, 1);
        EXPECT_FALSE(LVLED_Modified());
        EXPECT_EQ(TextAt(278, 266, 15), "(no.level.file)");
        EXPECT_EQ(TextAt(LVLED_STATUS_X, LVLED_STATUS_Y, 8), "No.level");
    });
}

// ---- Leaving with unsaved edits ------------------------------------------------------------

// The prompt holds the editor until it is answered: F1 saves and leaves, Escape again
// drops the edits and leaves, any other key stays (and does nothing else).
TEST_F(LevelEditor, EscapeOrF4OverUnsavedEditsAsksFirst) {
    struct SCase {
        const char* szWhat;
        SDLKey leave, answer;
        bool bSaved;
        bool bToSprites;
    };
    const std::vector<SCase> aCases = {
        {"Escape, Escape", SDLK_ESCAPE, SDLK_ESCAPE, false, false},
        {"Escape, F1", SDLK_ESCAPE, SDLK_F1, true, false},
        {"F4, Escape", SDLK_F4, SDLK_ESCAPE, false, true},
        {"F4, F1", SDLK_F4, SDLK_F1, true, true},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.szWhat);
        // Two of the cases save, so the file is written anew to have block (1, 1) unedited at the
        // start of each.
        m_file0.Save("l0.lvl");
        sprite0a = 5;
        sprite0b = 2;
        // The layer switch is set to a known value, so that the X pressed at the prompt can be
        // seen not to have flipped it.
        bLevelFore = false;
        bool bInSprites = false;
        // The leave key is pressed twice: the first prompt is turned down with X, and the second
        // gets the answer under test. The answer is a Down step without its Up, since with Escape
        // as leave key the editor closes on the press and has no frame left for the release.
        EdScript script = Join({Click(LMB, ViewX(1), ViewY(1)), Tap(c.leave),
                                {Check([] {
                                    EXPECT_EQ(TextAt(LVLED_STATUS_X, LVLED_STATUS_Y, 8), "Unsaved!");
                                    EXPECT_TRUE(LVLED_Modified());
                                })},
                                Tap(SDLK_x),   // stays, and X is not taken as a toggle
                                {Check([] {
                                    EXPECT_TRUE(IsBlack(LVLED_STATUS_X, LVLED_STATUS_Y, 64, 8));
                                    EXPECT_FALSE(bLevelFore);
                                })},
                                Tap(c.leave), {Down(c.answer)}});
        // F4 leads on to the sprite editor, so those cases need more steps: the release of the
        // answer key, a look at the new screen, and an Escape that closes it.
        if (c.bToSprites)
            script = Join({script, {Up(c.answer), Check([&] { bInSprites = TextAt(420, 256, 6) == "Arrows"; }), Escape()}});
        RunEditors(SWITCH_LVLED, script);
        EXPECT_EQ(bInSprites, c.bToSprites);
        // Escape as the answer drops the edit and F1 keeps it, whichever key asked to leave, so
        // the expected file depends on the answer alone.
        SLevelFile want = m_file0;
        if (c.bSaved) want.Bg(1, 1, 5, 2);
        EXPECT_EQ(FileBytes("l0.lvl"), want.bytes);
    }
}

TEST_F(LevelEditor, AFailedSaveAtTheLeavePromptStaysInTheEditor) {
    m_asLevels.push_back("nodir/fresh.lvl");
    WriteMission();
    sprite0a = 1;
    // The editor has to survive the failed save: the check that Run adds after F1 can look at the
    // status line only if the level editor is still the one showing.
    Run(Join({Chord(SDLK_LCTRL, SDLK_m), Chord(SDLK_LCTRL, SDLK_m), Click(LMB, 0, 0), Tap(SDLK_ESCAPE),
              Tap(SDLK_F1)}),
        [] {
            EXPECT_EQ(TextAt(LVLED_STATUS_X, LVLED_STATUS_Y, 11), "SAVE.FAILED");
            EXPECT_TRUE(LVLED_Modified());
        });
}

// ---- Strokes: every press is seen, every cell of a drag is painted -----------------------

TEST_F(LevelEditor, AClickWithinOneFrameAndAFastDragPaintEveryCellOnTheLine) {
    // Puts several events into one step, so that the editor gets them in a single frame. A press
    // and release seen this way leave the button up at the end of the frame, and an editor that
    // looks at the button's state once a frame would miss the click.
    auto Within = [](std::vector<SDL_Event> e) { return SEdStep{std::move(e), nullptr, nullptr}; };
    struct SCase {
        const char* szWhat;
        EdScript script;
        std::vector<std::pair<int, int>> aPainted;
    };
    std::vector<std::pair<int, int>> aRow, aOverviewRow, aDiagonal;
    // The expected cells are those on the straight line between the pointer positions: x 2 to 14
    // is 13 cells. On the overview, pixels 80 to 104 are blocks 40 to 52, 13 as well, and the
    // diagonal from (3, 2) to (9, 8) is 7.
    for (int x = 2; x <= 14; ++x) aRow.push_back({x, 5});
    for (int x = 40; x <= 52; ++x) aOverviewRow.push_back({x, 60});
    for (int i = 0; i <= 6; ++i) aDiagonal.push_back({3 + i, 2 + i});
    const std::vector<SCase> aCases = {
        {"click in one frame, detail view",
         {Within({ButtonEvent(LMB, true, ViewX(7), ViewY(8)), ButtonEvent(LMB, false, ViewX(7), ViewY(8))})},
         {{7, 8}}},
        {"click in one frame, overview", {Within({ButtonEvent(LMB, true, 61, 81), ButtonEvent(LMB, false, 61, 81)})},
         {{30, 40}}},
        {"13 cells in two frames", {Press(LMB, ViewX(2), ViewY(5)), MoveTo(ViewX(14), ViewY(5)), Release(LMB, ViewX(14), ViewY(5))}, aRow},
        {"13 cells in one frame",
         {Within({ButtonEvent(LMB, true, ViewX(2), ViewY(5)), MotionEvent(ViewX(9), ViewY(5)), MotionEvent(ViewX(14), ViewY(5)),
                  ButtonEvent(LMB, false, ViewX(14), ViewY(5))})},
         aRow},
        {"overview drag", {Press(LMB, 80, 120), MoveTo(104, 121), Release(LMB, 104, 121)}, aOverviewRow},
        {"diagonal", {Press(LMB, ViewX(3), ViewY(2)), MoveTo(ViewX(9), ViewY(8)), Release(LMB, ViewX(9), ViewY(8))}, aDiagonal},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.szWhat);
        sprite0a = 1;
        sprite0b = 6;
        Run(c.script, [&] {
            // The level has no background from set 1 before the stroke, so this number counts the
            // painted cells. Together with the check of each expected cell it proves that nothing
            // beside the line was touched.
            int nPainted = 0;
            for (int y = 0; y < LEVEL_HEIGHT; ++y)
                for (int x = 0; x < LEVEL_WIDTH; ++x)
                    if (Slot0(x, y).bg_set == 1) ++nPainted;
            EXPECT_EQ(nPainted, (int)c.aPainted.size());
            for (const auto& b : c.aPainted) EXPECT_EQ(Slot0(b.first, b.second).bg_sprite, 6) << b.first << "," << b.second;
        });
    }
}

TEST_F(LevelEditor, ADragLeavingTheDetailViewForTheOverviewDoesNotJoinTheTwo) {
    sprite0a = 1;
    sprite0b = 6;
    // The pointer goes from block (0, 0) to overview pixel (200, 20), which is block (100, 10). A
    // line joining them would paint at least 101 cells; the count of 2 says that a stroke starts
    // anew when it enters the other map.
    Run({Press(LMB, ViewX(0), ViewY(0)), MoveTo(200, 20), Release(LMB, 200, 20)}, [] {
        EXPECT_EQ(Slot0(0, 0).bg_set, 1);
        EXPECT_EQ(Slot0(100, 10).bg_set, 1);
        int nPainted = 0;
        for (int y = 0; y < LEVEL_HEIGHT; ++y)
            for (int x = 0; x < LEVEL_WIDTH; ++x) nPainted += Slot0(x, y).bg_set == 1;
        EXPECT_EQ(nPainted, 2);
    });
}

// ---- Undo and redo ---------------------------------------------------------------------------

EdScript Undo() { return Chord(SDLK_LCTRL, SDLK_z); }
// Undo holds the left Ctrl and this the right one, so between them the tests cover both keys.
EdScript Redo() { return Chord(SDLK_RCTRL, SDLK_y); }
// Shift must already be down when Z is pressed, or the same key would be an undo.
EdScript ShiftRedo() { return {Down(SDLK_LCTRL), Down(SDLK_LSHIFT), Down(SDLK_z), Up(SDLK_z), Up(SDLK_LSHIFT), Up(SDLK_LCTRL)}; }

// Each action is one step: undo brings back the level as it was before it, redo the
// level as it was after it.
TEST_F(LevelEditor, EveryStrokeFillAndMacroIsOneUndoStep) {
    WriteFile("data/editor/macros.txt", "Pair\n0 0 1 3\n1 0 1 4\n~\n$\n");
    struct SCase {
        const char* szWhat;
        EdScript action, redo;
    };
    // Each action changes or could change the level in several frames or cells: a stroke with two
    // moves, a drag on the overview, F held down, and a macro of two blocks. Each must add exactly
    // one step.
    const std::vector<SCase> aCases = {
        {"stroke over five cells", {Press(LMB, ViewX(1), ViewY(1)), MoveTo(ViewX(3), ViewY(1)), MoveTo(ViewX(5), ViewY(2)), Release(LMB, ViewX(5), ViewY(2))}, Redo()},
        {"right-button stroke on the overview", {Press(RMB, 10, 10), MoveTo(20, 10), Release(RMB, 20, 10)}, ShiftRedo()},
        {"fill held three frames", {MoveTo(30, 100), Down(SDLK_f), Idle(), Idle(), Up(SDLK_f)}, Redo()},
        {"macro", Join({{MoveTo(ViewX(8), ViewY(8))}, Tap(SDLK_1)}), Redo()},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.szWhat);
        sprite0a = 1;
        sprite0b = 6;
        sprite1a = 5;
        sprite1b = 9;
        std::vector<unsigned char> aAfter;
        Run(Join({{Click(LMB, ViewX(20), ViewY(12))},   // an earlier step that stays
                  c.action,
                  {Check([&] {
                      // The level after the action is kept here as a copy, to be compared with the
                      // one that redo brings back.
                      aAfter.assign(g_pLevel, g_pLevel + LEVEL_BYTES);
                      EXPECT_EQ(LVLED_UndoSteps(), 2);
                  })},
                  Undo(),
                  {Check([&] {
                      // After one undo the earlier click at (20, 12) is still there and the action
                      // is gone, so undo took back one step and not the history.
                      SLevelFile want = m_file0;
                      want.Bg(20, 12, 1, 6);
                      EXPECT_EQ(0, memcmp(g_pLevel, want.bytes.data(), LEVEL_BYTES));
                      EXPECT_TRUE(bShowBack) << "Ctrl+Z is no background toggle";
                  })},
                  c.redo,
                  {Check([&] { EXPECT_EQ(0, memcmp(g_pLevel, aAfter.data(), LEVEL_BYTES)); })},
                  Undo(), Undo(),
                  {Check([&] {
                      // Two undos remove the action and the earlier click. With the level equal to
                      // its file again it no longer counts as modified, so the count of edits is
                      // not what decides.
                      EXPECT_EQ(0, memcmp(g_pLevel, m_file0.bytes.data(), LEVEL_BYTES));
                      EXPECT_FALSE(LVLED_Modified());
                  })},
                  Undo(),
                  {Check([] { EXPECT_EQ(TextAt(LVLED_STATUS_X, LVLED_STATUS_Y, 15), "Nothing.to.undo"); })},
                  Tap(SDLK_z)}),
            [] { EXPECT_FALSE(bShowBack) << "Z alone still toggles the background"; });
        // The last Z of the script switched the background off, and the next case expects it to be
        // on after its Ctrl+Z.
        bShowBack = true;
    }
}

TEST_F(LevelEditor, ANewEditDropsTheRedoStepsAndTwoHundredStepsCanBeUndone) {
    sprite0a = 1;
    sprite0b = 6;
    EdScript script;
    // The lambda below captures nothing, and EXPECT_EQ binds its arguments by reference, so the
    // constant needs to be static to be usable there.
    static const int nSteps = 210;
    // Each click within one frame, to keep the run short.
    for (int i = 0; i < nSteps; ++i) {
        // Gives each click a block of its own: the first 128 fill row 1 from left to right and the
        // other 82 go on in row 2. Click 130 is at pixel (4, 4), block (2, 2). Repeating a block
        // would change nothing and might add no step.
        const int x = (i % 128) * 2, y = 2 + (i / 128) * 2;
        script.push_back(SEdStep{{ButtonEvent(LMB, true, x, y), ButtonEvent(LMB, false, x, y)}, nullptr, nullptr});
    }
    script.push_back(Check([] { EXPECT_EQ(LVLED_UndoSteps(), nSteps); }));
    // Ctrl stays down over the whole series, so each Z tap is one undo.
    script.push_back(Down(SDLK_LCTRL));
    for (int i = 0; i < nSteps; ++i) script = Join({script, {Down(SDLK_z), Up(SDLK_z)}});
    script.push_back(Up(SDLK_LCTRL));
    // After the undos the first Redo brings back the oldest click, at block (0, 1). The click at
    // (100, 150) is a new edit, which drops the 209 steps still waiting, so the second Redo has
    // nothing to do.
    script = Join({script, {Check([this] { EXPECT_EQ(0, memcmp(g_pLevel, m_file0.bytes.data(), LEVEL_BYTES)); })},
                   Redo(), Click(LMB, 100, 150), Redo(),
                   {Check([] {
                       EXPECT_EQ(Slot0(0, 1).bg_set, 1) << "the first redo";
                       EXPECT_EQ(Slot0(1, 1).bg_set, 0) << "no redo after a new edit";
                       EXPECT_EQ(TextAt(LVLED_STATUS_X, LVLED_STATUS_Y, 15), "Nothing.to.redo");
                   })},
                   Tap(SDLK_ESCAPE)});
    Run(script);
}

// Edit every way there is, undo all of it, save: the file is the file it was.
TEST_F(LevelEditor, EditThenUndoEverythingThenF1LeavesTheFileByteForByte) {
    WriteFile("data/editor/macros.txt", "Pair\n0 0 1 3\n1 0 1 4\n~\n$\n");
    // The bytes come from disk before the editor starts, so the last line compares the saved file
    // with what was really there and not with a rebuilt level.
    const std::vector<unsigned char> aOriginal = FileBytes("l0.lvl");
    sprite0a = 5;
    sprite0b = 11;
    // These are at most five steps: a stroke, a right click, one macro, a fill and a long stroke
    // on the overview. Key 2 has no macro and adds none. Both layers and both maps are touched.
    EdScript script = Join({{Press(LMB, ViewX(1), ViewY(1)), MoveTo(ViewX(9), ViewY(4)), Release(LMB, ViewX(9), ViewY(4))},
                            Tap(SDLK_x),
                            Click(RMB, ViewX(3), ViewY(4)),           // over the foreground block
                            {MoveTo(ViewX(6), ViewY(6))}, Tap(SDLK_2), Tap(SDLK_1),
                            Tap(SDLK_x),
                            {MoveTo(40, 100), Down(SDLK_f), Up(SDLK_f)},
                            {Press(LMB, 0, 0), MoveTo(255, 199), Release(LMB, 255, 199)}});
    script.push_back(Check([] { EXPECT_TRUE(LVLED_Modified()); }));
    // Eight undos are more than the steps made, so the extra ones also show that an undo with no
    // history does no harm to the level.
    for (int i = 0; i < 8; ++i) script = Join({script, Undo()});
    script = Join({script, {Check([] { EXPECT_FALSE(LVLED_Modified()); })}, Tap(SDLK_F1)});
    Run(script);
    EXPECT_EQ(FileBytes("l0.lvl"), aOriginal);
}

// ---- Selections, copy, cut, paste ------------------------------------------------------------

EdScript Select(int bx0, int by0, int bx1, int by1) {
    // Shift goes down before the press and comes up after the release, so the drag selects instead
    // of painting. The blocks are level blocks while the view's corner is at (0, 0), and the two
    // corners may be given in either order.
    return {Down(SDLK_LSHIFT), Press(LMB, ViewX(bx0), ViewY(by0)), MoveTo(ViewX(bx1), ViewY(by1)),
            Release(LMB, ViewX(bx1), ViewY(by1)), Up(SDLK_LSHIFT)};
}

// A selection copies both layers; pasting puts them at the pointer, in another level
// as well, as one undo step; cut and Backspace empty the selection, one step each.
TEST_F(LevelEditor, SelectionsCopyCutAndPasteBothLayers) {
    // The level already has foreground (1, 9) at block (3, 4). These two blocks add a background
    // and a second foreground, so the 3 by 3 selection holds something on each layer as well as
    // empty cells.
    m_file0.Bg(4, 4, 1, 5);
    m_file0.Fg(4, 5, 5, 7);
    m_file0.Save("l0.lvl");
    sprite0a = 1;
    sprite0b = 6;
    // The arguments are where the selection's top left block, (2, 3), is expected to land. Block
    // (3, 4) is then one across and one down, (4, 4) two across and one down, and (4, 5) two
    // across and two down.
    auto ExpectCopy = [](int x, int y) {
        EXPECT_EQ(Slot0(x + 1, y + 1).fg_sprite, 9) << "fg (3, 4) to " << x + 1 << "," << y + 1;
        EXPECT_EQ(Slot0(x + 2, y + 1).bg_sprite, 5);
        EXPECT_EQ(Slot0(x + 2, y + 2).fg_sprite, 7);
        EXPECT_EQ(Slot0(x + 2, y + 2).fg_set, 5);
        EXPECT_EQ(Slot0(x, y).bg_sprite, 0);
    };
    // The drag runs from bottom right to top left, so the selection has to sort its corners. It is
    // not made again later: the cut and the Backspace work on the same selection after the paste
    // and the undos.
    Run(Join({Select(4, 5, 2, 3),   // from bottom right to top left: blocks 2-4 x 3-5
              {Check([] {
                  EXPECT_EQ(At(LVLED_VIEW_X + 2 * 16, LVLED_VIEW_Y + 3 * 16 + 5).rgb, 0xFFFF00u) << "outline on the view";
                  EXPECT_EQ(At(4, 6).rgb, 0xFFFF00u) << "outline on the overview";
                  // The overview pixel (4, 6) is block (2, 3), the selection's top left. The undo
                  // count of 0 confirms that the drag was not taken for a stroke.
                  EXPECT_EQ(LVLED_UndoSteps(), 0) << "selecting paints nothing";
              })},
              Chord(SDLK_LCTRL, SDLK_c), {MoveTo(ViewX(10), ViewY(10))}, Chord(SDLK_LCTRL, SDLK_v),
              {Check([&] {
                  ExpectCopy(10, 10);
                  EXPECT_EQ(LVLED_UndoSteps(), 1);
              })},
              Chord(SDLK_LCTRL, SDLK_x),
              {Check([&] {
                  // The cut empties both layers of all nine cells, while the paste at (10, 10) is
                  // a step of its own. The two undos that follow take back the cut and then the
                  // paste.
                  for (int y = 3; y <= 5; ++y)
                      for (int x = 2; x <= 4; ++x) EXPECT_TRUE(SameBlock(Slot0(x, y), SLevelBlock{0, 0, 0, 0})) << x << "," << y;
                  EXPECT_FALSE(bLevelFore) << "Ctrl+X is no layer toggle";
              })},
              Chord(SDLK_LCTRL, SDLK_z), Chord(SDLK_LCTRL, SDLK_z),
              {Check([this] { EXPECT_EQ(0, memcmp(g_pLevel, m_file0.bytes.data(), LEVEL_BYTES)); })},
              Tap(SDLK_BACKSPACE),
              {Check([] { EXPECT_EQ(Slot0(4, 4).bg_sprite, 0); })},
              Chord(SDLK_LCTRL, SDLK_z), Chord(SDLK_LCTRL, SDLK_m),
              {MoveTo(40, 60)}, Chord(SDLK_LCTRL, SDLK_v)}),   // level 1, on the overview
        [&] {
            // Undoing the Backspace leaves level 0 unmodified, and without that Ctrl+M would be
            // refused. The copied blocks outlive the change of level, and pointer (40, 60) on the
            // overview puts them at block (20, 30).
            EXPECT_EQ(g_nEditLevel, 1);
            ExpectCopy(20, 30);
        });
}

TEST_F(LevelEditor, CopyCutAndClearWithoutASelectionSaySoAndChangeNothing) {
    // The first Ctrl+C comes before there is a selection. Then one is made and a right click with
    // Shift drops it, so the cut and the Backspace have nothing to work on and must leave the
    // level alone.
    Run(Join({Chord(SDLK_LCTRL, SDLK_c),
              {Check([] { EXPECT_EQ(TextAt(LVLED_STATUS_X, LVLED_STATUS_Y, 12), "No.selection"); })},
              Select(1, 1, 2, 2), {Down(SDLK_LSHIFT), Press(RMB, ViewX(5), ViewY(5)), Release(RMB, ViewX(5), ViewY(5)), Up(SDLK_LSHIFT)},
              Chord(SDLK_LCTRL, SDLK_x), Tap(SDLK_BACKSPACE)}),
        [this] {
            EXPECT_EQ(TextAt(LVLED_STATUS_X, LVLED_STATUS_Y, 12), "No.selection");
            EXPECT_EQ(0, memcmp(g_pLevel, m_file0.bytes.data(), LEVEL_BYTES)) << "Shift + right click paints nothing";
        });
}

// Ctrl+A writes the selection's blocks of the edited layer as a macro the file reads
// back, shows it in the list at once, and its key places it.
TEST_F(LevelEditor, TheSelectionSavedAsAMacroIsListedAtOnceAndPlaces) {
    std::string sMacros;
    // Nine macros fill the first page of the list, one for each number key, so the macro made from
    // the selection is the tenth and opens a second page.
    for (int i = 1; i <= 9; ++i) sMacros += "M" + std::to_string(i) + "\n0 0 0 1\n~\n";
    WriteFile("data/editor/macros.txt", sMacros + "$\n");
    m_file0.Fg(4, 4, 1, 5);
    m_file0.Save("l0.lvl");
    bLevelFore = true;
    // The selection covers blocks (3, 4) to (4, 5), of which the upper two have a foreground. The
    // list turns to the new macro's page by itself, so key 1 now means macro 10, and Page Up goes
    // back to the page that starts with M1.
    Run(Join({Select(3, 4, 4, 5), Chord(SDLK_LCTRL, SDLK_a),
              {Check([] {
                  EXPECT_EQ(TextAt(286, 41 * 8, 14), "l0.3,4.2x2....");
                  EXPECT_EQ(TextAt(270, 320, 11), "Macros:.2/2");
                  EXPECT_EQ(TextAt(LVLED_STATUS_X, LVLED_STATUS_Y, 18), "Saved.as.macro.10,");
              })},
              {MoveTo(ViewX(20), ViewY(10))}, Tap(SDLK_1), Tap(SDLK_PAGEUP)}),
        [] {
            EXPECT_EQ(Slot0(20, 10).fg_sprite, 9);
            EXPECT_EQ(Slot0(21, 10).fg_sprite, 5);
            // The lower row of the selection was empty, and empty blocks are not written to the
            // macro, so placing it leaves that row as it was.
            EXPECT_EQ(Slot0(20, 11).fg_sprite, 0);
            EXPECT_EQ(TextAt(286, 41 * 8, 2), "M1");
        });
    // Reading the file again shows that the macro was stored on disk and not just added to the
    // list in memory.
    ASSERT_TRUE(LoadMacros());
    ASSERT_EQ(g_apMacros.size(), 10u);
    EXPECT_EQ(g_apMacros[9]->szName, "l0 3,4 2x2");
    EXPECT_EQ(g_apMacros[9]->NumBlocks(), 2);
    // The name is made of the level's name without its ending, the selection's corner and its
    // size. The new macro goes in before the closing dollar sign, and the text of the nine others
    // stays as it was.
    EXPECT_EQ(ReadFile("data/editor/macros.txt"), sMacros + "l0 3,4 2x2\n0 0 1 9\n1 0 1 5\n~\n$\n");
}

// ---- Picking, the block read-out and the thing overlay ---------------------------------------

TEST_F(LevelEditor, CtrlClickPicksTheEditedLayersSpriteAsThatButtonsBrush) {
    bLevelFore = true;
    // The order sets up three picks: with the foreground edited the left click takes (1, 9) from
    // block (3, 4) and the right click takes the empty foreground at block (50, 50). After X the
    // same right click finds the background there, sprite 7 of set 0, and replaces the right
    // brush.
    Run(Join({{Down(SDLK_LCTRL)}, Click(LMB, ViewX(3), ViewY(4)), Click(RMB, 100, 100), {Up(SDLK_LCTRL)}, Tap(SDLK_x),
              {Down(SDLK_RCTRL)}, Click(RMB, 100, 100), {Up(SDLK_RCTRL)}}),
        [this] {
            EXPECT_EQ(LVLED_UndoSteps(), 0);
            EXPECT_EQ(0, memcmp(g_pLevel, m_file0.bytes.data(), LEVEL_BYTES)) << "picking paints nothing";
            EXPECT_EQ(TextAt(LVLED_STATUS_X, LVLED_STATUS_Y, 17), "Right.brush:.0:7.");
        });
    EXPECT_EQ(sprite0a, 1);
    EXPECT_EQ(sprite0b, 9);
    EXPECT_EQ(sprite1a, 0) << "row 50's background, picked on the background layer";
    EXPECT_EQ(sprite1b, 7);
}

// Gives some sprites of sets 1 and 5 a type and its extra values, and places them in level 0 on
// both layers, for the tests of the read-out, the overlay and the level check.
class LevelEditorThings : public LevelEditor {
protected:
    // The base has to run first, as it prepares the mission and the level that are changed here.
    // The level is saved at the end because the editor reads it from the file.
    void SetUp() override {
        LevelEditor::SetUp();
        Sprite(1, 9, TYPE_KEY, {{0, 3}});
        Sprite(5, 20, TYPE_TELEPORTER, {{0, 4}});
        // A box names its contents by set and sprite in extras 10 and 11. Here that is the key,
        // sprite 9 of set 1.
        Sprite(5, 21, TYPE_BOX, {{10, 1}, {11, 9}});
        Sprite(5, 22, TYPE_HEROSTART, {});
        Sprite(5, 23, TYPE_TELEPORTER, {{0, 8}});
        m_file0.Fg(10, 10, 5, 20);
        // The two teleporters with id 4 are on different layers, so finding a partner means
        // searching both. The one with id 8 is alone on purpose.
        m_file0.Bg(40, 12, 5, 20);
        m_file0.Fg(6, 6, 5, 21);
        m_file0.Bg(1, 8, 5, 22);
        m_file0.Fg(12, 3, 5, 23);
        m_file0.Save("l0.lvl");
    }
    // Changes the mission's sprite data in memory. Each pair is an index into the sprite's extras
    // and the value to put there; extras not named keep what they had.
    void Sprite(int nSet, int n, int nType, std::vector<std::pair<int, int>> aExtras) {
        CSpriteData* p = m_pMission->GetSpriteData(nSet);
        p->m_anType[n] = nType;
        for (const auto& e : aExtras) p->m_anExtras[n][e.first] = e.second;
    }
};

TEST_F(LevelEditorThings, TheBlockUnderThePointerIsReadOutWithWhatItsThingIsSetUpToDo) {
    struct SCase {
        int px, py;
        std::string sLine1, sLine2, sLine3;
    };
    // An expected line is compared over its own length, so an empty string checks nothing. The
    // second line is indented by the width of the coordinates to put Bg under Fg: four blanks
    // after 3,4 and six after 10,10. Overview pixel (80, 24) is block (40, 12).
    const std::vector<SCase> aCases = {
        {ViewX(3), ViewY(4), "3,4.Fg.1:9.Key", "....Bg.0:0.Nothing", "Key.door.id.3"},
        {ViewX(10), ViewY(10), "10,10.Fg.5:20.Teleporter", "......Bg.0:0.Nothing", "Teleporter.4.to.40,12"},
        {80, 24, "40,12.Fg.0:0.Nothing", "......Bg.5:20.Teleporter", "Teleporter.4.to.10,10"},
        {ViewX(12), ViewY(3), "12,3", "", "Teleporter.8,.no.partner!"},
        {ViewX(6), ViewY(6), "6,6.Fg.5:21.Box", "", "Box.holds.1:9.Key"},
        {ViewX(1), ViewY(8), "1,8", "", "The.hero.starts.here"},
        {30, 101, "15,50.Fg.0:0.Nothing", "......Bg.0:7.Nothing", "...."},
    };
    EdScript script;
    for (const SCase& c : aCases)
        script = Join({script, {MoveTo(c.px, c.py), Check([c] {
                                    EXPECT_EQ(TextAt(LVLED_STATUS_X, LVLED_INFO_Y, (int)c.sLine1.size()), c.sLine1);
                                    EXPECT_EQ(TextAt(LVLED_STATUS_X, LVLED_INFO_Y + 8, (int)c.sLine2.size()), c.sLine2);
                                    EXPECT_EQ(TextAt(LVLED_STATUS_X, LVLED_INFO_Y + 16, (int)c.sLine3.size()), c.sLine3);
                                })}});
    // At (100, 250) the pointer is on neither map, and the three text lines of 8 pixels each must
    // be cleared, not left with the last block's text.
    script = Join({script, {MoveTo(100, 250), Check([] { EXPECT_TRUE(IsBlack(LVLED_STATUS_X, LVLED_INFO_Y, 320, 24)); })}});
    Run(script);
}

TEST_F(LevelEditorThings, TheOverlayMarksThingsOnBothMapsAndJoinsTeleporterPairs) {
    Run(Join({{Check([] { EXPECT_EQ(TileAt(ViewX(3) - 8, ViewY(4) - 8), std::make_pair(0, 0)); })},
              Tap(SDLK_o)}),
        [] {
            // The foreground layer is off in this run, so the marks have to show things from both
            // layers whichever is edited. The labels found here sit in the upper half of the cell
            // for the foreground and in the lower half for the background.
            EXPECT_EQ(TextAt(ViewX(3) - 8, ViewY(4) - 8, 2), "K3") << "key, on the foreground";
            EXPECT_EQ(TextAt(ViewX(1) - 8, ViewY(8), 1), "H") << "hero start, on the background";
            EXPECT_EQ(TextAt(ViewX(10) - 8, ViewY(10) - 8, 2), "T4");
            EXPECT_EQ(At(6, 8).rgb, 0xFFA000u) << "the key on the overview";
            EXPECT_EQ(At(2, 16).rgb, 0x00FF00u) << "the hero start";
            // The pair at blocks (10, 10) and (40, 12) is at about (20, 20) and (80, 24) on the
            // overview, so halfway, at x 50, the line passes near y 22. Looking from 20 to 26
            // keeps the test free of how the line is rounded.
            bool bLine = false;
            for (int y = 20; y <= 26; ++y) bLine = bLine || At(50, y).rgb == 0x00FFFFu;
            EXPECT_TRUE(bLine) << "the line between the teleporters";
            EXPECT_EQ(At(24, 6).rgb, 0x00FFFFu) << "a teleporter with no partner still shows";
        });
}

// ---- The level check ----------------------------------------------------------------------

// Levels that are solid but for a room (x 2-30, y 2-10) with its floor at row 11.
class LevelEditorCheck : public LevelEditorThings {
protected:
    // Sprite numbers in set 5. START is the hero start that the base class has already set up; the
    // other two get their meaning in SetUp.
    enum { WALL = 30, EXIT = 31, START = 22 };
    void SetUp() override {
        LevelEditorThings::SetUp();
        // A wall needs no type of its own: the solid flag alone makes the block stop the hero.
        Sprite(5, WALL, 0, {{SPRITE_EXTRA_FLAGS, SPRITE_FLAG_SOLID}});
        Sprite(5, EXIT, TYPE_EXIT, {});
    }
    // Builds a new level and leaves m_file0 as it is. The walls go on the foreground layer, so a
    // test opens a hole by clearing a foreground block, and a start or exit goes into the free
    // cells.
    static SLevelFile Room() {
        SLevelFile lvl;
        for (int y = 0; y < LEVEL_HEIGHT; ++y)
            for (int x = 0; x < LEVEL_WIDTH; ++x)
                if (x < 2 || x > 30 || y < 2 || y > 10) lvl.Fg(x, y, 5, WALL);
        return lvl;
    }
    static bool Red(int x, int y) { return At(x, y).rgb == 0xFF0000u; }
};

TEST_F(LevelEditorCheck, CListsAndMarksWhatIsWrongWithTheLevelAndCAgainHidesIt) {
    SLevelFile lvl = Room();
    lvl.Bg(4, 10, 5, START);
    lvl.Bg(8, 10, 5, START);
    lvl.Fg(0, 5, 0, 0);     // a hole in the border, out of the hero's reach
    lvl.Save("l0.lvl");
    // Two pixels to a block: (1, 11) halves to (0, 5), the cell of the hole.
    const int nOpenX = 1, nOpenY = 11;      // overview pixel of cell (0, 5)
    Run(Join({{MoveTo(ViewX(4), ViewY(10))},
              Tap(SDLK_c),
              {Check([] {
                  // Three problems take seven lines under the heading. The texts about the starts
                  // and the border are too long for one line and wrap, the missing exit has one,
                  // and each of the two start cells is listed as well.
                  EXPECT_EQ(TextAt(LVLED_STATUS_X, LVLED_STATUS_Y, 17), "Check:.3.problems");
                  EXPECT_EQ(TextAt(0, LVLED_TOOLS_Y, 34), "-.Check:.3.problems.(C.hides).----");
                  const char* const aLines[] = {
                      "the.level.has.2.hero.starts,.not",
                      "..one",
                      "the.level.has.no.exit",
                      "0,5.the.outer.ring.of.blocks.is",
                      "..not.all.solid",
                      "4,10.one.of.the.hero.starts",
                      "8,10.one.of.the.hero.starts",
                  };
                  for (int i = 0; i < 7; ++i)
                      EXPECT_EQ(TextAt(0, LVLED_TOOLS_Y + 8 * (i + 1), (int)strlen(aLines[i])), aLines[i]) << i;
                  // The heading is row 0 and the seven lines are rows 1 to 7, so row 8 is the
                  // first that must be empty.
                  EXPECT_TRUE(IsBlack(0, LVLED_TOOLS_Y + 8 * 8, 270, 8)) << "nothing more";
                  // Marked on the overview (around each cell's box) and on the detail view.
                  EXPECT_TRUE(Red(6, 20) && Red(14, 20) && Red(3, 10)) << "both starts and the hole";
                  EXPECT_TRUE(Red(LVLED_VIEW_X + 4 * 16, LVLED_VIEW_Y + 10 * 16 + 8));
                  EXPECT_TRUE(Red(LVLED_VIEW_X, LVLED_VIEW_Y + 5 * 16 + 8));
                  // Cell (6, 10) is between the two starts, so the marks are per cell and do not
                  // join into one frame.
                  EXPECT_FALSE(Red(LVLED_VIEW_X + 6 * 16, LVLED_VIEW_Y + 10 * 16 + 8)) << "an unmarked cell";
                  EXPECT_EQ(TextAt(LVLED_STATUS_X, LVLED_INFO_Y + 16, 22), "one.of.the.hero.starts");
              })},
              {MoveTo(nOpenX, nOpenY),
               Check([] { EXPECT_EQ(TextAt(LVLED_STATUS_X, LVLED_INFO_Y + 16, 15), "the.outer.ring."); })},
              Tap(SDLK_c),
              {Check([] {
                  // Hiding the check takes away the list, the marks and the problem in the
                  // read-out; the pointer is still on the hole, whose third line is now blank.
                  EXPECT_EQ(TextAt(0, LVLED_TOOLS_Y, 8), "-.More:.");
                  EXPECT_FALSE(Red(6, 20));
                  EXPECT_EQ(TextAt(LVLED_STATUS_X, LVLED_INFO_Y + 16, 4), "....");
              })}}));
}

// The check reads the level as it is in the editor, unsaved edits and all.
TEST_F(LevelEditorCheck, TheCheckJudgesTheEditedLevelAndFindsAnExitOutOfReach) {
    SLevelFile lvl = Room();
    lvl.Bg(4, 10, 5, START);
    lvl.Fg(20, 10, 5, EXIT);
    lvl.Save("l0.lvl");
    // The foreground layer and a wall brush are chosen so that one drag in the script can build a
    // wall.
    bLevelFore = true;
    sprite0a = 5;
    sprite0b = WALL;
    Run(Join({Tap(SDLK_c),
              {Check([] {
                  EXPECT_EQ(TextAt(LVLED_STATUS_X, LVLED_STATUS_Y, 23), "Check:.OK,.the.exit.in.");
                  // Too long for one line with its hint, so the hint goes under it.
                  EXPECT_EQ(TextAt(0, LVLED_TOOLS_Y, 25), "-.Check:.OK,.the.exit.in.");
                  EXPECT_EQ(TextAt(0, LVLED_TOOLS_Y + 8, 34), "(C.hides).------------------------");
                  EXPECT_EQ(TextAt(0, LVLED_TOOLS_Y + 16, 4), "....") << "nothing listed";
              })},
              Tap(SDLK_c),
              // A wall from ceiling to floor between the start and the exit.
              {Press(LMB, ViewX(12), ViewY(2)), MoveTo(ViewX(12), ViewY(10)), Release(LMB, ViewX(12), ViewY(10))},
              Tap(SDLK_c),
              {Check([] {
                  // The wall has not been saved, so finding the exit cut off proves that the check
                  // did not read the file.
                  EXPECT_TRUE(LVLED_Modified());
                  EXPECT_EQ(TextAt(LVLED_STATUS_X, LVLED_STATUS_Y, 16), "Check:.1.problem");
                  EXPECT_EQ(TextAt(0, LVLED_TOOLS_Y + 8, 34), "4,10.no.way.from.the.hero.start.to");
                  EXPECT_EQ(TextAt(0, LVLED_TOOLS_Y + 16, 11), "..an.exit..");
                  EXPECT_TRUE(Red(6, 20)) << "marked at the start";
              })}}));
}

// A door the hero jumps over is told of, but the level is still finishable: a designer
// may mean it.
TEST_F(LevelEditorCheck, ADoorTheHeroCanJumpIsANoteNotAProblem) {
    Sprite(5, 24, TYPE_DOOR, {{0, 3}});
    Sprite(5, 25, TYPE_DOORACTIVATOR, {{0, 3}});
    // The door is two blocks high, at rows 9 and 10, and the room is open above it from row 2. The
    // key and the activator have the same id, 3, so the door can also be opened in the regular
    // way.
    SLevelFile lvl = Room();
    lvl.Bg(4, 10, 5, START);
    lvl.Fg(6, 10, 1, 9);      // the key of door 3
    lvl.Fg(8, 9, 5, 25);
    lvl.Fg(12, 9, 5, 24);
    lvl.Fg(12, 10, 5, 24);
    lvl.Fg(20, 10, 5, EXIT);
    lvl.Save("l0.lvl");
    Run(Tap(SDLK_c), [] {
        EXPECT_EQ(TextAt(LVLED_STATUS_X, LVLED_STATUS_Y, 25), "Check:.finishable,.1.note");
        // The heading is too long to share its line with the hint, which moves to the second line,
        // so the list begins on the third, 16 pixels down.
        EXPECT_EQ(TextAt(0, LVLED_TOOLS_Y + 16, 27), "12,9.skippable:.the.exit.is");
        EXPECT_TRUE(Red(LVLED_VIEW_X + 12 * 16, LVLED_VIEW_Y + 9 * 16 + 8)) << "the door's top cell";
    });
}

// ---- Test play ----------------------------------------------------------------------------

// Every file under the working folder and what it holds, but the log, which may grow.
std::map<std::string, std::string> FilesHere() {
    // Maps each path to the file's contents. Two such maps are equal only if no file was added,
    // removed or changed between them.
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator("."))
        if (e.is_regular_file() && e.path().extension() != ".log") files[e.path().string()] = ReadFile(e.path().string());
    return files;
}

// The room of the check's tests, with a start and an exit on its floor.
class LevelEditorTestPlay : public LevelEditorCheck {
protected:
    // The saved bytes are read after the room has been written, so they are what the file must
    // still hold after a test play. The score and the health get unusual values, which a play that
    // failed to put them back would show.
    void SetUp() override {
        LevelEditorCheck::SetUp();
        SLevelFile lvl = Room();
        lvl.Bg(4, 10, 5, START);
        lvl.Fg(20, 10, 5, EXIT);
        lvl.Save("l0.lvl");
        m_saved = FileBytes("l0.lvl");
        bLevelFore = true;
        sprite0a = 5;
        sprite0b = WALL;
        g_nScore = 4321;
        g_nHealth = 3;
    }
    std::vector<unsigned char> m_saved;
};

TEST_F(LevelEditorTestPlay, TPlaysTheEditsFromThePointerAndEscapeComesBackWithEverythingKept) {
    std::vector<unsigned char> edited;
    std::map<std::string, std::string> filesBefore;
    // The hero is given a real item before the editor opens. Its pointer is compared after the
    // play, so the test can tell the same object from a new one like it.
    CThing* pCarried = g_ThingFactory.Allocate(TYPE_KEY);
    ASSERT_NE(pCarried, nullptr);
    pCarried->SetType(TYPE_KEY);
    pCarried->SetSprite(1, 9);
    ASSERT_TRUE(InvAdd(pCarried));
    // The click puts a wall at block (10, 9) and the tap moves the view by two, so there is an
    // edit, an undo step and a view position that the play could spoil. ViewX(14, 2) allows for
    // the moved view.
    Run(Join({Click(LMB, ViewX(10), ViewY(9)),      // an unsaved wall in the air
              Tap(SDLK_RIGHT),                      // the view two blocks on
              {MoveTo(ViewX(14, 2), ViewY(10)), Check([&] {
                   edited.assign(g_pLevel, g_pLevel + LEVEL_BYTES);
                   // Both snapshots are taken in the last frame before T, so whatever differs
                   // afterwards was done by the test play.
                   filesBefore = FilesHere();
                   EXPECT_EQ(levelview_x, 2);
               })},
              Tap(SDLK_t),
              {Idle(), Idle(), Check([] {
                   // A failed ASSERT here ends just this lambda; the rest of the script still runs
                   // and leaves the play and the editor.
                   ASSERT_TRUE(GameInTestPlay());
                   EXPECT_EQ(x, 14);
                   EXPECT_EQ(y, 10);
                   EXPECT_EQ(Slot0(10, 9).fg_sprite, WALL) << "the play has the edit";
                   EXPECT_EQ(g_nScore, 0);
                   EXPECT_EQ(g_nHealth, 10) << "a level's full health";
                   EXPECT_EQ(InvGetSize(), 0) << "the play starts with empty pockets";
               })},
              Tap(SDLK_F4),
              {Check([] {
                   EXPECT_TRUE(GameInTestPlay());
                   // F4 is the key that opens the sprite editor elsewhere. Inside the play it must
                   // leave the pending switch at the level editor, which is where the play returns
                   // to.
                   EXPECT_EQ(switch_to, SWITCH_LVLED) << "no editor opens inside the play";
               })},
              Tap(SDLK_ESCAPE),
              {Check([&] {
                   EXPECT_FALSE(GameInTestPlay());
                   EXPECT_EQ(0, memcmp(g_pLevel, edited.data(), LEVEL_BYTES)) << "the edits as they were";
                   EXPECT_TRUE(LVLED_Modified());
                   // The one undo step is the wall from before the play. Nothing that happened in
                   // the play may be added to the history or clear it.
                   EXPECT_EQ(LVLED_UndoSteps(), 1);
                   EXPECT_EQ(levelview_x, 2);
                   EXPECT_EQ(g_nScore, 4321);
                   EXPECT_EQ(g_nHealth, 3);
                   EXPECT_EQ(InvGetSize(), 1);
                   EXPECT_EQ(InvGetItem(0), pCarried) << "what the hero carried";
                   EXPECT_EQ(FilesHere(), filesBefore) << "nothing written";
                   EXPECT_EQ(TextAt(LVLED_STATUS_X, LVLED_STATUS_Y, 14), "Test.play.over");
                   EXPECT_EQ(TextAt(LVLED_STATUS_X, LVLED_INFO_Y, 5), "14,10") << "the pointer where it was";
               })},
              Chord(SDLK_LCTRL, SDLK_z),
              {Check([] { EXPECT_EQ(Slot0(10, 9).fg_sprite, 0) << "the undo history goes on"; })}}));
    // Neither the edit nor the play may reach the disk, as F1 was not pressed.
    EXPECT_EQ(FileBytes("l0.lvl"), m_saved);
    // The inventory is global, so the key is taken out again before the next test.
    InvEmpty();
}

// However the play ends, the editor gets its level back; no other level is loaded.
TEST_F(LevelEditorTestPlay, TheLeaveKeyADeathAndAnExitAllEndThePlayInTheEditor) {
    // The play starts with a health of 10, so ten taps of H use it up.
    EdScript tenHits;   // from full health
    for (int i = 0; i < 10; ++i) tenHits = Join({tenHits, Tap(SDLK_h)});
    struct SCase {
        int nCellX;
        EdScript play;
        std::string sStatus;
    };
    // The third case starts with the pointer on column 20, the exit's own cell, so the hero is
    // there at once and Up is enough to use it.
    const SCase aCases[] = {
        {14, Tap(SDLK_t), "Test.play.over"},
        {14, tenHits, "Test.play:.the.hero.died"},
        {20, {Down(SDLK_UP), Idle(), Up(SDLK_UP)}, "Test.play:.the.hero.reached.an.exit"},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.sStatus);
        // No edit is made in these cases, so the level that comes back can be compared directly
        // with the saved file.
        Run(Join({{MoveTo(ViewX(c.nCellX), ViewY(10))},
                  Tap(SDLK_t),
                  {Check([] { ASSERT_TRUE(GameInTestPlay()); })},
                  c.play,
                  {WaitUntil([] { return !GameInTestPlay(); }), Idle(),
                   Check([&] {
                       EXPECT_EQ(TextAt(LVLED_STATUS_X, LVLED_STATUS_Y, (int)c.sStatus.size()), c.sStatus);
                       EXPECT_EQ(0, memcmp(g_pLevel, m_saved.data(), LEVEL_BYTES));
                       EXPECT_EQ(g_nLevel, 0);
                       EXPECT_EQ(g_nScore, 4321);
                   })}}));
    }
    // A death or a finished level in a test play must not leave a saved game or a high score
    // behind.
    EXPECT_FALSE(FileExists("savegame.zapmor"));
    EXPECT_FALSE(FileExists("hiscores.dat"));
}

// ---- Setting blocks directly ---------------------------------------------------------------

TEST_F(LevelEditor, SetLevelIgnoresBlocksOutsideTheLevelAndValuesABlockCannotHold) {
    // The level is loaded without running the editor's loop, so SetLevel can be called directly.
    LVLED_Init(0);
    struct SCase {
        int x, y, nSet, nSprite;
    } const aCases[] = {
        {-1, 0, 1, 1}, {128, 0, 1, 1}, {0, -1, 1, 1}, {0, 100, 1, 1},
        {0, 0, 256, 1}, {0, 0, -1, 1}, {0, 0, 1, 128}, {0, 0, 1, -1},
    };
    for (const SCase& c : aCases)
        for (bool bFore : {false, true}) SetLevel(c.x, c.y, c.nSet, c.nSprite, bFore);
    EXPECT_EQ(0, memcmp(g_pLevel, m_file0.bytes.data(), LEVEL_BYTES));
    EXPECT_FALSE(LVLED_Modified());
    // The largest values allowed, in the last block, must be accepted; otherwise refusing too much
    // would also pass.
    SetLevel(127, 99, 255, 127, true);
    EXPECT_EQ(Slot0(127, 99).fg_set, 255);
    EXPECT_EQ(Slot0(127, 99).fg_sprite, 127);
    // A block takes 4 bytes with the foreground set first, and (127, 99) is the last block, so its
    // set is 4 bytes before the end of the level.
    EXPECT_EQ(g_pLevel[LEVEL_BYTES - 4], 255);
}

}  // namespace
