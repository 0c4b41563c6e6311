// The menu engine, the mission menu and the dialog box, headless on a virtual clock.
#include <gtest/gtest.h>

#include <SDL_mixer.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "graph.h"
#include "main.h"
#include "menu.h"
#include "mission.h"
#include "sys_log.h"
#include "testutil.h"
#include "vximage.h"
#include "vxinput.h"
#include "vxsound.h"
#include "vxtime.h"

namespace {

// --- scripted input on the virtual clock ---

struct SKeyAt {
    unsigned ms;     // after the run's start
    SDLKey key;
    bool down;
};

// Reset() restarts the virtual clock at this value, so Elapsed() begins at 0 in each run and the
// key scripts can use small times.
const unsigned kStartMs = 10000;
// Entries must be in ascending time order: ScriptSource looks only at the next one, so a late
// entry would hold back the earlier times behind it.
std::vector<SKeyAt> g_keys;
size_t g_nNextKey = 0;

unsigned Elapsed() { return vxTimeGetTicks() - kStartMs; }

// Gives at most one event per call and 0 when none is due yet. Two keys with the same ms come out
// on successive calls, in list order.
int ScriptSource(SDL_Event* e) {
    if (g_nNextKey >= g_keys.size() || g_keys[g_nNextKey].ms > Elapsed()) return 0;
    const SKeyAt& k = g_keys[g_nNextKey++];
    SDL_memset(e, 0, sizeof *e);
    e->type = k.down ? SDL_KEYDOWN : SDL_KEYUP;
    e->key.keysym.sym = k.key;
    return 1;
}

// What the sleep hook saw: each new play of channel 0, and the glyph in chosen cells.
struct SSample {
    unsigned ms;
    int x, y;        // top-left of the 8x8 cell
    int glyph;       // filled in; -1 when the cell shows no cursor glyph
    // Keeps the first reading; without it each later sleep would overwrite the glyph.
    bool taken;
};
int g_nSounds = 0;
std::vector<SSample> g_samples;

int GlyphAt(int x, int y);

// Halting the channel straight after counting makes one play count once, however many sleeps it
// would have lasted. It also means that a new play shows up as a new count, which is how a test
// tells one long sound from repeated ones.
void CountSoundsNow() {
    if (Mix_Playing(0)) {
        ++g_nSounds;
        Mix_HaltChannel(0);
    }
}

// Runs whenever the code under test sleeps on the virtual clock, so a sample shows the back buffer
// at the first sleep at or after its time, not at an exact moment.
void SleepHook(unsigned) {
    CountSoundsNow();
    for (SSample& s : g_samples)
        if (!s.taken && Elapsed() >= s.ms) {
            s.glyph = GlyphAt(s.x, s.y);
            s.taken = true;
        }
}

// --- a font whose cursor glyphs are solid, distinct colours; all else transparent ---

struct SGlyphColour {
    int glyph;
    int r, g, b;
};
// The colours lie far enough apart, and far enough from black and the menu backgrounds used here,
// that the tolerance in Near() cannot take one for another.
const SGlyphColour kGlyphs[] = {
    {128, 255, 0, 0},   {129, 0, 255, 0},   {130, 0, 0, 255},   {131, 255, 255, 0},
    {161, 255, 0, 255}, {162, 0, 255, 255}, {163, 255, 128, 0}, {164, 128, 0, 255},
};

// Lays the glyphs out in 8x8 cells, 32 to a row. Glyph 161 is column 161 % 32 = 1 of row 161 / 32
// = 5, so its cell starts at (8, 40). The caller takes over the new image.
vxImage* MakeTestFont() {
    vxImage* font = new vxImage();
    font->CreateImage(256, 64, 32, -1);
    for (const SGlyphColour& g : kGlyphs) {
        // Opaque alpha in the top byte, then red, green and blue; glyph 128 becomes 0xFFFF0000.
        const unsigned value = 0xFF000000u | (unsigned)(g.r << 16) | (unsigned)(g.g << 8) | (unsigned)g.b;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) font->PutPixel((g.glyph % 32) * 8 + x, (g.glyph / 32) * 8 + y, value);
    }
    return font;
}

