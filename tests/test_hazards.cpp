// Things that hurt the hero or stand in his way: spikes, spike balls, crawlers, robots,
// flame throwers, dynamite, the falling weight, cameras, soft blocks, fans, the test block.
#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "effects.h"
#include "game.h"
#include "thing_hazards.h"
#include "vxsound.h"
#include "world_fixture.h"
#include "game_fixture.h"

using namespace brektest;

namespace {

// The fixture registers its own sprite data under this index. Types, extras, spawned foreground
// cells and the drawn sheet are looked up by it, while cells that a test empties are written with
// set 0.
enum { HSET = 1 };

// Sprites of set 1 for the things under test, with their type and extras 0-2.
enum {
    // These numbers are also places on a sheet of 16 sprites a row: sprite n sits in column n % 16
    // and row n / 16, so 19 is column 3 of row 1. Animation frames are neighbouring numbers, and
    // the drawing tests expect offsets from them: the camera shows 5, 6 or 7, and the left flame
    // counts down from 19 to 16. Renumbering one therefore changes what those tests look for.
    SP_CAMERA = 6,
    SP_SPIKE = 8,
    SP_SMALL_SPIKE = 10,
    SP_ACME = 12,
    SP_FLAME_L = 19,
    SP_FLAME_R = 20,
    SP_BALL = 24,
    SP_BALL_PHASE3 = 25,
    SP_MINE = 27,
    SP_BALL_STILL = 28,
    SP_FAN_R = 32,
    SP_FAN_L = 36,
    SP_ROBOT_R = 40,
    SP_ROBOT_L = 41,
    SP_TALL_R = 42,
    SP_FAN_OFF = 44,
    SP_CRAWLER_R = 48,
    SP_CRAWLER_L = 52,
    SP_DYNAMITE = 64,
    SP_SOFT = 68,
    SP_TEST = 70
};

// What an extra means depends on the type. For a spike ball e0 is the phase and e1 the mode; for a
// fan e0 is the direction and e1 the speed; for a robot e0 is the direction and e2 picks the tall
// kind.
struct SSprite {
    int n, nType, e0, e1, e2;
};
// Where extra 0 is a direction or side, 1 means right and 0 means left, which the things store as
// 1 and -1. A sprite without data reads as zeros and so comes out facing left.
const SSprite kSprites[] = {
    {SP_CAMERA, TYPE_CAMERA, 0, 0, 0},
    {SP_SPIKE, TYPE_SPIKE, 0, 0, 0},
    {SP_SMALL_SPIKE, TYPE_SPIKE, 1, 0, 0},
    {SP_ACME, TYPE_ACME, 0, 0, 0},
    {SP_FLAME_L, TYPE_FLAMETHROW, 0, 0, 0},
    {SP_FLAME_R, TYPE_FLAMETHROW, 1, 0, 0},
    {SP_BALL, TYPE_SPIKEBALL, 0, 0, 0},
    {SP_BALL_PHASE3, TYPE_SPIKEBALL, 3, 0, 0},
    {SP_MINE, TYPE_SPIKEBALL, 0, 1, 0},
    {SP_BALL_STILL, TYPE_SPIKEBALL, 0, 2, 0},
    {SP_FAN_R, TYPE_FAN, 1, 2, 0},
    {SP_FAN_L, TYPE_FAN, 0, 2, 0},
    {SP_ROBOT_R, TYPE_ROBOT, 1, 0, 0},
    {SP_ROBOT_L, TYPE_ROBOT, 0, 0, 0},
    {SP_TALL_R, TYPE_ROBOT, 1, 0, 1},
    {SP_FAN_OFF, TYPE_FAN, 1, 0, 0},
    {SP_CRAWLER_R, TYPE_CRAWLERMONSTER, 1, 0, 0},
    {SP_CRAWLER_L, TYPE_CRAWLERMONSTER, 0, 0, 0},
    {SP_DYNAMITE, TYPE_DYNAMITE, 0, 0, 0},
    {SP_SOFT, TYPE_SOFTBLOCK, 0, 0, 0},
    {SP_TEST, TYPE_TESTBLOCK, 0, 0, 0},
};

// Turns a box into text so that one comparison covers the four sides and a failure prints both
// boxes whole, for instance "0,-16,15,-1".
std::string Box(const SBounds& b) {
    return std::to_string(b.x1) + "," + std::to_string(b.y1) + "," + std::to_string(b.x2) + "," +
           std::to_string(b.y2);
}

// Collects the things that are a T, or derived from it, in list order. New things go to the end of
// the list, so the index follows the order of creation, which the camera bonus test relies on. The
// pointers still belong to g_apThings and are valid only while their things live.
template <class T>
std::vector<T*> All() {
    std::vector<T*> out;
    for (CThing* p : g_apThings)
        if (T* t = dynamic_cast<T*>(p)) out.push_back(t);
    return out;
}

// Value shown by a floating score, its digits read back as a number.
int Shown(const CFloatingScore* f) {
    // The digits are stored as numbers, not as characters: 1, 0, 0 is read as ((0 * 10 + 1) * 10 +
    // 0) * 10 + 0 = 100.
    int n = 0;
    for (int i = 0; i < f->m_nDigits; i++) n = n * 10 + f->m_szDigits[i];
    return n;
}

// A tiny world: a floor under row 20, the hero standing on (10, 20), full health, and
// sprite set 1 holding the hazards.
class Hazards : public World {
protected:
    // The base set-up must come first, because it provides the mission that takes the sprite data
    // and the level that takes the floor and the hero.
    void SetUp() override {
        World::SetUp();
        m_pMission->AddSpriteData(HSET, new CSpriteData);
        // Types and extras must be in place before the first Spawn, since the factory chooses the
        // class from the type and Initialize reads the extras.
        for (const SSprite& s : kSprites) {
            Set(HSET)->m_anType[s.n] = s.nType;
            Set(HSET)->m_anExtras[s.n][0] = s.e0;
            Set(HSET)->m_anExtras[s.n][1] = s.e1;
            Set(HSET)->m_anExtras[s.n][2] = s.e2;
        }
        // The top of this floor is pixel row 21 * 16 = 336. The hero is two cells high, so
        // standing in row 20 he fills rows 19 and 20.
        Floor(1, 126, 21);
        relocate_hero(10, 20);
        // These are globals that outlive a test, so each is put back to a known value here.
        // Otherwise a held key, a changed score or lost health would leak from one test into the
        // next.
        g_bGodMode = false;
        key_action = key_left = key_right = key_jump = key_shoot = 0;
        g_nScore = 0;
        g_nHealth = 10;
        g_nFirepower = 1;
        anim4_count = 0;
        // The number of cameras is a static count. It has to start from zero, or the last camera
        // of a test would not be counted as the last one and its bonus would be missing.
        CCameraPerLevelInit();
        // Restarts rand() from the same point for each test, so that a run can be repeated with
        // the same numbers on the same C library.
        srand(12345);
    }
    void TearDown() override {
        g_bGodMode = false;
        World::TearDown();
    }

    // Spawns sprite n of set 1 from the foreground of cell (cx, cy), as a level would.
    template <class T>
    T* Spawn(int n, int cx, int cy) {
        // The factory finds the sprite in the level, so the cell must be written before it is
        // called. This replaces whatever the cell held, which is how the test block takes the
        // place of a piece of floor.
        SetFg(cx, cy, HSET, n);
        const size_t nBefore = g_apThings.size();
        sprite_factory(0, 0, cx, cy, 0, true);
        // Exactly one new thing must have appeared. Without this check back() could return an
        // older thing, or be called on an empty list.
        if (g_apThings.size() != nBefore + 1) {
            ADD_FAILURE() << "sprite " << n << " spawned nothing";
            return nullptr;
        }
        // A thing of another class gives null here and a recorded failure, so callers test the
        // pointer before using it. The list keeps ownership in either case.
        T* p = dynamic_cast<T*>(g_apThings.back());
        EXPECT_NE(nullptr, p) << "sprite " << n << " made " << typeid(*g_apThings.back()).name();
        return p;
    }

    // Runs whole game ticks, with the hero's movement, contact tests and removals. Calling Tick()
    // on a thing instead steps only that thing: it does not fall, touch the hero or get removed,
    // and its return value must be checked by the test itself.
    static void Beat(int nTicks = 1) {
        for (int i = 0; i < nTicks; i++) GameHeartBeat();
    }
    // FindThing returns a list index, or -1 for a pointer that is no longer listed. Index 0 is a
    // living thing, hence the comparison with >= 0.
    static bool Alive(const CThing* p) { return FindThing(p) >= 0; }
};

// ---- Classes, boxes and flags -----------------------------------------------------------

const SBounds kNone = {-1, -1, -1, -1};
// Boxes are relative to the top left pixel of the thing's cell and include both corners, so 0 to
// 15 is 16 pixels. A box with -1 in all four places stands for no box.
const SBounds kCell = {0, 0, 15, 15};

// One row of the class table. The class is held as a pointer because type_info objects cannot be
// copied; they live as long as the program, so the pointer stays valid.
struct SClassCase {
    const char* szName;
    int nSprite;
    const std::type_info* pClass;
    EvxLayer eLayer;
    bool bSolid, bFalls, bShootable;
    SBounds action, solid, shoot, visible;
};
// GoogleTest finds this function through the argument's namespace and prints the case by name.
// Without it a failure would show the raw bytes of the struct.
void PrintTo(const SClassCase& c, std::ostream* os) { *os << c.szName; }

// Hazards already brings in the GoogleTest base class, so only the parameter interface is added.
// Deriving from TestWithParam would add a second Test base and make the fixture ambiguous.
class HazardClasses : public Hazards, public ::testing::WithParamInterface<SClassCase> {};

// Spawns through the base class so that one test body serves the whole table, then compares the
// exact class. The boxes are those right after spawning, before the first tick: a flame thrower
// has no action box yet because it is not burning.
TEST_P(HazardClasses, SpawnedFromItsSpriteWithItsBoxesAndFlags) {
    const SClassCase& c = GetParam();
    CThing* p = Spawn<CThing>(c.nSprite, 30, 15);
    ASSERT_NE(nullptr, p);
    // typeid compares the object's exact class, so a derived class would fail here although the
    // cast inside Spawn would accept it.
    EXPECT_TRUE(typeid(*p) == *c.pClass) << typeid(*p).name();
    EXPECT_EQ(Set(HSET)->m_anType[c.nSprite], p->GetTypeID());
    EXPECT_EQ(0, Block(30, 15)[0]) << "the seed sprite leaves the level";
    EXPECT_EQ(c.eLayer, p->Layer());
    EXPECT_EQ(c.bSolid, p->IsSolid());
    EXPECT_EQ(c.bFalls, p->Falls());
    EXPECT_EQ(c.bShootable, p->IsShootable());
    EXPECT_EQ(Box(c.action), Box(p->m_ActionBounds)) << "action";
    EXPECT_EQ(Box(c.solid), Box(p->m_SolidBounds)) << "solid";
    EXPECT_EQ(Box(c.shoot), Box(p->m_ShootBounds)) << "shoot";
    EXPECT_EQ(Box(c.visible), Box(p->m_VisibleBounds)) << "visible";
}

// The wide boxes follow from cells of 16 pixels. A flame's -32 to 15 is 48 pixels, three cells;
// dynamite's -64 to 79 is 144 pixels, its own cell and four on each side; a fan's action box of 0
// to 63 is its own cell and three in front. The lambda supplies the test name suffix, which must
// be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Types, HazardClasses,
    ::testing::Values(
        SClassCase{"Spike", SP_SPIKE, &typeid(CSpike), LAYER_0, false, false, false, kCell, kNone, kNone, kCell},
        SClassCase{"SmallSpike", SP_SMALL_SPIKE, &typeid(CSpike), LAYER_0, false, false, false,
                   {4, 4, 11, 15}, kNone, kNone, {4, 4, 11, 15}},
        SClassCase{"SpikeBall", SP_BALL, &typeid(CSpikeBall), LAYER_0, false, false, false, kCell, kNone, kNone, kCell},
        SClassCase{"Crawler", SP_CRAWLER_R, &typeid(CCrawler), LAYER_0, false, false, true, kCell, kNone, kCell, kCell},
        SClassCase{"SmallRobot", SP_ROBOT_R, &typeid(CRobot), LAYER_0, false, true, true, kCell, kNone, kCell, kCell},
        // The tall robot reaches into the row above and cannot be shot.
        SClassCase{"TallRobot", SP_TALL_R, &typeid(CRobot), LAYER_0, false, true, false,
                   {0, -15, 15, 15}, kNone, {0, -15, 15, 15}, {0, -15, 15, 15}},
        SClassCase{"FlameLeft", SP_FLAME_L, &typeid(CFlameThrow), LAYER_4, false, false, false,
                   kNone, kNone, kNone, {-32, 0, 15, 15}},
        SClassCase{"FlameRight", SP_FLAME_R, &typeid(CFlameThrow), LAYER_4, false, false, false,
                   kNone, kNone, kNone, {0, 0, 47, 15}},
        SClassCase{"Dynamite", SP_DYNAMITE, &typeid(CDynamite), LAYER_4, false, true, false,
                   kNone, kNone, kNone, {-64, 0, 79, 15}},
        SClassCase{"Acme", SP_ACME, &typeid(CAcme), LAYER_4, false, false, false,
                   {0, 0, 31, 15}, kNone, kNone, {0, 0, 31, 15}},
        SClassCase{"Camera", SP_CAMERA, &typeid(CCamera), LAYER_0, false, false, true, kCell, kNone, kCell, kCell},
        SClassCase{"SoftBlock", SP_SOFT, &typeid(CSoftBlock), LAYER_0, true, false, true, kCell, kCell, kCell, kCell},
        SClassCase{"FanRight", SP_FAN_R, &typeid(CFan), LAYER_4, false, false, true,
                   {0, 0, 63, 31}, kNone, {0, 0, 15, 31}, {0, 0, 15, 31}},
        SClassCase{"FanLeft", SP_FAN_L, &typeid(CFan), LAYER_4, false, false, true,
                   {-48, 0, 15, 31}, kNone, {0, 0, 15, 31}, {0, 0, 15, 31}},
        SClassCase{"TestBlock", SP_TEST, &typeid(CTest), LAYER_4, true, false, false,
                   {-8, -32, 23, -1}, {5, 5, 10, 10}, kNone, kCell}),
    [](const ::testing::TestParamInfo<SClassCase>& i) { return std::string(i.param.szName); });

