// The game's world data: missions, levels, sounds and editor macros in data/, the tools
// that make them from assets/ (mkworld, lvl2txt), and the play check the levels must pass.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "level.h"
#include "hero_move.h"
#include "levelcheck.h"
#include "mission.h"
#include "thing.h"
#include "testutil.h"
#include "../tools/worldmusic.h"
#include "../tools/worldsound.h"
#include "../tools/worldtext.h"

using brektest::ReadFile;
using brektest::ScratchDir;
using brektest::WriteFile;

namespace {

// The tests build repository paths from this root, while the files they write themselves, such as
// out/ or edited.lvl, have relative names that land in the current ScratchDir.
const std::string kRepo = BREK_SOURCE_DIR;

// The tools are built next to this test program.
std::string ToolPath(const char* name) {
    char buf[4096];
    // readlink does not add a terminating zero and returns the number of bytes written. Asking for
    // one byte less than the buffer keeps n at 4095 or below, so the zero stored at buf[n] stays
    // inside the array.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    // Without a readable link the bare tool name is returned, and the shell then looks for it on
    // PATH.
    if (n <= 0) return name;
    buf[n] = 0;
    std::string self = buf;
    // The slash is kept by the + 1: /b/tests/prog with mkworld gives /b/tests/mkworld. With no
    // slash at all, rfind gives npos, npos + 1 wraps to 0, and the result is again the bare name.
    return self.substr(0, self.rfind('/') + 1) + name;
}

// The result is the raw status from system(), not an exit code, so compare it with zero and
// nothing else.
int Shell(const std::string& cmd) { return system(cmd.c_str()); }

// Single quotes make the shell take spaces and $ literally. The string must not hold a single
// quote of its own, which would end the quoting early.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// A failed load is recorded as a test failure but does not stop the caller, which goes on with
// whatever names were read; later errors about unknown sprite names may then be mere consequences.
world::CSpriteNames RepoNames() {
    world::CSpriteNames names;
    std::string err;
    EXPECT_TRUE(world::LoadSpriteNames(kRepo + "/assets/levels/SPRITES.txt", names, err)) << err;
    return names;
}

// ---- the shipped data, read with the game's own readers ----

class ShippedData : public ::testing::Test {
protected:
    // The data link has to exist before LoadMissions, which is given a path relative to the
    // scratch folder. A failed assertion here makes gtest skip the test body, so the tests can
    // rely on loaded missions.
    void SetUp() override {
        scratch_.LinkRepoData();
        InitMissionSystem();
        ASSERT_EQ(0, LoadMissions("data/missions.txt"));
    }
    void TearDown() override {
        KillLevelSystem();
        KillMissionSystem();
    }

    // Every set of a mission, read as the game reads it.
    LevelCheckSets Sets(CMission* m) {
        // The set files have to be loaded before LevelCheckMissionSets is called, since the check
        // reads sprite types and extras out of them. A mission need not fill each set number; the
        // gaps are skipped here, and users of the result must expect null entries.
        for (int set = 0; set < MAX_SPRITE_SETS; set++) {
            CSpriteData* d = m->GetSpriteData(set);
            if (!d) continue;
            EXPECT_EQ(0, d->LoadData(d->m_szDataFile)) << "set " << set;
        }
        return LevelCheckMissionSets(m);
    }

    // Returns a copy of the level, so a later load cannot change bytes a test is still holding. An
    // empty vector means the load failed; callers assert the size before they hand data() to
    // CheckLevel, which gets no length.
    std::vector<unsigned char> LoadLevel(CLevel* l) {
        unsigned char* p = level_load(0, l->GetFilename());
        if (!p) return {};
        return std::vector<unsigned char>(p, p + LEVEL_BYTES);
    }

    // Finds the first mission of that name and passes over missions without one. The result is
    // nullptr when nothing matches, so assert it before use.
    CMission* Mission(const char* name) {
        for (CMission* m : g_apMissions)
            if (m->GetName() && strcmp(m->GetName(), name) == 0) return m;
        return nullptr;
    }

