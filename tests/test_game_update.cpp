// The world update's passes over bullets and things: which thing a shot meets, monster
// shots against the protected hero, the action key over several things, falling only
// in view, enter and leave, things added during a pass, bullets leaving the view, and
// how long a game message stays on screen.
#include "game_fixture.h"

#include <string>
#include <vector>

using namespace brektest;

namespace {

// Every call a probe receives, as "<name>.<operation>", in call order.
std::vector<std::string> s_calls;

class CProbe : public CThing {
public:
    CProbe(const char* szName, int cx, int cy) : m_szName(szName) { SetPosition(cx, cy); }

    ~CProbe() override { Note("Deleted"); }
    int Tick() override {
        Note("Tick");
        if (m_pSpawnOnTick) {
            AddThing(m_pSpawnOnTick);
            m_pSpawnOnTick = nullptr;
        }
        return m_nTickResult;
    }
    void Action() override {
        Note("Action");
        if (m_nFreezeOnAction >= 0) HeroFreeze(m_nFreezeOnAction);
    }
    void HeroEnter() override {
        CThing::HeroEnter();
        Note("Enter");
    }
    void HeroLeave() override {
        CThing::HeroLeave();
        Note("Leave");
    }
    int HeroOverlaps() override {
        Note("Overlaps");
        return m_nOverlapResult;
    }
    int OnHeroShot() override {
        Note("Shot");
        return m_nShotResult;
    }

    int Count(const char* szOp) const { return Calls(m_szName, szOp); }
    // Also usable once the probe has been deleted.
    static int Calls(const char* szName, const char* szOp) {
        int n = 0;
        const std::string s = szName + std::string(".") + szOp;
        for (const std::string& c : s_calls) n += c == s;
        return n;
    }

    const char* m_szName;
    int m_nFreezeOnAction = -1;
    int m_nShotResult = 0;
    int m_nOverlapResult = 0;
    int m_nTickResult = 0;
    CThing* m_pSpawnOnTick = nullptr;

private:
    void Note(const char* szOp) { s_calls.push_back(m_szName + std::string(".") + szOp); }
};

// The hero stands on (10, 20): its box is (160, 304)-(175, 335); the view is
// xo 4, yo 14, so level pixels 64-256 across and 224-384 down.
class GameUpdate : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        s_calls.clear();
        StartLevelOnly();
        ASSERT_EQ(10, x);
        ASSERT_EQ(20, y);
        ASSERT_EQ(4, xo);
        ASSERT_EQ(14, yo);
    }

    static CProbe* Add(const char* szName, int cx, int cy) {
        CProbe* p = new CProbe(szName, cx, cy);
        AddThing(p);
        return p;
    }

    static CBullet* AddBullet(int eType, int px, int py, int dx) {
        CBullet* b = new CBullet;
        b->m_eType = eType;
        b->m_x = px;
        b->m_y = py;
        b->m_dx = dx;
        g_apBullets.push_back(b);
        return b;
    }

    static bool Has(const CThing* p) { return FindThing(p) >= 0; }
};

TEST_F(GameUpdate, HeroBulletHitsOnlyTheFirstShootableThingItOverlaps) {
    struct SCase {
        int nFirstResult;
        bool bFirstStays;
    };
    for (const SCase& c : {SCase{THING_DELETE, false}, SCase{0, true}}) {
        SCOPED_TRACE(c.nFirstResult);
        DeleteAllThings();
        DeleteAllBullets();
        s_calls.clear();
        CProbe* pHidden = Add("hidden", 14, 19);  // not shootable: the shot passes it
        CProbe* pFirst = Add("first", 14, 19);
        CProbe* pSecond = Add("second", 14, 19);
        for (CProbe* p : {pHidden, pFirst, pSecond}) p->SetShootBounds(0, 0, 15, 15);
        pFirst->m_bShootable = pSecond->m_bShootable = true;
        pFirst->m_nShotResult = c.nFirstResult;
        AddBullet(BULLET_HERO, 224, 306, +BULLET_SPEED);

        GameHeartBeat();

        EXPECT_EQ(0, pHidden->Count("Shot"));
        EXPECT_EQ(1, CProbe::Calls("first", "Shot"));   // may be deleted by now
        EXPECT_EQ(0, pSecond->Count("Shot"));
        EXPECT_TRUE(g_apBullets.empty()) << "the bullet ends at the thing it hit";
        EXPECT_EQ(c.bFirstStays, Has(pFirst));
        EXPECT_TRUE(Has(pSecond));
    }
}