// The things here are local objects that never enter the list, so Initialize is tested alone. A
// sheet of 256 by 128 pixels holds 16 * 8 = 128 sprites, numbered 0 to 127, which makes 128 the
// first number past the end.
TEST_F(Hazards, SpriteDataMissingOrOutOfRangeReadsAsZeros) {
    // Set 9 does not exist; 128 and -1 lie outside a set. Every extra then reads as 0.
    const int aSet[][2] = {{9, SP_FAN_R}, {HSET, 128}, {HSET, -1}, {HSET, 1000}};
    for (const auto& s : aSet) {
        SCOPED_TRACE("set " + std::to_string(s[0]) + " sprite " + std::to_string(s[1]));
        CSpike spike;
        spike.Initialize(s[0], s[1]);
        EXPECT_EQ(0, spike.m_nKind);
        CSpikeBall ball;
        ball.Initialize(s[0], s[1]);
        EXPECT_EQ(0, ball.m_nPhase);
        EXPECT_EQ(0, ball.m_nMode);
        CCrawler crawler;
        crawler.Initialize(s[0], s[1]);
        EXPECT_EQ(-1, crawler.m_nSide);
        CRobot robot;
        robot.Initialize(s[0], s[1]);
        EXPECT_EQ(-1, robot.m_nDir);
        EXPECT_EQ(0, robot.m_nKind);
        EXPECT_TRUE(robot.IsShootable());
        CFlameThrow flame;
        flame.Initialize(s[0], s[1]);
        EXPECT_EQ(-1, flame.m_nDir);
        CFan fan;
        fan.Initialize(s[0], s[1]);
        EXPECT_EQ(-1, fan.m_nDir);
        EXPECT_EQ(0, fan.m_nSpeed);
    }
}

// ---- Spikes -----------------------------------------------------------------------------

TEST_F(Hazards, SpikeHurtsOnlyWhenTheHurtPeriodIsOver) {
    // The spike stands in the cell of the hero's feet, so he touches it on each of the 40 ticks
    // and only the protection spaces out the hurts. They fall on ticks 1, 17 and 33; the next
    // would be tick 49, after the loop.
    Spawn<CSpike>(SP_SPIKE, 10, 20);
    std::vector<int> anHurtTicks;
    for (int t = 1; t <= 40; t++) {
        const int nBefore = g_nHealth;
        Beat();
        if (g_nHealth != nBefore) {
            EXPECT_EQ(nBefore - 1, g_nHealth) << "tick " << t;
            anHurtTicks.push_back(t);
        }
    }
    // Each hurt protects the hero for the next 16 ticks.
    EXPECT_EQ((std::vector<int>{1, 17, 33}), anHurtTicks);
}

// The spikes stand far from the hero and HeroOverlaps is called by hand, so only the contact
// handler is tested. It starts the small spike's timer even when no health is lost, and leaves the
// big spike's timer at 0.
TEST_F(Hazards, SmallSpikeShowsItsTouchedLookForTenTicksEvenDuringProtection) {
    CSpike* pSmall = Spawn<CSpike>(SP_SMALL_SPIKE, 30, 15);
    CSpike* pBig = Spawn<CSpike>(SP_SPIKE, 31, 15);
    ASSERT_TRUE(pSmall && pBig);
    nHurtCounter = 5;  // protected: the touch costs nothing, the look still changes
    // A return of 0 tells the caller to keep the thing; THING_DELETE would have it removed.
    EXPECT_EQ(0, pSmall->HeroOverlaps());
    EXPECT_EQ(0, pBig->HeroOverlaps());
    EXPECT_EQ(10, g_nHealth);
    EXPECT_EQ(0, pBig->m_nHitTimer);
    // The timer is checked before each tick, so it must still run after nine ticks and reach 0
    // with the tenth.
    for (int t = 1; t <= 10; t++) {
        EXPECT_GT(pSmall->m_nHitTimer, 0) << "tick " << t;
        pSmall->Tick();
    }
    EXPECT_EQ(0, pSmall->m_nHitTimer);
    // One more tick shows that the timer stops at 0 and does not run on below it.
    pSmall->Tick();
    EXPECT_EQ(0, pSmall->m_nHitTimer);
}

// ---- Spike balls ------------------------------------------------------------------------

TEST_F(Hazards, SpikeBallBouncesFortySixPixelsHighAndRestsOneTickInFourteen) {
    // The ball is stepped for 42 ticks, which is three bounces of 14.
    CSpikeBall* p = Spawn<CSpikeBall>(SP_BALL, 30, 15);
    ASSERT_NE(nullptr, p);
    std::vector<int> an;
    for (int t = 1; t <= 42; t++) {
        EXPECT_EQ(0, p->Tick());
        an.push_back(p->m_nBounce);
        // m_nBounce counts units of two pixels and is negative upwards. The first step gives -8
        // and so the box 0,-16,15,-1; the highest point, -23, is 46 pixels up. The box that hurts
        // must move with the one that is shown.
        EXPECT_EQ(Box({0, 2 * p->m_nBounce, 15, 2 * p->m_nBounce + 15}), Box(p->m_ActionBounds));
        EXPECT_EQ(Box(p->m_ActionBounds), Box(p->m_VisibleBounds));
    }
    EXPECT_EQ(-8, an[0]) << "the first step goes 16 pixels up";
    EXPECT_EQ(-23, *std::min_element(an.begin(), an.end()));
    EXPECT_EQ(0, *std::max_element(an.begin(), an.end())) << "never below its rest position";
    std::vector<int> anRest;
    for (size_t i = 0; i < an.size(); i++)
        if (an[i] == 0) anRest.push_back((int)i + 1);
    EXPECT_EQ((std::vector<int>{14, 28, 42}), anRest);
    // Compares each tick with the one 14 ticks earlier, so the bounce has to repeat exactly and
    // may not drift from one round to the next.
    for (size_t i = 14; i < an.size(); i++) EXPECT_EQ(an[i - 14], an[i]) << "tick " << i + 1;
}

// Two balls that differ only in their phase are stepped side by side. The one with phase 3 has to
// be three ticks ahead: its first tick must match the fourth tick of the plain ball.
TEST_F(Hazards, SpikeBallPhaseStartsItFurtherIntoTheBounce) {
    CSpikeBall* p0 = Spawn<CSpikeBall>(SP_BALL, 30, 15);
    CSpikeBall* p3 = Spawn<CSpikeBall>(SP_BALL_PHASE3, 32, 15);
    ASSERT_TRUE(p0 && p3);
    std::vector<int> an0, an3;
    for (int t = 0; t < 30; t++) {
        p0->Tick();
        p3->Tick();
        an0.push_back(p0->m_nBounce);
        an3.push_back(p3->m_nBounce);
    }
    // The bound keeps t + 3 inside the 30 recorded ticks, which leaves 27 pairs to compare.
    for (int t = 0; t + 3 < 30; t++) EXPECT_EQ(an0[t + 3], an3[t]) << "tick " << t + 1;
    EXPECT_EQ(0, p3->m_nPhase) << "the phase is used up on the first tick";
}

TEST_F(Hazards, StillSpikeBallsDoNotMove) {
    // Covers modes 1 and 2, both of which stay put. The check comes after 20 ticks, where a
    // bouncing ball would be at the sixth tick of its second round and so away from its rest
    // position; after 14 or 28 ticks a moving ball would pass unnoticed.
    for (int nSprite : {SP_MINE, SP_BALL_STILL}) {
        CSpikeBall* p = Spawn<CSpikeBall>(nSprite, 30, 15);
        ASSERT_NE(nullptr, p);
        for (int t = 0; t < 20; t++) p->Tick();
        EXPECT_EQ(0, p->m_nBounce) << nSprite;
        EXPECT_EQ(Box(kCell), Box(p->m_ActionBounds)) << nSprite;
    }
}

// bRemoved stands for two effects that go together: the ball leaves the list and one explosion
// appears in its cell.
struct SBallTouchCase {
    const char* szName;
    int nSprite;
    bool bProtected;
    int nHealthAfter;
    bool bRemoved;
};
void PrintTo(const SBallTouchCase& c, std::ostream* os) { *os << c.szName; }

class SpikeBallTouch : public Hazards, public ::testing::WithParamInterface<SBallTouchCase> {};

