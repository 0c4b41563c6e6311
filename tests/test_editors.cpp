// The editor shell and the services both editors share: mode switching, what entering
// and leaving the editors sets up and restores, the current sprite and set, attribute
// access, and the drawing of tiles, markers and the box-contents read-out.
#include <climits>

#include "ed_fixture.h"
#include "ed_spred.h"
#include "sys_log.h"

using namespace brektest;

namespace {

// ---- The shell ----------------------------------------------------------------------

TEST(EditorShell, SwitchModeStoresTheModeAndMovesTheBoxReadoutForTheEditorsOnly) {
    struct SCase {
        switch_e mode;
        int nOx, nOy;   // expected origin, starting from (7, 9)
    } const aCases[] = {
        {SWITCH_SPRED, 0, 272},
        {SWITCH_LVLED, 0, 336},
        {SWITCH_QUIT, 7, 9},
        {SWITCH_NONE, 7, 9},
    };
    for (const SCase& c : aCases) {
        dbc_ox = 7;
        dbc_oy = 9;
        SwitchMode(c.mode);
        EXPECT_EQ(switch_to, c.mode);
        EXPECT_EQ(dbc_ox, c.nOx) << "mode " << c.mode;
        EXPECT_EQ(dbc_oy, c.nOy) << "mode " << c.mode;
    }
}

TEST_F(EditorTest, EnteringSetsUpInputFontAndMacrosAndLeavingRestoresInputMode14) {
    WriteFile("data/editor/macros.txt", "One\n0 0 0 1\n~\n$\n");
    g_iKeys[VXKEY_A] = 1;   // held in the game when the editors open
    bool bChecked = false;
    RunEditors(SWITCH_SPRED, {Check([&] {
                                  bChecked = true;
                                  EXPECT_EQ(g_iFlags, 15);
                                  EXPECT_EQ(g_pVisInput, pVisMain);
                                  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
                                  ASSERT_NE(pFont, nullptr);
                                  EXPECT_EQ(pFont->Width(), 256);
                                  ASSERT_EQ(g_apMacros.size(), 1u);
                                  EXPECT_EQ(g_iAssignedMacros[0], 0);
                              }),
                              Escape()});
    EXPECT_TRUE(bChecked);
    EXPECT_EQ(g_iFlags, 14);
    EXPECT_EQ(g_pVisInput, pVisMain);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    EXPECT_EQ(pFont, nullptr);
    EXPECT_TRUE(g_apMacros.empty());
    EXPECT_EQ(g_iAssignedMacros[0], -1);
    // Neither the key held on entry nor the Escape that closed the editors reach the game.
    EXPECT_EQ(g_iKeys[VXKEY_A], 0);
    EXPECT_EQ(g_iKeys[VXKEY_ESCAPE], 0);
}

TEST_F(EditorTest, WithoutAMacroFileTheEditorsStillRunWithNoKeyBound) {
    bool bChecked = false;
    RunEditors(SWITCH_LVLED, {Check([&] {
                                  bChecked = true;
                                  EXPECT_TRUE(g_apMacros.empty());
                                  for (int k = 0; k < MACRO_KEYS; ++k) EXPECT_EQ(g_iAssignedMacros[k], -1);
                                  EXPECT_EQ(TextAt(286, 41 * 8, 4), "none");
                              }),
                              Escape()});
    EXPECT_TRUE(bChecked);
}

// Lines that are looked for by their text and their fixed place in the log.
TEST_F(EditorTest, PinnedLogLinesComeWithTheirFixedPlace) {
    struct SCase {
        const char* szName;
        switch_e eMode;
        EdScript script;
        const char* szLine;
    };
    const SCase kCases[] = {
        {"no editor to run", SWITCH_NONE, {}, "[Error] src/ed line 59: EditorMainLoop: SWITCH_NONE hit!\n"},
        {"no macro file", SWITCH_LVLED, {Escape()}, "[Warning] src/ed_common line 54: Failed to load macros!\n"},
        {"sprite sets saved", SWITCH_SPRED, Join({Tap(SDLK_F1), {Escape()}}),
         "[Debug] src/ed_spred line 351: SaveSprites() called\n"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szName);
        InitLog();
        RunEditors(c.eMode, c.script);
        DisposeLog(SysLog());
        KillLog();
        const std::string sLog = ReadFile("BrekZapmor.log");
        EXPECT_NE(std::string::npos, sLog.find(c.szLine)) << sLog;
        unlink("BrekZapmor.log");
    }
}

TEST_F(EditorTest, QuitAndNoneRunNoEditorButStillRestoreTheGamesInput) {
    for (switch_e mode : {SWITCH_QUIT, SWITCH_NONE}) {
        const unsigned int nGeneration = GameLevelGeneration();
        g_iKeys[VXKEY_F5] = 1;
        RunEditors(mode, {});
        EXPECT_EQ(GameLevelGeneration(), nGeneration) << "no level editor ran, so no level restart";
        EXPECT_EQ(g_iFlags, 14);
        EXPECT_EQ(g_iKeys[VXKEY_F5], 0);
    }
}

// The sprite editor hands over to the level editor on F5 and back on F4; every close of
// the level editor restarts the game's level once, also when the sprite editor follows.
TEST_F(EditorTest, F5AndF4SwitchBetweenTheEditorsAndEachLevelEditorExitRestartsTheLevel) {
    const unsigned int nStart = GameLevelGeneration();
    std::vector<std::string> asSeen;
    auto Seen = [&] {
        if (TextAt(420, 256, 6) == "Arrows" && TextAt(420, 264, 6) == "L.....") asSeen.push_back("sprites");
        if (TextAt(420, 328, 3) == "1-9") asSeen.push_back("level");
    };
    unsigned int nInSecondSprites = 0;
    RunEditors(SWITCH_SPRED,
               Join({{Check([&] {
                         Seen();
                         EXPECT_EQ(dbc_oy, 272);
                     })},
                     {Down(SDLK_F5)},
                     {Check([&] {
                         Seen();
                         EXPECT_EQ(dbc_oy, 336);
                         EXPECT_EQ(GameLevelGeneration(), nStart);
                     })},
                     {Up(SDLK_F5), Down(SDLK_F4)},
                     {Check([&] {
                         Seen();
                         nInSecondSprites = GameLevelGeneration();
                     })},
                     {Up(SDLK_F4), Escape()}}));
    EXPECT_EQ((std::vector<std::string>{"sprites", "level", "sprites"}), asSeen);
    EXPECT_EQ(nInSecondSprites, nStart + 1);
    EXPECT_EQ(GameLevelGeneration(), nStart + 1);
}

TEST_F(EditorTest, TheCurrentSetAndSpriteAreKeptFromOneVisitToTheNext) {
    // First visit: set 5 (M twice from 0) and sprite 37 from the palette.
    RunEditors(SWITCH_SPRED,
               Join({Tap(SDLK_m), Tap(SDLK_m), Click(LMB, 5 * 16 + 3, 272 + 2 * 16 + 3), {Escape()}}));
    ASSERT_EQ(ED_GetCurrSpriteSet(), 5);
    ASSERT_EQ(ED_GetCurrSprite(), 37);
    bool bChecked = false;
    RunEditors(SWITCH_SPRED, {Check([&] {
                                  bChecked = true;
                                  EXPECT_EQ(ED_GetCurrSpriteSet(), 5);
                                  EXPECT_EQ(ED_GetCurrSprite(), 37);
                                  EXPECT_EQ(TextAt(0, 472, 3), ".37");
                                  EXPECT_EQ(TextAt(120, 264, 10), "5,set5.tga");
                                  EXPECT_EQ(TileAt(0, 272), std::make_pair(5, 0));
                              }),
                              Escape()});
    EXPECT_TRUE(bChecked);
}

TEST_F(EditorTest, ACurrentSetTheMissionLacksIsReplacedByItsLowestSetOnEntry) {
    g_iSpriteset = 3;   // left over from a mission that had it
    RunEditors(SWITCH_SPRED, {Check([] { EXPECT_EQ(ED_GetCurrSpriteSet(), 0); }), Escape()});
}

// ---- Current sprite and set ----------------------------------------------------------

TEST_F(EditorTest, SetSpriteWrapsIntoTheSetAndMovesTheThreeMarkers) {
    struct SCase {
        int nFrom, nWanted, nGot;
    } const aCases[] = {
        {0, -1, 127}, {5, 5 - 16, 117}, {127, 128, 0}, {120, 120 + 16, 8}, {3, -129, 127}, {9, 300, 44},
    };
    ED_CommonInit();
    for (const SCase& c : aCases) {
        ED_ClearScreen();
        ED_SetSprite(c.nFrom, 0, 272);
        ED_SetSprite(c.nWanted, 0, 272);
        ASSERT_EQ(ED_GetCurrSprite(), c.nGot) << c.nWanted;
        const int x = (c.nGot % 16) * 16, y = 272 + (c.nGot / 16) * 16;
        EXPECT_EQ(TextAt(x, 264, 2), "VV") << c.nWanted;
        EXPECT_EQ(TextAt(256, y, 1), "<") << c.nWanted;
        EXPECT_EQ(TextAt(256, y + 8, 1), "<") << c.nWanted;
        char szNumber[8];
        snprintf(szNumber, sizeof szNumber, "%3d", c.nGot);
        std::string sNumber = szNumber;
        for (char& ch : sNumber) ch = ch == ' ' ? '.' : ch;
        EXPECT_EQ(TextAt(0, 472, 3), sNumber);
        // The previous sprite's markers are gone unless they share the place.
        const int ox = (c.nFrom % 16) * 16, oy = 272 + (c.nFrom / 16) * 16;
        if (ox != x) {
            EXPECT_TRUE(IsBlack(ox, 264, 16, 8)) << c.nWanted;
        }
        if (oy != y) {
            EXPECT_TRUE(IsBlack(256, oy, 8, 16)) << c.nWanted;
        }
    }
    ED_CommonKill();
}

TEST_F(EditorTest, SetSpriteSetStepsToTheNearestExistingSetInTheAskedDirection) {
    struct SCase {
        int nCurrent, nWanted, nGot;
    } const aCases[] = {
        {1, 2, 5},      // 2, 3 and 4 are missing: the fourth number up
        {5, 6, 0},      // up past 255 wraps to the lowest set
        {0, -1, 5},     // down past 0 wraps to the highest
        {5, 4, 1},
        {1, 1, 1},      // the current set: nothing happens
        {0, 256, 0},    // above the range: from 0 upwards
        {5, 255, 0},    // upwards from 255
        {0, 1, 1},
    };
    for (const SCase& c : aCases) {
        g_iSpriteset = c.nCurrent;
        ED_SetSpriteSet(c.nWanted);
        EXPECT_EQ(ED_GetCurrSpriteSet(), c.nGot) << c.nCurrent << " -> " << c.nWanted;
    }
}

TEST_F(EditorTest, SetSpriteSetInAMissionWithoutSetsKeepsTheCurrentNumber) {
    for (int n : ED_SETS) m_pMission->AddSpriteData(n, nullptr);
    g_iSpriteset = 1;
    ED_SetSpriteSet(2);
    EXPECT_EQ(ED_GetCurrSpriteSet(), 1);
    EXPECT_EQ(ED_FindSpriteSet(0, 1), -1);
}

TEST(EditorCurrent, PlainSettersAndIncrementsDoNoWrapping) {
    ED_SetCurrSpriteSet(300);
    EXPECT_EQ(ED_GetCurrSpriteSet(), 300);
    EXPECT_EQ(ED_IncCurrSpriteSet(-301), -1);
    EXPECT_EQ(ED_GetCurrSpriteSet(), -1);
    g_iSprite = 126;
    EXPECT_EQ(ED_IncCurrSprite(3), 129);
    EXPECT_EQ(ED_GetCurrSprite(), 129);
    g_iSprite = 0;
    g_iSpriteset = 0;
}

// ---- Attributes ----------------------------------------------------------------------

TEST_F(EditorTest, AttributeAccessorsReachTheMissionsSets) {
    CSpriteData* p5 = m_pMission->GetSpriteData(5);
    ED_SetSpriteType(5, 99, 15);
    EXPECT_EQ(p5->m_anType[99], 15);
    EXPECT_EQ(ED_GetSpriteType(5, 99), 15);
    ED_SetSpriteExtra(5, 99, 11, 123);
    EXPECT_EQ(p5->m_anExtras[99][11], 123);
    EXPECT_EQ(ED_GetSpriteExtra(5, 99, 11), 123);
    const vxColor c = ED_GetSpriteColor(5, 99);   // the sheet's colour for that sprite
    EXPECT_EQ(c.r, 2 * 99);
    EXPECT_EQ(c.g, 10 + 5 * 40);
    EXPECT_EQ(c.b, 77);
}

TEST_F(EditorTest, SetSpriteExtraStoresNegativeValuesAsZero) {
    const int aValues[][2] = {{-3, 0}, {INT_MIN, 0}, {0, 0}, {7, 7}, {100000, 100000}};
    for (const auto& v : aValues) {
        ED_SetSpriteExtra(1, 4, 2, v[0]);
        EXPECT_EQ(ED_GetSpriteExtra(1, 4, 2), v[1]) << v[0];
    }
}

TEST_F(EditorTest, AttributesOfMissingSetsSpritesOrExtrasReadZeroAndIgnoreWrites) {
    struct SCase {
        int nSet, nSprite, nExtra;
    } const aCases[] = {{3, 0, 0}, {-1, 0, 0}, {256, 0, 0}, {0, 128, 0}, {0, -1, 0}, {0, 0, 12}, {0, 0, -1}};
    for (const SCase& c : aCases) {
        const bool bBadSprite = c.nExtra == 0;   // else the sprite is fine and the extra is not
        if (bBadSprite) ED_SetSpriteType(c.nSet, c.nSprite, 9);
        ED_SetSpriteExtra(c.nSet, c.nSprite, c.nExtra, 9);
        EXPECT_EQ(ED_GetSpriteExtra(c.nSet, c.nSprite, c.nExtra), 0);
        if (bBadSprite) {
            EXPECT_EQ(ED_GetSpriteType(c.nSet, c.nSprite), 0);
            const vxColor col = ED_GetSpriteColor(c.nSet, c.nSprite);
            EXPECT_EQ(col.r + col.g + col.b, 0);
        }
    }
    // Nothing leaked into the sets that do exist.
    for (int n : ED_SETS)
        for (int s = 0; s < SPRITES_PER_SET; ++s) {
            EXPECT_EQ(m_pMission->GetSpriteData(n)->m_anType[s], 0);
            for (int e = 0; e < SPRITE_EXTRAS; ++e) EXPECT_EQ(m_pMission->GetSpriteData(n)->m_anExtras[s][e], 0);
        }
}

// ---- Drawing -------------------------------------------------------------------------

class EditorDrawing : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        ED_CommonInit();
        ED_ClearScreen();
    }
    void TearDown() override {
        ED_CommonKill();
        EditorTest::TearDown();
    }
    CSpriteData* Set(int n) { return m_pMission->GetSpriteData(n); }
};

