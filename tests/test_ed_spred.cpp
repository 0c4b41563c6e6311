// The sprite editor, driven through its own loop: types from the type list, extras and
// flag bits with the mouse, choosing sprites and sets, copy and paste, and saving every
// set's attribute file.
#include <climits>
#include <unistd.h>

#include "ed_fixture.h"
#include "ed_spred.h"
#include "vxstring.h"

using namespace brektest;

namespace {

// Scripted mouse and key events are fed to the running sprite editor, and the results are read
// from the mission's sprite data, the pixels on screen and the files on disk. The coordinate
// helpers turn sprite, extra and flag numbers into click positions. Tests seed the current set,
// the current sprite and their attributes before the editor opens, then check edits while it is
// still open, because leaving can discard them. Most go through the fixture's Run, which adds the
// closing steps. Tests about leaving or quitting call RunEditors directly and script their own
// ending.
int PalX(int n) { return (n % 16) * 16 + 8; }
// The palette has 16 sprites to a row, each 16 pixels square, and the + 8 aims at the middle of a
// tile. Sprite 37 is in column 5 of row 2, so its click goes to x = 88 and 40 pixels below the
// palette's top.
int PalY(int n) { return SPRED_PALETTE_Y + (n / 16) * 16 + 8; }
const int EXTRAS_X = 300;
// Lines are 8 pixels high and extra 0 starts at 376, which is text row 47. The + 3 lands inside
// the line: extra 3 gives 376 + 24 + 3 = 403.
int ExtraY(int i) { return 376 + i * 8 + 3; }
int FlagY(int b) { return 408 + b * 8 + 3; }

class SpriteEditor : public EditorTest {
protected:
    // The check goes in after the script but before the closing steps, so it sees the editor's
    // screen and the edits not yet discarded. Whatever a test reads after Run returns is the state
    // after leaving. RunEditors has finished by then, so scripts and checks may capture the test's
    // locals by reference.
    void Run(EdScript script, std::function<void()> check = nullptr) {
        if (check) script.push_back(Check(std::move(check)));
        for (const SEdStep& step : EscapeDiscarding()) script.push_back(step);
        RunEditors(SWITCH_SPRED, std::move(script));
    }
    CSpriteData* Set(int n) { return m_pMission->GetSpriteData(n); }
    // This is a reference into the mission's live data. Writing through it bypasses the editor's
    // own editing, and neither index is checked here.
    int& Extra(int nSet, int nSprite, int i) { return Set(nSet)->m_anExtras[nSprite][i]; }
};

// ---- Type -------------------------------------------------------------------------------

TEST_F(SpriteEditor, ClickingTheTypeListSetsTheTypeMovesTheMarkerAndShowsABoxesContents) {
    g_iSpriteset = 1;
    g_iSprite = 4;
    // For a box, extras 10 and 11 name the set and the sprite of its contents. They are filled in
    // while the type is still 0, so only the click on the type list can bring the contents into
    // view.
    Extra(1, 4, 10) = 5;
    Extra(1, 4, 11) = 17;
    Run(Join({{Check([] {
                  EXPECT_EQ(TextAt(288, 0, 1), ">");
                  EXPECT_TRUE(IsBlack(208, 400, 48, 8)) << "not a box yet";
              })},
              Click(LMB, 300, 120)}),
        [this] {
            EXPECT_EQ(Set(1)->m_anType[4], 15);
            EXPECT_EQ(TextAt(288, 120, 1), ">");
            EXPECT_TRUE(IsBlack(288, 0, 8, 8));
            EXPECT_EQ(TextAt(296, 120, 6), "15.Box");
            EXPECT_EQ(TextAt(208, 400, 4), "Box:");
            EXPECT_EQ(TileAt(240, 400), std::make_pair(5, 17));
            // The palette tile shows the contents over the box from its second row.
            EXPECT_TRUE(IsSprite(At(PalX(4), SPRED_PALETTE_Y), 1, 4));
            EXPECT_TRUE(IsSprite(At(PalX(4), SPRED_PALETTE_Y + 1), 5, 17));
        });
}

TEST_F(SpriteEditor, TheTypeListTakesTheLineUnderTheLeftButtonOnly) {
    // The wanted type is py / 8 rounded down, so 367 gives 45 and 8 * 33 + 7 = 271 gives 33. The
    // first two cases try the x positions 288, in the marker's column, and 424. The right button
    // has to leave the type at 2.
    struct SCase {
        int nButton, px, py, nWant;
    } const aCases[] = {
        {LMB, 288, 0, 0}, {LMB, 424, 7, 0}, {LMB, 350, 367, 45}, {LMB, 296, 8 * 33 + 7, 33}, {RMB, 300, 120, 2},
    };
    for (const SCase& c : aCases) {
        // Seeded anew for each case, with a value that no left click here should produce, so a
        // click without effect shows up.
        Set(0)->m_anType[0] = 2;
        Run(Click(c.nButton, c.px, c.py), [&] { EXPECT_EQ(Set(0)->m_anType[0], c.nWant) << c.px << "," << c.py; });
    }
}

// ---- Extras ----------------------------------------------------------------------------

TEST_F(SpriteEditor, ExtrasStepOncePerClickOrEveryFrameWithCtrlAndNeverGoBelowZero) {
    const int y = ExtraY(0);
    // A step counts once for each frame the button is down with Ctrl held, and the release frame
    // adds nothing: press and two idles take 2 to 5. Without Ctrl only the press counts, however
    // long the button stays down.
    Run(Join({{MoveTo(EXTRAS_X, y)},
              Click(LMB, EXTRAS_X, y),
              {Check([this] { EXPECT_EQ(Extra(0, 0, 0), 0) << "left at 0 stays 0"; })},
              Click(RMB, EXTRAS_X, y),
              {Check([this] { EXPECT_EQ(Extra(0, 0, 0), 1); })},
              {Press(RMB, EXTRAS_X, y), Idle(), Idle(), Idle(), Release(RMB, EXTRAS_X, y)},
              {Check([this] { EXPECT_EQ(Extra(0, 0, 0), 2) << "held without Ctrl: once"; })},
              {Down(SDLK_LCTRL), Press(RMB, EXTRAS_X, y), Idle(), Idle(), Release(RMB, EXTRAS_X, y)},
              {Check([this] { EXPECT_EQ(Extra(0, 0, 0), 5) << "held with Ctrl: every frame"; })},
              {Up(SDLK_LCTRL), Press(LMB, EXTRAS_X, y), Idle(), Idle(), Release(LMB, EXTRAS_X, y)},
              {Check([this] { EXPECT_EQ(Extra(0, 0, 0), 4) << "left held without Ctrl: once"; })},
              {Down(SDLK_LCTRL)},
              {Press(LMB, EXTRAS_X, y)}, {Idle()}, {Idle()}, {Idle()}, {Idle()}, {Idle()},
              {Release(LMB, EXTRAS_X, y), Up(SDLK_LCTRL)}}),
        [this] {
            // Six frames of Ctrl and the left button start from 4, so the value reaches 0 after
            // four and must stay there for the other two.
            EXPECT_EQ(Extra(0, 0, 0), 0);
            EXPECT_EQ(TextAt(296, 376, 9), ".0:[...0]");
        });
}

TEST_F(SpriteEditor, EachExtraLineStepsItsOwnExtraAndShowsIt) {
    // Different seeds make a click that steps the wrong line visible.
    for (int i = 0; i < SPRITE_EXTRAS; ++i) Extra(0, 0, i) = 10 * i;
    EdScript script;
    for (int i = 0; i < SPRITE_EXTRAS; ++i) {
        // Even lines are right-clicked at x = 296, the first pixel of the read-out. Odd lines are
        // left-clicked at x = 367, the last pixel of its nine 8-pixel characters, and on the
        // line's bottom pixel row, 3 + 4 = 7. Together they cover the edges of the clickable area.
        const EdScript c = Click(i % 2 ? LMB : RMB, 296 + 71 * (i % 2), ExtraY(i) + (i % 2) * 4);
        script.insert(script.end(), c.begin(), c.end());
    }
    Run(script, [this] {
        for (int i = 0; i < SPRITE_EXTRAS; ++i) {
            // Right clicks add one and left clicks take one away: extra 3 goes from 30 to 29,
            // extra 4 from 40 to 41.
            const int nWant = i == 0 ? 1 : 10 * i + (i % 2 ? -1 : 1);
            EXPECT_EQ(Extra(0, 0, i), nWant) << i;
            char szLine[16];
            snprintf(szLine, sizeof szLine, "%2d:[%4d]", i, nWant);
            std::string sWant = szLine;
            // TextAt gives a dot for a blank cell, so the padding from the format has to be turned
            // into dots before comparing.
            for (char& ch : sWant) ch = ch == ' ' ? '.' : ch;
            EXPECT_EQ(TextAt(296, (i + 47) * 8, 9), sWant);
        }
    });
}

TEST_F(SpriteEditor, AnExtraAtTheLargestIntDoesNotWrapAround) {
    // Adding one to this value would overflow a signed int, which is undefined in C++, so the step
    // has to be refused rather than corrected afterwards.
    Extra(0, 0, 3) = INT_MAX;
    Run(Click(RMB, EXTRAS_X, ExtraY(3)));
    EXPECT_EQ(Extra(0, 0, 3), INT_MAX);
}

// ---- Flags -----------------------------------------------------------------------------

TEST_F(SpriteEditor, FlagLinesSetAndClearTheBitsOfExtra4AndShowThem) {
    auto FlagLine = [](int b) { return TextAt(0, 408 + b * 8, 3); };
    // A clear flag shows character 255 between the brackets, not a space, so it reads back as that
    // code and not as a dot.
    const std::string sSet = "[X]", sClear = std::string("[") + (char)255 + "]";
    Run(Join({Click(LMB, 10, FlagY(0)),
              {Check([&] {
                  EXPECT_EQ(Extra(0, 0, 4), 1);
                  EXPECT_EQ(FlagLine(0), sSet);
                  EXPECT_EQ(TextAt(32, 408, 5), "solid");
                  for (int b = 1; b < 5; ++b) EXPECT_EQ(FlagLine(b), sClear) << b;
              })},
              Click(LMB, 79, FlagY(4)), Click(LMB, 0, FlagY(2)), Click(RMB, 40, FlagY(0)),
              {Check([&] {
                  EXPECT_EQ(Extra(0, 0, 4), 4 | 16);
                  EXPECT_EQ(FlagLine(0), sClear);
                  EXPECT_EQ(FlagLine(2), sSet);
                  EXPECT_EQ(FlagLine(4), sSet);
                  EXPECT_EQ(TextAt(32, 408 + 4 * 8, 10), "persistent");
              })},
              // Extra 4 stepped on the extras lines: the flag lines follow.
              Click(RMB, EXTRAS_X, ExtraY(4))}),
        [&] {
            // One step up from 20 is 21, which turns bit 0 back on, so the first flag line must
            // show its X again although it was not clicked.
            EXPECT_EQ(Extra(0, 0, 4), 21);
            EXPECT_EQ(FlagLine(0), sSet);
            EXPECT_EQ(TextAt(296, 51 * 8, 9), ".4:[..21]");
        });
}

// ---- Choosing sprites and sets -----------------------------------------------------------

TEST_F(SpriteEditor, ArrowKeysStepTheCurrentSpriteAcrossRowsAndAroundTheSet) {
    // Left and right move by 1, up and down by 16, all modulo the 128 sprites of a set: 3 - 16 =
    // -13 becomes 115, and 120 + 16 = 136 becomes 8.
    struct SCase {
        int nFrom;
        SDLKey key;
        int nWant;
    } const aCases[] = {
        {127, SDLK_RIGHT, 0}, {3, SDLK_UP, 115}, {0, SDLK_LEFT, 127}, {120, SDLK_DOWN, 8},
        {15, SDLK_RIGHT, 16}, {16, SDLK_LEFT, 15}, {40, SDLK_DOWN, 56},
    };
    for (const SCase& c : aCases) {
        g_iSprite = c.nFrom;
        Run(Tap(c.key));
        // The current sprite outlives the editor, so it can be read after Run has closed it.
        EXPECT_EQ(ED_GetCurrSprite(), c.nWant) << c.nFrom;
    }
    // Held, the selection moves a sprite every frame.
    g_iSprite = 0;
    Run({Down(SDLK_RIGHT), Idle(), Idle(), Up(SDLK_RIGHT)});
    // The key is down for three frames, its own and two idles. The frame with the release does not
    // move the selection.
    EXPECT_EQ(ED_GetCurrSprite(), 3);
}

TEST_F(SpriteEditor, ClickingThePaletteChoosesASpriteAndItsReadouts) {
    g_iSpriteset = 5;
    Set(5)->m_anType[37] = 7;
    Extra(5, 37, 2) = 99;
    // This flag has its line at bit 2, which is where the X is looked for below.
    Extra(5, 37, 4) = SPRITE_FLAG_FALLS;
    Run(Click(RMB, PalX(37), PalY(37)), [] {
        EXPECT_EQ(ED_GetCurrSprite(), 37);
        // Sprite 37 is in column 5 and row 2: the two V's stand above the column, and the two
        // arrows beside the row's upper and lower half.
        EXPECT_EQ(TextAt(5 * 16, 264, 2), "VV");
        EXPECT_EQ(TextAt(256, SPRED_PALETTE_Y + 2 * 16, 1), "<");
        EXPECT_EQ(TextAt(256, SPRED_PALETTE_Y + 2 * 16 + 8, 1), "<");
        EXPECT_EQ(TextAt(0, 472, 3), ".37");
        EXPECT_EQ(TextAt(288, 7 * 8, 1), ">");
        EXPECT_EQ(TextAt(296, 49 * 8, 9), ".2:[..99]");
        EXPECT_EQ(TextAt(0, 408 + 2 * 8, 3), "[X]");
        EXPECT_EQ(TextAt(120, 264, 10), "5,set5.tga");
    });
}

// The mission has sets 0, 1 and 5 only. M from 1 therefore skips 2 to 4, M from 5 wraps to 0, and
// N takes the same ring backwards.
TEST_F(SpriteEditor, MAndNStepToTheNearestExistingSetEitherWay) {
    struct SCase {
        int nFrom;
        SDLKey key;
        int nWant;
    } const aCases[] = {
        {0, SDLK_m, 1}, {1, SDLK_m, 5}, {5, SDLK_m, 0}, {0, SDLK_n, 5}, {5, SDLK_n, 1},
    };
    for (const SCase& c : aCases) {
        g_iSpriteset = c.nFrom;
        const int nWant = c.nWant;
        // The palette's first tile is read as a pair of set and sprite, which shows that the
        // palette was redrawn for the new set and not just the number changed.
        Run(Tap(c.key), [nWant] { EXPECT_EQ(TileAt(0, SPRED_PALETTE_Y), std::make_pair(nWant, 0)); });
        EXPECT_EQ(ED_GetCurrSpriteSet(), c.nWant) << c.nFrom;
    }
}

TEST_F(SpriteEditor, CCopiesTheCurrentSpritesAttributesAndPGivesThemToAnother) {
    Set(0)->m_anType[2] = 15;
    for (int i = 0; i < SPRITE_EXTRAS; ++i) Extra(0, 2, i) = i + 1;
    // The target's trailing value differs from the source's, so the test can tell that pasting
    // leaves it alone.
    Set(0)->m_anTrailing[9] = 66;
    g_iSprite = 2;
    Run(Join({Tap(SDLK_c), {Check([this] { Extra(0, 2, 0) = 50; })},   // later edits don't leak in
              Click(LMB, PalX(9), PalY(9)), Tap(SDLK_p)}),
        [this] {
            EXPECT_EQ(TextAt(288, 15 * 8, 1), ">");
            EXPECT_EQ(TextAt(SPRED_STATUS_X, SPRED_STATUS_Y, 10), "Attributes");
            EXPECT_EQ(Set(0)->m_anType[9], 15);
            // The paste gives the 1 that extra 0 held when C was pressed, not the 50 written to
            // the source afterwards.
            EXPECT_EQ(Extra(0, 9, 0), 1);
            for (int i = 1; i < SPRITE_EXTRAS; ++i) EXPECT_EQ(Extra(0, 9, i), i + 1) << i;
            EXPECT_EQ(Set(0)->m_anTrailing[9], 66);
            EXPECT_EQ(Extra(0, 2, 0), 50);
        });
}

// ---- Saving ------------------------------------------------------------------------------------

TEST_F(SpriteEditor, F1WritesEverySetsAttributeFileWithTheEditedValues) {
    // With the old files gone, finding one later proves that F1 wrote it, also for the sets that
    // were not edited.
    for (int n : ED_SETS) unlink(("data/set" + std::to_string(n) + ".dat").c_str());
    g_iSpriteset = 5;
    g_iSprite = 3;
    // The clicks pick type 98 / 8 = 12, raise extra 7 to 1 and set flag bit 1, all on sprite 3 of
    // set 5.
    Run(Join({Click(LMB, 300, 8 * 12 + 2), Click(RMB, EXTRAS_X, ExtraY(7)), Click(LMB, 5, FlagY(1)),
              Tap(SDLK_F1)}),
        [] { EXPECT_EQ(TextAt(SPRED_STATUS_X, SPRED_STATUS_Y, 17), "Sprite.sets.saved"); });
    for (int n : ED_SETS) {
        const std::string sFile = "data/set" + std::to_string(n) + ".dat";
        ASSERT_TRUE(FileExists(sFile)) << sFile;
        // Loading into a fresh object checks the bytes on disk rather than the mission's memory.
        // LoadData returns 0 on success.
        CSpriteData back;
        ASSERT_EQ(back.LoadData(sFile.c_str()), 0) << sFile;
        for (int s = 0; s < SPRITES_PER_SET; ++s) {
            const bool bEdited = n == 5 && s == 3;
            EXPECT_EQ(back.m_anType[s], bEdited ? 12 : 0) << n << "/" << s;
            for (int i = 0; i < SPRITE_EXTRAS; ++i) {
                // Only the edited sprite may hold anything: 1 in extra 7 and the animated bit in
                // extra 4. Each other value in the three files has to be 0.
                const int nWant = !bEdited ? 0 : i == 7 ? 1 : i == 4 ? SPRITE_FLAG_ANIMATED : 0;
                EXPECT_EQ(back.m_anExtras[s][i], nWant) << n << "/" << s << " extra " << i;
            }
        }
    }
}

TEST_F(SpriteEditor, AFailedSaveIsReported) {
    delete[] Set(1)->m_szDataFile;
    // The name is a heap buffer released with delete[], so its replacement is a heap copy as well,
    // not a literal. The new path points into a directory this test never creates, which makes the
    // save fail.
    Set(1)->m_szDataFile = vxStrDup("nodir/set1.dat");
    Run(Tap(SDLK_F1), [] { EXPECT_EQ(TextAt(SPRED_STATUS_X, SPRED_STATUS_Y, 11), "SAVE.FAILED"); });
    EXPECT_FALSE(FileExists("data/nodir/set1.dat"));
}

// Escape or F5 over unsaved attribute edits asks first: F1 saves and leaves, Escape
// again puts the attributes back as the files hold them and leaves, another key stays.
TEST_F(SpriteEditor, LeavingOverUnsavedEditsAsksFirst) {
    struct SCase {
        const char* szWhat;
        SDLKey leave, answer;
        bool bSaved, bToLevels;
    };
    const SCase aCases[] = {
        {"Escape, Escape", SDLK_ESCAPE, SDLK_ESCAPE, false, false},
        {"Escape, F1", SDLK_ESCAPE, SDLK_F1, true, false},
        {"F5, Escape", SDLK_F5, SDLK_ESCAPE, false, true},
        {"F5, F1", SDLK_F5, SDLK_F1, true, true},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.szWhat);
        // The cases that save leave type 12 in the file and in memory, so both are reset before
        // the next one.
        WriteFile("data/set0.dat", AttributeFile({}));
        Set(0)->m_anType[0] = 0;
        g_iSpriteset = g_iSprite = 0;
        bool bInLevels = false;
        // The leave key is pressed twice: M answers the first prompt and only dismisses it, and
        // the second prompt gets the case's answer. That answer is only pressed down here, since
        // without a switch to the levels the editor closes on it and polls no further steps.
        EdScript script = Join({Click(LMB, 300, 8 * 12 + 2), Tap(c.leave),
                                {Check([] { EXPECT_EQ(TextAt(SPRED_STATUS_X, SPRED_STATUS_Y, 8), "Unsaved!"); })},
                                Tap(SDLK_m),   // stays; M does not change the set
                                {Check([this] {
                                    // The eight characters of the prompt take 64 pixels, all of
                                    // which must be black again once it is dismissed.
                                    EXPECT_TRUE(IsBlack(SPRED_STATUS_X, SPRED_STATUS_Y, 64, 8));
                                    EXPECT_EQ(ED_GetCurrSpriteSet(), 0);
                                    EXPECT_EQ(Set(0)->m_anType[0], 12);
                                    EXPECT_TRUE(SPRED_Modified());
                                })},
                                Tap(c.leave), {Down(c.answer)}});
        // After F5 the level editor takes over the same script, so it needs the key's release, a
        // look at text only it shows, and its own Escape.
        if (c.bToLevels)
            script = Join({script, {Up(c.answer), Check([&] { bInLevels = TextAt(270, 320, 7) == "Macros:"; }), Escape()}});
        RunEditors(SWITCH_SPRED, script);
        EXPECT_EQ(bInLevels, c.bToLevels);
        EXPECT_EQ(Set(0)->m_anType[0], c.bSaved ? 12 : 0);
        CSpriteData back;
        ASSERT_EQ(back.LoadData("data/set0.dat"), 0);
        EXPECT_EQ(back.m_anType[0], c.bSaved ? 12 : 0);
    }
}

