// The generated art in data/: it loads with the game's own readers, has the sizes the
// game draws from, carries the sprites and attributes the things read, and is exactly
// what mkart makes from assets/.
#include <gtest/gtest.h>

#include <SDL.h>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "mission.h"
#include "testutil.h"
#include "vximage.h"

namespace {

// Sprite-set numbers and files as the missions name them.
const struct {
    // Becomes m_nSet and the key of ArtTest::sets, so it is also the number that extra 10 of a box
    // is looked up by.
    int set;
    const char* sheet;
    // A bare file name: LoadSets hands it to LoadData as it stands, while the sheet name gets its
    // data/ prefix there.
    const char* data;
} kSets[] = {
    {0, "blocks.tga", "blocks.dat"},   {1, "gadgets.tga", "gadgets.dat"}, {2, "pickups.tga", "pickups.dat"},
    {3, "monsters.tga", "monsters.dat"}, {4, "hero.tga", "hero.dat"},     {5, "effects.tga", "effects.dat"},
};

// Values compared with m_anType. Type 0 has no name here: it marks a plain block, which the tests
// compare with a literal 0.
enum {
    T_DUST = 6, T_LIFT = 7, T_TELEPORTER = 8, T_FIREPOWER = 11, T_CONVEYOR = 13, T_LETTER = 14, T_BOX = 15,
    T_PICKUP = 17, T_BOOTS = 19, T_COKE = 20, T_DYNAMITE = 23, T_FLAMETHROW = 24, T_KEY = 25, T_DOOR = 26,
    T_ACTIVATOR = 27, T_FAN = 28, T_EXIT = 31, T_HEROSTART = 32, T_ACME = 35, T_BALLOON = 36, T_SPIKE = 37,
    T_CRAWLER = 38, T_BANANA = 39, T_CAMERA = 40, T_SOFTBLOCK = 41, T_TESTBLOCK = 42, T_SPIKEBALL = 43,
    T_ROBOT = 44
};

// "a/b/mkart" gives "a/b" and a name without a slash gives ".". A file directly under the root
// gives an empty string, which still joins correctly when "/mkart" is added.
std::string Dirname(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// Follows the /proc link to the running test program. readlink writes no terminating zero, so one
// byte of the buffer is held back for it; if the link can't be read, the current directory stands
// in.
std::string SelfDir() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    buf[n] = 0;
    return Dirname(buf);
}

// Looks beside the test program rather than in the working directory, because the commands built
// from it use relative paths such as "out" for their results.
std::string Mkart() { return SelfDir() + "/mkart"; }

// Runs a command, returns its exit status and what it wrote (both streams).
int RunCommand(const std::string& cmd, std::string* output = nullptr) {
    // Collects everything before the pipe is closed, so the caller gets the whole text even when
    // the command fails. If popen itself fails, *output is left as it was.
    std::string out;
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return -1;
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    // pclose waits for the shell to end and returns a wait status, not an exit code, so it has to
    // be unpacked: an exit with 3 comes back as 3, while an end by signal becomes -1.
    int status = pclose(p);
    if (output) *output = out;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Pixels are blue, green, red, alpha.
struct SPx {
    // The order must match the byte order in the file image, since PixelAt fills the four members
    // from p[0] to p[3] by position.
    unsigned char b, g, r, a;
    bool operator==(const SPx& o) const { return b == o.b && g == o.g && r == o.r && a == o.a; }
};

// Needs a 32-bit image and a point inside it: a pixel is taken to be four bytes wide, and rows are
// found through Pitch() rather than from the width.
SPx PixelAt(const vxImage& img, int x, int y) {
    const unsigned char* p = img.Data() + y * img.Pitch() + x * 4;
    return SPx{p[0], p[1], p[2], p[3]};
}

// Number of drawn (alpha != 0) and of see-through pixels in a rectangle.
void CountAlpha(const vxImage& img, int x0, int y0, int w, int h, int* drawn, int* clear) {
    *drawn = *clear = 0;
    // The conditional picks one of the two counters and adds to it, so together they come to w *
    // h. Any alpha above 0 counts as drawn, even 1.
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) (PixelAt(img, x, y).a ? *drawn : *clear) += 1;
}

// Compares each pixel, alpha included, with the top-left one and stops at the first difference.
// The rectangle must hold at least one pixel, because that corner is read before the loops.
bool Uniform(const vxImage& img, int x0, int y0, int w, int h) {
    SPx first = PixelAt(img, x0, y0);
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if (!(PixelAt(img, x, y) == first)) return false;
    return true;
}

// Every test reads data/ through a scratch directory, so reader logs stay out of the tree.
class ArtTest : public ::testing::Test {
protected:
    void SetUp() override { dir.LinkRepoData(); }