// Reads the surface in whatever depth the display has and turns the raw value back into 8-bit
// components. The point must lie inside the back buffer, as nothing is clipped here.
vxColor PixelAt(int x, int y) {
    SDL_Surface* s = pVisBack->pSurface;
    SDL_LockSurface(s);
    // Rows are stepped by pitch, since a surface row may be longer than its visible pixels.
    const Uint8* p = (const Uint8*)s->pixels + y * s->pitch + x * s->format->BytesPerPixel;
    Uint32 px = 0;
    switch (s->format->BytesPerPixel) {
    case 2: px = *(const Uint16*)p; break;
    case 4: px = *(const Uint32*)p; break;
    default: memcpy(&px, p, s->format->BytesPerPixel); break;
    }
    SDL_UnlockSurface(s);
    Uint8 r, g, b;
    SDL_GetRGB(px, s->format, &r, &g, &b);
    return vxColor(r, g, b);
}

// 16-bit displays keep 5 or 6 bits per component.
bool Near(const vxColor& c, int r, int g, int b) {
    // Five bits keep steps of 8, so a component comes back slightly changed: 150 is stored as 18
    // and reads as 148, well within the limit.
    return abs(c.r - r) <= 8 && abs(c.g - g) <= 8 && abs(c.b - b) <= 8;
}

int GlyphAt(int x, int y) {
    // The centre of the cell is enough because each cursor glyph is one solid colour. Ordinary
    // text is transparent in the test font, so a cell without a cursor shows its background and
    // yields -1.
    const vxColor c = PixelAt(x + 4, y + 4);
    for (const SGlyphColour& g : kGlyphs)
        if (Near(c, g.r, g.g, g.b)) return g.glyph;
    return -1;
}

class MenuTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        brektest::InitHeadlessVideo();   // also picks the dummy audio driver
        s_dir = new brektest::ScratchDir();
        InitLog();
        ASSERT_TRUE(GraphInit(false, 320, 200));
        // The font is swapped only after GraphInit has succeeded, and the earlier one is freed
        // because the global is about to be overwritten.
        delete g_pFont8x8;
        g_pFont8x8 = MakeTestFont();
        ASSERT_TRUE(vxSoundInit());
        WriteSilentWav("move.wav");
        s_nSound = vxSoundLoad("move.wav");
        ASSERT_EQ(s_nSound, 1);
        // The hook and the event source stay installed for the whole suite; what they do in a
        // given run depends on the globals that Reset() refills.
        vxTimeSetSleepHook(SleepHook);
        vxiSetEventSource(ScriptSource, nullptr);
    }
    static void TearDownTestSuite() {
        // The callbacks are detached before sound and graphics shut down, since SleepHook reads
        // both the mixer and the back buffer.
        vxiSetEventSource(nullptr, nullptr);
        vxTimeSetSleepHook(nullptr);
        vxTimeSetClock(nullptr, nullptr);
        Mix_HaltChannel(-1);
        vxSoundDone();
        Mix_CloseAudio();
        GraphDone();
        delete s_dir;
    }
    void SetUp() override { Reset({}); }

    static void WriteSilentWav(const char* name) {
        brektest::WriteFile(name, brektest::SilentWav(2000));
    }

    // Fresh keys, clock, counters and a black back buffer for the next run.
    static void Reset(std::vector<SKeyAt> keys, std::vector<SSample> samples = {}) {
        g_keys = std::move(keys);
        g_nNextKey = 0;
        g_samples = std::move(samples);
        g_nSounds = 0;
        vxiClearBuffer();
        vxTimeUseVirtualClock(kStartMs);
        // Stops a clip left over from an earlier run, which the first sleep would otherwise count
        // as a new sound.
        Mix_HaltChannel(-1);
        // Leaves black around the menu, so that tests can check where its background ends.
        vxgClear(pVisBack);
    }

    static int Run(CMenu& menu) {
        const int result = do_menu(&menu);
        // Catches a sound started after the menu's last sleep, which the hook had no chance to
        // see.
        CountSoundsNow();
        return result;
    }

    static brektest::ScratchDir* s_dir;
    static int s_nSound;
};
brektest::ScratchDir* MenuTest::s_dir = nullptr;
int MenuTest::s_nSound = -1;