// Protection saves the hero's health but not the mine, which bursts on contact either way. One
// beat is enough for the bouncing ball too, since its first step of 16 pixels only lifts it from
// his feet cell to his head cell.
TEST_P(SpikeBallTouch, HurtsAndOnlyTheMineBursts) {
    const SBallTouchCase& c = GetParam();
    CSpikeBall* p = Spawn<CSpikeBall>(c.nSprite, 10, 20);  // in the hero's feet cell
    ASSERT_NE(nullptr, p);
    if (c.bProtected) nHurtCounter = 8;
    Beat();
    EXPECT_EQ(c.nHealthAfter, g_nHealth);
    EXPECT_EQ(!c.bRemoved, Alive(p));
    const std::vector<CExplosion*> ap = All<CExplosion>();
    // This has to be an ASSERT, because the lines below read the first explosion.
    ASSERT_EQ(c.bRemoved ? 1u : 0u, ap.size());
    if (c.bRemoved) {
        EXPECT_EQ(10, ap[0]->m_x);
        EXPECT_EQ(20, ap[0]->m_y);
        EXPECT_EQ(0, ap[0]->m_nDY);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SpikeBallTouch,
    ::testing::Values(SBallTouchCase{"Mine", SP_MINE, false, 9, true},
                      SBallTouchCase{"MineDuringProtection", SP_MINE, true, 10, true},
                      SBallTouchCase{"StillBall", SP_BALL_STILL, false, 9, false},
                      SBallTouchCase{"BouncingBall", SP_BALL, false, 9, false}),
    [](const ::testing::TestParamInfo<SBallTouchCase>& i) { return std::string(i.param.szName); });

// ---- Crawlers ---------------------------------------------------------------------------

struct SCrawlCase {
    const char* szName;
    int nSprite;
    int nWallColumn;    // the wall of rows 12-15 beside column 30
    int nBlockRow;      // a block in the crawler's own column, 0 none
    // The highest and lowest pixel rows the crawler's top edge may reach, counted from the top of
    // the level: row 12 is 192 and row 15 is 240.
    int nTopPixel, nBottomPixel;
};
void PrintTo(const SCrawlCase& c, std::ostream* os) { *os << c.szName; }

class CrawlerClimb : public Hazards, public ::testing::WithParamInterface<SCrawlCase> {};

// Follows the crawler for 300 ticks by its position in the level and records how far it gets and
// how often it arrives at each end.
TEST_P(CrawlerClimb, ClimbsAPixelATickAndTurnsAtBothEnds) {
    const SCrawlCase& c = GetParam();
    for (int cy = 12; cy <= 15; cy++) Wall(c.nWallColumn, cy);
    // Row 0 stands for no block, so a block cannot be placed in the top row through this table.
    if (c.nBlockRow) Wall(30, c.nBlockRow);
    CCrawler* p = Spawn<CCrawler>(c.nSprite, 30, 15);
    ASSERT_NE(nullptr, p);
    int nPrev = 15 * 16, nMin = nPrev, nMax = nPrev, nTopVisits = 0, nBottomVisits = 0;
    for (int t = 1; t <= 300; t++) {
        EXPECT_EQ(0, p->Tick());
        // The position is split into a cell and an offset that may have either sign, so neither
        // tells alone where the crawler is. Row 15 with offset -5 is 15 * 16 - 5 = 235.
        const int py = p->m_y * 16 + p->m_nYOffset;
        // A difference of 0 is allowed, since a turn may take a tick without movement. A jump when
        // the offset passes over into the next cell would show up here.
        ASSERT_LE(abs(py - nPrev), 1) << "tick " << t;
        EXPECT_LE(abs(p->m_nYOffset), 15);
        for (const SBounds* b : {&p->m_ActionBounds, &p->m_VisibleBounds, &p->m_ShootBounds})
            EXPECT_EQ(Box({0, p->m_nYOffset, 15, p->m_nYOffset + 15}), Box(*b));
        // Counts arrivals only: a tick spent waiting at the end has py equal to nPrev and adds
        // nothing.
        nTopVisits += (py == c.nTopPixel && nPrev != py);
        nBottomVisits += (py == c.nBottomPixel && nPrev != py);
        nMin = std::min(nMin, py);
        nMax = std::max(nMax, py);
        nPrev = py;
    }
    EXPECT_EQ(c.nTopPixel, nMin);
    EXPECT_EQ(c.nBottomPixel, nMax);
    // The longest climb is 48 pixels, so a round trip takes about 96 ticks and 300 ticks leave
    // time to reach each end at least twice.
    EXPECT_GE(nTopVisits, 2) << "it goes back and forth";
    EXPECT_GE(nBottomVisits, 2);
}

// The crawler starts in row 15, the lowest row of its wall, so its first climb covers the whole
// way. With a block in row 13 the last free cell is row 14, which makes the top pixel 224 instead
// of 192.
INSTANTIATE_TEST_SUITE_P(
    Walls, CrawlerClimb,
    ::testing::Values(
        // The wall ends above row 12 and below row 15.
        SCrawlCase{"WallOnItsRight", SP_CRAWLER_R, 31, 0, 12 * 16, 15 * 16},
        SCrawlCase{"WallOnItsLeft", SP_CRAWLER_L, 29, 0, 12 * 16, 15 * 16},
        // A block in its own way stops it a cell short.
        SCrawlCase{"BlockedAbove", SP_CRAWLER_R, 31, 13, 14 * 16, 15 * 16}),
    [](const ::testing::TestParamInfo<SCrawlCase>& i) { return std::string(i.param.szName); });

// With no wall beside it the crawler can go neither up nor down. It reverses on each tick, and its
// cell and offset must stay as they were.
TEST_F(Hazards, CrawlerWithoutAWallTurnsEveryTickInPlace) {
    CCrawler* p = Spawn<CCrawler>(SP_CRAWLER_R, 30, 15);
    ASSERT_NE(nullptr, p);
    int nDir = p->m_nDir;
    for (int t = 0; t < 6; t++) {
        p->Tick();
        EXPECT_EQ(-nDir, p->m_nDir);
        nDir = p->m_nDir;
        EXPECT_EQ(15, p->m_y);
        EXPECT_EQ(0, p->m_nYOffset);
    }
}

// ---- Robots -----------------------------------------------------------------------------

struct SWalkCase {
    const char* szName;
    int nFloorFrom, nFloorTo;   // floor cells of row 11
    int nWallLeft, nWallRight;  // wall cells of row 10, 0 none
    // The limits for the robot's left edge, in pixels from the left of the level.
    int nLeftPixel, nRightPixel;
};
void PrintTo(const SWalkCase& c, std::ostream* os) { *os << c.szName; }

class RobotWalk : public Hazards, public ::testing::WithParamInterface<SWalkCase> {};

// Walks the robot for 200 ticks from pixel 7 * 16 = 112. At 4 pixels a tick that is time for
// several crossings of either range, so both ends are reached.
TEST_P(RobotWalk, WalksFourPixelsATickAndTurnsWithoutSteppingOver) {
    const SWalkCase& c = GetParam();
    Floor(c.nFloorFrom, c.nFloorTo, 11);
    if (c.nWallLeft) Wall(c.nWallLeft, 10);
    if (c.nWallRight) Wall(c.nWallRight, 10);
    CRobot* p = Spawn<CRobot>(SP_ROBOT_R, 7, 10);
    ASSERT_NE(nullptr, p);
    int nPrev = 7 * 16, nMin = nPrev, nMax = nPrev;
    for (int t = 1; t <= 200; t++) {
        EXPECT_EQ(0, p->Tick());
        const int px = p->m_x * 16 + p->m_nXOffset;
        const int d = abs(px - nPrev);
        // Four steps make a cell. A tick without movement is allowed because the robot may spend
        // one on turning.
        ASSERT_TRUE(d == 0 || d == 4) << "tick " << t << " moved " << d;
        EXPECT_EQ(10, p->m_y);
        // The box moves with the offset inside the cell, so contact follows the picture and not
        // the cell grid.
        EXPECT_EQ(Box({p->m_nXOffset, 0, p->m_nXOffset + 15, 15}), Box(p->m_ActionBounds));
        nMin = std::min(nMin, px);
        nMax = std::max(nMax, px);
        nPrev = px;
    }
    EXPECT_EQ(c.nLeftPixel, nMin);
    EXPECT_EQ(c.nRightPixel, nMax);
}

// The limits come from the last cell the robot may stand in: the platform's end cells 5 and 10
// give 80 and 160, and the cells beside the walls, 5 and 11, give 80 and 176.
INSTANTIATE_TEST_SUITE_P(
    Floors, RobotWalk,
    ::testing::Values(
        // A platform of cells 5-10: the robot's own cell never leaves it.
        SWalkCase{"PlatformEdges", 5, 10, 0, 0, 5 * 16, 10 * 16},
        // Walls in cells 4 and 12: it turns in the cell next to each.
        SWalkCase{"Walls", 1, 30, 4, 12, 5 * 16, 11 * 16}),
    [](const ::testing::TestParamInfo<SWalkCase>& i) { return std::string(i.param.szName); });

// Uses the heartbeat and not Tick(), because falling is done by the world update and not by the
// robot itself.
TEST_F(Hazards, RobotWhoseFloorGoesFallsACellATickWhileInView) {
    Wall(13, 15);  // a one-cell ledge: the robot turns in place on it
    CRobot* p = Spawn<CRobot>(SP_TALL_R, 13, 14);
    ASSERT_NE(nullptr, p);
    Beat(3);
    EXPECT_EQ(13, p->m_x);
    EXPECT_EQ(14, p->m_y);
    EXPECT_EQ(0, p->m_nXOffset);
    // Takes the ledge away. From row 14 the robot then needs six ticks, one row each, to reach row
    // 20 above the floor.
    SetFg(13, 15, 0, SPR_EMPTY);
    for (int t = 1; t <= 6; t++) {
        Beat();
        EXPECT_EQ(14 + t, p->m_y) << "tick " << t;
        // On the tick it lands it may walk on at once.
        if (t < 6) {
            EXPECT_EQ(13 * 16, p->m_x * 16 + p->m_nXOffset) << "no step while falling";
        }
    }
    Beat();
    EXPECT_EQ(20, p->m_y) << "it lands on the floor of row 21";
}

// The robot hangs in the air at row 14 with nothing beneath it before row 21, so only its being
// out of view can hold it there.
TEST_F(Hazards, RobotOutOfViewDoesNotFall) {
    CRobot* p = Spawn<CRobot>(SP_TALL_R, 60, 14);
    ASSERT_NE(nullptr, p);
    // The precondition of the test: if the robot were in view, the check below would be about
    // something else.
    ASSERT_FALSE(p->IsInView());
    Beat(5);
    EXPECT_EQ(14, p->m_y);
}

struct SShootCase {
    const char* szName;
    int nSprite;
    // The robot stands at (20, 20), so an offset of (-5, -2) puts the hero at (15, 18).
    int nHeroDX, nHeroDY;   // hero cell relative to the robot's
    bool bInView;
    bool bShoots;
};
void PrintTo(const SShootCase& c, std::ostream* os) { *os << c.szName; }

class RobotShooting : public Hazards, public ::testing::WithParamInterface<SShootCase> {};

// The shot is left to chance, so the test repeats one moment 4000 times and judges the count. At 6
// in 100 about 240 shots are expected; the limits of 160 and 320 lie more than five standard
// deviations away, so chance alone hardly ever breaks them.
TEST_P(RobotShooting, ShootsAboutSixTimesInAHundredWhenItSeesTheHero) {
    const SShootCase& c = GetParam();
    CRobot* p = Spawn<CRobot>(c.nSprite, 20, 20);
    ASSERT_NE(nullptr, p);
    x = 20 + c.nHeroDX;
    y = 20 + c.nHeroDY;
    // xo and yo are the cell at the top left of the view, which is 12 cells wide and 10 high. With
    // 14 for both it shows columns 14 to 25 and rows 14 to 23, so the robot is in view; with xo at
    // 40 it lies to the left of it.
    xo = c.bInView ? 14 : 40;
    yo = 14;
    const int nDir = p->m_nDir;
    const int nTicks = 4000;
    int nShots = 0;
    for (int t = 0; t < nTicks; t++) {
        // Always the same eligible moment: on its cell, ready to shoot.
        p->m_x = 20;
        // Tick moves the robot and may turn it or start its delay, so these fields are put back
        // before each try. Otherwise most ticks would not be a moment at which it could shoot.
        p->m_nXOffset = 0;
        p->m_nDir = nDir;
        p->m_nShootDelay = 0;
        p->Tick();
        if (!g_apBullets.empty()) {
            ASSERT_EQ(1u, g_apBullets.size());
            const CBullet* b = g_apBullets[0];
            EXPECT_EQ(BULLET_MONSTER, b->m_eType);
            // The robot takes its step of 4 pixels before it shoots, so the bullet starts at 324
            // when it faces right and at 316 when it faces left.
            EXPECT_EQ(20 * 16 + 4 * nDir, b->m_x) << "from where it stands after its step";
            EXPECT_EQ(20 * 16, b->m_y);
            EXPECT_EQ(16 * nDir, b->m_dx);
            EXPECT_EQ(0, b->m_dy);
            EXPECT_EQ(CRobot::SHOOT_DELAY, p->m_nShootDelay);
            nShots++;
            // Leaves the list empty for the next try, so that a bullet found there was shot in
            // that tick and the check for exactly one holds.
            DeleteAllBullets();
        }
    }
    if (c.bShoots) {
        EXPECT_GT(nShots, nTicks * 4 / 100);
        EXPECT_LT(nShots, nTicks * 8 / 100);
    } else {
        EXPECT_EQ(0, nShots);
    }
}

// The hero must be in view, in the robot's column or ahead of it, and at most two rows above or
// below. The cases that fail change one condition each; the last shows that the tall robot does
// not shoot even with the rest fulfilled.
INSTANTIATE_TEST_SUITE_P(
    Sight, RobotShooting,
    ::testing::Values(SShootCase{"FacingHeroSameRow", SP_ROBOT_R, 3, 0, true, true},
                      SShootCase{"FacingHeroTwoRowsUp", SP_ROBOT_L, -5, -2, true, true},
                      SShootCase{"FacingHeroTwoRowsDown", SP_ROBOT_R, 1, 2, true, true},
                      SShootCase{"HeroInItsColumn", SP_ROBOT_L, 0, 0, true, true},
                      SShootCase{"ThreeRowsUp", SP_ROBOT_R, 3, -3, true, false},
                      SShootCase{"ThreeRowsDown", SP_ROBOT_R, 3, 3, true, false},
                      SShootCase{"HeroBehindIt", SP_ROBOT_R, -3, 0, true, false},
                      SShootCase{"OutOfView", SP_ROBOT_R, 3, 0, false, false},
                      SShootCase{"TallRobot", SP_TALL_R, 3, 0, true, false}),
    [](const ::testing::TestParamInfo<SShootCase>& i) { return std::string(i.param.szName); });

// Here the place and direction are reset each tick but the shoot delay is not, so the robot's own
// countdown sets the distance between shots.
TEST_F(Hazards, RobotWaitsThirtySixTicksBetweenShots) {
    CRobot* p = Spawn<CRobot>(SP_ROBOT_R, 20, 20);
    ASSERT_NE(nullptr, p);
    x = 25;
    y = 20;
    xo = 14;
    yo = 14;
    std::vector<int> anShots;
    for (int t = 0; t < 3000; t++) {
        p->m_x = 20;
        p->m_nXOffset = 0;
        p->m_nDir = 1;
        p->Tick();
        if (!g_apBullets.empty()) anShots.push_back(t);
        DeleteAllBullets();
    }
    // The smallest gap means little if there are only a few shots, so a good number of them is
    // required first.
    ASSERT_GE(anShots.size(), 10u);
    int nMinGap = 1000;
    for (size_t i = 1; i < anShots.size(); i++) nMinGap = std::min(nMinGap, anShots[i] - anShots[i - 1]);
    // A shot in tick t sets the delay to SHOOT_DELAY, and the ticks that count it down cannot
    // shoot. The next shot can come in tick t + SHOOT_DELAY + 1 at the earliest.
    EXPECT_GE(nMinGap, CRobot::SHOOT_DELAY + 1);
}

// ---- Shot and removed -------------------------------------------------------------------

struct SShotCase {
    const char* szName;
    int nSprite;
    int nPoints;
    bool bFloating;     // the points float up from its cell
    bool bExplodes;
};
void PrintTo(const SShotCase& c, std::ostream* os) { *os << c.szName; }

class ShotHazards : public Hazards, public ::testing::WithParamInterface<SShotCase> {};

// OnHeroShot is called by hand. It adds the score and spawns the effects but only asks for removal
// through its return value, so the thing itself is still in the list afterwards.
TEST_P(ShotHazards, ShotScoresExplodesAndIsRemoved) {
    const SShotCase& c = GetParam();
    CThing* p = Spawn<CThing>(c.nSprite, 12, 18);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(THING_DELETE, p->OnHeroShot());
    EXPECT_EQ(c.nPoints, g_nScore);
    const std::vector<CFloatingScore*> apScore = All<CFloatingScore>();
    // The number is asserted before the first element is read. For a soft block no score may
    // appear, although its 10 points are counted.
    ASSERT_EQ(c.bFloating ? 1u : 0u, apScore.size());
    if (c.bFloating) {
        EXPECT_EQ(c.nPoints, Shown(apScore[0]));
        EXPECT_EQ(12, apScore[0]->m_x);
        EXPECT_EQ(18, apScore[0]->m_y);
    }
    const std::vector<CExplosion*> apBoom = All<CExplosion>();
    ASSERT_EQ(c.bExplodes ? 1u : 0u, apBoom.size());
    if (c.bExplodes) {
        EXPECT_EQ(12, apBoom[0]->m_x);
        EXPECT_EQ(18, apBoom[0]->m_y);
    }
}

// The table covers the combinations in use: most targets both float their points and explode, the
// soft block only explodes, and the weight only floats its points.
INSTANTIATE_TEST_SUITE_P(
    Targets, ShotHazards,
    ::testing::Values(SShotCase{"Crawler", SP_CRAWLER_L, 100, true, true},
                      SShotCase{"SmallRobot", SP_ROBOT_L, 100, true, true},
                      SShotCase{"SoftBlock", SP_SOFT, 10, false, true},
                      SShotCase{"Acme", SP_ACME, 500, true, false}),
    [](const ::testing::TestParamInfo<SShotCase>& i) { return std::string(i.param.szName); });

// The last argument of check_solid decides whether things count as walls as well as level cells.
// The block's cell in the level is empty, so other code sees a wall there only if it asks for
// things too.
TEST_F(Hazards, HeroBulletBreaksASoftBlockAndMonsterBulletsStopAtIt) {
    CSoftBlock* p = Spawn<CSoftBlock>(SP_SOFT, 40, 15);
    ASSERT_NE(nullptr, p);
    EXPECT_TRUE(check_solid(40, 15, true));
    EXPECT_FALSE(check_solid(40, 15, false)) << "a wall only as a thing";
    CBullet monster;
    monster.m_eType = BULLET_MONSTER;
    // The bullet's box is the middle 8 by 8 pixels of cell (40, 15), which spans 640 to 655 and
    // 240 to 255. A return of true means that the bullet was stopped, whether or not it did any
    // damage.
    EXPECT_TRUE(CheckCollision(644, 244, 651, 251, &monster));
    EXPECT_TRUE(Alive(p));
    EXPECT_EQ(0, g_nScore);
    CBullet hero;
    hero.m_eType = BULLET_HERO;
    // The same box with a hero's bullet also breaks the block. CheckCollision carries out the
    // removal that OnHeroShot asks for, so the pointer may only be compared from here on.
    EXPECT_TRUE(CheckCollision(644, 244, 651, 251, &hero));
    EXPECT_FALSE(Alive(p));
    EXPECT_EQ(10, g_nScore);
    EXPECT_TRUE(All<CFloatingScore>().empty());
    EXPECT_EQ(1u, All<CExplosion>().size());
    EXPECT_FALSE(check_solid(40, 15, true));
}

// Plays the whole way from the key to the broken block, which stands three cells in front of the
// hero.
TEST_F(Hazards, HeroShootsHisWayThroughASoftBlock) {
    CSoftBlock* p = Spawn<CSoftBlock>(SP_SOFT, 13, 20);
    ASSERT_NE(nullptr, p);
    key_shoot = 1;
    // Waits up to five ticks for the shot and then releases the key, so that exactly one bullet is
    // under way.
    for (int t = 0; t < 5 && g_apBullets.empty(); t++) Beat();
    key_shoot = 0;
    ASSERT_EQ(1, CountHeroBullets());
    // The loop ends as soon as the block is gone, and its limit makes a missing hit fail instead
    // of running on.
    for (int t = 0; t < 4 && Alive(p); t++) Beat();
    EXPECT_FALSE(Alive(p));
    EXPECT_EQ(10, g_nScore);
    EXPECT_TRUE(g_apBullets.empty());
}

// ---- Cameras ----------------------------------------------------------------------------

TEST_F(Hazards, LevelStartCountsTheCamerasItSpawns) {
    // A wrong count is put in first to show that the per-level step resets it. That step has to
    // run before parse_level, which spawns the cameras and counts them; the other way round the
    // count would be lost.
    CCamera::c_nNumCameras = 7;
    g_ThingFactory.PerLevelInitialize();
    EXPECT_EQ(0, CCamera::c_nNumCameras);
    for (int cx : {30, 33, 36}) SetFg(cx, 12, HSET, SP_CAMERA);
    parse_level();
    EXPECT_EQ(3u, All<CCamera>().size());
    EXPECT_EQ(3, CCamera::c_nNumCameras);
}

// The count goes down in OnHeroShot and not when the thing is deleted: here neither camera leaves
// the list, and the second shot still pays the bonus. The total is 100 + 100 + 10000 = 10200.
TEST_F(Hazards, ShootingTheLastCameraPaysTheBonusAtTheHerosCell) {
    std::vector<CCamera*> ap;
    for (int cx : {30, 33}) ap.push_back(Spawn<CCamera>(SP_CAMERA, cx, 12));
    ASSERT_TRUE(ap[0] && ap[1]);
    EXPECT_EQ(THING_DELETE, ap[0]->OnHeroShot());
    EXPECT_EQ(100, g_nScore);
    EXPECT_EQ(1, CCamera::c_nNumCameras);
    EXPECT_EQ(1u, All<CFloatingScore>().size());
    EXPECT_EQ(THING_DELETE, ap[1]->OnHeroShot());
    EXPECT_EQ(100 + 100 + 10000, g_nScore);
    EXPECT_EQ(0, CCamera::c_nNumCameras);
    // Scores are listed in the order they were made: the first camera's points, the second's, then
    // the bonus. The points float up from the camera's cell and the bonus from the hero's.
    const std::vector<CFloatingScore*> apScore = All<CFloatingScore>();
    ASSERT_EQ(3u, apScore.size());
    EXPECT_EQ(100, Shown(apScore[1]));
    EXPECT_EQ(33, apScore[1]->m_x);
    EXPECT_EQ(10000, Shown(apScore[2]));
    EXPECT_EQ(x, apScore[2]->m_x);
    EXPECT_EQ(y, apScore[2]->m_y);
    EXPECT_EQ(2u, All<CExplosion>().size());
}

// ---- Flame throwers ---------------------------------------------------------------------

TEST_F(Hazards, FlameBurnsForTwentyEightTicksOfEverySixty) {
    // Runs two full rounds of 60 ticks and notes the ticks that end with an action box.
    for (int nSprite : {SP_FLAME_L, SP_FLAME_R}) {
        CFlameThrow* p = Spawn<CFlameThrow>(nSprite, 30, 12);
        ASSERT_NE(nullptr, p);
        const SBounds burning = p->m_nDir < 0 ? SBounds{-32, 0, 15, 15} : SBounds{0, 0, 47, 15};
        std::vector<int> anBurning;
        for (int t = 1; t <= 120; t++) {
            EXPECT_EQ(0, p->Tick());
            // Outside the burning time the box is empty, so touching the thrower then costs
            // nothing.
            if (p->m_ActionBounds.IsNone()) continue;
            EXPECT_EQ(Box(burning), Box(p->m_ActionBounds)) << "tick " << t;
            anBurning.push_back(t);
        }
        // Two rounds of 28 ticks make 56. The first burn lasts from tick 32 to 59 and the second
        // starts 60 ticks later at 92, so index 27 is the last tick of the first burn and index 28
        // the first of the second.
        ASSERT_EQ(56u, anBurning.size()) << nSprite;
        EXPECT_EQ(32, anBurning.front());
        EXPECT_EQ(59, anBurning[27]);
        EXPECT_EQ(92, anBurning[28]);
    }
}

TEST_F(Hazards, FlameHurtsTheHeroTwoCellsAwayButNotThree) {
    CFlameThrow* pNear = Spawn<CFlameThrow>(SP_FLAME_R, 8, 20);    // reaches cells 8-10
    CFlameThrow* pFar = Spawn<CFlameThrow>(SP_FLAME_L, 13, 20);    // reaches cells 11-13
    ASSERT_TRUE(pNear && pFar);
    int nFirstHurt = 0;
    for (int t = 1; t <= 40 && !nFirstHurt; t++) {
        Beat();
        if (g_nHealth < 10) nFirstHurt = t;
    }
    // The flame that its 32nd tick lights burns the hero in the next tick's contact test.
    EXPECT_EQ(33, nFirstHurt);
    EXPECT_EQ(9, g_nHealth);
    // Takes away the near flame, so that a later loss of health could only come from the far one.
    DeleteThingAt(FindThing(pNear));
    // Clears the protection from the first burn, which could otherwise hide a hurt from the far
    // flame. The 60 beats that follow are a whole round and so include its complete burning time.
    nHurtCounter = 0;
    for (int t = 0; t < 60; t++) Beat();
    EXPECT_EQ(9, g_nHealth) << "the left flame ends a cell short of the hero";
}

// ---- Dynamite ---------------------------------------------------------------------------

TEST_F(Hazards, DynamiteFallsWhileItsFuseBurnsAndIsGoneOnItsTwentyNinthTick) {
    // Only Tick is called, so the dynamite stays in row 12 and the test sees just its counter at
    // work. Falls() is true up to tick 12 and false once the flames start, which keeps a burning
    // charge in its place.
    CDynamite* p = Spawn<CDynamite>(SP_DYNAMITE, 30, 12);
    ASSERT_NE(nullptr, p);
    for (int t = 1; t <= 28; t++) {
        ASSERT_EQ(0, p->Tick()) << "tick " << t;
        EXPECT_EQ(t <= 12, p->Falls()) << "tick " << t;
    }
    EXPECT_EQ(THING_DELETE, p->Tick());
}

// Adds real sound output to the hazards world, using one silent sound for the explosion.
class DynamiteSound : public Hazards {
protected:
    void SetUp() override {
        Hazards::SetUp();
        ASSERT_TRUE(vxSoundInit()) << "the dummy audio driver should open";
        WriteFile("explode.wav", brektest::SilentWav());
        // With the other sounds set to -1, the explosion is the only one that can occupy a
        // channel, so a busy channel identifies it.
        for (int& h : g_iSounds) h = -1;
        g_iSounds[SOUND_EXPLODE] = vxSoundLoad("explode.wav");
        ASSERT_GE(g_iSounds[SOUND_EXPLODE], 1);
    }
    void TearDown() override {
        // Playback is stopped before the sounds are given up, and the device is closed last. The
        // handles go back to -1 because the sounds they named no longer exist for the tests that
        // follow.
        Mix_HaltChannel(-1);
        vxSoundDone();
        Mix_CloseAudio();
        for (int& h : g_iSounds) h = -1;
        Hazards::TearDown();
    }
    ScratchDir m_dir;
};

TEST_F(DynamiteSound, ExplosionSoundPlaysOnItsEighthTick) {
    CDynamite* p = Spawn<CDynamite>(SP_DYNAMITE, 30, 12);
    ASSERT_NE(nullptr, p);
    for (int t = 1; t <= 7; t++) {
        p->Tick();
        // Mix_Playing returns 1 while a channel is in use. Nothing else is playing, so the sound
        // takes channel 0, the first free one.
        EXPECT_EQ(0, Mix_Playing(0)) << "tick " << t;
    }
    p->Tick();
    EXPECT_EQ(1, Mix_Playing(0));
}

// ---- Falling weight ---------------------------------------------------------------------

struct SAcmeCase {
    const char* szName;
    int nHeroDX, nHeroDY;   // hero cell relative to the weight's left cell
    bool bTriggers;
};
void PrintTo(const SAcmeCase& c, std::ostream* os) { *os << c.szName; }

class AcmeTrigger : public Hazards, public ::testing::WithParamInterface<SAcmeCase> {};

// The trigger is decided inside Tick from the hero's cell alone, so setting x and y is enough.
// Once triggered, the state goes from WAITING to 0 and IsShootable becomes true, though the shoot
// box stays empty until the weight falls.
TEST_P(AcmeTrigger, ShakesOnlyWhenTheHeroPassesBeneath) {
    const SAcmeCase& c = GetParam();
    CAcme* p = Spawn<CAcme>(SP_ACME, 40, 10);
    ASSERT_NE(nullptr, p);
    x = 40 + c.nHeroDX;
    y = 10 + c.nHeroDY;
    EXPECT_EQ(0, p->Tick());
    EXPECT_EQ(c.bTriggers ? 0 : CAcme::WAITING, p->m_nState);
    EXPECT_EQ(c.bTriggers, p->IsShootable());
    if (!c.bTriggers) {
        // Further ticks with the hero in the same place must not set it off late, nor move it.
        for (int t = 0; t < 30; t++) EXPECT_EQ(0, p->Tick());
        EXPECT_EQ(CAcme::WAITING, p->m_nState);
        EXPECT_EQ(Box({0, 0, 31, 15}), Box(p->m_ActionBounds));
    }
}

// The weight covers columns 40 and 41, so offsets 0 and 1 are beneath it while -1 and 2 just miss.
// The hero's row must also be greater than the weight's: the same row does not count.
INSTANTIATE_TEST_SUITE_P(
    Places, AcmeTrigger,
    ::testing::Values(SAcmeCase{"BeneathLeftHalf", 0, 3, true},
                      SAcmeCase{"BeneathRightHalf", 1, 3, true},
                      SAcmeCase{"JustBelow", 0, 1, true},
                      SAcmeCase{"BesideLeft", -1, 3, false},
                      SAcmeCase{"BesideRight", 2, 3, false},
                      SAcmeCase{"SameRow", 0, 0, false},
                      SAcmeCase{"Above", 1, -2, false}),
    [](const ::testing::TestParamInfo<SAcmeCase>& i) { return std::string(i.param.szName); });

// Follows m_nState through its two uses. While shaking it counts up by 2 from 0 to 16 and the box
// stays where it is; after that it grows by 8 and is also the distance fallen in pixels.
TEST_F(Hazards, AcmeShakesEightTicksThenDropsAndVanishesOnTheFloor) {
    CAcme* p = Spawn<CAcme>(SP_ACME, 40, 10);
    ASSERT_NE(nullptr, p);
    x = 41;
    y = 20;
    ASSERT_EQ(0, p->Tick());
    ASSERT_EQ(0, p->m_nState);
    for (int t = 1; t <= 8; t++) {
        ASSERT_EQ(0, p->Tick());
        EXPECT_EQ(2 * t, p->m_nState);
        EXPECT_EQ(Box({0, 0, 31, 15}), Box(p->m_ActionBounds)) << "shaking in place";
        EXPECT_TRUE(p->m_ShootBounds.IsNone());
    }
    // Falling: 8 pixels a tick, until its box reaches the floor of row 21.
    const int nFloorTop = 21 * 16;
    // Falling goes on from the 16 that shaking ended with, so the first drop is already 24 pixels.
    int nPrev = p->m_nState;
    for (int t = 1; t <= 40; t++) {
        const int nResult = p->Tick();
        const int s = p->m_nState;
        EXPECT_EQ(nPrev + 8, s);
        // The lower edge is at 160 + s + 15. At s = 160 it is 335, still one pixel above the floor
        // at 336; at s = 168 it is 343. The weight must therefore vanish on the 19th falling tick,
        // neither earlier nor later.
        const bool bOnFloor = 10 * 16 + s + 15 >= nFloorTop;
        if (nResult == THING_DELETE) {
            EXPECT_TRUE(bOnFloor) << "removed in mid-air at drop " << s;
            EXPECT_TRUE(All<CExplosion>().empty()) << "it lands without an explosion";
            return;
        }
        ASSERT_FALSE(bOnFloor) << "fell into the floor at drop " << s;
        for (const SBounds* b : {&p->m_ActionBounds, &p->m_VisibleBounds, &p->m_ShootBounds})
            EXPECT_EQ(Box({0, s, 31, s + 15}), Box(*b));
        nPrev = s;
    }
    // Reached only when 40 ticks pass without a landing, since the landing returns from inside the
    // loop.
    ADD_FAILURE() << "the weight never landed";
}

TEST_F(Hazards, AcmeHitsTheHeroEvenDuringProtectionAndVanishes) {
    CAcme* p = Spawn<CAcme>(SP_ACME, 10, 19);   // over the hero's head
    ASSERT_NE(nullptr, p);
    // The hero is protected, yet he must lose a health point. The counter may only have run down a
    // little afterwards: a value of 10 or more would mean that the hit had started a new
    // protection.
    nHurtCounter = 10;
    Beat();
    EXPECT_EQ(9, g_nHealth);
    EXPECT_FALSE(Alive(p));
    EXPECT_GT(nHurtCounter, 0);
    EXPECT_LT(nHurtCounter, 10) << "the hit starts no new protection";
}

// ---- Fans -------------------------------------------------------------------------------

struct SFanCase {
    const char* szName;
    int nSprite;
    int nPushed;    // pixels the hero ends up blown from where he stood
};
void PrintTo(const SFanCase& c, std::ostream* os) { *os << c.szName; }

class FanBlow : public Hazards, public ::testing::WithParamInterface<SFanCase> {};

// The hero is blown 8 pixels a tick until no part of him is in the action box. The expected 56
// pixels are seven pushes, so 12 beats leave five in which he must stand still again.
TEST_P(FanBlow, BlowsTheHeroUntilHeLeavesTheCellsInFront) {
    const SFanCase& c = GetParam();
    CFan* p = Spawn<CFan>(c.nSprite, 10, 19);   // the hero's head row; he stands in it
    ASSERT_NE(nullptr, p);
    const int nStart = HeroBoxLeft();
    int nPrev = nStart;
    for (int t = 1; t <= 12; t++) {
        Beat();
        const int d = HeroBoxLeft() - nPrev;
        // A beat either moves him by one full push in the fan's direction or not at all. Any other
        // distance would mean that something else is moving him.
        EXPECT_TRUE(d == 0 || d == 8 * (c.nPushed > 0 ? 1 : -1)) << "tick " << t;
        nPrev = HeroBoxLeft();
    }
    EXPECT_EQ(nStart + c.nPushed, HeroBoxLeft());
    EXPECT_EQ(20, y);
    EXPECT_EQ(1, hero_dir) << "a push does not turn him";
}

INSTANTIATE_TEST_SUITE_P(
    Directions, FanBlow,
    // The last push leaves the box 8 pixels past the last whole position inside.
    ::testing::Values(SFanCase{"Right", SP_FAN_R, 48 + 8}, SFanCase{"Left", SP_FAN_L, -48 - 8}),
    [](const ::testing::TestParamInfo<SFanCase>& i) { return std::string(i.param.szName); });

// The hero stands in the fan's own cells throughout, so a fan that could blow would move him at
// once.
TEST_F(Hazards, FanThatIsShotOrSwitchedOffNeverBlows) {
    CFan* pShot = Spawn<CFan>(SP_FAN_R, 10, 19);
    ASSERT_NE(nullptr, pShot);
    const int nStart = HeroBoxLeft();
    EXPECT_EQ(0, pShot->OnHeroShot());
    Beat(8);
    EXPECT_EQ(nStart, HeroBoxLeft()) << "shot once";
    EXPECT_EQ(0, pShot->OnHeroShot());
    Beat(8);
    EXPECT_EQ(nStart, HeroBoxLeft()) << "shot again: it spins, but never blows";
    // After the second shot the fan needs 1 + 2 + 3 + 4 + 5 = 15 ticks to run down, so after 8
    // beats it is still turning. That makes the unmoved hero a check of the blowing and not of a
    // fan standing still.
    EXPECT_NE(0, pShot->m_nSpeed);
    // The first fan has to go before another is put in the same cell, so that what follows is
    // about the second one alone.
    DeleteThingAt(FindThing(pShot));

    CFan* pOff = Spawn<CFan>(SP_FAN_OFF, 10, 19);
    ASSERT_NE(nullptr, pOff);
    Beat(20);
    EXPECT_EQ(nStart, HeroBoxLeft()) << "switched off";
    EXPECT_EQ(0, pOff->m_nFrame) << "and never turns";
}

// Ticks between the frame changes of a fan over nTicks ticks.
std::vector<int> FrameGaps(CFan* p, int nTicks) {
    // The first gap is counted from the call itself, so a new call after a shot begins its
    // measurement at that shot. The frames must follow each other as 0, 1, 2, 3, 0 without a skip.
    std::vector<int> an;
    int nLast = 0, nFrame = p->m_nFrame;
    for (int t = 1; t <= nTicks; t++) {
        p->Tick();
        if (p->m_nFrame == nFrame) continue;
        EXPECT_EQ((nFrame + 1) % 4, p->m_nFrame);
        nFrame = p->m_nFrame;
        an.push_back(t - nLast);
        nLast = t;
    }
    return an;
}

TEST_F(Hazards, ShotFanSpinsDownAFrameSlowerEachTimeAndStops) {
    CFan* p = Spawn<CFan>(SP_FAN_R, 30, 12);   // two ticks a frame
    ASSERT_NE(nullptr, p);
    // Speed 2 means two ticks a frame, so 10 ticks show five changes.
    EXPECT_EQ((std::vector<int>{2, 2, 2, 2, 2}), FrameGaps(p, 10));
    p->OnHeroShot();
    // After the shot the gaps grow by one up to 5 and then the fan stops: 2 + 3 + 4 + 5 = 14
    // ticks. The call runs for 60, so one change too many would be recorded.
    const std::vector<int> anDown = FrameGaps(p, 60);
    EXPECT_EQ((std::vector<int>{2, 3, 4, 5}), anDown);
    EXPECT_EQ(0, p->m_nSpeed);
    // A second shot: at once one frame a tick, and down again the same way.
    EXPECT_EQ(0, p->OnHeroShot());
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5}), FrameGaps(p, 60));
    EXPECT_EQ(0, p->m_nSpeed);
}