    // A failed load is recorded, but the image is returned all the same: gtest's ASSERT macros
    // can't be used in a function that returns a value.
    std::unique_ptr<vxImage> Image(const std::string& name) {
        std::unique_ptr<vxImage> img(new vxImage);
        EXPECT_EQ(0, img->Load(("data/" + name).c_str())) << name;
        return img;
    }

    // All six sets with their sheets, loaded the way a game start loads them.
    void LoadSets() {
        // An ASSERT in here ends only this helper, not the test that called it, so the sets after
        // a failed one stay out of the map.
        for (const auto& s : kSets) {
            std::unique_ptr<CSpriteData> sd(new CSpriteData);
            sd->m_nSet = s.set;
            sd->m_pImage = new vxImage;
            ASSERT_EQ(0, sd->m_pImage->Load((std::string("data/") + s.sheet).c_str())) << s.sheet;
            ASSERT_EQ(0, sd->LoadData(s.data)) << s.data;
            // Stored only after both the sheet and the attributes have loaded, so an entry in the
            // map is complete.
            sets[s.set] = std::move(sd);
        }
    }
    // at() throws for a set that isn't loaded, instead of adding an empty pointer to the map and
    // following it.
    const CSpriteData& Set(int n) { return *sets.at(n); }
    int Type(int set, int n) { return Set(set).m_anType[n]; }
    // e runs from 0 to 11. Index 4 holds the SPRITE_FLAG_ bits; the meaning of the others depends
    // on the sprite's type.
    int Extra(int set, int n, int e) { return Set(set).m_anExtras[n][e]; }
    bool Drawn(int set, int n) {
        int drawn, clear;
        // A sheet is 16 sprites wide and 8 high, each 16 x 16 pixels. Sprite 117 is in column 5 of
        // row 7, so its corner is at (80, 112).
        CountAlpha(*Set(set).m_pImage, (n % 16) * 16, (n / 16) * 16, 16, 16, &drawn, &clear);
        return drawn > 0;
    }
    // True when no pixel has alpha 0. Partly transparent pixels don't count against it.
    bool Opaque(int set, int n) {
        int drawn, clear;
        CountAlpha(*Set(set).m_pImage, (n % 16) * 16, (n / 16) * 16, 16, 16, &drawn, &clear);
        return clear == 0;
    }
    // Every (set, sprite) whose type is t.
    std::vector<std::pair<int, int>> OfType(int t) {
        // Found in order of set and then number. The scan needs all six sets, so LoadSets has to
        // come first.
        std::vector<std::pair<int, int>> out;
        for (const auto& s : kSets)
            for (int n = 0; n < 128; ++n)
                if (Type(s.set, n) == t) out.push_back({s.set, n});
        return out;
    }