// Each change of a sprite's attributes is one step, a held Ctrl-click as well; undoing
// one brings its sprite back into view.
TEST_F(SpriteEditor, AttributeChangesUndoAndRedoOneAtATime) {
    const EdScript undo = Chord(SDLK_LCTRL, SDLK_z), redo = Chord(SDLK_LCTRL, SDLK_y);
    g_iSprite = 3;
    const int y = ExtraY(2);
    // This makes four undo steps: the type and the held click on sprite 3, the flag on sprite 9,
    // and the paste on sprite 20. Choosing a sprite and copying add none. Undo is expected to take
    // them back in reverse order and to select each one's sprite.
    Run(Join({Click(LMB, 300, 8 * 15 + 2),                                   // sprite 3: type 15
              {Down(SDLK_LCTRL), Press(RMB, EXTRAS_X, y), Idle(), Idle(), Release(RMB, EXTRAS_X, y), Up(SDLK_LCTRL)},
              Click(LMB, PalX(9), PalY(9)), Click(LMB, 5, FlagY(0)),          // sprite 9: solid
              Tap(SDLK_c), Click(LMB, PalX(20), PalY(20)), Tap(SDLK_p),       // sprite 20 as 9
              {Check([this] {
                  EXPECT_EQ(Extra(0, 3, 2), 3);
                  EXPECT_EQ(Extra(0, 20, SPRITE_EXTRA_FLAGS), 1);
              })},
              undo,
              {Check([this] {
                  EXPECT_EQ(Extra(0, 20, SPRITE_EXTRA_FLAGS), 0);
                  EXPECT_EQ(ED_GetCurrSprite(), 20);
              })},
              undo,
              {Check([this] {
                  EXPECT_EQ(Extra(0, 9, SPRITE_EXTRA_FLAGS), 0);
                  EXPECT_EQ(ED_GetCurrSprite(), 9);
              })},
              undo,
              {Check([this] {
                  EXPECT_EQ(Extra(0, 3, 2), 0) << "the whole held click at once";
                  EXPECT_EQ(Set(0)->m_anType[3], 15);
                  EXPECT_EQ(ED_GetCurrSprite(), 3);
                  EXPECT_EQ(TextAt(296, (2 + 47) * 8, 9), ".2:[...0]");
              })},
              undo, undo,
              {Check([this] {
                  // The first of the two undos takes back the type. The second finds nothing left
                  // and only reports it, and with all edits undone the sets no longer count as
                  // modified.
                  EXPECT_EQ(Set(0)->m_anType[3], 0);
                  EXPECT_FALSE(SPRED_Modified());
                  EXPECT_EQ(TextAt(SPRED_STATUS_X, SPRED_STATUS_Y, 15), "Nothing.to.undo");
              })},
              redo, redo,
              {Check([this] {
                  // Two redos bring back the two oldest steps, oldest first, so the flag on sprite
                  // 9 stays undone.
                  EXPECT_EQ(Set(0)->m_anType[3], 15);
                  EXPECT_EQ(Extra(0, 3, 2), 3);
                  EXPECT_EQ(Extra(0, 9, SPRITE_EXTRA_FLAGS), 0);
              })}}));
}