TEST_F(GameUpdate, MonsterBulletAtTheHeroCostsHealthOnlyWithoutProtection) {
    struct SCase {
        int nHurtBefore, nHealthAfter, nHurtAfter;
    };
    // The protection is counted down once more at the end of the tick.
    for (const SCase& c : {SCase{0, 9, 15}, SCase{5, 10, 4}}) {
        SCOPED_TRACE(c.nHurtBefore);
        DeleteAllBullets();
        g_nHealth = 10;
        nHurtCounter = c.nHurtBefore;
        // Its 16 x 16 box from the raw x just reaches the hero's left edge.
        AddBullet(BULLET_MONSTER, 160 - 15, 320, -BULLET_SPEED);
        GameHeartBeat();
        EXPECT_TRUE(g_apBullets.empty());
        EXPECT_EQ(c.nHealthAfter, g_nHealth);
        EXPECT_EQ(c.nHurtAfter, nHurtCounter);
    }
    // One pixel further left it misses.
    nHurtCounter = 0;
    AddBullet(BULLET_MONSTER, 160 - 16, 320, -BULLET_SPEED);
    GameHeartBeat();
    EXPECT_EQ(1u, g_apBullets.size());
    EXPECT_EQ(10, g_nHealth);
}

TEST_F(GameUpdate, ActionKeyReachesEveryThingAroundTheFreeHeroUntilOneFreezesIt) {
    struct SCase {
        const char* szName;
        int nFreezeBefore;  // HeroFreeze before the tick, -1 none
        int nFirstFreezes;  // the first thing's Action freezes for this long, -1 not
        std::vector<std::string> calls;
    };
    const SCase cases[] = {
        {"both act, then the tick goes on", -1, -1,
         {"in1.Action", "in2.Action", "in1.Tick", "out.Tick", "in2.Tick"}},
        {"the first freezes the hero and ends the tick", -1, 5, {"in1.Action"}},
        {"already frozen: nothing acts and the world goes on", 3, -1,
         {"in1.Tick", "out.Tick", "in2.Tick"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.szName);
        DeleteAllThings();
        HeroUnfreeze();
        s_calls.clear();
        // The hero box lies wholly inside the first and last action boxes only.
        CProbe* pIn1 = Add("in1", 10, 20);
        CProbe* pOut = Add("out", 10, 20);
        CProbe* pIn2 = Add("in2", 10, 20);
        pIn1->SetActionBounds(-8, -16, 23, 15);
        pOut->SetActionBounds(0, 0, 15, 15);  // the feet only
        pIn2->SetActionBounds(-8, -16, 23, 15);
        pIn1->m_nFreezeOnAction = c.nFirstFreezes;
        if (c.nFreezeBefore >= 0) HeroFreeze(c.nFreezeBefore);
        key_action = 1;

        GameHeartBeat();

        std::vector<std::string> got;
        for (const std::string& s : s_calls)
            if (s.find(".Action") != std::string::npos || s.find(".Tick") != std::string::npos)
                got.push_back(s);
        EXPECT_EQ(c.calls, got);
        EXPECT_EQ(0, key_action);
    }
}

TEST_F(GameUpdate, FallingThingsFallOnlyWhileInView) {
    struct SCase {
        int cx, cy, nRowAfter;
    };
    const SCase cases[] = {
        {12, 15, 16},  // in view, air below
        {12, 10, 10},  // above the view: hangs in mid-air
        {3, 15, 15},   // its visible box ends one pixel left of the view
        {4, 15, 16},   // first column of the view
        {12, 20, 20},  // on the floor
    };
    std::vector<CProbe*> apProbes;
    for (const SCase& c : cases) {
        CProbe* p = Add("faller", c.cx, c.cy);
        p->m_bFalls = true;
        apProbes.push_back(p);
    }
    CProbe* pStill = Add("still", 12, 15);  // does not fall
    GameHeartBeat();
    for (size_t i = 0; i < apProbes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].cx, apProbes[i]->m_x);
        EXPECT_EQ(cases[i].nRowAfter, apProbes[i]->m_y);
    }
    EXPECT_EQ(15, pStill->m_y);
}