    brektest::ScratchDir dir;
    // Empty until LoadSets runs. gtest builds a new fixture for each test, so a test that looks at
    // sprites has to load the sets itself.
    std::map<int, std::unique_ptr<CSpriteData>> sets;
};

TEST_F(ArtTest, PicturesLoadWithTheSizesTheGameDrawsFrom) {
    const struct {
        const char* name;
        int w, h;
    } cases[] = {
        {"font.tga", 256, 64},         {"simplefont.tga", 256, 64},  {"main.tga", 320, 200},
        {"credits.tga", 320, 200},     {"instructions.tga", 320, 200}, {"hiscores.tga", 320, 200},
        {"gameskin.tga", 320, 200},    {"blocks.tga", 256, 128},     {"gadgets.tga", 256, 128},
        {"pickups.tga", 256, 128},     {"monsters.tga", 256, 128},   {"hero.tga", 256, 128},
        {"effects.tga", 256, 128},     {"back1.tga", 192, 160},      {"back2.tga", 192, 160},
        {"back3.tga", 192, 160},       {"back4.tga", 192, 160},      {"back5.tga", 192, 160},
        {"back6.tga", 192, 160},       {"back7.tga", 192, 160},      {"back8.tga", 192, 160},
        {"training.tga", 192, 160},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto img = Image(c.name);
        EXPECT_EQ(c.w, img->Width());
        EXPECT_EQ(c.h, img->Height());
        // PixelAt steps four bytes per pixel, so the other tests depend on this depth.
        EXPECT_EQ(32, img->BPP());
    }
}

// Walks from missions.txt to each mission file it names, and from there to the second field of
// each level line, which is loaded as a path exactly as written.
TEST_F(ArtTest, EveryBackdropAMissionNamesIsThere) {
    std::vector<std::string> missions = brektest::SplitLines(brektest::ReadFile("data/missions.txt"));
    int levels = 0;
    for (std::string m : missions) {
        // Files with CR LF line ends leave a carriage return on the name, which would then be part
        // of the path.
        if (!m.empty() && m.back() == '\r') m.pop_back();
        if (m.size() < 2) continue;
        std::vector<std::string> lines = brektest::SplitLines(brektest::ReadFile("data/" + m));
        int tildes = 0;
        for (const std::string& line : lines) {
            // Lines holding just a tilde separate the sections. Level lines are those after the
            // first tilde and before the second, when the count is 1.
            if (line == "~" || line == "~\r") { ++tildes; continue; }
            if (tildes != 1) continue;
            // For "x,back.tga,y" the commas are at 1 and 10, so 8 characters are taken from
            // position 2. With no second comma the field runs to the end of the line. With none at
            // all, a + 1 wraps to 0, which is harmless because the next check stops the test.
            size_t a = line.find(','), b = line.find(',', a + 1);
            ASSERT_NE(std::string::npos, a) << m << ": " << line;
            std::string backdrop = line.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
            SCOPED_TRACE(m + ": " + backdrop);
            vxImage img;
            ASSERT_EQ(0, img.Load(backdrop.c_str()));
            // the view copies the top-left 192 x 160 of it
            EXPECT_GE(img.Width(), 192);
            EXPECT_GE(img.Height(), 160);
            ++levels;
        }
    }
    // Without this the test would pass if the section were never found and no backdrop had been
    // looked at.
    EXPECT_GT(levels, 0) << "no level lines found in the missions";
}

TEST_F(ArtTest, AttributeFilesHaveTheirFixedShapeAndLoad) {
    for (const auto& s : kSets) {
        SCOPED_TRACE(s.data);
        std::string text = brektest::ReadFile(std::string("data/") + s.data);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ('\n', text.back());
        std::vector<std::string> lines = brektest::SplitLines(text);
        // One count line and three lines for each of 128 sprites: 1 + 3 * 128 = 385. This must
        // stop the test on failure, because the loop below indexes lines by that layout.
        ASSERT_EQ(385u, lines.size());
        EXPECT_EQ("128", lines[0]);
        for (int n = 0; n < 128; ++n) {
            int commas = 0;
            // The extras are the second line of each group of three: line index 2 for sprite 0, 5
            // for sprite 1 and 383 for sprite 127. Eleven commas separate twelve values.
            for (char c : lines[(size_t)(2 + 3 * n)]) commas += c == ',';
            EXPECT_EQ(11, commas) << "extras line of sprite " << n;
        }
    }
    // The checks above look at the raw text; this puts the same files through the game's own
    // reader.
    LoadSets();
}

TEST_F(ArtTest, SpritesTheGameUsesByNumber) {
    LoadSets();
    // set 0: empty block, inventory slot, the cheat's four keys
    EXPECT_EQ(0, Type(0, 0));
    for (int e = 0; e < 12; ++e) EXPECT_EQ(0, Extra(0, 0, e)) << "extra " << e;
    EXPECT_FALSE(Drawn(0, 0));
    // Keys 1 to 4 are sprites 117 to 120, and extra 0 of each has to hold the key's own number.
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(T_KEY, Type(0, 116 + k)) << "key " << k;
        EXPECT_EQ(k, Extra(0, 116 + k, 0)) << "key " << k;
    }
    struct Range {
        // Both ends are included, so {0, 1, 1} is a single sprite.
        int set, first, last;
        bool opaque;   // drawn without transparency by the game
    } ranges[] = {
        {0, 1, 1, true},       {0, 117, 120, false}, {1, 14, 15, true},    {2, 48, 51, false},
        {4, 0, 31, false},     {5, 0, 5, false},     {5, 15, 23, false},   {5, 32, 32, false},
        {5, 36, 37, false},    {5, 48, 56, false},   {5, 64, 64, false},   {5, 66, 66, false},   {5, 80, 82, false},
        // the middle of the teleporter is left clear: the hero stands in it
        {5, 96, 103, true},    {5, 112, 119, true},  {3, 0, 7, false},     {3, 16, 23, false},
        {3, 32, 35, false},
    };
    for (const Range& r : ranges)
        for (int n = r.first; n <= r.last; ++n) {
            SCOPED_TRACE("set " + std::to_string(r.set) + " sprite " + std::to_string(n));
            EXPECT_TRUE(Drawn(r.set, n));
            // Checked one way only: a range marked false may still contain sprites that fill their
            // whole cell.
            if (r.opaque) {
                EXPECT_TRUE(Opaque(r.set, n));
            }
        }
}