// ---- Test block -------------------------------------------------------------------------

TEST_F(Hazards, TestBlockCostsOneHealthEachTimeTheHeroStepsOnIt) {
    // The block sits in the floor row, with its box for stepping on reaching up over the hero's
    // two rows. Damage is given on entering that box and not while staying in it, so the test
    // moves him on, lets him stand, moves him off and on again.
    CTest* p = Spawn<CTest>(SP_TEST, 20, 21);   // in the floor, replacing its wall
    ASSERT_NE(nullptr, p);
    EXPECT_TRUE(check_solid(20, 21, true)) << "it is the floor there now";
    relocate_hero(17, 20);
    Beat();
    EXPECT_EQ(10, g_nHealth);
    relocate_hero(20, 20);
    Beat();
    EXPECT_EQ(9, g_nHealth);
    EXPECT_EQ(20, y) << "he stands on it";
    Beat(3);
    EXPECT_EQ(9, g_nHealth) << "standing on costs nothing more";
    relocate_hero(17, 20);
    Beat();
    // Confirms that the protection from the first step is still running. Only then does the second
    // loss of health prove that the block ignores it.
    ASSERT_GT(nHurtCounter, 0);
    relocate_hero(19, 20);
    x_small = 1;  // half on it, wholly above it
    Beat();
    EXPECT_EQ(8, g_nHealth) << "no protection against the block";
}