    ScratchDir scratch_;
};

TEST_F(ShippedData, MissionsNameTheirLevelsBackdropsAndSets) {
    // These two are looked up by the exact names in the mission file, so renaming a mission there
    // means changing this test as well.
    ASSERT_NE(nullptr, Mission("Brek Zapmor"));
    ASSERT_NE(nullptr, Mission("Training"));
    EXPECT_EQ(Mission("Brek Zapmor"), g_pCurMission) << "the campaign comes first";
    for (CMission* m : g_apMissions) {
        SCOPED_TRACE(m->GetName());
        ASSERT_GT(m->NumLevels(), 0);
        for (int i = 0; i < m->NumLevels(); i++) {
            CLevel* l = m->GetLevel(i);
            ASSERT_NE(nullptr, l->GetFilename());
            EXPECT_EQ((size_t)LEVEL_BYTES, ReadFile(std::string("data/") + l->GetFilename()).size())
                << l->GetFilename();
            ASSERT_NE(nullptr, l->GetBackground());
            EXPECT_TRUE(brektest::FileExists(l->GetBackground())) << l->GetBackground();
        }
        // Sets 0 to 5 are required of each mission, with both their data file and their image.
        // Higher set numbers may be absent and are not looked at here.
        for (int set = 0; set <= 5; set++) {
            CSpriteData* d = m->GetSpriteData(set);
            ASSERT_NE(nullptr, d) << "set " << set;
            EXPECT_EQ(0, d->LoadData(d->m_szDataFile)) << d->m_szDataFile;
            EXPECT_TRUE(brektest::FileExists(std::string("data/") + d->m_szImageFile)) << d->m_szImageFile;
        }
    }
    CMission* c = Mission("Brek Zapmor");
    EXPECT_GE(c->NumLevels(), 6);
    // The set drops repeated names, so its size equals the number of levels just when no two share
    // a backdrop: six levels with one shared pair would give 5.
    std::set<std::string> backdrops;
    for (int i = 0; i < c->NumLevels(); i++) backdrops.insert(c->GetLevel(i)->GetBackground());
    EXPECT_EQ((size_t)c->NumLevels(), backdrops.size()) << "each campaign level has its own backdrop";
}

// Levels made before jumps were measured, each with a jump under the fair window; a level
// leaves the list when it is rebuilt, and the list may only shrink.
const std::set<std::string> kTightLevelsToRebuild = {};

TEST_F(ShippedData, EveryLevelCanBePlayedThroughFairly) {
    for (CMission* m : g_apMissions) {
        // The sprite sets belong to the mission and are read once for its levels. CheckLevel needs
        // them to know what a block's set and sprite numbers mean, so a level must be checked with
        // its own mission's sets.
        const LevelCheckSets sets = Sets(m);
        for (int i = 0; i < m->NumLevels(); i++) {
            const std::string file = m->GetLevel(i)->GetFilename();
            SCOPED_TRACE(std::string(m->GetName()) + ": " + file);
            std::vector<unsigned char> bytes = LoadLevel(m->GetLevel(i));
            ASSERT_EQ((size_t)LEVEL_BYTES, bytes.size());
            const SLevelCheck r = CheckLevel(bytes.data(), sets);
            EXPECT_EQ(1, r.nHeroStarts);
            EXPECT_GE(r.nExits, 1);
            EXPECT_TRUE(r.bBorderClosed);
            EXPECT_TRUE(r.bExitReached);
            // One failure is added per problem instead of a single assertion on an empty list, so
            // a run shows the whole list of places to mend in a level.
            for (const SLevelProblem& p : r.problems) ADD_FAILURE() << p.sText;
            for (const SLevelProblem& u : r.unreachable) ADD_FAILURE() << "out of reach: " << u.sText;
            // A listed level is checked the other way round: it has to have an unfair jump still,
            // and becoming fair fails the test until its name is removed. The continue keeps its
            // known jumps from being reported below. With an empty list, each level goes on to the
            // strict check.
            if (kTightLevelsToRebuild.count(file)) {
                EXPECT_FALSE(r.unfair.empty()) << "fair now: take it off the list";
                continue;
            }
            for (const SLevelProblem& p : r.unfair) ADD_FAILURE() << p.sText;
        }
    }
}

TEST_F(ShippedData, EveryDoorIsOnTheWayToTheExit) {
    for (CMission* m : g_apMissions) {
        const LevelCheckSets sets = Sets(m);
        for (int i = 0; i < m->NumLevels(); i++) {
            SCOPED_TRACE(std::string(m->GetName()) + ": " + m->GetLevel(i)->GetFilename());
            std::vector<unsigned char> bytes = LoadLevel(m->GetLevel(i));
            ASSERT_EQ((size_t)LEVEL_BYTES, bytes.size());
            // The rule is stricter than being playable: a level whose door can be passed without
            // opening it still has a reachable exit, but its key and switch would serve no
            // purpose, so the door is reported here.
            const SLevelCheck r = CheckLevel(bytes.data(), sets);
            EXPECT_TRUE(r.bExitReached);
            for (const SLevelProblem& d : r.skippableDoors) ADD_FAILURE() << d.sText;
        }
    }
}

TEST_F(ShippedData, TheCampaignUsesEveryKindOfThing) {
    CMission* c = Mission("Brek Zapmor");
    ASSERT_NE(nullptr, c);
    const LevelCheckSets sets = Sets(c);
    // Both sets gather over the whole campaign, so a kind of thing needs to appear in just one
    // level. They are compared with the wanted lists after the loops.
    std::set<int> types;
    std::set<std::string> variants;
    for (int i = 0; i < c->NumLevels(); i++) {
        std::vector<unsigned char> bytes = LoadLevel(c->GetLevel(i));
        ASSERT_EQ((size_t)LEVEL_BYTES, bytes.size());
        for (int b = 0; b < LEVEL_WIDTH * LEVEL_HEIGHT; b++)
            for (int layer = 0; layer < 2; layer++) {
                // A block is four bytes: set and sprite of the first layer, then set and sprite of
                // the second. Block 10, layer 1 is therefore read from bytes 42 and 43.
                int set = bytes[b * 4 + layer * 2], sprite = bytes[b * 4 + layer * 2 + 1];
                const CSpriteData* d = sets[(size_t)set];
                // The check must come before the lookups below: a set may have no data, and a byte
                // can hold a sprite number beyond the end of the type and extras arrays.
                if (!d || sprite >= SPRITES_PER_SET) continue;
                const int type = d->m_anType[sprite];
                const int* e = d->m_anExtras[sprite];
                types.insert(type);
                // The meaning of an extras slot depends on the sprite's type. A robot keeps its
                // size in slot 2, while slot 0 gives the direction of flames, conveyors and fans.
                // For a spike slot 0 must be exactly 1 to count as small; other values count as
                // the plain spike.
                if (type == TYPE_ROBOT) variants.insert(e[2] ? "tall robot" : "small robot");
                if (type == TYPE_FLAMETHROW) variants.insert(e[0] ? "flame right" : "flame left");
                if (type == TYPE_CONVEYOR) variants.insert(e[0] ? "conveyor right" : "conveyor left");
                if (type == TYPE_SPIKE) variants.insert(e[0] == 1 ? "small spike" : "spike");
                if (type == TYPE_FAN) variants.insert(e[0] ? "fan right" : "fan left");
            }
    }
    // every kind of thing the game can spawn from a level
    ASSERT_GT(g_ThingFactory.Count(), 0);
    // The wanted types come from the factory itself, so registering a new kind of thing makes this
    // test fail until a campaign level places one.
    for (int i = 0; i < g_ThingFactory.Count(); i++) {
        const int t = g_ThingFactory.Descriptor(i)->nType;
        EXPECT_TRUE(types.count(t)) << "no thing of type " << t;
    }
    for (const char* v : {"tall robot", "small robot", "flame right", "flame left", "conveyor right",
                          "conveyor left", "small spike", "spike", "fan right", "fan left"})
        EXPECT_TRUE(variants.count(v)) << "no " << v;
}

// ---- sounds ----

struct SWav {
    int format = 0, channels = 0, rate = 0, bits = 0;
    // Samples in file order, filled by taking data bytes in pairs whatever the bits field says.
    // They are meaningful only once the caller has seen that the file is 16-bit.
    std::vector<int16_t> samples;
};

// Reads a little-endian number of up to four bytes; the bytes 0x22 0x56 give 0x5622, or 22050. The
// caller must make sure that at + bytes lies within the string, as the index is not checked.
uint32_t LE(const std::string& s, size_t at, int bytes) {
    uint32_t v = 0;
    // The cast to unsigned char comes first because a plain char may be signed: a byte such as
    // 0xAC would otherwise widen to a negative number and set the upper bits of v.
    for (int i = 0; i < bytes; i++) v |= (uint32_t)(unsigned char)s[at + i] << (8 * i);
    return v;
}

// Walks the RIFF chunks; false when the file is not a well-formed WAV.
bool ParseWav(const std::string& s, SWav& w, std::string& why) {
    // The length test has to stand first. It guarantees the twelve header bytes that the two
    // compares and the size field below read.
    if (s.size() < 12 || s.compare(0, 4, "RIFF") != 0 || s.compare(8, 4, "WAVE") != 0) {
        why = "no RIFF/WAVE header";
        return false;
    }
    // The RIFF size leaves out the id and the size field themselves, hence the 8: a file of 1044
    // bytes must say 1036.
    if (LE(s, 4, 4) != s.size() - 8) {
        why = "RIFF size does not match the file";
        return false;
    }
    bool fmt = false, data = false;
    // Goes from chunk to chunk as long as a complete eight-byte chunk header is left. The order of
    // fmt and data does not matter, and chunks with other ids are stepped over.
    for (size_t at = 12; at + 8 <= s.size();) {
        std::string id = s.substr(at, 4);
        uint32_t len = LE(s, at + 4, 4);
        // This must precede the reads of the chunk body: LE does no bounds check, so a length
        // taken from the file has to be proved to fit first.
        if (at + 8 + len > s.size()) {
            why = "chunk " + id + " runs past the end";
            return false;
        }
        // The fields used end 16 bytes into the body, at offset 24 from the chunk's start. A
        // shorter fmt chunk is passed over and so ends as a missing one.
        if (id == "fmt " && len >= 16) {
            w.format = LE(s, at + 8, 2);
            w.channels = LE(s, at + 10, 2);
            w.rate = LE(s, at + 12, 4);
            w.bits = LE(s, at + 22, 2);
            fmt = true;
        } else if (id == "data") {
            // Writing the bound as i + 1 < len leaves out a lone last byte and also works for an
            // empty chunk, where len - 1 would wrap round to a huge unsigned number.
            for (uint32_t i = 0; i + 1 < len; i += 2) w.samples.push_back((int16_t)LE(s, at + 8 + i, 2));
            data = true;
        }
        // Chunks start at even offsets, so an odd length is followed by a pad byte that the length
        // does not count. A five-byte chunk moves on by 8 + 5 + 1 = 14.
        at += 8 + len + (len & 1);
    }
    if (!fmt || !data) why = "missing fmt or data chunk";
    return fmt && data;
}

TEST(Sounds, EveryEffectIsAShortClean22kHz16BitWav) {
    for (const char* name : {"pickup", "laser2", "bark", "wooeep", "explode", "cardflip", "lightmag",
                             "monster", "box", "hurt", "die", "letter", "word"}) {
        SCOPED_TRACE(name);
        std::string path = kRepo + "/data/sounds/" + name + ".wav";
        SWav w;
        std::string why;
        ASSERT_TRUE(ParseWav(ReadFile(path), w, why)) << why;
        EXPECT_EQ(1, w.format);
        EXPECT_EQ(22050, w.rate);
        EXPECT_EQ(16, w.bits);
        // This one is an assertion because the length below divides the sample count by the rate,
        // which gives seconds for a single channel; stereo would come out twice as long.
        ASSERT_EQ(1, w.channels);
        double seconds = (double)w.samples.size() / w.rate;
        EXPECT_GT(seconds, 0.02);
        EXPECT_LT(seconds, 1.5);
        int peak = 0;
        // The sample is widened to int before abs, as -32768 has no positive counterpart in 16
        // bits. It gives a peak of 32768 and is therefore caught as clipped below.
        for (int16_t v : w.samples) peak = std::max(peak, std::abs((int)v));
        EXPECT_GT(peak, 6000) << "too quiet to hear";
        EXPECT_LT(peak, 32767) << "clipped";
        // a sound that starts or stops away from zero clicks
        EXPECT_LT(std::abs((int)w.samples.front()), 300);
        EXPECT_LT(std::abs((int)w.samples.back()), 300);
        // SDL itself accepts the file
        SDL_AudioSpec have;
        Uint8* buf = nullptr;
        Uint32 len = 0;
        ASSERT_NE(nullptr, SDL_LoadWAV(path.c_str(), &have, &buf, &len)) << SDL_GetError();
        EXPECT_EQ(22050, have.freq);
        EXPECT_EQ(AUDIO_S16LSB, have.format);
        // SDL reports the length in bytes, two for each of the samples counted here. Equal numbers
        // mean that both readers found the same amount of data.
        EXPECT_EQ(w.samples.size() * 2, (size_t)len);
        SDL_FreeWAV(buf);
    }
}

// Counts upward zero crossings: the pitch a recipe asks for is the pitch it gets.
TEST(Sounds, RecipesRenderTheirPitchLengthAndLoudness) {
    // hz is the average over the whole sound, not the pitch of the voice. In the last case a 200
    // Hz voice sounds for half of one second, giving 100 cycles, so the table says 100. Likewise
    // peak includes the gain: loudness 1 under gain 0.5 is 0.5.
    struct SCase {
        const char* recipe;
        double seconds, hz, peak;
    } cases[] = {
        {"length 0.5\nvoice sine 0 0.5 440 440 0.5 0.5\n", 0.5, 440, 0.5},
        {"length 1\ngain 0.5\nvoice square 0 1 100 100 1 1\n", 1.0, 100, 0.5},
        {"length 0.25\nvoice triangle 0 0.25 1000 1000 0.8 0.8 fade=0\n", 0.25, 1000, 0.8},
        {"length 1\nvoice saw 0.5 0.5 200 200 0.3 0.3\n", 1.0, 100, 0.3},  // sounds for half
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.recipe);
        world::SRecipe r;
        std::string err;
        ASSERT_TRUE(world::ParseRecipe(c.recipe, r, err)) << err;
        std::vector<int16_t> s = world::RenderRecipe(r);
        // Lengths round to the nearest sample: 0.25 s at 22050 Hz is 5512.5, which lround takes up
        // to 5513.
        EXPECT_EQ((size_t)std::lround(c.seconds * 22050), s.size());
        int crossings = 0, peak = 0;
        for (size_t i = 1; i < s.size(); i++) {
            // A periodic wave passes from negative to non-negative once per cycle, so 440 Hz for
            // 0.5 s gives about 220. Silence and a start from zero do not count, as the sample
            // before must be negative; the tolerance of 2 covers such cycles lost at the ends.
            if (s[i - 1] < 0 && s[i] >= 0) crossings++;
            peak = std::max(peak, std::abs((int)s[i]));
        }
        EXPECT_NEAR(c.hz * c.seconds, crossings, 2);
        EXPECT_NEAR(c.peak * 32767, peak, 0.02 * 32767);
    }
}

