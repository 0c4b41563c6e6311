// The screen module: start-up of the three surfaces and the font, text, the view drawn
// in place and kept for the screens that cover it, and the copy onto the window.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

#include "gfxfixture.h"
#include "graph.h"
#include "sys_log.h"
#include "testutil.h"

using brektest::ExpectPixels;
using brektest::FillPattern;
using brektest::Snapshot;
using brektest::SurfacePixel;

namespace {

// The fixture font: glyph c, pixel (gx, gy) is transparent on every third diagonal and
// otherwise a colour that names the glyph and the place inside it.
unsigned FontPixel(int c, int gx, int gy) {
    if ((gx + gy) % 3 == 0) return 0x00FFFFFFu;
    return 0xFF000000u | ((unsigned)c << 16) | ((unsigned)gx << 8) | ((unsigned)gy << 4) | 1u;
}

void WriteFixtureFont() {
    std::string pixels;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 256; ++x) pixels += brektest::Bgra(FontPixel((y / 8) * 32 + x / 8, x % 8, y % 8));
    brektest::WriteFile("data/font.tga", brektest::MakeTga(2, 256, 64, 32, 0x28, pixels));
}

void WriteIcon() {
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 8, 8, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, 0x00FF00);
    SDL_SaveBMP(s, "data/icon.bmp");
    SDL_FreeSurface(s);
}

Uint32 OnVisual(const vxVisual* vis, unsigned argb) { return vis->bpp == 16 ? PIXEL32TO16(argb) : argb; }


class GraphTest : public ::testing::Test {
protected:
    void SetUp() override {
        brektest::InitHeadlessVideo();
        InitLog();
        mkdir("data", 0755);
        WriteFixtureFont();
    }
    void TearDown() override {
        if (pVisMain) GraphDone();
    }
    brektest::ScratchDir dir;
};