// ---- Drawing ----------------------------------------------------------------------------

class HazardDrawing : public Hazards {
protected:
    // The picture must be set after the base set-up, which creates set 1. A skip in SetUp also
    // keeps the test body from running, so the tests need no check of their own for the canvas.
    void SetUp() override {
        Hazards::SetUp();
        if (!m_canvas.Ready()) GTEST_SKIP() << "no 32-bit view surface";
        Set(HSET)->m_pImage = Canvas::MakeSheet(HSET);
        xo = yo = xo_small = 0;
    }
    // The sprite of set 1 shown at pixel (px, py) of cell (cx, cy), or -1.
    int At(int cx, int cy, int px = 8, int py = 8) const {
        // The view begins at pixel (16, 16) of the surface. With the view origin at 0, the middle
        // of cell (2, 3) is at 16 + 32 + 8 = 56 and 16 + 48 + 8 = 72. A test that sets yo must
        // pass the row less yo.
        return m_canvas.SpriteAt(16 + 16 * cx + px, 16 + 16 * cy + py, HSET);
    }
    Canvas m_canvas;
};

TEST_F(HazardDrawing, SpikeShowsItsTouchedFrame) {
    CSpike* p = Spawn<CSpike>(SP_SMALL_SPIKE, 2, 3);
    ASSERT_NE(nullptr, p);
    p->Draw();
    EXPECT_EQ(SP_SMALL_SPIKE, At(2, 3));
    p->HeroOverlaps();
    p->Draw();
    EXPECT_EQ(SP_SMALL_SPIKE + 1, At(2, 3));
    // The touched frame lasts as long as the hit timer, so ten ticks bring the first picture back.
    for (int t = 0; t < 10; t++) p->Tick();
    p->Draw();
    EXPECT_EQ(SP_SMALL_SPIKE, At(2, 3));
}