// A flag of 1 marks a row that can be chosen and 0 a frame row; the null text ends the table.
// Choices are numbered from 1 in the menu's result, so "| a |" gives 1 and "| c |" gives 3.
SMenuItem kFiveRows[] = {
    {0, "{~~~}"}, {1, "| a |"}, {1, "| b |"}, {1, "| c |"}, {0, "[~~~]"}, {0, nullptr},
};
SMenuItem kThreeRows[] = {{0, "{~~~}"}, {1, "| a |"}, {0, "[~~~]"}, {0, nullptr}};
SMenuItem kTwelveRows[] = {
    {0, "{~~~~~~~~~~~~~~~~~}"}, {1, "|  1              |"}, {1, "|  2              |"},
    {1, "|  3              |"}, {1, "|  4              |"}, {1, "|  5              |"},
    {1, "|  6              |"}, {1, "|  7              |"}, {1, "|  8              |"},
    {1, "|  9              |"}, {1, "|  10             |"}, {0, "[~~~~~~~~~~~~~~~~~]"},
    {0, nullptr},
};
// Narrower and shorter than kTwelveRows, so centring it afresh would give clearly different
// offsets.
SMenuItem kShortRows[] = {{0, "{~}"}, {1, "|x|"}, {0, "[~]"}, {0, nullptr}};

// The glyphs are shown in turn, and the zero ends the sequence.
const unsigned char kCursor4[] = {128, 129, 130, 131, 0};

// Leaves the offsets untouched, so the menu centres itself unless the test sets them. A sound of
// (unsigned)-1 means no move sound.
void SetUpMenu(CMenu& m, SMenuItem* items, const unsigned char* cursor, unsigned int sound) {
    m.setItems(items);
    m.setMenuCursor(cursor);
    m.setSoundMove(sound);
    m.setClrBack(vxColor(10, 40, 150));
}

std::vector<SKeyAt> Press(SDLKey key, unsigned down, unsigned up) {
    return {{down, key, true}, {up, key, false}};
}