TEST(Sounds, BadRecipesAreRefusedWithTheirLine) {
    struct SCase {
        const char* recipe;
        const char* error;
    } cases[] = {
        {"voice sine 0 1 440 440 1 1\n", "no length"},
        {"length 1\n", "no voice"},
        {"length 1\nvoice hum 0 1 440 440 1 1\n", "line 2: unknown wave"},
        {"length 1\nvoice sine 0 1 440 440 1\n", "line 2: voice needs"},
        {"length 1\nvoice sine 0 1 0 440 1 1\n", "line 2: frequencies"},
        {"length 1\nvoice sine 0 1 440 440 2 1\n", "line 2: loudness"},
        {"length 1\n\nvoice sine 0 1 440 440 1 1 duty=2\n", "line 3: bad option"},
        {"length 9\nvoice sine 0 1 440 440 1 1\n", "line 1: length"},
        {"length 1\ngain 1.5\nvoice sine 0 1 440 440 1 1\n", "line 2: gain"},
        {"length 1\nvolume 1\n", "line 2: unknown word"},
    };
    for (const SCase& c : cases) {
        world::SRecipe r;
        std::string err;
        EXPECT_FALSE(world::ParseRecipe(c.recipe, r, err)) << c.recipe;
        EXPECT_NE(std::string::npos, err.find(c.error)) << c.recipe << " gave: " << err;
    }
}

// ---- editor macros ----

// Reads the macro file by its format: name, blocks "x y set sprite", "~", ..., "$".
TEST(Macros, TheMacroFileIsWellFormedAndNamesRealSprites) {
    std::string text = ReadFile(kRepo + "/data/editor/macros.txt");
    ASSERT_FALSE(text.empty());
    ASSERT_EQ('\n', text.back()) << "a last line without a line feed is dropped by the reader";
    std::vector<std::string> lines = brektest::SplitLines(text);
    ASSERT_EQ("$", lines.back());
    // The keys are the set numbers a macro may use; a block from another set fails below.
    std::map<std::string, std::string> sheets = {{"0", "blocks"}, {"1", "gadgets"}, {"2", "pickups"},
                                                 {"3", "monsters"}};
    std::vector<std::string> names;
    size_t i = 0;
    // At the top of each round i stands on a macro's name. The inner loop leaves it on the closing
    // "~", and the last increment moves it to the next name or to the final "$".
    while (i < lines.size() && lines[i] != "$") {
        const std::string& name = lines[i++];
        ASSERT_FALSE(name.empty());
        ASSERT_NE("~", name);
        ASSERT_LT(name.size(), 1023u);
        names.push_back(name);
        int blocks = 0;
        for (; i < lines.size() && lines[i] != "~"; i++, blocks++) {
            int x, y, set, sprite;
            char extra;
            // The extra %c detects trailing text. A correct line converts four values and then
            // runs out; one more character, even a space, makes the result 5 and fails the test.
            ASSERT_EQ(4, sscanf(lines[i].c_str(), "%d %d %d %d%c", &x, &y, &set, &sprite, &extra))
                << "line " << i + 1 << ": " << lines[i];
            EXPECT_TRUE(sheets.count(std::to_string(set))) << "line " << i + 1;
            EXPECT_TRUE(sprite >= 0 && sprite < 128) << "line " << i + 1;
            // A level is 128 blocks wide and 100 high, so coordinates run to 127 and 99.
            EXPECT_TRUE(x >= 0 && x < 128 && y >= 0 && y < 100) << "line " << i + 1;
        }
        // The inner loop also ends when the lines run out. Without this check the increment below
        // would step over a terminator that is not there.
        ASSERT_LT(i, lines.size()) << "macro " << name << " has no \"~\"";
        EXPECT_GT(blocks, 0) << name;
        i++;
    }
    // The loop stops at the first "$", which has to be the last line: in a file of 12 lines, i
    // must be 11 here.
    ASSERT_EQ(lines.size() - 1, i) << "text after \"$\"";
    EXPECT_GE(names.size(), 3u);
    EXPECT_LE(names.size(), 9u) << "only the first nine macros get a key";
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << "names repeat";
}

// ---- music ----

bool NoKit(const std::string&, std::string&) { return false; }

// A module's bytes where the player reads them: cells by pattern, row and channel.
struct SModReader {
    // Held by reference, so the module string must outlive the reader and must be complete before
    // cells are read.
    const std::string& mod;
    // at() throws on an offset beyond the end, so a module that is too short fails the test
    // instead of reading stray memory. The cast keeps bytes above 127 positive.
    int byte(size_t at) const { return (unsigned char)mod.at(at); }
    // Patterns follow the 1084-byte header. A cell takes 4 bytes, a row of four channels 16 and a
    // pattern of 64 rows 1024, so pattern 1 starts at 2108 and row 2 of channel 1 in pattern 0 is
    // at 1084 + 32 + 4 = 1120.
    static size_t cell(int pattern, int row, int ch) { return 1084 + pattern * 1024 + row * 16 + ch * 4; }
    // The period has twelve bits, the top four in the low half of the cell's first byte. Period
    // 428 is 0x1AC, stored as a 1 in that half and 0xAC in the next byte.
    int period(size_t at) const { return (byte(at) & 0x0f) << 8 | byte(at + 1); }
    // The sample number is split: its high half is in the upper bits of the first byte, its low
    // half in the upper bits of the third. The lower bits of the third byte are the effect and the
    // fourth byte is its value, which is why the tests mask byte + 2 with 0x0f.
    int sample(size_t at) const { return (byte(at) & 0xf0) | byte(at + 2) >> 4; }
};