TEST_F(HazardDrawing, SpikeBallIsDrawnAtItsBounce) {
    CSpikeBall* p = Spawn<CSpikeBall>(SP_BALL, 2, 5);
    ASSERT_NE(nullptr, p);
    p->Tick();  // 8 units, 16 pixels up
    p->Draw();
    // Two opposite corners in the cell above show that the whole picture moved, and the empty top
    // of the ball's own cell shows that nothing was left behind.
    EXPECT_EQ(SP_BALL, At(2, 4, 0, 0));
    EXPECT_EQ(SP_BALL, At(2, 4, 15, 15));
    EXPECT_EQ(-1, At(2, 5, 8, 0));
}

struct SCrawlDrawCase {
    int nSide, nDir, nAnim, nFrame;
};

// When side and direction have the same sign the frame is the animation count, otherwise it is 3
// minus the count. Side 1 going up with count 1 gives 3 - 1 = 2, and side -1 going up with count 2
// gives 2.
TEST_F(HazardDrawing, CrawlerLegsRunBackwardsInOneSense) {
    const SCrawlDrawCase aCases[] = {
        {1, -1, 0, 3}, {1, -1, 1, 2}, {1, 1, 1, 1}, {-1, -1, 2, 2}, {-1, 1, 3, 0}, {-1, 1, 0, 3}};
    CCrawler* p = Spawn<CCrawler>(SP_CRAWLER_R, 3, 2);
    ASSERT_NE(nullptr, p);
    // With an offset of 5 the picture starts at pixel row 5 of the cell, so row 4 must still be
    // empty.
    p->m_nYOffset = 5;
    for (const SCrawlDrawCase& c : aCases) {
        m_canvas.Clear();
        p->m_nSide = c.nSide;
        p->m_nDir = c.nDir;
        anim4_count = c.nAnim;
        p->Draw();
        EXPECT_EQ(SP_CRAWLER_R + c.nFrame, At(3, 2, 8, 5)) << c.nSide << " " << c.nDir << " " << c.nAnim;
        EXPECT_EQ(-1, At(3, 2, 8, 4)) << "drawn 5 pixels lower";
    }
}

// The pictures are fixed numbers in the robot's set and do not start from the sprite it was
// spawned from. A small robot uses 32 plus the animation count in both directions. A tall one uses
// the count in the upper row when facing right and 4 more when facing left, with the lower half 16
// further on: count 2 facing left gives 6 and 22.
TEST_F(HazardDrawing, RobotsDrawTheirFixedPicturesOfTheirSet) {
    const struct {
        int nSprite, nDir, nAnim;
        int nTop, nBottom;  // -1: nothing in the row above
    } aCases[] = {
        {SP_ROBOT_R, 1, 2, -1, 34},
        {SP_ROBOT_L, -1, 3, -1, 35},
        {SP_TALL_R, 1, 1, 1, 17},
        {SP_TALL_R, -1, 2, 6, 22},
    };
    for (const auto& c : aCases) {
        m_canvas.Clear();
        CRobot* p = Spawn<CRobot>(c.nSprite, 4, 6);
        ASSERT_NE(nullptr, p);
        p->m_nDir = c.nDir;
        // Moves the picture 4 pixels left, so it covers pixels -4 to 11 of the cell and leaves
        // pixel 12 empty.
        p->m_nXOffset = -4;
        anim4_count = c.nAnim;
        p->Draw();
        EXPECT_EQ(c.nBottom, At(4, 6, -4, 8)) << c.nSprite;
        EXPECT_EQ(-1, At(4, 6, 12, 8)) << "drawn 4 pixels left";
        EXPECT_EQ(c.nTop, At(4, 5, 0, 8)) << c.nSprite;
        DeleteThingAt(FindThing(p));
    }
}