// ---- Typing values and what the extras mean -----------------------------------------------

TEST_F(SpriteEditor, DigitsAndEnterTypeAValueForTheExtraUnderThePointer) {
    const EdScript undo = Chord(SDLK_LCTRL, SDLK_z);
    // Digits collect in the line under the pointer until Enter stores them as one step. On extra
    // 7, Backspace drops the 8, so 9, 8, Backspace, 7 gives 97.
    Run(Join({{MoveTo(EXTRAS_X, ExtraY(3))}, Tap(SDLK_1), Tap(SDLK_2),
              {Check([this] {
                  EXPECT_EQ(TextAt(296, (3 + 47) * 8, 7), ".3:[12_");
                  EXPECT_EQ(Extra(0, 0, 3), 0) << "nothing is stored before Enter";
              })},
              Tap(SDLK_5), Tap(SDLK_RETURN),
              {Check([this] { EXPECT_EQ(Extra(0, 0, 3), 125); })},
              undo,
              {Check([this] { EXPECT_EQ(Extra(0, 0, 3), 0) << "one undo step"; })},
              {MoveTo(EXTRAS_X, ExtraY(7))}, Tap(SDLK_9), Tap(SDLK_8), Tap(SDLK_BACKSPACE), Tap(SDLK_7), Tap(SDLK_RETURN),
              {MoveTo(EXTRAS_X, ExtraY(8))}, Tap(SDLK_4), Tap(SDLK_ESCAPE),   // dropped; the editor stays
              {MoveTo(100, 100)}, Tap(SDLK_6)}),
        [this] {
            EXPECT_EQ(Extra(0, 0, 7), 97);
            EXPECT_EQ(Extra(0, 0, 8), 0);
            EXPECT_EQ(TextAt(SPRED_STATUS_X, SPRED_STATUS_Y, 16), "Point.at.an.extr");
            // Only extra 7 may differ from 0: the 125 was undone, the 4 was dropped with Escape,
            // and the 6 was typed with no extra under the pointer.
            for (int i = 0; i < SPRITE_EXTRAS; ++i) EXPECT_EQ(Extra(0, 0, i), i == 7 ? 97 : 0) << i;
        });
}

