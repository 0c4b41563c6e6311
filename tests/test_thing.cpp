// The thing model: boxes, the factory, spawning from the level, the list, drawing by
// layer, and the three effect things.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "effects.h"
#include "levelcheck.h"
#include "sys_log.h"
#include "thing_hazards.h"
#include "thing_mechanisms.h"
#include "thing_pickups.h"
#include "world_fixture.h"

using brektest::Canvas;
using brektest::World;

namespace {

// Records what the model does to it.
class CProbe : public CThing {
public:
    // The count goes up and down with the objects themselves, so a test can tell a thing that was
    // deleted from one that merely left the list. It is static and carries over between tests,
    // which is why tests compare it with a value taken at their start.
    CProbe() { s_nAlive++; }
    ~CProbe() override { s_nAlive--; }
    // Copies the position as it stands during the call, not just the arguments. That lets a test
    // prove that the spawner had placed the thing before it called Initialize.
    void Initialize(int nSet, int nSprite) override {
        m_nInitSet = nSet;
        m_nInitSprite = nSprite;
        m_nInitX = m_x;
        m_nInitY = m_y;
    }
    // Looks itself up while the hook runs: an index means the thing was already in the list, -1
    // that it was not. The initial -2 stays if the hook was not called at all.
    void OnAdded() override { m_nAddedAt = FindThing(this); }
    void Draw() override { s_apDrawn.push_back(this); }