TEST_F(EditorDrawing, DrawSpriteShowsABoxesContentsFromItsSecondRow) {
    struct SCase {
        int nType, nExtra10, nExtra11;
        int nInsideSet, nInsideSprite;   // -1: only the tile itself
    } const aCases[] = {
        {15, 0, 0, -1, -1},     // a box with nothing named
        {15, 1, 17, 1, 17},
        {15, 0, 5, 0, 5},       // set 0 with a sprite other than 0 still counts
        {15, 3, 17, -1, -1},    // contents in a set the mission lacks
        {15, 1, 128, -1, -1},   // or past the set's end
        {14, 1, 17, -1, -1},    // not a box: extras 10 and 11 mean something else
    };
    for (const SCase& c : aCases) {
        Set(5)->m_anType[40] = c.nType;
        Set(5)->m_anExtras[40][10] = c.nExtra10;
        Set(5)->m_anExtras[40][11] = c.nExtra11;
        ED_ClearScreen();
        ED_DrawSprite(100, 50, 5, 40);
        for (int py = 0; py < 16; ++py)
            for (int px = 0; px < 16; ++px) {
                const SPixel p = At(100 + px, 50 + py);
                if (py >= 1 && c.nInsideSet >= 0)
                    ASSERT_TRUE(IsSprite(p, c.nInsideSet, c.nInsideSprite)) << px << "," << py;
                else
                    ASSERT_TRUE(IsSprite(p, 5, 40)) << px << "," << py << " extras " << c.nExtra10 << "," << c.nExtra11;
            }
        EXPECT_TRUE(IsBlack(100, 66, 16, 1)) << "the contents are 15 pixels high";
    }
}

