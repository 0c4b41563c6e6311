// The saved game and the in-game menu: what is written, what a restore brings back,
// damaged files, and the menu rows driven by pushed key events in the real loop.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "game_fixture.h"
#include "sys_log.h"
#include "thing_pickups.h"

using namespace brektest;

namespace {

// An item carried from level to level.
class CCarried : public CThing {
public:
    // Refusing the clear is what carries these things over NextLevel, so they turn up in the saved
    // files below as lines such as "30 0 100".
    bool OnInventoryClear() override { return false; }
};

}  // namespace

REGISTER_THING(THING_A_TYPE, CCarried, nullptr)

namespace {

const char* const SAVE = "savegame.zapmor";
// The last line of every saved game of the test mission.
const std::string kMission = "mission Test mission\n";
enum { BOOTS_SET = 4, BOOTS_SPRITE = 60, BOOTS_FOR_ONE_LEVEL = 61 };

CThing* NewCarried(int nSprite) {
    CThing* p = g_ThingFactory.Allocate(THING_A_TYPE);
    p->SetSprite(0, nSprite);
    return p;
}

// Everything a restore may change.
struct SGameState {
    int nLevel, nScore, nFirepower, nHealth, nScoreOld, nFirepowerOld, nHealthOld;
    int nHeroX, nHeroY;
    // Goes up by one with a level start, so it also reveals a restart of the same level, which
    // nLevel cannot show.
    unsigned int nGeneration;
    bool bRunning;
    // Compared as addresses, never followed: sItems alone would look the same for items that had
    // been thrown away and made again.
    std::vector<CThing*> apItems;
    std::string sItems;
    const SJumpInfo* pJump;
    const unsigned char* pLevel;

    static SGameState Now() {
        // The braces fill the members in the order they are declared, so a new member must go in
        // at the same place in both. The empty pair stands for apItems, which the loop below
        // fills.
        SGameState s{g_nLevel, g_nScore, g_nFirepower, g_nHealth, g_nScoreOld, g_nFirepowerOld,
                     g_nHealthOld, ::x, ::y, GameLevelGeneration(), g_bGameRunning, {}, InventoryContents(),
                     pJumpInfo, (const unsigned char*)g_pLevel};
        for (const SInvItem& item : g_apInventory) s.apItems.push_back(item.pThing);
        return s;
    }
};

// A field added to SGameState is checked only once it gets a line here. EXPECT rather than ASSERT
// lets one run show every difference.
void ExpectSame(const SGameState& a, const SGameState& b) {
    EXPECT_EQ(a.nLevel, b.nLevel);
    EXPECT_EQ(a.nScore, b.nScore);
    EXPECT_EQ(a.nFirepower, b.nFirepower);
    EXPECT_EQ(a.nHealth, b.nHealth);
    EXPECT_EQ(a.nScoreOld, b.nScoreOld);
    EXPECT_EQ(a.nFirepowerOld, b.nFirepowerOld);
    EXPECT_EQ(a.nHealthOld, b.nHealthOld);
    EXPECT_EQ(a.nHeroX, b.nHeroX);
    EXPECT_EQ(a.nHeroY, b.nHeroY);
    EXPECT_EQ(a.nGeneration, b.nGeneration) << "the level was restarted";
    EXPECT_EQ(a.bRunning, b.bRunning);
    EXPECT_EQ(a.apItems, b.apItems) << "the very same items";
    EXPECT_EQ(a.sItems, b.sItems);
    EXPECT_EQ(a.pJump, b.pJump);
    EXPECT_EQ(a.pLevel, b.pLevel);
}

class SaveGameTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Boots that stay in the inventory from level to level.
        WriteFile("data/set4.dat", AttributeFile({{BOOTS_SPRITE, TYPE_POWERBOOTS,
                                                   SPRITE_FLAG_INVENTORY | SPRITE_FLAG_PERSISTENT, 0},
                                                  {BOOTS_FOR_ONE_LEVEL, TYPE_POWERBOOTS,
                                                   SPRITE_FLAG_INVENTORY, 0}}));
        // The jump is global and some tests end with the boots jump, so each one begins by setting
        // it back.
        HeroSetJumpMode(JUMP_NORMAL);
    }

    // A game under way on level 1, entered with 300 points and firepower 2, carrying one
    // item in; more was scored and taken since.
    void GameUnderWay() {
        StartLevelOnly();
        g_bGameRunning = true;
        // Whatever is set before NextLevel becomes the entry state that SaveGame writes: 300
        // points, firepower 2, health 10 - 4 = 6 and the first thing. The 355 points, firepower 3
        // and second thing reached afterwards must not show up in a file.
        SetScore(300);
        HeroSetFirepower(2);
        ASSERT_TRUE(InvAdd(NewCarried(S0_THING_A)));
        update_health(-4);
        NextLevel();
        ASSERT_EQ(1, g_nLevel);
        update_score(55, -1, -1);
        HeroSetFirepower(3);
        ASSERT_TRUE(InvAdd(NewCarried(S0_THING_B)));
        update_health(-1);
        // Away from the start at 10,20, so that a restart would show in the hero's position.
        relocate_hero(30, 20);
    }
};