// Joins the parts as given without sorting, so they must be passed in time order.
std::vector<SKeyAt> Join(std::initializer_list<std::vector<SKeyAt>> parts) {
    std::vector<SKeyAt> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST_F(MenuTest, KeysMoveTheCursorAndPickARow) {
    struct SCase {
        const char* name;
        SMenuItem* items;
        std::vector<SKeyAt> keys;
        int result;
        int sounds;
        unsigned closedAt;   // release of the key that ends the menu
    };
    // A move happens on the press, not while the key is held: Down held from 50 to 1050 ms still
    // gives row 2 and one sound. Enter and Escape act on release, and with both down Escape wins,
    // the menu staying open until the later release at 600 ms. A move that would land on the same
    // row makes no sound.
    const SCase cases[] = {
        {"enter picks the first choice", kFiveRows, Press(SDLK_RETURN, 50, 100), 1, 0, 100},
        {"down moves one row", kFiveRows,
         Join({Press(SDLK_DOWN, 50, 80), Press(SDLK_RETURN, 200, 300)}), 2, 1, 300},
        {"down held for a second moves one row", kFiveRows,
         Join({Press(SDLK_DOWN, 50, 1050), Press(SDLK_RETURN, 1100, 1150)}), 2, 1, 1150},
        {"two presses move two rows", kFiveRows,
         Join({Press(SDLK_DOWN, 50, 80), Press(SDLK_DOWN, 150, 180), Press(SDLK_RETURN, 300, 350)}),
         3, 2, 350},
        {"up on the first choice wraps to the last", kFiveRows,
         Join({Press(SDLK_UP, 50, 80), Press(SDLK_RETURN, 200, 250)}), 3, 1, 250},
        {"down on the last choice wraps to the first", kFiveRows,
         Join({Press(SDLK_END, 50, 80), Press(SDLK_DOWN, 150, 180), Press(SDLK_RETURN, 300, 350)}),
         1, 2, 350},
        {"end held plays one sound", kFiveRows,
         Join({Press(SDLK_END, 50, 550), Press(SDLK_RETURN, 600, 650)}), 3, 1, 650},
        {"home goes back to the first choice", kFiveRows,
         Join({Press(SDLK_DOWN, 50, 80), Press(SDLK_DOWN, 150, 180), Press(SDLK_HOME, 250, 280),
               Press(SDLK_RETURN, 400, 450)}),
         1, 3, 450},
        {"home on the first choice is silent", kFiveRows,
         Join({Press(SDLK_HOME, 50, 300), Press(SDLK_RETURN, 400, 450)}), 1, 0, 450},
        {"escape gives -1 once released", kFiveRows,
         Join({Press(SDLK_DOWN, 50, 80), Press(SDLK_ESCAPE, 150, 700)}), -1, 1, 700},
        {"enter and escape together give -1", kFiveRows,
         {{50, SDLK_RETURN, true}, {50, SDLK_ESCAPE, true}, {100, SDLK_RETURN, false},
          {600, SDLK_ESCAPE, false}},
         -1, 0, 600},
        {"escape held on entry is waited out", kFiveRows,
         Join({Press(SDLK_ESCAPE, 0, 300), Press(SDLK_RETURN, 400, 450)}), 1, 0, 450},
        {"a single choice never moves", kThreeRows,
         Join({Press(SDLK_UP, 50, 80), Press(SDLK_DOWN, 150, 180), Press(SDLK_HOME, 250, 280),
               Press(SDLK_END, 350, 380), Press(SDLK_RETURN, 500, 550)}),
         1, 0, 550},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new menu for each case, so the cursor starts on the first choice whatever the case
        // before did.
        CMenu menu("test:keys");
        SetUpMenu(menu, c.items, kCursor4, (unsigned)s_nSound);
        Reset(c.keys);
        EXPECT_EQ(Run(menu), c.result);
        EXPECT_EQ(g_nSounds, c.sounds);
        EXPECT_GE(Elapsed(), c.closedAt) << "returned before the key was let go";
        // The 2 ms of slack allow for the menu noticing the release on a later poll.
        EXPECT_LE(Elapsed(), c.closedAt + 2) << "should return as soon as the key is up";
    }
}

// A quit closes a menu at once, as Escape would, without waiting for held keys to be let
// go (the key-ups come later here, so a menu that waits is seen to).
TEST_F(MenuTest, AQuitClosesTheMenuAtOnce) {
    struct SCase {
        const char* name;
        std::vector<SKeyAt> keys;
    };
    const SCase cases[] = {
        {"enter held", Press(SDLK_RETURN, 0, 5000)},
        {"escape held on entry", Press(SDLK_ESCAPE, 0, 5000)},
        {"down held", Press(SDLK_DOWN, 0, 5000)},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CMenu menu("test:quit");
        SetUpMenu(menu, kFiveRows, kCursor4, (unsigned)s_nSound);
        Reset(c.keys);
        brektest::PushQuit();
        EXPECT_EQ(Run(menu), -1);
        // The first key-up is due at 5000 ms, so a menu that waited for it would overshoot this
        // limit by far.
        EXPECT_LE(Elapsed(), 20u);
        // The quit and any queued events must not reach the next case or the next test.
        vxiForgetQuit();
        brektest::DrainEvents();
    }
}

TEST_F(MenuTest, WithoutAMoveSoundNothingPlays) {
    CMenu menu("test:silent");
    SetUpMenu(menu, kFiveRows, kCursor4, (unsigned)-1);
    EXPECT_EQ(menu.getSoundMove(), (unsigned)-1);
    Reset(Join({Press(SDLK_DOWN, 50, 80), Press(SDLK_RETURN, 200, 250)}));
    // Result 2 proves that the cursor did move, so the zero sound count below is not due to a lost
    // key press.
    EXPECT_EQ(Run(menu), 2);
    EXPECT_EQ(g_nSounds, 0);
}

// The held-key flags belong to the engine, not to one menu or one run.
TEST_F(MenuTest, DownHeldAcrossTwoMenusMovesOnlyInTheFirst) {
    CMenu first("test:first"), second("test:second");
    SetUpMenu(first, kFiveRows, kCursor4, (unsigned)s_nSound);
    SetUpMenu(second, kFiveRows, kCursor4, (unsigned)s_nSound);

    // Down has no release in this script, so it is still held when Enter closes the first menu.
    Reset({{50, SDLK_DOWN, true}, {100, SDLK_RETURN, true}, {150, SDLK_RETURN, false}});
    EXPECT_EQ(Run(first), 2);
    ASSERT_TRUE(vxiKeyDown(VXKEY_DOWN));

    // Down is still held when the next menu opens; only its release and a new press count.
    g_keys = {{200, SDLK_DOWN, false}, {300, SDLK_RETURN, true}, {350, SDLK_RETURN, false}};
    // The script is replaced by hand because Reset() would restart the clock and clear the input
    // that this test carries over. Times therefore go on from the first run, which ended at about
    // 150 ms.
    g_nNextKey = 0;
    // The held Down does not count as a press here, so Enter picks the first choice.
    EXPECT_EQ(Run(second), 1);

    Reset(Join({Press(SDLK_DOWN, 50, 80), Press(SDLK_RETURN, 200, 250)}));
    EXPECT_EQ(Run(second), 2);
}

TEST_F(MenuTest, CentringIsComputedOnceAndKeptBetweenRuns) {
    CMenu menu("test:centre");
    SetUpMenu(menu, kTwelveRows, kCursor4, (unsigned)-1);
    // -1 stands for "not worked out yet"; the first run fills in all three values.
    EXPECT_EQ(menu.getXOffset(), -1);
    EXPECT_EQ(menu.getYOffset(), -1);
    EXPECT_EQ(menu.getSize(), -1);

    Reset(Press(SDLK_ESCAPE, 50, 60), {{20, 96, 56, -1, false}});
    EXPECT_EQ(Run(menu), -1);
    // The screen is 40 by 25 cells. Nineteen columns give x = (20 - 19 / 2) * 8 = 88 and twelve
    // rows give y = (12 - 12 / 2) * 8 = 48, with integer division.
    EXPECT_EQ(menu.getXOffset(), 88);
    EXPECT_EQ(menu.getYOffset(), 48);
    EXPECT_EQ(menu.getSize(), 12);
    EXPECT_NE(g_samples[0].glyph, -1) << "cursor in the second cell of row 1";

    // Each row is a band of the background colour as wide as its text.
    EXPECT_TRUE(Near(PixelAt(88, 48), 10, 40, 150));
    EXPECT_TRUE(Near(PixelAt(88 + 19 * 8 - 1, 48 + 11 * 8 + 7), 10, 40, 150));
    // One pixel to the left of, to the right of and below the band must still be black.
    EXPECT_TRUE(Near(PixelAt(87, 48), 0, 0, 0));
    EXPECT_TRUE(Near(PixelAt(88 + 19 * 8, 48), 0, 0, 0));
    EXPECT_TRUE(Near(PixelAt(88, 48 + 12 * 8), 0, 0, 0));

    // New, shorter rows: the stored offsets still apply.
    menu.setItems(kShortRows);
    // Re-centring three rows of three characters would give (152, 88) and put the cursor one cell
    // further in, at (160, 96); the second sample watches that spot.
    Reset(Press(SDLK_ESCAPE, 50, 60), {{20, 96, 56, -1, false}, {20, 160, 96, -1, false}});
    EXPECT_EQ(Run(menu), -1);
    EXPECT_EQ(menu.getXOffset(), 88);
    EXPECT_EQ(menu.getYOffset(), 48);
    // Unlike the offsets, the row count follows the new items.
    EXPECT_EQ(menu.getSize(), 3);
    EXPECT_NE(g_samples[0].glyph, -1);
    EXPECT_EQ(g_samples[1].glyph, -1) << "no cursor where re-centring would have put it";
    EXPECT_TRUE(Near(PixelAt(88 + 3 * 8 - 1, 48), 10, 40, 150));
    EXPECT_TRUE(Near(PixelAt(88 + 3 * 8, 48), 0, 0, 0));

    // Offsets given by the owner are used as they are.
    CMenu fixed("test:fixed");
    SetUpMenu(fixed, kThreeRows, kCursor4, (unsigned)-1);
    fixed.setXOffset(200);
    fixed.setYOffset(128);
    // The cursor sits one cell right of and one row below the given corner: (200 + 8, 128 + 8).
    Reset(Press(SDLK_ESCAPE, 50, 60), {{20, 208, 136, -1, false}});
    Run(fixed);
    EXPECT_EQ(fixed.getXOffset(), 200);
    EXPECT_EQ(fixed.getYOffset(), 128);
    EXPECT_NE(g_samples[0].glyph, -1);
}

TEST_F(MenuTest, CursorGlyphAdvancesEveryTenthOfASecond) {
    const unsigned char one[] = {161, 0};
    const unsigned char two[] = {161, 162, 0};
    struct SCase {
        const char* name;
        const unsigned char* cursor;
        std::vector<int> seen;   // at 50, 150, ... 550 ms
    } cases[] = {
        // The first glyph is drawn at the start and replaced by the second at once.
        {"four glyphs", kCursor4, {129, 130, 131, 128, 129, 130}},
        {"one glyph", one, {161, 161, 161, 161, 161, 161}},
        {"two glyphs", two, {162, 161, 162, 161, 162, 161}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CMenu menu("test:cursor");
        SetUpMenu(menu, kFiveRows, c.cursor, (unsigned)-1);
        std::vector<SSample> samples;
        // Samples fall midway between glyph changes, so a millisecond of drift cannot alter them.
        // The cell is the first choice's cursor, one column and one row in from (144, 80). Escape
        // comes at 600 ms, after the last sample.
        for (unsigned t = 50; t <= 550; t += 100) samples.push_back({t, 152, 88, -1, false});
        Reset(Press(SDLK_ESCAPE, 600, 620), samples);
        EXPECT_EQ(Run(menu), -1);
        std::vector<int> seen;
        for (const SSample& s : g_samples) seen.push_back(s.glyph);
        EXPECT_EQ(seen, c.seen);
    }
}

TEST_F(MenuTest, MovingErasesTheOldCursorCell) {
    CMenu menu("test:erase");
    SetUpMenu(menu, kFiveRows, kCursor4, (unsigned)-1);
    // Five rows of five characters: x = (20 - 2) * 8, y = (12 - 2) * 8.
    Reset(Join({Press(SDLK_DOWN, 100, 120), Press(SDLK_ESCAPE, 300, 320)}),
          {{50, 152, 88, -1, false}, {200, 152, 88, -1, false}, {200, 152, 96, -1, false}});
    EXPECT_EQ(Run(menu), -1);
    // Before the move the cursor is in the first choice's cell; after it, that cell is empty and
    // the one 8 pixels lower is filled.
    EXPECT_NE(g_samples[0].glyph, -1);
    EXPECT_EQ(g_samples[1].glyph, -1);
    EXPECT_NE(g_samples[2].glyph, -1);
    EXPECT_TRUE(Near(PixelAt(152, 88), 10, 40, 150)) << "the old cell shows the band again";
}

TEST_F(MenuTest, AMenuWithoutChoicesReturnsAtOnce) {
    SMenuItem frameOnly[] = {{0, "{~}"}, {0, "[~]"}, {0, nullptr}};
    CMenu menu("test:empty");
    SetUpMenu(menu, frameOnly, kCursor4, (unsigned)-1);
    Reset({});
    EXPECT_EQ(Run(menu), -1);
    // No time has passed, so the menu gave up before its first sleep instead of waiting for a key.
    EXPECT_EQ(Elapsed(), 0u);
    CMenu noItems("test:none");
    EXPECT_EQ(do_menu(&noItems), -1);
}

// --- the mission menu ---

class MissionMenuTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        // Only the pointers are set aside; clearing the list frees no mission, so TearDown can put
        // the same ones back.
        saved_ = g_apMissions;
        savedCur_ = g_pCurMission;
        g_apMissions.clear();
    }
    void TearDown() override {
        // Frees the missions the test added, which the list owns by now. The current mission may
        // be one of them, so it has to be set back as well.
        for (CMission* m : g_apMissions) delete m;
        g_apMissions = saved_;
        SetCurrentMission(savedCur_);
    }
    // Needs n of at least 1, because the first mission is made current and front() must not be
    // called on an empty list.
    void AddMissions(int n) {
        for (int i = 0; i < n; ++i) {
            CMission* m = new CMission();
            m->SetName(("Mission " + std::to_string(i)).c_str());
            g_apMissions.push_back(m);
        }
        SetCurrentMission(g_apMissions.front());
    }
    std::vector<CMission*> saved_;
    CMission* savedCur_ = nullptr;
};

