// The view: backdrop, block layers with half-cell scrolling and animation, the hero's
// sprites and blinking, overlays, and sets the mission lacks.
#include "block.h"
#include "game_fixture.h"
#include "hero.h"
#include "thing_mechanisms.h"

using namespace brektest;

namespace {

// Level columns 20-60 of row 12 hold a pattern of plain sprites, one per column.
int PatternSprite(int cx) { return S0_DECOR + cx % 24; }

SLevelFile PatternLevel() {
    SLevelFile lvl = StandardLevel();
    for (int cx = 20; cx <= 60; ++cx) lvl.Fg(cx, 12, 0, PatternSprite(cx));
    return lvl;
}

class GameView : public GameTest {
protected:
    // Looks at level cell (xo + c, yo + r) well inside its square; a cell half out of
    // the view at its left edge, in its half that shows.
    static SPixel Cell(int c, int r) {
        const int px = 16 + 16 * c - 8 * xo_small + 4;
        return ReadPixel(pVisView, px < 16 ? px + 8 : px, 16 + 16 * r + 4);
    }
    static void ViewAt(int nXo, int nYo, int nXoSmall) {
        xo = nXo;
        yo = nYo;
        xo_small = nXoSmall;
    }
};

struct SColumnsCase {
    int nXoSmall;
    int nColumns;
};

class GameViewColumns : public GameView, public ::testing::WithParamInterface<SColumnsCase> {};

TEST_P(GameViewColumns, HalfCellOffsetDrawsAThirteenthColumn) {
    const SColumnsCase& c = GetParam();
    PatternLevel().Save("l0.lvl");
    StartLevelOnly();
    ViewAt(30, 10, c.nXoSmall);
    GameDrawView();
    for (int col = 0; col < c.nColumns; ++col)
        EXPECT_TRUE(IsSprite(Cell(col, 2), 0, PatternSprite(30 + col))) << "column " << col;
    // Nothing is drawn past the last column: the status panel stays as it was.
    const int nPastX = 16 + 16 * c.nColumns - 8 * c.nXoSmall + 4;
    EXPECT_EQ(SPixel::SKIN, ReadPixel(pVisBack, nPastX, 52).kind);
    // The view keeps to its rectangle on the screen: half a block shows at each side.
    EXPECT_EQ(SPixel::SKIN, ReadPixel(pVisBack, 15, 52).kind);
    EXPECT_TRUE(IsSprite(ReadPixel(pVisBack, 16, 52), 0, PatternSprite(30)));
    EXPECT_TRUE(IsSprite(ReadPixel(pVisBack, 207, 52), 0, PatternSprite(30 + c.nColumns - 1)));
    EXPECT_EQ(SPixel::SKIN, ReadPixel(pVisBack, 208, 52).kind);
}

INSTANTIATE_TEST_SUITE_P(Offsets, GameViewColumns,
                         ::testing::Values(SColumnsCase{0, 12}, SColumnsCase{1, 13}));

TEST_F(GameView, ViewAtTheRightEdgeDrawsOnlyLevelColumns) {
    SLevelFile lvl = StandardLevel();
    for (int cx = 115; cx < LEVEL_WIDTH; ++cx) lvl.Fg(cx, 12, 0, PatternSprite(cx));
    lvl.Save("l0.lvl");
    StartLevelOnly();
    ViewAt(HERO_XO_MAX, 10, 1);  // the thirteenth column would be column 128
    GameDrawView();
    EXPECT_TRUE(IsSprite(Cell(11, 2), 0, PatternSprite(127)));
    EXPECT_EQ(SPixel::BLACK, Cell(12, 2).kind);
}

struct SLayerCase {
    const char* szName;
    bool bBackdrop;
    int nBgSprite, nFgSprite;   // 0: empty layer
    SPixel::EKind eKind;
    int nSprite;
};

void PrintTo(const SLayerCase& c, std::ostream* os) { *os << c.szName; }

class GameViewLayers : public GameView, public ::testing::WithParamInterface<SLayerCase> {};

TEST_P(GameViewLayers, ForegroundOverBackgroundOverBackdrop) {
    const SLayerCase& c = GetParam();
    SLevelFile lvl = StandardLevel();
    lvl.Bg(33, 13, 0, c.nBgSprite);
    lvl.Fg(33, 13, 0, c.nFgSprite);
    lvl.Save("l0.lvl");
    LoadMission(c.bBackdrop ? "data/back.tga" : "");
    StartLevelOnly();
    ViewAt(30, 10, 0);
    GameDrawView();
    const SPixel p = Cell(3, 3);
    EXPECT_EQ(c.eKind, p.kind);
    if (c.eKind == SPixel::SPRITE) {
        EXPECT_EQ(c.nSprite, p.b);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cells, GameViewLayers,
    ::testing::Values(SLayerCase{"EmptyIsBlack", false, 0, 0, SPixel::BLACK, 0},
                      SLayerCase{"EmptyShowsBackdrop", true, 0, 0, SPixel::BACKDROP, 0},
                      SLayerCase{"BackgroundOnly", true, S0_DECOR + 3, 0, SPixel::SPRITE, S0_DECOR + 3},
                      SLayerCase{"ForegroundOnly", false, 0, S0_DECOR + 4, SPixel::SPRITE, S0_DECOR + 4},
                      SLayerCase{"ForegroundOnTop", true, S0_DECOR + 3, S0_DECOR + 4, SPixel::SPRITE,
                                 S0_DECOR + 4}),
    [](const ::testing::TestParamInfo<SLayerCase>& i) { return std::string(i.param.szName); });

TEST_F(GameView, AnimatedBlockCyclesOneFramePerTick) {
    SLevelFile lvl = StandardLevel();
    lvl.Fg(12, 18, 0, S0_ANIMATED);
    lvl.Fg(13, 18, 0, S0_ANIMATED_LAST);
    lvl.Save("l0.lvl");
    StartLevelOnly();
    std::vector<int> anSeen, anLast;
    for (int n = 0; n < 5; ++n) {
        GameHeartBeat();
        const SPixel p = Cell(12 - xo, 18 - yo);
        anSeen.push_back(p.kind == SPixel::SPRITE ? p.b : -1);
        const SPixel q = Cell(13 - xo, 18 - yo);
        anLast.push_back(q.kind == SPixel::SPRITE ? q.b : -1);
    }
    EXPECT_EQ((std::vector<int>{41, 42, 43, 40, 41}), anSeen);
    // Frames past the end of the set are not drawn.
    EXPECT_EQ((std::vector<int>{127, -1, -1, 126, 127}), anLast);
}

struct SHeroCase {
    int nDir, nFrame, nXSmall;
};

class GameViewHero : public GameView, public ::testing::WithParamInterface<SHeroCase> {};

TEST_P(GameViewHero, FourSpritesByDirectionAndFrame) {
    const SHeroCase& c = GetParam();
    StartLevelOnly();
    hero_dir = c.nDir;
    hero_picoffs = c.nFrame;
    x_small = c.nXSmall;
    GameDrawView();
    // The 32-pixel picture is centred on the hero's 16-pixel box, head row at the top.
    const int hx = 16 * (x - xo) + 8 * (x_small - xo_small) + 8, hy = 16 * (y - yo);
    const int b = (c.nDir * 4 + c.nFrame) * 4;
    EXPECT_TRUE(IsSprite(ReadPixel(pVisView, hx + 1, hy + 1), 4, b));
    EXPECT_TRUE(IsSprite(ReadPixel(pVisView, hx + 30, hy + 1), 4, b + 1));
    EXPECT_TRUE(IsSprite(ReadPixel(pVisView, hx + 1, hy + 30), 4, b + 2));
    EXPECT_TRUE(IsSprite(ReadPixel(pVisView, hx + 30, hy + 30), 4, b + 3));
    EXPECT_FALSE(ReadPixel(pVisView, hx - 1, hy + 1).kind == SPixel::SPRITE &&
                 ReadPixel(pVisView, hx - 1, hy + 1).a == 4);
}

// Facing right in frame 2 uses sprites 24-27.
INSTANTIATE_TEST_SUITE_P(Frames, GameViewHero,
                         ::testing::Values(SHeroCase{1, 2, 0}, SHeroCase{0, 0, 0}, SHeroCase{0, 3, 1},
                                           SHeroCase{1, 0, 1}, SHeroCase{1, 3, 0}));

TEST_F(GameView, HeroBlinksOnEveryThirdTickOfProtection) {
    StartLevelOnly();
    const int hx = 16 * (x - xo) + 8 * (x_small - xo_small) + 8, hy = 16 * (y - yo);
    HeroSetHurting(false);
    std::vector<int> anHiddenAt;
    for (int n = 0; n < 18; ++n) {
        const int nCounter = nHurtCounter;  // the value the frame is drawn with
        GameHeartBeat();
        const SPixel p = ReadPixel(pVisView, hx + 4, hy + 4);
        if (!(p.kind == SPixel::SPRITE && p.a == 4)) anHiddenAt.push_back(nCounter);
    }
    EXPECT_EQ((std::vector<int>{15, 12, 9, 6, 3}), anHiddenAt);
    EXPECT_EQ(0, nHurtCounter);
}

// After a shot the hero holds his blaster out on that tick and the two after it, in the
// picture for his facing; in an exit he shows his back until the next level starts.
TEST_F(GameView, HeroShowsHisShootingPoseAfterAShotAndHisBackInAnExit) {
    StartLevelOnly();
    const auto Drawn = [] {
        GameDrawView();
        const int hx = 16 * (x - xo) + 8 * (x_small - xo_small) + 8, hy = 16 * (y - yo);
        for (int n = 0; n < SPRITES_PER_SET; ++n)
            if (IsSprite(ReadPixel(pVisView, hx + 1, hy + 1), 4, n)) return n;
        return -1;
    };
    for (const int nDir : {1, 0}) {
        hero_dir = nDir;
        hero_picoffs = 0;
        std::vector<int> anDrawn;
        key_shoot = 1;
        GameHeartBeat();
        key_shoot = 0;
        anDrawn.push_back(Drawn());
        for (int n = 0; n < 3; ++n) {
            GameHeartBeat();
            anDrawn.push_back(Drawn());
        }
        const int nShoot = HERO_SHOOT_SPRITE + 4 * nDir, nWalk = nDir * 16;
        EXPECT_EQ((std::vector<int>{nShoot, nShoot, nShoot, nWalk}), anDrawn) << "facing " << nDir;
        for (int n = 0; n < 12; ++n) GameHeartBeat();   // the shot leaves the view
    }
    CExit exit;
    exit.Action();
    for (int n = 0; n < 3; ++n) {
        GameHeartBeat();
        EXPECT_EQ(HERO_EXIT_SPRITE, Drawn()) << "tick " << n;
    }
    HeroReset();   // as the next level starts
    EXPECT_EQ(0, Drawn()) << "back to the walking frame, facing left";
}

TEST_F(GameView, GodModeAndDebugOverlays) {
    StartLevelOnly();
    g_bGodMode = true;
    GameDrawView();
    EXPECT_TRUE(IsGlyph(ReadPixel(pVisView, 33, 17), 'G'));
    EXPECT_TRUE(IsGlyph(ReadPixel(pVisView, 33 + 8 * 6, 17), 'E'));

    bShowDebugInfo = true;
    // The bars start left of the view; those from x 16 on show.
    afTimeTaken = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 10.0f, 0.0f, 3.7f};
    CThing* pThing = new CThing;
    pThing->SetPosition(x + 2, y);
    AddThing(pThing);
    GameDrawView();
    EXPECT_TRUE(IsGlyph(ReadPixel(pVisView, 33, 17), 'D'));     // "Debug info on (D)"
    EXPECT_TRUE(IsGlyph(ReadPixel(pVisView, 33, 25), '1'));     // "1 things"
    EXPECT_TRUE(IsGlyph(ReadPixel(pVisView, 33, 33), '1'));     // "1 visible"
    EXPECT_TRUE(IsGlyph(ReadPixel(pVisView, 33, 41), '['));     // "[10,20] [1 firepower]"
    EXPECT_FALSE(IsGlyph(ReadPixel(pVisView, 33, 49), '['));    // not frozen
    // Bars of 2 pixels per millisecond from y 170 up, beside a grey grid.
    auto Rgb = [](int px, int py) { return ReadPixel(pVisView, px, py).rgb; };
    EXPECT_EQ(0x00FF00u, Rgb(16, 169));
    EXPECT_EQ(0x00FF00u, Rgb(16, 150));
    EXPECT_NE(0x00FF00u, Rgb(16, 149));
    EXPECT_NE(0x00FF00u, Rgb(17, 169));
    EXPECT_EQ(0x00FF00u, Rgb(18, 163));
    EXPECT_NE(0x00FF00u, Rgb(18, 162));
    EXPECT_EQ(0x969696u, Rgb(100, 170));
    EXPECT_EQ(0x969696u, Rgb(137, 70));
    // The thing's visible box is outlined in red, twice.
    const int tx = 16 * (pThing->m_x - xo) - 8 * xo_small + 16, ty = 16 * (pThing->m_y - yo) + 16;
    EXPECT_EQ(0xFF0000u, Rgb(tx, ty + 8));
    EXPECT_EQ(0xFF0000u, Rgb(tx + 1, ty + 8));
    EXPECT_EQ(0xFF0000u, Rgb(tx + 15, ty + 8));
    HeroFreeze(3);
    GameDrawView();
    EXPECT_TRUE(IsGlyph(ReadPixel(pVisView, 33, 49), '['));     // "[FROZEN]"
}

// ---- Frames drawn over the last one --------------------------------------------------

// Sprites whose pixels differ across each one, so that a half or a row drawn from the
// wrong place shows: by n % 4 wholly shown, see-through in rows or in its right half,
// or see-through in a scatter.
unsigned int TexturedPixel(int n, int qx, int qy) {
    bool bShown = true;
    switch (n % 4) {
        case 1: bShown = qy >= 4 && (qy < 8 || (qx + qy) % 3 != 0); break;
        case 2: bShown = qx < 8; break;
        case 3: bShown = (qx * 7 + qy * 3 + n) % 5 != 0; break;
    }
    return (bShown ? 0xFF000000u : 0u) | ((unsigned)(n * 2) << 16) | ((unsigned)(qx * 16 + qy) << 8) | 33u;
}

std::string TexturedSheetTga() {
    std::string px;
    for (int py = 0; py < 128; ++py)
        for (int qx = 0; qx < 256; ++qx) px += Bgra(TexturedPixel((py / 16) * 16 + qx / 16, qx % 16, py % 16));
    return MakeTga(2, 256, 128, 32, 0x28, px);
}

std::string TexturedBackdropTga() {
    std::string px;
    for (int py = 0; py < 160; ++py)
        for (int qx = 0; qx < 192; ++qx) px += Bgra(0xFF000000u | (unsigned)qx << 16 | (unsigned)py << 8 | 0x55u);
    return MakeTga(2, 192, 160, 32, 0x28, px);
}

// The pattern, with runs of one block (where a scroll by half a cell shows the same block's
// other half in the same place), blocks of both layers and gaps.
SLevelFile SceneryLevel() {
    SLevelFile lvl = PatternLevel();
    for (int cx = 18; cx <= 50; ++cx) {
        lvl.Fg(cx, 14, 0, S0_DECOR + 1);
        if (cx % 3 != 0) lvl.Fg(cx, 15, 0, S0_DECOR + 2);
        lvl.bytes[(size_t)(16 * LEVEL_WIDTH + cx) * 4 + 3] = (unsigned char)(S0_DECOR + 4 + cx % 2);
        if (cx % 4 == 0) lvl.Fg(cx, 16, 0, S0_DECOR + 3);
        if (cx % 5 < 3) lvl.Fg(cx, 18, 0, S0_DECOR + 6);
    }
    return lvl;
}

void ScrollBy(int nHalves, int nRows) {
    const int nAt = 2 * xo + xo_small + nHalves;
    xo = nAt / 2;
    xo_small = nAt % 2;
    yo += nRows;
}

// A frame draws again only the strips of the view that change and those painted since:
// whatever happened in between, it must look as a frame drawn afresh.
TEST_F(GameView, AFrameOverTheLastLooksAsOneDrawnAfresh) {
    struct SCase {
        const char* szName;
        void (*pfnBetween)();
    };
    const SCase cases[] = {
        {"nothing", [] {}},
        {"a sprite through the view", [] {
             vxgDrawImageAlpha(pVisView, BlockSpriteSet(0)->m_pImage, 16 * 4, 16, 61, 60, 16, 16);
         }},
        {"a box and a line through the view", [] {
             vxgSetColorFore(pVisView, vxColor(9, 9, 9));
             vxgDrawBox(pVisView, 100, 30, 40, 3);
             vxgDrawVLine(pVisView, 190, 0, 200);
         }},
        {"a block changed and an animated one", [] {
             g_pLevel[((yo + 3) * LEVEL_WIDTH + xo + 3) * 4 + 1] = S0_DECOR + 5;
             g_pLevel[((yo + 5) * LEVEL_WIDTH + xo + 6) * 4 + 1] = S0_ANIMATED;
             ++anim4_count;
         }},
        {"the skin over the whole screen", [] { GameDrawSkin(); }},
        {"the view kept, covered and put back", [] {
             GraphKeepView();
             vxgSetColorFore(pVisBack, vxColor(1, 2, 3));
             vxgDrawBox(pVisBack, 0, 0, 320, 200);
             GraphRestoreView();
         }},
        {"a scroll half a cell right, a sprite over the view before", [] {
             vxgDrawImageAlpha(pVisView, BlockSpriteSet(0)->m_pImage, 16 * 7, 0, 90, 77, 16, 16);
             ScrollBy(1, 0);
         }},
        {"a scroll half a cell left, a sprite over the view before", [] {
             vxgDrawImageAlpha(pVisView, BlockSpriteSet(0)->m_pImage, 16 * 7, 0, 17, 140, 16, 16);
             ScrollBy(-1, 0);
         }},
        {"a scroll a cell right, a sprite over the view before", [] {
             vxgDrawImageAlpha(pVisView, BlockSpriteSet(0)->m_pImage, 16 * 7, 0, 196, 100, 16, 16);
             ScrollBy(2, 0);
         }},
        {"a scroll a cell left, a sprite over the view before", [] {
             vxgDrawImageAlpha(pVisView, BlockSpriteSet(0)->m_pImage, 16 * 7, 0, 123, 69, 16, 16);
             ScrollBy(-2, 0);
         }},
        {"a scroll a row down and half a cell right", [] { ScrollBy(1, 1); }},
        {"a scroll a row up, an animated block turning", [] {
             g_pLevel[((yo + 4) * LEVEL_WIDTH + xo + 2) * 4 + 1] = S0_ANIMATED;
             ++anim4_count;
             ScrollBy(0, -1);
         }},
    };
    // Pictures that differ across each sprite and the backdrop, so that a strip drawn from
    // the wrong half or place is seen.
    WriteFile("data/set0.tga", TexturedSheetTga());
    WriteFile("data/back.tga", TexturedBackdropTga());
    SceneryLevel().Save("l0.lvl");
    LoadMission("data/back.tga");
    StartLevelOnly();
    const auto View = [] {
        std::vector<unsigned int> px;
        for (int y = 16; y < 176; ++y)
            for (int x = 16; x < 208; ++x) px.push_back(ReadPixel(pVisBack, x, y).rgb);
        return px;
    };
    for (const int nXoSmall : {0, 1}) {
        for (const SCase& c : cases) {
            SCOPED_TRACE(std::string(c.szName) + (nXoSmall ? ", half a cell on" : ""));
            ViewAt(26, 10, nXoSmall);
            anim4_count = 0;
            GraphViewPaintedOver();
            GameDrawView();
            c.pfnBetween();
            GameDrawView();
            const std::vector<unsigned int> over = View();
            GraphViewPaintedOver();
            GameDrawView();
            EXPECT_TRUE(over == View());
        }
    }
}

// What is known of a sheet's rows follows its picture: a pixel put into it, or the sheet
// loaded anew in its place, shows in the next whole frame.
TEST_F(GameView, AChangedSheetShowsInTheNextFrame) {
    struct SCase {
        const char* szName;
        int nSprite, qx, qy;
        bool bShown;   // what the pixel becomes
        bool bLoadAnew;
    };
    const SCase cases[] = {
        {"a wholly shown sprite's pixel put see-through", S0_DECOR, 5, 9, false, false},
        {"a see-through row's pixel put shown", S0_DECOR + 1, 12, 3, true, false},
        {"a wholly shown sprite see-through in a sheet loaded anew", S0_DECOR + 4, 2, 14, false, true},
        {"a see-through row shown in a sheet loaded anew", S0_DECOR + 5, 9, 0, true, true},
    };
    WriteFile("data/set0.tga", TexturedSheetTga());
    WriteFile("data/back.tga", TexturedBackdropTga());
    SceneryLevel().Save("l0.lvl");
    LoadMission("data/back.tga");
    StartLevelOnly();
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.szName);
        ViewAt(26, 10, 0);
        g_pLevel[((yo + 1) * LEVEL_WIDTH + xo + 2) * 4 + 1] = (unsigned char)c.nSprite;
        GraphViewPaintedOver();
        GameDrawView();
        const int px = 16 + 32 + c.qx, py = 16 + 16 + c.qy;
        const unsigned int uSprite = TexturedPixel(c.nSprite, c.qx, c.qy) & 0xFFFFFFu;
        const unsigned int uBackdrop = (unsigned)(px - 16) << 16 | (unsigned)(py - 16) << 8 | 0x55u;
        ASSERT_EQ(c.bShown ? uBackdrop : uSprite, ReadPixel(pVisBack, px, py).rgb);