TEST_F(EditorDrawing, DrawSpriteOfAMissingSetOrSpriteDrawsNothing) {
    for (auto sn : {std::make_pair(3, 0), std::make_pair(0, 128), std::make_pair(0, -1), std::make_pair(-7, 2)}) {
        ED_DrawSprite(10, 10, sn.first, sn.second);
        EXPECT_TRUE(IsBlack(10, 10, 16, 16)) << sn.first << "," << sn.second;
    }
}

TEST_F(EditorDrawing, BoxContentsReadoutFollowsTheCurrentSpritesType) {
    dbc_ox = 0;
    dbc_oy = 272;
    g_iSpriteset = 1;
    g_iSprite = 20;
    Set(1)->m_anType[20] = 15;
    Set(1)->m_anExtras[20][10] = 5;
    Set(1)->m_anExtras[20][11] = 3;
    DBC_DrawBoxContents();
    EXPECT_EQ(TextAt(208, 400, 4), "Box:");
    EXPECT_EQ(TileAt(240, 400), std::make_pair(5, 3));

    // No longer a box: "Box:" and the line below are cleared (the tile is left).
    vxgSetColorFore(pVisMain, vxColor(200, 0, 0));
    vxgDrawBox(pVisMain, 208, 408, 48, 8);
    Set(1)->m_anType[20] = 0;
    DBC_DrawBoxContents();
    EXPECT_TRUE(IsBlack(208, 400, 48, 16));

    // The level editor's place.
    SwitchMode(SWITCH_LVLED);
    Set(1)->m_anType[20] = 15;
    DBC_DrawBoxContents();
    EXPECT_EQ(TextAt(208, 464, 4), "Box:");
    EXPECT_EQ(TileAt(240, 464), std::make_pair(5, 3));
}

