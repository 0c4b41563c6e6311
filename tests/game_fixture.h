// A whole small game on disk for the game-loop, view and status tests: a mission with
// levels, sprite sets whose sheets paint each sprite in its own colour, a font whose
// glyphs do the same, a game skin, and helpers that run the real loop on the virtual
// clock with key events pushed at chosen moments.
#ifndef GAME_FIXTURE_H
#define GAME_FIXTURE_H

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "bullet.h"
#include "game.h"
#include "gfxfixture.h"
#include "graph.h"
#include "hero.h"
#include "inventory.h"
#include "keys.h"
#include "level.h"
#include "mission.h"
#include "testutil.h"
#include "thing.h"
#include "vxinput.h"
#include "vximage.h"
#include "vxtime.h"

namespace brektest {

// Sprites of set 0.
enum {
    S0_EMPTY = 0,
    S0_EMPTY_SLOT = 1,  // the inventory's empty-slot picture
    S0_WALL = 2,        // solid
    S0_HEROSTART = 3,
    S0_DECOR = 8,       // plain, not solid; 8 + n for columns of a pattern
    S0_ANIMATED = 40,   // animated: frames 40-43
    S0_ANIMATED_LAST = 126,   // animated, frames would run past the set
    S0_THING_A = 100,   // type THING_A_TYPE
    S0_THING_B = 101,   // type THING_B_TYPE
    S0_THING_C = 102    // type THING_C_TYPE
};
// Ids no game class uses; test files register their own classes for them.
enum { THING_A_TYPE = 30, THING_B_TYPE = 33, THING_C_TYPE = 34 };

// Colours that tell where a pixel came from.
inline unsigned int SpriteColour(int nSet, int nSprite) {
    return 0xFF000000u | ((unsigned)(nSprite * 2) << 16) | ((unsigned)(10 + nSet * 40) << 8) | 77u;
}
inline unsigned int GlyphColour(int c) { return 0xFF000000u | ((unsigned)c << 16) | (1u << 8) | 99u; }
inline unsigned int SkinColour(int px, int py) {
    return 0xFF000000u | ((unsigned)(px & 0xFF) << 16) | ((unsigned)(py & 0xFF) << 8) | 150u;
}
const unsigned int BACKDROP_COLOUR = 0xFF0000FAu;

// What one screen pixel shows.
struct SPixel {
    enum EKind { BLACK, SPRITE, GLYPH, SKIN, BACKDROP, OTHER } kind;
    int a;  // sprite set, glyph code
    int b;  // sprite index
    unsigned int rgb;
};

inline SPixel ReadPixel(const vxVisual* vis, int px, int py) {
    Uint8 r, g, b;
    SDL_GetRGB(SurfacePixel(vis, px, py), vis->pSurface->format, &r, &g, &b);
    SPixel out{SPixel::OTHER, -1, -1, (unsigned)(r << 16 | g << 8 | b)};
    if (out.rgb == 0) out.kind = SPixel::BLACK;
    else if (b == 77 && (g - 10) % 40 == 0) out = {SPixel::SPRITE, (g - 10) / 40, r / 2, out.rgb};
    else if (b == 99 && g == 1) out = {SPixel::GLYPH, r, -1, out.rgb};
    else if (b == 150) out.kind = SPixel::SKIN;
    else if (out.rgb == (BACKDROP_COLOUR & 0xFFFFFF)) out.kind = SPixel::BACKDROP;
    return out;
}
inline bool IsSprite(const SPixel& p, int nSet, int nSprite) {
    return p.kind == SPixel::SPRITE && p.a == nSet && p.b == nSprite;
}
inline bool IsGlyph(const SPixel& p, int c) { return p.kind == SPixel::GLYPH && p.a == c; }

// A sheet of 128 sprites, each one square of its own colour.
inline std::string SpriteSheetTga(int nSet) {
    std::string px;
    px.reserve(256 * 128 * 4);
    for (int py = 0; py < 128; ++py)
        for (int qx = 0; qx < 256; ++qx) px += Bgra(SpriteColour(nSet, (py / 16) * 16 + qx / 16));
    return MakeTga(2, 256, 128, 32, 0x28, px);
}

// 256 glyphs of 8 x 8, each filled with its own colour; the space is transparent so a
// text drawn over a restored area shows what lies below its blanks.
inline std::string FontTga() {
    std::string px;
    for (int py = 0; py < 64; ++py)
        for (int qx = 0; qx < 256; ++qx) {
            const int c = (py / 8) * 32 + qx / 8;
            px += Bgra(c == ' ' ? 0u : GlyphColour(c));
        }
    return MakeTga(2, 256, 64, 32, 0x28, px);
}

inline std::string SkinTga() {
    std::string px;
    for (int py = 0; py < 200; ++py)
        for (int qx = 0; qx < 320; ++qx) px += Bgra(SkinColour(qx, py));
    return MakeTga(2, 320, 200, 32, 0x28, px);
}

inline std::string BackdropTga() {
    std::string px;
    for (int i = 0; i < 192 * 160; ++i) px += Bgra(BACKDROP_COLOUR);
    return MakeTga(2, 192, 160, 32, 0x28, px);
}

// Attribute file of a set: per sprite its type and the flags extra.
struct SSpriteAttr {
    int nSprite, nType, nFlags, nExtra0;
};
inline std::string AttributeFile(const std::vector<SSpriteAttr>& attrs) {
    std::string out = "128\n";
    for (int n = 0; n < 128; ++n) {
        int nType = 0, nFlags = 0, nExtra0 = 0;
        for (const SSpriteAttr& a : attrs)
            if (a.nSprite == n) nType = a.nType, nFlags = a.nFlags, nExtra0 = a.nExtra0;
        out += std::to_string(nType) + "\n" + std::to_string(nExtra0) + ",0,0,0," +
               std::to_string(nFlags) + ",0,0,0,0,0,0,0\n0\n";
    }
    return out;
}

// A level in memory, written as the raw 51200-byte file.
struct SLevelFile {
    std::vector<unsigned char> bytes = std::vector<unsigned char>(LEVEL_BYTES, 0);
    void Fg(int cx, int cy, int nSet, int nSprite) {
        bytes[(size_t)(cy * LEVEL_WIDTH + cx) * 4] = (unsigned char)nSet;
        bytes[(size_t)(cy * LEVEL_WIDTH + cx) * 4 + 1] = (unsigned char)nSprite;
    }
    void Bg(int cx, int cy, int nSet, int nSprite) {
        bytes[(size_t)(cy * LEVEL_WIDTH + cx) * 4 + 2] = (unsigned char)nSet;
        bytes[(size_t)(cy * LEVEL_WIDTH + cx) * 4 + 3] = (unsigned char)nSprite;
    }
    void Wall(int cx, int cy) { Fg(cx, cy, 0, S0_WALL); }
    void Save(const std::string& name) const {
        WriteFile("data/" + name, std::string(bytes.begin(), bytes.end()));
    }
};

// The usual test level: a floor under row 20 and the hero starting at (10, 20).
inline SLevelFile StandardLevel() {
    SLevelFile lvl;
    for (int cx = 1; cx < LEVEL_WIDTH - 1; ++cx) lvl.Wall(cx, 21);
    lvl.Fg(10, 20, 0, S0_HEROSTART);
    return lvl;
}

// One hero snapshot per world update.
struct STick {
    unsigned int nMs;
    int x, x_small, y, hero_dir, hero_mode, hero_picoffs;
    int nBullets, nHeroBullets, nThings;
    int nScore, nHealth, nFirepower, nLevel;
    int nMessageCount;
    unsigned int nGeneration;
    int PixelX() const { return (2 * x + x_small) * 8; }
};

// A key event (or with bQuit, a window close, or any other event given) pushed once the
// loop has made `nAfterTick` updates and `nOffsetMs` more milliseconds have passed on the
// virtual clock.
struct SScripted {
    int nAfterTick;
    unsigned int nOffsetMs;
    SDLKey key;
    bool bDown;
    bool bQuit = false;
    SDL_Event event = {};   // pushed instead of the key when it has a type
};

class GameTest : public ::testing::Test {
protected:
    ScratchDir m_dir;  // first: every file of the test lives in a fresh directory
    // The sets the mission names; a test may drop some before SetUp runs.
    std::vector<int> m_anSets = {0, 4, 5};
    int m_nLevels = 3;

