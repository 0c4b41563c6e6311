// The inventory: ten slots, the level-start sort, the panel, and the saved-game section.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game_fixture.h"
#include "sys_log.h"
#include "thing_pickups.h"

using namespace brektest;

namespace {

// An item that records what the inventory does with it.
class CTestItem : public CThing {
public:
    // Counts live items, raised here and lowered in the destructor, so a test can tell a deleted
    // item from one merely taken out of the inventory.
    CTestItem() { ++c_nLive; }
    ~CTestItem() override { --c_nLive; }
    // True means the item agrees to be dropped at the start of a level.
    bool OnInventoryClear() override { return m_bDropAtLevelStart; }
    void Initialize(int nSet, int nSprite) override {
        // Records the sprite members next to the arguments, which shows whether SetSprite had
        // already run when Initialize was called.
        m_sCalls += "init(" + std::to_string(nSet) + "," + std::to_string(nSprite) + ") sprite " +
                    std::to_string(m_nSpriteSet) + ":" + std::to_string(m_nSprite) + ";";
    }
    void OnInventoryLoad() override {
        // Logs 1 if the item is already in a slot when this hook runs and 0 if it has yet to be
        // taken in, which pins down the order inside InvLoad.
        m_sCalls += "load in inventory " + std::to_string(InvHolds(this)) + ";";
    }

    static bool InvHolds(const CThing* p) {
        for (const SInvItem& item : g_apInventory)
            if (item.pThing == p) return true;
        return false;
    }

    bool m_bDropAtLevelStart = true;
    std::string m_sCalls;
    static int c_nLive;
};
int CTestItem::c_nLive = 0;

}  // namespace

// Makes the factory build a CTestItem for this type, so InvLoad can create one from a saved line.
// The type appears as 30 in the sections below.
REGISTER_THING(THING_A_TYPE, CTestItem, nullptr)

