// Editor macros: reading the hand-made macro file (also when it is damaged), binding the
// first nine to the keys, the list on the level editor's screen, and stamping a macro
// into the level without ever writing outside it.
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "ed_fixture.h"

using namespace brektest;

namespace {

// One expected block, its members in the order a block line gives them: x, y, set, sprite.
// Equality compares all four, which is what EXPECT_EQ on whole vectors of blocks relies on.
struct SBlock {
    int x, y, nSet, nSprite;
    bool operator==(const SBlock& o) const { return x == o.x && y == o.y && nSet == o.nSet && nSprite == o.nSprite; }
};
struct SWant {
    std::string sName;
    std::vector<SBlock> aBlocks;
};

// gtest looks this up through the argument's namespace, so it has to stay beside SBlock; without
// it a failed comparison would show only raw bytes.
std::ostream& operator<<(std::ostream& os, const SBlock& b) {
    return os << "(" << b.x << " " << b.y << " " << b.nSet << " " << b.nSprite << ")";
}

class Macros : public EditorTest {
protected:
    // The macros sit in globals that outlive a test object, so they are deleted here, before the
    // base fixture is taken down, or the next test would start with them.
    void TearDown() override {
        DeleteMacros();
        EditorTest::TearDown();
    }
    // Overwrites the macro file and reads it at once. The path is relative, so it depends on the
    // working directory the fixture has chosen.
    static bool Load(const std::string& sContent) {
        WriteFile("data/editor/macros.txt", sContent);
        return LoadMacros();
    }
    // Turns the macro's four parallel arrays back into one record per block. It indexes them all
    // with the same i, so they must be equally long.
    static std::vector<SBlock> Blocks(const SMacro* p) {
        std::vector<SBlock> out;
        for (int i = 0; i < p->NumBlocks(); ++i)
            out.push_back({p->aData[MACRO_X][i], p->aData[MACRO_Y][i], p->aData[MACRO_SET][i], p->aData[MACRO_SPRITE][i]});
        return out;
    }
    // Compares the loaded list with the wanted one. The ASSERT on the count keeps the loop from
    // indexing past the list, but it leaves only this helper; the calling test goes on.
    static void ExpectMacros(const std::vector<SWant>& aWant, const std::string& sWhat) {
        ASSERT_EQ(g_apMacros.size(), aWant.size()) << sWhat;
        for (size_t i = 0; i < aWant.size(); ++i) {
            EXPECT_EQ(g_apMacros[i]->szName, aWant[i].sName) << sWhat;
            // Array 0 is the yardstick: a block that added a value to only some of the four arrays
            // would shift every later block.
            for (int a = 1; a < 4; ++a) EXPECT_EQ(g_apMacros[i]->aData[a].size(), g_apMacros[i]->aData[0].size());
            EXPECT_EQ(Blocks(g_apMacros[i]), aWant[i].aBlocks) << sWhat << ", macro " << i;
        }
    }
};

// ---- Reading ----------------------------------------------------------------------------

TEST_F(Macros, TwoMacrosAreReadInOrderAndBoundToKeys1And2) {
    // The reader prints what it reads, so the output is captured for the check at the end.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(Load("Door frame\n0 0 1 3\n0 1 1 4\n-2 5 0 127\n~\nSpike\n3 -1 5 6\n~\n$\n"));
    const std::string sOut = testing::internal::GetCapturedStdout();
    ExpectMacros({{"Door frame", {{0, 0, 1, 3}, {0, 1, 1, 4}, {-2, 5, 0, 127}}}, {"Spike", {{3, -1, 5, 6}}}}, "");
    EXPECT_EQ(g_iAssignedMacros[0], 0);
    EXPECT_EQ(g_iAssignedMacros[1], 1);
    // A key without a macro holds -1, since 0 is already a valid index.
    for (int k = 2; k < MACRO_KEYS; ++k) EXPECT_EQ(g_iAssignedMacros[k], -1) << k;
    // The echo holds names and block lines, but neither the ~ lines nor the $.
    EXPECT_NE(sOut.find("Door frame\n0 0 1 3\n0 1 1 4\n-2 5 0 127\nSpike\n3 -1 5 6\n"), std::string::npos) << sOut;
}

TEST_F(Macros, TwelveMacrosAreAllLoadedButOnlyTheFirstNineBound) {
    std::string sFile;
    for (int i = 0; i < 12; ++i) sFile += "M" + std::to_string(i) + "\n0 0 0 " + std::to_string(i) + "\n~\n";
    ASSERT_TRUE(Load(sFile + "$\n"));
    ASSERT_EQ(g_apMacros.size(), 12u);
    // Names count from 0 here, so index 11 is M11. Macros 9 to 11 are in the list although no key
    // points to them yet.
    EXPECT_EQ(g_apMacros[11]->szName, "M11");
    for (int k = 0; k < MACRO_KEYS; ++k) EXPECT_EQ(g_iAssignedMacros[k], k);
}

TEST_F(Macros, DosLineEndsReadTheSameAsUnixOnes) {
    const std::string sUnix = "Ledge\n0 0 1 2\n1 0 1 3\n~\nPost\n0 0 5 1\n~\n$\n";
    std::string sDos;
    // Each line feed becomes a carriage return plus line feed. A reader that kept the carriage
    // return would get the name "Ledge\r" and would not see "~\r" as the end of a macro.
    for (char c : sUnix) sDos += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const std::vector<SWant> aWant = {{"Ledge", {{0, 0, 1, 2}, {1, 0, 1, 3}}}, {"Post", {{0, 0, 5, 1}}}};
    for (const std::string& s : {sUnix, sDos}) {
        ASSERT_TRUE(Load(s));
        ExpectMacros(aWant, s == sDos ? "DOS" : "Unix");
    }
}

TEST_F(Macros, OddFilesAreReadAsFarAsTheyGo) {
    struct SCase {
        const char* szWhat;
        std::string sFile;
        std::vector<SWant> aWant;
    };
    // A block starts as a copy of the one before, or as zeros for a macro's first. Numbers then
    // overwrite it from the left until the fourth, or until something that is no number. So "5"
    // after "1 2 3 4" gives 5 2 3 4, "1 x 3 4" changes only x, and a blank line repeats the
    // previous block whole. Numbers beyond an int end at INT_MAX or INT_MIN.
    const std::vector<SCase> aCases = {
        {"missing values repeat the previous block's", "M\n1 2 3 4\n5\n6 7\n~\n$\n",
         {{"M", {{1, 2, 3, 4}, {5, 2, 3, 4}, {6, 7, 3, 4}}}}},
        {"zeros before the first block", "M\n7\n~\n", {{"M", {{7, 0, 0, 0}}}}},
        {"a line with no number still makes a block", "M\nabc\n1 x 3 4\n\n~\n",
         {{"M", {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}}}}},
        {"commas end the numbers", "M\n1,2,3,4\n~\n", {{"M", {{1, 0, 0, 0}}}}},
        {"white space of any kind", "M\n \t1\t 2  3\t4 9 9\n~\n", {{"M", {{1, 2, 3, 4}}}}},
        {"numbers too large for an int", "M\n99999999999999999999 -99999999999999999999 1 1\n~\n",
         {{"M", {{INT_MAX, INT_MIN, 1, 1}}}}},
        {"no $ line", "A\n0 0 0 1\n~\nB\n~\n", {{"A", {{0, 0, 0, 1}}}, {"B", {}}}},
        {"no ~ line: the macro ends with the file", "A\n0 0 0 1\n0 1 0 2\n", {{"A", {{0, 0, 0, 1}, {0, 1, 0, 2}}}}},
        {"a last line without line feed counts", "A\n0 0 0 1\n0 1 0 2", {{"A", {{0, 0, 0, 1}, {0, 1, 0, 2}}}}},
        {"a name without line feed is an empty macro", "A\n~\nB", {{"A", {}}, {"B", {}}}},
        {"nothing after $ is read", "A\n~\n$\nB\n0 0 0 1\n~\n", {{"A", {}}}},
        {"an empty file", "", {}},
        {"only $", "$\n", {}},
        {"a ~ with a space is a block line", "A\n1 1 1 1\n~ \n~\n", {{"A", {{1, 1, 1, 1}, {1, 1, 1, 1}}}}},
    };
    for (const SCase& c : aCases) {
        // Even an empty file counts as loaded; the result says that the file could be read, not
        // that it held macros.
        EXPECT_TRUE(Load(c.sFile)) << c.szWhat;
        ExpectMacros(c.aWant, c.szWhat);
        for (int k = 0; k < MACRO_KEYS; ++k)
            EXPECT_EQ(g_iAssignedMacros[k], k < (int)c.aWant.size() ? k : -1) << c.szWhat;
    }
}

