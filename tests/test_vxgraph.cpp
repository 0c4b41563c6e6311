// Drawing layer on real SDL surfaces (dummy video driver) at 16, 24 and 32 bits.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gfxfixture.h"
#include "sys_log.h"
#include "testutil.h"
#include "vximage.h"
#include "vxsurface.h"

using brektest::ExpectPixels;
using brektest::FillPattern;
using brektest::Snapshot;
using brektest::SurfacePixel;

namespace {

// An odd width: SDL pads rows of 16-bit off-screen surfaces, so the surface pitch and
// width * bytes-per-pixel differ and row addressing mistakes show.
const int kW = 37;
const int kH = 20;

// Holds the pair of visuals the drawing tests work on: a 64x48 window and an off-screen one of the
// asked-for size. Open makes both, Close must run before the struct goes, as there is no
// destructor to release them.
struct Visuals {
    vxVisual* window = nullptr;
    vxVisual* mem = nullptr;
    void Open(int depth, int w = kW, int h = kH) {
        brektest::InitHeadlessVideo();
        window = vxgOpenVisual(nullptr, 64, 48, depth, false);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        // The conversion masks and shifts are globals taken from the window, so PIXEL32TO16 in the
        // expectations gives values that fit the depth of the most recent Open.
        SetPixelConversion(window);
        // The off-screen visual asks for the depth the window really got rather than the requested
        // one, so that both share a pixel layout.
        mem = vxgOpenVisual("memory", w, h, window->bpp, false);
        ASSERT_NE(mem, nullptr) << SDL_GetError();
    }
    void Close() {
        // Walks over the addresses of the two pointers so each can be nulled after release. The
        // off-screen visual goes before the window, and the null check makes a second Close
        // harmless, which matters where a test closes early and TearDown closes again.
        for (vxVisual** v : {&mem, &window}) {
            if (*v) {
                // Closing releases what the visual holds, but the struct itself stays the caller's
                // and needs its own delete.
                vxgCloseVisual(*v);
                delete *v;
                *v = nullptr;
            }
        }
    }
};


// The test parameter is the colour depth. A fatal failure in SetUp makes gtest skip the test body,
// so the bodies can use v.window and v.mem without checking them; TearDown still runs and copes
// with a half-opened pair.
class VisualTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { v.Open(GetParam()); }
    void TearDown() override { v.Close(); }
    Visuals v;
};

INSTANTIATE_TEST_SUITE_P(Depths, VisualTest, ::testing::Values(16, 32),
                         [](const ::testing::TestParamInfo<int>& i) { return std::to_string(i.param) + "bit"; });

TEST_P(VisualTest, OpenedVisualsDescribeTheirSurface) {
    const int depth = GetParam();
    for (vxVisual* vis : {v.window, v.mem}) {
        EXPECT_EQ(vis->bpp, depth);
        EXPECT_EQ(vis->pixwidth, depth / 8);
        // The stride is the bare row length without padding: 37 * 2 = 74 bytes at 16 bits. SDL
        // rounds such a row up to 76, so stepping from row to row of the surface needs the
        // surface's own pitch.
        EXPECT_EQ(vis->stride, vis->width * vis->pixwidth);
        EXPECT_FALSE(vis->bFullscreen);
    }
    EXPECT_EQ(v.window->width, 64);
    EXPECT_EQ(v.window->height, 48);
    EXPECT_EQ(v.mem->width, kW);
    EXPECT_EQ(v.mem->height, kH);
    EXPECT_EQ(v.mem->pSurface->format->BitsPerPixel, v.window->pSurface->format->BitsPerPixel);
}

// SDL keeps the blending flags through SDL_DisplayFormat; a visual that carries one turns
// every visual-to-visual copy into a per-pixel blend, ten times slower than a copy.
TEST_P(VisualTest, VisualsCopyPlainlyWithoutBlendingFlags) {
    for (vxVisual* vis : {v.window, v.mem}) {
        EXPECT_EQ(vis->pSurface->flags & SDL_SRCALPHA, 0u);
        EXPECT_EQ(vis->pSurface->flags & SDL_SRCCOLORKEY, 0u);
    }
}

TEST(VisualOpen, RefusesUnknownKindsAndEmptySizes) {
    brektest::InitHeadlessVideo();
    vxVisual* window = vxgOpenVisual(nullptr, 32, 32, 32, false);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(vxgOpenVisual("window", 32, 32, 32, false), nullptr);
    EXPECT_EQ(vxgOpenVisual("", 32, 32, 32, false), nullptr);
    EXPECT_EQ(vxgOpenVisual("memory", 0, 32, 32, false), nullptr);
    EXPECT_EQ(vxgOpenVisual("memory", 32, -1, 32, false), nullptr);

    vxVisual* full = vxgOpenVisual("fullscreen", 32, 32, 32, false);
    ASSERT_NE(full, nullptr);
    // The full-screen flag belongs to each visual, so opening the second one must leave the first
    // one's flag false.
    EXPECT_TRUE(full->bFullscreen);
    EXPECT_FALSE(window->bFullscreen);
    vxgCloseVisual(full);
    // After closing, the surface pointer is null while the struct is still readable, which is why
    // the delete comes afterwards.
    EXPECT_EQ(full->pSurface, nullptr);
    delete full;
    vxgCloseVisual(window);
    delete window;
}