// ---- Saving and restoring ------------------------------------------------------------------

TEST_F(SaveGameTest, FirstLevelOfAGameSavesTheStartValues) {
    StartLevelOnly();
    SetScore(450);  // made on this level: not saved
    InvAdd(NewCarried(S0_THING_A));
    ASSERT_TRUE(SaveGame());
    // The order is level, score, firepower, health, number of items, then the mission. The thing
    // added above is missing too, since it was not there at the level's start.
    EXPECT_EQ("0\n0\n1\n10\n0\n" + kMission, ReadFile(SAVE));
}

TEST_F(SaveGameTest, RestoreRestartsTheSavedLevelWithWhatItWasEnteredWith) {
    StartLevelOnly();
    g_bGameRunning = true;
    SetScore(1200);
    HeroSetFirepower(3);
    ASSERT_TRUE(InvAdd(NewCarried(S0_THING_A)));
    update_health(-3);
    NextLevel();
    CThing* pBoots = g_ThingFactory.Allocate(TYPE_POWERBOOTS);
    ASSERT_NE(nullptr, pBoots);
    pBoots->SetSprite(BOOTS_SET, BOOTS_SPRITE);
    pBoots->Initialize(BOOTS_SET, BOOTS_SPRITE);
    ASSERT_TRUE(InvAdd(pBoots));
    update_score(300, -1, -1);
    HeroSetFirepower(4);
    // Health is refilled at the level start, so the loss of 3 before does not add up: 10 - 2 = 8
    // is saved, not 5.
    update_health(-2);
    NextLevel();  // the third level, entered with 1500 points, firepower 4, two items
    ASSERT_EQ(2, g_nLevel);
    ASSERT_EQ(2, InvGetSize());
    update_score(999, -1, -1);
    HeroSetFirepower(5);
    ASSERT_TRUE(InvAdd(NewCarried(S0_THING_C)));  // taken on this level
    relocate_hero(40, 20);

    ASSERT_TRUE(SaveGame());
    // Each item line holds type, set and sprite, in inventory order. The 999 points, firepower 5
    // and the third thing were gained on level 2 and stay out.
    EXPECT_EQ("2\n1500\n4\n8\n2\n30 0 100\n19 4 60\n" + kMission, ReadFile(SAVE));

    // Later: another level, other values, other items.
    SetLevel(0);
    // From here score, firepower, items and jump all differ from the file, so a value the restore
    // forgot cannot pass as a leftover.
    SetScore(5);
    HeroSetFirepower(1);
    InvEmpty();
    InvAdd(NewCarried(S0_THING_B));
    HeroSetJumpMode(JUMP_NORMAL);
    // Taken after SetLevel, so that the one step up expected below belongs to LoadGame alone.
    const unsigned int nGeneration = GameLevelGeneration();

    ASSERT_TRUE(LoadGame());
    EXPECT_EQ(2, g_nLevel);
    EXPECT_EQ(nGeneration + 1, GameLevelGeneration()) << "the level was started again";
    EXPECT_EQ(10, x) << "the hero is back at the level's start";
    EXPECT_EQ(20, y);
    EXPECT_EQ(1500, g_nScore);
    EXPECT_EQ(4, g_nFirepower);
    EXPECT_EQ(10, g_nHealth) << "full, as at every level start";
    EXPECT_EQ("30 0:100*;19 4:60*;", InventoryContents());
    EXPECT_EQ(&jumpBoots, pJumpInfo) << "restored boots give their jump";
    // A death from here comes back to the restored values.
    EXPECT_EQ(1500, g_nScoreOld);
    EXPECT_EQ(4, g_nFirepowerOld);
    // The saved 8 lives on here while the current health is 10; without it the second save below
    // would write a different health line.
    EXPECT_EQ(8, g_nHealthOld);
    EXPECT_TRUE(g_bGameRunning);
    // And saving again gives the same file.
    ASSERT_TRUE(SaveGame());
    EXPECT_EQ("2\n1500\n4\n8\n2\n30 0 100\n19 4 60\n" + kMission, ReadFile(SAVE));
}