// The name keeps MACRO_LINE_SIZE - 1 characters and the rest of its line is dropped. Were the rest
// read as further lines, extra blocks would appear before 1 2 3 4. The block line loses nothing
// that matters, as its four numbers come first.
TEST_F(Macros, OverlongLinesAreCutAndTheNextLineStartsWhereItShould) {
    const std::string sLongName(5000, 'n');
    const std::string sLongBlock = "1 2 3 4 " + std::string(3000, '9');
    ASSERT_TRUE(Load(sLongName + "\n" + sLongBlock + "\n0 1 5 6\n~\nNext\n~\n$\n"));
    ExpectMacros({{std::string(MACRO_LINE_SIZE - 1, 'n'), {{1, 2, 3, 4}, {0, 1, 5, 6}}}, {"Next", {}}}, "");
}

TEST_F(Macros, ArbitraryBytesNeverCrashTheReader) {
    unsigned int nSeed = 12345;
    // A small generator with a fixed seed, so that a failing round can be repeated. The unsigned
    // product wraps around by definition, and the result lies between 0 and 32767.
    auto Rand = [&nSeed] {
        nSeed = nSeed * 1103515245u + 12345u;
        return (nSeed >> 16) & 0x7FFF;
    };
    const char aAlphabet[] = {'\n', '\r', '~', '$', ' ', '-', '1', '9', 'a', '\0', '\t', ','};
    // The reader echoes what it read; keep that out of the test output.
    struct SQuiet {
        // Capture ends in the destructor, so it also ends when an ASSERT leaves the test early.
        // gtest allows one stdout capture at a time, and an open one would break the next.
        SQuiet() { testing::internal::CaptureStdout(); }
        ~SQuiet() { testing::internal::GetCapturedStdout(); }
    } quiet;
    // Odd rounds use any byte value. Even rounds draw from the characters that mean something to
    // the reader, because purely random bytes seldom form whole macros.
    for (int nRound = 0; nRound < 40; ++nRound) {
        std::string s;
        const int nLen = (int)(Rand() % 3000);
        for (int i = 0; i < nLen; ++i)
            s += nRound % 2 ? (char)(Rand() & 0xFF) : aAlphabet[Rand() % sizeof aAlphabet];
        ASSERT_TRUE(Load(s)) << nRound;
        for (const SMacro* p : g_apMacros)
            for (int a = 1; a < 4; ++a) ASSERT_EQ(p->aData[a].size(), p->aData[0].size()) << nRound;
        // With no macros loaded the size is 0, so only a negative binding passes.
        for (int k = 0; k < MACRO_KEYS; ++k) ASSERT_LT(g_iAssignedMacros[k], (int)g_apMacros.size());
    }
}