TEST_F(ArtTest, EveryThingTypeHasASpriteWithItsFrames) {
    LoadSets();
    // For each type: the sprites its drawing adds to the thing's own sprite.
    const struct {
        int type;
        // Offsets from the sprite that carries the type, with 0 for that sprite itself. Adding 16
        // moves one row down the sheet, so a balloon at n also needs the sprites one and two rows
        // below it. The camera uses its left neighbour too, hence -1.
        std::vector<int> frames;
        bool opaque;
    } kinds[] = {
        {T_PICKUP, {0}, false},         {T_BOOTS, {0}, false},         {T_COKE, {0}, false},
        {T_BANANA, {0, 1}, false},      {T_FIREPOWER, {0}, false},     {T_LETTER, {0}, false},
        {T_BOX, {0}, true},             {T_BALLOON, {0, 16, 32}, false}, {T_DUST, {0}, false},
        {T_SPIKE, {0}, false},          {T_SPIKEBALL, {0}, false},     {T_CRAWLER, {0, 1, 2, 3}, false},
        {T_ROBOT, {0}, false},          {T_FLAMETHROW, {0}, false},    {T_DYNAMITE, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, false},
        {T_ACME, {0, 1}, true},         {T_CAMERA, {-1, 0, 1}, false}, {T_SOFTBLOCK, {0}, false},
        {T_FAN, {0, 1, 2, 3, 16, 17, 18, 19}, false}, {T_TESTBLOCK, {0}, false}, {T_KEY, {0}, false},
        {T_DOOR, {0, 1, 2, 3}, false},  {T_ACTIVATOR, {0}, false},     {T_LIFT, {0}, true},
        {T_TELEPORTER, {0}, false},     {T_CONVEYOR, {0, 1, 2, 3}, false}, {T_EXIT, {0}, false},
        {T_HEROSTART, {0}, false},
    };
    for (const auto& k : kinds) {
        auto found = OfType(k.type);
        // An empty list would skip the loop below and let a missing type go unnoticed.
        EXPECT_FALSE(found.empty()) << "no sprite of type " << k.type;
        for (auto [set, n] : found)
            for (int f : k.frames) {
                SCOPED_TRACE("type " + std::to_string(k.type) + ", set " + std::to_string(set) + " sprite " +
                             std::to_string(n) + " + " + std::to_string(f));
                // Checked before drawing is tested, since an offset past either end falls outside
                // the sheet: sprite 127 + 1 would start at y = 128, below a picture 128 pixels
                // high.
                ASSERT_GE(n + f, 0);
                ASSERT_LT(n + f, 128);
                EXPECT_TRUE(Drawn(set, n + f));
                if (k.opaque) {
                    EXPECT_TRUE(Opaque(set, n + f));
                }
            }
    }
    // Animated pickups cycle through four sprites; flame throwers burn on their side.
    for (auto [set, n] : OfType(T_PICKUP)) {
        // Only sprites with the animated flag in extra 4 need the three that follow; a still
        // pickup may have anything next to it.
        if (!(Extra(set, n, 4) & SPRITE_FLAG_ANIMATED)) continue;
        for (int f = 1; f < 4; ++f) EXPECT_TRUE(Drawn(set, n + f)) << "pickup " << n << " frame " << f;
    }
    for (auto [set, n] : OfType(T_FLAMETHROW)) {
        // Extra 0 picks the side the flame sprites are on: nonzero means n + 1 to n + 3, zero
        // means n - 1 to n - 3.
        int nDir = Extra(set, n, 0) ? 1 : -1;
        for (int f = 1; f <= 3; ++f) EXPECT_TRUE(Drawn(set, n + nDir * f)) << "flame thrower " << n << " frame " << f;
    }
}