TEST_F(EditorDrawing, ShowExtraAndShowTypeDrawTheCurrentSpritesReadouts) {
    g_iSpriteset = 0;
    g_iSprite = 6;
    Set(0)->m_anExtras[6][3] = 42;
    Set(0)->m_anType[6] = 12;
    ED_SpriteShowExtra(3);
    EXPECT_EQ(TextAt(296, 50 * 8, 9), ".3:[..42]");
    ED_SpriteShowType(true);
    EXPECT_EQ(TextAt(288, 12 * 8, 1), ">");
    ED_SpriteShowType(false);
    EXPECT_TRUE(IsBlack(288, 12 * 8, 8, 8));
    // A type no line stands for has no marker, and nothing is drawn anywhere else.
    Set(0)->m_anType[6] = 1000000;
    ED_ClearScreen();
    ED_SpriteShowType(true);
    EXPECT_TRUE(IsBlack(280, 0, 24, 480));
}

TEST_F(EditorDrawing, StringsUseTheFontAndClearingLeavesBlackBoxesAndABlackPen) {
    vxgSetColorFore(pVisMain, vxColor(0, 200, 0));
    vxgDrawBox(pVisMain, 0, 0, 200, 8);
    ED_DrawString(16, 0, "Ab c");
    EXPECT_EQ(TextAt(16, 0, 4), "Ab.c");
    EXPECT_EQ(At(16 + 2 * 8 + 4, 4).rgb, 0x00C800u) << "the font's blank glyph is transparent";

    ED_DrawStringClear(16, 0, "Ab");
    EXPECT_TRUE(IsBlack(16, 0, 16, 8));
    EXPECT_EQ(TextAt(32, 0, 2), ".c");
    EXPECT_EQ(At(8, 4).rgb, 0x00C800u) << "nothing left of the text is touched";
    const vxColor pen = pVisMain->colorfore;
    EXPECT_EQ(pen.r + pen.g + pen.b, 0);

    // Without a font neither draws.
    vxImage* pSaved = pFont;
    pFont = nullptr;
    ED_DrawString(100, 0, "Zz");
    vxgSetColorFore(pVisMain, vxColor(0, 200, 0));
    vxgDrawBox(pVisMain, 16, 0, 16, 8);
    ED_DrawStringClear(16, 0, "..");
    pFont = pSaved;
    EXPECT_EQ(TextAt(100, 0, 2), "..");
    EXPECT_EQ(At(100 + 4, 4).rgb, 0x00C800u);
    EXPECT_EQ(At(16 + 4, 4).rgb, 0x00C800u);
    EXPECT_EQ(At(24 + 4, 4).rgb, 0x00C800u);
}