    void SetUp() override {
        InitHeadlessVideo();
        if (!pVisMain) {
            ASSERT_TRUE(GraphInit(false, 320, 200));
        }
        mkdir("data", 0755);
        WriteFile("data/font.tga", FontTga());
        WriteFile("data/gameskin.tga", SkinTga());
        WriteFile("data/back.tga", BackdropTga());
        g_pFont8x8->Load("data/font.tga");
        for (int n : {0, 4, 5}) WriteFile("data/set" + std::to_string(n) + ".tga", SpriteSheetTga(n));
        WriteFile("data/set0.dat",
                  AttributeFile({{S0_WALL, 0, SPRITE_FLAG_SOLID, 0},
                                 {S0_HEROSTART, TYPE_HEROSTART, 0, 0},
                                 {S0_ANIMATED, 0, SPRITE_FLAG_ANIMATED, 0},
                                 {S0_ANIMATED_LAST, 0, SPRITE_FLAG_ANIMATED, 0},
                                 {S0_THING_A, THING_A_TYPE, 0, 0},
                                 {S0_THING_B, THING_B_TYPE, 0, 0},
                                 {S0_THING_C, THING_C_TYPE, 0, 0},
                                 // The door keys 1-4 that the health cheat hands out.
                                 {117, TYPE_KEY, 0, 1},
                                 {118, TYPE_KEY, 0, 2},
                                 {119, TYPE_KEY, 0, 3},
                                 {120, TYPE_KEY, 0, 4}}));
        WriteFile("data/set4.dat", AttributeFile({}));
        WriteFile("data/set5.dat", AttributeFile({}));
        for (int i = 0; i < m_nLevels; ++i) StandardLevel().Save("l" + std::to_string(i) + ".lvl");

        GameResetState();
        const int anKeys[NUM_GAMEKEYS] = {SDLK_UP, SDLK_LEFT, SDLK_RIGHT, SDLK_RCTRL, SDLK_BACKSPACE};
        SetGameKeys(anKeys);
        DrainEvents();
        vxiClearBuffer();
        vxiPollBegin();
        GameInitialSetup();
        s_pFixture = this;
    }