// At 16 bits the mapping keeps the top five, six and five bits. For 8,4,8 that is 1 << 11, 1 << 5
// and 1, together 0x0821, while 7,3,7 falls below the lowest kept bits and gives 0. At 24 and 32
// bits the top byte is filled with 0xFF, and the depths 8 and 15 map to 0.
TEST(MapColor, FixedLayoutsByDepth) {
    struct Case {
        int bpp, r, g, b;
        Uint32 want;
    } cases[] = {
        {16, 255, 0, 0, 0xF800},     {16, 0, 255, 0, 0x07E0},      {16, 0, 0, 255, 0x001F},
        {16, 8, 4, 8, 0x0821},       {16, 7, 3, 7, 0x0000},        {16, 255, 255, 255, 0xFFFF},
        {32, 255, 0, 0, 0xFFFF0000}, {32, 1, 2, 3, 0xFF010203},    {32, 0, 0, 0, 0xFF000000},
        {24, 0, 255, 0, 0xFF00FF00}, {8, 255, 255, 255, 0},        {15, 255, 255, 255, 0},
    };
    for (const Case& c : cases) {
        // Only the depth is set and no surface is opened, so the mapping must work from bpp alone.
        vxVisual vis;
        vis.bpp = c.bpp;
        EXPECT_EQ(vxgMapColor(&vis, vxColor(c.r, c.g, c.b)), c.want)
            << c.bpp << " bits, colour " << c.r << "," << c.g << "," << c.b;
    }
    // Out-of-range components must not spill into the neighbouring channel.
    vxVisual vis16;
    vis16.bpp = 16;
    // 300 >> 3 is 37, which needs six bits and would set the lowest green bit. The wanted 0x1F
    // shows that the component is held at 255, not merely masked, since masking 37 to five bits
    // would give 5.
    EXPECT_EQ(vxgMapColor(&vis16, vxColor(0, 0, 300)), 0x001Fu);
    vxVisual vis32;
    vis32.bpp = 32;
    // An unlimited 256 shifted by 8 would be 0x10000, the lowest bit of red.
    EXPECT_EQ(vxgMapColor(&vis32, vxColor(0, 256, 0)), 0xFF00FF00u);
}

TEST(PixelConversion, LogsTheWindowFormatAndConvertsExactlyOn565) {
    // The scratch directory is made before the log is started, because the log is read back below
    // by its bare file name.
    brektest::ScratchDir dir;
    InitLog();
    Visuals v;
    v.Open(16);
    // These globals were filled by SetPixelConversion inside Open, from the 16-bit window.
    EXPECT_EQ(rMask, 0xF800u);
    EXPECT_EQ(gMask, 0x07E0u);
    EXPECT_EQ(bMask, 0x001Fu);
    EXPECT_EQ(rShift, 11);
    EXPECT_EQ(gShift, 5);
    EXPECT_EQ(bShift, 0);

    const std::string log = brektest::ReadFile("BrekZapmor.log");
    EXPECT_NE(log.find("Setting up pixel conversion attributes...:\n"
                       "\t[RGBA]Mask: 0xf800; 0x7e0; 0x1f 0x0\n"
                       "\t[RGBA]Shift: 0xb; 0x5; 0x0 0x0\n"),
              std::string::npos)
        << log;

    // Converting an image pixel must give the same value as mapping that colour, green
    // included, for every level of every channel.
    for (int c = 0; c < 256; ++c) {
        const unsigned long red = 0xFF000000ul | ((unsigned long)c << 16);
        // Green is the channel with six bits: c = 4 must give 4 >> 2 = 1, so 0x0020. A conversion
        // that kept five bits as for red and blue would lose that step and give 0.
        const unsigned long green = 0xFF000000ul | ((unsigned long)c << 8);
        const unsigned long blue = 0xFF000000ul | (unsigned long)c;
        ASSERT_EQ(PIXEL32TO16(red), vxgMapColor(v.mem, vxColor(c, 0, 0))) << c;
        ASSERT_EQ(PIXEL32TO16(green), vxgMapColor(v.mem, vxColor(0, c, 0))) << c;
        ASSERT_EQ(PIXEL32TO16(blue), vxgMapColor(v.mem, vxColor(0, 0, c))) << c;
    }
    // Mixed channels: 0x12 >> 3 = 2, 0x34 >> 2 = 13 and 0x56 >> 3 = 10 give 0x1000 + 0x01A0 +
    // 0x000A = 0x11AA, and the alpha of 0x80 leaves no trace.
    EXPECT_EQ(PIXEL32TO16(0x80123456ul), vxgMapColor(v.mem, vxColor(0x12, 0x34, 0x56)));
    EXPECT_EQ(PIXEL32TO16(0x00FFFFFFul), 0xFFFFu);  // alpha is dropped
    v.Close();
}