namespace {

// Set 3's sprites are transparent in their left half, to show what lies beneath.
const int TRANSPARENT_SET = 3;
// The sheet is a grid of 16 by 16 pixel tiles, 16 across and 8 down, which makes 128 sprites.
// Pixel 24, 40 is column 8 of its tile, so it is opaque and gets the colour of sprite 2 * 16 + 1 =
// 33.
inline std::string HalfTransparentSheet() {
    std::string px;
    for (int py = 0; py < 128; ++py)
        for (int qx = 0; qx < 256; ++qx)
            px += Bgra(qx % 16 < 8 ? 0u : SpriteColour(TRANSPARENT_SET, (py / 16) * 16 + qx / 16));
    return MakeTga(2, 256, 128, 32, 0x28, px);
}

// A saved-game section through a real file.
std::string SaveSection() {
    FILE* f = tmpfile();
    if (!f) return "<no file>";
    InvSave(f);
    rewind(f);
    std::string out;
    // c is an int so that EOF differs from a byte of value 255.
    for (int c; (c = fgetc(f)) != EOF;) out += (char)c;
    fclose(f);
    return out;
}

// Returns void because ASSERT_NE can only be used in such a function. The text is written by its
// size, so a zero byte inside it reaches the file.
void LoadSection(const std::string& sText) {
    FILE* f = tmpfile();
    ASSERT_NE(nullptr, f);
    fwrite(sText.data(), 1, sText.size(), f);
    rewind(f);
    InvLoad(f);
    fclose(f);
}

// The caller owns the item until InvAdd accepts it. Initialize is not called, so m_sCalls stays
// empty for items made this way.
CTestItem* NewItem(int nSet, int nSprite, bool bDrop = true) {
    CTestItem* p = new CTestItem;
    p->SetType(THING_A_TYPE);
    p->SetSprite(nSet, nSprite);
    p->m_bDropAtLevelStart = bDrop;
    return p;
}

class Inventory : public GameTest {
protected:
    void SetUp() override {
        // The sets are chosen before the base class sets up. Set 3's files are then overwritten,
        // so the mission and sprites have to be loaded after the writes for the half-transparent
        // picture to be used.
        m_anSets = {0, TRANSPARENT_SET, 4, 5};
        GameTest::SetUp();
        WriteFile("data/set3.tga", HalfTransparentSheet());
        WriteFile("data/set3.dat", AttributeFile({}));
        LoadMission();
        ASSERT_EQ(0, GameLoadSprites());
        InvEmpty();
        HeroSetJumpMode(JUMP_NORMAL);
        // Taken after InvEmpty, so items from elsewhere do not count; the tear-down must come back
        // to exactly this number.
        m_nLiveBefore = CTestItem::c_nLive;
    }
    void TearDown() override {
        InvEmpty();
        EXPECT_EQ(m_nLiveBefore, CTestItem::c_nLive) << "items leaked or deleted twice";
        GameTest::TearDown();
    }
    SPixel At(int px, int py) const { return ReadPixel(pVisBack, px, py); }
    int m_nLiveBefore = 0;
};

// ---- Adding, removing, emptying ----------------------------------------------------------

TEST_F(Inventory, HoldsTenItemsInTheOrderAdded) {
    std::vector<CTestItem*> items;
    for (int i = 0; i < INV_MAX_ITEMS; ++i) {
        items.push_back(NewItem(4, i));
        ASSERT_TRUE(InvAdd(items.back())) << i;
    }
    CTestItem* pEleventh = NewItem(4, 99);
    EXPECT_FALSE(InvAdd(pEleventh));
    // A null pointer is refused even apart from the full inventory's own refusal, and the size
    // stays at ten.
    EXPECT_FALSE(InvAdd(nullptr));
    ASSERT_EQ(INV_MAX_ITEMS, InvGetSize());
    for (int i = 0; i < INV_MAX_ITEMS; ++i) {
        EXPECT_EQ(items[(size_t)i], InvGetItem(i));
        EXPECT_FALSE(g_apInventory[(size_t)i].bPersistent) << "new items are not carried over yet";
    }
    EXPECT_EQ(nullptr, InvGetItem(-1));
    EXPECT_EQ(nullptr, InvGetItem(INV_MAX_ITEMS));
    delete pEleventh;  // refused: still the caller's
}

TEST_F(Inventory, RemoveHandsTheThingBackAndEmptyDeletesAll) {
    CTestItem* a = NewItem(4, 1);
    CTestItem* b = NewItem(4, 2);
    CTestItem* c = NewItem(4, 3);
    InvAdd(a);
    InvAdd(b);
    InvAdd(c);
    // All three are marked so that the flag can be followed: when b leaves, c moves from slot 1's
    // neighbour into slot 1 and must bring its mark along.
    InvMakeAllPersistent();
    const int nLive = CTestItem::c_nLive;

    InvRemove(b);
    EXPECT_EQ(nLive, CTestItem::c_nLive) << "removing does not delete";
    ASSERT_EQ(2, InvGetSize());
    EXPECT_EQ(a, InvGetItem(0));
    EXPECT_EQ(c, InvGetItem(1));
    EXPECT_TRUE(g_apInventory[1].bPersistent) << "the entry moved up keeps its state";
    // b is still alive at this point, so the call is made with a valid pointer that is simply not
    // found.
    InvRemove(b);  // no longer held
    EXPECT_EQ(2, InvGetSize());
    delete b;

    InvEmpty();
    EXPECT_EQ(0, InvGetSize());
    // Three fewer than before: b was deleted by hand, a and c by InvEmpty.
    EXPECT_EQ(nLive - 3, CTestItem::c_nLive);
}

// ---- The level-start sort ------------------------------------------------------------------

struct SClearCase {
    const char* szName;
    // Per entry: 'n' new this level, 'k' carried over and keeps itself, 'd' carried over
    // but answers that it goes.
    const char* szEntries;
    const char* szKept;  // indices of the entries left, in order
};

// GoogleTest uses this to print a case by name; otherwise it would dump the bytes of the struct.
void PrintTo(const SClearCase& c, std::ostream* os) { *os << c.szName; }

class InventoryClear : public Inventory, public ::testing::WithParamInterface<SClearCase> {};

TEST_P(InventoryClear, DropsNewItemsAndThoseThatAskToGo) {
    const SClearCase& c = GetParam();
    std::vector<CTestItem*> items;
    // All are taken in, then those carried over from an earlier level are marked so.
    std::string sOrder = c.szEntries;
    for (size_t i = 0; i < sOrder.size(); ++i) {
        items.push_back(NewItem(4, (int)i, sOrder[i] == 'd'));  // 'n' would stay if asked
        ASSERT_TRUE(InvAdd(items.back()));
    }
    // Done in a second pass because InvAdd stores every new item as not persistent.
    for (size_t i = 0; i < sOrder.size(); ++i) g_apInventory[i].bPersistent = sOrder[i] != 'n';
    const int nLive = CTestItem::c_nLive;

    InvClear();
    // Builds a string of the original indices in their present order. With fewer than ten entries
    // each index is one digit, so the string's length is also the number of items kept.
    std::string sKept;
    for (int i = 0; i < InvGetSize(); ++i)
        for (size_t j = 0; j < items.size(); ++j)
            if (InvGetItem(i) == items[j]) sKept += std::to_string(j);
    EXPECT_EQ(c.szKept, sKept);
    EXPECT_EQ(nLive - (int)(sOrder.size() - sKept.size()), CTestItem::c_nLive) << "dropped items are deleted";
    // What survives now counts as brought into the new level, so the next InvClear will ask these
    // items and not drop them as new.
    for (const SInvItem& item : g_apInventory) EXPECT_TRUE(item.bPersistent);
}

// In "ddkndk" entries 0, 1 and 4 ask to go and 3 is new, leaving 2 and 5. In "kn" the second item
// would answer that it stays, but as a new one it goes anyway. The names become part of the test
// names, so they may hold letters and digits but no spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, InventoryClear,
    ::testing::Values(SClearCase{"Empty", "", ""}, SClearCase{"AllNew", "nnn", ""},
                      SClearCase{"AllKept", "kkk", "012"},
                      // Neighbours that go one after the other: each one moved up is examined too.
                      SClearCase{"RunsOfDropped", "ddkndk", "25"},
                      SClearCase{"NewEvenIfItWouldStay", "kn", "0"},
                      SClearCase{"LastGoes", "kkd", "01"}),
    [](const ::testing::TestParamInfo<SClearCase>& i) { return std::string(i.param.szName); });