// ---- From inside a running game ---------------------------------------------------------

// The real game loop: F4 opens the sprite editor, F5 there the level editor, where a
// block is changed and Escape closes the editors without saving.
class EditorsInGame : public GameTest {
protected:
    void SetUp() override {
        InitHeadlessVideo();
        if (!pVisMain) {
            ASSERT_TRUE(GraphInit(false, 640, 480));
        }
        GameTest::SetUp();
        WriteFile("data/simplefont.tga", FontTga());
        EditorTest::ResetEditorState();
        m_input.Install();
    }
    void TearDown() override {
        m_input.Uninstall();
        GameTest::TearDown();
    }
    CEdInput m_input;
};

TEST_F(EditorsInGame, F4ThenF5ThenEscapeRunsBothEditorsAndTheGameGoesOnWithItsLevelFromTheFile) {
    const std::string sFile = ReadFile("data/l0.lvl");
    const unsigned char* pFile = reinterpret_cast<const unsigned char*>(sFile.data());
    const int bx = 5, by = 6;   // a block in the level editor's detail view
    const int px = 278 + bx * 16 + 8, py = 2 + by * 16 + 8;
    bool bInSprites = false, bInLevel = false;
    unsigned int nGenerationInLevel = 0;
    // Whoever polls first, the game or the editors, the keys arrive where they belong.
    auto InEditors = [] { return g_iFlags == 15; };
    m_input.Start(Join({{Down(SDLK_F4)},
                        {WaitUntil(InEditors)},
                        {Up(SDLK_F4)},
                        {Check([&] { bInSprites = g_iFlags == 15 && EditorTest::TextAt(420, 256, 6) == "Arrows"; })},
                        {Down(SDLK_F5)},
                        {Up(SDLK_F5)},
                        Click(LMB, 9 * 16 + 8, 336 + 8),     // left brush: set 0, sprite 9
                        Click(LMB, px, py),
                        {Check([&] {
                            bInLevel = g_iFlags == 15;
                            nGenerationInLevel = GameLevelGeneration();
                            // The editor works on a fresh copy of the file: the hero's start
                            // seed, which the running game cleared, is there again.
                            EXPECT_EQ(EditorTest::Slot0(10, 20).fg_sprite, S0_HEROSTART);
                            EXPECT_EQ(EditorTest::Slot0(bx, by).bg_sprite, 9);
                        })},
                        EscapeDiscarding()}),
                  false);
    g_iFlags = 0;   // the game's own start-up is not run here
    std::vector<SLevelBlock> aSeen;
    std::vector<int> anFlags;
    std::vector<unsigned int> anGeneration;
    Play(3, {}, [&](int) {
        aSeen.push_back(level_get_block(0, bx, by));
        anFlags.push_back(g_iFlags);
        anGeneration.push_back(GameLevelGeneration());
    });
    EXPECT_TRUE(m_input.Done());
    EXPECT_TRUE(bInSprites);
    EXPECT_TRUE(bInLevel);
    // The first update comes before the loop's first poll, so before the editors.
    ASSERT_EQ(aSeen.size(), 3u);
    EXPECT_EQ(anFlags[0], 0);
    for (size_t i = 1; i < aSeen.size(); ++i) {
        EXPECT_EQ(aSeen[i].bg_sprite, pFile[(by * LEVEL_WIDTH + bx) * 4 + 3]) << "update " << i + 1;
        EXPECT_EQ(anFlags[i], 14) << "update " << i + 1;
        EXPECT_EQ(anGeneration[i], nGenerationInLevel + 1) << "the level restarted once, on leaving";
    }
    EXPECT_EQ(ReadFile("data/l0.lvl"), sFile);
}