// The cases come in pairs around each border. A horizontal line from -5 with 5 pixels ends at -1
// and shows nothing, while 7 pixels reach columns 0 and 1. Zero and negative lengths must draw
// nothing, and lines longer than the visual must stop at its last pixel.
TEST_P(VisualTest, LinesAreClippedToTheVisual) {
    struct Case {
        bool vertical;
        int x, y, n;
    } cases[] = {
        {false, 3, 4, 10},  {false, -5, 3, 5},  {false, -5, 3, 7},     {false, kW - 2, 3, 10},
        {false, 0, -1, 5},  {false, 0, kH, 5},  {false, kW, 0, 3},     {false, 3, 4, 0},
        {false, 3, 4, -2},  {false, 0, kH - 1, kW + 20},               {true, 4, 3, 10},
        {true, 3, -5, 5},   {true, 3, -5, 7},   {true, 3, kH - 2, 10}, {true, -1, 0, 5},
        {true, kW, 0, 5},   {true, kW - 1, 0, kH + 5},
    };
    const vxColor colour(200, 100, 50);
    // The line calls take no colour; they use the foreground colour stored for the visual, so
    // setting it once serves all cases.
    vxgSetColorFore(v.mem, colour);
    // The value read back from the surface: 200,100,50 is 0xCB26 at 16 bits and 0xFFC86432 at 32,
    // where the 0xFF of the mapping is stored too.
    const Uint32 value = vxgMapColor(v.mem, colour) & (GetParam() == 16 ? 0xFFFFu : 0xFFFFFFFFu);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.vertical ? "vline " : "hline ") + std::to_string(c.x) + "," +
                     std::to_string(c.y) + " n=" + std::to_string(c.n));
        // The pattern is laid afresh for each case, so a pixel drawn by the case before cannot
        // pass for one drawn now.
        FillPattern(v.mem, 0x5a5a);
        const std::vector<Uint32> before = Snapshot(v.mem);
        if (c.vertical)
            vxgDrawVLine(v.mem, c.x, c.y, c.n);
        else
            vxgDrawHLine(v.mem, c.x, c.y, c.n);
        // The callback returns true where it has set the wanted value and false where the pixel
        // has to match the snapshot, so stray drawing fails as surely as missing drawing.
        ExpectPixels(v.mem, before, [&](int x, int y, Uint32* want) {
            const bool on = c.vertical ? (x == c.x && y >= c.y && y < c.y + c.n)
                                       : (y == c.y && x >= c.x && x < c.x + c.n);
            if (on) *want = value;
            return on;
        });
    }
}

// A rectangle cut by the visual loses the sides that lie outside; they are not moved to the
// border. The one at -2,-2 sized 6x6 covers -2 to 3, so only its right column x = 3 and bottom row
// y = 3 appear, seven pixels in all.
TEST_P(VisualTest, RectanglesAndBoxes) {
    struct Case {
        bool filled;
        int x, y, w, h;
    } cases[] = {
        {false, 10, 10, 1, 1}, {false, 2, 3, 5, 4},  {false, -2, -2, 6, 6}, {false, kW - 3, kH - 3, 10, 10},
        {false, 5, 5, 0, 3},   {false, 5, 5, 3, -1}, {true, 3, 4, 5, 6},    {true, -3, -3, 5, 5},
        {true, kW - 2, 15, 20, 20}, {true, 3, 3, 0, 4}, {true, 3, 3, -1, 4},
    };
    const vxColor colour(10, 250, 90);
    vxgSetColorFore(v.mem, colour);
    const Uint32 value = vxgMapColor(v.mem, colour) & (GetParam() == 16 ? 0xFFFFu : 0xFFFFFFFFu);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.filled ? "box " : "rectangle ") + std::to_string(c.x) + "," +
                     std::to_string(c.y) + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
        FillPattern(v.mem, 0x1234);
        const std::vector<Uint32> before = Snapshot(v.mem);
        if (c.filled)
            vxgDrawBox(v.mem, c.x, c.y, c.w, c.h);
        else
            vxgDrawRectangle(v.mem, c.x, c.y, c.w, c.h);
        ExpectPixels(v.mem, before, [&](int x, int y, Uint32* want) {
            const bool inside = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
            // The edge test alone holds along whole rows and columns of the visual, so it counts
            // only together with the inside test. With a size of 1x1 all four edges fall on the
            // same pixel.
            const bool edge = x == c.x || x == c.x + c.w - 1 || y == c.y || y == c.y + c.h - 1;
            const bool on = inside && (c.filled || edge);
            if (on) *want = value;
            return on;
        });
    }
}

TEST_P(VisualTest, ClearAndPutPixel) {
    FillPattern(v.mem, 0x77);
    vxgClear(v.mem);
    const std::vector<Uint32> cleared = Snapshot(v.mem);
    for (Uint32 p : cleared) ASSERT_EQ(p, 0u);

    vxgPutPixel(v.mem, 4, 5, 255, 255, 255);
    vxgPutPixel(v.mem, -1, 0, vxColor(255, 255, 255));
    // Just past the last column. At 32 bits, where 37 pixels fill a row without padding, an
    // unchecked write here would colour the first pixel of row 1.
    vxgPutPixel(v.mem, kW, 0, vxColor(255, 255, 255));
    const Uint32 white = GetParam() == 16 ? 0xFFFFu : 0xFFFFFFFFu;
    ExpectPixels(v.mem, cleared, [&](int x, int y, Uint32* want) {
        if (x == 4 && y == 5) *want = white;
        return x == 4 && y == 5;
    });
}