TEST_F(Macros, AMissingFileUnbindsEveryKeyAndLoadingAgainReplacesTheOldMacros) {
    ASSERT_TRUE(Load("A\n~\nB\n~\n"));
    ASSERT_TRUE(Load("C\n~\n"));
    ExpectMacros({{"C", {}}}, "loaded again");
    unlink("data/editor/macros.txt");
    // A failed load must still clear what the previous one left, or keys would point into a list
    // that is gone.
    EXPECT_FALSE(LoadMacros());
    EXPECT_TRUE(g_apMacros.empty());
    for (int k = 0; k < MACRO_KEYS; ++k) EXPECT_EQ(g_iAssignedMacros[k], -1);
    // Deleting an already empty list counts as success.
    EXPECT_TRUE(DeleteMacros());
}

// The macro file that ships with the game reads cleanly: every block it stamps is one a
// level can hold.
TEST(ShippedMacros, LoadAndFitALevel) {
    ScratchDir dir;
    dir.LinkRepoData();
    testing::internal::CaptureStdout();
    const bool bLoaded = LoadMacros();
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(bLoaded);
    ASSERT_FALSE(g_apMacros.empty());
    for (int k = 0; k < MACRO_KEYS; ++k) EXPECT_EQ(g_iAssignedMacros[k], k < (int)g_apMacros.size() ? k : -1);
    for (const SMacro* p : g_apMacros) {
        EXPECT_FALSE(p->szName.empty());
        EXPECT_GT(p->NumBlocks(), 0) << p->szName;
        // Offsets must be smaller than the level itself: with the origin in columns 0 to 127, an x
        // offset of 128 or more, either way, could not land inside from anywhere.
        for (int i = 0; i < p->NumBlocks(); ++i) {
            EXPECT_TRUE(p->aData[MACRO_SET][i] >= 0 && p->aData[MACRO_SET][i] <= 255) << p->szName;
            EXPECT_TRUE(p->aData[MACRO_SPRITE][i] >= 0 && p->aData[MACRO_SPRITE][i] < 128) << p->szName;
            EXPECT_LT(std::abs(p->aData[MACRO_X][i]), LEVEL_WIDTH) << p->szName;
            EXPECT_LT(std::abs(p->aData[MACRO_Y][i]), LEVEL_HEIGHT) << p->szName;
        }
    }
    // This test does not use the Macros fixture, so it has to clear the global list itself.
    DeleteMacros();
}