    int m_nInitSet = -1, m_nInitSprite = -1, m_nInitX = -1, m_nInitY = -1;
    int m_nAddedAt = -2;
    static int s_nAlive;
    static int s_nPerLevel;
    // Holds plain pointers and owns nothing. The list deletes the probes, so entries left here
    // would dangle; SetUp and the drawing test empty it for that reason.
    static std::vector<CProbe*> s_apDrawn;
};
int CProbe::s_nAlive = 0;
int CProbe::s_nPerLevel = 0;
std::vector<CProbe*> CProbe::s_apDrawn;

void ProbePerLevelInit() { CProbe::s_nPerLevel++; }

// Puts the probe in the global registry beside the game's own classes, so a level sprite of this
// type spawns a CProbe through the same path as a real thing.
REGISTER_THING(brektest::TEST_THING_TYPE, CProbe, ProbePerLevelInit)

class Things : public World {
protected:
    void SetUp() override {
        World::SetUp();
        CProbe::s_apDrawn.clear();
    }
    // Gives null when the thing at that index is of another class, so callers assert on the result
    // before they use it.
    CProbe* ProbeAt(int i) { return dynamic_cast<CProbe*>(g_apThings.at(i)); }
};

// ---- Type names and the factory -------------------------------------------------------

TEST(BlockTypeNames, IdRightAlignedThenSpaceThenName) {
    // The prefix is two columns for the number and one space: id 7 gives " 7 " and id 27 gives "27
    // ". With the terminator that fills the four bytes of szId, and strncmp looks at the first
    // three characters, since what follows is the name.
    for (int i = 0; i < BLOCK_TYPE_COUNT; i++) {
        char szId[4];
        snprintf(szId, sizeof szId, "%2d ", i);
        ASSERT_NE(nullptr, block_type_names[i]);
        EXPECT_EQ(0, strncmp(block_type_names[i], szId, 3)) << block_type_names[i];
    }
    // Pins a few names in full, because the loop above checks just the prefix. Id 1 has a number
    // but no name, so its entry ends after the space.
    const struct {
        int nId;
        const char* szName;
    } aNamed[] = {{TYPE_NOTHING, " 0 Nothing"},         {1, " 1 "},
                  {TYPE_SOFTSOLID, " 3 Softsolid"},     {TYPE_LIFT, " 7 Lift"},
                  {TYPE_DOORACTIVATOR, "27 DoorActivator"}, {TYPE_HEROSTART, "32 HeroStart"},
                  {TYPE_CRAWLERMONSTER, "38 CrawlerMonster"}, {TYPE_LASTONE, "45 LastOne"}};
    for (auto& n : aNamed) EXPECT_STREQ(n.szName, block_type_names[n.nId]);
}

TEST(Factory, AllocatesRegisteredTypesOnly) {
    // These ids have no class behind them: some are in the game's table, 1 has no name there, and
    // -1 and 1000 lie outside it. HeroStart is among them because parse_level answers it by moving
    // the hero instead of making a thing.
    for (int nType : {(int)TYPE_NOTHING, (int)TYPE_ACCESSCARD, (int)TYPE_HEROSTART, (int)TYPE_LASTONE, 1, -1, 1000})
        EXPECT_EQ(nullptr, g_ThingFactory.Allocate(nType)) << nType;

    CThing* pDust = g_ThingFactory.Allocate(TYPE_DUST);
    ASSERT_NE(nullptr, dynamic_cast<CDust*>(pDust));
    EXPECT_EQ(TYPE_DUST, pDust->GetTypeID());
    delete pDust;

    const int nAlive = CProbe::s_nAlive;
    CThing* pProbe = g_ThingFactory.Allocate(brektest::TEST_THING_TYPE);
    ASSERT_NE(nullptr, dynamic_cast<CProbe*>(pProbe));
    // CProbe does not set a type itself and a bare CThing reports -1, so the id seen here was
    // stamped on by Allocate.
    EXPECT_EQ(brektest::TEST_THING_TYPE, pProbe->GetTypeID());
    EXPECT_EQ(nAlive + 1, CProbe::s_nAlive);
    delete pProbe;
    EXPECT_TRUE(g_ThingFactory.IsRegistered(TYPE_DUST));
    EXPECT_FALSE(g_ThingFactory.IsRegistered(TYPE_ACCESSCARD));
}

TEST(Factory, PerLevelInitializersRun) {
    // The counter is not reset between tests, so the test measures the difference made by one
    // call.
    const int nBefore = CProbe::s_nPerLevel;
    g_ThingFactory.PerLevelInitialize();
    EXPECT_EQ(nBefore + 1, CProbe::s_nPerLevel);
}

std::vector<std::string> g_asOrder;
// Two empty classes that differ in nothing but their dynamic type, which is how the tests see
// whose allocator ran.
class CFirst : public CThing {};
class CSecond : public CThing {};
CThing* NewFirst() { return new CFirst; }
CThing* NewSecond() { return new CSecond; }
void InitA() { g_asOrder.push_back("A"); }
void InitB() { g_asOrder.push_back("B"); }

TEST(Factory, OwnRegistryOrdersByTheGameTableAndRefusesASecondClass) {
    brektest::ScratchDir dir;
    InitLog();
    // A registry of the test's own, so that registering and refusing classes leaves g_ThingFactory
    // as it was.
    CThingFactory factory;
    EXPECT_EQ(nullptr, factory.Allocate(1));
    factory.PerLevelInitialize();     // empty: nothing to run, nothing to fail
    // Register returns the place the entry got in the order, or -1 for a refusal. Types 1 and 2
    // are outside the game's table and line up as they come, at places 0 and 1.
    EXPECT_EQ(0, factory.Register(1, NewFirst, InitB));
    EXPECT_EQ(1, factory.Register(2, NewSecond, nullptr));
    EXPECT_EQ(-1, factory.Register(1, NewSecond, InitA)) << "the first class of a type stays";
    // Types of the game's table go before the others, in the table's order, whenever
    // they register.
    EXPECT_EQ(0, factory.Register(TYPE_DUST, NewSecond, nullptr));
    // Spikeball goes in front of Dust although it registers later, because the game's table has it
    // earlier. The list grows from 1, 2 to Dust, 1, 2 and then to Spikeball, Dust, 1, 2, so a
    // place returned earlier is no longer valid after a later Register.
    EXPECT_EQ(0, factory.Register(TYPE_SPIKEBALL, NewSecond, nullptr));
    ASSERT_EQ(4, factory.Count());
    const int anWant[] = {TYPE_SPIKEBALL, TYPE_DUST, 1, 2};
    for (int i = 0; i < 4; i++) EXPECT_EQ(anWant[i], factory.Descriptor(i)->nType) << i;
    EXPECT_EQ(nullptr, factory.Descriptor(4));
    // Type 1 must still make a CFirst: the refused call offered NewSecond and must not have
    // replaced the allocator.
    CThing* p = factory.Allocate(1);
    EXPECT_NE(nullptr, dynamic_cast<CFirst*>(p));
    EXPECT_EQ(1, p->GetTypeID());
    delete p;
    g_asOrder.clear();
    factory.PerLevelInitialize();
    // Three of the four entries have a null initializer and are passed over. "A" would show up if
    // the refused registration had left its InitA behind.
    EXPECT_EQ((std::vector<std::string>{"B"}), g_asOrder);

    factory.ReportDuplicates();
    factory.ReportDuplicates();     // each refusal is logged once
    // The log is closed down before its file is read back, so the search below runs on the
    // finished text.
    DisposeLog(SysLog());
    KillLog();
    const std::string sLog = brektest::ReadFile("BrekZapmor.log");
    const std::string sLine = "Thing type 1 has a second class; the first one is kept\n";
    const size_t nAt = sLog.find(sLine);
    ASSERT_NE(std::string::npos, nAt) << sLog;
    // Searching again from one past the first hit proves there is no second copy of the line,
    // although ReportDuplicates ran twice.
    EXPECT_EQ(std::string::npos, sLog.find(sLine, nAt + 1));
    EXPECT_NE(std::string::npos, sLog.find("[Error]")) << sLog;
}

// Types are found wherever they lie, however far from the game's, and one without an
// allocator is known but makes nothing.
TEST(Factory, OwnRegistryFindsAnyTypeAndOnlyThose) {
    CThingFactory factory;
    for (int nType : {0, 5000, -3}) EXPECT_EQ(nullptr, factory.Allocate(nType)) << nType;
    // A mix of far, negative and zero ids, with 1023 and 1024 as direct neighbours. Type 9 has no
    // allocator. The order is not sorted, so a lookup that relied on the order of registration
    // would fail.
    const struct {
        int nType;
        CThingFactory::PAllocator pAllocate;
    } kRegistered[] = {{5000, NewFirst}, {-3, NewSecond}, {TYPE_DUST, NewFirst}, {1023, NewSecond},
                       {1024, NewFirst}, {0, NewSecond}, {9, nullptr}};
    // All are registered before the first lookup, so an insertion that displaced an earlier entry
    // would be noticed in the next loop.
    for (const auto& r : kRegistered) ASSERT_GE(factory.Register(r.nType, r.pAllocate, nullptr), 0) << r.nType;
    for (const auto& r : kRegistered) {
        SCOPED_TRACE(r.nType);
        EXPECT_TRUE(factory.IsRegistered(r.nType));
        CThing* p = factory.Allocate(r.nType);
        // A null allocator separates the two questions: IsRegistered has said yes above, yet
        // Allocate gives null. There is no object to examine, so the loop moves on.
        if (!r.pAllocate) {
            EXPECT_EQ(nullptr, p);
            continue;
        }
        ASSERT_NE(nullptr, p);
        // Checks both directions at once: types given NewFirst must make a CFirst, and the others
        // must not.
        EXPECT_EQ(r.pAllocate == NewFirst, dynamic_cast<CFirst*>(p) != nullptr);
        EXPECT_EQ(r.nType, p->GetTypeID());
        delete p;
    }
    // Mostly the direct neighbours of registered ids, such as -4 and -2 around -3 or 4999 and 5001
    // around 5000, plus both ends of int. A lookup that took the nearest entry, or overflowed
    // while computing an index, would be caught here.
    for (int nType : {-4, -2, 1, 8, 10, TYPE_DUST + 1, 1022, 1025, 4999, 5001, INT_MAX, INT_MIN}) {
        EXPECT_FALSE(factory.IsRegistered(nType)) << nType;
        EXPECT_EQ(nullptr, factory.Allocate(nType)) << nType;
    }
}

// The game's registry: each class once, in the game's order whatever the link order
// (this program's own test class comes last), and exactly what the level checker
// takes for a thing.
TEST(Factory, GameRegistryListsEachClassOnceInOrder) {
    // The row order is part of the expectation: row i must match Descriptor(i). A new thing class
    // needs a row here at its place in the game's order, with the last field telling whether it
    // registers a per-level initializer.
    const struct {
        int nType;
        const std::type_info* pClass;
        bool bPerLevel;
    } kRegistry[] = {
        {TYPE_SPIKEBALL, &typeid(CSpikeBall), false},  {TYPE_TESTBLOCK, &typeid(CTest), false},
        {TYPE_EXIT, &typeid(CExit), false},            {TYPE_LETTER, &typeid(CLetter), true},
        {TYPE_BOX, &typeid(CBox), false},              {TYPE_TELEPORTER, &typeid(CTeleporter), false},
        {TYPE_DOOR, &typeid(CDoor), false},            {TYPE_KEY, &typeid(CKey), false},
        {TYPE_DOORACTIVATOR, &typeid(CDoorActivator), false},
        {TYPE_SOFTBLOCK, &typeid(CSoftBlock), false},  {TYPE_CAMERA, &typeid(CCamera), true},
        {TYPE_BANANA, &typeid(CBanana), false},        {TYPE_COKE, &typeid(CCoke), false},
        {TYPE_CRAWLERMONSTER, &typeid(CCrawler), false}, {TYPE_SPIKE, &typeid(CSpike), false},
        {TYPE_BALLOON, &typeid(CBalloon), false},      {TYPE_ACME, &typeid(CAcme), false},
        {TYPE_PICKUP, &typeid(CPickup), false},        {TYPE_POWERBOOTS, &typeid(CBoots), false},
        {TYPE_ROBOT, &typeid(CRobot), false},          {TYPE_LIFT, &typeid(CLift), false},
        {TYPE_CONVEYOR, &typeid(CConveyor), false},    {TYPE_FLAMETHROW, &typeid(CFlameThrow), false},
        {TYPE_DYNAMITE, &typeid(CDynamite), false},    {TYPE_FAN, &typeid(CFan), false},
        {TYPE_FIREPOWER, &typeid(CFirepower), false},  {TYPE_DUST, &typeid(CDust), false},
        {brektest::TEST_THING_TYPE, &typeid(CProbe), true},
    };
    const int nCount = (int)(sizeof kRegistry / sizeof kRegistry[0]);
    // Has to stop the test on a mismatch, because the loop below dereferences Descriptor(i), which
    // is null past the end.
    ASSERT_EQ(nCount, g_ThingFactory.Count());
    for (int i = 0; i < nCount; i++) {
        const CThingFactory::SDescriptor* d = g_ThingFactory.Descriptor(i);
        EXPECT_EQ(kRegistry[i].nType, d->nType) << "place " << i;
        EXPECT_EQ(kRegistry[i].bPerLevel, d->pPerLevelInit != nullptr) << "type " << d->nType;
        CThing* p = g_ThingFactory.Allocate(d->nType);
        ASSERT_NE(nullptr, p);
        // typeid of the object compares the exact class. A dynamic_cast would also accept a class
        // derived from the expected one.
        EXPECT_TRUE(typeid(*p) == *kRegistry[i].pClass) << "type " << d->nType << ": " << typeid(*p).name();
        EXPECT_EQ(d->nType, p->GetTypeID());
        delete p;
    }
    // Goes one id past the table on both sides and compares in both directions, so the level
    // checker may neither miss a type that spawns nor accept one that does not.
    for (int nType = -1; nType <= TYPE_LASTONE + 1; nType++) {
        bool bListed = false;
        for (const auto& r : kRegistry) bListed = bListed || r.nType == nType;
        EXPECT_EQ(bListed, LevelCheckSpawns(nType)) << nType;
    }
}

// ---- The base thing -------------------------------------------------------------------

TEST(Thing, DefaultsAndBaseOperations) {
    CThing t;
    // A thing made without the factory has no type and reports -1.
    EXPECT_EQ(-1, t.GetTypeID());
    EXPECT_TRUE(t.m_ActionBounds.IsNone());
    EXPECT_TRUE(t.m_SolidBounds.IsNone());
    EXPECT_TRUE(t.m_ShootBounds.IsNone());
    // Boxes include both their corners, so 0 to 15 is a full cell of 16 pixels.
    EXPECT_EQ(0, t.m_VisibleBounds.x1);
    EXPECT_EQ(15, t.m_VisibleBounds.x2);
    EXPECT_EQ(15, t.m_VisibleBounds.y2);
    EXPECT_EQ(1, t.m_nWidth);
    EXPECT_EQ(1, t.m_nHeight);
    EXPECT_EQ(LAYER_0, t.Layer());
    EXPECT_FALSE(t.IsShootable() || t.Falls() || t.IsSolid() || t.IsHeroInside());
    EXPECT_EQ(0, t.Tick());
    EXPECT_EQ(0, t.HeroOverlaps());
    EXPECT_EQ(0, t.OnHeroShot());
    EXPECT_TRUE(t.OnInventoryClear());
    t.HeroEnter();
    EXPECT_TRUE(t.IsHeroInside());
    t.HeroLeave();
    EXPECT_FALSE(t.IsHeroInside());
    // The arguments are the cell, then the offsets, then the size: 3 and 4 are the cell, 1 lands
    // in m_nOffsetX, and 5 and 6 are width and height.
    t.SetLocation(3, 4, 1, 2, 5, 6);
    EXPECT_EQ(3, t.m_x);
    EXPECT_EQ(4, t.m_y);
    EXPECT_EQ(1, t.m_nOffsetX);
    EXPECT_EQ(6, t.m_nHeight);
    // SetPosition moves the cell alone; the width of 5 from SetLocation must survive it.
    t.SetPosition(7, 8);
    EXPECT_EQ(7, t.m_x);
    EXPECT_EQ(5, t.m_nWidth);
}

TEST(Thing, OverlapAndInsideUseClosedBoxes) {
    CThing t;
    // Cell (10, 5) with this box covers pixels 160-175 by 80-95. The hero's box starts at the
    // given pixel and is 16 wide and 32 high, so from (152, 64) it reaches (167, 95).
    t.SetPosition(10, 5);
    t.SetActionBounds(0, 0, 15, 15);
    // They share pixels 160-167 across and 80-95 down.
    EXPECT_TRUE(t.OverlapsBounds(152, 64));
    EXPECT_FALSE(t.InBounds(152, 64));
    EXPECT_TRUE(t.OverlapsBounds(175, 95));      // one shared pixel
    // One pixel further right than the last touching position: the hero would start at 176 while
    // the box ends at 175. The next three cases miss by one pixel on the left, below and above.
    EXPECT_FALSE(t.OverlapsBounds(176, 64));
    EXPECT_FALSE(t.OverlapsBounds(144, 64));
    EXPECT_FALSE(t.OverlapsBounds(160, 96));
    EXPECT_FALSE(t.OverlapsBounds(160, 48));

    CThing room;
    room.SetPosition(10, 10);
    // The box lies above its cell and covers pixels 152-183 by 128-159. A hero of 16 by 32 fits at
    // px 152 to 168 and at py 128 alone, so 144, 169, 127 and 129 each put part of him outside.
    room.SetActionBounds(-8, -32, 23, -1);
    const struct {
        int px, py;
        bool bInside;
    } aCases[] = {{152, 128, true}, {168, 128, true}, {144, 128, false}, {169, 128, false},
                  {160, 127, false}, {160, 129, false}};
    for (auto& c : aCases) EXPECT_EQ(c.bInside, room.InBounds(c.px, c.py)) << c.px << "," << c.py;
}

TEST(Thing, NoActionBoxNeverMeetsTheHero) {
    CThing t;
    t.SetPosition(0, 0);    // all -1 would cover pixel (-1, -1) if taken as a box
    // The sweep includes positions where the hero covers pixel (-1, -1): from (-4, -4) his box
    // runs to (11, 27). An empty box handled as ordinary coordinates would fail there.
    for (int py = -64; py <= 64; py += 4)
        for (int px = -64; px <= 64; px += 4) {
            ASSERT_FALSE(t.OverlapsBounds(px, py)) << px << "," << py;
            ASSERT_FALSE(t.InBounds(px, py)) << px << "," << py;
        }
}

TEST(Thing, ShootAreaAgainstALevelBox) {
    CThing t;
    t.SetPosition(2, 3);
    t.SetShootBounds(0, 0, 15, 15);     // level pixels 32-47 x 48-63
    // The level box is given by two corners, both included. This one shares just pixel (47, 63)
    // with the thing, and the next just (32, 48).
    EXPECT_TRUE(t.OverlapsShootArea(47, 63, 50, 70));
    EXPECT_TRUE(t.OverlapsShootArea(0, 0, 32, 48));
    EXPECT_FALSE(t.OverlapsShootArea(48, 50, 60, 60));
    EXPECT_FALSE(t.OverlapsShootArea(30, 64, 40, 80));
    // None of this box's corners lies inside the thing, so a test of corners alone would miss the
    // overlap.
    EXPECT_TRUE(t.OverlapsShootArea(20, 40, 60, 70));   // box around the whole thing
}

TEST(Thing, InViewAtTheViewEdges) {
    xo = 10;
    yo = 5;
    xo_small = 0;
    // View: 160 .. 352 across, 80 .. 240 down.
    const struct {
        int x1, y1, x2, y2;     // visible box, cell (0, 0), so these are level pixels
        bool bInView;
    } aCases[] = {
        {144, 100, 159, 110, false}, {144, 100, 160, 110, true},  // left edge
        {353, 100, 360, 110, false}, {352, 100, 360, 110, true},  // right edge
        {200, 60, 210, 79, false},   {200, 60, 210, 80, true},    // top
        {200, 241, 210, 250, false}, {200, 240, 210, 250, true},  // bottom
        {100, 50, 400, 300, true},                                // larger than the view
    };
    // Rows come in pairs one pixel apart, so each edge is checked on both sides. In the last row
    // the box surrounds the view and has no corner in it, yet it counts as visible.
    for (auto& c : aCases) {
        CThing t;
        t.SetPosition(0, 0);
        t.SetVisibleBounds(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(c.bInView, t.IsInView()) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
    // The half-cell offset moves the right edge 8 pixels on.
    xo_small = 1;
    // The same box as in the third row, which was out of view; the offset alone brings it in.
    CThing t;
    t.SetPosition(0, 0);
    t.SetVisibleBounds(353, 100, 360, 110);
    EXPECT_TRUE(t.IsInView());
    // These are globals and this test has no fixture to reset them, so it puts them back for the
    // tests that follow.
    xo = yo = xo_small = 0;
}

// ---- The list -------------------------------------------------------------------------

TEST_F(Things, ListOwnsWhatIsAdded) {
    const int nAlive = CProbe::s_nAlive;
    // A null thing is ignored and leaves no empty slot in the list.
    AddThing(nullptr);
    EXPECT_TRUE(g_apThings.empty());
    CProbe* a = new CProbe;
    CProbe* b = new CProbe;
    CProbe* c = new CProbe;
    AddThing(a);
    AddThing(b);
    AddThing(c);
    EXPECT_EQ(0, a->m_nAddedAt);    // OnAdded runs once it is in the list
    EXPECT_EQ(2, c->m_nAddedAt);
    EXPECT_EQ(1, FindThing(b));
    // Detaching hands ownership back to the caller. The list closes up to a, c, and the test has
    // to delete b itself.
    EXPECT_EQ(b, DetachThingAt(1));
    EXPECT_EQ(-1, FindThing(b));
    EXPECT_EQ(nAlive + 3, CProbe::s_nAlive);    // detached, not deleted
    delete b;
    DeleteThingAt(0);
    // Of the three probes, b was deleted by the test and a by DeleteThingAt, which leaves c as the
    // one still alive.
    EXPECT_EQ(nAlive + 1, CProbe::s_nAlive);
    ASSERT_EQ(1u, g_apThings.size());
    EXPECT_EQ(c, g_apThings[0]);
    // An index outside the list gives null here and does nothing in the next call, so c stays in
    // place.
    EXPECT_EQ(nullptr, DetachThingAt(5));
    DeleteThingAt(-1);
    AddThing(new CProbe);
    // Two probes are in the list at this point, and both must be deleted, not just dropped, for
    // the count to return to its start.
    DeleteAllThings();
    EXPECT_TRUE(g_apThings.empty());
    EXPECT_EQ(nAlive, CProbe::s_nAlive);
}

TEST_F(Things, DrawsOneLayerInViewInListOrder) {
    xo = yo = xo_small = 0;
    CProbe* apProbe[4];
    const int aLayer[4] = {LAYER_0, LAYER_4, LAYER_0, LAYER_0};
    // Cell 40 begins at pixel 640, far to the right of the view. The third probe stands left of
    // the first, so drawing in list order differs from drawing by position.
    const int aX[4] = {5, 5, 2, 40};    // the last is out of view
    for (int i = 0; i < 4; i++) {
        apProbe[i] = new CProbe;
        apProbe[i]->SetPosition(aX[i], 3);
        apProbe[i]->m_eLayer = (EvxLayer)aLayer[i];
        AddThing(apProbe[i]);
    }
    // The view's one walk draws each layer as the walk of that layer alone does.
    CThingsInView inView;
    // Take collects the things in view once, after all have been added and placed. The Draw calls
    // below work from that collection.
    inView.Take();
    for (bool bOneWalk : {false, true}) {
        SCOPED_TRACE(bOneWalk ? "one walk for the view" : "a walk per layer");
        // Empties the record before drawing and returns a copy, so each expectation sees the
        // result of one layer alone.
        auto Draw = [&](EvxLayer e) {
            CProbe::s_apDrawn.clear();
            if (bOneWalk) inView.Draw(e);
            else DrawThingsAtLayer(e);
            return CProbe::s_apDrawn;
        };
        EXPECT_EQ((std::vector<CProbe*>{apProbe[0], apProbe[2]}), Draw(LAYER_0));
        EXPECT_EQ((std::vector<CProbe*>{apProbe[1]}), Draw(LAYER_4));
        EXPECT_TRUE(Draw(LAYER_2).empty());
    }
    // The probes belong to the list and will be deleted, so the pointers to them are dropped here.
    CProbe::s_apDrawn.clear();
}

// ---- Spawning -------------------------------------------------------------------------

TEST_F(Things, SpawnClearsOnlyItsLayer) {
    // The same cell holds a spawning sprite in front and a wall behind. In a cell's four bytes, 0
    // and 1 are the foreground's set and sprite, 2 and 3 the background's.
    SetFg(12, 7, 0, brektest::SPR_SPAWN);
    SetBg(12, 7, 0, brektest::SPR_WALL);
    parse_level();
    ASSERT_EQ(1u, g_apThings.size());
    CProbe* p = ProbeAt(0);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(12, p->m_x);
    EXPECT_EQ(7, p->m_y);
    EXPECT_EQ(12, p->m_nInitX) << "placed before Initialize";
    EXPECT_EQ(0, p->m_nInitSet);
    EXPECT_EQ(brektest::SPR_SPAWN, p->m_nInitSprite);
    EXPECT_EQ(0, p->m_nSpriteSet);
    EXPECT_EQ(brektest::SPR_SPAWN, p->m_nSprite);
    EXPECT_EQ(brektest::TEST_THING_TYPE, p->GetTypeID());
    EXPECT_EQ(0, p->m_nAddedAt);
    EXPECT_EQ(0, Block(12, 7)[0]);
    EXPECT_EQ(0, Block(12, 7)[1]);
    EXPECT_EQ(0, Block(12, 7)[2]);
    EXPECT_EQ(brektest::SPR_WALL, Block(12, 7)[3]);
    // The wall behind must still stop the hero once the spawned thing's block is gone.
    EXPECT_TRUE(check_solid(12, 7, false));
}

TEST_F(Things, SpawnOrderIsRowsThenColumnsThenLayers) {
    SetFg(9, 3, 0, brektest::SPR_SPAWN);
    SetFg(2, 4, 0, brektest::SPR_SPAWN);
    SetBg(5, 3, 0, brektest::SPR_SPAWN2);
    SetFg(5, 3, 0, brektest::SPR_SPAWN);
    parse_level();
    ASSERT_EQ(4u, g_apThings.size());
    // Within row 3 the columns run 5, 9, and in cell (5, 3) the foreground comes before the
    // background. Cell (2, 4) comes last despite its low column, because its row is later. The
    // blocks were placed in another order.
    const int aExpect[][3] = {{5, 3, brektest::SPR_SPAWN},
                              {5, 3, brektest::SPR_SPAWN2},
                              {9, 3, brektest::SPR_SPAWN},
                              {2, 4, brektest::SPR_SPAWN}};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(aExpect[i][0], g_apThings[i]->m_x) << i;
        EXPECT_EQ(aExpect[i][1], g_apThings[i]->m_y) << i;
        EXPECT_EQ(aExpect[i][2], g_apThings[i]->m_nSprite) << i;
    }
    EXPECT_EQ(0, Block(5, 3)[3]);
}

TEST_F(Things, TypesWithoutAClassStayInTheLevel) {
    // Sprites 10.. get ids that name no class; 200 is past the end of a set.
    const int aTypes[] = {TYPE_NOTHING, 1, TYPE_SOFTSOLID, 18, TYPE_ACCESSCARD, TYPE_LASTONE, 99};
    int nSprite = 10;
    for (int nType : aTypes) {
        // Gives sprites 10 to 16 of set 0 one type each and puts each in both layers of its own
        // column of row 20, so both layers are tried for each type.
        Set(0)->m_anType[nSprite] = nType;
        SetFg(nSprite, 20, 0, nSprite);
        SetBg(nSprite, 20, 0, nSprite);
        nSprite++;
    }
    SetFg(60, 20, 0, 200);
    SetFg(61, 20, 0, 255);
    // A copy of the whole level, so the comparison afterwards catches a change to any byte and not
    // just to the cells set above.
    const std::vector<unsigned char> before = m_level;
    parse_level();
    EXPECT_TRUE(g_apThings.empty());
    EXPECT_TRUE(before == m_level);
}

// A level repeats a few kinds of block many times over: each place of a kind is spawned
// (or cleared) as if it were the only one, and the same sprite in another set is a
// kind of its own.
TEST_F(Things, EveryPlaceOfARepeatedKindIsSpawned) {
    // Listed in scan order, by row and then column, so entry i can be compared with thing i. The
    // last place is the bottom right cell of a level 128 wide and 100 high.
    const int aSpawnAt[][2] = {{3, 2}, {70, 2}, {4, 40}, {127, 99}};
    for (int x = 0; x < 80; x++) SetFg(x, 1, 4, brektest::SPR_SPAWN);   // plain in set 4
    for (const auto& c : aSpawnAt) SetFg(c[0], c[1], 0, brektest::SPR_SPAWN);
    for (int x = 10; x < 13; x++) SetBg(x, 50, 9, brektest::SPR_WALL);    // a set the mission lacks
    for (int x = 0; x < 5; x++) Wall(x, 60);
    parse_level();
    ASSERT_EQ(4u, g_apThings.size());
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(aSpawnAt[i][0], g_apThings[i]->m_x) << i;
        EXPECT_EQ(aSpawnAt[i][1], g_apThings[i]->m_y) << i;
        EXPECT_EQ(0, Block(aSpawnAt[i][0], aSpawnAt[i][1])[1]) << i;
    }
    // The sprite number is the one that spawns in set 0, but in set 4 it must stay. A result
    // remembered by sprite number alone, without the set, would clear this row.
    for (int x = 0; x < 80; x++) EXPECT_EQ(brektest::SPR_SPAWN, Block(x, 1)[1]) << x;
    for (int x = 10; x < 13; x++) EXPECT_EQ(0, Block(x, 50)[2]) << x;
    for (int x = 0; x < 5; x++) EXPECT_EQ(brektest::SPR_WALL, Block(x, 60)[1]) << x;
}

TEST_F(Things, LaterHeroStartWins) {
    // Each case makes a different key decide: the later row wins although its column is smaller,
    // then the later column in one row, then the background over the foreground of one cell.
    const struct {
        int ax, ay, aLayer, bx, by, bLayer;     // b comes later in scan order
    } aCases[] = {{40, 20, 0, 10, 30, 0}, {10, 20, 0, 40, 20, 0}, {10, 20, 0, 10, 20, 1}};
    for (auto& c : aCases) {
        SCOPED_TRACE(testing::Message() << c.bx << "," << c.by << " layer " << c.bLayer);
        m_level.assign(LEVEL_BYTES, 0);
        auto place = [&](int cx, int cy, int nLayer) {
            if (nLayer == 0) SetFg(cx, cy, 0, brektest::SPR_HEROSTART);
            else SetBg(cx, cy, 0, brektest::SPR_HEROSTART);
        };
        place(c.ax, c.ay, c.aLayer);
        place(c.bx, c.by, c.bLayer);
        // The hero starts with a position, direction and half-cell offset that all differ from the
        // expected ones, so the checks below cannot pass unless parse_level sets them.
        relocate_hero(20, 20);
        hero_dir = 0;
        x_small = 1;
        parse_level();
        EXPECT_EQ(c.bx, x);
        EXPECT_EQ(c.by, y);
        EXPECT_EQ(0, x_small);
        EXPECT_EQ(1, hero_dir);
        EXPECT_TRUE(g_apThings.empty());
        // Both start blocks have to go, including the one that lost, from either layer.
        for (unsigned char b : {Block(c.ax, c.ay)[1], Block(c.ax, c.ay)[3], Block(c.bx, c.by)[1],
                                Block(c.bx, c.by)[3]})
            EXPECT_EQ(0, b);
    }
}

TEST_F(Things, MissingSpriteSetIsCleared) {
    SetFg(30, 30, 9, brektest::SPR_SPAWN);
    SetBg(30, 30, 77, 5);
    SetFg(31, 30, 0, brektest::SPR_WALL);
    parse_level();
    EXPECT_TRUE(g_apThings.empty());
    // Set and sprite bytes are cleared in both layers, since neither set 9 nor set 77 exists. The
    // wall next to it belongs to set 0 and stays.
    for (int i = 0; i < 4; i++) EXPECT_EQ(0, Block(30, 30)[i]) << i;
    EXPECT_EQ(brektest::SPR_WALL, Block(31, 30)[1]);

    // Without a mission at all every named set is missing, and nothing breaks.
    SetFg(32, 30, 0, brektest::SPR_SPAWN);
    // Set 0 was available until now. Without a mission it is missing too, so its sprite is cleared
    // instead of spawned.
    SetCurrentMission(nullptr);
    parse_level();
    EXPECT_TRUE(g_apThings.empty());
    EXPECT_EQ(0, Block(32, 30)[1]);
}

TEST_F(Things, MissingSpriteSetIsLoggedOncePerLayer) {
    std::string sLog;
    {
        // The scratch directory lasts for this block alone. The log is copied to sLog before the
        // block ends, and the checks work on the copy.
        brektest::ScratchDir dir;
        InitLog();
        SetFg(30, 30, 9, brektest::SPR_SPAWN);
        SetBg(30, 30, 77, 5);
        SetBg(31, 30, 0, brektest::SPR_WALL);
        parse_level();
        parse_level();      // already cleared: no second warning
        DisposeLog(SysLog());
        KillLog();
        sLog = brektest::ReadFile("BrekZapmor.log");
    }
    int nLines = 0, nFg = 0, nBg = 0;
    for (const std::string& s : brektest::SplitLines(sLog)) {
        if (s.find("WARNING: INVALID SPRITESET ID FOUND") == std::string::npos) continue;
        nLines++;
        // The message gives set and sprite, then column, row and layer. The 4 is the number of
        // SPR_SPAWN written out, so this text has to follow if that constant changes.
        if (s.find("FOUND (9,4) AT (30,30,0)") != std::string::npos) nFg++;
        if (s.find("FOUND (77,5) AT (30,30,1)") != std::string::npos) nBg++;
    }
    EXPECT_EQ(2, nLines) << sLog;
    EXPECT_EQ(1, nFg);
    EXPECT_EQ(1, nBg);
}

TEST_F(Things, SpawnFromASpriteLeavesTheLevelAlone) {
    Wall(10, 10);
    // The last argument tells whether the spawning block is cleared from the level. With false the
    // wall that already stands in the cell is kept.
    sprite_factory(0, brektest::SPR_SPAWN, 10, 10, 0, false);
    ASSERT_EQ(1u, g_apThings.size());
    EXPECT_EQ(10, g_apThings[0]->m_x);
    EXPECT_EQ(brektest::SPR_WALL, Block(10, 10)[1]);
    sprite_factory(9, 1, 10, 10, 0, false);         // missing set
    sprite_factory(0, brektest::SPR_DECOR, 10, 10, 0, false);
    EXPECT_EQ(1u, g_apThings.size());
    EXPECT_EQ(brektest::SPR_WALL, Block(10, 10)[1]);
    // A hero start moves the hero even when the level is left alone, and adds nothing to the list.
    sprite_factory(0, brektest::SPR_HEROSTART, 70, 40, 1, false);
    EXPECT_EQ(70, x);
    EXPECT_EQ(40, y);
}

TEST_F(Things, SpawningIsSafeOutsideTheLevel) {
    // Columns run from 0 to 127, rows from 0 to 99 and layers from 0 to 1. Clearing is asked for
    // in each call, so one that did not check its arguments would write beyond the level or the
    // cell.
    sprite_factory(0, 0, -1, 5, 0, true);
    sprite_factory(0, 0, 128, 5, 1, true);
    sprite_factory(0, 0, 5, 100, 0, true);
    sprite_factory(0, 0, 5, 5, 2, true);        // no such layer
    g_pLevel = nullptr;
    parse_level();
    EXPECT_TRUE(g_apThings.empty());
}

// ---- Effects --------------------------------------------------------------------------

// Ticks a thing until it asks to be deleted; returns the number of ticks taken.
int TicksToDelete(CThing* p, int nMax) {
    // Counts from 1, so the result is the number of the tick that asked for deletion. The thing
    // itself is not deleted; that is left to the caller.
    for (int i = 1; i <= nMax; i++)
        if (p->Tick() == THING_DELETE) return i;
    // A thing that outlasts nMax gives -1, which fails the caller's comparison instead of looping
    // on.
    return -1;
}

TEST(Effects, ExplosionAtAPixel) {
    CThing* p = CreateExplosion(37, 53);
    CExplosion* e = dynamic_cast<CExplosion*>(p);
    ASSERT_NE(nullptr, e);
    // Pixel 37 is in column 2 and pixel 53 in row 3, each with 5 left over. The vertical remainder
    // is kept as m_nDY, while the horizontal one is dropped and m_nDX is 0.
    EXPECT_EQ(2, e->m_x);
    EXPECT_EQ(3, e->m_y);
    EXPECT_EQ(0, e->m_nDX);
    EXPECT_EQ(5, e->m_nDY);
    EXPECT_EQ(LAYER_4, e->Layer());
    EXPECT_EQ(-1, e->GetTypeID());
    EXPECT_TRUE(e->m_ActionBounds.IsNone());
    // Five ticks match the five frames, 15 to 19, that the drawing test sees.
    EXPECT_EQ(5, TicksToDelete(e, 10));
    delete p;
}

TEST_F(Things, DustPuffsWhereTheHeroIs) {
    relocate_hero(40, 30);
    CThing* p = CreateDust(10, 12);
    CDust* d = dynamic_cast<CDust*>(p);
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(TYPE_DUST, d->GetTypeID());
    EXPECT_EQ(10, d->m_x);
    EXPECT_EQ(LAYER_0, d->Layer());
    // The first tick takes the hero's position into the puff, so it appears at (40, 30) and not at
    // the (10, 12) given to CreateDust.
    EXPECT_EQ(0, d->Tick());
    EXPECT_EQ(0, d->m_anFrame[0]);
    EXPECT_EQ(40, d->m_anX[0]);
    EXPECT_EQ(30, d->m_anY[0]);
    relocate_hero(50, 50);      // the puff stays where it started
    for (int nFrame = 1; nFrame < 4; nFrame++) {
        EXPECT_EQ(0, d->Tick());
        EXPECT_EQ(nFrame, d->m_anFrame[0]);
    }
    EXPECT_EQ(40, d->m_anX[0]);
    // Frames 0 to 3 take four ticks, and the fifth asks for deletion.
    EXPECT_EQ(THING_DELETE, d->Tick());
    EXPECT_EQ(0, d->m_nLast);
    delete p;
}

TEST(Effects, FloatingScoreDigitsAndLifetime) {
    // A score of zero gives null, so callers must be ready for no thing at all.
    EXPECT_EQ(nullptr, CreateFloatingScore(5, 7, 0));
    // Digits are stored as values from 0 to 9, not as characters, while the minus sign is stored
    // as its character. INT_MIN is listed because its magnitude, 2147483648, does not fit in an
    // int and cannot be had by plain negation.
    const struct {
        int nScore;
        std::vector<int> anDigits;
    } aCases[] = {{1000, {1, 0, 0, 0}},
                  {250, {2, 5, 0}},
                  {7, {7}},
                  {-50, {'-', 5, 0}},
                  {INT_MIN, {'-', 2, 1, 4, 7, 4, 8, 3, 6, 4, 8}}};
    for (auto& c : aCases) {
        CThing* p = CreateFloatingScore(5, 7, c.nScore);
        CFloatingScore* f = dynamic_cast<CFloatingScore*>(p);
        ASSERT_NE(nullptr, f);
        EXPECT_EQ(5, f->m_x);
        EXPECT_EQ(7, f->m_y);
        EXPECT_EQ(LAYER_4, f->Layer());
        // The range is bounded by m_nDigits, because a stored 0 is a real digit here and cannot
        // mark the end.
        std::vector<int> anDigits(f->m_szDigits, f->m_szDigits + f->m_nDigits);
        EXPECT_EQ(c.anDigits, anDigits) << c.nScore;
        delete p;
    }
    CFloatingScore f;
    f.SetScore(1000);
    EXPECT_EQ(25, f.m_nTimer);
    EXPECT_EQ(0, f.Tick());
    // The visible box rises with the number: timer 24 gives (0, -15, 32, 15).
    EXPECT_EQ(-15, f.m_VisibleBounds.y1);
    EXPECT_EQ(15, f.m_VisibleBounds.y2);
    EXPECT_EQ(32, f.m_VisibleBounds.x2);
    // Ticks 2 to 24 bring the timer from 24 down to 1. The top of the box moves up two pixels a
    // tick, from -15 to -15 - 2 * 23 = -61.
    for (int i = 2; i <= 24; i++) ASSERT_EQ(0, f.Tick()) << i;
    EXPECT_EQ(1, f.m_nTimer);
    EXPECT_EQ(-61, f.m_VisibleBounds.y1);
    EXPECT_EQ(THING_DELETE, f.Tick()) << "removed by its 25th tick";
}

// ---- Drawing --------------------------------------------------------------------------

class ThingDrawing : public Things {
protected:
    void SetUp() override {
        Things::SetUp();
        // A skip in SetUp returns at once and keeps the test body from running, so the tests may
        // take the canvas as ready.
        if (!m_canvas.Ready()) GTEST_SKIP() << "no 32-bit view surface";
        // Just sets 0 and 5 get a sheet. Its pixels are marked with set and sprite, from which
        // SpriteAt tells what was drawn, with -1 for nothing of that set. Set 4 stays without a
        // sheet, and a test below relies on that.
        for (int nSet : {0, 5}) Set(nSet)->m_pImage = Canvas::MakeSheet(nSet);
        xo = yo = xo_small = 0;
    }
    Canvas m_canvas;
};

TEST_F(ThingDrawing, SpriteAtCellFollowsTheView) {
    xo = 3;
    yo = 2;
    // Cell (5, 4) is 2 cells right and 2 down of the view's corner: (16 + 32, 16 + 32).
    DrawSpriteAtCell(0, 37, 5, 4);
    // The two opposite corners of the 16 pixel square are checked, then one pixel outside on the
    // right and on the left.
    EXPECT_EQ(37, m_canvas.SpriteAt(48, 48, 0));
    EXPECT_EQ(37, m_canvas.SpriteAt(63, 63, 0));
    EXPECT_EQ(-1, m_canvas.SpriteAt(64, 48, 0));
    EXPECT_EQ(-1, m_canvas.SpriteAt(47, 48, 0));
    m_canvas.Clear();
    xo_small = 1;
    DrawSpriteAtCell(0, 37, 5, 4, 2, -3);
    // The half-cell offset shifts the view by 8 pixels and so the sprite to the left, and the last
    // two arguments add 2 and -3: it starts at (42, 45).
    EXPECT_EQ(37, m_canvas.SpriteAt(48 - 8 + 2, 48 - 3, 0));
    EXPECT_EQ(-1, m_canvas.SpriteAt(48 - 8 + 1, 48 - 3, 0));
}

TEST_F(ThingDrawing, BadSpritesDrawNothing) {
    DrawSpriteAtCell(9, 1, 3, 3);           // no such set
    DrawSpriteAtCell(0, 128, 3, 3);         // past the set
    DrawSpriteAtCell(0, -1, 3, 3);
    DrawSpriteAtCell(4, 1, 3, 3);           // set without a sheet
    // A sheet of 64 by 32 pixels holds four sprites in each of two rows, numbers 0 to 7. Sprite 20
    // is within the set's range but not on this sheet.
    Set(0)->m_pImage->CreateImage(64, 32, 32, -1);  // a small sheet lacks sprite 20
    DrawSpriteAtCell(0, 20, 3, 3);
    EXPECT_TRUE(m_canvas.Untouched());
    // The sprites the small sheet does hold are drawn.
    for (int py = 0; py < 16; py++)
        for (int px = 0; px < 16; px++)
            Set(0)->m_pImage->PutPixel(48 + px, py, Canvas::SpriteMark(0, 3));
    DrawSpriteAtCell(0, 3, 3, 3);
    EXPECT_EQ(3, m_canvas.SpriteAt(64, 64, 0));
}

TEST_F(ThingDrawing, ExplosionFramesAndOffset) {
    CThing* p = CreateExplosion(37, 53);    // cell (2, 3), 5 pixels down
    const int vx = 16 + 32, vy = 16 + 48 + 5;
    // Drawing comes before the tick, so frame 15 shows without any tick. The fifth tick, after
    // frame 19, is the one that asks for deletion.
    for (int nFrame = 15; nFrame <= 19; nFrame++) {
        m_canvas.Clear();
        p->Draw();
        EXPECT_EQ(nFrame, m_canvas.SpriteAt(vx, vy, 5));
        EXPECT_EQ(-1, m_canvas.SpriteAt(vx, vy - 1, 5));
        p->Tick();
    }
    delete p;
}

TEST_F(ThingDrawing, DustDrawsItsPuffFrames) {
    relocate_hero(4, 6);
    xo = yo = 0;
    CThing* p = CreateDust(1, 1);
    p->Draw();
    EXPECT_TRUE(m_canvas.Untouched()) << "nothing before its first tick";
    for (int nFrame = 0; nFrame < 4; nFrame++) {
        // Here the tick comes first, because the first one starts the puff. It is drawn at the
        // hero's cell (4, 6), which is view pixel (80, 112), not at cell (1, 1).
        p->Tick();
        m_canvas.Clear();
        p->Draw();
        EXPECT_EQ(20 + nFrame, m_canvas.SpriteAt(16 + 64, 16 + 96, 5));
    }
    delete p;
}

TEST_F(ThingDrawing, FloatingScoreDigitsStandSixPixelsApart) {
    // The global font is replaced by a local image, so the old pointer has to be put back before
    // the image goes out of scope.
    vxImage* pOldFont = g_pFont8x8;
    vxImage font(256, 64, 32);
    // Glyph g fills its 8 x 8 square with mark (7, g).
    for (int g = 0; g < 256; g++)
        for (int py = 0; py < 8; py++)
            for (int px = 0; px < 8; px++)
                font.PutPixel((g % 32) * 8 + px, (g / 32) * 8 + py, Canvas::SpriteMark(7, g));
    g_pFont8x8 = &font;
    CFloatingScore f;
    f.SetPosition(3, 4);
    f.SetScore(1052);
    f.Tick();       // timer 24: digit 0 level with the top of its cell
    f.Draw();
    const int vx = 16 + 48, vy = 16 + 64;
    const int aDigits[] = {1, 0, 5, 2};
    for (int i = 0; i < 4; i++) {
        // Each digit stands 6 pixels right of the one before and 2 pixels higher, so the fourth
        // starts at (64 + 18, 80 - 6) = (82, 74). The mark equals the digit because glyphs 0 to 9
        // are picked by value.
        EXPECT_EQ(aDigits[i], m_canvas.SpriteAt(vx + 6 * i, vy - 2 * i, 7)) << i;
        EXPECT_EQ(aDigits[i], m_canvas.SpriteAt(vx + 6 * i + 4, vy - 2 * i + 6, 7)) << i;
        // Each glyph is a 5 x 7 block.
        EXPECT_EQ(-1, m_canvas.SpriteAt(vx + 6 * i, vy - 2 * i + 7, 7)) << i;
    }
    // The fourth digit starts 18 pixels in and is 5 wide, so 22 is its last column and 23 must be
    // empty.
    EXPECT_EQ(-1, m_canvas.SpriteAt(vx + 23, vy - 6, 7));
    g_pFont8x8 = pOldFont;
}

TEST_F(ThingDrawing, ActionBoundsOutline) {
    CThing t;
    t.SetPosition(2, 1);
    t.SetActionBounds(-8, 0, 23, 15);
    const vxColor yellow(255, 255, 0);
    t.DrawActionBounds(yellow);
    const Uint32 c = vxgMapColor(pVisView, yellow);
    const int vx = 16 + 32 - 8, vy = 16 + 16;
    // The box runs from (40, 32) to (71, 47) in the view, with both corners drawn. The pixel right
    // of it and one inside it must keep another colour, which shows an outline and not a filled
    // box.
    EXPECT_EQ(c, m_canvas.Pixel(vx, vy));
    EXPECT_EQ(c, m_canvas.Pixel(vx + 31, vy + 15));
    EXPECT_NE(c, m_canvas.Pixel(vx + 32, vy + 15));
    EXPECT_NE(c, m_canvas.Pixel(vx + 5, vy + 5));
}

}  // namespace