// A 16x8 32-bit image whose pixels tell where they came from; alpha 0 on a diagonal pattern.
void MakeSourceImage(vxImage& img) {
    // A pitch of -1 lets the image work out its own row length, here 16 * 4 = 64 bytes.
    img.CreateImage(16, 8, 32, -1);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            // The shown pixels have alpha 0x80, not 0xFF, so a copy that blended instead of
            // testing for zero would give other values.
            const unsigned alpha = ((x + y) % 4 == 0) ? 0u : 0x80u;
            // The largest values are 241, 212 and 127, so no channel spills into the next. The
            // position also survives the loss of bits at 16-bit depth: blue >> 3 is x itself, and
            // the eight green levels stay distinct.
            img.PutPixel(x, y, (alpha << 24) | ((unsigned)(x * 16 + 1) << 16) | ((unsigned)(y * 30 + 2) << 8) |
                                   (unsigned)(x * 8 + y));
        }
}

// One copy request: source corner sx,sy in the image, destination corner x,y in the visual, and
// the size shared by both.
struct BlockCase {
    const char* name;
    int sx, sy, x, y, w, h;
};

// Cutting the left or top side must move the source start as well. In "corner" the block begins at
// -3,-1, so the pixel at 0,0 comes from 4 + 3, 2 + 1, that is image pixel 7,3. In "source past
// image" only 4x2 of the 16x8 asked for exist.
const BlockCase kBlocks[] = {
    {"inside", 2, 1, 5, 3, 6, 4},
    {"left edge", 0, 0, -8, 2, 16, 4},
    {"right edge", 0, 0, kW - 4, 2, 16, 4},
    {"top edge", 1, 0, 3, -3, 8, 8},
    {"bottom edge", 0, 0, 3, kH - 2, 8, 8},
    {"corner", 4, 2, -3, -1, 10, 5},
    {"all left", 0, 0, -16, 0, 16, 8},
    {"all above", 0, 0, 0, -8, 16, 8},
    {"past right", 0, 0, kW, 0, 4, 4},
    {"past bottom", 0, 0, 0, kH, 4, 4},
    {"source past image", 12, 6, 0, 0, 16, 8},
    {"source outside image", 16, 0, 0, 0, 4, 4},
    {"empty", 0, 0, 3, 3, 0, 0},
    {"negative width", 0, 0, 3, 3, -4, 5},
    {"negative source", -2, -1, 4, 4, 6, 3},
};

// Adds nothing to VisualTest, but gtest instantiates parameters per suite, so this name needs its
// own list of depths below.
class ImageBlockTest : public VisualTest {};
INSTANTIATE_TEST_SUITE_P(Depths, ImageBlockTest, ::testing::Values(16, 32),
                         [](const ::testing::TestParamInfo<int>& i) { return std::to_string(i.param) + "bit"; });

// What a clipped copy must do: each visual pixel inside the asked-for destination block
// whose source pixel lies inside the image shows that source pixel; all else stays.
void CheckBlocks(vxVisual* mem, bool alpha) {
    vxImage img;
    MakeSourceImage(img);
    const bool to16 = mem->bpp == 16;
    for (const BlockCase& c : kBlocks) {
        SCOPED_TRACE(c.name);
        FillPattern(mem, 0x3c3c);
        const std::vector<Uint32> before = Snapshot(mem);
        if (alpha)
            vxgDrawImageAlpha(mem, &img, c.sx, c.sy, c.x, c.y, c.w, c.h);
        else
            vxgDrawImage(mem, &img, c.sx, c.sy, c.x, c.y, c.w, c.h);
        // The opaque copy refuses a block that starts outside the image altogether.
        const bool refused = !alpha && (c.sx < 0 || c.sy < 0);
        ExpectPixels(mem, before, [&](int x, int y, Uint32* want) {
            if (refused) return false;
            if (x < c.x || x >= c.x + c.w || y < c.y || y >= c.y + c.h) return false;
            // Works backwards from the visual pixel to its source pixel, so clipping needs no
            // arithmetic of its own here: whatever falls outside the image is simply left as it
            // was.
            const int ix = c.sx + (x - c.x), iy = c.sy + (y - c.y);
            if (ix < 0 || iy < 0 || ix >= img.Width() || iy >= img.Height()) return false;
            const Uint32 src = (Uint32)img.GetPixel(ix, iy);
            // Alpha has to be tested on the 32-bit source, since the conversion to 16 bits drops
            // it.
            if (alpha && (src >> 24) == 0) return false;
            *want = to16 ? PIXEL32TO16(src) : src;
            return true;
        });
    }
}

TEST_P(ImageBlockTest, OpaqueCopyClipsToVisualAndImage) { CheckBlocks(v.mem, false); }
TEST_P(ImageBlockTest, TransparentCopyClipsAndSkipsAlphaZero) { CheckBlocks(v.mem, true); }