// One short score written by hand, and the module bytes checked where the player reads them.
TEST(Music, AScoreBecomesTheModuleThePlayerReads) {
    // Pattern a has four rows and b just one, and a is played twice. That makes three entries in
    // the order but two stored patterns, which the header and size checks below rely on.
    const char* kScore =
        "title Test\ntempo 140\nspeed 5\n"
        "instrument beep C4 50\nlength 0.1\nvoice square 0 0.1 261.63 261.63 0.5 0.5\nend\n"
        "instrument tick C4 20\nlength 0.02\nvoice noise 0 0.02 3000 3000 0.5 0\nend\n"
        "pattern a\n1 C4:beep . - F#4 # a comment after the notes\n2 tick . . C5:beep\n"
        "pattern b\n1 C3:beep\n"
        "order a b a\n";
    world::SScore sc;
    std::string err, mod;
    ASSERT_TRUE(world::ParseScore(kScore, NoKit, sc, err)) << err;
    ASSERT_TRUE(world::ModBytes(sc, mod, err)) << err;
    const SModReader m{mod};
    EXPECT_EQ("Test", mod.substr(0, 4));
    EXPECT_EQ("M.K.", mod.substr(1080, 4));
    EXPECT_EQ(3, m.byte(950)) << "song length";
    EXPECT_EQ(0, m.byte(952));
    EXPECT_EQ(1, m.byte(953));
    EXPECT_EQ(0, m.byte(954));
    // sample 1: its length in words, volume, no loop
    const size_t beepWords = (2 + (size_t)std::lround(0.1 * world::MOD_BASE_RATE) + 1) / 2;
    // Lengths are stored in 16-bit words with the high byte first. The expected figure adds two
    // bytes to the rendered samples and rounds up to a whole word: 827 samples make 829 bytes and
    // thus 415 words, or 830 bytes with the padding.
    EXPECT_EQ(beepWords, (size_t)(m.byte(42) << 8 | m.byte(43)));
    EXPECT_EQ(50, m.byte(45));
    EXPECT_EQ(1, m.byte(48) << 8 | m.byte(49));
    // notes: the base note at the middle octave's C, others by semitones
    EXPECT_EQ(428, m.period(m.cell(0, 0, 0)));
    EXPECT_EQ(1, m.sample(m.cell(0, 0, 0)));
    EXPECT_EQ(0xC, m.byte(m.cell(0, 2, 0) + 2) & 0x0f) << "\"-\" silences";
    // F#4 is six semitones above C4. Six semitones divide the period by the square root of two,
    // and 428 becomes 302; a full octave halves it to 214 or doubles it to 856.
    EXPECT_EQ(302, m.period(m.cell(0, 3, 0)));
    EXPECT_EQ(2, m.sample(m.cell(0, 0, 1)));
    EXPECT_EQ(214, m.period(m.cell(0, 3, 1)));
    EXPECT_EQ(856, m.period(m.cell(1, 0, 0)));
    // speed and tempo in the first row of the first pattern, free channels first
    EXPECT_EQ(0x0F, m.byte(m.cell(0, 0, 0) + 2) & 0x0f);
    // Speed and tempo share effect 0xF, and the player tells them apart by value: below 32 it is
    // the speed, from 32 on the tempo. One cell holds one effect, so two channels of the row are
    // needed.
    EXPECT_EQ(5, m.byte(m.cell(0, 0, 0) + 3));
    EXPECT_EQ(0x0F, m.byte(m.cell(0, 0, 1) + 2) & 0x0f);
    EXPECT_EQ(140, m.byte(m.cell(0, 0, 1) + 3));
    // short patterns end with a break in their last row
    EXPECT_EQ(0x0D, m.byte(m.cell(0, 3, 0) + 2) & 0x0f);
    EXPECT_EQ(0x0D, m.byte(m.cell(1, 0, 0) + 2) & 0x0f);
    const size_t tickWords = (2 + (size_t)std::lround(0.02 * world::MOD_BASE_RATE) + 1) / 2;
    // Word counts are doubled to get bytes. The repeated pattern a adds nothing to the size, since
    // the order merely names it again.
    EXPECT_EQ(1084 + 2 * 1024 + 2 * beepWords + 2 * tickWords, mod.size())
        << "header, two patterns, then the samples";
    // The order plays 4 + 1 + 4 = 9 rows. A row lasts 5 ticks and a tick 2.5 / tempo seconds,
    // which comes to about 0.80 s.
    EXPECT_NEAR(9 * 5 * 2.5 / 140, world::ScoreSeconds(sc), 1e-9);
}

// Sections built from others: a channel taken over by another instrument or moved up, and
// the order playing a pattern in another key. Drums keep their pitch throughout.
TEST(Music, SectionsReuseChannelsAndKeys) {
    const char* kScore =
        "instrument beep C4 50\nlength 0.1\nvoice square 0 0.1 261.63 261.63 0.5 0.5\nend\n"
        "instrument bell C5 40\nlength 0.1\nvoice sine 0 0.1 523.25 523.25 0.5 0.5\nend\n"
        "instrument tick C4 20\nlength 0.02\nvoice noise 0 0.02 3000 3000 0.5 0\nend\n"
        "pattern a\n1 C4:beep F#4 -\n2 tick . C4:beep\n"
        "pattern b\n1 = a:bell+2\n2 = a\n3 = a/2-5\n"
        "order a a+12 b a+12 a\n";
    world::SScore sc;
    std::string err, mod;
    ASSERT_TRUE(world::ParseScore(kScore, NoKit, sc, err)) << err;
    ASSERT_TRUE(world::ModBytes(sc, mod, err)) << err;
    const SModReader m{mod};
    // each pattern and key is stored once, and the order points at them
    EXPECT_EQ(5, m.byte(950));
    // Stored patterns are numbered by first use: a is 0, a+12 is 1 and b is 2. The second a+12 and
    // the second a point back to 1 and 0.
    const int kOrder[5] = {0, 1, 2, 1, 0};
    for (int i = 0; i < 5; i++) EXPECT_EQ(kOrder[i], m.byte(952 + i)) << "order " << i;
    // The columns are where the cell is and which sample number and period it must hold. Samples
    // count from 1 in the order the instruments are written: beep, bell, tick.
    struct SNote {
        int pattern, row, ch, sample, period;
    } notes[] = {
        {0, 0, 0, 1, 428}, {0, 1, 0, 1, 302}, {0, 0, 1, 3, 428}, {0, 2, 1, 1, 428},
        {1, 0, 0, 1, 214}, {1, 1, 0, 1, 151}, {1, 0, 1, 3, 428}, {1, 2, 1, 1, 214},  // an octave up
        {2, 0, 0, 2, 762}, {2, 1, 0, 2, 538},  // to the bell, a tone up: D4 and G#4 on a C5 base
        {2, 0, 1, 3, 428}, {2, 2, 1, 1, 428},  // channel 2 as it was
        {2, 0, 2, 3, 428}, {2, 2, 2, 1, 570},  // channel 2 down a fourth, its drum unmoved
    };
    // Sample and period are both compared because a copied channel can go wrong in either: a drum
    // might be moved along with the notes, or a replaced instrument might keep the period worked
    // out for the old base note.
    for (const SNote& n : notes) {
        SCOPED_TRACE(testing::Message() << "pattern " << n.pattern << " row " << n.row << " channel " << n.ch);
        EXPECT_EQ(n.sample, m.sample(m.cell(n.pattern, n.row, n.ch)));
        EXPECT_EQ(n.period, m.period(m.cell(n.pattern, n.row, n.ch)));
    }
    EXPECT_EQ(0xC, m.byte(m.cell(2, 2, 0) + 2) & 0x0f) << "a taken silence still silences";
    // The break is looked for in channel 1 because channel 0 already uses the effect of this row
    // for its silence.
    EXPECT_EQ(0x0D, m.byte(m.cell(1, 2, 1) + 2) & 0x0f) << "a moved copy still ends with its break";
    EXPECT_EQ(0x0F, m.byte(m.cell(0, 0, 0) + 2) & 0x0f);
    EXPECT_EQ(0, m.byte(m.cell(1, 0, 0) + 2) & 0x0f) << "only the first pattern played sets the tempo";
}