TEST_F(MissionMenuTest, RowTextsAreCutOrPaddedToOneWidth) {
    CMission named, longName, unnamed;
    named.SetName("Alpha");
    longName.SetName("A mission whose name is far too long to fit");
    struct SCase {
        const CMission* mission;
        const char* text;
    } cases[] = {
        {&named, "|  Alpha                           |"},
        {&longName, "|  A mission whose name is far too |"},
        {&unnamed, "|  (unnamed mission)               |"},
        {nullptr, "|  (unnamed mission)               |"},
    };
    // Each row is "|", two spaces, 32 characters of name and "|", 36 in all. The long name is cut
    // after the space that follows "too", and a null mission reads the same as one without a name.
    for (const SCase& c : cases) {
        char buf[128];
        MissionMenuRowText(c.mission, buf, sizeof buf);
        EXPECT_STREQ(buf, c.text);
        EXPECT_EQ(strlen(buf), 36u);
    }
    // Eight bytes hold seven characters and the terminator, so the text is cut to the buffer and
    // still ends properly.
    char tiny[8];
    MissionMenuRowText(&named, tiny, sizeof tiny);
    EXPECT_STREQ(tiny, "|  Alph");
}

TEST_F(MissionMenuTest, ChoosingARowMakesThatMissionCurrent) {
    AddMissions(3);
    // Five rows: y = (12 - 2) * 8 = 80, x = (20 - 18) * 8 = 16; the cursor is at (24, 88).
    Reset(Join({Press(SDLK_DOWN, 50, 80), Press(SDLK_DOWN, 150, 180), Press(SDLK_RETURN, 300, 350)}),
          {{20, 24, 88, -1, false}});
    SelectMission();
    // Two moves down from the first row reach the third choice, which is index 2 in the list.
    EXPECT_EQ(g_pCurMission, g_apMissions[2]);
    EXPECT_NE(g_samples[0].glyph, -1);
    EXPECT_EQ(g_nSounds, 0) << "the mission menu has no move sound";
    // Every row is 36 characters on the purple band.
    EXPECT_TRUE(Near(PixelAt(16, 80), 129, 0, 129));
    EXPECT_TRUE(Near(PixelAt(16 + 36 * 8 - 1, 80 + 5 * 8 - 1), 129, 0, 129));
    EXPECT_TRUE(Near(PixelAt(16 + 36 * 8, 80), 0, 0, 0));
    EXPECT_TRUE(Near(PixelAt(16, 80 + 5 * 8), 0, 0, 0));
}