TEST_P(ImageBlockTest, ShortFormCopiesFromTheImageOrigin) {
    vxImage img;
    MakeSourceImage(img);
    FillPattern(v.mem, 1);
    const std::vector<Uint32> before = Snapshot(v.mem);
    vxgDrawImage(v.mem, &img, 20, 10, 16, 8);
    const bool to16 = GetParam() == 16;
    ExpectPixels(v.mem, before, [&](int x, int y, Uint32* want) {
        // The block of 16x8 at 20,10 ends at 36,18 and so fits wholly inside 37x20; this test is
        // about the source start, not clipping.
        if (x < 20 || y < 10 || x >= 36 || y >= 18) return false;
        const Uint32 src = (Uint32)img.GetPixel(x - 20, y - 10);
        *want = to16 ? PIXEL32TO16(src) : src;
        return true;
    });
}

TEST_P(ImageBlockTest, AlphaIsOnlyTestedAgainstZero) {
    vxImage img(2, 1, 32);
    img.PutPixel(0, 0, 0x00FFFFFFu);  // transparent white
    img.PutPixel(1, 0, 0x01000000u);  // barely opaque black
    FillPattern(v.mem, 0xffff);
    const std::vector<Uint32> before = Snapshot(v.mem);
    vxgDrawImageAlpha(v.mem, &img, 0, 0, 3, 3, 2, 1);
    ExpectPixels(v.mem, before, [&](int x, int y, Uint32* want) {
        // The transparent white pixel belongs at 3,3 and must leave the pattern; its neighbour
        // lands at 4,3. With alpha 1 it replaces the pixel outright, and a 32-bit visual receives
        // the alpha byte too.
        if (x == 4 && y == 3) {
            *want = GetParam() == 16 ? 0u : 0x01000000u;
            return true;
        }
        return false;
    });

    vxImage clear(8, 8, 32);  // every pixel alpha 0
    vxgDrawImageAlpha(v.mem, &clear, 0, 0, 0, 0, 8, 8);
    EXPECT_EQ(Snapshot(v.mem), [&] {
        std::vector<Uint32> s = before;
        // A snapshot holds the rows one after another without padding, so pixel 4,3 is entry 3 *
        // 37 + 4 = 115. It is the one change the earlier draw made, and the clear image must add
        // none.
        s[(size_t)3 * kW + 4] = GetParam() == 16 ? 0u : 0x01000000u;
        return s;
    }());
}

TEST_P(ImageBlockTest, UnhandledDepthPairsDrawNothing) {
    const int depth = GetParam();
    vxImage img16(4, 4, 16), img8(4, 4, 8), img24(4, 4, 24);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            img16.PutPixel(x, y, 0xABCDu + x);
            img8.PutPixel(x, y, 0x55);
            img24.PutPixel(x, y, 0x123456);
        }
    FillPattern(v.mem, 0x42);
    // One snapshot serves all the refused calls below; they may run in a row because none of them
    // is allowed to change a pixel.
    const std::vector<Uint32> before = Snapshot(v.mem);

    vxgDrawImage(v.mem, &img8, 0, 0, 0, 0, 4, 4);
    vxgDrawImage(v.mem, &img24, 0, 0, 0, 0, 4, 4);
    vxgDrawImageAlpha(v.mem, &img16, 0, 0, 0, 0, 4, 4);
    vxgDrawImageAlpha(v.mem, &img8, 0, 0, 0, 0, 4, 4);
    vxImage empty;
    vxgDrawImage(v.mem, &empty, 0, 0, 0, 0, 4, 4);
    vxgDrawImageAlpha(v.mem, &empty, 0, 0, 0, 0, 4, 4);
    vxgDrawImage(v.mem, nullptr, 0, 0, 0, 0, 4, 4);
    vxgDrawImageAlpha(v.mem, nullptr, 0, 0, 0, 0, 4, 4);
    EXPECT_EQ(Snapshot(v.mem), before);

    // A 16-bit image goes onto a 16-bit visual as it is, and nowhere else.
    vxgDrawImage(v.mem, &img16, 0, 0, 1, 1, 4, 4);
    ExpectPixels(v.mem, before, [&](int x, int y, Uint32* want) {
        // Only the 16-bit visual takes the image. Its columns 1 to 4 must then hold 0xABCD to
        // 0xABD0, which also shows that the raw values are not converted.
        if (depth != 16 || x < 1 || y < 1 || x >= 5 || y >= 5) return false;
        *want = 0xABCDu + (x - 1);
        return true;
    });
}

TEST_P(ImageBlockTest, Copy32To16OnlyOnSixteenBitVisuals) {
    vxImage img;
    MakeSourceImage(img);
    FillPattern(v.mem, 0x99);
    const std::vector<Uint32> before = Snapshot(v.mem);
    // The block starts at 29,16, so 8x4 of its 16x8 pixels fit. The expectation has no alpha test:
    // this copy writes pixels with alpha 0 as well.
    vxgDrawImage2(v.mem, &img, 0, 0, kW - 8, kH - 4, 16, 8);  // partly outside: must still clip
    ExpectPixels(v.mem, before, [&](int x, int y, Uint32* want) {
        if (GetParam() != 16 || x < kW - 8 || y < kH - 4) return false;
        *want = PIXEL32TO16((Uint32)img.GetPixel(x - (kW - 8), y - (kH - 4)));
        return true;
    });
}

