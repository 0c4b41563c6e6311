// Level flow: next level, restart after death, the end of the mission, level files that
// fail to load, and level changes asked for by a thing while the world update is
// calling it (run under AddressSanitizer in CI, where touching a deleted thing fails).
#include "game_fixture.h"

using namespace brektest;

namespace {

// Which operation of the trigger thing ends its level, and how.
enum EOp { OP_NONE, OP_HERO_OVERLAPS, OP_HERO_ENTER, OP_ACTION, OP_ON_HERO_SHOT, OP_TICK };
enum EEffect { EFFECT_KILL, EFFECT_NEXT_LEVEL };

// Counts every call made to a thing of a level that has already been replaced, or
// whose replacement has been asked for.
int s_nStaleCalls = 0;
bool s_bChangeAsked = false;
unsigned int s_nAskedInGeneration = 0;

class CGuardedThing : public CThing {
public:
    void OnAdded() override { m_nGeneration = GameLevelGeneration(); }
    ~CGuardedThing() override { ++s_nDestroyed; }

    static int s_nDestroyed;

protected:
    void Guard() const {
        if (GameLevelGeneration() != m_nGeneration ||
            (s_bChangeAsked && s_nAskedInGeneration == m_nGeneration))
            ++s_nStaleCalls;
    }
    unsigned int m_nGeneration = 0;
};
int CGuardedThing::s_nDestroyed = 0;

// Stands on the hero's start cell; the armed operation kills the hero or asks for the
// next level, then goes on using its own members before it returns "delete me".
class CTrigger : public CGuardedThing {
public:
    CTrigger() {
        SetActionBounds(-8, -16, 23, 15);   // the hero standing here is wholly inside
        SetShootBounds(0, -16, 31, 15);
        m_bShootable = true;
    }
    int Tick() override { return Fire(OP_TICK); }
    void Action() override { Fire(OP_ACTION); }
    void HeroEnter() override {
        CThing::HeroEnter();
        Fire(OP_HERO_ENTER);
    }
    int HeroOverlaps() override { return Fire(OP_HERO_OVERLAPS); }
    int OnHeroShot() override { return Fire(OP_ON_HERO_SHOT); }

    static EOp s_eArmed;
    static EEffect s_eEffect;
    static int s_nFinished;

private:
    int Fire(EOp eOp) {
        Guard();
        if (s_eArmed != eOp) return 0;
        s_eArmed = OP_NONE;
        s_bChangeAsked = true;
        s_nAskedInGeneration = m_nGeneration;
        if (s_eEffect == EFFECT_KILL)
            update_health(-10);
        else
            NextLevel();
        // Still this thing's own call: its members must still be there.
        m_nAfterCalls++;
        m_anScratch[m_nAfterCalls % 8] = m_nAfterCalls;
        ++s_nFinished;
        return THING_DELETE;
    }
    int m_nAfterCalls = 0;
    int m_anScratch[8] = {};
};
EOp CTrigger::s_eArmed = OP_NONE;
EEffect CTrigger::s_eEffect = EFFECT_KILL;
int CTrigger::s_nFinished = 0;

// Later in the list than the trigger: it must never be called for an old level.
class CWitness : public CGuardedThing {
public:
    CWitness() { SetActionBounds(-8, -16, 23, 15); }
    int Tick() override {
        Guard();
        return 0;
    }
    int HeroOverlaps() override {
        Guard();
        return 0;
    }
    void HeroEnter() override {
        CThing::HeroEnter();
        Guard();
    }
};

// An inventory item that survives level starts once carried out of a level.
class CKeepItem : public CThing {
public:
    bool OnInventoryClear() override { return false; }
};

}  // namespace

REGISTER_THING(THING_A_TYPE, CTrigger, nullptr)
REGISTER_THING(THING_B_TYPE, CWitness, nullptr)