// Boots taken as the hero takes them: into the inventory, with their jump.
void TakeBoots(int nSprite) {
    CThing* p = g_ThingFactory.Allocate(TYPE_POWERBOOTS);
    ASSERT_NE(nullptr, p);
    p->SetSprite(BOOTS_SET, nSprite);
    p->Initialize(BOOTS_SET, nSprite);
    ASSERT_TRUE(InvAdd(p));
    // Reached only when the boots were accepted, because a failed ASSERT_TRUE returns from the
    // helper. It does not end the calling test.
    HeroSetJumpMode(JUMP_BOOTS);
}

TEST_F(SaveGameTest, TheBootsJumpLastsWhileTheBootsAreCarried) {
    StartLevelOnly();
    g_bGameRunning = true;
    TakeBoots(BOOTS_SPRITE);
    Die();  // taken during the failed attempt: gone again
    EXPECT_EQ("", InventoryContents());
    EXPECT_EQ(&jumpNormal, pJumpInfo) << "after a death";

    TakeBoots(BOOTS_FOR_ONE_LEVEL);
    NextLevel();  // boots that do not stay are dropped at the next level's start
    EXPECT_EQ("", InventoryContents());
    EXPECT_EQ(&jumpNormal, pJumpInfo) << "after a level start";

    TakeBoots(BOOTS_SPRITE);
    NextLevel();
    EXPECT_EQ("19 4:60*;", InventoryContents());
    EXPECT_EQ(&jumpBoots, pJumpInfo) << "carried on";
    // A death brings back the inventory the level was entered with. The first Die above therefore
    // took the boots away, while this one keeps them.
    Die();
    EXPECT_EQ(&jumpBoots, pJumpInfo) << "carried into the level, kept by a death";

    // The file lists one thing of type 30 and no boots while the boots jump is active, so the
    // restore has to work out the jump from the items it loaded.
    WriteFile(SAVE, "1\n0\n1\n10\n1\n30 0 100\n");
    ASSERT_TRUE(LoadGame());
    EXPECT_EQ("30 0:100*;", InventoryContents());
    EXPECT_EQ(&jumpNormal, pJumpInfo) << "after a restore without boots";
}

TEST_F(SaveGameTest, RestoreWritesTheValuesItReadToTheLog) {
    GameUnderWay();
    // Type 29 has no class to make it. The restore still succeeds, reports the item with its set
    // and sprite as (3,4), and leaves it out.
    WriteFile(SAVE, "2\n1500\n4\n8\n1\n29 3 4\n");
    InitLog();
    ASSERT_TRUE(LoadGame());
    DisposeLog(SysLog());
    KillLog();
    const std::string sLog = ReadFile("BrekZapmor.log");
    EXPECT_NE(std::string::npos, sLog.find("LOADGAME: Level=2 Score=1500 Firepower=4 Health=8\n")) << sLog;
    EXPECT_NE(std::string::npos, sLog.find("LOADGAME: InvLoad: 1 items\n")) << sLog;
    EXPECT_NE(std::string::npos, sLog.find("ERROR: InvLoad: Unable to allocate object with type 29 (3,4)\n"))
        << sLog;
    EXPECT_EQ("", InventoryContents());
}