TEST_F(SpriteEditor, EachExtraIsLabelledWithWhatItMeansForTheType) {
    Set(0)->m_anType[0] = TYPE_KEY;
    Run(Join({{Check([] {
                  EXPECT_EQ(TextAt(376, 47 * 8, 7), "door.id");
                  EXPECT_EQ(TextAt(376, 51 * 8, 5), "flags");
                  EXPECT_TRUE(IsBlack(376, 48 * 8, 200, 24)) << "a key reads nothing from extras 1-3";
              })},
              Click(LMB, 300, 8 * TYPE_BOX + 2)}),
        [] {
            // Extra 0 has a label for a key but none for a box, so changing the type must also
            // erase the old text.
            EXPECT_TRUE(IsBlack(376, 47 * 8, 200, 8));
            EXPECT_EQ(TextAt(376, 57 * 8, 13), "contents:.set");
            EXPECT_EQ(TextAt(376, 58 * 8, 16), "contents:.sprite");
        });
}

TEST_F(SpriteEditor, AWriteCutShortKeepsEveryOldFile) {
    std::vector<std::string> asOld;
    for (int n : ED_SETS) asOld.push_back(ReadFile("data/set" + std::to_string(n) + ".dat"));
    // Set 0 now differs from its file, so a write that got through would show in the comparison.
    Set(0)->m_anType[0] = 3;
    {
        // The limit has a block of its own, so the object is destroyed before the files are read
        // back and compared.
        brektest::FileSizeLimit full(100);
        Run(Tap(SDLK_F1), [] { EXPECT_EQ(TextAt(SPRED_STATUS_X, SPRED_STATUS_Y, 11), "SAVE.FAILED"); });
    }
    size_t i = 0;
    for (int n : ED_SETS) {
        const std::string sFile = "data/set" + std::to_string(n) + ".dat";
        // The old contents were collected in the order of ED_SETS, so the index has to advance
        // once per set in this loop as well.
        EXPECT_EQ(asOld[i++], ReadFile(sFile)) << sFile;
        EXPECT_FALSE(FileExists(sFile + ".tmp")) << sFile;
    }
}

