// In-memory pictures and the Targa reader, on small files written by the tests.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

#include "gfxfixture.h"
#include "sys_log.h"
#include "testutil.h"
#include "vximage.h"

using brektest::Bgra;
using brektest::MakeTga;

namespace {

// Each test runs in its own directory with a fresh system log, so log lines can be checked.
class ImageTest : public ::testing::Test {
protected:
    // The fixture's members exist before SetUp runs, so the log is started inside the scratch
    // directory.
    void SetUp() override { InitLog(); }
    std::string LogText() const { return brektest::ReadFile("BrekZapmor.log"); }
    // Searches the whole log since the last InitLog; a test that must tell its cases apart starts
    // a fresh log for each.
    bool Logged(const std::string& text) const { return LogText().find(text) != std::string::npos; }
    // Lists the pixels row by row from the top, whatever the row order of the file. GetPixel
    // returns an int, so pixels with alpha 0x80 or more are negative here.
    std::vector<int> Pixels(const vxImage& img) const {
        std::vector<int> out;
        for (int y = 0; y < img.Height(); ++y)
            for (int x = 0; x < img.Width(); ++x) out.push_back(img.GetPixel(x, y));
        return out;
    }
    brektest::ScratchDir dir;
};

// 2x2 pictures in each accepted depth and both row orders. File pixels are listed in
// file order; `want` is the image read row by row from the top.
TEST_F(ImageTest, TrueColourTargaInEachDepthAndRowOrder) {
    const std::string px24 = std::string("\x01\x02\x03", 3) + std::string("\x04\x05\x06", 3) +
                             std::string("\x07\x08\x09", 3) + std::string("\x0a\x0b\x0c", 3);
    const std::string px32 = Bgra(0x00030201) + Bgra(0xFF060504) + Bgra(0x80090807) + Bgra(0x010c0b0a);
    const std::string px16 = std::string("\x12\x34\x56\x78\x9a\xbc\xde\xf0", 8);
    // Bit 0x20 of the descriptor means the top row comes first; without it the file's second row
    // is the top of the image. 24-bit pixels are widened to 32 with alpha 0xFF, hence a pitch of
    // 8, while 16-bit pixels stay as they are with a pitch of 4.
    struct Case {
        const char* name;
        int depth, descriptor;
        std::string pixels;
        int bpp, pitch;
        std::vector<unsigned> want;
    } cases[] = {
        {"24 bottom-up", 24, 0x00, px24, 32, 8, {0xFF090807, 0xFF0c0b0a, 0xFF030201, 0xFF060504}},
        {"24 top-down", 24, 0x20, px24, 32, 8, {0xFF030201, 0xFF060504, 0xFF090807, 0xFF0c0b0a}},
        {"32 bottom-up", 32, 0x08, px32, 32, 8, {0x80090807, 0x010c0b0a, 0x00030201, 0xFF060504}},
        {"32 top-down", 32, 0x28, px32, 32, 8, {0x00030201, 0xFF060504, 0x80090807, 0x010c0b0a}},
        // 16-bit pixels keep the file's two bytes in swapped order.
        {"16 bottom-up", 16, 0x00, px16, 16, 4, {0x9abc, 0xdef0, 0x1234, 0x5678}},
        {"16 top-down", 16, 0x20, px16, 16, 4, {0x1234, 0x5678, 0x9abc, 0xdef0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        brektest::WriteFile("pic.tga", MakeTga(2, 2, 2, c.depth, c.descriptor, c.pixels));
        vxImage img;
        ASSERT_EQ(img.LoadTGA("pic.tga"), 0);
        EXPECT_EQ(img.Width(), 2);
        EXPECT_EQ(img.Height(), 2);
        EXPECT_EQ(img.BPP(), c.bpp);
        EXPECT_EQ(img.Pitch(), c.pitch);
        // The lists are written as unsigned values and turned into ints to match what GetPixel
        // returns.
        std::vector<int> want(c.want.begin(), c.want.end());
        EXPECT_EQ(Pixels(img), want);
    }
    EXPECT_TRUE(Logged("[Debug] src/vximage line "));
    EXPECT_TRUE(Logged("vxImage::LoadTGA(pic.tga)\n"));
}

TEST_F(ImageTest, IdFieldIsSkipped) {
    // The ID field lies between the header and the pixels, so a reader that ignored its 5 bytes
    // would take them for the pixel.
    brektest::WriteFile("id.tga", MakeTga(2, 1, 1, 32, 0x20, Bgra(0x11223344), 5));
    vxImage img;
    ASSERT_EQ(img.LoadTGA("id.tga"), 0);
    EXPECT_EQ(img.GetPixel(0, 0), 0x11223344);
}

TEST_F(ImageTest, LoadChoosesTheReaderByExtension) {
    brektest::WriteFile("UP.TGA", MakeTga(2, 1, 1, 32, 0x20, Bgra(0xFFABCDEF)));
    brektest::WriteFile("pic.bmp", MakeTga(2, 1, 1, 32, 0x20, Bgra(0xFFABCDEF)));
    // All three files hold the same valid picture, so the name alone decides. The extension is
    // matched without regard to case, and a name without a dot has none.
    brektest::WriteFile("tga", MakeTga(2, 1, 1, 32, 0x20, Bgra(0xFFABCDEF)));

    vxImage upper;
    EXPECT_EQ(upper.Load("UP.TGA"), 0);
    EXPECT_EQ(upper.Width(), 1);
    EXPECT_EQ(upper.GetPixel(0, 0), (int)0xFFABCDEF);

    // Anything that is not Targa leaves the image as it was and still reports success.
    for (const char* name : {"pic.bmp", "tga", "a.t", "sprites.spr", "nothing-here.SPR"}) {
        SCOPED_TRACE(name);
        vxImage img;
        EXPECT_EQ(img.Load(name), 0);
        EXPECT_EQ(img.Data(), nullptr);
        EXPECT_EQ(img.Width(), 0);
        EXPECT_EQ(upper.Load(name), 0);
        EXPECT_EQ(upper.GetPixel(0, 0), (int)0xFFABCDEF);
    }
    vxImage img;
    EXPECT_EQ(img.Load(nullptr), -1);
    EXPECT_EQ(img.LoadSPR(nullptr), -1);
    EXPECT_EQ(img.LoadTGA(nullptr), -1);
    EXPECT_EQ(img.LoadTGA(""), -1);
}

// Type 2, uncompressed true colour, is the one accepted. Other types defined by the Targa format
// are reported as unsupported and the remaining ones as invalid.
TEST_F(ImageTest, RefusedTypesAreLoggedAndKeepTheOldPicture) {
    struct Case {
        int type;
        const char* message;
    } cases[] = {
        {1, "TGA type unsupported\n"},  {3, "TGA type unsupported\n"},  {9, "TGA type unsupported\n"},
        {10, "TGA type unsupported\n"}, {11, "TGA type unsupported\n"}, {0, "Invalid TGA type!\n"},
        {5, "Invalid TGA type!\n"},     {255, "Invalid TGA type!\n"},
    };
    brektest::WriteFile("good.tga", MakeTga(2, 1, 1, 32, 0x20, Bgra(0x7F010203)));
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        InitLog();  // a fresh log per case
        brektest::WriteFile("bad.tga", MakeTga(c.type, 1, 1, 32, 0x20, Bgra(0xFFFFFFFF)));
        vxImage img;
        // A picture is loaded first, so the test shows that the type is checked before the old
        // pixels are given up.
        ASSERT_EQ(img.LoadTGA("good.tga"), 0);
        EXPECT_EQ(img.LoadTGA("bad.tga"), -1);
        EXPECT_EQ(img.GetPixel(0, 0), 0x7F010203);
        EXPECT_TRUE(Logged(std::string("[Error] src/vximage line ")));
        EXPECT_TRUE(Logged(c.message)) << LogText();
    }
}

TEST_F(ImageTest, OtherTrueColourDepthsFailWithoutAMessage) {
    for (int depth : {8, 15, 0, 64}) {
        SCOPED_TRACE(depth);
        InitLog();
        // 16 bytes are enough for the single pixel even at 64 bits, so the failure comes from the
        // depth and not from missing data.
        brektest::WriteFile("odd.tga", MakeTga(2, 1, 1, depth, 0x20, std::string(16, '\x55')));
        vxImage img;
        EXPECT_EQ(img.LoadTGA("odd.tga"), -1);
        EXPECT_EQ(img.Data(), nullptr);
        EXPECT_FALSE(Logged("[Error]"));
    }
}

TEST_F(ImageTest, MissingFileIsAnError) {
    vxImage img;
    EXPECT_EQ(img.LoadTGA("absent.tga"), -1);
    EXPECT_TRUE(Logged("vxImage::LoadTGA(absent.tga): Couldn't open file\n"));
    EXPECT_EQ(img.Data(), nullptr);
}

// In each case the load must fail before it touches the picture already held. "cut in header" is
// one byte short of the 18-byte header, and 65535 x 65535 x 4 is about 17 thousand million bytes,
// more than 32 bits can count.
TEST_F(ImageTest, DamagedHeadersAreFailedLoads) {
    const std::string full = MakeTga(2, 3, 2, 32, 0x20, std::string(24, '\x01'));
    struct Case {
        const char* name;
        std::string file;
    } cases[] = {
        {"empty file", ""},
        {"cut in header", full.substr(0, 17)},
        {"zero width", MakeTga(2, 0, 4, 32, 0x20, std::string(16, '\x01'))},
        {"zero height", MakeTga(2, 4, 0, 24, 0x20, std::string(16, '\x01'))},
        {"too large to allocate", MakeTga(2, 65535, 65535, 32, 0x20, std::string(64, '\x01'))},
    };
    brektest::WriteFile("good.tga", MakeTga(2, 1, 1, 32, 0x20, Bgra(0x7F010203)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InitLog();
        brektest::WriteFile("bad.tga", c.file);
        vxImage img;
        ASSERT_EQ(img.LoadTGA("good.tga"), 0);
        EXPECT_EQ(img.LoadTGA("bad.tga"), -1);
        EXPECT_EQ(img.Width(), 1);
        EXPECT_EQ(img.GetPixel(0, 0), 0x7F010203);
        EXPECT_TRUE(Logged("[Error] src/vximage line ")) << LogText();
    }
}

// A file that ends early still gives a picture of the promised size; pixels the file
// does not hold are zero (transparent black), and a warning says so.
TEST_F(ImageTest, TruncatedPixelDataLeavesTheRestZero) {
    const std::string five = Bgra(0xFF000001) + Bgra(0xFF000002) + Bgra(0xFF000003) + Bgra(0xFF000004) +
                             Bgra(0xFF000005);
    // Three whole pixels in the first file row, one in the second plus two stray bytes.
    const std::string data32 = five.substr(0, 16) + five.substr(16, 2);
    // The length is given because the data hold zero bytes, at which a plain C string would end.
    // 13 bytes are four whole pixels and one stray byte, which must not become a fifth pixel with
    // alpha 0xFF.
    const std::string data24 = std::string("\x01\x00\x00\x02\x00\x00\x03\x00\x00\x04\x00\x00\x05", 13);
    const std::string data16 = std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09", 9);
    // Each short file holds the first file row and one pixel of the second. Stored bottom-up, the
    // first file row is the bottom of the image, so the zero rows are at the top and the fourth
    // pixel begins the middle row.
    struct Case {
        const char* name;
        std::string file;
        std::vector<unsigned> want;  // 3x3, top row first
    } cases[] = {
        {"32 top-down", MakeTga(2, 3, 3, 32, 0x20, data32),
         {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004, 0, 0, 0, 0, 0}},
        {"32 bottom-up", MakeTga(2, 3, 3, 32, 0x00, data32),
         {0, 0, 0, 0xFF000004, 0, 0, 0xFF000001, 0xFF000002, 0xFF000003}},
        {"24 top-down", MakeTga(2, 3, 3, 24, 0x20, data24),
         {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004, 0, 0, 0, 0, 0}},
        {"24 bottom-up", MakeTga(2, 3, 3, 24, 0x00, data24),
         {0, 0, 0, 0xFF000004, 0, 0, 0xFF000001, 0xFF000002, 0xFF000003}},
        {"16 top-down", MakeTga(2, 3, 3, 16, 0x20, data16), {0x0102, 0x0304, 0x0506, 0x0708, 0, 0, 0, 0, 0}},
        {"16 bottom-up", MakeTga(2, 3, 3, 16, 0x00, data16), {0, 0, 0, 0x0708, 0, 0, 0x0102, 0x0304, 0x0506}},
        {"ID longer than the file", MakeTga(2, 3, 3, 32, 0x20, "").append(7, '#') + std::string(1, '\0'),
         {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    // The last case claims a 200-byte ID field but the file holds only 8 bytes after the header.
    Case& idCase = cases[sizeof cases / sizeof cases[0] - 1];
    // The first header byte is the length of the ID field; the cast keeps 200 as the same byte
    // where char is signed.
    idCase.file[0] = (char)200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InitLog();
        brektest::WriteFile("short.tga", c.file);
        vxImage img;
        ASSERT_EQ(img.LoadTGA("short.tga"), 0);
        ASSERT_EQ(img.Width(), 3);
        ASSERT_EQ(img.Height(), 3);
        std::vector<int> want(c.want.begin(), c.want.end());
        EXPECT_EQ(Pixels(img), want);
        EXPECT_TRUE(Logged("[Warning] src/vximage line ")) << LogText();
    }
}

TEST_F(ImageTest, CreateImageSizesAndZeroFills) {
    vxImage img;
    // The last argument is the pitch, and -1 asks for it to be worked out: 10 * 4 = 40 bytes.
    img.CreateImage(10, 4, 32, -1);
    EXPECT_EQ(img.Pitch(), 40);
    EXPECT_EQ(img.PixelWidth(), 4);
    ASSERT_NE(img.Data(), nullptr);
    for (int i = 0; i < 40 * 4; ++i) ASSERT_EQ(img.Data()[i], 0) << i;

    // Re-creating replaces the pixels with a fresh zeroed buffer.
    img.PutPixel(9, 3, 0xFFFFFFFF);
    // A longer pitch than needed is kept: three 16-bit pixels take 6 bytes, and the 2 bytes of
    // padding make 8. The check below covers both rows, padding included.
    img.CreateImage(3, 2, 16, 8);
    EXPECT_EQ(img.Pitch(), 8);
    EXPECT_EQ(img.BPP(), 16);
    for (int i = 0; i < 16; ++i) ASSERT_EQ(img.Data()[i], 0) << i;

    struct Case {
        // Depths other than 8, 16, 24 and 32 have no pixel width; 15 is not rounded up to two
        // bytes.
        int bpp, pixelWidth;
    } widths[] = {{8, 1}, {16, 2}, {24, 3}, {32, 4}, {12, 0}, {0, 0}, {-8, 0}, {15, 0}};
    for (const Case& c : widths) EXPECT_EQ(vxImage::CalculatePixelWidth(c.bpp), c.pixelWidth) << c.bpp;
    img.CreateImage(10, 4, 12, -1);
    EXPECT_EQ(img.PixelWidth(), 0);
    // The place is inside the image, so the answer is 0 and not the -1 given for places outside.
    EXPECT_EQ(img.GetPixel(0, 0), 0);

    // A pitch shorter than a row would put the last pixels past the buffer.
    img.CreateImage(10, 2, 32, 12);
    EXPECT_EQ(img.Pitch(), 40);

    vxImage sized(5, 3, 24);
    EXPECT_EQ(sized.Pitch(), 15);
    EXPECT_EQ(sized.GetPixel(4, 2), 0);

    // With no width there is nothing to allocate, so even 0,0 lies outside and reads as -1.
    vxImage none(0, 3, 32);
    EXPECT_EQ(none.Data(), nullptr);
    EXPECT_EQ(none.GetPixel(0, 0), -1);
}

TEST_F(ImageTest, PixelAccessStaysInsideTheImage) {
    vxImage img(3, 2, 32);
    img.PutPixel(2, 1, 0x80112233);
    EXPECT_EQ(img.GetPixel(2, 1), (int)0x80112233);
    const vxColor c = img.GetPixelColor(2, 1);
    EXPECT_EQ(c.r, 0x11);
    EXPECT_EQ(c.g, 0x22);
    EXPECT_EQ(c.b, 0x33);
    // The colour is reported as fully opaque although the stored alpha is 0x80.
    EXPECT_EQ(c.a, 255);

    // 3 * 2 pixels of 4 bytes are 24 bytes, the whole buffer, so a write from a bad position that
    // lands anywhere in it is noticed.
    const std::vector<unsigned char> before(img.Data(), img.Data() + 24);
    const int outside[][2] = {{-1, 0}, {3, 0}, {0, 2}, {0, -1}, {1000, 1000}};
    for (const auto& p : outside) {
        EXPECT_EQ(img.GetPixel(p[0], p[1]), -1) << p[0] << "," << p[1];
        img.PutPixel(p[0], p[1], 0xFFFFFFFF);
        // All bits of -1 read as white on a 32-bit picture.
        const vxColor w = img.GetPixelColor(p[0], p[1]);
        EXPECT_EQ(w.r + w.g + w.b, 3 * 255);
    }
    EXPECT_EQ(std::vector<unsigned char>(img.Data(), img.Data() + 24), before);

    // Only the picture's own bytes per pixel are stored; neighbours are untouched.
    vxImage img16(2, 1, 16);
    img16.PutPixel(0, 0, 0xAABBCCDD);
    EXPECT_EQ(img16.GetPixel(0, 0), 0xCCDD);
    EXPECT_EQ(img16.GetPixel(1, 0), 0);
    // Colours are only taken apart for 24 and 32-bit pictures here; a 16-bit one gives black for
    // any stored value, and also for places outside, where a 32-bit one gives white.
    const vxColor black = img16.GetPixelColor(0, 0);
    EXPECT_EQ(black.r + black.g + black.b, 0);
    EXPECT_EQ(img16.GetPixelColor(-1, 0).r, 0);

    vxImage img24(2, 1, 24);
    img24.PutPixel(1, 0, 0xAA123456);
    EXPECT_EQ(img24.GetPixel(1, 0), 0x123456);
    EXPECT_EQ(img24.GetPixelColor(1, 0).r, 0x12);

    vxImage empty;
    EXPECT_EQ(empty.GetPixel(0, 0), -1);
    empty.PutPixel(0, 0, 1);
    EXPECT_EQ(empty.Data(), nullptr);
}

// A block's mean colour is the mean of what GetPixelColor gives for its pixels, however
// it lies on the picture and whatever the depth.
TEST_F(ImageTest, MeanColorIsTheMeanOfThePixelColours) {
    vxImage two(4, 2, 32);
    for (int x = 0; x < 4; ++x) {
        // Row 0 is 10,20,30 twice and then green twice; row 1 is red throughout, with an alpha
        // that must not weigh in the mean.
        two.PutPixel(x, 0, 0xFF000000u | (x < 2 ? 0x0A141Eu : 0x00FF00u));
        two.PutPixel(x, 1, 0x80FF0000u);
    }
    // The 2x2 block at 1,0 holds 10,20,30, one green and two red pixels: (10 + 0 + 255 + 255) / 4
    // = 130, 275 / 4 = 68 and 30 / 4 = 7. Places outside count as white, so red beside white gives
    // 255,127,127. A block without pixels gives black, with no division by its count.
    const struct {
        const char* name;
        int x, y, w, h, r, g, b;
    } known[] = {
        {"one colour", 0, 0, 2, 1, 10, 20, 30},
        {"two colours", 1, 0, 2, 1, 5, 137, 15},
        {"three colours, rounded down", 1, 0, 2, 2, 130, 68, 7},
        {"half outside counts white", 3, 1, 2, 1, 255, 127, 127},
        {"wholly outside", -20, 0, 4, 4, 255, 255, 255},
        {"no pixels", 0, 0, 0, 5, 0, 0, 0},
    };
    for (const auto& k : known) {
        SCOPED_TRACE(k.name);
        const vxColor c = two.MeanColor(k.x, k.y, k.w, k.h);
        EXPECT_EQ(k.r, c.r);
        EXPECT_EQ(k.g, c.g);
        EXPECT_EQ(k.b, c.b);
        EXPECT_EQ(255, c.a);
    }

    for (int bpp : {32, 24, 16}) {
        SCOPED_TRACE(bpp);
        vxImage img(37, 21, bpp);
        for (int y = 0; y < 21; ++y)
            for (int x = 0; x < 37; ++x) img.PutPixel(x, y, (unsigned)(x * 0x0B0705 + y * 0x030D11) ^ 0x5A000000u);
        // x, y, width and height. The second block ends exactly at the right and bottom borders
        // (21 + 16 = 37, 5 + 16 = 21), the third runs past both, and the fourth starts before the
        // top left corner.
        const int blocks[][4] = {{0, 0, 16, 16}, {21, 5, 16, 16}, {30, 10, 16, 16}, {-3, -2, 16, 16}, {3, 4, 1, 17}};
        for (const auto& bl : blocks) {
            // The slow sum over single pixels is the yardstick. Each channel is summed in full and
            // divided once, so the rounding down happens at the end and not per pixel.
            long r = 0, g = 0, b = 0;
            for (int y = bl[1]; y < bl[1] + bl[3]; ++y)
                for (int x = bl[0]; x < bl[0] + bl[2]; ++x) {
                    const vxColor c = img.GetPixelColor(x, y);
                    r += c.r, g += c.g, b += c.b;
                }
            const long n = (long)bl[2] * bl[3];
            const vxColor c = img.MeanColor(bl[0], bl[1], bl[2], bl[3]);
            EXPECT_EQ(r / n, c.r) << bl[0] << "," << bl[1];
            EXPECT_EQ(g / n, c.g) << bl[0] << "," << bl[1];
            EXPECT_EQ(b / n, c.b) << bl[0] << "," << bl[1];
        }
    }
    // A picture that was never created gives black, unlike a block lying wholly outside a 32-bit
    // picture, which gives white.
    const vxColor none = vxImage().MeanColor(0, 0, 16, 16);
    EXPECT_EQ(0, none.r + none.g + none.b);
}

TEST_F(ImageTest, SaveRawWritesTheBarePixels) {
    vxImage empty;
    // An image without pixels has its own result, -2, apart from the -1 for a null name or a file
    // that cannot be opened, and it must not leave a file behind.
    EXPECT_EQ(empty.SaveRAW("empty.raw"), -2);
    EXPECT_FALSE(brektest::FileExists("empty.raw"));

    vxImage img(3, 2, 16);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) img.PutPixel(x, y, (unsigned)(0x0100 * (y + 1) + x));
    brektest::WriteFile("out.raw", std::string(100, 'x'));  // longer: must be truncated
    ASSERT_EQ(img.SaveRAW("out.raw"), 0);
    // Pixels 0x0100, 0x0101, 0x0102 and so on are written low byte first. The length of 12 is
    // given because the data start with a zero byte.
    EXPECT_EQ(brektest::ReadFile("out.raw"), std::string("\x00\x01\x01\x01\x02\x01\x00\x02\x01\x02\x02\x02", 12));
    struct stat st;
    ASSERT_EQ(stat("out.raw", &st), 0);
    // The mask can only be read by setting it, so it is set to 0 and put back at once.
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0644u & ~mask);

    // Padding at the end of rows is not part of the dump.
    vxImage padded;
    // One 4-byte pixel in a row of 8 bytes: the dump must have 8 bytes for the two rows, not 16.
    padded.CreateImage(1, 2, 32, 8);
    padded.PutPixel(0, 0, 0x44332211);
    padded.PutPixel(0, 1, 0x88776655);
    ASSERT_EQ(padded.SaveRAW("padded.raw"), 0);
    EXPECT_EQ(brektest::ReadFile("padded.raw"), std::string("\x11\x22\x33\x44\x55\x66\x77\x88", 8));

    EXPECT_EQ(img.SaveRAW("no/such/dir/out.raw"), -1);
    EXPECT_EQ(img.SaveRAW(nullptr), -1);
}

TEST_F(ImageTest, DestroyingAnImageLeavesADebugLine) {
    // Deleted at once so the destructor has run, and written its line, before the log is read.
    delete new vxImage(2, 2, 32);
    EXPECT_TRUE(Logged("[Debug] src/vximage line "));
    EXPECT_TRUE(Logged("vxImage::~vxImage()\n"));
}

}  // namespace