TEST_F(SaveGameTest, RestoredLevelStartsAliveWithFullHealth) {
    // The saved health is what the level before was left with: 0 in a game saved after
    // a death. The restored level starts once, with full health, and keeps the saved
    // value for the next save.
    for (int nSaved : {0, 4, 10}) {
        SCOPED_TRACE(nSaved);
        GameUnderWay();
        WriteFile(SAVE, "2\n800\n4\n" + std::to_string(nSaved) + "\n1\n30 0 102\n");
        const unsigned int nGeneration = GameLevelGeneration();
        ASSERT_TRUE(LoadGame());
        EXPECT_EQ(nGeneration + 1, GameLevelGeneration()) << "the level was loaded once";
        EXPECT_EQ(2, g_nLevel);
        EXPECT_EQ(800, g_nScore);
        EXPECT_EQ(4, g_nFirepower);
        EXPECT_EQ(10, g_nHealth);
        EXPECT_EQ(800, g_nScoreOld);
        EXPECT_EQ(nSaved, g_nHealthOld);
        EXPECT_EQ("30 0:102*;", InventoryContents());
        PerGameCleanup();
    }
}

TEST_F(SaveGameTest, LevelPastTheMissionsEndFinishesTheGame) {
    GameUnderWay();
    // The test mission's levels are 0 to 2. Level 3 is not treated as damage: LoadGame returns
    // true, clears the running flag and keeps the score.
    WriteFile(SAVE, "3\n2500\n2\n10\n0\n");
    ASSERT_TRUE(LoadGame());
    EXPECT_FALSE(g_bGameRunning);
    EXPECT_EQ(2500, g_nScore) << "the score that goes to the high-score check";
}

TEST_F(SaveGameTest, RestoresOnlyInTheMissionItWasSavedIn) {
    GameUnderWay();
    ASSERT_TRUE(SaveGame());
    const std::string sSaved = ReadFile(SAVE);
    ASSERT_EQ(kMission, sSaved.substr(sSaved.size() - kMission.size()));
    // Another mission, whose second level starts the hero elsewhere.
    SLevelFile lvl = StandardLevel();
    // The hero start moves from 10,20 to 50,20; the old tile has to be emptied so that the level
    // has a single start.
    lvl.Fg(10, 20, 0, S0_EMPTY);
    lvl.Fg(50, 20, 0, S0_HEROSTART);
    lvl.Save("other1.lvl");
    StandardLevel().Save("other0.lvl");
    WriteFile("data/other.mis",
              "Other\nAnother mission\n~\nother0.lvl,,a,b\nother1.lvl,,a,b\n~\n"
              "0,set0.tga,set0.dat\n4,set4.tga,set4.dat\n5,set5.tga,set5.dat\n~\n");
    CMission other;
    ASSERT_EQ(0, other.Load("other.mis"));
    ASSERT_EQ(0, other.LoadSprites());
    struct SCase {
        const char* szName;
        std::string sFile;
        bool bLoads;
    };
    const std::string sWithout = sSaved.substr(0, sSaved.size() - kMission.size());
    // A match goes by the first line of the mission file, here "Other", and not by the second. In
    // the Windows case the carriage return must not count as part of the name.
    const SCase cases[] = {
        {"saved in the other mission", sSaved, false},
        {"saved in this one, with Windows line ends", sWithout + "mission Other\r\n", true},
        // Files from before the mission line restore into the current mission.
        {"no mission line", sWithout, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.szName);
        WriteFile(SAVE, c.sFile);
        SetCurrentMission(&other);
        // Taken after the mission switch, so that the switch is not counted as a change made by
        // LoadGame.
        const SGameState before = SGameState::Now();
        const bool bLoaded = LoadGame();
        const SGameState after = SGameState::Now();
        // The checks work on the copies in before and after, so the fixture's mission can come
        // back at once. It has to come back before the test ends, as other is a local.
        SetCurrentMission(m_pMission);
        EXPECT_EQ(c.bLoads, bLoaded);
        if (!c.bLoads) {
            ExpectSame(before, after);
            continue;
        }
        EXPECT_EQ(1, after.nLevel);
        EXPECT_EQ(50, after.nHeroX) << "the hero starts where the other mission's level puts him";
        EXPECT_EQ(300, after.nScore);
        EXPECT_EQ("30 0:100*;", after.sItems);
        SetLevel(1);  // back to a level of the test mission
    }
}

// ---- Damaged and missing files -------------------------------------------------------------