// ---- The list ------------------------------------------------------------------------

// A macro added by the editor reads back as the last one, whatever shape the file is in,
// and leaves every earlier macro as it was read.
TEST_F(Macros, AnAddedMacroIsReadBackLastAndTheOthersStayAsTheyWere) {
    struct SCase {
        const char* szWhat;
        std::string sFile;
        std::vector<SWant> aBefore;
        // Tells a missing file from an empty one, as both have an empty sFile.
        bool bFileExists;
    };
    const SWant a = {"A", {{0, 0, 1, 2}}};
    // What the reader would not have counted must not surface after the append: the notes behind $
    // stay unread, and the unfinished name "half a na" does not become a macro between A and the
    // added one. A macro that lacks its ~ is kept and ends before the new one.
    const std::vector<SCase> aCases = {
        {"ends with $", "A\n0 0 1 2\n~\n$\nnotes after the end\n", {a}, true},
        {"dos line ends", "A\r\n0 0 1 2\r\n~\r\n$\r\n", {a}, true},
        {"no $", "A\n0 0 1 2\n~\n", {a}, true},
        {"a macro without ~", "A\n0 0 1 2\n", {a}, true},
        {"an unterminated last line", "A\n0 0 1 2\n~\nhalf a na", {a}, true},
        {"empty", "", {}, true},
        {"no file", "", {}, false},
    };
    SMacro added;
    added.szName = "l0 3,4 2x1";
    for (const SBlock& b : {SBlock{0, 0, 5, 6}, SBlock{1, 0, 0, 9}})
        for (int i = 0; i < 4; ++i) added.aData[i].push_back(i == 0 ? b.x : i == 1 ? b.y : i == 2 ? b.nSet : b.nSprite);
    for (const SCase& c : aCases) {
        // Removes the file of the previous case, or "no file" would find one.
        unlink("data/editor/macros.txt");
        if (c.bFileExists) WriteFile("data/editor/macros.txt", c.sFile);
        ASSERT_TRUE(AppendMacro(added)) << c.szWhat;
        std::vector<SWant> aWant = c.aBefore;
        aWant.push_back({"l0 3,4 2x1", {{0, 0, 5, 6}, {1, 0, 0, 9}}});
        // Nothing calls LoadMacros here, so AppendMacro itself has to leave the list matching the
        // new file.
        ExpectMacros(aWant, c.szWhat);
        if (c.bFileExists && !c.sFile.empty()) {
            // The first five bytes must be as they were. In the DOS case they include the carriage
            // return, so line ends there may not be rewritten.
            EXPECT_EQ(ReadFile("data/editor/macros.txt").compare(0, 5, c.sFile, 0, 5), 0) << c.szWhat;
        }
    }
}