TEST_F(ArtTest, ThingsComeInTheVarietiesTheLevelsNeed) {
    LoadSets();
    std::set<int> keyIds, doorIds, switchIds, teleIds;
    for (auto [set, n] : OfType(T_KEY)) keyIds.insert(Extra(set, n, 0));
    for (auto [set, n] : OfType(T_DOOR)) doorIds.insert(Extra(set, n, 0));
    for (auto [set, n] : OfType(T_ACTIVATOR)) switchIds.insert(Extra(set, n, 0));
    for (auto [set, n] : OfType(T_TELEPORTER)) teleIds.insert(Extra(set, n, 0));
    // Equal sets mean that no key lacks a door or an activator with its number, and that neither
    // of those has a number without a key.
    EXPECT_EQ(keyIds, doorIds);
    EXPECT_EQ(keyIds, switchIds);
    // Counts different values of extra 0, so several sprites sharing one value count once.
    EXPECT_EQ(4u, teleIds.size());

    // Both directions or kinds of the things that have them.
    const struct {
        int type, extra;
        // Compared as a whole set: a missing value fails, and so does one not listed here.
        std::set<int> want;
    } variants[] = {
        {T_FLAMETHROW, 0, {0, 1}}, {T_FAN, 0, {0, 1}},     {T_CONVEYOR, 0, {0, 1}},
        {T_CRAWLER, 0, {0, 1}},    {T_ROBOT, 2, {0, 1}},   {T_SPIKE, 0, {0, 1}},
        {T_SPIKEBALL, 1, {0, 1, 2}}, {T_LETTER, 11, {0, 1, 2, 3, 4, 5}},
    };
    for (const auto& v : variants) {
        std::set<int> got;
        for (auto [set, n] : OfType(v.type)) got.insert(Extra(set, n, v.extra));
        EXPECT_EQ(v.want, got) << "type " << v.type << " extra " << v.extra;
    }

    // A box releases a thing: its contents name a sprite with a type.
    for (auto [set, n] : OfType(T_BOX)) {
        // Extra 10 is the set and extra 11 the sprite within it. Both are checked before Type uses
        // them, as the set has to be in the map and the sprite number has to be a valid index.
        int cs = Extra(set, n, 10), cn = Extra(set, n, 11);
        ASSERT_TRUE(sets.count(cs)) << "box " << n << " names set " << cs;
        ASSERT_GE(cn, 0);
        ASSERT_LT(cn, 128);
        EXPECT_NE(0, Type(cs, cn)) << "box " << n << " holds a plain block";
    }
    // Boots only change the jump when they go into the inventory.
    for (auto [set, n] : OfType(T_BOOTS)) EXPECT_TRUE(Extra(set, n, 4) & SPRITE_FLAG_INVENTORY);
    // Solid walls exist, and so do see-through tiles and animated tiles with their frames.
    int solid = 0, seeThrough = 0, animated = 0;
    for (int n = 0; n < 128; ++n) {
        int flags = Extra(0, n, 4);
        // Only plain blocks are counted; sprites of set 0 with a type, such as the keys, are left
        // out.
        if (Type(0, n) != 0) continue;
        // A solid tile with clear pixels counts in neither group, and nor does a non-solid one
        // that is fully opaque or fully clear.
        if ((flags & SPRITE_FLAG_SOLID) && Opaque(0, n)) ++solid;
        if (!(flags & SPRITE_FLAG_SOLID) && Drawn(0, n) && !Opaque(0, n)) ++seeThrough;
        if (flags & SPRITE_FLAG_ANIMATED) {
            ++animated;
            for (int f = 1; f < 4; ++f) EXPECT_TRUE(Drawn(0, n + f)) << "animated tile " << n;
        }
    }
    EXPECT_GE(solid, 8);
    EXPECT_GE(seeThrough, 8);
    EXPECT_GE(animated, 4);
}