TEST_F(GameUpdate, EnterAndLeaveFollowTheWholeHeroBoxInside) {
    CProbe* pRoom = Add("room", 10, 20);
    pRoom->SetActionBounds(-8, -16, 23, 15);
    CProbe* pTouch = Add("touch", 10, 20);
    pTouch->SetActionBounds(0, 0, 15, 15);  // overlaps the hero's feet only

    GameHeartBeat();
    GameHeartBeat();
    EXPECT_EQ(1, pRoom->Count("Enter"));
    EXPECT_EQ(2, pRoom->Count("Overlaps"));
    EXPECT_TRUE(pRoom->IsHeroInside());
    EXPECT_EQ(0, pTouch->Count("Enter"));
    EXPECT_EQ(2, pTouch->Count("Overlaps"));

    relocate_hero(30, 20);
    GameHeartBeat();
    GameHeartBeat();
    EXPECT_EQ(1, pRoom->Count("Leave"));
    EXPECT_FALSE(pRoom->IsHeroInside());
    EXPECT_EQ(2, pRoom->Count("Overlaps"));
    EXPECT_EQ(0, pTouch->Count("Leave"));
}

TEST_F(GameUpdate, ThingAddedDuringThePassTicksInTheSamePass) {
    CProbe* pParent = Add("parent", 12, 18);
    CProbe* pChild = new CProbe("child", 12, 17);
    pParent->m_pSpawnOnTick = pChild;
    GameHeartBeat();
    EXPECT_TRUE(Has(pChild));
    EXPECT_EQ(1, pChild->Count("Tick"));
}

// A thing that leaves the list in a pass gets no further call in that tick, the one
// after it is still visited, and only a deleted one is destroyed - after the pass.
TEST_F(GameUpdate, ThingLeavingTheListInAPassIsSkippedThenSwept) {
    struct SCase {
        const char* szName;
        int nOverlap, nTick;
        std::vector<std::string> calls;
        bool bDeleted;
    };
    const SCase kCases[] = {
        {"deleted on touch", THING_DELETE, 0,
         {"a.Overlaps", "b.Overlaps", "b.Enter", "a.Deleted", "b.Tick"}, true},
        {"taken by the inventory", THING_DETACH, 0,
         {"a.Overlaps", "b.Overlaps", "b.Enter", "b.Tick"}, false},
        {"deleted by its tick", 0, THING_DELETE,
         {"a.Overlaps", "a.Enter", "b.Overlaps", "b.Enter", "a.Tick", "b.Tick", "a.Deleted"}, true},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szName);
        s_calls.clear();
        CProbe* a = Add("a", 10, 20);
        CProbe* b = Add("b", 10, 20);
        for (CProbe* p : {a, b}) p->SetActionBounds(-16, -32, 31, 15);
        a->m_nOverlapResult = c.nOverlap;
        a->m_nTickResult = c.nTick;
        GameHeartBeat();
        EXPECT_EQ(c.calls, s_calls);
        EXPECT_FALSE(Has(a));
        ASSERT_TRUE(Has(b));
        if (!c.bDeleted) delete a;
        DeleteThingAt(FindThing(b));
    }
}

TEST_F(GameUpdate, BulletsWhoseTestBoxLeavesTheViewAreRemoved) {
    struct SCase {
        int px, py, dx;
        bool bKept;
    };
    // Test box: 8 x 8 from x + 8 when flying left, else from x; the view spans
    // L 64, R 256, T 224, B 384.
    const SCase cases[] = {
        {256, 300, +16, true},  {257, 300, +16, false},  // right edge
        {49, 300, -16, true},   {48, 300, -16, false},   // left edge, flying left
        {57, 300, +16, true},   {56, 300, +16, false},   // left edge, flying right
        {100, 217, +16, true},  {100, 216, +16, false},  // top
        {100, 384, +16, true},  {100, 385, +16, false},  // bottom
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.px << "," << c.py << " dx " << c.dx);
        DeleteAllBullets();
        AddBullet(BULLET_HERO, c.px, c.py, c.dx);
        GameHeartBeat();
        EXPECT_EQ(c.bKept, g_apBullets.size() == 1u);
    }
}

TEST_F(GameUpdate, MessageShowsOnOneTickMoreThanItsCount) {
    ShowGameMessage("x", 18);
    int nShown = 0, nFirstMissing = 0;
    for (int t = 1; t <= 25; ++t) {
        GameHeartBeat();
        if (IsGlyph(ReadPixel(pVisBack, 48, 160), 'x'))
            ++nShown;
        else if (!nFirstMissing)
            nFirstMissing = t;
    }
    EXPECT_EQ(19, nShown);
    EXPECT_EQ(20, nFirstMissing);
    EXPECT_EQ(-1, g_nGameMessageCount);
}

}  // namespace