TEST_F(Inventory, KeysGoAndPersistentPickupsStayAfterACompletedLevel) {
    // The real classes: a key keeps the base answer, a pickup follows its sprite's flag.
    WriteFile("data/set4.dat", AttributeFile({{10, TYPE_PICKUP, SPRITE_FLAG_INVENTORY | SPRITE_FLAG_PERSISTENT, 0},
                                              {11, TYPE_PICKUP, SPRITE_FLAG_INVENTORY, 0}}));
    LoadMission();
    ASSERT_EQ(0, GameLoadSprites());
    CThing* pKey = g_ThingFactory.Allocate(TYPE_KEY);
    CThing* pKept = g_ThingFactory.Allocate(TYPE_PICKUP);
    CThing* pGone = g_ThingFactory.Allocate(TYPE_PICKUP);
    ASSERT_TRUE(pKey && pKept && pGone);
    pKey->SetSprite(0, 117);
    pKey->Initialize(0, 117);
    pKept->SetSprite(4, 10);
    pKept->Initialize(4, 10);
    pGone->SetSprite(4, 11);
    pGone->Initialize(4, 11);
    InvAdd(pKey);
    InvAdd(pKept);
    InvAdd(pGone);
    // With all three marked as carried over, none can be dropped for being new; what happens next
    // rests on each item's own answer.
    InvMakeAllPersistent();
    InvClear();
    ASSERT_EQ(1, InvGetSize());
    EXPECT_EQ(pKept, InvGetItem(0));
}

// ---- The panel ----------------------------------------------------------------------------

TEST_F(Inventory, PanelShowsItemsOverEmptySlotsInTwoRowsOfFive) {
    vxgClear(pVisBack);
    for (int i = 0; i < INV_MAX_ITEMS; ++i) InvAdd(NewItem(4, 20 + i));
    for (int i = 0; i < INV_MAX_ITEMS; ++i) {
        // Slots are 16 pixels wide, five to a row, starting at 224, 136. Item 7 lands at 224 + 2 *
        // 16 = 256 in the second row, at 152. Two opposite corners are read to show that the whole
        // tile lies in place.
        const int px = 224 + 16 * (i % 5), py = i < 5 ? 136 : 152;
        EXPECT_TRUE(IsSprite(At(px, py), 4, 20 + i)) << "item " << i;
        EXPECT_TRUE(IsSprite(At(px + 15, py + 15), 4, 20 + i)) << "item " << i;
    }
    // Left and right of the panel nothing is drawn.
    EXPECT_FALSE(At(223, 140).kind == SPixel::SPRITE);
    // 224 + 5 * 16 = 304 is the first column past the panel.
    EXPECT_FALSE(At(304, 140).kind == SPixel::SPRITE);
}