// ---- Layered blocks ---------------------------------------------------------------

// A 32x32 sheet of four 16x16 blocks whose pixels tell where they came from: (0,0) wholly
// shown; (16,0) shown in rows 0-3, see-through in rows 4-7, mixed below; (0,16) shown in
// its left half, see-through in its right; (16,16) see-through in a scatter.
void MakeLayerSheet(vxImage& img) {
    img.CreateImage(32, 32, 32, -1);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Position inside the 16x16 block, so the patterns below repeat from each block's own
            // corner while the colours follow the sheet position.
            const int qx = x % 16, qy = y % 16;
            bool bShown = true;
            if (x >= 16 && y < 16) bShown = qy < 4 || (qy >= 8 && (qx + qy) % 3 != 0);
            if (x < 16 && y >= 16) bShown = qx < 8;
            // Along a row the sum grows by 7, so one in five neighbouring pixels gives 0. Each row
            // of 16 therefore has both kinds of pixels, and no row of this block counts as wholly
            // shown or wholly see-through.
            if (x >= 16 && y >= 16) bShown = (qx * 7 + qy * 3) % 5 != 0;
            // See-through pixels keep their colour, so one drawn by mistake is noticed.
            img.PutPixel(x, y, (bShown ? 0xFF000000u : 0x00000000u) | (unsigned)(x * 8) << 16 | (unsigned)(y * 8) << 8 | 0x41u);
        }
}

// Bit i of each mask speaks of row i counted from the block's start, not the sheet's. Starting at
// sheet row 2 with 8 rows, rows 2 and 3 become bits 0 and 1 (0x0003), rows 4 to 7 become bits 2 to
// 5 (0x003C), and the mixed rows 8 and 9 are in neither mask. Zero in both means nothing is known,
// as for a block reaching past the sheet or an image without 32 bits.
TEST(LayerRows, TellTheRowsWhollyShownAndWhollySeeThrough) {
    vxImage sheet;
    MakeLayerSheet(sheet);
    vxImage deep;
    deep.CreateImage(32, 32, 16, -1);
    struct SCase {
        const char* name;
        const vxImage* img;
        int sx, sy, w, h;
        unsigned short uShown, uHidden;
    };
    const SCase cases[] = {
        {"shown block", &sheet, 0, 0, 16, 16, 0xFFFF, 0},
        {"rows of each kind", &sheet, 16, 0, 16, 16, 0x000F, 0x00F0},
        {"a shown half", &sheet, 0, 16, 8, 16, 0xFFFF, 0},
        {"a see-through half", &sheet, 8, 16, 8, 16, 0, 0xFFFF},
        {"both halves", &sheet, 0, 16, 16, 16, 0, 0},
        {"a scatter", &sheet, 16, 16, 16, 16, 0, 0},
        {"from a row on", &sheet, 16, 2, 16, 8, 0x0003, 0x003C},
        {"only 16 rows told of", &sheet, 16, 0, 16, 32, 0x000F, 0x00F0},
        {"past the sheet", &sheet, 24, 0, 16, 16, 0, 0},
        {"a 16-bit image", &deep, 0, 0, 16, 16, 0, 0},
        {"an empty block", &sheet, 0, 0, 0, 16, 0, 0},
    };
    for (const SCase& c : cases) {
        // Starting from 1 shows that both masks are written even when the answer is 0.
        unsigned short uShown = 1, uHidden = 1;
        vxgLayerRows(c.img, c.sx, c.sy, c.w, c.h, uShown, uHidden);
        EXPECT_EQ(c.uShown, uShown) << c.name;
        EXPECT_EQ(c.uHidden, uHidden) << c.name;
    }
}