TEST(Music, BadScoresAreRefusedWithTheirLine) {
    const std::string kIns = "instrument beep C4 50\nlength 0.1\nvoice sine 0 0.1 261.63 261.63 0.5 0.5\nend\n";
    // Some cases turn on a limit. Four channels that begin with "-" have used their effects in the
    // first row, so speed and tempo find no room. The notes cover three octaves from C3 to B5: C4
    // moved down 13 lands on B2, and moved up 24 on C6, both outside.
    struct SCase {
        std::string score;
        const char* error;
    } cases[] = {
        {kIns + "pattern a\n1 beep\n", "no order"},
        {kIns + "pattern a\n1 beep\norder b\n", "no pattern \"b\""},
        {kIns + "pattern a\n1 C4:beep D4\n2 beep\norder a\n", "differ in length"},
        {kIns + "pattern a\n1" + [] { std::string r; for (int i = 0; i < 65; i++) r += " ."; return r; }() +
             "\norder a\n",
         "more than 64 rows"},
        {kIns + "pattern a\n1 C4:boop\norder a\n", "line 6: no instrument \"boop\""},
        {kIns + "pattern a\n1 C2:beep\norder a\n", "line 6: \"C2:beep\" is more than an octave below"},
        {kIns + "pattern a\n1 beep H4\norder a\n", "line 6: \"H4\" is not a note"},
        {"pattern a\n1 C4\norder a\n", "line 2: \"C4\" before any instrument"},
        {"instrument Beep C4 50\nlength 0.1\nvoice sine 0 0.1 261 261 1 1\nend\n", "line 1: expected \"instrument"},
        {"instrument beep C4 50\nlength 0.1\n", "has no \"end\""},
        {"instrument beep C4 50\nvoice sine 0 0.1 261 261 1 1\nend\n", "instrument beep: the recipe has no length"},
        {kIns + "tempo 20\n", "tempo is 32-255"},
        {"use nokit\n", "can't read kit"},
        {kIns + "pattern a\n1 - \n2 -\n3 -\n4 -\norder a\n", "needs two channels free"},
        {kIns + "pattern a\n1 beep\npattern b\n1 = c\norder b\n", "line 8: no earlier pattern \"c\""},
        {kIns + "pattern a\n1 = a\norder a\n", "no earlier pattern \"a\""},
        {kIns + "pattern a\n1 beep\npattern b\n1 = a/5\norder b\n", "no earlier pattern \"a/5\""},
        {kIns + "pattern a\n1 beep\npattern b\n1 = a:boop\norder b\n", "no instrument \"boop\""},
        {kIns + "pattern a\n1 C4:beep\npattern b\n1 = a-13\norder b\n", "out of the tracker's range"},
        {kIns + "pattern a\n1 C4:beep\norder a a+24\n", "line 7: \"a+24\" takes a note out"},
        {kIns + "pattern a\n1 C4:beep\norder a+x\n", "no pattern \"a+x\""},
        {kIns + "pattern A\n1 beep\norder A\n", "a lower-case name"},
        // a note after a drum struck by name needs its instrument named
        {kIns + "pattern a\n1 C4:beep beep D4\norder a\n", "line 6: \"D4\" follows the drum beep"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.score);
        world::SScore sc;
        std::string err, mod;
        // Parsing and building are tested as one step, since a score may be refused by either. The
        // && stops after a failed parse, so err still holds the first complaint and ModBytes does
        // not see a half-read score.
        const bool ok = world::ParseScore(c.score, NoKit, sc, err) && world::ModBytes(sc, mod, err);
        EXPECT_FALSE(ok);
        EXPECT_NE(std::string::npos, err.find(c.error)) << err;
    }
}

// ---- the tools ----

// The files mkworld makes, relative to the data folder.
std::vector<std::string> ListTree(const std::string& root) {
    std::vector<std::string> out;
    // The && matters: if the folder cannot be entered, find must not list the current one in its
    // place. Sorting makes the order the same from run to run.
    std::string cmd = "cd " + Quote(root) + " && find . -type f | sort";
    FILE* p = popen(cmd.c_str(), "r");
    // An empty list can mean a failed command as well as an empty folder, so a test that loops
    // over the result should first assert that it is not empty, or it would pass without checking
    // anything.
    if (!p) return out;
    char buf[1024];
    while (fgets(buf, sizeof buf, p)) {
        std::string s = buf;
        while (!s.empty() && s.back() == '\n') s.pop_back();
        // find prints paths as ./name, so dropping two characters leaves the path relative to
        // root.
        out.push_back(s.substr(2));
    }
    pclose(p);
    return out;
}

TEST(Tools, MkworldRemakesDataByteForByte) {
    ScratchDir scratch;
    ASSERT_EQ(0, Shell(brektest::ToolCommand(Quote(ToolPath("mkworld"))) + " -a " + Quote(kRepo + "/assets") + " out"));
    std::vector<std::string> made = ListTree("out");
    ASSERT_FALSE(made.empty());
    for (const std::string& f : made) {
        std::string ours = ReadFile("out/" + f), shipped = ReadFile(kRepo + "/data/" + f);
        // Checked apart from the comparison, because two empty strings would be equal and count as
        // a match.
        EXPECT_FALSE(ours.empty()) << f;
        // The comparison is wrapped in EXPECT_TRUE so that a mismatch prints the file's name and
        // not two binary files.
        EXPECT_TRUE(ours == shipped) << "data/" << f << " differs from what assets/ makes";
    }
    // no stale level in data/ that no mission names any more
    for (const std::string& f : ListTree(kRepo + "/data/levels"))
        EXPECT_TRUE(brektest::FileExists("out/levels/" + f)) << "data/levels/" << f << " is not made";
}

// Sources that would make files the game reads wrongly are refused, and the reason named.
TEST(Tools, MkworldRefusesSourcesTheGameWouldMisread) {
    ScratchDir scratch;
    // The cases overwrite source files, so they work on a copy in the scratch folder and leave the
    // repository's assets alone.
    ASSERT_EQ(0, Shell("cp -R " + Quote(kRepo + "/assets") + " assets"));
    std::string mission = ReadFile("assets/missions/training.txt");
    std::string stamps = ReadFile("assets/editor/stamps.txt");
    ASSERT_FALSE(mission.empty());
    // A case gives the full new text of one file, built from the valid original with a faulty
    // entry added. The remaining sources stay correct, so the stated reason is the one mkworld
    // should report.
    struct SCase {
        const char* file;
        std::string text, reason;
    } cases[] = {
        // the mission file splits its lines at commas
        {"assets/missions/training.txt", mission + "level training1 | data/training.tga | Walk, Jump | x\n",
         "commas"},
        // a description line of "~" would end the description early
        {"assets/missions/training.txt", mission + "text ~\n", "would end the description"},
        {"assets/missions/training.txt", mission + "level training1 | data/training.tga\n", "expected \"level"},
        {"assets/missions/training.txt", mission + "level nosuch | data/training.tga | A | B\n", "nosuch"},
        // a level's track must have a score
        {"assets/missions/training.txt", mission + "level training1 | data/training.tga | A | B | hum\n",
         "no music score assets/music/hum.txt"},
        {"assets/music/menu.txt", ReadFile("assets/music/menu.txt") + "backdrop data/training.tga\n",
         "already has track"},
        // a macro named "$" would end the macro file
        {"assets/editor/stamps.txt", stamps + "stamp $\n=\nend\n", "a stamp needs a name"},
        {"assets/editor/stamps.txt", stamps + "stamp Odd\n?\nend\n", "not in the legend"},
    };
    for (const SCase& c : cases) {
        std::string old = ReadFile(c.file);
        WriteFile(c.file, c.text);
        EXPECT_NE(0, Shell(brektest::ToolCommand(Quote(ToolPath("mkworld"))) + " -a assets out 2>err.txt")) << c.reason;
        // A nonzero status alone could come from another failure, even from a tool that did not
        // start, so the message has to name the expected reason too. err.txt is written anew by
        // each run and cannot hold an older case's text.
        EXPECT_NE(std::string::npos, ReadFile("err.txt").find(c.reason)) << ReadFile("err.txt");
        // Putting the old text back keeps one case's fault out of the next, and the final run
        // after the loop depends on it as well.
        WriteFile(c.file, old);
    }
    EXPECT_EQ(0, Shell(brektest::ToolCommand(Quote(ToolPath("mkworld"))) + " -a assets out")) << "the sources are fine again";
}

TEST(Tools, Lvl2txtGivesBackEveryLevelSource) {
    ScratchDir scratch;
    std::vector<std::string> levels = ListTree(kRepo + "/data/levels");
    ASSERT_FALSE(levels.empty());
    for (const std::string& f : levels) {
        // Cuts off the four characters of ".lvl"; the source has the same base name.
        std::string name = f.substr(0, f.size() - 4);
        std::string source = kRepo + "/assets/levels/" + name + ".txt";
        // The present source is passed as the second argument. The layout, comments and legend
        // characters of a source are not in the level file, so an identical text could not be made
        // from the level alone.
        ASSERT_EQ(0, Shell(brektest::ToolCommand(Quote(ToolPath("lvl2txt"))) + " -a " + Quote(kRepo + "/assets") + " -o back.txt " +
                         Quote(kRepo + "/data/levels/" + f) + " " + Quote(source)));
        EXPECT_TRUE(ReadFile("back.txt") == ReadFile(source)) << name;
    }
}

