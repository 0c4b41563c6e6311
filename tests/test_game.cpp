// The real game loop on the virtual clock: key handling between ticks, the hero's walk
// and jumps, firing, the debug and cheat keys, the in-game menu and the tick schedule.
#include "game_fixture.h"

#include <algorithm>
#include <csignal>

#include "effects.h"
#include "wallclock.h"

using namespace brektest;

namespace {

// Sleeps a fixed time in its Tick while armed: an update slower than a tick.
class CSlowThing : public CThing {
public:
    int Tick() override {
        if (s_nSlowTicks > 0) {
            --s_nSlowTicks;
            vxTimeAdvance(100);
        }
        if (s_nBusyMs > 0) {
            // Real work that reads the game's clock as it goes.
            const double fUntil = WallClockMs() + s_nBusyMs;
            while (WallClockMs() < fUntil) vxTimeGetTicks();
        }
        return 0;
    }
    static int s_nSlowTicks;
    static int s_nBusyMs;
};
int CSlowThing::s_nSlowTicks = 0;
int CSlowThing::s_nBusyMs = 0;

}  // namespace

REGISTER_THING(THING_C_TYPE, CSlowThing, nullptr)

// ---- Walking -------------------------------------------------------------------------------

struct SWalkCase {
    const char* szName;
    std::vector<SScripted> script;
    int nTicks;
    // Hero pixel x relative to the start and facing, after each update from 1 on.
    std::vector<int> anDx;
    std::vector<int> anDir;
};

void PrintTo(const SWalkCase& c, std::ostream* os) { *os << c.szName; }

class GameWalk : public GameTest, public ::testing::WithParamInterface<SWalkCase> {};

TEST_P(GameWalk, StepsFollowTheKeysTickByTick) {
    const SWalkCase& c = GetParam();
    Play(c.nTicks, c.script);
    ASSERT_EQ((size_t)c.nTicks, m_ticks.size());
    const int nStart = After(1).PixelX();
    for (int n = 1; n <= c.nTicks; ++n) {
        EXPECT_EQ(c.anDx[(size_t)n - 1], After(n).PixelX() - nStart) << "after update " << n;
        EXPECT_EQ(c.anDir[(size_t)n - 1], After(n).hero_dir) << "after update " << n;
    }
}

std::vector<SScripted> HoldRight() {
    // Down after update 3, up 5 ms after update 6: the update that follows the release
    // still sees the flag the last update left set.
    return {{3, 5, SDLK_RIGHT, true}, {6, 5, SDLK_RIGHT, false}};
}