// Alt+Enter and the pad reach both editors through the input layer: the d-pad is the
// arrows, Alt+Enter switches full screen without its Enter storing a typed value, and
// Start is Escape, also at the prompt over unsaved edits.
TEST_F(EditorsInGame, AltEnterAndThePadWorkInBothEditors) {
    const bool bWindowed = !pVisMain->bFullscreen;
    auto InEditors = [] { return g_iFlags == 15; };
    auto Pad = [](SDL_Event e) { return SEdStep{{e}, nullptr, nullptr}; };
    const SEdStep altEnter{AltEnterEvents(), nullptr, nullptr};
    const SDL_Event startDown = PadButton(VXPAD_START_BUTTON, true);
    const SDL_Event startUp = PadButton(VXPAD_START_BUTTON, false);
    int nSprite = -1;
    auto Extra2 = [&nSprite] { return ED_GetSpriteExtra(ED_GetCurrSpriteSet(), nSprite, 2); };
    m_input.Start(Join({{Down(SDLK_F4)},
                        {WaitUntil(InEditors)},
                        {Up(SDLK_F4)},
                        {Check([&] { nSprite = ED_GetCurrSprite() + 1; })},
                        {Pad(PadHat(SDL_HAT_RIGHT))},
                        {Pad(PadHat(SDL_HAT_CENTERED))},
                        {Check([&] {
                            EXPECT_EQ(ED_GetCurrSprite(), nSprite) << "the d-pad moves as the arrows";
                            EXPECT_NE(Extra2(), 7);
                        })},
                        {MoveTo(300, 376 + 2 * 8 + 3)},
                        Tap(SDLK_7),
                        {altEnter},
                        {Check([&] {
                            EXPECT_EQ(pVisMain->bFullscreen, bWindowed) << "the sprite editor went full screen";
                            EXPECT_NE(Extra2(), 7) << "the Enter of Alt+Enter stored the typed value";
                        })},
                        Tap(SDLK_RETURN),
                        {Check([&] { EXPECT_EQ(Extra2(), 7) << "a plain Enter stores it"; })},
                        {Down(SDLK_F5)},
                        {Up(SDLK_F5)},
                        // The prompt over the sprite edit: Start discards it, on to the level editor.
                        {Pad(startDown)},
                        {Pad(startUp)},
                        {WaitUntil([] { return switch_to == SWITCH_LVLED; })},
                        {altEnter},
                        {Check([&] {
                            EXPECT_EQ(pVisMain->bFullscreen, !bWindowed) << "the level editor went back to the window";
                        })},
                        {Pad(startDown)},
                        {Optional(Pad(startUp))}}),
                  false);
    g_iFlags = 0;   // the game's own start-up is not run here
    std::vector<int> anFlags;
    Play(3, {}, [&](int) { anFlags.push_back(g_iFlags); });
    m_input.ExpectFinished();
    ASSERT_EQ(anFlags.size(), 3u);
    EXPECT_EQ(anFlags[2], 14) << "Start left the editors for the game";
    EXPECT_EQ(pVisMain->bFullscreen, !bWindowed);
}

}  // namespace