// An editor changes a level; lvl2txt brings it back into a copy of assets/ and mkworld
// then makes exactly the edited level again.
TEST(Tools, AnEditedLevelComesBackThroughTheSource) {
    ScratchDir scratch;
    ASSERT_EQ(0, Shell("cp -R " + Quote(kRepo + "/assets") + " assets"));
    std::string lvl = ReadFile(kRepo + "/data/levels/training1.lvl");
    ASSERT_EQ((size_t)LEVEL_BYTES, lvl.size());
    // b holds the four bytes of a block: set and sprite of the first layer, then of the second.
    // {0, 3, 0, 16} is sprite 3 of set 0 over sprite 16 of set 0.
    struct SEdit {
        int x, y;
        unsigned char b[4];
    } edits[] = {
        {5, 5, {2, 4, 0, 0}},    // a coin, which the legend lacks
        {6, 5, {2, 4, 0, 0}},    // the same block again: one legend line serves both
        {7, 5, {0, 3, 0, 16}},   // metal over a panel
        {127, 99, {0, 0, 0, 0}}, // open space outside the drawn map: the map grows
    };
    // The offset is the row times 128 plus the column, times four bytes: (5, 5) is block 645 at
    // byte 2580, and (127, 99) is the last block, at 51196 of 51200.
    for (const SEdit& e : edits) memcpy(&lvl[(e.y * 128 + e.x) * 4], e.b, 4);
    WriteFile("edited.lvl", lvl);
    ASSERT_EQ(0, Shell(brektest::ToolCommand(Quote(ToolPath("lvl2txt"))) + " -a assets -o new.txt edited.lvl assets/levels/training1.txt"));
    std::string before = ReadFile("assets/levels/training1.txt"), after = ReadFile("new.txt");
    // the old comments and legend come first, unchanged
    size_t legendEnd = before.find("\nmap ");
    ASSERT_NE(std::string::npos, legendEnd);
    // The + 1 takes in the line feed before "map", so the comparison covers complete lines. New
    // legend entries must therefore come after the old ones, directly before the map.
    EXPECT_EQ(before.substr(0, legendEnd + 1), after.substr(0, legendEnd + 1));
    EXPECT_NE(std::string::npos, after.find("map 128 100\n"));
    // two new legend lines: the coin and the metal over a panel
    std::string added = after.substr(legendEnd + 1, after.find("map 128 100") - legendEnd - 1);
    // Four blocks were edited, yet two entries are expected: the coin appears twice, and open
    // space is in the legend already.
    EXPECT_EQ(2, (int)std::count(added.begin(), added.end(), '\n')) << added;
    EXPECT_NE(std::string::npos, added.find("= coin -")) << added;
    EXPECT_NE(std::string::npos, added.find("= metal panel")) << added;
    WriteFile("assets/levels/training1.txt", after);
    ASSERT_EQ(0, Shell(brektest::ToolCommand(Quote(ToolPath("mkworld"))) + " -a assets out"));
    // Closes the circle: the edited bytes went into text and back, and nothing may be lost on the
    // way, including blocks outside the map as it was drawn before.
    EXPECT_TRUE(ReadFile("out/levels/training1.lvl") == lvl);
}

TEST(Tools, Lvl2txtWithoutASourceMakesAFreshLegend) {
    ScratchDir scratch;
    std::string lvl(LEVEL_BYTES, '\0');
    // The + 1 addresses the first layer's sprite. The set byte before it stays 0 from the zeroed
    // string, so this is sprite 5 of set 0 along the bottom row.
    for (int x = 0; x < 128; x++) lvl[(99 * 128 + x) * 4 + 1] = 5;  // brick floor
    lvl[(98 * 128 + 3) * 4 + 1] = 2;                                 // hero start
    lvl[(98 * 128 + 9) * 4 + 0] = 1;                                 // exit, set 1 sprite 0
    lvl[(50 * 128 + 9) * 4 + 1] = 200;                               // not a sprite index
    WriteFile("raw.lvl", lvl);
    EXPECT_NE(0, Shell(brektest::ToolCommand(Quote(ToolPath("lvl2txt"))) + " -a " + Quote(kRepo + "/assets") + " -o t.txt raw.lvl 2>/dev/null"))
        << "an index above 127 has no spelling in a source";
    // Clears the one bad byte and leaves the rest of the level as it was, which shows that the
    // refusal above was due to this block.
    lvl[(50 * 128 + 9) * 4 + 1] = 0;
    WriteFile("raw.lvl", lvl);
    ASSERT_EQ(0, Shell(brektest::ToolCommand(Quote(ToolPath("lvl2txt"))) + " -a " + Quote(kRepo + "/assets") + " -o t.txt raw.lvl"));
    std::string text = ReadFile("t.txt");
    EXPECT_NE(std::string::npos, text.find("= brick -"));
    EXPECT_NE(std::string::npos, text.find("= herostart -"));
    EXPECT_NE(std::string::npos, text.find("= exit -"));
    world::SLevelText parsed;
    std::string err;
    // The fresh text spells blocks by name, so it has to be parsed with the same sprite names the
    // tool was given through the assets folder.
    ASSERT_TRUE(world::ParseLevelText(text, RepoNames(), parsed, err)) << err;
    std::vector<unsigned char> rebuilt = world::BuildLevel(parsed);
    EXPECT_TRUE(std::string(rebuilt.begin(), rebuilt.end()) == lvl);
    // a file that is not 51200 bytes is not a level
    WriteFile("short.lvl", lvl.substr(0, 51199));
    EXPECT_NE(0, Shell(brektest::ToolCommand(Quote(ToolPath("lvl2txt"))) + " -a " + Quote(kRepo + "/assets") + " short.lvl >/dev/null 2>&1"));
}

// ---- the level source format ----

TEST(LevelText, MistakesAreReportedWithTheirLine) {
    const std::string head = "# a test\nlegend\n# = 0:5 -\n. = - -\n";
    struct SCase {
        std::string text, error;
    } cases[] = {
        {"legend\n. = - -\nmap 2 1\n..\nend\n", "line 3: a map smaller"},
        {head + "map 3 2 fill #\n###\n##\nend\n", "line 7: map row is 2 characters"},
        {head + "map 3 2 fill #\n###\n#x#\nend\n", "line 7: 'x' at column 1"},
        {head + "map 3 1 fill #\n###\n", "line 7: expected \"end\""},
        {head + "map 3 1 fill #\n###\nend\nmore\n", "line 8: text after"},
        {head + "# = 0:6 -\nmap 1 1 fill #\n#\nend\n", "line 5: '#' defined twice"},
        {head + "x = 0:5 -\nmap 1 1 fill #\n#\nend\n", "line 5: 'x' is the same block as '#'"},
        {head + "x = nosuch -\nmap 1 1 fill #\n#\nend\n", "line 5: unknown sprite name"},
        {head + "x = 0:128 -\nmap 1 1 fill #\n#\nend\n", "line 5: bad sprite number"},
        {head + "x =\nmap 1 1 fill #\n#\nend\n", "line 5: legend entry needs"},
        {head + "map 1 1 fill ?\n#\nend\n", "line 5: fill character"},
        {head + "map 0 1 fill #\n\nend\n", "line 5: expected \"map W H\""},
        {"stray\nlegend\n", "line 1: expected comments"},
        {head, "no \"map W H\" line"},
    };
    world::CSpriteNames names = RepoNames();
    for (const SCase& c : cases) {
        world::SLevelText t;
        std::string err;
        EXPECT_FALSE(world::ParseLevelText(c.text, names, t, err)) << c.text;
        // The message is searched for the expected part, so the line number and the start of the
        // wording are fixed while details after them may change.
        EXPECT_NE(std::string::npos, err.find(c.error)) << c.text << "gave: " << err;
    }
}