// A layered block, told of its rows or not, looks as the backdrop drawn and each layer
// laid over it in turn, wherever it is cut.
TEST_P(VisualTest, LayeredBlocksLookAsTheLayersDrawnInTurn) {
    vxImage sheet;
    MakeLayerSheet(sheet);
    struct SStack {
        const char* name;
        int n;
        int asx[2], asy[2];
    };
    const SStack stacks[] = {
        {"no layer", 0, {}, {}},
        {"rows of each kind", 1, {16}, {0}},
        {"halves", 1, {0}, {16}},
        {"a scatter over rows of each kind", 2, {16, 16}, {0, 16}},
        {"halves over a scatter", 2, {16, 0}, {16, 16}},
        {"a shown layer under a scatter", 2, {0, 16}, {0, 16}},
        {"a scatter under a shown layer", 2, {16, 0}, {16, 0}},
        {"rows of each kind over a shown layer", 2, {0, 16}, {0, 0}},
    };
    struct SPlace {
        const char* name;
        // With nHalf 1 a block is the right half of a 16x16 one: the sources of the backdrop and
        // of each layer move 8 pixels to the right.
        int x, y, w, h, nHalf;
    };
    const SPlace places[] = {
        {"inside", 3, 2, 16, 16, 0},
        {"its right half", 5, 1, 8, 16, 1},
        {"cut at the top", 7, -5, 16, 16, 0},
        {"cut at the left", -3, 0, 16, 16, 0},
        {"cut at the bottom and right", kW - 9, kH - 6, 16, 16, 0},
        {"a half cut at the top", 20, -9, 8, 16, 1},
    };
    for (const SStack& st : stacks)
        for (const SPlace& pl : places)
            for (const bool bTold : {false, true}) {
                SCOPED_TRACE(std::string(st.name) + ", " + pl.name + (bTold ? ", rows told of" : ""));
                const int dx = 8 * pl.nHalf;
                vxLayeredBlock block = {16 + dx, 16, {}, st.n, pl.x, pl.y, pl.w, pl.h};
                vxLayer* layers = block.layers;
                for (int i = 0; i < st.n; ++i) {
                    layers[i] = {&sheet, st.asx[i] + dx, st.asy[i]};
                    // The masks are made for the uncut block. When it is placed at y = -5, the top
                    // row of the visual is block row 5, so the drawing has to look up bit 5 there
                    // and not bit 0.
                    if (bTold) vxgLayerRows(&sheet, layers[i].sx, layers[i].sy, pl.w, pl.h, layers[i].uShown, layers[i].uHidden);
                }
                // The backdrop: the scatter, shown where it is see-through as a layer.
                FillPattern(v.mem, 0x5a5a);
                // The backdrop goes down with the opaque copy, so its alpha 0 pixels cover the
                // pattern; the layers after it are laid with the alpha test, in list order.
                vxgDrawImage(v.mem, &sheet, 16 + dx, 16, pl.x, pl.y, pl.w, pl.h);
                for (int i = 0; i < st.n; ++i)
                    vxgDrawImageAlpha(v.mem, &sheet, layers[i].sx, layers[i].sy, pl.x, pl.y, pl.w, pl.h);
                const std::vector<Uint32> inTurn = Snapshot(v.mem);
                // Back to the same ground, so the single layered call starts from what the
                // separate calls started from.
                FillPattern(v.mem, 0x5a5a);
                vxgDrawLayered(v.mem, &sheet, &block, 1);
                // Compared as one bool, so a failure reports the trace without printing two lists
                // of 740 pixels.
                EXPECT_TRUE(inTurn == Snapshot(v.mem));
            }
}

TEST_P(VisualTest, VisualCopiesAreClippedBySDL) {
    vxVisual* other = vxgOpenVisual("memory", kW, kH, GetParam(), false);
    ASSERT_NE(other, nullptr);
    FillPattern(other, 0xbeef);
    FillPattern(v.mem, 0x0101);
    const std::vector<Uint32> before = Snapshot(v.mem);
    vxgDrawVisual(v.mem, other, kW - 5, 2, 3, 4, 10, 6);
    ExpectPixels(v.mem, before, [&](int x, int y, Uint32* want) {
        // Ten columns are asked for from column 32, of which five exist, and rows 2 to 7 are
        // covered. Visual pixel 32,2 must show source pixel 3,4.
        if (x < kW - 5 || y < 2 || y >= 8) return false;
        *want = SurfacePixel(other, 3 + x - (kW - 5), 4 + y - 2);
        return true;
    });
    vxgDrawVisual(v.mem, other, 0, 0, 0, 0, -3, 5);  // a negative size copies nothing
    vxgDrawVisual(v.mem, nullptr, 0, 0, 0, 0, 5, 5);
    vxgCloseVisual(other);
    delete other;
}

// The window's second visual draws into what is shown: the flip keeps its pixels as they
// are, and closing it leaves the window drawable.
TEST_P(VisualTest, WindowVisualSharesTheWindowSurface) {
    // Only a visual of the window can be shared; an off-screen one and null are refused with null.
    EXPECT_EQ(vxgOpenWindowVisual(v.mem), nullptr);
    EXPECT_EQ(vxgOpenWindowVisual(nullptr), nullptr);
    vxVisual* shared = vxgOpenWindowVisual(v.window);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->pSurface, v.window->pSurface);
    EXPECT_EQ(shared->width, v.window->width);
    EXPECT_EQ(shared->bpp, v.window->bpp);

    FillPattern(shared, 0x4242);
    const std::vector<Uint32> drawn = Snapshot(shared);
    // Source and target are the same surface here, so the flip must not disturb the pixels by
    // copying them onto themselves.
    vxgFlip(v.window, shared);
    EXPECT_EQ(Snapshot(v.window), drawn);

    vxgCloseVisual(shared);
    delete shared;
    // The shared visual only borrowed the surface; closing it must leave the window with the
    // surface SDL still shows.
    EXPECT_EQ(v.window->pSurface, SDL_GetVideoSurface());
    vxgSetColorFore(v.window, vxColor(255, 255, 255));
    vxgDrawBox(v.window, 0, 0, 2, 2);
    EXPECT_NE(SurfacePixel(v.window, 1, 1), drawn[(size_t)1 * v.window->width + 1]);
}