TEST_F(MissionMenuTest, EscapeKeepsTheCurrentMission) {
    AddMissions(3);
    // Starts from the second mission, so that falling back to the first one on Escape would be
    // noticed.
    SetCurrentMission(g_apMissions[1]);
    Reset(Join({Press(SDLK_DOWN, 50, 80), Press(SDLK_ESCAPE, 150, 200)}));
    SelectMission();
    EXPECT_EQ(g_pCurMission, g_apMissions[1]);
}

TEST_F(MissionMenuTest, ALongListShowsTheMissionsThatFit) {
    AddMissions(30);
    // 23 missions and two frame rows fill the screen from the top; End picks the 23rd.
    Reset(Join({Press(SDLK_END, 50, 80), Press(SDLK_RETURN, 200, 250)}),
          {{20, 24, 8, -1, false}, {150, 24, 23 * 8, -1, false}});
    SelectMission();
    // The screen has 25 text rows; less two for the frame, 23 missions fit, and the last of them
    // is index 22. Its cursor is on row 23, at y = 184.
    EXPECT_EQ(g_pCurMission, g_apMissions[22]);
    EXPECT_NE(g_samples[0].glyph, -1);
    EXPECT_NE(g_samples[1].glyph, -1);
    EXPECT_TRUE(Near(PixelAt(16, 24 * 8), 129, 0, 129)) << "bottom frame on the last text row";
}