TEST_F(GraphTest, InitOpensWindowBuffersAndFontThenDoneClosesThem) {
    WriteIcon();
    ASSERT_TRUE(GraphInit(false, 320, 200));
    for (vxVisual* vis : {pVisMain, pVisBack, pVisView}) {
        ASSERT_NE(vis, nullptr);
        EXPECT_EQ(vis->width, 320);
        EXPECT_EQ(vis->height, 200);
        EXPECT_EQ(vis->bpp, pVisMain->bpp);
        EXPECT_EQ(vis->pSurface->format->BitsPerPixel, pVisMain->pSurface->format->BitsPerPixel);
    }
    // At the window's size the back buffer is the window: a flip then copies nothing.
    EXPECT_EQ(pVisBack->pSurface, pVisMain->pSurface);
    // The view is drawn in place, on the back buffer's rectangle at (16,16).
    EXPECT_EQ(pVisView->pSurface, pVisBack->pSurface);
    EXPECT_EQ((std::vector<int>{16, 16, 192, 160}),
              (std::vector<int>{pVisView->clipX, pVisView->clipY, pVisView->clipW, pVisView->clipH}));
    EXPECT_EQ(pVisMain->pSurface, SDL_GetVideoSurface());
    EXPECT_FALSE(pVisMain->bFullscreen);

    ASSERT_NE(g_pFont8x8, nullptr);
    EXPECT_EQ(g_pFont8x8->Width(), 256);
    EXPECT_EQ(g_pFont8x8->Height(), 64);
    EXPECT_EQ(g_pFont8x8->BPP(), 32);

    char* title = nullptr;
    char* iconTitle = nullptr;
    SDL_WM_GetCaption(&title, &iconTitle);
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(title, "Brek Zapmor");
    EXPECT_EQ(iconTitle, nullptr);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    int delay = 0, interval = 0;
    SDL_GetKeyRepeat(&delay, &interval);
    EXPECT_EQ(delay, 500);
    EXPECT_EQ(interval, 30);
    EXPECT_NE(brektest::ReadFile("BrekZapmor.log").find("Setting up pixel conversion attributes...:\n"),
              std::string::npos);

    GraphDone();
    EXPECT_EQ(pVisMain, nullptr);
    EXPECT_EQ(pVisBack, nullptr);
    EXPECT_EQ(pVisView, nullptr);
    EXPECT_EQ(g_pFont8x8, nullptr);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

TEST_F(GraphTest, MissingFontAndIconDoNotStopStartUp) {
    unlink("data/font.tga");
    ASSERT_TRUE(GraphInit(false, 320, 200));
    ASSERT_NE(g_pFont8x8, nullptr);
    EXPECT_EQ(g_pFont8x8->Data(), nullptr);
    FillPattern(pVisBack, 9);
    const std::vector<Uint32> before = Snapshot(pVisBack);
    GraphDrawString(pVisBack, g_pFont8x8, 10, 10, "text without a font");
    EXPECT_EQ(Snapshot(pVisBack), before);
}

// X's compose table is not read for a game that takes no composed text, unless the
// player names one of their own.
TEST_F(GraphTest, InitLeavesTheComposeTableUnreadUnlessThePlayerNamesOne) {
    for (const char* szOwn : {static_cast<const char*>(nullptr), "/home/player/.XCompose"}) {
        if (szOwn) setenv("XCOMPOSEFILE", szOwn, 1);
        else unsetenv("XCOMPOSEFILE");
        ASSERT_TRUE(GraphInit(false, 320, 200));
        const char* szNow = getenv("XCOMPOSEFILE");
        ASSERT_NE(szNow, nullptr);
        EXPECT_STREQ(szNow, szOwn ? szOwn : "/dev/null");
        GraphDone();
    }
    unsetenv("XCOMPOSEFILE");
}

TEST_F(GraphTest, DrawStringPlacesGlyphsByByteValue) {
    ASSERT_TRUE(GraphInit(false, 320, 200));
    struct Case {
        const char* name;
        int x, y;
        std::string text;
    } cases[] = {
        {"plain", 20, 30, "Hi!"},
        {"glyph 255 and high bytes", 3, 4, "\xff\x80\xa9"},
        {"line feed is a glyph", 100, 100, "a\nb"},
        {"clipped at the right and bottom", 300, 195, "ABCDE"},
        {"left of the screen", -1, 0, "AB"},
        {"above the screen", 0, -1, "AB"},
        {"empty", 50, 50, ""},
        {"origin", 0, 0, std::string("\x01\x1f\x20", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FillPattern(pVisBack, 0x4321);
        const std::vector<Uint32> before = Snapshot(pVisBack);
        GraphDrawString(pVisBack, g_pFont8x8, c.x, c.y, c.text.c_str());
        const bool nothing = c.x < 0 || c.y < 0;
        ExpectPixels(pVisBack, before, [&](int x, int y, Uint32* want) {
            if (nothing || y < c.y || y >= c.y + 8 || x < c.x) return;
            const size_t i = (size_t)(x - c.x) / 8;
            if (i >= c.text.size()) return;
            const unsigned argb = FontPixel((unsigned char)c.text[i], (x - c.x) % 8, y - c.y);
            if (argb >> 24) *want = OnVisual(pVisBack, argb);
        });
    }
}

// The view is the back buffer's rectangle (16,16)-(207,175): whatever is drawn through
// it, even reaching past its edges, lands there and nowhere else.
TEST_F(GraphTest, TheViewDrawsOnlyIntoTheBackBuffersViewRectangle) {
    for (const int width : {320, 640}) {
        SCOPED_TRACE(width);
        ASSERT_TRUE(GraphInit(false, width, width == 320 ? 200 : 480));
        ASSERT_EQ(pVisView->pSurface, pVisBack->pSurface);
        const auto InView = [](int x, int y) { return x >= 16 && x < 208 && y >= 16 && y < 176; };
        FillPattern(pVisBack, 0x5555);
        const std::vector<Uint32> before = Snapshot(pVisBack);
        vxgClear(pVisView);
        ExpectPixels(pVisBack, before, [&](int x, int y, Uint32* want) {
            if (InView(x, y)) *want = 0;
        });
        FillPattern(pVisBack, 0x5555);
        vxgSetColorFore(pVisView, vxColor(255, 255, 255));
        vxgDrawBox(pVisView, 0, 100, 320, 4);             // across the whole screen
        vxgDrawHLine(pVisView, -5, 120, 400);
        vxgDrawVLine(pVisView, 200, 0, 200);
        vxgDrawRectangle(pVisView, 8, 8, 300, 180);       // every side outside the view
        vxgPutPixel(pVisView, 10, 10, vxColor(255, 255, 255));
        vxgPutPixel(pVisView, 30, 30, vxColor(255, 255, 255));
        vxgDrawImageAlpha(pVisView, g_pFont8x8, 0, 8, 204, 172, 8, 8);  // a glyph on the corner
        const Uint32 white = vxgMapColor(pVisBack, vxColor(255, 255, 255));
        ExpectPixels(pVisBack, before, [&](int x, int y, Uint32* want) {
            if (!InView(x, y)) return;
            if ((y >= 100 && y < 104) || y == 120 || x == 200 || (x == 30 && y == 30)) *want = white;
            if (x >= 204 && y >= 172) {
                const unsigned argb = FontPixel(32, x - 204, y - 172);
                if (argb >> 24) *want = OnVisual(pVisBack, argb);
            }
        });
        GraphDone();
    }
}

// What the menu and the status redraw rely on: the view comes back as it was drawn, not
// with the title and message text laid over it since, whatever covered it meanwhile.
TEST_F(GraphTest, TheKeptViewIsTheLastViewDrawnWithoutTheTextOverIt) {
    struct SCover {
        int x, y, w, h;
    };
    const std::vector<std::vector<SCover>> cases = {
        {},
        {{16, 20, 192, 16}},                    // the title band
        {{16, 20, 192, 16}, {48, 160, 400, 8}}, // and a message running past the view
        {{40, 40, 50, 50}, {60, 60, 50, 50}},   // overlapping covers
        {{0, 0, 320, 200}},                     // all of it
    };
    ASSERT_TRUE(GraphInit(false, 320, 200));
    for (size_t n = 0; n < cases.size(); ++n) {
        SCOPED_TRACE(n);
        FillPattern(pVisBack, 0x1234 + (unsigned)n);
        GraphViewDrawn();
        const std::vector<Uint32> drawn = Snapshot(pVisBack);
        for (const SCover& c : cases[n]) {
            GraphCoverView(c.x, c.y, c.w, c.h);
            vxgSetColorFore(pVisBack, vxColor(1, 2, 3 + (int)n));
            vxgDrawBox(pVisBack, c.x, c.y, c.w, c.h);
        }
        GraphKeepView();
        GraphKeepView();  // a second keep before the next view changes nothing
        FillPattern(pVisBack, 0x9999);
        const std::vector<Uint32> other = Snapshot(pVisBack);
        GraphRestoreView();
        ExpectPixels(pVisBack, other, [&](int x, int y, Uint32* want) {
            if (x >= 16 && x < 208 && y >= 16 && y < 176) *want = drawn[(size_t)y * 320 + (size_t)x];
        });
    }
}

TEST_F(GraphTest, FlipPresentsTheBackBuffer) {
    ASSERT_TRUE(GraphInit(false, 320, 200));
    FillPattern(pVisBack, 0x7777);
    vxgClear(pVisMain);
    GraphFlip();
    EXPECT_EQ(Snapshot(pVisMain), Snapshot(pVisBack));
}

TEST_F(GraphTest, LargeModeFlipCopiesOnly320x200) {
    ASSERT_TRUE(GraphInit(false, 640, 480));
    for (vxVisual* vis : {pVisMain, pVisBack, pVisView}) {
        EXPECT_EQ(vis->width, 640);
        EXPECT_EQ(vis->height, 480);
        EXPECT_EQ(vis->pSurface->w, 640);
        EXPECT_EQ(vis->pSurface->h, 480);
    }
    EXPECT_NE(pVisBack->pSurface, pVisMain->pSurface);
    FillPattern(pVisBack, 0x1111);
    vxgClear(pVisMain);
    const std::vector<Uint32> black = Snapshot(pVisMain);
    GraphFlip();
    ExpectPixels(pVisMain, black, [&](int x, int y, Uint32* want) {
        if (x < 320 && y < 200) *want = SurfacePixel(pVisBack, x, y);
    });
}

// The editors draw on the window; the game's frame comes back as it was when they started,
// in both window sizes, and a restore without a keep changes nothing.
TEST_F(GraphTest, EditorsLeaveTheGamesFrameAsTheyFoundIt) {
    for (int width : {320, 640}) {
        SCOPED_TRACE(width);
        ASSERT_TRUE(GraphInit(false, width, width == 320 ? 200 : 480));
        FillPattern(pVisBack, 0x3c3c);
        const std::vector<Uint32> frame = Snapshot(pVisBack);
        GraphRestoreBack();
        EXPECT_EQ(Snapshot(pVisBack), frame);

        GraphKeepBack();
        GraphKeepBack();  // a second keep must not take the editors' picture
        vxgSetColorFore(pVisMain, vxColor(200, 10, 10));
        vxgDrawBox(pVisMain, 0, 0, width, 100);
        GraphKeepBack();
        GraphRestoreBack();
        EXPECT_EQ(Snapshot(pVisBack), frame);
        GraphDone();
    }
}

}  // namespace