struct SDamagedCase {
    // Becomes part of the test's name through the lambda below, so it must be unique and made of
    // letters, digits and underscores.
    const char* szName;
    const char* szContent;  // null: no file; "<dir>": a directory of that name
    size_t nLength;         // of the content, for embedded zero bytes; 0: up to the zero
};

// GoogleTest finds this by argument lookup, so it has to sit in the namespace of the type;
// otherwise failures print the raw bytes of the struct.
void PrintTo(const SDamagedCase& c, std::ostream* os) { *os << c.szName; }

class DamagedSave : public SaveGameTest, public ::testing::WithParamInterface<SDamagedCase> {};

TEST_P(DamagedSave, FailsAndLeavesTheRunningGameAlone) {
    const SDamagedCase& c = GetParam();
    GameUnderWay();
    if (c.szContent && std::string(c.szContent) == "<dir>") {
        ASSERT_EQ(0, mkdir(SAVE, 0755));
    } else if (c.szContent) {
        // strlen would stop at the first zero byte, so cases that contain one give their length.
        // For the empty file both are 0.
        WriteFile(SAVE, std::string(c.szContent, c.nLength ? c.nLength : strlen(c.szContent)));
    }
    const SGameState before = SGameState::Now();
    // Several cases break off only after good lines, as NoInventoryCount does after four, so
    // nothing may be applied before the inventory count has been read as well.
    EXPECT_FALSE(LoadGame());
    ExpectSame(before, SGameState::Now());
}

// The case below keeps only the c_str() pointer, so the string must live as long as the tests do
// and cannot be a local or a temporary.
const std::string kLongNumber = "1\n" + std::string(100000, '5') + "\n2\n10\n0\n";

// The split literals must stay split: in "\000" all three digits would form one zero byte, and in
// "\x7fELF" the E would be taken as a further hex digit. The lengths 13 and 12 carry the zero
// bytes into the file.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedSave,
    ::testing::Values(SDamagedCase{"NoFile", nullptr, 0}, SDamagedCase{"Directory", "<dir>", 0},
                      SDamagedCase{"Empty", "", 0}, SDamagedCase{"OnlyTheLevel", "1\n", 0},
                      SDamagedCase{"NoHealth", "1\n100\n2\n", 0},
                      SDamagedCase{"NoInventoryCount", "1\n100\n2\n10\n", 0},
                      SDamagedCase{"LevelNotANumber", "one\n100\n2\n10\n0\n", 0},
                      SDamagedCase{"ScoreWithTrailingLetters", "1\n100abc\n2\n10\n0\n", 0},
                      SDamagedCase{"NegativeLevel", "-1\n100\n2\n10\n0\n", 0},
                      SDamagedCase{"ScoreTooLargeForAnInt", "1\n99999999999999999999\n2\n10\n0\n", 0},
                      SDamagedCase{"EndlessScore", kLongNumber.c_str(), 0},
                      SDamagedCase{"NegativeInventoryCount", "1\n100\n2\n10\n-3\n", 0},
                      SDamagedCase{"InventoryCountNotANumber", "1\n100\n2\n10\nx\n", 0},
                      SDamagedCase{"ZeroByteInANumber", "1\n1\0" "00\n2\n10\n0\n", 13},
                      SDamagedCase{"Binary", "\x7f" "ELF\x01\x01\x00\x00\x00\x00\x00\x00", 12}),
    [](const ::testing::TestParamInfo<SDamagedCase>& i) { return std::string(i.param.szName); });

struct SToleratedCase {
    const char* szName;
    const char* szContent;
    int nScore, nFirepower, nHealth;  // the health as kept for the next save
    const char* szItems;
};

void PrintTo(const SToleratedCase& c, std::ostream* os) { *os << c.szName; }

class ToleratedSave : public SaveGameTest, public ::testing::WithParamInterface<SToleratedCase> {};