// --- the bevelled box ---

TEST_F(MenuTest, DialogBoxIsRaisedOrSunken) {
    struct SCase {
        bool sunken;
        // The 30x40 box at (10, 20) covers x 10 to 39 and y 20 to 59. Raised, the top and left
        // edges are light (230), the bottom and right dark (80) and the face 170; sunken swaps the
        // edges. The raised corners (39, 20) and (10, 59) belong to the light edges.
        int x, y, grey;
    } cases[] = {
        {false, 10, 20, 230}, {false, 39, 59, 80},  {false, 39, 20, 230}, {false, 10, 59, 230},
        {false, 25, 59, 80},  {false, 39, 40, 80},  {false, 25, 40, 170}, {true, 10, 20, 80},
        {true, 39, 59, 230},  {true, 20, 20, 80},   {true, 10, 40, 80},   {true, 25, 40, 170},
    };
    for (const SCase& c : cases) {
        // Every case draws in the same place, so the previous box has to go first.
        vxgClear(pVisBack);
        CornyDialogEffect(10, 20, 30, 40, c.sunken);
        const vxColor px = PixelAt(c.x, c.y);
        EXPECT_TRUE(Near(px, c.grey, c.grey, c.grey))
            << (c.sunken ? "sunken" : "raised") << " at (" << c.x << "," << c.y << "): " << px.r;
        // Points just left of, right of and below the box stay black, which shows that the edges
        // are drawn inside the given size.
        EXPECT_TRUE(Near(PixelAt(9, 20), 0, 0, 0));
        EXPECT_TRUE(Near(PixelAt(40, 59), 0, 0, 0));
        EXPECT_TRUE(Near(PixelAt(39, 60), 0, 0, 0));
    }
}

}  // namespace