// Ink of glyph c: pixels with alpha in its 8 x 8 cell, and whether any lies outside
// the given top-left w x h block.
int GlyphInk(const vxImage& font, int c, int w = 8, int h = 8, bool* outside = nullptr) {
    // Glyphs stand 32 to a row in 8 x 8 cells, so 'A' (65) is in column 1 of row 2 and starts at
    // pixel (8, 16).
    int ink = 0;
    if (outside) *outside = false;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (PixelAt(font, (c % 32) * 8 + x, (c / 32) * 8 + y).a) {
                ++ink;
                // w and h affect only this flag; ink still counts the whole cell. With a 5 x 7
                // block, a pixel at (5, 0) or (0, 7) sets it.
                if (outside && (x >= w || y >= h)) *outside = true;
            }
    return ink;
}

TEST_F(ArtTest, FontGlyphs) {
    auto font = Image("font.tga");
    auto simple = Image("simplefont.tga");
    EXPECT_EQ(0, GlyphInk(*font, ' '));
    EXPECT_EQ(0, GlyphInk(*simple, ' '));
    // Codes 33 to 126 are the printable ASCII characters after the space, which must stay empty.
    for (int c = 33; c < 127; ++c) {
        EXPECT_GT(GlyphInk(*font, c), 0) << "game font glyph " << c;
        EXPECT_GT(GlyphInk(*simple, c), 0) << "editor font glyph " << c;
    }
    // The floating scores copy only the top-left 5 x 7 of glyphs 0-9.
    for (int d = 0; d < 10; ++d) {
        // Ink is counted over the whole cell, so it takes both checks together to show that the
        // digit is there and lies inside the copied block.
        bool outside = false;
        EXPECT_GT(GlyphInk(*font, d, 5, 7, &outside), 0) << "small digit " << d;
        EXPECT_FALSE(outside) << "small digit " << d << " spills out of 5 x 7";
    }
    for (int c : {128, 129, 130, 131, 161, 162, 163, 164, 254}) EXPECT_GT(GlyphInk(*font, c), 0) << "glyph " << c;
    // Cursor frames animate: neighbours differ.
    for (int c : {128, 129, 130, 161, 162, 163}) {
        // Each glyph is compared with the one after it, so the list stops at 130 and 163 and the
        // last comparisons reach 131 and 164. Both loops end at the first pixel that differs.
        bool same = true;
        for (int y = 0; y < 8 && same; ++y)
            for (int x = 0; x < 8 && same; ++x)
                same = PixelAt(*font, (c % 32) * 8 + x, (c / 32) * 8 + y) ==
                       PixelAt(*font, ((c + 1) % 32) * 8 + x, ((c + 1) / 32) * 8 + y);
        EXPECT_FALSE(same) << "cursor glyphs " << c << " and " << c + 1;
    }
    // The health bar is drawn over itself without clearing: both glyphs fill their cell.
    EXPECT_EQ(64, GlyphInk(*font, 169));
    // 64 is all of an 8 x 8 cell. A clear pixel would let the previous drawing show through.
    EXPECT_EQ(64, GlyphInk(*font, 170));
    // A clear flag in the editor shows glyph 255: visible, but lighter than an X.
    EXPECT_GT(GlyphInk(*simple, 255), 0);
    // Lighter here means fewer pixels with ink, not a paler colour.
    EXPECT_LT(GlyphInk(*simple, 255), GlyphInk(*simple, 'X'));
}