TEST_F(Inventory, AddAndRemoveRedrawTheSlots) {
    vxgClear(pVisBack);
    CTestItem* a = NewItem(4, 7);
    CTestItem* b = NewItem(TRANSPARENT_SET, 9);
    InvAdd(a);
    InvAdd(b);
    EXPECT_TRUE(IsSprite(At(224, 136), 4, 7));
    // An item is drawn with transparency over the empty-slot picture.
    EXPECT_TRUE(IsSprite(At(240, 136), 0, S0_EMPTY_SLOT));
    // Column 8 begins the opaque half of the sprite. Column 0, read just before, is transparent
    // and shows the empty slot beneath.
    EXPECT_TRUE(IsSprite(At(240 + 8, 136), TRANSPARENT_SET, 9));
    for (int i = 2; i < 5; ++i) EXPECT_TRUE(IsSprite(At(224 + 16 * i, 136), 0, S0_EMPTY_SLOT)) << i;
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(IsSprite(At(224 + 16 * i, 152), 0, S0_EMPTY_SLOT)) << i;

    InvRemove(a);
    EXPECT_TRUE(IsSprite(At(224 + 8, 136), TRANSPARENT_SET, 9)) << "the second item moved to slot 0";
    // The slot left free at the end has to be painted over, or the moved item would appear twice.
    EXPECT_TRUE(IsSprite(At(240 + 8, 136), 0, S0_EMPTY_SLOT));

    // Removing a stranger draws nothing.
    vxgClear(pVisBack);
    // The buffer was just cleared, so a pixel that is still black shows that no redraw took place.
    InvRemove(a);
    EXPECT_EQ(SPixel::BLACK, At(224, 136).kind);
    delete a;
}

TEST_F(Inventory, ItemsNamingNoDrawableSpriteLeaveTheEmptySlot) {
    vxgClear(pVisBack);
    InvAdd(NewItem(77, 3));            // a set the mission does not have
    InvAdd(NewItem(4, SPRITES_PER_SET));  // past the set
    InvAdd(NewItem(4, -1));
    // The empty-slot picture must show through in all three slots: for a set that is not loaded,
    // for the first index past a set and for one below zero.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(IsSprite(At(224 + 16 * i + 8, 136), 0, S0_EMPTY_SLOT)) << i;
}

// ---- Saving the section ------------------------------------------------------------------

TEST_F(Inventory, SavesOnlyItemsCarriedIntoTheLevel) {
    // An empty inventory still writes its count, which the loader needs: a section without one
    // leaves the old inventory in place.
    EXPECT_EQ("0\n", SaveSection());

    CThing* pPickup = g_ThingFactory.Allocate(TYPE_PICKUP);
    ASSERT_NE(nullptr, pPickup);
    pPickup->SetSprite(3, 20);
    InvAdd(pPickup);
    InvMakeAllPersistent();
    // The first line is the count, then one line for each item with its type, sprite set and
    // sprite.
    EXPECT_EQ("1\n17 3 20\n", SaveSection());

    InvAdd(NewItem(4, 5));  // taken on this level
    InvAdd(NewItem(255, 127));
    // Marked by hand, while the item before it stays new. Three are held but the count says 2, so
    // it has to be taken from the items written and not from the size.
    g_apInventory[2].bPersistent = true;
    EXPECT_EQ("2\n17 3 20\n30 255 127\n", SaveSection());
}

// ---- Loading the section -----------------------------------------------------------------

struct SLoadCase {
    const char* szName;
    std::string sSection;
    const char* szContents;  // InventoryContents() afterwards; null: the old inventory stays
};

void PrintTo(const SLoadCase& c, std::ostream* os) { *os << c.szName; }

class InventoryLoad : public Inventory, public ::testing::WithParamInterface<SLoadCase> {};

// Produces lines of type 30 in set 4 with rising sprite numbers, without the count that has to go
// in front.
std::string Items(int nFirst, int nCount) {
    std::string s;
    for (int i = 0; i < nCount; ++i) s += "30 4 " + std::to_string(nFirst + i) + "\n";
    return s;
}

