// Score, health and firepower: their rules and the status panel beside the view.
#include "game_fixture.h"

#include "effects.h"

using namespace brektest;

namespace {

// Shared fixture for all the suites here: it starts a level before each test, so they can call the
// rules directly and read the panel back from pVisBack.
class GameStatus : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        StartLevelOnly();
    }
    // The glyph drawn in character cell i of a text at (px, py), or -1 for none (the
    // skin shows through).
    static int GlyphAt(int px, int py, int i) {
        // Cells are 8 pixels wide. The probe lies 3 pixels into the cell both ways, so for px 224
        // and cell 9 it reads x 299.
        const SPixel p = ReadPixel(pVisBack, px + 8 * i + 3, py + 3);
        return p.kind == SPixel::GLYPH ? p.a : -1;
    }
};

// ---- Health ---------------------------------------------------------------------------------

struct SHealthCase {
    const char* szName;
    int nSet;
    bool bGodMode;
    int nHealth;       // afterwards
    bool bRestarted;
};

// GoogleTest finds this by its name and prints the case name in failures instead of the struct's
// raw bytes.
void PrintTo(const SHealthCase& c, std::ostream* os) { *os << c.szName; }

class GameHealth : public GameStatus, public ::testing::WithParamInterface<SHealthCase> {};

TEST_P(GameHealth, ClampedAndZeroIsDeath) {
    const SHealthCase& c = GetParam();
    g_bGodMode = c.bGodMode;
    // The score must not be zero here, or the reset to 0 on a restart could not be told from no
    // restart.
    SetScore(321);  // made on this level
    // Compared as a difference, so a death must restart the level exactly once and a survival not
    // at all.
    const unsigned int nGeneration = GameLevelGeneration();
    SetHealth(c.nSet);
    EXPECT_EQ(c.nHealth, g_nHealth);
    EXPECT_EQ(nGeneration + (c.bRestarted ? 1 : 0), GameLevelGeneration());
    EXPECT_EQ(c.bRestarted ? 0 : 321, g_nScore);
    if (c.bGodMode && c.nSet <= 0) {
        EXPECT_EQ("GODMODE: Death ignored", g_sGameMessage);
        EXPECT_EQ(72, g_nGameMessageCount);
    }
    // The bar shows the final value: full glyphs at the right end.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(i < 10 - c.nHealth ? 169 : 170, GlyphAt(224, 56, i)) << "cell " << i;
}

// Death and god mode both end at health 10, so only the generation and the score tell them apart.
// With health 3, cells 0-6 must show glyph 169 and cells 7-9 glyph 170.
INSTANTIATE_TEST_SUITE_P(
    Values, GameHealth,
    ::testing::Values(SHealthCase{"Full", 10, false, 10, false},
                      SHealthCase{"Three", 3, false, 3, false},
                      SHealthCase{"One", 1, false, 1, false},
                      SHealthCase{"AboveMaximum", 15, false, 10, false},
                      SHealthCase{"Zero", 0, false, 10, true},
                      SHealthCase{"Negative", -5, false, 10, true},
                      SHealthCase{"NegativeInGodMode", -5, true, 10, false},
                      SHealthCase{"ThreeInGodMode", 3, true, 3, false}),
    [](const ::testing::TestParamInfo<SHealthCase>& i) { return std::string(i.param.szName); });

TEST_F(GameStatus, DamageCutsAJumpShort) {
    struct {
        int nDelta;
        int nMode;
    } cases[] = {{-1, 0}, {0, 1}, {+2, 1}};
    for (const auto& c : cases) {
        // Starting from 5 keeps the results 4, 5 and 7 clear of both the maximum and death, so
        // neither clamping nor a restart disturbs the check.
        SetHealth(5);
        HeroStartJump();
        update_health(c.nDelta);
        EXPECT_EQ(c.nMode, hero_mode) << "delta " << c.nDelta;
        EXPECT_EQ(5 + c.nDelta, g_nHealth);
        // Deltas 0 and +2 leave the jump running; it is ended here so that the next case starts
        // its own.
        HeroCancelJump();
    }
}

// ---- Score ----------------------------------------------------------------------------------

class GameScore : public GameStatus, public ::testing::WithParamInterface<int> {};