TEST(LevelText, CellsBeyondTheMapTakeTheFill) {
    world::CSpriteNames names = RepoNames();
    world::SLevelText t;
    std::string err;
    ASSERT_TRUE(world::ParseLevelText(
        "legend\n# = brick -\n. = - panel\nk = key_red panel\nmap 3 2 fill #\n#.#\n#k#\nend\n", names, t,
        err)) << err;
    std::vector<unsigned char> b = world::BuildLevel(t);
    ASSERT_EQ((size_t)LEVEL_BYTES, b.size());
    // Gives a block as first set, first sprite, second set, second sprite, as plain ints so that a
    // mismatch prints as numbers.
    auto block = [&](int x, int y) {
        const unsigned char* p = &b[(y * 128 + x) * 4];
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ((std::vector<int>{0, 5, 0, 0}), block(0, 0));
    EXPECT_EQ((std::vector<int>{0, 0, 0, 16}), block(1, 0));
    // A legend entry names the first layer and then the second: the key is sprite 117 of set 0,
    // with the panel, sprite 16, behind it. A "-" leaves its layer at 0, 0.
    EXPECT_EQ((std::vector<int>{0, 117, 0, 16}), block(1, 1));
    EXPECT_EQ((std::vector<int>{0, 5, 0, 0}), block(3, 0)) << "right of the map";
    EXPECT_EQ((std::vector<int>{0, 5, 0, 0}), block(1, 2)) << "below the map";
    EXPECT_EQ((std::vector<int>{0, 5, 0, 0}), block(127, 99));
}

// ---- the play check on small rooms ----

// A sprite set made for the checker: 1 wall, 2 hero start, 3 exit, 4 red key, 5 red door,
// 6 red switch, 7 boots, 8 lift, 9 teleporter 1, 10 conveyor carrying right, 11 soft
// block, 12 box holding the red key, 13 coin, 14 a ledge (solid).
LevelCheckSets RoomSprites() {
    // Static because the returned sets hold a pointer to it and are used long after this function
    // has returned.
    static CSpriteData set0;
    auto set = [&](int n, int type, int flags, int e0) {
        set0.m_anType[n] = type;
        set0.m_anExtras[n][SPRITE_EXTRA_FLAGS] = flags;
        set0.m_anExtras[n][0] = e0;
    };
    set(1, TYPE_NOTHING, SPRITE_FLAG_SOLID, 0);
    set(2, TYPE_HEROSTART, 0, 0);
    set(3, TYPE_EXIT, 0, 0);
    set(4, TYPE_KEY, 0, 1);
    set(5, TYPE_DOOR, 0, 1);
    set(6, TYPE_DOORACTIVATOR, 0, 1);
    set(7, TYPE_POWERBOOTS, SPRITE_FLAG_INVENTORY, 0);
    set(8, TYPE_LIFT, 0, 0);
    set(9, TYPE_TELEPORTER, 0, 1);
    set(10, TYPE_CONVEYOR, 0, 1);
    set(11, TYPE_SOFTBLOCK, 0, 0);
    set(12, TYPE_BOX, 0, 0);
    // For a box, slots 10 and 11 name the set and sprite of what it holds. 0 and 4 point to the
    // red key defined above, so renumbering that key means changing this too.
    set0.m_anExtras[12][10] = 0;
    set0.m_anExtras[12][11] = 4;
    set(13, TYPE_PICKUP, 0, 0);
    set(14, TYPE_NOTHING, SPRITE_FLAG_SOLID, 0);
    set(15, TYPE_SPIKE, 0, 0);
    // Sized for the full range of set numbers with null for those not in use. Rooms draw on set 0
    // alone.
    LevelCheckSets sets(MAX_SPRITE_SETS, nullptr);
    sets[0] = &set0;
    return sets;
}

// Turns a drawing into level bytes through the same parser and builder the real sources use. The
// characters stand for the sprite numbers given in RoomSprites, so the two tables must be changed
// together. The rows must not be empty and have to be equally long, as the first one sets the
// map's width.
std::vector<unsigned char> BuildRoom(const std::vector<std::string>& rows) {
    std::string text =
        "legend\n# = 0:1 -\n. = - -\n@ = 0:2 -\nE = 0:3 -\nk = 0:4 -\nD = 0:5 -\ns = 0:6 -\n"
        "b = 0:7 -\nL = 0:8 -\nT = 0:9 -\n> = 0:10 -\nx = 0:11 -\nK = 0:12 -\no = 0:13 -\n= = 0:14 -\n"
        "^ = 0:15 -\n";
    // Filling with # makes the level outside the drawing solid, so a small room is closed in on
    // the right and below without drawing the full 128 by 100 blocks.
    text += "map " + std::to_string(rows[0].size()) + " " + std::to_string(rows.size()) + " fill #\n";
    for (const std::string& r : rows) text += r + "\n";
    text += "end\n";
    world::CSpriteNames none;
    world::SLevelText t;
    std::string err;
    EXPECT_TRUE(world::ParseLevelText(text, none, t, err)) << err;
    // An empty result marks a drawing that did not parse. The caller has to test for it, because
    // CheckLevel reads a complete level through a bare pointer.
    if (t.rows.empty()) return {};
    return world::BuildLevel(t);
}

const LevelCheckSets& RoomSets() {
    // Built on first use and then shared by the room checks, which read it through a const
    // reference.
    static const LevelCheckSets sprites = RoomSprites();
    return sprites;
}

SLevelCheck CheckRoom(const std::vector<std::string>& rows) {
    const std::vector<unsigned char> level = BuildRoom(rows);
    if (level.empty()) return SLevelCheck();
    return CheckLevel(level.data(), RoomSets());
}

TEST(PlayCheck, TheHeroReachesOnlyWhatHisMovesReach) {
    // The cases come in pairs on either side of a limit. From floor row 7 an exit in row 4 is
    // three blocks up and within a jump; in row 3 it is four up and needs the boots. The pits are
    // five blocks deep, too deep to climb out of, so the gap has to be crossed in the air.
    struct SCase {
        const char* what;
        std::vector<std::string> rows;
        bool reached, boots;
    } cases[] = {
        {"a ledge three blocks up",
         {"##########", "#........#", "#........#", "#........#", "#.....E..#", "#....#####", "#........#",
          "#.@......#", "##########"}, true, false},
        {"a ledge four blocks up",
         {"##########", "#........#", "#........#", "#.....E..#", "#....#####", "#........#", "#........#",
          "#.@......#", "##########"}, false, false},
        {"four blocks up with boots found on the way",
         {"##########", "#........#", "#........#", "#.....E..#", "#....#####", "#........#", "#........#",
          "#.@b.....#", "##########"}, true, true},
        {"a gap of four blocks over a deep pit",
         {"############", "#..........#", "#..........#", "#..........#", "#..........#", "#.@......E.#",
          "###....#####", "###....#####", "###....#####",
          "###....#####", "###....#####", "############"}, true, false},
        {"a gap of six blocks over a deep pit",
         {"##############", "#............#", "#............#", "#............#", "#............#",
          "#.@........E.#",
          "###......#####", "###......#####",
          "###......#####", "###......#####", "###......#####", "##############"}, false, false},
        {"a corridor one block high",
         {"##########", "#.@.#....#", "#.......E#", "##########"}, false, false},
        {"a door without its key", {"##########", "#...#....#", "#..sD....#", "#.@.D..E.#", "##########"},
         false, false},
        {"a door with its key before it",
         {"##########", "#...#....#", "#.ksD....#", "#.@.D..E.#", "##########"}, true, false},
        {"the key only behind its own door",
         {"###########", "#...#.....#", "#..sD.....#", "#.@.D.k.E.#", "###########"}, false, false},
        {"a key hidden in a box",
         {"##########", "#...#....#", "#..sD....#", "#.@KD..E.#", "##########"}, true, false},
        {"a soft wall shot away", {"##########", "#...x....#", "#.@.x..E.#", "##########"}, true, false},
        {"a teleporter into a closed room",
         {"#############", "#.....#.....#", "#.....#.....#", "#.@.T.#.T.E.#", "#############"}, true, false},
        {"a lift up a shaft",
         {"##########", "#........#", "#....E...#", "#..#######", "#...#....#", "#...#....#", "#...#....#",
          "#.@.#....#", "##L#######", "##########"}, true, false},
        {"the same shaft without the lift",
         {"##########", "#........#", "#....E...#", "#..#######", "#...#....#", "#...#....#", "#...#....#",
          "#.@.#....#", "##########", "##########"}, false, false},
        // the belt carries right; walking left on it gets nowhere, jumps get across
        {"walking against a belt under a low ceiling",
         {"#################", "#...............#", "#.E..........@..#", "#>>>>>>>>>>>>>>##",
          "#################"}, false, false},
        {"jumping against the belt with room above",
         {"#################", "#...............#", "#...............#", "#.E..........@..#",
          "#>>>>>>>>>>>>>>##", "#################"}, true, false},
    };
    for (const SCase& c : cases) {
        SLevelCheck r = CheckRoom(c.rows);
        EXPECT_EQ(c.reached, r.bExitReached) << c.what;
        // boots tells whether the boots were used to get there, which separates the third room
        // from the second: their walls are the same, and the boots alone make the ledge reachable.
        EXPECT_EQ(c.boots, r.bBootsUsed) << c.what;
    }
}

TEST(PlayCheck, StartsExitsBorderAndStrayPickups) {
    SLevelCheck two = CheckRoom({"#######", "#@..@E#", "#######"});
    EXPECT_EQ(2, two.nHeroStarts);
    EXPECT_FALSE(two.Ok());
    SLevelCheck none = CheckRoom({"#######", "#@....#", "#######"});
    EXPECT_EQ(0, none.nExits);
    EXPECT_FALSE(none.Ok());
    // The hole is in the top row, which is also the edge of the level, so the fill outside the
    // drawing cannot close it.
    SLevelCheck open = CheckRoom({"###.###", "#.....#", "#@..E.#", "#######"});
    EXPECT_FALSE(open.bBorderClosed);
    EXPECT_FALSE(open.Ok());
    SLevelCheck walled = CheckRoom({"########", "#...#..#", "#@.E#.o#", "########"});
    // A coin behind a wall is listed as unreachable but leaves Ok() true, so a test that wants the
    // coins reachable must look at that list itself, as the one for the shipped levels does.
    EXPECT_TRUE(walled.Ok());
    EXPECT_TRUE(walled.bExitReached);
    ASSERT_EQ(1u, walled.unreachable.size());
    EXPECT_EQ(6, walled.unreachable[0].x);
    EXPECT_EQ(2, walled.unreachable[0].y);
}

TEST(PlayCheck, APitWithNoWayBackOutIsADeadEnd) {
    // a pit three blocks deep can be jumped out of; four blocks deep it traps the hero
    SLevelCheck shallow = CheckRoom(
        {"#########", "#.......#", "#.......#", "#.......#", "#.@...E.#", "###.#####", "###.#####",
         "###.#####", "#########"});
    EXPECT_TRUE(shallow.Ok());
    EXPECT_TRUE(shallow.deadEnds.empty());
    SLevelCheck deep = CheckRoom(
        {"#########", "#.......#", "#.......#", "#.......#", "#.@...E.#", "###.#####", "###.#####",
         "###.#####", "###.#####", "#########"});
    EXPECT_TRUE(deep.bExitReached);
    // A reachable exit is not enough for Ok(): the hero can also drop into the pit and be stuck
    // there. The place named is the bottom of the pit, column 3, row 8.
    EXPECT_FALSE(deep.Ok());
    ASSERT_FALSE(deep.deadEnds.empty());
    EXPECT_EQ(3, deep.deadEnds[0].x);
    EXPECT_EQ(8, deep.deadEnds[0].y);
    // dropping past the key leaves the door shut for good
    SLevelCheck missedKey = CheckRoom(
        {"###########", "#.......#.#", "#k......#.#", "#...@...#.#", "#=====..#.#", "#.......#.#",
         "#.......#.#", "#.......#.#", "#......sD.#", "#.......DE#", "###########"});
    // The exit can be reached by taking the key on the ledge first. Dropping to the floor without
    // it leaves no jump high enough to return, so this is a dead end although the same floor is
    // fine with the key in hand.
    EXPECT_TRUE(missedKey.bExitReached);
    EXPECT_FALSE(missedKey.Ok());
    ASSERT_FALSE(missedKey.deadEnds.empty());
    EXPECT_EQ(1, missedKey.deadEnds[0].x) << "the lower floor, without the key";
    EXPECT_EQ(9, missedKey.deadEnds[0].y);
}

TEST(PlayCheck, JumpsOverAPitAreMeasuredAndTightOnesAreUnfair) {
    // the far side is a block higher: a miss lands in the pit, and the only way on is
    // back up the near side for another try
    struct SCase {
        const char* what;
        int gap;
        bool fair;
    } cases[] = {
        {"a gap of one block", 1, true},
        {"a gap of two blocks", 2, true},
        {"a gap of three blocks", 3, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> rows = {"##############", "#............#", "#............#",
                                         "#............#", "#.........E..#", "#.@...########"};
        for (int i = 0; i < 4; i++) rows.push_back("##############");
        // Carves the pit from column 6 through rows 5 to 8. The near floor's top is at row 6, so
        // the pit is three blocks deep from that side and can be jumped out of; the far side is
        // four up and cannot. A gap of 2 opens columns 6 and 7.
        for (size_t y = 5; y < 9; y++)
            for (size_t x = 6; x < 6 + (size_t)c.gap; x++) rows[y][x] = '.';
        const SLevelCheck r = CheckRoom(rows);
        ASSERT_TRUE(r.bExitReached);
        EXPECT_TRUE(r.Ok()) << "a tight jump is unfair, not impossible";
        ASSERT_FALSE(r.jumps.empty());
        // nWindow measures how much room the jump leaves for timing. The limit is taken from
        // LEVELCHECK_MIN_WINDOW, so changing it may turn the three-block gap fair or the smaller
        // ones unfair and needs these cases looked at again.
        EXPECT_EQ(c.fair, r.jumps[0].nWindow >= LEVELCHECK_MIN_WINDOW) << r.jumps[0].nWindow;
        EXPECT_EQ(c.fair, r.unfair.empty());
    }
    // no gap at all: nothing to time
    EXPECT_TRUE(CheckRoom({"########", "#......#", "#......#", "#.@..E.#", "########"}).jumps.empty());
}

TEST(PlayCheck, AHazardEveryWayTouchesIsUnfair) {
    // under a low ceiling the spike can't be jumped; with room above it can
    const SLevelCheck low = CheckRoom({"#########", "#.......#", "#.@.^.E.#", "#########"});
    ASSERT_TRUE(low.bExitReached);
    ASSERT_EQ(1u, low.unfair.size());
    EXPECT_EQ(4, low.unfair[0].x);
    EXPECT_EQ(2, low.unfair[0].y);
    const SLevelCheck high =
        CheckRoom({"#########", "#.......#", "#.......#", "#.......#", "#.@.^.E.#", "#########"});
    ASSERT_TRUE(high.bExitReached);
    // The list may still hold other complaints, such as a jump that is tight to time. What must be
    // absent is the one about touching the spike, and that is recognised by its wording, so the
    // word "touches" has to stay in the message.
    for (const SLevelProblem& p : high.unfair)
        EXPECT_EQ(std::string::npos, p.sText.find("touches")) << p.sText;
    EXPECT_EQ(1u, high.jumps.size()) << "the way found jumps the spike";
}

// A door the hero can get past without its switch makes its key pointless; one door of
// each id is named.
TEST(PlayCheck, ADoorTheExitIsReachedWithoutIsSkippable) {
    struct SCase {
        const char* what;
        std::vector<std::string> rows;
        bool skippable;
    } cases[] = {
        {"a door up to the ceiling", {"##########", "#...#....#", "#.ksD....#", "#.@.D..E.#", "##########"}, false},
        {"a door with room above to jump it",
         {"##########", "#........#", "#........#", "#.ksD....#", "#.@.D..E.#", "##########"}, true},
        {"a door no switch opens, jumped",
         {"##########", "#........#", "#........#", "#...D....#", "#.@.D..E.#", "##########"}, true},
        // the quickest way opens the door, a longer one goes round it
        {"a teleporter round the door",
         {"################", "#.......#......#", "#.....ksD......#", "#T....@.D.E..T.#", "################"},
         true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        const SLevelCheck r = CheckRoom(c.rows);
        ASSERT_TRUE(r.bExitReached);
        EXPECT_TRUE(r.Ok()) << "a skippable door is no fault of the level's";
        // The doors drawn here are two cells high, yet one entry is expected, so cells of the same
        // door must not be reported separately.
        ASSERT_EQ(c.skippable ? 1u : 0u, r.skippableDoors.size());
        if (!c.skippable) continue;
        // The row before the last is the one the hero walks on. The door's column is found there,
        // and its upper cell is a row higher, which gives size - 3: row 3 in a room of six rows.
        const int doorX = (int)c.rows[c.rows.size() - 2].find('D');
        EXPECT_EQ(doorX, r.skippableDoors[0].x);
        EXPECT_EQ((int)c.rows.size() - 3, r.skippableDoors[0].y) << "the door's top cell";
    }
}

// The keys a demo route is made of step over a spike when there is room to, and walk
// through it only when nothing else gets there.
TEST(PlayCheck, RoutesForDemosGoAroundHazardsWhereTheyCan) {
    struct SCase {
        std::vector<std::string> rows;
        bool bOverSpike;
    } cases[] = {
        {{"#########", "#.......#", "#.......#", "#.......#", "#.@.^.E.#", "#########"}, false},
        {{"#########", "#.......#", "#.@.^.E.#", "#########"}, true},
    };
    for (const SCase& c : cases) {
        const int row = (int)c.rows.size() - 2;
        SCOPED_TRACE("spike in row " + std::to_string(row));
        const std::vector<unsigned char> level = BuildRoom(c.rows);
        ASSERT_FALSE(level.empty());
        SHeroBody body{-1, 0, 0, 1, HERO_STANDING, 0};
        std::vector<int> inputs;
        std::vector<SHeroBody> path;
        // The target is the exit's cell, column 6 of the floor row. body is updated by the call
        // and holds the hero's state at the end of the route; inputs gets the keys and path the
        // body after each of them.
        ASSERT_TRUE(LevelCheckRoute(level.data(), RoomSets(), 0, false, body, 6, row, inputs, &path));
        EXPECT_EQ(6, body.x);
        EXPECT_EQ(inputs.size(), path.size());
        bool bOnSpike = false;
        for (const SHeroBody& h : path) {
            // Positions are counted in half blocks, and the hero is two of them wide. The spike in
            // column 4 covers halves 8 and 9, so the hero overlaps it from 7 to 9: at x = 3 with a
            // half step, half is 7 and his right side is already on it.
            const int half = 2 * h.x + h.xs;  // the hero's 16 pixels overlap the spike's cell
            // The row is compared as well, since a hero above the spike in mid-jump has the same
            // columns but a smaller y and does not touch it.
            if (h.y == row && half >= 7 && half <= 9) bOnSpike = true;
        }
        EXPECT_EQ(c.bOverSpike, bOnSpike);
    }
}

}  // namespace