TEST_P(ToleratedSave, RestoresWhatCanBeUsed) {
    const SToleratedCase& c = GetParam();
    GameUnderWay();
    WriteFile(SAVE, c.szContent);
    ASSERT_TRUE(LoadGame());
    EXPECT_EQ(2, g_nLevel);
    EXPECT_EQ(c.nScore, g_nScore);
    EXPECT_EQ(c.nFirepower, g_nFirepower);
    EXPECT_EQ(10, g_nHealth);
    EXPECT_EQ(c.nHealth, g_nHealthOld);
    EXPECT_EQ(c.nFirepower, g_nFirepowerOld);
    EXPECT_EQ(c.szItems, InventoryContents());
    // What is saved next is always a sound file again.
    ASSERT_TRUE(SaveGame());
    // Lines are level, score, firepower, health and item count, so index 2 is the firepower as it
    // was limited: 5 for the 99 in one of the files.
    const std::vector<std::string> lines = SplitLines(ReadFile(SAVE));
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(std::to_string(c.nFirepower), lines[2]);
}

// Firepower is brought into 1 to 5 and health down to 10 at most, while a negative score is kept.
// Numbers may be separated by spaces or line ends. An inventory shorter than its count yields the
// complete items, so 3 announced with one complete gives one. Type 29, set 300 and sprite 200 are
// dropped without failing the restore.
INSTANTIATE_TEST_SUITE_P(
    Files, ToleratedSave,
    ::testing::Values(
        SToleratedCase{"InventoryEndsEarly", "2\n100\n2\n10\n3\n30 0 100\n30 0", 100, 2, 10, "30 0:100*;"},
        SToleratedCase{"WindowsLineEnds", "2\r\n100\r\n2\r\n9\r\n1\r\n30 0 101\r\n", 100, 2, 9, "30 0:101*;"},
        SToleratedCase{"AllOnOneLine", "2 100 2 10 1 30 0 101", 100, 2, 10, "30 0:101*;"},
        SToleratedCase{"FirepowerAboveTheTop", "2\n100\n99\n10\n0\n", 100, 5, 10, ""},
        SToleratedCase{"FirepowerBelowOne", "2\n100\n-4\n10\n0\n", 100, 1, 10, ""},
        SToleratedCase{"HealthAboveTheTop", "2\n100\n2\n55\n0\n", 100, 2, 10, ""},
        SToleratedCase{"NegativeScore", "2\n-250\n2\n10\n0\n", -250, 2, 10, ""},
        SToleratedCase{"ItemsThatCannotBeMade", "2\n100\n2\n7\n3\n29 0 1\n30 300 1\n30 0 200\n", 100, 2, 7, ""}),
    [](const ::testing::TestParamInfo<SToleratedCase>& i) { return std::string(i.param.szName); });

TEST_F(SaveGameTest, SaveThatCannotBeWrittenReportsFailure) {
    GameUnderWay();
    ASSERT_EQ(0, mkdir(SAVE, 0755));
    EXPECT_FALSE(SaveGame()) << "cannot be created";
    ASSERT_EQ(0, rmdir(SAVE));
    // /dev/full opens normally and refuses the data, so the failure may appear only when buffered
    // output is flushed or closed. SaveGame has to notice it even there.
    ASSERT_EQ(0, symlink("/dev/full", SAVE));
    EXPECT_FALSE(SaveGame()) << "a full disk";
}

// ---- The menu rows in the running game ----------------------------------------------------

enum EPrepare { NOTHING, SAVED_FILE, DAMAGED_FILE, UNWRITABLE };

struct SMenuRowCase {
    const char* szName;
    int nDowns;             // Down presses before Enter; -1: leave with Escape
    EPrepare ePrepare;
    const char* szMessage;  // shown after the menu; null: none
    int nLevel, nScore;     // after the update that follows the menu
    const char* szFile;     // the saved game afterwards; null: none
    bool bEnds;
};

void PrintTo(const SMenuRowCase& c, std::ostream* os) { *os << c.szName; }

class MenuRows : public SaveGameTest, public ::testing::WithParamInterface<SMenuRowCase> {};

const char* const kSaved = "2\n4321\n3\n6\n1\n30 0 102\n";
const std::string kSavedNow = "1\n700\n2\n10\n0\n" + kMission;