std::vector<SScripted> TapLeftTwice() {
    std::vector<SScripted> s = Tap(3, SDLK_LEFT);
    std::vector<SScripted> t = Tap(6, SDLK_LEFT);
    s.insert(s.end(), t.begin(), t.end());
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, GameWalk,
    ::testing::Values(
        // Press and release both fall between update 3 and 4: one step at update 4.
        SWalkCase{"TapBetweenTicks", Tap(3, SDLK_RIGHT), 6, {0, 0, 0, 8, 8, 8}, {1, 1, 1, 1, 1, 1}},
        // Held: 8 pixels on every update while the flag is set.
        SWalkCase{"Held", HoldRight(), 9, {0, 0, 0, 8, 16, 24, 32, 32, 32}, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
        // Facing right, the first tap of Left only turns; the second steps.
        SWalkCase{"TurnFirst", TapLeftTwice(), 8, {0, 0, 0, 0, 0, 0, -8, -8}, {1, 1, 1, 0, 0, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<SWalkCase>& i) { return std::string(i.param.szName); });

TEST_F(GameTest, JumpTakesOffStraightUpThenMovesSideways) {
    // Jump and Right pressed together after update 3 and held.
    Play(8, {{3, 5, SDLK_RCTRL, true}, {3, 6, SDLK_RIGHT, true}, {4, 5, SDLK_RCTRL, false}});
    EXPECT_EQ(After(3).PixelX(), After(4).PixelX()) << "take-off update";
    EXPECT_EQ(1, After(4).hero_mode);
    EXPECT_EQ(After(4).PixelX() + 8, After(5).PixelX());
    EXPECT_EQ(After(4).y - 1, After(5).y);
}

// ---- Jumping ---------------------------------------------------------------------------------

struct SJumpCase {
    const char* szName;
    int eMode;
    std::vector<int> anY;  // hero row after updates 4, 5, ...
};

void PrintTo(const SJumpCase& c, std::ostream* os) { *os << c.szName; }

class GameJump : public GameTest, public ::testing::WithParamInterface<SJumpCase> {};

TEST_P(GameJump, FollowsItsTableThenFalls) {
    const SJumpCase& c = GetParam();
    const int nTicks = 3 + (int)c.anY.size();
    Play(nTicks, Tap(3, SDLK_RCTRL), [&](int n) {
        if (n == 1) HeroSetJumpMode(c.eMode);
    });
    for (size_t i = 0; i < c.anY.size(); ++i)
        EXPECT_EQ(c.anY[i], After(4 + (int)i).y) << "after update " << 4 + i;
    EXPECT_EQ(0, After(nTicks).hero_mode);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, GameJump,
    ::testing::Values(
        // Take-off, 3 up, 3 hanging, 2 down, one cell of gravity, standing.
        SJumpCase{"Normal", JUMP_NORMAL, {20, 19, 18, 17, 17, 17, 17, 18, 19, 20, 20}},
        SJumpCase{"Boots", JUMP_BOOTS, {20, 19, 18, 17, 16, 16, 16, 16, 17, 18, 19, 20, 20}}),
    [](const ::testing::TestParamInfo<SJumpCase>& i) { return std::string(i.param.szName); });

TEST_F(GameTest, CeilingStopsTheJumpWithDust) {
    SLevelFile lvl = StandardLevel();
    lvl.Wall(10, 18);  // right above the head
    lvl.Save("l0.lvl");
    // Late enough that a puff from the hero's arrival at the level start has gone.
    Play(9, Tap(6, SDLK_RCTRL));
    EXPECT_EQ(1, After(7).hero_mode);
    EXPECT_EQ(0, After(8).hero_mode);
    EXPECT_EQ(20, After(8).y);
    EXPECT_EQ(1, After(8).hero_picoffs);
    EXPECT_EQ(0, After(7).nThings);
    EXPECT_EQ(1, After(8).nThings) << "the dust puff";
}

TEST_F(GameTest, LandingAddsOneDustPuff) {
    int nDustAtLanding = -1, nDustBefore = -1;
    Play(14, Tap(3, SDLK_RCTRL), [&](int n) {
        // The jump ends after update 12, the hero falls in 13 and stands in 14.
        if (n == 13) nDustBefore = CountThings(TYPE_DUST);
        if (n == 14) nDustAtLanding = CountThings(TYPE_DUST);
    });
    EXPECT_EQ(20, After(13).y);
    EXPECT_EQ(0, nDustBefore);
    EXPECT_EQ(1, nDustAtLanding);
}

TEST_F(GameTest, WalkingOffALedgeFallsFromTheSameTick) {
    SLevelFile lvl = StandardLevel();
    for (int cx = 11; cx < 30; ++cx) lvl.Fg(cx, 21, 0, 0);   // a pit right of the start
    for (int cx = 11; cx < 30; ++cx) lvl.Wall(cx, 25);
    lvl.Save("l0.lvl");
    Play(9, {{3, 5, SDLK_RIGHT, true}, {4, 5, SDLK_RIGHT, false}});
    // Update 4 steps to half over the pit (still on the ledge), update 5 steps off it.
    EXPECT_EQ(20, After(4).y);
    EXPECT_EQ(21, After(5).y);
    EXPECT_EQ(22, After(6).y);
    EXPECT_EQ(24, After(8).y);
    EXPECT_EQ(24, After(9).y);
}

// ---- Firing -----------------------------------------------------------------------------------

// Updates in which a shot left: a hero bullet that has not moved yet sits at the firing spot.
std::vector<int> ShotTicks(const std::vector<std::vector<int>>& anBulletXs, int nFireX) {
    std::vector<int> out;
    for (size_t i = 0; i < anBulletXs.size(); ++i)
        for (int bx : anBulletXs[i])
            if (bx == nFireX) out.push_back((int)i + 1);
    return out;
}

struct SFireCase {
    int nFirepower;
    int nMaxInFlight;
};

void PrintTo(const SFireCase& c, std::ostream* os) { *os << "firepower " << c.nFirepower; }

class GameFire : public GameTest, public ::testing::WithParamInterface<SFireCase> {};

TEST_P(GameFire, HeldShootIsLimitedByFirepowerAndDelay) {
    const SFireCase& c = GetParam();
    std::vector<std::vector<int>> anXs;
    int nFireX = 0;
    Play(40, {{2, 5, SDLK_BACKSPACE, true}}, [&](int n) {
        if (n == 1) {
            HeroSetFirepower(c.nFirepower);
            nFireX = HeroBoxLeft() + 16;
        }
        std::vector<int> xs;
        for (const CBullet* b : g_apBullets) xs.push_back(b->m_x);
        anXs.push_back(xs);
    });
    const std::vector<int> shots = ShotTicks(anXs, nFireX);
    ASSERT_GE(shots.size(), 3u);
    EXPECT_EQ(3, shots[0]) << "the first update after the press fires";
    int nMax = 0;
    for (const STick& t : m_ticks) nMax = std::max(nMax, t.nHeroBullets);
    EXPECT_EQ(c.nMaxInFlight, nMax);
    for (size_t i = 1; i < shots.size(); ++i) {
        EXPECT_GE(shots[i] - shots[i - 1], 4) << "never sooner than 4 updates";
        if (c.nFirepower == 1)  // the new shot leaves in the update that removed the old one
            EXPECT_EQ(1, After(shots[i] - 1).nHeroBullets);
        else
            EXPECT_EQ(4, shots[i] - shots[i - 1]);
    }
}

// A bullet leaves the view about 7 updates after it was fired, so a shot every 4
// updates keeps two in flight when firepower allows.
INSTANTIATE_TEST_SUITE_P(Firepower, GameFire,
                         ::testing::Values(SFireCase{1, 1}, SFireCase{5, 2}, SFireCase{2, 2}),
                         [](const ::testing::TestParamInfo<SFireCase>& i) {
                             return "Firepower" + std::to_string(i.param.nFirepower);
                         });

TEST_F(GameTest, BulletAtAWallExplodesInTheTickItIsFired) {
    SLevelFile lvl = StandardLevel();
    lvl.Wall(11, 19);  // the cell the shot starts in
    lvl.Save("l0.lvl");
    int nExplosions = -1;
    Play(4, {{2, 5, SDLK_BACKSPACE, true}, {2, 10, SDLK_BACKSPACE, false}}, [&](int n) {
        if (n != 3) return;
        nExplosions = 0;
        for (CThing* p : g_apThings) nExplosions += dynamic_cast<CExplosion*>(p) != nullptr;
    });
    EXPECT_EQ(0, After(3).nBullets);
    EXPECT_EQ(1, nExplosions);
}

// ---- Debug and cheat keys -------------------------------------------------------------------

struct SKeyCase {
    const char* szName;
    std::vector<SScripted> script;
    int nHealthLost;
    bool bDebugOn;
};

void PrintTo(const SKeyCase& c, std::ostream* os) { *os << c.szName; }

class GameDebugKeys : public GameTest, public ::testing::WithParamInterface<SKeyCase> {};

TEST_P(GameDebugKeys, ActOncePerPress) {
    const SKeyCase& c = GetParam();
    Play(14, c.script);
    EXPECT_EQ(10 - c.nHealthLost, After(14).nHealth);
    EXPECT_EQ(c.bDebugOn, bShowDebugInfo);
}

std::vector<SScripted> Join(std::vector<std::vector<SScripted>> parts) {
    std::vector<SScripted> out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    HAndD, GameDebugKeys,
    ::testing::Values(SKeyCase{"HTap", Tap(3, SDLK_h), 1, false},
                      SKeyCase{"HHeld", {{3, 5, SDLK_h, true}, {9, 5, SDLK_h, false}}, 1, false},
                      SKeyCase{"HTwice", Join({Tap(3, SDLK_h), Tap(6, SDLK_h)}), 2, false},
                      SKeyCase{"DTap", Tap(3, SDLK_d), 0, true},
                      SKeyCase{"DHeld", {{3, 5, SDLK_d, true}, {9, 5, SDLK_d, false}}, 0, true},
                      SKeyCase{"DTwice", Join({Tap(3, SDLK_d), Tap(6, SDLK_d)}), 0, false}),
    [](const ::testing::TestParamInfo<SKeyCase>& i) { return std::string(i.param.szName); });

std::vector<SScripted> Cheat(int nAfterTick, SDLKey key) {
    return {{nAfterTick, 2, SDLK_BACKSPACE, true}, {nAfterTick, 4, key, true},
            {nAfterTick, 8, key, false}, {nAfterTick, 10, SDLK_BACKSPACE, false}};
}

TEST_F(GameTest, GodModeCheatShowsItsMessageAndIgnoresDeath) {
    std::vector<SScripted> script = Cheat(3, SDLK_g);
    for (int k = 0; k < 10; ++k) {  // ten points of damage, after the message has gone
        std::vector<SScripted> t = Tap(110 + 2 * k, SDLK_h);
        script.insert(script.end(), t.begin(), t.end());
    }
    bool bTextOnLastTick = false, bTextAfter = true;
    Play(132, script, [&](int n) {
        // The message sits on the back buffer until the next view copy covers it.
        if (n == 100) bTextOnLastTick = IsGlyph(ReadPixel(pVisBack, 48, 160), 'C');
        if (n == 101) bTextAfter = IsGlyph(ReadPixel(pVisBack, 48, 160), 'C');
    });
    EXPECT_TRUE(g_bGodMode);
    // Set to 96 before update 4: drawn on updates 4 to 100, 97 in all.
    EXPECT_EQ(95, After(4).nMessageCount);
    EXPECT_EQ(0, After(99).nMessageCount);
    EXPECT_EQ(-1, After(100).nMessageCount);
    EXPECT_TRUE(bTextOnLastTick);
    EXPECT_FALSE(bTextAfter);

    EXPECT_EQ(10, After(132).nHealth);
    EXPECT_EQ(After(100).nGeneration, After(132).nGeneration) << "no restart";
    EXPECT_EQ("GODMODE: Death ignored", g_sGameMessage);
}

// Door keys in the inventory, by the id of their sprite.
std::vector<int> InventoryKeyIds() {
    std::vector<int> ids;
    for (int i = 0; i < InvGetSize(); ++i)
        if (InvGetItem(i)->GetTypeID() == TYPE_KEY) ids.push_back(InvGetItem(i)->m_nSprite - 116);
    return ids;
}

TEST_F(GameTest, HealthCheatGivesMissingKeysOnce) {
    const bool bKeys = g_ThingFactory.IsRegistered(TYPE_KEY);
    std::vector<std::vector<int>> aIds;
    // Held across several polls: the cheat acts at each, but adds no second copy.
    std::vector<SScripted> script = Join({Tap(2, SDLK_h), Tap(3, SDLK_h), Cheat(5, SDLK_PAGEDOWN),
                                          {{8, 2, SDLK_BACKSPACE, true}, {8, 4, SDLK_PAGEDOWN, true},
                                           {10, 8, SDLK_PAGEDOWN, false}, {10, 10, SDLK_BACKSPACE, false}}});
    Play(12, script, [&](int n) {
        if (n == 1 && bKeys) {
            CThing* pKey = g_ThingFactory.Allocate(TYPE_KEY);  // key 3 is carried already
            pKey->SetSprite(0, 119);
            pKey->Initialize(0, 119);
            ASSERT_TRUE(InvAdd(pKey));
        }
        aIds.push_back(InventoryKeyIds());
    });
    EXPECT_EQ(8, After(5).nHealth);
    EXPECT_EQ(10, After(6).nHealth);
    EXPECT_EQ(5, After(6).nFirepower);
    EXPECT_EQ("CHEAT: HEALTH+KEYS+FIREPOWER", g_sGameMessage);
    const std::vector<int> want = bKeys ? std::vector<int>{3, 1, 2, 4} : std::vector<int>{};
    EXPECT_EQ(want, aIds[6 - 1]);
    EXPECT_EQ(want, aIds[12 - 1]);
}

TEST_F(GameTest, HealthCheatWithAFullInventoryAddsNothing) {
    int nItems = -1;
    std::vector<int> ids = {-1};
    Play(8, Cheat(4, SDLK_PAGEDOWN), [&](int n) {
        if (n == 1) {
            for (int i = 0; i < INV_MAX_ITEMS; ++i) ASSERT_TRUE(InvAdd(new CThing));
        }
        nItems = InvGetSize();
        ids = InventoryKeyIds();
    });
    EXPECT_EQ(INV_MAX_ITEMS, nItems);
    EXPECT_TRUE(ids.empty());  // the refused keys were deleted again (the leak check sees it)
    EXPECT_EQ(5, After(8).nFirepower);
}

TEST_F(GameTest, BootsCheatAndFixedJumpKeys) {
    // Backspace + Shift + P: boots; P on its own is a jump key, and so is the left Ctrl.
    Play(30, Join({{{3, 1, SDLK_LSHIFT, true}}, Cheat(3, SDLK_p), {{3, 12, SDLK_LSHIFT, false}},
                   Tap(20, SDLK_LCTRL)}));
    EXPECT_EQ(&jumpBoots, pJumpInfo);
    EXPECT_EQ(1, After(4).hero_mode) << "P also jumps";
    EXPECT_EQ(1, After(21).hero_mode) << "left Ctrl jumps";
}

TEST_F(GameTest, BootsCheatLastsTheWholeGame) {
    const std::vector<SScripted> script =
        Join({{{3, 1, SDLK_LSHIFT, true}}, Cheat(3, SDLK_p), {{3, 12, SDLK_LSHIFT, false}}});
    std::vector<const SJumpInfo*> apJump;
    int nItems = -1;
    Play(8, script, [&](int n) {
        if (n == 5) Die();
        if (n == 6) NextLevel();
        apJump.push_back(pJumpInfo);
        nItems = InvGetSize();
    });
    EXPECT_EQ(&jumpBoots, apJump[5 - 1]) << "after a death";
    EXPECT_EQ(&jumpBoots, apJump[8 - 1]) << "after a level start";
    EXPECT_EQ(0, nItems) << "without boots";
}

// Backspace is the default Shoot key and P a jump key: shooting while jumping with P is
// play. A cheat whose two keys can both be playing keys wants a Shift that is not one.
TEST_F(GameTest, ShootingWhileJumpingSwitchesNoCheatOn) {
    struct SCase {
        const char* szName;
        SDLKey shoot, jump;  // the bindings
        SDLKey letter;       // tapped while Backspace is held
        SDLKey shift;        // held with them; SDLK_UNKNOWN none
        bool bCheat;
    };
    const SCase cases[] = {
        {"shoot and jump with P", SDLK_BACKSPACE, SDLK_RCTRL, SDLK_p, SDLK_UNKNOWN, false},
        {"with Shift: the boots", SDLK_BACKSPACE, SDLK_RCTRL, SDLK_p, SDLK_RSHIFT, true},
        {"Shift that is the jump key", SDLK_BACKSPACE, SDLK_LSHIFT, SDLK_p, SDLK_LSHIFT, false},
        {"Backspace not a game key", SDLK_s, SDLK_RCTRL, SDLK_p, SDLK_UNKNOWN, true},
        {"shoot and jump with G", SDLK_BACKSPACE, SDLK_g, SDLK_g, SDLK_UNKNOWN, false},
        {"G as the jump key, with Shift", SDLK_BACKSPACE, SDLK_g, SDLK_g, SDLK_LSHIFT, true},
        {"G not a game key", SDLK_BACKSPACE, SDLK_RCTRL, SDLK_g, SDLK_UNKNOWN, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.szName);
        g_bGodMode = false;
        g_anKeys[GAMEKEY_SHOOT] = c.shoot;
        g_anKeys[GAMEKEY_JUMP] = c.jump;
        std::vector<SScripted> script = Cheat(3, c.letter);
        if (c.shift != SDLK_UNKNOWN) script = Join({{{3, 1, c.shift, true}}, script, {{3, 12, c.shift, false}}});
        Play(12, script);
        const bool bCheat = c.letter == SDLK_p ? pJumpInfo == &jumpBoots : g_bGodMode;
        EXPECT_EQ(c.bCheat, bCheat);
        EXPECT_EQ(c.shoot == SDLK_BACKSPACE ? 1 : 0, After(4).nHeroBullets) << "Backspace shoots";
    }
    g_bGodMode = false;
}

// ---- Menu and other events ------------------------------------------------------------------

struct SMenuCase {
    const char* szName;
    int nDowns;        // Down presses before Enter; -1: leave with Escape
    bool bEnds;        // the game ends after the pass in which the menu ran
};

void PrintTo(const SMenuCase& c, std::ostream* os) { *os << c.szName; }

class GameMenu : public GameTest, public ::testing::WithParamInterface<SMenuCase> {};

TEST_P(GameMenu, EscapeOpensTheMenuAndAbortEndsTheGame) {
    const SMenuCase& c = GetParam();
    std::vector<SScripted> script = InGameMenuChoice(c.nDowns);
    int nScoreSeen = 0;
    const int nScore = Play(10, script, [&](int n) {
        if (n == 2) SetScore(1234);
        nScoreSeen = g_nScore;
    });
    // The pass that ran the menu still makes its update.
    EXPECT_EQ(c.bEnds ? 4u : 10u, m_ticks.size());
    EXPECT_GT(After(4).nMs - After(3).nMs, 90u) << "the game stood still in the menu";
    EXPECT_EQ(nScoreSeen, nScore);
    EXPECT_EQ(1234, nScore);
}

INSTANTIATE_TEST_SUITE_P(Choices, GameMenu,
                         ::testing::Values(SMenuCase{"Continue", 0, false},
                                           SMenuCase{"SaveKeepsPlaying", 1, false},
                                           SMenuCase{"RestoreKeepsPlaying", 2, false},
                                           SMenuCase{"Abort", 3, true},
                                           SMenuCase{"Escape", -1, false}),
                         [](const ::testing::TestParamInfo<SMenuCase>& i) {
                             return std::string(i.param.szName);
                         });

struct SFocusCase {
    const char* szName;
    Uint8 nState;      // what the window lost
    bool bOpens;       // the in-game menu opens
};

void PrintTo(const SFocusCase& c, std::ostream* os) { *os << c.szName; }

class GameFocus : public GameTest, public ::testing::WithParamInterface<SFocusCase> {};

// The focus stays lost after the menu closes: only the loss itself opens the menu.
TEST_P(GameFocus, LosingInputFocusOpensTheMenuOnce) {
    const SFocusCase& c = GetParam();
    std::vector<SScripted> script;
    if (c.bOpens) script = {{3, 100, SDLK_ESCAPE, true}, {3, 130, SDLK_ESCAPE, false}};
    Play(10, script, [&](int n) {
        if (n != 3) return;
        SDL_Event e;
        SDL_memset(&e, 0, sizeof e);
        e.type = SDL_ACTIVEEVENT;
        e.active.gain = 0;
        e.active.state = c.nState;
        SDL_PushEvent(&e);
    });
    EXPECT_EQ(10u, m_ticks.size());
    const unsigned int nGap = After(4).nMs - After(3).nMs;
    if (c.bOpens) {
        EXPECT_GT(nGap, 90u) << "the game went on without the window";
    } else {
        EXPECT_LT(nGap, 60u) << "the game stopped for the mouse leaving";
    }
    for (int n = 5; n <= 10; ++n) EXPECT_LT(After(n).nMs - After(n - 1).nMs, 60u) << n;
}

INSTANTIATE_TEST_SUITE_P(Losses, GameFocus,
                         ::testing::Values(SFocusCase{"InputFocus", SDL_APPINPUTFOCUS, true},
                                           SFocusCase{"Iconified", SDL_APPACTIVE | SDL_APPINPUTFOCUS, true},
                                           SFocusCase{"MouseOnly", SDL_APPMOUSEFOCUS, false}),
                         [](const ::testing::TestParamInfo<SFocusCase>& i) {
                             return std::string(i.param.szName);
                         });

// Alt+Enter through SDL's own queue while playing: the window goes full screen and back
// at the next update and the game never stands still for it.
TEST_F(GameTest, AltEnterSwitchesFullScreenWithoutStoppingTheGame) {
    vxiInit(pVisMain, 14);
    const bool bWindowed = !pVisMain->bFullscreen;
    std::vector<bool> abFull;
    Play(8, {}, [&](int n) {
        abFull.push_back(pVisMain->bFullscreen);
        if (n == 2 || n == 5)
            for (SDL_Event e : brektest::AltEnterEvents()) SDL_PushEvent(&e);
    });
    ASSERT_EQ(8u, abFull.size());
    const std::vector<bool> abWant = {!bWindowed, !bWindowed, bWindowed, bWindowed, bWindowed,
                                      !bWindowed, !bWindowed, !bWindowed};
    EXPECT_EQ(abWant, abFull);
    for (int n = 2; n <= 8; ++n) EXPECT_LT(After(n).nMs - After(n - 1).nMs, 60u) << n;
}

// The pad through SDL's own queue: the d-pad walks while it is held, the first button
// jumps, and Start opens the in-game menu as Escape does and closes it again.
TEST_F(GameTest, TheGamepadWalksJumpsAndOpensTheMenu) {
    auto Pad = [](int nAfterTick, unsigned int nOffsetMs, SDL_Event e) {
        return SScripted{nAfterTick, nOffsetMs, SDLK_UNKNOWN, false, false, e};
    };
    const std::vector<SScripted> script = {
        Pad(2, 10, brektest::PadHat(SDL_HAT_RIGHT)),
        Pad(6, 10, brektest::PadHat(SDL_HAT_CENTERED)),
        Pad(8, 10, brektest::PadButton(0, true)),
        Pad(9, 10, brektest::PadButton(0, false)),
        Pad(12, 10, brektest::PadButton(VXPAD_START_BUTTON, true)),
        Pad(12, 40, brektest::PadButton(VXPAD_START_BUTTON, false)),
        Pad(12, 100, brektest::PadButton(VXPAD_START_BUTTON, true)),
        Pad(12, 130, brektest::PadButton(VXPAD_START_BUTTON, false)),
    };
    // Keys of the player's own, so only the game's bindings can make the pad walk.
    g_anKeys[GAMEKEY_LEFT] = SDLK_a;
    g_anKeys[GAMEKEY_RIGHT] = SDLK_d;
    Play(16, script);
    ASSERT_EQ(16u, m_ticks.size());
    EXPECT_GT(After(6).PixelX(), After(2).PixelX()) << "the d-pad walks right";
    EXPECT_EQ(After(8).PixelX(), After(16).PixelX()) << "and stops when let go";
    int nTop = After(8).y;
    for (int n = 9; n <= 12; ++n) nTop = std::min(nTop, After(n).y);
    EXPECT_LT(nTop, After(8).y) << "the first button jumps";
    EXPECT_GT(After(13).nMs - After(12).nMs, 90u) << "Start stopped the game in its menu";
    for (int n = 14; n <= 16; ++n) EXPECT_LT(After(n).nMs - After(n - 1).nMs, 60u) << n;
}

TEST_F(GameTest, OtherEventsDoNotDisturbTheLoop) {
    Play(8, {}, [](int n) {
        if (n != 3) return;
        SDL_Event e;
        SDL_memset(&e, 0, sizeof e);
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        SDL_PushEvent(&e);
        e.type = SDL_ACTIVEEVENT;
        SDL_PushEvent(&e);
    });
    EXPECT_EQ(8u, m_ticks.size());
    EXPECT_EQ(After(3).PixelX(), After(8).PixelX());
    EXPECT_EQ(After(3).y, After(8).y);
}

// A quit ends the game as Abort does, also from the in-game menu: the pass it came in
// still makes its update, at once, and the game's score is handed back.
TEST_F(GameTest, AQuitEndsTheGameAsAbortDoes) {
    vxiCatchQuitSignals();
    const SScripted quitAt200 = {3, 200, SDLK_UNKNOWN, false, true};
    struct SCase {
        const char* szName;
        std::vector<SScripted> script;
        int nSignal;        // raised after update 3 instead of a pushed quit
    } const cases[] = {
        {"window closed while playing", {{3, 10, SDLK_UNKNOWN, false, true}}, 0},
        {"window closed in the in-game menu", Join({Tap(3, SDLK_ESCAPE), {quitAt200}}), 0},
        {"SIGTERM while playing", {}, SIGTERM},
        {"SIGHUP while playing", {}, SIGHUP},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.szName);
        const int nSignal = c.nSignal;
        const int nScore = Play(40, c.script, [nSignal](int n) {
            if (n == 2) SetScore(1234);
            if (n == 3 && nSignal) raise(nSignal);
        });
        EXPECT_EQ(4u, m_ticks.size());
        EXPECT_LT(After(4).nMs - After(3).nMs, c.script.size() > 1 ? 300u : 55u)
            << "the last update came without waiting for its time";
        EXPECT_EQ(1234, nScore);
        EXPECT_FALSE(g_bGameRunning);
        EXPECT_TRUE(vxiQuitRequested());
        vxiForgetQuit();
    }
}

// ---- Timing ---------------------------------------------------------------------------------

TEST_F(GameTest, TicksComeEighteenTimesASecond) {
    Play(37);
    // 36 intervals of 1/18 s: two seconds, within a millisecond of rounding per tick.
    const unsigned int nSpan = After(37).nMs - After(1).nMs;
    EXPECT_NEAR(2000.0, (double)nSpan, 2.0);
    for (int n = 2; n <= 37; ++n) {
        const unsigned int d = After(n).nMs - After(n - 1).nMs;
        EXPECT_TRUE(d == 55 || d == 56) << "interval before update " << n << ": " << d;
    }
    // The frame-rate strip shows about 18 frames a second.
    const SPixel tens = ReadPixel(pVisBack, 0, 0), point = ReadPixel(pVisBack, 16, 0);
    EXPECT_TRUE(IsGlyph(tens, '1'));
    EXPECT_TRUE(IsGlyph(point, '.'));
}

// The strip is drawn again only when its text changes, so a screen painted over (the skin,
// as after the in-game menu) must bring it back even when the rate reads the same.
TEST_F(GameTest, TheFrameRateStripComesBackAfterTheScreenIsPaintedOver) {
    std::vector<bool> abShown;
    Play(60, {}, [&](int n) {
        const SPixel first = ReadPixel(pVisBack, 0, 0);
        abShown.push_back(first.kind == SPixel::GLYPH && first.a >= '0' && first.a <= '9');
        if (n == 40 || n == 50) GameDrawSkin();
    });
    ASSERT_EQ(60u, abShown.size());
    for (int n = 2; n <= 60; ++n) EXPECT_TRUE(abShown[n - 1]) << "after update " << n;
}

// A clock whose wait ends at the time asked or as soon as input is queued, the way the
// game's own clock waits, moving virtual time on by what it waited.
unsigned int g_uWaitingNow = 0;
int g_nWaits = 0;
unsigned int WaitingTicks() { return g_uWaitingNow; }
void WaitingDelay(unsigned int ms) { g_uWaitingNow += ms; }
void (*g_pfnWaitingHook)(unsigned int) = nullptr;
void WaitingWait(unsigned int ms, unsigned int) {
    ++g_nWaits;
    for (unsigned int i = 0; i < ms; ++i) {
        ++g_uWaitingNow;
        g_pfnWaitingHook(g_uWaitingNow);
        SDL_Event event;
        SDL_PumpEvents();
        if (SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_ALLEVENTS) > 0) return;
    }
}

TEST_F(GameTest, WaitingForInputKeepsTheTicksAndTheTapsOfMillisecondPolls) {
    // Right tapped within one tick, then held; a jump tapped between two ticks.
    const std::vector<SScripted> script = {{5, 10, SDLK_RIGHT, true}, {5, 30, SDLK_RIGHT, false},
                                           {12, 3, SDLK_RIGHT, true}, {20, 7, SDLK_RCTRL, true},
                                           {20, 9, SDLK_RCTRL, false}, {30, 1, SDLK_RIGHT, false}};
    Play(40, script);
    const std::vector<STick> polled = m_ticks;

    g_uWaitingNow = 1000;
    g_nWaits = 0;
    g_pfnWaitingHook = &GameTest::SleepHook;
    vxTimeSetClock(WaitingTicks, WaitingDelay, WaitingWait);
    Play(40, script, nullptr, true);
    ASSERT_EQ(polled.size(), m_ticks.size());
    for (size_t i = 0; i < polled.size(); ++i) {
        EXPECT_EQ(polled[i].nMs, m_ticks[i].nMs) << "update " << i + 1 << " at the same time";
        EXPECT_EQ(polled[i].PixelX(), m_ticks[i].PixelX()) << "update " << i + 1;
        EXPECT_EQ(polled[i].y, m_ticks[i].y) << "update " << i + 1;
    }
    EXPECT_NE(After(5).PixelX(), After(6).PixelX()) << "the tap moved the hero";
    // One wait per tick, and one more for each key: not one per millisecond.
    EXPECT_GE(g_nWaits, 40);
    EXPECT_LE(g_nWaits, 40 + 2 * (int)script.size());
}

TEST_F(GameTest, SlowUpdatesSlowTheGameWithoutSkippingTicks) {
    SLevelFile lvl = StandardLevel();
    lvl.Fg(5, 20, 0, S0_THING_C);
    lvl.Save("l0.lvl");
    CSlowThing::s_nSlowTicks = 0;
    std::vector<float> afLast;
    Play(140, {{1, 5, SDLK_RIGHT, true}}, [&](int n) {
        if (n == 3) CSlowThing::s_nSlowTicks = 10;  // updates 4 to 13 each take 100 ms
        afLast.push_back(afTimeTaken.back());
    });
    for (int n = 4; n <= 13; ++n) EXPECT_NEAR(100.0f, afLast[(size_t)n - 1], 0.5f) << n;
    for (int n = 5; n <= 14; ++n) {
        // Behind schedule: the next update is taken after a single poll.
        const unsigned int d = After(n).nMs - After(n - 1).nMs - (n <= 13 ? 100 : 0);
        EXPECT_LT(d, 5u) << "update " << n << " followed at once";
    }
    for (int n = 15; n <= 140; ++n) {
        const unsigned int d = After(n).nMs - After(n - 1).nMs;
        EXPECT_GE(d, 55u) << "no catch-up burst before update " << n;
    }
    // One half step per update from the first one that saw the key: none skipped, none doubled.
    for (int n = 3; n <= 60; ++n) EXPECT_EQ(8, After(n).PixelX() - After(n - 1).PixelX()) << n;
    EXPECT_EQ((size_t)TIME_TAKEN_HISTORY, afTimeTaken.size());
}

// The profiling figure is the wall time of the update, however often the update reads the
// game's clock; the debug graph keeps the game's clock, which a virtual one holds still.
TEST_F(GameTest, UpdateWallTimeIsMeasuredApartFromTheGameClock) {
    SLevelFile lvl = StandardLevel();
    lvl.Fg(5, 20, 0, S0_THING_C);
    lvl.Save("l0.lvl");
    std::vector<double> afWall;
    std::vector<float> afGame;
    CSlowThing::s_nBusyMs = 0;
    Play(6, {}, [&](int n) {
        CSlowThing::s_nBusyMs = n >= 2 && n < 5 ? 30 : 0;  // updates 3 to 5
        afWall.push_back(GameLastUpdateWallMs());
        afGame.push_back(afTimeTaken.back());
    });
    CSlowThing::s_nBusyMs = 0;
    ASSERT_EQ(6u, afWall.size());
    for (int n = 3; n <= 5; ++n) {
        EXPECT_GE(afWall[(size_t)n - 1], 30.0) << n;
        EXPECT_EQ(0.0f, afGame[(size_t)n - 1]) << n;
    }
    EXPECT_LT(afWall[5], 30.0);
}

// ---- A fresh state for the next game ---------------------------------------------------------

// The demo runner and the fixtures play each game from GameResetState: a game then plays
// as the first of the run, whatever the one before left - shots in flight, the shot delay,
// god mode, a message on screen.
TEST_F(GameTest, AfterGameResetStateAGamePlaysAsTheFirstOfTheRun) {
    std::vector<SScripted> script = {{0, 5, SDLK_BACKSPACE, true}, {0, 5, SDLK_RIGHT, true}};
    for (const SScripted& e : Tap(9, SDLK_g)) script.push_back(e);
    script.push_back({9, 1, SDLK_BACKSPACE, true});
    const auto Trace = [this] {
        std::string s;
        for (const STick& t : m_ticks)
            s += std::to_string(t.PixelX()) + "," + std::to_string(t.nBullets) + "," +
                 std::to_string(t.nHeroBullets) + "," + std::to_string(t.nMessageCount) + "," +
                 std::to_string(t.nHealth) + ";";
        return s;
    };
    Play(12, script);
    const std::string sFirst = Trace();
    ASSERT_TRUE(g_bGodMode) << "the cheat reached the game";
    ASSERT_FALSE(g_apBullets.empty()) << "shots are still in flight after the game";
    GameResetState();
    DrainEvents();
    vxiClearBuffer();
    vxiPollBegin();
    Play(12, script);
    EXPECT_EQ(sFirst, Trace());
}