// The warning is a single picture in the thrower's own cell at timers 16 and 17. While burning,
// the first two cells swap their frames and the third keeps its own: timer 32 gives 1, 2, 3 and
// timer 34 gives 2, 1, 3. The left thrower uses the same offsets downwards.
TEST_F(HazardDrawing, FlameThrowerWarnsThenBurnsThreeCells) {
    const struct {
        int nSprite, nTimer;
        int anFrame[3];     // offsets from the base sprite in cells x, x + dir, x + 2 dir; 99 none
    } aCases[] = {
        {SP_FLAME_R, 10, {99, 99, 99}},
        {SP_FLAME_R, 16, {0, 99, 99}},
        {SP_FLAME_R, 18, {99, 99, 99}},
        {SP_FLAME_R, 32, {1, 2, 3}},
        {SP_FLAME_R, 34, {2, 1, 3}},
        {SP_FLAME_L, 17, {0, 99, 99}},
        {SP_FLAME_L, 33, {-1, -2, -3}},
        {SP_FLAME_L, 59, {-2, -1, -3}},
    };
    for (const auto& c : aCases) {
        m_canvas.Clear();
        CFlameThrow* p = Spawn<CFlameThrow>(c.nSprite, 5, 4);
        ASSERT_NE(nullptr, p);
        p->m_nTimer = c.nTimer;
        p->Draw();
        for (int i = 0; i < 3; i++) {
            // The mark 99 becomes -1, the answer for a place where nothing was drawn. Otherwise
            // the offset is added to the thrower's own sprite: 19 - 3 = 16 for the far cell of a
            // left flame.
            const int nWant = c.anFrame[i] == 99 ? -1 : c.nSprite + c.anFrame[i];
            EXPECT_EQ(nWant, At(5 + i * p->m_nDir, 4)) << c.nSprite << " timer " << c.nTimer << " cell " << i;
        }
        DeleteThingAt(FindThing(p));
    }
}

// The camera stands in column 5 and looks straight ahead while the hero is at most one column
// away. From column 3 down it shows the sprite before its own, from column 7 up the one after it.
TEST_F(HazardDrawing, CameraTurnsToTheHero) {
    CCamera* p = Spawn<CCamera>(SP_CAMERA, 5, 2);
    ASSERT_NE(nullptr, p);
    const int aCases[][2] = {{2, -1}, {3, -1}, {4, 0}, {5, 0}, {6, 0}, {7, 1}, {9, 1}};
    for (const auto& c : aCases) {
        m_canvas.Clear();
        x = c[0];
        p->Draw();
        EXPECT_EQ(SP_CAMERA + c[1], At(5, 2)) << "hero column " << c[0];
    }
}

TEST_F(HazardDrawing, FanDrawsItsFrameInBothRows) {
    CFan* p = Spawn<CFan>(SP_FAN_L, 3, 3);
    ASSERT_NE(nullptr, p);
    p->m_nFrame = 2;
    p->Draw();
    EXPECT_EQ(SP_FAN_L + 2, At(3, 3));
    // The lower half of the picture is one sheet row further on, 16 sprites later: 36 + 2 = 38
    // above and 54 below.
    EXPECT_EQ(SP_FAN_L + 2 + 16, At(3, 4));
}

TEST_F(HazardDrawing, AllButTheWeightDrawWithTransparency) {
    // Every pixel of the sheet see-through: only an opaque drawing would leave a mark.
    vxImage* pSheet = Set(HSET)->m_pImage;
    // Clears the alpha of each pixel but keeps its colour, so that a drawing routine that ignores
    // alpha would still leave visible marks.
    for (int py = 0; py < 128; py++)
        for (int px = 0; px < 256; px++)
            pSheet->PutPixel(px, py, (unsigned)pSheet->GetPixel(px, py) & 0x00FFFFFFu);
    CFlameThrow* pWarn = Spawn<CFlameThrow>(SP_FLAME_R, 1, 1);
    CFlameThrow* pBurn = Spawn<CFlameThrow>(SP_FLAME_L, 9, 1);
    CDynamite* pFuse = Spawn<CDynamite>(SP_DYNAMITE, 3, 3);
    Floor(3, 9, 6);  // a floor for the flames to run along
    CDynamite* pFlames = Spawn<CDynamite>(SP_DYNAMITE, 6, 5);
    ASSERT_TRUE(pWarn && pBurn && pFuse && pFlames);
    // Puts the things into states where they have something to draw: a thrower at timer 10, for
    // one, draws nothing and would prove nothing. The counter of 19 gives flames three cells long
    // on both sides, just the length of the floor from 3 to 9.
    pWarn->m_nTimer = 16;
    pBurn->m_nTimer = 40;
    pFlames->m_nCounter = 19;
    for (int n : {SP_SPIKE, SP_SMALL_SPIKE, SP_BALL, SP_CRAWLER_R, SP_ROBOT_R, SP_TALL_R,
                  SP_CAMERA, SP_SOFT, SP_FAN_R, SP_TEST})
        ASSERT_NE(nullptr, Spawn<CThing>(n, 1 + (n % 10), 7 + (n % 3)));
    for (CThing* p : g_apThings) p->Draw();
    EXPECT_TRUE(m_canvas.Untouched());
    // Guards against an empty success: the run length is worked out while drawing, so 3 shows that
    // the flames really went through the drawing code.
    EXPECT_EQ(3, pFlames->m_nRightCount) << "the flames were drawn";
}

TEST_F(HazardDrawing, AcmeJigglesWhileShakingAndDrawsOpaque) {
    // A see-through pixel in the weight's picture: only an opaque drawing shows it.
    Set(HSET)->m_pImage->PutPixel((SP_ACME % 16) * 16 + 3, (SP_ACME / 16) * 16 + 8, 0x00123456u);
    CAcme* p = Spawn<CAcme>(SP_ACME, 4, 3);
    ASSERT_NE(nullptr, p);
    // The second number is the expected shift in pixels. While shaking, the weight stands one
    // pixel higher or lower, changing with the state: up at 0 and 8, down at 4 and 14. At 24 it is
    // falling, and the shift is the state itself.
    const int aCases[][2] = {{CAcme::WAITING, 0}, {0, -1}, {4, 1}, {8, -1}, {14, 1}, {24, 24}};
    for (const auto& c : aCases) {
        m_canvas.Clear();
        p->m_nState = c[0];
        p->Draw();
        const int dy = c[1];
        EXPECT_EQ(SP_ACME, At(4, 3, 8, dy + 1)) << "state " << c[0];
        EXPECT_EQ(SP_ACME + 1, At(5, 3, 8, dy + 1)) << "state " << c[0];
        EXPECT_EQ(-1, At(5, 3, 8, dy - 1)) << "state " << c[0];
        // Looks at the pixel marked above: column 3 and row 8 of the left half, drawn from cell
        // (4, 3). It keeps its colour only if the weight is copied without regard to alpha.
        EXPECT_NE(0u, m_canvas.Pixel(16 + 64 + 3, 16 + 48 + 8 + dy)) << "opaque, state " << c[0];
    }
}

// Dynamite on the floor of row 21 at (6, 20), drawn at every step of its flames.
class DynamiteFlames : public HazardDrawing {
protected:
    struct SStep {
        // Starts and counts are in cells away from the dynamite. A count of 0 means no flame on
        // that side, and a centre of -1 means none in its own cell.
        int nCenter, nRightStart, nRightCount, nLeftStart, nLeftCount;
    };
    // Sets the counter by hand for each step from the start of the flames to the last tick, 12 to
    // 27, and draws. Returns the 16 recorded steps, or an empty list if the dynamite could not be
    // spawned, which the tests check before they index it.
    std::vector<SStep> Run() {
        std::vector<SStep> out;
        // Scrolls the view so that row 20 appears as view row 8 and the flames can be read back.
        yo = 12;
        m_pDyn = Spawn<CDynamite>(SP_DYNAMITE, 6, 20);
        if (!m_pDyn) return out;
        for (int c = CDynamite::FUSE_TICKS; c < CDynamite::LAST_TICK; c++) {
            m_canvas.Clear();
            m_pDyn->m_nCounter = c;
            m_pDyn->Draw();
            // The runs are computed by Draw, so they must be read after it and not before.
            out.push_back({m_pDyn->m_nCenter, m_pDyn->m_nRightStart, m_pDyn->m_nRightCount,
                           m_pDyn->m_nLeftStart, m_pDyn->m_nLeftCount});
            // What is drawn in the dynamite's row matches the runs.
            for (int d = 1; d <= 5; d++) {
                // The run covers the distances from start up to, but not including, start plus
                // count: start 1 and count 3 burn 1, 2 and 3. Testing up to distance 5 also checks
                // the cell beyond the longest reach of 4.
                const bool bRight = m_pDyn->m_nRightCount > 0 && d >= m_pDyn->m_nRightStart &&
                                    d < m_pDyn->m_nRightStart + m_pDyn->m_nRightCount;
                const bool bLeft = m_pDyn->m_nLeftCount > 0 && d >= m_pDyn->m_nLeftStart &&
                                   d < m_pDyn->m_nLeftStart + m_pDyn->m_nLeftCount;
                EXPECT_EQ(bRight, At(6 + d, 20 - yo) != -1) << "counter " << c << " right " << d;
                EXPECT_EQ(bLeft, At(6 - d, 20 - yo) != -1) << "counter " << c << " left " << d;
            }
        }
        return out;
    }
    CDynamite* m_pDyn = nullptr;
};

TEST_F(DynamiteFlames, FuseBlinksUntilTheFlamesStart) {
    CDynamite* p = Spawn<CDynamite>(SP_DYNAMITE, 6, 5);
    ASSERT_NE(nullptr, p);
    for (int c = 0; c < CDynamite::FUSE_TICKS; c++) {
        m_canvas.Clear();
        p->m_nCounter = c;
        p->Draw();
        EXPECT_EQ(SP_DYNAMITE + c % 2, At(6, 5)) << c;
        EXPECT_EQ(-1, At(7, 5)) << c;
        EXPECT_EQ(-1, p->m_nCenter);
        // The hero's box here starts in row 4 and reaches down into the dynamite's own cell, so
        // only the lack of a flame keeps it from hitting him.
        EXPECT_FALSE(p->OverlapsBounds(6 * 16, 4 * 16)) << "no flame yet";
    }
}

TEST_F(DynamiteFlames, OpenFloorBurnsFourCellsEachWayFrontFirst) {
    const std::vector<SStep> steps = Run();
    ASSERT_EQ(16u, steps.size());
    int nMaxRight = 0, nMaxLeft = 0;
    for (size_t i = 0; i < steps.size(); i++) {
        const SStep& s = steps[i];
        // The centre goes through 0, 0, 1, 1, 2, 2, 3, 3 in the first eight steps and is then
        // gone, while the cells further out go on burning.
        EXPECT_EQ(i < 8 ? (int)i / 2 : -1, s.nCenter) << "counter " << i + 12;
        EXPECT_EQ(s.nLeftStart, s.nRightStart) << "both sides alike on an open floor";
        EXPECT_EQ(s.nLeftCount, s.nRightCount);
        // The last burning distance is start plus count minus 1, so start 1 and count 4 reach
        // distance 4.
        nMaxRight = std::max(nMaxRight, s.nRightStart + s.nRightCount - 1);
        nMaxLeft = std::max(nMaxLeft, s.nLeftStart + s.nLeftCount - 1);
    }
    EXPECT_EQ(4, nMaxRight);
    EXPECT_EQ(4, nMaxLeft);
    // The front moves out one cell every two ticks; at the end only the far cells burn.
    EXPECT_EQ(1, steps[2].nRightCount);
    // Step 8 is counter 20, where cells 1 to 4 burn at once. At step 15, counter 27, the inner
    // cells have burnt out and only distance 4 is left.
    EXPECT_EQ(4, steps[8].nRightCount);
    EXPECT_EQ(4, steps[15].nRightStart);
    EXPECT_EQ(1, steps[15].nRightCount);
}