TEST_P(MenuRows, CarryOutTheChoice) {
    const SMenuRowCase& c = GetParam();
    if (c.ePrepare == SAVED_FILE) WriteFile(SAVE, kSaved);
    if (c.ePrepare == DAMAGED_FILE) WriteFile(SAVE, "2\n4321\n");
    if (c.ePrepare == UNWRITABLE) {
        ASSERT_EQ(0, mkdir(SAVE, 0755));
    }

    std::vector<SScripted> script = InGameMenuChoice(c.nDowns);

    std::string sItems;
    SPixel first{}, sixth{};
    Play(10, script, [&](int n) {
        if (n == 1) {
            SetScore(700);
            HeroSetFirepower(2);
            // Must follow the two calls above: a save holds the values at the level's entry, so in
            // the other order the 700 points would be missing from it.
            NextLevel();  // level 1, entered with 700 points and firepower 2
        }
        // The message is on screen in this update, the first after the menu. Glyphs are 8 pixels
        // apart, so the sixth starts at 48 + 5 * 8 = 88. Its letter tells "load" from "save";
        // g_sGameMessage settles the rest.
        if (n == 4) {
            sItems = InventoryContents();
            first = ReadPixel(pVisBack, 48, 160);
            sixth = ReadPixel(pVisBack, 48 + 5 * 8, 160);
        }
    });
    // Aborting ends the loop in the fourth update; the other rows run through all ten.
    ASSERT_EQ(c.bEnds ? 4u : 10u, m_ticks.size());
    const STick& after = After(4);
    EXPECT_EQ(c.nLevel, after.nLevel);
    EXPECT_EQ(c.nScore, after.nScore);
    if (c.szMessage) {
        const std::string sMessage = c.szMessage;
        EXPECT_EQ(sMessage, g_sGameMessage);
        // Shown for the ticks given, counted down from the update after the menu.
        EXPECT_EQ(sMessage == "Game saved" ? 17 : 23, after.nMessageCount);
        EXPECT_TRUE(IsGlyph(first, 'G'));
        EXPECT_TRUE(IsGlyph(sixth, (unsigned char)sMessage[5]));
    } else {
        EXPECT_EQ(-1, after.nMessageCount) << g_sGameMessage;
    }
    // The UNWRITABLE row matches neither branch, as its directory still holds the name.
    if (c.szFile) {
        EXPECT_EQ(c.szFile, ReadFile(SAVE));
    } else if (c.ePrepare == NOTHING) {
        EXPECT_FALSE(FileExists(SAVE));
    }
    if (c.ePrepare == SAVED_FILE && c.nDowns == 2) {
        EXPECT_EQ(3, after.nFirepower);
        EXPECT_EQ(10, after.nHealth);
        EXPECT_EQ("30 0:102*;", sItems);
        // One more than before the menu: a restore starts the level exactly once.
        EXPECT_EQ(After(3).nGeneration + 1, after.nGeneration);
    }
    if (c.ePrepare == DAMAGED_FILE) {
        // A damaged file must not even restart the level, which the unchanged level number and
        // score alone would not show.
        EXPECT_EQ(After(3).nGeneration, after.nGeneration);
    }
}

// Rows are reached by the number of Down presses: 0 continue, 1 save, 2 restore, 3 abort. A
// changed order in the menu needs new numbers here.
INSTANTIATE_TEST_SUITE_P(
    Rows, MenuRows,
    ::testing::Values(
        SMenuRowCase{"Continue", 0, SAVED_FILE, nullptr, 1, 700, kSaved, false},
        SMenuRowCase{"Save", 1, NOTHING, "Game saved", 1, 700, kSavedNow.c_str(), false},
        SMenuRowCase{"SaveOverAnOldOne", 1, SAVED_FILE, "Game saved", 1, 700, kSavedNow.c_str(), false},
        SMenuRowCase{"SaveThatFails", 1, UNWRITABLE, "Game save failed", 1, 700, nullptr, false},
        SMenuRowCase{"Restore", 2, SAVED_FILE, nullptr, 2, 4321, kSaved, false},
        SMenuRowCase{"RestoreWithoutASavedGame", 2, NOTHING, "Game load failed", 1, 700, nullptr, false},
        SMenuRowCase{"RestoreADamagedFile", 2, DAMAGED_FILE, "Game load failed", 1, 700, "2\n4321\n", false},
        SMenuRowCase{"Abort", 3, SAVED_FILE, nullptr, 1, 700, kSaved, true},
        SMenuRowCase{"Escape", -1, NOTHING, nullptr, 1, 700, nullptr, false}),
    [](const ::testing::TestParamInfo<SMenuRowCase>& i) { return std::string(i.param.szName); });

}  // namespace