TEST_P(GameScore, RightAlignedInTenCharactersOverTheSkin) {
    SetScore(1234567890);  // a longer value first: no old digit may remain
    SetScore(GetParam());
    EXPECT_EQ(GetParam(), g_nScore);
    char szWant[32];
    // For -42 this gives seven spaces and then "-42" in cells 7-9. A space is expected as -1
    // because padding must leave the skin visible.
    snprintf(szWant, sizeof szWant, "%10d", GetParam());
    for (int i = 0; i < 10; ++i) {
        const int nWant = szWant[i] == ' ' ? -1 : (unsigned char)szWant[i];
        EXPECT_EQ(nWant, GlyphAt(224, 24, i)) << "cell " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Values, GameScore, ::testing::Values(0, 7, 12345, -42, 1234567890));

TEST_F(GameStatus, FiveDigitScoreEndsAtTheRightEdge) {
    SetScore(12345);
    // Cell 9 starts at 224 + 72 = 296 and holds the last digit; the first of five digits is in
    // cell 5, at 264, and cell 4 stays empty.
    EXPECT_TRUE(IsGlyph(ReadPixel(pVisBack, 296 + 3, 27), '5'));
    EXPECT_TRUE(IsGlyph(ReadPixel(pVisBack, 264 + 3, 27), '1'));
    EXPECT_EQ(SPixel::SKIN, ReadPixel(pVisBack, 256 + 3, 27).kind);
}

struct SPointsCase {
    int nPoints, nX, nY;
    bool bFloating;
};

class GamePoints : public GameStatus, public ::testing::WithParamInterface<SPointsCase> {};

TEST_P(GamePoints, FloatingNumberOnlyAtACell) {
    const SPointsCase& c = GetParam();
    SetScore(1000);
    update_score(c.nPoints, c.nX, c.nY);
    EXPECT_EQ(1000 + c.nPoints, g_nScore);
    int nFloating = 0;
    // Other kinds of thing may be in the list, so only floating scores are counted.
    for (CThing* p : g_apThings) {
        if (!dynamic_cast<CFloatingScore*>(p)) continue;
        ++nFloating;
        EXPECT_EQ(c.nX, p->m_x);
        EXPECT_EQ(c.nY, p->m_y);
    }
    EXPECT_EQ(c.bFloating ? 1 : 0, nFloating);
}

// A y of -1 is enough to suppress the number, and so is a change of 0 points at a valid cell. A
// loss still shows one.
INSTANTIATE_TEST_SUITE_P(Calls, GamePoints,
                         ::testing::Values(SPointsCase{100, -1, -1, false}, SPointsCase{100, 5, 7, true},
                                           SPointsCase{100, 5, -1, false}, SPointsCase{0, 5, 7, false},
                                           SPointsCase{-50, 5, 7, true}));

// ---- Firepower ------------------------------------------------------------------------------

struct SFirepowerCase {
    int nStart;
    int nSet;        // HeroSetFirepower, or
    int nModify;     // HeroModifyFirepower when nSet is -100
    int nWant;
};

class GameFirepower : public GameStatus, public ::testing::WithParamInterface<SFirepowerCase> {};

TEST_P(GameFirepower, ClampedAndDrawnAsIcons) {
    const SFirepowerCase& c = GetParam();
    // The start value passes through the same clamping, so it has to be within 1 to 5 to take
    // effect unchanged.
    HeroSetFirepower(c.nStart);
    if (c.nSet != -100)
        HeroSetFirepower(c.nSet);
    else
        HeroModifyFirepower(c.nModify);
    EXPECT_EQ(c.nWant, g_nFirepower);
    for (int i = 0; i < 5; ++i) {
        // Icons are 16 pixels apart; the probe for the last one is at x 224 + 64 + 4 = 292.
        const SPixel p = ReadPixel(pVisBack, 224 + 16 * i + 4, 100);
        if (i < c.nWant)
            EXPECT_TRUE(IsSprite(p, 5, 0)) << "icon " << i;
        else
            EXPECT_EQ(SPixel::SKIN, p.kind) << "icon " << i;
    }
}

// Both routes share the limits: setting 0 gives 1 and setting 9 gives 5, while 1 - 3 ends at 1 and
// 5 + 1 stays at 5.
INSTANTIATE_TEST_SUITE_P(Values, GameFirepower,
                         ::testing::Values(SFirepowerCase{5, 2, 0, 2}, SFirepowerCase{1, 0, 0, 1},
                                           SFirepowerCase{1, 9, 0, 5}, SFirepowerCase{5, -100, +1, 5},
                                           SFirepowerCase{3, -100, -1, 2}, SFirepowerCase{1, -100, -3, 1},
                                           SFirepowerCase{2, -100, +2, 4}));

TEST_F(GameStatus, ShowGameMessageReplacesTheOldOne) {
    ShowGameMessage("first", 40);
    // The shorter count shows that the new value replaces the 40 left by the first message,
    // neither adding to it nor keeping the larger.
    ShowGameMessage("Game saved", 18);
    EXPECT_EQ("Game saved", g_sGameMessage);
    EXPECT_EQ(18, g_nGameMessageCount);
    // Drawn on 19 updates in a row, over the view's bottom row.
    int nDrawn = 0;
    // Running 25 updates goes past the expected 19, so a message that stayed too long would raise
    // the total.
    for (int n = 0; n < 25; ++n) {
        GameHeartBeat();
        nDrawn += IsGlyph(ReadPixel(pVisBack, 48 + 3, 163), 'G');
    }
    EXPECT_EQ(19, nDrawn);
}

}  // namespace