TEST_F(Macros, PagesOfNineBindTheKeysToLaterMacros) {
    std::string sFile;
    for (int i = 1; i <= 12; ++i) sFile += "M" + std::to_string(i) + "\n0 0 0 " + std::to_string(i) + "\n~\n";
    ASSERT_TRUE(Load(sFile + "$\n"));
    // Twelve macros at nine keys a page make two pages, the second holding three.
    EXPECT_EQ(MacroPages(), 2);
    SetMacroPage(1);
    // Page 1 starts at index 1 * 9 = 9, so the keys get 9, 10 and 11 and the fourth is free.
    EXPECT_EQ(g_iAssignedMacros[0], 9);
    EXPECT_EQ(g_iAssignedMacros[2], 11);
    EXPECT_EQ(g_iAssignedMacros[3], -1);
    // A page past the end becomes the last page, and a negative one the first.
    SetMacroPage(5);
    EXPECT_EQ(MacroPage(), 1);
    SetMacroPage(-1);
    EXPECT_EQ(g_iAssignedMacros[0], 0);
}

TEST_F(Macros, TheListShowsTheBoundNamesAndNoneForFreeKeys) {
    WriteFile("data/editor/macros.txt", "Stairs\n~\n" + std::string(40, 'L') + "\n~\n$\n");
    // The file has to be written before this call.
    ED_CommonInit();   // loads the macros and the font
    ED_ClearScreen();
    ShowMacros();
    EXPECT_EQ(TextAt(270, 320, 7), "Macros:");
    EXPECT_EQ(TextAt(270, 328, 2), "1.");
    EXPECT_EQ(TextAt(286, 328, 7), "Stairs.");
    // A long name stops before the instructions begin at x 420.
    EXPECT_EQ(TextAt(286, 336, MACRO_NAME_SHOWN), std::string(MACRO_NAME_SHOWN, 'L'));
    // The strip between the cut name and the instructions must stay black, so no ninth or later
    // part of a glyph spills over.
    EXPECT_TRUE(IsBlack(286 + MACRO_NAME_SHOWN * 8, 336, 420 - 286 - MACRO_NAME_SHOWN * 8, 8));
    for (int k = 2; k < MACRO_KEYS; ++k) {
        // Rows are 8 pixels high and key 0 sits in text row 41, at y 328; key 2 is therefore at
        // 344.
        EXPECT_EQ(TextAt(270, (k + 41) * 8, 2), std::to_string(k + 1) + ".");
        EXPECT_EQ(TextAt(286, (k + 41) * 8, 5), "none.") << k;
    }
    ED_CommonKill();
}

// ---- Placing ---------------------------------------------------------------------------

class PlaceMacros : public Macros {
protected:
    void SetUp() override {
        Macros::SetUp();
        LVLED_Init(0);
        ASSERT_NE(g_pLevel, nullptr);
        // The expected level starts as a copy of level 0, and each test enters only the blocks it
        // expects to change.
        m_want = m_file0;
    }
    // The whole level against what is expected, naming the first blocks that differ.
    void ExpectLevel(const std::string& sWhat) {
        // Blocks are four bytes each, row by row: block (10, 20) starts at byte (20 * 128 + 10) *
        // 4 = 10280. nBad rises only where the bytes differ, and every difference is counted
        // though just five are named.
        int nBad = 0;
        for (int y = 0; y < LEVEL_HEIGHT; ++y)
            for (int x = 0; x < LEVEL_WIDTH; ++x)
                if (memcmp(g_pLevel + (y * LEVEL_WIDTH + x) * 4, &m_want.bytes[(y * LEVEL_WIDTH + x) * 4], 4) != 0 &&
                    ++nBad <= 5)
                    ADD_FAILURE() << sWhat << ": block " << x << "," << y << " differs";
        EXPECT_EQ(nBad, 0) << sWhat;
    }
    SLevelFile m_want;
};