TEST_P(InventoryLoad, ReplacesTheInventory) {
    const SLoadCase& c = GetParam();
    // An old item is put in first, so each case shows whether loading replaced the inventory or
    // left it alone.
    InvAdd(NewItem(5, 1));
    const CThing* pOld = InvGetItem(0);
    LoadSection(c.sSection);
    if (!c.szContents) {
        ASSERT_EQ(1, InvGetSize());
        // The same pointer, not just an equal item: a bad count must be noticed before anything is
        // deleted.
        EXPECT_EQ(pOld, InvGetItem(0));
        return;
    }
    EXPECT_EQ(c.szContents, InventoryContents());
}

// An item that reads well but cannot be made is skipped and loading goes on, while a word that is
// no number ends it: after "30 x 2" the good third item is not reached. In EndsEarly the second
// item lacks its sprite, so one of the four announced remains. BinaryGarbage gives its length
// because the text contains a zero byte, at which a plain C string would end.
INSTANTIATE_TEST_SUITE_P(
    Sections, InventoryLoad,
    ::testing::Values(
        SLoadCase{"Empty", "0\n", ""},
        SLoadCase{"TwoItems", "2\n30 4 7\n30 0 100\n", "30 4:7*;30 0:100*;"},
        SLoadCase{"AnyWhiteSpace", "2\r\n30\t4   7\n\n30\n0\n100", "30 4:7*;30 0:100*;"},
        SLoadCase{"UnknownTypeSkipped", "3\n29 0 5\n0 0 1\n30 4 2\n", "30 4:2*;"},
        SLoadCase{"SpriteOutsideItsRangeSkipped",
                  "5\n30 256 1\n30 -1 1\n30 4 128\n30 4 -3\n30 255 127\n", "30 255:127*;"},
        SLoadCase{"EndsEarly", "4\n30 4 1\n30 4", "30 4:1*;"},
        SLoadCase{"CountLargerThanTheFile", "2000000000\n30 4 1\n", "30 4:1*;"},
        SLoadCase{"StopsAtAWordThatIsNoNumber", "3\n30 4 1\n30 x 2\n30 4 3\n", "30 4:1*;"},
        SLoadCase{"NumberTooLargeForAnInt", "2\n30 4 1\n30 4 99999999999999999999\n", "30 4:1*;"},
        SLoadCase{"EndlessDigits", "2\n30 4 1\n30 4 " + std::string(100000, '7') + "\n", "30 4:1*;"},
        SLoadCase{"FirstTenOfTwelve", "12\n" + Items(0, 12),
                  "30 4:0*;30 4:1*;30 4:2*;30 4:3*;30 4:4*;30 4:5*;30 4:6*;30 4:7*;30 4:8*;30 4:9*;"},
        SLoadCase{"NoCount", "", nullptr},
        SLoadCase{"CountNotANumber", "two\n30 4 1\n", nullptr},
        SLoadCase{"NegativeCount", "-1\n30 4 1\n", nullptr},
        SLoadCase{"CountWithTrailingGarbage", "1x\n30 4 1\n", nullptr},
        SLoadCase{"BinaryGarbage", std::string("\x01\x00\xff 3\n", 5), nullptr}),
    [](const ::testing::TestParamInfo<SLoadCase>& i) { return std::string(i.param.szName); });

TEST_F(Inventory, LoadedItemsAreMadeLikeSpawnedOnes) {
    // Counted before the old item is made, so one more than this means the new item is there and
    // the old one is gone.
    const int nLive = CTestItem::c_nLive;
    InvAdd(NewItem(5, 1));
    LoadSection("1\n30 4 9\n");
    ASSERT_EQ(1, InvGetSize());
    EXPECT_EQ(nLive + 1, CTestItem::c_nLive) << "the old item was deleted";
    CTestItem* p = dynamic_cast<CTestItem*>(InvGetItem(0));
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(THING_A_TYPE, p->GetTypeID());
    EXPECT_EQ("init(4,9) sprite 4:9;load in inventory 0;", p->m_sCalls)
        << "sprite set, then Initialize, then OnInventoryLoad, then taken in";
    EXPECT_TRUE(IsSprite(At(224, 136), 4, 9));
    // Saving again gives the same section.
    EXPECT_EQ("1\n30 4 9\n", SaveSection());
}