TEST_F(ArtTest, GameSkinLeavesFlatWellsForTheStatusPanel) {
    auto skin = Image("gameskin.tga");
    auto font = Image("font.tga");
    const struct {
        const char* what;
        int x, y, w, h;
    } areas[] = {
        {"frame-rate strip", 0, 0, 196, 8}, {"score", 224, 24, 80, 8},    {"health", 224, 56, 80, 8},
        {"firepower", 224, 96, 80, 16},     {"inventory", 224, 136, 80, 32},
    };
    // One colour throughout, alpha included, which also lets the comparison below take a well's
    // corner pixel for the whole well.
    for (const auto& a : areas) EXPECT_TRUE(Uniform(*skin, a.x, a.y, a.w, a.h)) << a.what;
    // The health glyphs' background is the well's colour, so the bar sits in it cleanly.
    EXPECT_TRUE(PixelAt(*skin, 224, 56) == PixelAt(*font, (169 % 32) * 8, (169 / 32) * 8));
    // Glyph 170 is in column 10 of row 5, so its corner is pixel (80, 40). Only that corner is
    // compared, as the glyph's background.
    EXPECT_TRUE(PixelAt(*skin, 224, 56) == PixelAt(*font, (170 % 32) * 8, (170 / 32) * 8));
}

TEST_F(ArtTest, WindowIconIsABitmapSDLReads) {
    SDL_Surface* icon = SDL_LoadBMP("data/icon.bmp");
    // SDL returns null on failure, so the test has to stop before reading the size. The surface
    // belongs to the caller and is freed at the end.
    ASSERT_NE(nullptr, icon) << SDL_GetError();
    EXPECT_EQ(32, icon->w);
    EXPECT_EQ(32, icon->h);
    SDL_FreeSurface(icon);
}

// ---------------------------------------------------------------------------------
// The generator

class MkartTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so a missing generator is reported
    // once and not as a string of failed commands.
    void SetUp() override { ASSERT_EQ(0, access(Mkart().c_str(), X_OK)) << "mkart not built next to " << SelfDir(); }
    // data/ is not linked in here: the tests write to relative paths and compare the results with
    // the files under BREK_SOURCE_DIR.
    brektest::ScratchDir dir;
};

TEST_F(MkartTest, RegeneratesDataByteForByte) {
    std::string out;
    // BREK_SOURCE_DIR has to be a string literal, because it is joined to "/assets out" by placing
    // the two side by side.
    ASSERT_EQ(0, RunCommand(brektest::ToolCommand(Mkart()) + " --assets " + BREK_SOURCE_DIR "/assets out", &out)) << out;
    std::string list;
    ASSERT_EQ(0, RunCommand(brektest::ToolCommand(Mkart()) + " --assets " + BREK_SOURCE_DIR "/assets --list", &list)) << list;
    std::vector<std::string> names = brektest::SplitLines(list);
    // Keeps a short or empty list from passing, since the loop checks only the names it is given.
    ASSERT_GE(names.size(), 29u);
    for (const std::string& n : names) {
        SCOPED_TRACE(n);
        std::string made = brektest::ReadFile("out/" + n);
        // Rules out a match between two empty strings before the contents are compared.
        ASSERT_FALSE(made.empty());
        // Compared inside EXPECT_TRUE rather than with EXPECT_EQ, which would print both files'
        // bytes on a mismatch.
        EXPECT_TRUE(made == brektest::ReadFile(std::string(BREK_SOURCE_DIR) + "/data/" + n))
            << "data/" << n << " is not what mkart makes from assets/; run mkart data";
    }
    // nothing written that the list does not name
    std::string all;
    RunCommand("ls out", &all);
    // ls writes one name per line into a pipe. Each listed name has already been found in out, so
    // an equal count leaves no room for another file.
    EXPECT_EQ(names.size(), brektest::SplitLines(all).size());
}

