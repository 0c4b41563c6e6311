// The high-score table, its file, the name-entry dialog and the table screen.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <string>
#include <utility>
#include <vector>

#include "dialoginput.h"
#include "graph.h"
#include "hiscores.h"
#include "testutil.h"
#include "vxinput.h"
#include "vxtime.h"

namespace {

using brektest::KeyEvent;
using brektest::ReadFile;
using brektest::ScriptedInput;
using brektest::SInputPass;
using brektest::SplitLines;
using brektest::TextAt;
using brektest::WriteFile;

// Name and score pairs, best score first. Loading, adding and the dialogs all work on the global
// g_aScores; CurrentTable() copies it into this form, so that a test can compare the whole table,
// order included, in one check.
typedef std::vector<std::pair<std::string, int>> Table;

// Turns the names into std::string, so they are compared by their text and not by address.
Table CurrentTable() {
    Table t;
    for (const SScore& s : g_aScores) t.push_back({s.name, s.score});
    return t;
}

// The table LoadHighScores() leaves behind when the file cannot be found. It has five entries, so
// half of the ten places are free.
const Table kDefaults = {{"qorvin58", 40000}, {"qorvin58", 30000}, {"qorvin58", 20000},
                         {"qorvin58", 10000}, {"qorvin58", 5000}};

// Each test starts from the default table, which SetUp gets by loading a file that does not exist.
class ScoresTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_aScores.clear();
        LoadHighScores("no-such-file.dat");
    }
    void TearDown() override { g_aScores.clear(); }
    brektest::ScratchDir dir_;
};

// A missing file returns false but still fills in the defaults. The saved file holds the count,
// then a name line and a score line for each entry: 1 + 2 * 5 = 11 lines.
TEST_F(ScoresTest, DefaultTableAndItsFile) {
    EXPECT_FALSE(LoadHighScores("no-such-file.dat"));
    EXPECT_EQ(kDefaults, CurrentTable());
    ASSERT_TRUE(SaveHighScores("hiscores.dat"));
    const std::vector<std::string> lines = SplitLines(ReadFile("hiscores.dat"));
    ASSERT_EQ(11u, lines.size());
    EXPECT_EQ("5", lines[0]);
    EXPECT_EQ("qorvin58", lines[1]);
    EXPECT_EQ("40000", lines[2]);
    EXPECT_EQ("5000", lines[10]);

    EXPECT_TRUE(LoadHighScores("hiscores.dat"));
    EXPECT_EQ(kDefaults, CurrentTable());
    // A failed save must leave the table in memory as it was.
    EXPECT_FALSE(SaveHighScores("no-dir/hiscores.dat"));
    EXPECT_EQ(kDefaults, CurrentTable());
}

TEST_F(ScoresTest, WhatEntersTheTable) {
    EXPECT_FALSE(IsNewHighScore(0));
    EXPECT_TRUE(IsNewHighScore(1));      // only five entries
    // These five fill the table to ten. The added 5000 goes behind the default 5000, so "x" is
    // last.
    for (int s : {9000, 8000, 7000, 6000, 5000}) AddHighScore("x", s);
    ASSERT_EQ(10u, g_aScores.size());
    EXPECT_FALSE(IsNewHighScore(5000));
    EXPECT_TRUE(IsNewHighScore(5001));
    EXPECT_FALSE(IsNewHighScore(0));

    // A score equal to the lowest of a full table is not added.
    AddHighScore("late", 5000);
    EXPECT_EQ(10u, g_aScores.size());
    EXPECT_EQ("x", CurrentTable().back().first);
    // A better score pushes out the last entry, "x", and the default 5000 becomes the lowest
    // again.
    AddHighScore("top", 50000);
    EXPECT_EQ(10u, g_aScores.size());
    EXPECT_EQ(std::make_pair(std::string("top"), 50000), CurrentTable().front());
    EXPECT_EQ(std::make_pair(std::string("qorvin58"), 5000), CurrentTable().back());
}

TEST_F(ScoresTest, EqualScoresKeepTheOrderTheyCameIn) {
    // 30000 is already in the table, so the new entry goes behind it at index 2 and moves 20000 to
    // index 3.
    AddHighScore("new", 30000);
    const Table t = CurrentTable();
    ASSERT_EQ(6u, t.size());
    EXPECT_EQ(std::make_pair(std::string("qorvin58"), 30000), t[1]);
    EXPECT_EQ(std::make_pair(std::string("new"), 30000), t[2]);
    EXPECT_EQ(20000, t[3].second);

    SScore s;
    GetHighScore(2, s);
    EXPECT_STREQ("new", s.name);
    EXPECT_EQ(30000, s.score);
    // Six entries make 0 to 5 valid, so 6 is the first index past the end. A bad index must
    // overwrite s with an empty name and 0, not leave the last result in it.
    for (int bad : {6, 100, -1}) {
        GetHighScore(bad, s);
        EXPECT_STREQ("", s.name);
        EXPECT_EQ(0, s.score);
    }
}