// The numbers are offsets from the dynamite's sprite. Between counters 18 and 19 the side frames
// rise by 4 while the centre keeps its own: the first cell to the right goes from 64 + 4 to 64 +
// 8. The cells themselves must not change, since the front moves only every second tick.
TEST_F(DynamiteFlames, FramesBlinkBetweenTwoSetsEveryTick) {
    yo = 12;
    CDynamite* p = Spawn<CDynamite>(SP_DYNAMITE, 6, 20);
    ASSERT_NE(nullptr, p);
    // Counter 18: front at distance 3. Counter 19: the same cells, the other frames.
    const struct {
        int nCounter, nCenter;
        int anRight[3], anLeft[3];  // frames at distances 1-3
    } aCases[] = {{18, 5, {4, 3, 2}, {3, 4, 5}}, {19, 5, {8, 7, 6}, {7, 8, 9}}};
    for (const auto& c : aCases) {
        m_canvas.Clear();
        p->m_nCounter = c.nCounter;
        p->Draw();
        EXPECT_EQ(SP_DYNAMITE + c.nCenter, At(6, 8));
        for (int d = 1; d <= 3; d++) {
            EXPECT_EQ(SP_DYNAMITE + c.anRight[d - 1], At(6 + d, 8)) << c.nCounter << " right " << d;
            EXPECT_EQ(SP_DYNAMITE + c.anLeft[d - 1], At(6 - d, 8)) << c.nCounter << " left " << d;
        }
        // Columns 10 and 2 are at distance 4, which the front has not reached at these counters.
        EXPECT_EQ(-1, At(10, 8));
        EXPECT_EQ(-1, At(2, 8));
    }
}

TEST_F(DynamiteFlames, WallThreeCellsRightStopsTheRunBeforeIt) {
    Wall(9, 20);
    const std::vector<SStep> steps = Run();
    ASSERT_FALSE(steps.empty());
    int nMaxRight = 0, nMaxLeft = 0;
    for (const SStep& s : steps) {
        EXPECT_LE(s.nRightCount, 2);
        // A side with no cells is skipped, because its start says nothing about a burning cell.
        if (s.nRightCount) nMaxRight = std::max(nMaxRight, s.nRightStart + s.nRightCount - 1);
        if (s.nLeftCount) nMaxLeft = std::max(nMaxLeft, s.nLeftStart + s.nLeftCount - 1);
    }
    EXPECT_EQ(2, nMaxRight) << "the wall's cell never burns";
    EXPECT_EQ(4, nMaxLeft) << "the other side is not affected";
}

TEST_F(DynamiteFlames, GapInTheFloorStopsTheRun) {
    // The dynamite is in column 6, so column 4 is distance 2. A flame needs floor beneath it and
    // does not jump a gap, so the left side never gets past distance 1, even late in the burn when
    // only far cells would be left.
    SetFg(4, 21, 0, SPR_EMPTY);   // no floor under the second cell to the left
    const std::vector<SStep> steps = Run();
    ASSERT_FALSE(steps.empty());
    for (const SStep& s : steps) {
        if (s.nLeftCount) {
            EXPECT_EQ(1, s.nLeftStart);
            EXPECT_EQ(1, s.nLeftCount);
        }
    }
}

TEST_F(DynamiteFlames, FlamesHurtWhereTheyWereLastDrawn) {
    yo = 12;
    CDynamite* p = Spawn<CDynamite>(SP_DYNAMITE, 6, 20);
    ASSERT_NE(nullptr, p);
    const int py = 19 * 16;  // the hero's box top when he stands in row 20
    // Takes a column and half cells, so (9, 1) is (2 * 9 + 1) * 8 = 152, the middle of cell 9.
    auto bHits = [&](int cx, int nHalf) { return p->OverlapsBounds((2 * cx + nHalf) * 8, py); };
    p->m_nCounter = 18;  // centre and three cells each way
    p->Draw();
    EXPECT_TRUE(bHits(6, 0));
    EXPECT_TRUE(bHits(9, 0));
    EXPECT_TRUE(bHits(3, 0));
    EXPECT_TRUE(bHits(9, 1)) << "half a cell into the flame";
    EXPECT_FALSE(bHits(10, 0));
    // At pixel 40 the hero's box ends at 55 and reaches into the flame of cell 3, which starts at
    // 48. From pixel 32 it ends at 47, one short of it.
    EXPECT_TRUE(bHits(2, 1));
    EXPECT_FALSE(bHits(2, 0));
    EXPECT_FALSE(p->OverlapsBounds(6 * 16, 17 * 16)) << "a row above the flames";
    // The hero's box is 32 pixels high. With its top at 289 it ends at 320, the first pixel row of
    // the flames; from 272 it ends at 303 and misses them.
    EXPECT_TRUE(p->OverlapsBounds(6 * 16, 20 * 16 - 31)) << "the last pixel row of the hero";
    // Changing the counter alone moves nothing: the overlap test uses the runs that the last Draw
    // stored. Damage therefore follows what is on the screen, and a dynamite that is not drawn
    // keeps its old flames.
    p->m_nCounter = 26;  // only the far cells are left
    EXPECT_TRUE(bHits(3, 0)) << "until it is drawn again";
    p->Draw();
    EXPECT_FALSE(bHits(6, 0));
    EXPECT_FALSE(bHits(9, 0));
    EXPECT_TRUE(bHits(10, 0));
    EXPECT_TRUE(bHits(2, 0));
}

TEST_F(DynamiteFlames, ActionOutlineCoversTheBurningCells) {
    yo = 12;
    CDynamite* p = Spawn<CDynamite>(SP_DYNAMITE, 6, 20);
    ASSERT_NE(nullptr, p);
    p->m_nCounter = 26;  // one far cell on each side, no centre
    p->Draw();
    // Draw had to run first to compute the runs. Its picture is then wiped, so that the yellow
    // pixels found below can only come from the outline.
    m_canvas.Clear();
    const vxColor yellow(255, 255, 0);
    p->DrawActionBounds(yellow);
    const Uint32 c = vxgMapColor(pVisView, yellow);
    const int vy = 16 + 8 * 16;
    // Cells 10 and 2 are the ones burning at distance 4. Two opposite corners of the right one
    // show that the outline spans exactly that cell, and the last pixel of cell 9 shows that it
    // does not begin earlier.
    EXPECT_EQ(c, m_canvas.Pixel(16 + 10 * 16, vy));
    EXPECT_EQ(c, m_canvas.Pixel(16 + 10 * 16 + 15, vy + 15));
    EXPECT_EQ(c, m_canvas.Pixel(16 + 2 * 16, vy));
    EXPECT_NE(c, m_canvas.Pixel(16 + 6 * 16, vy)) << "no centre outline";
    EXPECT_NE(c, m_canvas.Pixel(16 + 9 * 16 + 15, vy));
}

// ---- Damage that ends the hero's life ---------------------------------------------------

struct SDeathCase {
    const char* szName;
    // A function and not a ready object, because the restart deletes the thing and each test needs
    // a new one.
    std::function<CThing*()> make;  // a thing at the hero's start (10, 20)
    bool bEnter;                    // it hurts through HeroEnter, not HeroOverlaps
};
void PrintTo(const SDeathCase& c, std::ostream* os) { *os << c.szName; }

// Returns the pointer it was given, so that a table entry can create and place a thing in one
// expression. The caller owns the thing until it is handed to AddThing.
CThing* Placed(CThing* p, int cx, int cy) {
    p->SetPosition(cx, cy);
    return p;
}

// These things are built directly, without sprite data, so the fields that Initialize would fill
// are set by hand where the case depends on them. The mine must stay first, since a test further
// down takes it by index.
const SDeathCase kDeaths[] = {
    {"Mine", [] { auto* p = new CSpikeBall; p->m_nMode = 1; return Placed(p, 10, 20); }, false},
    {"SmallSpike", [] { auto* p = new CSpike; p->m_nKind = 1; return Placed(p, 10, 20); }, false},
    {"Acme", [] { return Placed(new CAcme, 10, 19); }, false},
    {"Crawler", [] { return Placed(new CCrawler, 10, 20); }, false},
    {"TestBlock", [] { return Placed(new CTest, 10, 21); }, true},
};

class HazardDeath : public GameTest, public ::testing::WithParamInterface<SDeathCase> {};

// The hero dies while the world update is still going through its things, and the restart empties
// the list beneath it. The generation must rise by exactly one: two would mean that the same
// contact killed him again in the new level.
TEST_P(HazardDeath, LastHealthInTheWorldUpdateRestartsTheLevelAndNothingMore) {
    StartLevelOnly();
    AddThing(GetParam().make());
    g_nHealth = 1;
    const unsigned int nGeneration = GameLevelGeneration();
    GameHeartBeat();
    EXPECT_EQ(nGeneration + 1, GameLevelGeneration());
    EXPECT_EQ(10, g_nHealth);
    EXPECT_TRUE(g_apThings.empty()) << "nothing of the old level, no burst, no explosion";
    EXPECT_EQ(0, nHurtCounter) << "the new level starts without protection";
}

TEST_P(HazardDeath, LastHealthOutsideTheWorldUpdateReturnsWithoutItsThing) {
    StartLevelOnly();
    CThing* p = GetParam().make();
    // The list owns the thing from here on. After the contact below the pointer is dangling, so
    // the test must not use it again.
    AddThing(p);
    g_nHealth = 1;
    const unsigned int nGeneration = GameLevelGeneration();
    // The restart deletes the thing while it runs: it must not go on with itself.
    if (GetParam().bEnter) p->HeroEnter();
    else EXPECT_EQ(0, p->HeroOverlaps()) << "nothing left for the caller to act on";
    // The last checks look at globals only. A thing that carried on after the restart would show
    // up as an explosion in the list or as a running protection in the new level.
    EXPECT_EQ(nGeneration + 1, GameLevelGeneration());
    EXPECT_EQ(10, g_nHealth);
    EXPECT_TRUE(g_apThings.empty());
    EXPECT_EQ(0, nHurtCounter);
}

INSTANTIATE_TEST_SUITE_P(
    Damage, HazardDeath, ::testing::ValuesIn(kDeaths),
    [](const ::testing::TestParamInfo<SDeathCase>& i) { return std::string(i.param.szName); });

// With god mode on, the last lost health does not restart the level: the generation stays and
// health is back at 10. The mine must notice that it still exists and go on to burst and start the
// protection, where after a real restart it has to stop.
TEST_F(GameTest, MineBurstsNormallyWhenGodModeIgnoresTheDeath) {
    StartLevelOnly();
    CThing* p = kDeaths[0].make();
    AddThing(p);
    g_bGodMode = true;
    g_nHealth = 1;
    const unsigned int nGeneration = GameLevelGeneration();
    GameHeartBeat();
    // Switched off right after the beat, because it is a global that would make the hero immortal
    // in later tests.
    g_bGodMode = false;
    EXPECT_EQ(nGeneration, GameLevelGeneration());
    EXPECT_EQ(10, g_nHealth);
    // The mine has been deleted by now, so its pointer is only searched for and not followed.
    EXPECT_EQ(-1, FindThing(p));
    EXPECT_EQ(1u, All<CExplosion>().size());
    EXPECT_GT(nHurtCounter, 0);
}

}  // namespace