// Alt+Enter must take on every driver: where the in-place switch fails, or says it
// worked and did not, the mode is set again. Either way what the window shows stays, and
// a visual sharing the window (the 320x200 back buffer) still draws into it.
bool InPlaceFails(vxVisual*) { return false; }
bool InPlaceDoesNothing(vxVisual*) { return true; }

TEST_P(VisualTest, FullScreenToggleTakesOnEveryDriverAndKeepsThePicture) {
    const struct {
        const char* name;
        bool (*pfnInPlace)(vxVisual*);
    } cases[] = {{"SDL's own", nullptr}, {"fails", InPlaceFails}, {"does nothing", InPlaceDoesNothing}};
    vxVisual* shared = vxgOpenWindowVisual(v.window);
    ASSERT_NE(shared, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Null selects SDL's own switch; the other two stand in for drivers whose switch cannot be
        // relied on.
        vxgSetInPlaceFullScreenToggle(c.pfnInPlace);
        FillPattern(shared, 0x1357);
        const std::vector<Uint32> drawn = Snapshot(shared);
        // To full screen and back again, so the next case starts in a window. The picture is drawn
        // once before both switches and has to survive each.
        for (bool bFull : {true, false}) {
            ASSERT_TRUE(vxgToggleFullScreen(v.window));
            EXPECT_EQ(v.window->bFullscreen, bFull);
            EXPECT_EQ((SDL_GetVideoSurface()->flags & SDL_FULLSCREEN) != 0, bFull);
            EXPECT_EQ(v.window->pSurface, SDL_GetVideoSurface());
            // Setting the mode again may give a new video surface, so the toggle has to update the
            // sharing visual as well, or its pointer would go stale.
            EXPECT_EQ(shared->pSurface, v.window->pSurface);
            EXPECT_EQ(Snapshot(shared), drawn);
        }
    }
    // The replacement switch is global and would otherwise stay in force for the tests that
    // follow.
    vxgSetInPlaceFullScreenToggle(nullptr);
    EXPECT_FALSE(vxgToggleFullScreen(v.mem)) << "an off-screen buffer has no screen to fill";
    vxgCloseVisual(shared);
    delete shared;
}

TEST_P(VisualTest, FlipCopiesOnlyTheTopLeft320x200) {
    // The fixture's 64x48 window is too small for a 320x200 copy. Closing the pair here nulls the
    // pointers, so TearDown finds nothing left to release.
    v.Close();
    brektest::InitHeadlessVideo();
    vxVisual* window = vxgOpenVisual(nullptr, 640, 480, GetParam(), false);
    ASSERT_NE(window, nullptr);
    vxVisual* back = vxgOpenVisual("memory", 640, 480, window->bpp, false);
    ASSERT_NE(back, nullptr);
    FillPattern(back, 0x2468);
    vxgClear(window);
    vxgFlip(window, back);
    const std::vector<Uint32> zero((size_t)640 * 480, 0u);
    ExpectPixels(window, zero, [&](int x, int y, Uint32* want) {
        if (x >= 320 || y >= 200) return false;
        *want = SurfacePixel(back, x, y);
        return true;
    });
    // Without a source only the presentation happens.
    const std::vector<Uint32> shown = Snapshot(window);
    // A different pattern in the old source makes a copy show up, should the flip without a source
    // still use it.
    FillPattern(back, 0x1357);
    vxgFlip(window, nullptr);
    EXPECT_EQ(Snapshot(window), shown);

    vxgCloseVisual(back);
    delete back;
    vxgCloseVisual(window);
    delete window;
}

// Three bytes are stored per pixel, so the 0xFF that the mapping puts on top is lost and the
// pixels read back as 0x123456. The line of 10 from column 34 is cut to three pixels.
TEST(Visual24, ColoursFillsAndLinesWorkButImagesAreNotDrawn) {
    Visuals v;
    v.Open(24);
    ASSERT_EQ(v.mem->bpp, 24);
    EXPECT_EQ(v.mem->pixwidth, 3);
    EXPECT_EQ(vxgMapColor(v.mem, vxColor(255, 0, 0)), 0xFFFF0000u);

    vxgClear(v.mem);
    vxgSetColorFore(v.mem, vxColor(0x12, 0x34, 0x56));
    vxgDrawHLine(v.mem, kW - 3, 2, 10);
    vxgDrawBox(v.mem, 0, 5, 2, 2);
    const std::vector<Uint32> zero((size_t)kW * kH, 0u);
    ExpectPixels(v.mem, zero, [&](int x, int y, Uint32* want) {
        const bool on = (y == 2 && x >= kW - 3) || (x < 2 && y >= 5 && y < 7);
        if (on) *want = 0x123456u;
        return on;
    });

    vxImage img;
    MakeSourceImage(img);
    // Taken after the line and box, so the image calls are held against a picture that is not
    // blank.
    const std::vector<Uint32> before = Snapshot(v.mem);
    vxgDrawImage(v.mem, &img, 0, 0, 0, 0, 16, 8);
    vxgDrawImageAlpha(v.mem, &img, 0, 0, 0, 0, 16, 8);
    EXPECT_EQ(Snapshot(v.mem), before);
    v.Close();
}

}  // namespace