// A quit closes the editor at once, also while it asks about unsaved edits: every set
// edited and not saved goes beside its attribute file, and the files stay as they were.
TEST_F(SpriteEditor, AQuitKeepsUnsavedSetsBesideTheirFiles) {
    const EdScript edit = Click(RMB, EXTRAS_X, ExtraY(7));   // set 5, sprite 3: extra 7 + 1
    const SEdStep promptUp = Check([] { EXPECT_STREQ(ED_StatusText(), ED_LEAVE_PROMPT); });
    struct SCase {
        const char* szWhat;
        EdScript script;
        bool bKept;
    };
    const std::vector<SCase> aCases = {
        {"edited", edit, true},
        {"asked about leaving", Join({edit, Tap(SDLK_ESCAPE), {promptUp}}), true},
        {"asked about switching", Join({edit, Tap(SDLK_F5), {promptUp}}), true},
        {"saved before the quit", Join({edit, Tap(SDLK_F1)}), false},
        {"nothing changed", Join({Click(LMB, PalX(9), PalY(9))}), false},
    };
    const std::string sOriginal = ReadFile("data/set5.dat");
    for (const SCase& c : aCases) {
        SCOPED_TRACE(c.szWhat);
        for (int n : ED_SETS) unlink(("data/set" + std::to_string(n) + ".dat.unsaved").c_str());
        WriteFile("data/set5.dat", sOriginal);
        // The order matters: the file is put back first, then the mission reloads from it, which
        // drops the previous case's edit from memory.
        m_pMission->LoadSprites();
        g_iSpriteset = 5;
        g_iSprite = 3;
        EdScript script = c.script;
        script.push_back(CloseWindow());
        // The window's close event ends the script, so Run is not used: its Escape steps would
        // follow a quit that has already closed the editor.
        RunEditors(SWITCH_SPRED, std::move(script));
        EXPECT_TRUE(vxiQuitRequested());
        // Sets 0 and 1 were never edited, so they must not get a file beside theirs, even when set
        // 5 does.
        for (int n : {0, 1}) EXPECT_FALSE(FileExists("data/set" + std::to_string(n) + ".dat.unsaved"));
        EXPECT_EQ(FileExists("data/set5.dat.unsaved"), c.bKept);
        if (c.bKept) {
            EXPECT_EQ(ReadFile("data/set5.dat"), sOriginal);
            CSpriteData back;
            ASSERT_EQ(back.LoadData("data/set5.dat.unsaved"), 0);
            EXPECT_EQ(back.m_anExtras[3][7], 1);
        }
        // The quit request outlasts the editor. Left standing, it would carry over into the next
        // case.
        vxiForgetQuit();
    }
}

TEST_F(SpriteEditor, KeysWithoutAnActionChangeNothing) {
    Set(0)->m_anType[0] = 3;
    Extra(0, 0, 5) = 8;
    // Z is pressed without Ctrl here, so it must not act as undo.
    Run(Join({Tap(SDLK_l), Tap(SDLK_x), Tap(SDLK_z), Tap(SDLK_f)}));
    EXPECT_EQ(Set(0)->m_anType[0], 3);
    EXPECT_EQ(Extra(0, 0, 5), 8);
    for (int i = 0; i < SPRITE_EXTRAS; ++i) {
        if (i != 5) {
            EXPECT_EQ(Extra(0, 0, i), 0) << i;
        }
    }
}

}  // namespace