    void TearDown() override {
        GameSetTickObserver(nullptr);
        vxTimeSetSleepHook(nullptr);
        vxTimeSetClock(nullptr, nullptr);
        PerGameCleanup();
        GameResetState();
        GameFinalCleanup();
        UnloadMission();
        DrainEvents();
        vxiClearBuffer();
        vxiForgetQuit();
        s_pFixture = nullptr;
    }

    // Writes the mission file (with the given backdrop for level 0) and makes it current.
    void LoadMission(const std::string& szBackdrop = "") {
        std::string mis = "Test mission\nFor the game tests\n~\n";
        for (int i = 0; i < m_nLevels; ++i)
            mis += "l" + std::to_string(i) + ".lvl," + (i == 0 ? szBackdrop : "") + ",a,b\n";
        mis += "~\n";
        for (int n : m_anSets)
            mis += std::to_string(n) + ",set" + std::to_string(n) + ".tga,set" + std::to_string(n) + ".dat\n";
        mis += "~\n";
        WriteFile("data/test.mis", mis);
        UnloadMission();
        m_pMission = new CMission;
        ASSERT_EQ(0, m_pMission->Load("test.mis"));
        SetCurrentMission(m_pMission);
    }

    void UnloadMission() {
        if (g_pCurMission == m_pMission) SetCurrentMission(nullptr);
        delete m_pMission;
        m_pMission = nullptr;
    }

    // Sets up a game and its first level without running the loop.
    void StartLevelOnly() {
        if (!m_pMission) LoadMission();
        PerGameSetup();
        GameDrawSkin();
        PerLevelSetup();
        ASSERT_NE(nullptr, g_pLevel);
    }

    // Plays the real game loop on the virtual clock for nTicks world updates (then the
    // loop is asked to stop), pushing the scripted keys. onTick runs after every update.
    // With bOwnClock the test has installed a clock starting at 1000 ms that calls
    // SleepHook itself.
    int Play(int nTicks, std::vector<SScripted> script = {},
             std::function<void(int)> onTick = nullptr, bool bOwnClock = false) {
        if (!m_pMission) LoadMission();
        m_ticks.clear();
        m_script = std::move(script);
        m_onTick = std::move(onTick);
        m_nStopAfter = nTicks;
        m_nLastTickMs = 1000;
        if (!bOwnClock) vxTimeUseVirtualClock(1000);
        vxTimeSetSleepHook(&GameTest::SleepHook);
        GameSetTickObserver(&GameTest::TickObserver);
        const int nScore = game_startup();
        GameSetTickObserver(nullptr);
        vxTimeSetSleepHook(nullptr);
        return nScore;
    }