namespace {

// Levels where the hero starts on a trigger, with a witness on the same cell.
SLevelFile TriggerLevel() {
    SLevelFile lvl = StandardLevel();
    lvl.Bg(10, 20, 0, S0_THING_A);
    lvl.Bg(10, 21, 0, S0_THING_B);  // behind the floor: next row, so later in the list
    return lvl;
}

struct STriggerCase {
    const char* szName;
    EOp eOp;
    EEffect eEffect;
    std::vector<SScripted> script;  // what makes the armed operation run
    int nTriggerTick;               // the update in which it runs
};

void PrintTo(const STriggerCase& c, std::ostream* os) { *os << c.szName; }

class GameLevelChangeInsideUpdate : public GameTest,
                                    public ::testing::WithParamInterface<STriggerCase> {};

TEST_P(GameLevelChangeInsideUpdate, TakesEffectInThatTickWithoutTouchingTheOldLevel) {
    const STriggerCase& c = GetParam();
    for (int i = 0; i < m_nLevels; ++i) TriggerLevel().Save("l" + std::to_string(i) + ".lvl");
    s_nStaleCalls = 0;
    s_bChangeAsked = false;
    CTrigger::s_nFinished = 0;
    CTrigger::s_eArmed = OP_NONE;
    CTrigger::s_eEffect = c.eEffect;
    int nDestroyedBefore = 0, nDestroyedAfter = 0;
    std::vector<CThing*> apOld;
    Play(c.nTriggerTick + 3, c.script, [&](int n) {
        if (n == 2) {
            SetScore(777);  // made on this level: a death takes it away
            CTrigger::s_eArmed = c.eOp;
            for (CThing* p : g_apThings)
                if (dynamic_cast<CGuardedThing*>(p)) apOld.push_back(p);
            nDestroyedBefore = CGuardedThing::s_nDestroyed;
        }
        if (n == c.nTriggerTick) {
            nDestroyedAfter = CGuardedThing::s_nDestroyed;
        }
    });
    ASSERT_EQ(OP_NONE, CTrigger::s_eArmed) << "the armed operation never ran";
    EXPECT_EQ(1, CTrigger::s_nFinished);
    EXPECT_EQ(0, s_nStaleCalls);
    const STick& before = After(c.nTriggerTick - 1);
    const STick& at = After(c.nTriggerTick);
    EXPECT_EQ(before.nGeneration + 1, at.nGeneration) << "exactly one level start, in that tick";
    EXPECT_EQ((int)apOld.size(), nDestroyedAfter - nDestroyedBefore) << "every old thing deleted once";
    EXPECT_EQ(2, at.nThings) << "the new level's trigger and witness";
    EXPECT_EQ(10, at.nHealth);
    if (c.eEffect == EFFECT_KILL) {
        EXPECT_EQ(before.nLevel, at.nLevel);
        EXPECT_EQ(0, at.nScore) << "back to the score the level was entered with";
    } else {
        EXPECT_EQ(before.nLevel + 1, at.nLevel);
        EXPECT_EQ(777, at.nScore);
    }
    // The game goes on normally on the new level.
    EXPECT_EQ(at.nGeneration, After(c.nTriggerTick + 3).nGeneration);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, GameLevelChangeInsideUpdate,
    ::testing::Values(
        STriggerCase{"KillFromHeroOverlaps", OP_HERO_OVERLAPS, EFFECT_KILL, {}, 3},
        STriggerCase{"NextLevelFromTick", OP_TICK, EFFECT_NEXT_LEVEL, {}, 3},
        STriggerCase{"KillFromTick", OP_TICK, EFFECT_KILL, {}, 3},
        STriggerCase{"NextLevelFromHeroOverlaps", OP_HERO_OVERLAPS, EFFECT_NEXT_LEVEL, {}, 3},
        STriggerCase{"KillFromAction", OP_ACTION, EFFECT_KILL, Tap(3, SDLK_UP), 4},
        STriggerCase{"NextLevelFromAction", OP_ACTION, EFFECT_NEXT_LEVEL, Tap(3, SDLK_UP), 4},
        // Fired in update 4, the shot is tested against things in update 5.
        STriggerCase{"KillFromOnHeroShot", OP_ON_HERO_SHOT, EFFECT_KILL, Tap(3, SDLK_BACKSPACE), 5}),
    [](const ::testing::TestParamInfo<STriggerCase>& i) { return std::string(i.param.szName); });

// A shot that hits a solid thing outside the world update (a falling or rising thing's
// own test) and ends the level there: the shot's result belonged to the old level, so
// the new level's things, which may well take the old one's memory, are left alone.
TEST_F(GameTest, ShotThatEndsTheLevelOutsideTheUpdateTouchesNothingAfterwards) {
    // Solid and shootable; the shot asks for the next level and returns "delete me".
    class CLevelEnder : public CThing {
    public:
        CLevelEnder() {
            m_bSolid = m_bShootable = true;
            SetSolidBounds(0, 0, 15, 15);
        }
        int OnHeroShot() override {
            NextLevel();
            return THING_DELETE;
        }
    };
    for (int i = 0; i < m_nLevels; ++i) TriggerLevel().Save("l" + std::to_string(i) + ".lvl");
    StartLevelOnly();
    CThing* pEnder = new CLevelEnder;
    pEnder->SetPosition(40, 20);
    AddThing(pEnder);
    const unsigned int nGeneration = GameLevelGeneration();
    CBullet bullet;
    bullet.m_eType = BULLET_HERO;
    EXPECT_TRUE(CheckCollision(640, 320, 647, 327, &bullet));
    EXPECT_EQ(nGeneration + 1, GameLevelGeneration());
    EXPECT_EQ(1, g_nLevel);
    EXPECT_EQ(2u, g_apThings.size()) << "the new level's trigger and witness stay";
}

TEST_F(GameTest, HeroEnterCanKillTheHero) {
    // The hero walks into the trigger's box: HeroEnter is called in the same pass as
    // HeroOverlaps, the other operation that may end the level.
    SLevelFile lvl = StandardLevel();
    lvl.Bg(13, 20, 0, S0_THING_A);
    lvl.Save("l0.lvl");
    s_nStaleCalls = 0;
    s_bChangeAsked = false;
    CTrigger::s_nFinished = 0;
    CTrigger::s_eEffect = EFFECT_KILL;
    CTrigger::s_eArmed = OP_HERO_ENTER;
    Play(12, {{2, 5, SDLK_RIGHT, true}});
    EXPECT_EQ(1, CTrigger::s_nFinished);
    EXPECT_EQ(0, s_nStaleCalls);
    EXPECT_EQ(10, After(12).x) << "restarted at the start";
}

// ---- Level flow ---------------------------------------------------------------------

TEST_F(GameTest, FinishingTheLastLevelEndsTheGameWithItsScore) {
    m_nLevels = 2;
    const int nScore = Play(20, {}, [](int n) {
        if (n == 2) {
            update_score(300, -1, -1);
            NextLevel();
        }
        if (n == 4) NextLevel();  // past the last level
    });
    EXPECT_EQ(4u, m_ticks.size()) << "the loop ends after the pass";
    EXPECT_EQ(1, After(3).nLevel);
    EXPECT_EQ(300, nScore);
    EXPECT_FALSE(g_bGameRunning);
}

TEST_F(GameTest, LevelSkipKeyEndsTheTickWithoutDrawing) {
    // L is released while the level change waits for it, inside update 3.
    Play(6, {{2, 5, SDLK_l, true}, {2, 8, SDLK_UP, true}, {2, 12, SDLK_UP, false},
             {2, 70, SDLK_l, false}},
         [](int n) {
             if (n == 1) ShowGameMessage("counting", 50);
         });
    EXPECT_EQ(0, After(2).nLevel);
    EXPECT_EQ(1, After(3).nLevel);
    EXPECT_EQ(After(2).nGeneration + 1, After(3).nGeneration);
    // The skipped tick neither counted the message down nor drew it.
    EXPECT_EQ(After(2).nMessageCount, After(3).nMessageCount);
    EXPECT_EQ(After(3).nMessageCount - 1, After(4).nMessageCount);
}

TEST_F(GameTest, ExitJumpKeyMovesTheHeroToTheFirstExit) {
    std::vector<std::pair<int, int>> aFrozen;
    Play(12, {{3, 5, SDLK_i, true}, {3, 8, SDLK_UP, true}, {3, 12, SDLK_UP, false}, {4, 5, SDLK_i, false}},
         [&](int n) {
             if (n == 2) {
                 CThing* pExit = new CThing;
                 pExit->SetType(TYPE_EXIT);
                 pExit->SetPosition(40, 20);
                 AddThing(pExit);
                 CThing* pSecond = new CThing;
                 pSecond->SetType(TYPE_EXIT);
                 pSecond->SetPosition(60, 20);
                 AddThing(pSecond);
             }
             aFrozen.push_back({n, HeroIsFrozen() ? 1 : 0});
         });
    EXPECT_EQ(40, After(4).x);
    EXPECT_EQ(20, After(4).y);
    // Frozen for the five updates after the jump, free from the sixth.
    for (int n = 5; n <= 9; ++n) EXPECT_EQ(1, aFrozen[(size_t)n - 1].second) << n;
    EXPECT_EQ(0, aFrozen[10 - 1].second);
}

// The real exit and teleporters, used with the action key held all along: the world
// goes on while the hero is frozen, so each takes its own time and no more.
TEST_F(GameTest, HoldingTheActionKeyDoesNotStopAFrozenHerosWorld) {
    struct SCase {
        const char* szName;
        bool bTeleporter;
        int nTick;  // first update at which the level is left or the hero has landed
    };
    // Used in update 3: the exit's next level comes six updates later, the teleport
    // twelve.
    for (const SCase& c : {SCase{"exit", false, 9}, SCase{"teleporter", true, 15}}) {
        SCOPED_TRACE(c.szName);
        const std::vector<SScripted> script = {{2, 5, SDLK_UP, true}, {40, 5, SDLK_UP, false}};
        Play(20, script, [&](int n) {
            if (n != 1) return;
            for (int nAt : {10, 40}) {
                if (!c.bTeleporter && nAt != 10) break;
                CThing* p = g_ThingFactory.Allocate(c.bTeleporter ? TYPE_TELEPORTER : TYPE_EXIT);
                ASSERT_NE(nullptr, p);
                p->SetLocation(nAt, 20, 0, 0, 1, 1);
                p->SetSprite(0, S0_EMPTY);
                p->Initialize(0, S0_EMPTY);
                p->SetID(1);
                AddThing(p);
            }
        });
        if (c.bTeleporter) {
            EXPECT_EQ(10, After(c.nTick - 1).x);
            EXPECT_EQ(40, After(c.nTick).x);
        } else {
            EXPECT_EQ(0, After(c.nTick - 1).nLevel);
            EXPECT_EQ(1, After(c.nTick).nLevel);
        }
    }
}

TEST_F(GameTest, DeathRestoresTheLevelStartValuesAndDropsNewItems) {
    std::vector<SScripted> script;
    for (int k = 0; k < 10; ++k) {
        std::vector<SScripted> t = Tap(3 + 2 * k, SDLK_h);
        script.insert(script.end(), t.begin(), t.end());
    }
    CThing* pKept = nullptr;
    int nItems = -1, nScoreOld = -1, nHealthOld = -1;
    CThing* pFirst = nullptr;
    Play(24, script, [&](int n) {
        if (n == 22) {
            nItems = InvGetSize();
            pFirst = InvGetItem(0);
            nScoreOld = g_nScoreOld;
            nHealthOld = g_nHealthOld;
        }
        if (n == 1) {
            SetScore(500);
            HeroSetFirepower(3);
            pKept = new CKeepItem;
            ASSERT_TRUE(InvAdd(pKept));
            NextLevel();  // entered with 500 points, firepower 3, one item carried in
        }
        if (n == 2) {
            update_score(250, -1, -1);
            HeroSetFirepower(5);
            ASSERT_TRUE(InvAdd(new CKeepItem));  // taken during the attempt
        }
    });
    EXPECT_EQ(9, After(4).nHealth);
    EXPECT_EQ(1, After(21).nHealth);
    const STick& after = After(22);
    EXPECT_EQ(1, after.nLevel);
    EXPECT_EQ(After(21).nGeneration + 1, after.nGeneration);
    EXPECT_EQ(500, after.nScore);
    EXPECT_EQ(3, after.nFirepower);
    EXPECT_EQ(10, after.nHealth);
    EXPECT_EQ(1, nItems);
    EXPECT_EQ(pKept, pFirst);
    EXPECT_EQ(500, nScoreOld);
    EXPECT_EQ(0, nHealthOld) << "the health the failed attempt ended with";
}

TEST_F(GameTest, NextLevelKeepsOnlyItemsThatStayPersistent) {
    CThing* pKept = nullptr;
    CThing* pFirst = nullptr;
    int nAtLevelStart = -1;
    Play(4, {}, [&](int n) {
        if (n == 1) {
            pKept = new CKeepItem;
            InvAdd(pKept);
            InvAdd(new CThing);  // the base answer: dropped at every level start
            update_score(40, -1, -1);
            NextLevel();
            nAtLevelStart = InvGetSize();
            pFirst = InvGetItem(0);
        }
    });
    EXPECT_EQ(1, nAtLevelStart);
    EXPECT_EQ(pKept, pFirst);
    EXPECT_EQ(40, g_nScoreOld);
    EXPECT_EQ(0, InvGetSize()) << "the game's end empties the inventory";
}

TEST_F(GameTest, NewGameStartsFromScratch) {
    Play(3, {}, [](int n) {
        if (n == 2) {
            SetScore(99);
            HeroSetFirepower(4);
            HeroSetJumpMode(JUMP_BOOTS);
            NextLevel();
        }
    });
    Play(2);
    EXPECT_EQ(0, After(1).nLevel);
    EXPECT_EQ(0, After(1).nScore);
    EXPECT_EQ(1, After(1).nFirepower);
    EXPECT_EQ(10, After(1).nHealth);
    EXPECT_EQ(&jumpNormal, pJumpInfo);
}

// ---- Level files that fail to load -----------------------------------------------------

TEST_F(GameTest, MissingFirstLevelShowsAMessageAndReturns) {
    unlink("data/l0.lvl");
    const int nScore = Play(5);
    EXPECT_TRUE(m_ticks.empty()) << "no update without a level";
    EXPECT_EQ(0, nScore);
    EXPECT_EQ(nullptr, g_pLevel);
    EXPECT_FALSE(g_bGameRunning);
    // The message box stays on the back buffer.
    Uint8 r, g, b;
    SDL_GetRGB(SurfacePixel(pVisBack, 20, 76), pVisBack->pSurface->format, &r, &g, &b);
    EXPECT_EQ(0, r);
    EXPECT_EQ(0, g);
    EXPECT_EQ(129, b);
    EXPECT_TRUE(IsGlyph(ReadPixel(pVisBack, 24, 80), 'C'));
}

TEST_F(GameTest, AQuitClosesTheLevelFileMessageAtOnce) {
    unlink("data/l0.lvl");
    Play(5, {{0, 500, SDLK_UNKNOWN, false, true}});
    EXPECT_TRUE(m_ticks.empty());
    EXPECT_LT(vxTimeGetTicks(), 1000u + 500u + 100u) << "the message waited for a key";
}

TEST_F(GameTest, MissingLaterLevelEndsTheGameSafely) {
    unlink("data/l1.lvl");
    TriggerLevel().Save("l0.lvl");
    s_nStaleCalls = 0;
    s_bChangeAsked = false;
    CTrigger::s_nFinished = 0;
    CTrigger::s_eEffect = EFFECT_NEXT_LEVEL;
    CTrigger::s_eArmed = OP_NONE;
    const int nScore = Play(10, {}, [](int n) {
        if (n == 2) {
            update_score(60, -1, -1);
            CTrigger::s_eArmed = OP_TICK;   // asks for level 1 from inside the update
        }
    });
    EXPECT_EQ(3u, m_ticks.size()) << "the game ends with the pass that failed";
    EXPECT_EQ(1, CTrigger::s_nFinished);
    EXPECT_EQ(0, s_nStaleCalls);
    EXPECT_EQ(nullptr, g_pLevel);
    EXPECT_TRUE(g_apThings.empty());
    EXPECT_EQ(60, nScore);
    GameHeartBeat();  // no level: nothing to update, and nothing breaks
    EXPECT_EQ(nullptr, g_pLevel);
}

TEST_F(GameTest, MissionWithoutLevelsDoesNotStart) {
    m_nLevels = 0;
    EXPECT_EQ(0, Play(5));
    EXPECT_TRUE(m_ticks.empty());
}

}  // namespace