TEST_F(ScoresTest, LoadingSortsCutsAndCopesWithBadFiles) {
    struct Case {
        const char* label;
        std::string file;
        Table want;
    };
    // Two more entries than the table holds: the scores 10 and 20 drop out. The two scores of 700
    // must stay in file order, d before e.
    const std::string twelve =
        "12\na\n300\nb\n1200\nc\n50\nd\n700\ne\n700\nf\n1000\ng\n10\nh\n900\ni\n400\nj\n1100\nk\n20\nl\n600\n";
    const std::string longName(300, 'n');
    // The count line is an upper limit, not a promise: entries stop where the file does. Names are
    // cut at 127 characters and the rest of a long line is dropped, or it would be read as the
    // score. DOS line ends must not stay in the names.
    const Case cases[] = {
        {"twelve unsorted entries load as the best ten",
         twelve,
         {{"b", 1200}, {"j", 1100}, {"f", 1000}, {"h", 900}, {"d", 700},
          {"e", 700}, {"l", 600}, {"i", 400}, {"a", 300}, {"c", 50}}},
        {"ascending entries load descending", "3\na\n1\nb\n2\nc\n3\n", {{"c", 3}, {"b", 2}, {"a", 1}}},
        {"count larger than the entries present", "8\na\n10\nb\n20\nc\n", {{"b", 20}, {"a", 10}}},
        {"score line without a number repeats the last score", "3\na\n10\nb\nx\nc\n5\n",
         {{"a", 10}, {"b", 10}, {"c", 5}}},
        {"first score without a number is 0", "1\na\n-\n", {{"a", 0}}},
        {"scores past int are clamped", "2\na\n99999999999\nb\n-99999999999\n",
         {{"a", 2147483647}, {"b", -2147483647 - 1}}},
        {"DOS line ends", "2\r\nann\r\n70\r\nbob\r\n80\r\n", {{"bob", 80}, {"ann", 70}}},
        {"last line without a line feed", "1\nann\n70", {{"ann", 70}}},
        {"count without a number", "many\na\n1\n", {}},
        {"negative count", "-4\na\n1\n", {}},
        {"empty file", "", {}},
        {"names cut to 127 characters", "1\n" + longName + "\n9\n", {{std::string(127, 'n'), 9}}},
        {"an over-long line does not split into name and score",
         "2\n" + std::string(2000, 'm') + "\n5\nb\n6\n", {{"b", 6}, {std::string(127, 'm'), 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        WriteFile("scores.dat", c.file);
        // True even for the empty file and for a bad count, so the result does not tell whether
        // the table has entries.
        EXPECT_TRUE(LoadHighScores("scores.dat"));
        EXPECT_EQ(c.want, CurrentTable());
    }
}

TEST(AppendCharacterTest, AppendsOnlyBelowTheLimit) {
    char s[32] = "";
    // Offers 25 letters, but with a limit of 22 the last one taken is 'v'. The limit counts
    // characters already in the string; the caller has to provide room for the terminator.
    for (int i = 0; i < 25; i++) AppendCharacter(s, (char)('a' + i), 22);
    EXPECT_STREQ("abcdefghijklmnopqrstuv", s);
    AppendCharacter(s, 'Z', 23);
    EXPECT_STREQ("abcdefghijklmnopqrstuvZ", s);
}

// ---------------------------------------------------------------------------------------
// The dialogs

SInputPass Presses(std::vector<int> keys, SDLMod mod = KMOD_NONE) {
    SInputPass p;
    for (int k : keys) p.events.push_back(KeyEvent(k, true));
    p.mod = mod;
    return p;
}

SInputPass Releases(std::vector<int> keys) {
    SInputPass p;
    for (int k : keys) p.events.push_back(KeyEvent(k, false));
    return p;
}

// Enter pressed in one pass and let go in the next: what accepts the name.
void AddEnter(std::vector<SInputPass>& passes) {
    passes.push_back(Presses({SDLK_RETURN}));
    passes.push_back(Releases({SDLK_RETURN}));
}

// The table's OK box: one pass for the menu's wait for Escape to be up, then Enter.
void AddOkBox(std::vector<SInputPass>& passes) {
    passes.push_back(SInputPass());
    AddEnter(passes);
}

// Adds a screen, a font and a clock under the test's control to the score table, so that dialogs
// run from scripted input and their text can be read back from pVisBack.
class ScoreDialogTest : public ScoresTest {
protected:
    void SetUp() override {
        ScoresTest::SetUp();
        mkdir("data", 0755);
        brektest::WriteCodedFont();
        vxTimeUseVirtualClock(0);
        // A fatal failure here makes googletest skip the test body, which would otherwise draw
        // without a screen.
        ASSERT_TRUE(GraphInit(false, 320, 200));
        vxiClearBuffer();
        vxiPollBegin();
    }
    // The base class goes last, mirroring SetUp, where it goes first.
    void TearDown() override {
        vxTimeSetClock(nullptr, nullptr);
        KillHighScores();
        GraphDone();
        ScoresTest::TearDown();
    }
};

TEST_F(ScoreDialogTest, NameEntryKeys) {
    // Shift turns 1, 9 and a into "!(A" in the first pass and 2, z into "@Z" in the third. In the
    // second pass the period, F1 and Tab add nothing. Backspace then removes the Z, which leaves
    // ten characters.
    std::vector<SInputPass> passes = {
        Presses({'1', '9', 'a'}, KMOD_RSHIFT),
        Presses({'b', '0', SDLK_SPACE, SDLK_PLUS, SDLK_COMMA, SDLK_MINUS, SDLK_PERIOD, SDLK_F1, SDLK_TAB}),
        Presses({'2', 'z'}, KMOD_LSHIFT),
        Presses({SDLK_BACKSPACE}),
    };
    AddEnter(passes);
    ScriptedInput in(passes);
    char name[1024] = "";
    EXPECT_TRUE(GetHighScoreUserName(name));
    EXPECT_STREQ("!(Ab0 +,-@", name);
    EXPECT_EQ(0, in.ExtraPasses());
    EXPECT_EQ("New high score!", TextAt(pVisBack, 100, 72));
    EXPECT_EQ("Enter your name:", TextAt(pVisBack, 96, 88));
    // The last pass ran at tick 50: the cursor glyph follows the name.
    EXPECT_EQ(std::string("!(Ab0 +,-@") + (char)254, TextAt(pVisBack, 70, 104));
}

TEST_F(ScoreDialogTest, NameHoldsAtMostTwentyTwoCharacters) {
    // Of the 30 x only 22 are kept, and the y in the next pass finds no room. In the third pass
    // Backspace acts before the y, so the y takes the freed place.
    std::vector<SInputPass> passes = {Presses(std::vector<int>(30, 'x')), Presses({'y'}),
                                      Presses({SDLK_BACKSPACE, 'y'})};
    AddEnter(passes);
    ScriptedInput in(passes);
    char name[1024] = "";
    EXPECT_TRUE(GetHighScoreUserName(name));
    EXPECT_EQ(std::string(21, 'x') + "y", name);
}

TEST_F(ScoreDialogTest, EnterCountsOnlyWhenLetGoInALaterPass) {
    // Pressed and let go within one pass the release is never seen as such.
    SInputPass both = Presses({'a', SDLK_RETURN});
    both.events.push_back(KeyEvent(SDLK_RETURN, false));
    ScriptedInput in({both, Presses({'b'}), Presses({SDLK_ESCAPE})});
    char name[1024] = "";
    // Since Enter did not count, the dialog goes on, takes the b and ends with Escape. The typed
    // text stays in name even though the result is false, so a caller must check the result.
    EXPECT_FALSE(GetHighScoreUserName(name));
    EXPECT_STREQ("ab", name);
    EXPECT_EQ(0, in.ExtraPasses());
}

TEST_F(ScoreDialogTest, EscapeSavesNothingButShowsTheTable) {
    std::vector<SInputPass> passes = {Presses({'b', 'o', 'b'}), Presses({SDLK_ESCAPE}), Releases({SDLK_ESCAPE})};
    AddOkBox(passes);
    ScriptedInput in(passes);
    // 25000 would enter the table, so the name dialog opens. After Escape the table screen still
    // follows and needs its own OK.
    CheckHighScores(25000);
    EXPECT_TRUE(in.Finished());
    EXPECT_EQ(0, in.ExtraPasses());
    EXPECT_EQ(kDefaults, CurrentTable());
    EXPECT_FALSE(brektest::FileExists("hiscores.dat"));
    EXPECT_NE(nullptr, g_pImgHighScores);
    EXPECT_EQ("0  40000", TextAt(pVisBack, 24, 24));
}

TEST_F(ScoreDialogTest, AcceptedNameIsAddedSavedAndShown) {
    std::vector<SInputPass> passes = {Presses({'a', 'n', 'n'})};
    AddEnter(passes);   // the name
    AddOkBox(passes);
    ScriptedInput in(passes);
    CheckHighScores(25000);
    EXPECT_TRUE(in.Finished());
    EXPECT_EQ(0, in.ExtraPasses());
    ASSERT_EQ(6u, g_aScores.size());
    // 25000 belongs between 30000 and 20000, which is index 2.
    EXPECT_STREQ("ann", g_aScores[2].name);
    const std::vector<std::string> lines = SplitLines(ReadFile("hiscores.dat"));
    ASSERT_EQ(13u, lines.size());
    EXPECT_EQ("ann", lines[5]);
    EXPECT_EQ("25000", lines[6]);
    // Rows are 12 pixels apart from y 24: index 2 is at 24 + 12 * 2 = 48 and index 5 at 84.
    EXPECT_EQ("2  25000", TextAt(pVisBack, 24, 48));
    EXPECT_EQ("ann", TextAt(pVisBack, 112, 48));
    EXPECT_EQ("5  5000", TextAt(pVisBack, 24, 84));
}

// Nobody is there to type a name after a quit: the score goes in under what was typed,
// or a stand-in name, and the table screen does not wait for its OK.
TEST_F(ScoreDialogTest, AQuitKeepsTheScore) {
    struct SCase {
        const char* szName;
        std::vector<int> typed;
        const char* szKept;
    } const cases[] = {
        {"name half typed", {'b', 'o'}, "bo"},
        {"nothing typed", {}, "(no name)"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.szName);
        // The previous case added an entry and wrote the file. Both are put back, so that the
        // count of six and the saved name belong to this case alone.
        LoadHighScores("no-such-file.dat");
        unlink("hiscores.dat");
        SInputPass typed = Presses(c.typed);
        // The quit comes last in the same pass, so the keys before it still count.
        typed.events.push_back(brektest::QuitEvent());
        std::vector<SInputPass> passes = {typed, Presses({'x'})};   // too late to count
        AddEnter(passes);
        ScriptedInput in(passes);
        CheckHighScores(25000);
        EXPECT_EQ(0, in.ExtraPasses()) << "the table screen waited for its OK";
        ASSERT_EQ(6u, g_aScores.size());
        EXPECT_STREQ(c.szKept, g_aScores[2].name);
        EXPECT_EQ(25000, g_aScores[2].score);
        // at() throws if the file is too short, which fails the test instead of reading past the
        // end.
        EXPECT_EQ(c.szKept, SplitLines(ReadFile("hiscores.dat")).at(5));
    }
}

TEST_F(ScoreDialogTest, ScoreZeroShowsNothing) {
    ScriptedInput in({Presses({'a'})});
    CheckHighScores(0);
    // Not one pass may be taken: with a score of 0 neither the name dialog nor the table screen
    // opens.
    EXPECT_EQ(0u, in.PassesTaken());
    EXPECT_EQ(nullptr, g_pImgHighScores);
    EXPECT_FALSE(brektest::FileExists("hiscores.dat"));
}

TEST_F(ScoreDialogTest, TableScreenListsEveryEntryFromZero) {
    AddHighScore("zed", 12345);
    // Wipes the screen, so that the empty row checked at the end cannot hold text from earlier
    // drawing.
    vxgClear(pVisBack);
    std::vector<SInputPass> passes;
    AddOkBox(passes);
    ScriptedInput in(passes);
    ShowHighScores();
    EXPECT_TRUE(in.Finished());
    EXPECT_EQ(0, in.ExtraPasses());
    const Table t = CurrentTable();
    for (int i = 0; i < (int)t.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::to_string(i) + "  " + std::to_string(t[i].second), TextAt(pVisBack, 24, 24 + 12 * i));
        EXPECT_EQ(t[i].first, TextAt(pVisBack, 112, 24 + 12 * i));
    }
    // The row just below the last entry must be blank: the list stops at the table's size and does
    // not fill up to ten rows.
    EXPECT_EQ("", TextAt(pVisBack, 24, 24 + 12 * (int)t.size()));
    // 12345 lies between 20000 and 10000, so zed is at index 3.
    EXPECT_EQ("zed", TextAt(pVisBack, 112, 24 + 12 * 3));
}

}  // namespace