    // The snapshot after update n (counting from 1).
    const STick& After(int n) const { return m_ticks.at((size_t)n - 1); }

    static void SleepHook(unsigned int nNowMs) {
        GameTest* t = s_pFixture;
        for (SScripted& e : t->m_script) {
            if (e.nAfterTick < 0) continue;  // already pushed
            const int nDone = (int)t->m_ticks.size();
            if (nDone > e.nAfterTick || (nDone == e.nAfterTick && nNowMs >= t->m_nLastTickMs + e.nOffsetMs)) {
                if (e.bQuit)
                    PushQuit();
                else if (e.event.type != SDL_NOEVENT)
                    SDL_PushEvent(&e.event);
                else
                    PushKey(e.key, e.bDown);
                e.nAfterTick = -1;
            }
        }
    }

    static void TickObserver() {
        GameTest* t = s_pFixture;
        STick s;
        s.nMs = vxTimeGetTicks();
        s.x = x;
        s.x_small = x_small;
        s.y = y;
        s.hero_dir = hero_dir;
        s.hero_mode = hero_mode;
        s.hero_picoffs = hero_picoffs;
        s.nBullets = (int)g_apBullets.size();
        s.nHeroBullets = CountHeroBullets();
        s.nThings = (int)g_apThings.size();
        s.nScore = g_nScore;
        s.nHealth = g_nHealth;
        s.nFirepower = g_nFirepower;
        s.nLevel = g_nLevel;
        s.nMessageCount = g_nGameMessageCount;
        s.nGeneration = GameLevelGeneration();
        t->m_ticks.push_back(s);
        t->m_nLastTickMs = s.nMs;
        if (t->m_onTick) t->m_onTick((int)t->m_ticks.size());
        if ((int)t->m_ticks.size() >= t->m_nStopAfter) GameRequestStop();
    }

    // Things of one type in the list.
    static int CountThings(int nType) {
        int n = 0;
        for (const CThing* p : g_apThings) n += p->GetTypeID() == nType;
        return n;
    }

    CMission* m_pMission = nullptr;
    std::vector<STick> m_ticks;
    std::vector<SScripted> m_script;
    std::function<void(int)> m_onTick;
    int m_nStopAfter = 0;
    unsigned int m_nLastTickMs = 0;
    static GameTest* s_pFixture;
};

inline GameTest* GameTest::s_pFixture = nullptr;

// A press and release of one key, both between update n and update n + 1.
inline std::vector<SScripted> Tap(int nAfterTick, SDLKey key) {
    return {{nAfterTick, 5, key, true}, {nAfterTick, 20, key, false}};
}

// Escape after update 3 opens the in-game menu; then nDowns taps of Down and Enter, or
// Escape when nDowns is negative.
inline std::vector<SScripted> InGameMenuChoice(int nDowns) {
    std::vector<SScripted> script = Tap(3, SDLK_ESCAPE);
    unsigned int t = 100;
    for (int i = 0; i < nDowns; ++i, t += 60) {
        script.push_back({3, t, SDLK_DOWN, true});
        script.push_back({3, t + 30, SDLK_DOWN, false});
    }
    const SDLKey close = nDowns < 0 ? SDLK_ESCAPE : SDLK_RETURN;
    script.push_back({3, t, close, true});
    script.push_back({3, t + 30, close, false});
    return script;
}

// "type set:sprite" of every inventory entry, with a '*' for persistent ones.
inline std::string InventoryContents() {
    std::string s;
    for (const SInvItem& item : g_apInventory)
        s += std::to_string(item.pThing->GetTypeID()) + " " + std::to_string(item.pThing->m_nSpriteSet) +
             ":" + std::to_string(item.pThing->m_nSprite) + (item.bPersistent ? "*" : "") + ";";
    return s;
}

}  // namespace brektest

#endif