TEST_F(Inventory, RestoredBootsGiveTheirJumpUnlessRefused) {
    LoadSection("1\n19 0 5\n");
    EXPECT_EQ(&jumpBoots, pJumpInfo);

    // The first load left the boots' jump active; without this reset the check below could not
    // tell a refusal from a leftover.
    HeroSetJumpMode(JUMP_NORMAL);
    // Ten items fill the slots, so the boots on the eleventh line are created but not taken in.
    // The jump may be switched only after InvAdd has accepted them.
    LoadSection("11\n" + Items(0, 10) + "19 0 5\n");
    EXPECT_EQ(INV_MAX_ITEMS, InvGetSize());
    EXPECT_EQ(&jumpNormal, pJumpInfo) << "boots the full inventory refused give nothing";
}

TEST_F(Inventory, LoadLogsTheCountAndEveryItemItCannotMake) {
    std::string sLog;
    {
        ScratchDir dir;
        InitLog();
        LoadSection("3\n29 1 2\n30 4 1\n29 7 8\n");
        // The log is shut down before its file is read, and the file is read while the scratch
        // directory still exists.
        DisposeLog(SysLog());
        KillLog();
        sLog = ReadFile("BrekZapmor.log");
    }
    // This is the count the section announces, 3, although just one item could be made.
    EXPECT_NE(std::string::npos, sLog.find("LOADGAME: InvLoad: 3 items\n")) << sLog;
    EXPECT_NE(std::string::npos, sLog.find("ERROR: InvLoad: Unable to allocate object with type 29 (1,2)\n"))
        << sLog;
    EXPECT_NE(std::string::npos, sLog.find("ERROR: InvLoad: Unable to allocate object with type 29 (7,8)\n"))
        << sLog;
    EXPECT_EQ("30 4:1*;", InventoryContents());
}

// ---- Reading numbers ---------------------------------------------------------------------

struct SNumberCase {
    std::string sText;
    std::vector<int> aValues;  // the reads that succeed, in order, before the first failure
};

// Returns null if no temporary file can be made. Otherwise the caller closes it, which also
// deletes it.
FILE* TextFile(const std::string& sText) {
    FILE* f = tmpfile();
    if (f) {
        fwrite(sText.data(), 1, sText.size(), f);
        rewind(f);
    }
    return f;
}

TEST(InventoryReadInt, ReadsWholeDecimalWordsOnly) {
    // The largest and smallest int are read and one step beyond either is refused. The smallest is
    // written as a subtraction because 2147483648 does not fit an int literal. Leading zeros are
    // accepted, but not in a word of 31 characters, so the length is limited as well as the value.
    // A zero byte spoils the word it touches: "4\0" fails, while a 4 followed by a space is read
    // first.
    const SNumberCase cases[] = {
        {"  12\n", {12}},
        {"-5 +7\r\n0", {-5, 7, 0}},
        {"2147483647 -2147483648", {2147483647, -2147483647 - 1}},
        {"2147483648", {}},
        {"-2147483649", {}},
        {"12x 5", {}},
        {"1 - 2", {1}},
        {"1 -- 2", {1}},
        {"00000000000000000000005", {5}},
        {std::string(30, '0') + "5", {}},
        {std::string("4\0 9", 4), {}},
        {std::string("4 \0 9", 5), {4}},
        {"", {}},
        {" \n\t ", {}},
    };
    for (const SNumberCase& c : cases) {
        FILE* f = TextFile(c.sText);
        ASSERT_NE(nullptr, f);
        std::vector<int> got;
        int n = 12345;
        while (InvReadInt(f, n)) got.push_back(n);
        EXPECT_EQ(c.aValues, got) << "\"" << c.sText.substr(0, 40) << "\"";
        fclose(f);
    }
    int n = 0;
    // No file counts as a failed read, not as a crash.
    EXPECT_FALSE(InvReadInt(nullptr, n));
}

TEST(InventoryReadInt, ARefusedWordIsConsumedWhole) {
    FILE* f = TextFile("7z " + std::string(50, '9') + " 3\n");
    ASSERT_NE(nullptr, f);
    int n = 0;
    // The two refused words, one with a letter and one too long, must each cost one call. If a
    // refusal left part of its word behind, the remaining digits would be read as a number and the
    // third call would not give 3.
    EXPECT_FALSE(InvReadInt(f, n));
    EXPECT_FALSE(InvReadInt(f, n));
    ASSERT_TRUE(InvReadInt(f, n));
    EXPECT_EQ(3, n);
    EXPECT_FALSE(InvReadInt(f, n));
    fclose(f);
}

}  // namespace