        const int sx = (c.nSprite % 16) * 16 + c.qx, sy = (c.nSprite / 16) * 16 + c.qy;
        const unsigned int uNew = (c.bShown ? 0xFF000000u : 0u) | uSprite;
        if (c.bLoadAnew) {
            vxImage* pSheet = new vxImage;
            ASSERT_EQ(0, pSheet->Load("data/set0.tga"));
            pSheet->PutPixel(sx, sy, uNew);
            delete BlockSpriteSet(0)->m_pImage;
            BlockSpriteSet(0)->m_pImage = pSheet;
        } else {
            BlockSpriteSet(0)->m_pImage->PutPixel(sx, sy, uNew);
        }
        GraphViewPaintedOver();
        GameDrawView();
        EXPECT_EQ(c.bShown ? uSprite : uBackdrop, ReadPixel(pVisBack, px, py).rgb);
    }
}

// ---- Sprite sets the mission lacks ---------------------------------------------------

TEST_F(GameView, MissingHeroAndEffectSetsDrawNothing) {
    m_anSets = {0};
    StartLevelOnly();
    // Blocks naming a set that does not exist or a sprite past the set's end.
    g_pLevel[((y * LEVEL_WIDTH) + x + 1) * 4 + 0] = 9;
    g_pLevel[((y * LEVEL_WIDTH) + x + 1) * 4 + 1] = 3;
    g_pLevel[((y * LEVEL_WIDTH) + x + 2) * 4 + 2] = 0;
    g_pLevel[((y * LEVEL_WIDTH) + x + 2) * 4 + 3] = 200;
    key_shoot = 1;
    for (int n = 0; n < 6; ++n) {
        key_right = 1;
        GameHeartBeat();   // walks over both blocks, fires, draws bullets and dust
    }
    GameDrawFirepower();
    EXPECT_EQ(1, CountHeroBullets());
    const int hx = 16 * (x - xo) + 8 * (x_small - xo_small) + 8, hy = 16 * (y - yo);
    EXPECT_EQ(SPixel::BLACK, ReadPixel(pVisView, hx + 4, hy + 4).kind) << "no hero sprites";
    EXPECT_EQ(SPixel::SKIN, ReadPixel(pVisBack, 228, 100).kind) << "no firepower icon";
    EXPECT_EQ(13, x) << "neither block is a wall";
}

}  // namespace

// ---- The level's title ----------------------------------------------------------------

// The title ("a" in the fixture's mission) shows centred over the top of the view for
// the level's first 36 updates while the hero already walks, and then clears.
TEST_F(GameView, LevelTitleShowsForTwoSecondsWithoutStoppingTheGame) {
    std::vector<int> anTitleTicks;
    Play(44, {{0, 0, SDLK_RIGHT, true}}, [&](int n) {
        // One glyph: 8 pixels wide in the middle of the 192-pixel view, at y 24.
        if (IsGlyph(ReadPixel(pVisBack, 16 + 92 + 2, 26), 'a')) anTitleTicks.push_back(n);
        // Nothing of the title outside its band.
        EXPECT_FALSE(IsGlyph(ReadPixel(pVisBack, 16 + 92 + 2, 38), 'a'));
    });
    ASSERT_FALSE(anTitleTicks.empty());
    EXPECT_EQ(1, anTitleTicks.front());
    EXPECT_EQ(36, anTitleTicks.back());
    EXPECT_EQ(36u, anTitleTicks.size());
    EXPECT_GT(After(36).PixelX(), After(1).PixelX()) << "the hero walked while it showed";
}