TEST_F(MkartTest, RegeneratesTheDesktopIconsByteForByte) {
    std::string out;
    ASSERT_EQ(0, RunCommand(brektest::ToolCommand(Mkart()) + " --assets " + BREK_SOURCE_DIR "/assets --icons icons", &out)) << out;
    // The size is part of the file name, as in brekzapmor-32.png, and has to match the name under
    // desktop/icons.
    for (int size : {32, 64, 128, 256}) {
        const std::string name = "brekzapmor-" + std::to_string(size) + ".png";
        SCOPED_TRACE(name);
        const std::string made = brektest::ReadFile("icons/" + name);
        ASSERT_FALSE(made.empty());
        EXPECT_TRUE(made == brektest::ReadFile(std::string(BREK_SOURCE_DIR) + "/desktop/icons/" + name))
            << "desktop/icons/" << name << " is not what mkart makes from assets/; run tools/regen-data";
    }
}

// Broken sources stop the generator with a message naming the file, and nothing is
// written, so a bad edit can't quietly produce half a data folder.
TEST_F(MkartTest, BrokenSourcesAreRefused) {
    const struct {
        const char* what;
        // Relative to assets/. The same text is searched for in the output, so the message has to
        // name the file with its folder.
        const char* file;
        // Added after the end of an otherwise good file, so the new lines are the only thing that
        // can be refused.
        const char* append;
        const char* message;
    } cases[] = {
        {"colour not in the palette", "sprites/hero.art", "pic 1x1 100 = gen noise %% 1\n", "palette"},
        {"sprite drawn twice", "sprites/hero.art", "pic 1x1 16 = gen empty\n", "drawn twice"},
        {"attributes without a picture", "sprites/hero.attr", "99 ghost PICKUP -\n", "no picture"},
        {"unknown type", "sprites/hero.attr", "98 thing WIDGET -\n", "unknown type"},
        {"unknown flag", "sprites/hero.attr", "97 thing PICKUP shiny\n", "unknown flag"},
        {"short glyph band", "fonts/font.txt", "\npaint: c200\n........\n.......\n", "ragged"},
        {"unknown picture command", "pictures/icon.txt", "sparkle 1 2\n", "unknown command"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case from a fresh copy so damage doesn't add up. assets must be gone first,
        // or cp -r would put the copy inside it as assets/assets; removing out makes the final
        // check speak for this run alone.
        ASSERT_EQ(0, RunCommand(std::string("rm -rf assets out && cp -r ") + BREK_SOURCE_DIR + "/assets assets"));
        FILE* f = fopen((std::string("assets/") + c.file).c_str(), "a");
        ASSERT_NE(nullptr, f);
        fputs(c.append, f);
        // Closing flushes the added text to disk, which has to happen before the generator reads
        // the file.
        fclose(f);
        std::string out;
        // A nonzero status alone could come from some other failure, so the next two checks also
        // look for the expected reason and the file's name.
        EXPECT_NE(0, RunCommand(brektest::ToolCommand(Mkart()) + " --assets assets out", &out));
        EXPECT_NE(std::string::npos, out.find(c.message)) << out;
        EXPECT_NE(std::string::npos, out.find(c.file)) << out;
        EXPECT_FALSE(brektest::FileExists("out")) << "files were written";
    }
}

}  // namespace