TEST_F(PlaceMacros, BlocksGoToTheEditedLayerAtTheirOffsetsAndLaterOnesWin) {
    // The second and fourth lines both land on (12, 21) from origin (10, 20), so set 0 sprite 9
    // must replace set 5 sprite 6.
    ASSERT_TRUE(Load("Shape\n0 0 1 3\n2 1 5 6\n-1 0 3 5\n2 1 0 9\n~\n$\n"));
    for (bool bFore : {false, true}) {
        // Opens the level afresh, so the background blocks of the first pass do not count against
        // the second.
        LVLED_Init(0);
        bLevelFore = bFore;
        m_want = m_file0;
        PlaceMacro(10, 20, 0);
        auto Put = [&](int x, int y, int s, int n) { bFore ? m_want.Fg(x, y, s, n) : m_want.Bg(x, y, s, n); };
        Put(10, 20, 1, 3);
        Put(9, 20, 3, 5);
        Put(12, 21, 0, 9);
        ExpectLevel(bFore ? "foreground" : "background");
    }
}

TEST_F(PlaceMacros, NearTheEdgesOnlyTheBlocksInsideTheLevelArePlaced) {
    ASSERT_TRUE(Load("Square\n-1 0 3 5\n0 0 1 1\n1 0 1 2\n0 1 1 3\n1 1 1 4\n0 -1 1 5\n~\n$\n"));
    PlaceMacro(0, 0, 0);   // x -1 and y -1 fall outside
    m_want.Bg(0, 0, 1, 1);
    m_want.Bg(1, 0, 1, 2);
    m_want.Bg(0, 1, 1, 3);
    m_want.Bg(1, 1, 1, 4);
    ExpectLevel("corner (0, 0)");
    // m_want still holds the blocks from the first corner, which must stay. Here x 128 and y 100
    // fall outside.
    PlaceMacro(127, 99, 0);   // only the origin and the block above it are inside
    m_want.Bg(127, 99, 1, 1);
    m_want.Bg(127, 98, 1, 5);
    m_want.Bg(126, 99, 3, 5);
    ExpectLevel("corner (127, 99)");
}

TEST_F(PlaceMacros, OffsetsAndValuesABlockCannotHoldAreSkippedSafely) {
    // The first three blocks would overflow an int if the offset were simply added to the origin.
    // The next four have a set outside 0 to 255 or a sprite outside 0 to 127. The good last block
    // shows that skipping one does not end the macro.
    ASSERT_TRUE(Load("Wild\n2147483647 0 1 1\n0 -2147483648 1 1\n-2147483648 -2147483648 1 1\n"
                     "0 0 256 1\n0 0 -1 1\n0 0 1 128\n0 0 1 -5\n1 0 255 127\n~\n$\n"));
    PlaceMacro(5, 5, 0);
    m_want.Bg(6, 5, 255, 127);
    ExpectLevel("wild values");
}

TEST_F(PlaceMacros, UnboundKeysAndOriginsOutsideTheLevelPlaceNothing) {
    ASSERT_TRUE(Load("One\n0 0 1 1\n1 0 1 1\n~\n$\n"));
    // Each row is x, y and key. Keys 1 and 8 are free, 9 and -1 are no keys at all. From origin
    // (-1, 5) the second block would fall on (0, 5), inside the level, yet an origin outside
    // places nothing.
    for (const auto& c : std::vector<std::vector<int>>{
             {5, 5, 1}, {5, 5, 8}, {5, 5, 9}, {5, 5, -1}, {-1, 5, 0}, {128, 5, 0}, {5, -1, 0}, {5, 100, 0}})
        PlaceMacro(c[0], c[1], c[2]);
    ExpectLevel("nothing placed");
    // Set by hand, because loading binds only macros that exist; the list here holds one.
    g_iAssignedMacros[3] = 7;   // a binding past the list: ignored as well
    PlaceMacro(5, 5, 3);
    ExpectLevel("stale binding");
}

}  // namespace
