// Missions: the mission list, mission files, sprite sets and their attribute files.
#include <gtest/gtest.h>

#include <climits>
#include <sys/stat.h>
#include <string>
#include <vector>

#include "mission.h"
#include "sys_log.h"
#include "testutil.h"
#include "vximage.h"

namespace {

using brektest::ReadFile;
using brektest::SplitLines;
using brektest::WriteFile;

// Each test gets a fixture of its own. The file names used in the tests are relative, so a test
// has to write its input files before the call that reads them.
class MissionTest : public ::testing::Test {
protected:
    // The data directory has to exist before a test writes "data/..." files, and the log has to be
    // open before LogText() can find messages in it.
    void SetUp() override {
        mkdir("data", 0755);
        InitLog();
    }
    // The missions go first, while the log is still open; the log itself is shut down last.
    void TearDown() override {
        KillMissionSystem();
        DisposeLog(SysLog());
        KillLog();
    }
    // Reads the whole log file anew on each call. It holds everything logged since the last
    // InitLog(), so a search can also match a message from an earlier step of the same test.
    std::string LogText() const { return ReadFile("BrekZapmor.log"); }

    // As a member it is built before SetUp() runs and destroyed after TearDown(), so it outlives
    // the log and the missions.
    brektest::ScratchDir dir_;
};

// Building a std::string from a null pointer is undefined, so null becomes a visible marker. This
// also keeps a missing field ("<null>") apart from an empty one ("") in comparisons.
std::string Field(const char* s) {
    return s ? s : "<null>";
}

// A mission file of the usual shape with the given line end.
std::string MissionText(const std::string& eol) {
    // The order is name, description, levels, sprite sets, with a "~" line closing each of the
    // last three. The line for set 9 comes after the third "~", so a reader that goes on too far
    // would show up as an extra set.
    return "Test Mission" + eol +
           "A first line of description" + eol +
           "~" + eol +
           "one.lvl,data/back1.tga,Alpha,Beta" + eol +
           "two.lvl" + eol +
           "~" + eol +
           "0,sheet0.tga,sheet0.dat" + eol +
           "5,sheet5.tga,sheet5.dat" + eol +
           "~" + eol +
           "9,ignored.tga,ignored.dat" + eol;
}

// ---------------------------------------------------------------------------------------
// The mission list

struct ListCase {
    const char* label;
    std::string list;
    // Expected return value of LoadMissions(): 0 when at least one mission was listed, -1 when
    // there was none.
    int result;
    std::vector<std::string> names;   // expected mission names, in order
};

// The list is opened by the path given, while the names inside it are looked up under data/:
// "a.txt" in the list means data/a.txt.
TEST_F(MissionTest, MissionListLinesAndResults) {
    WriteFile("data/a.txt", "Mission A\n~\n~\n~\n");
    WriteFile("data/b.txt", "Mission B\n~\n~\n~\n");
    // The rows fix what counts as an entry: after the line end is stripped, at least two
    // characters must be left. So "x" is skipped, and so is "\r\n".
    const ListCase cases[] = {
        {"two missions", "a.txt\nb.txt\n", 0, {"Mission A", "Mission B"}},
        {"last line without a line break counts", "a.txt\nb.txt", 0, {"Mission A", "Mission B"}},
        {"only line without a line break", "a.txt", 0, {"Mission A"}},
        {"one-character, empty and CR-only lines are skipped", "x\n\n\r\na.txt\n", 0, {"Mission A"}},
        {"DOS line ends are stripped", "b.txt\r\na.txt\r\n", 0, {"Mission B", "Mission A"}},
        {"empty list", "", -1, {}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.label);
        WriteFile("missions.txt", c.list);
        EXPECT_EQ(c.result, LoadMissions("missions.txt"));
        // An assertion that stops the test, because the loop below indexes g_apMissions by the
        // expected count and would run past its end if the list were shorter.
        ASSERT_EQ(c.names.size(), g_apMissions.size());
        for (size_t i = 0; i < c.names.size(); i++)
            EXPECT_EQ(c.names[i], Field(g_apMissions[i]->GetName()));
        // front() on an empty vector is undefined, so the empty list is left out. For the others,
        // the first mission in the list becomes the current one.
        if (!c.names.empty()) {
            EXPECT_EQ(g_apMissions.front(), g_pCurMission);
        }
        // Ends each row with no missions loaded, so that the counts of the next row are its own.
        // The current mission pointer has to be reset too, or it would point at a mission that is
        // gone.
        KillMissionSystem();
        EXPECT_EQ(nullptr, g_pCurMission);
    }
    // Comes from the empty list, the last row. The log stays open over all rows, so it can be
    // searched after the loop.
    EXPECT_NE(std::string::npos, LogText().find("ERROR: LoadMissions(missions.txt): No valid missions loaded from file."));
}

// Null, empty and unopenable names have separate codes, and all three leave the mission list
// empty. Code -1 is shared: a list file without entries returns it as well.
TEST_F(MissionTest, MissionListBadNames) {
    EXPECT_EQ(-1, LoadMissions(nullptr));
    EXPECT_EQ(-2, LoadMissions(""));
    EXPECT_EQ(-3, LoadMissions("no-such-list.txt"));
    EXPECT_TRUE(g_apMissions.empty());
    EXPECT_NE(std::string::npos, LogText().find("ERROR: LoadMissions(no-such-list.txt): Unable to open file."));
}

// A mission whose file can't be opened keeps its place in the list and doesn't make LoadMissions()
// fail. It can even become the current mission, so code that uses g_pCurMission has to cope with a
// null name and zero levels.
TEST_F(MissionTest, UnreadableMissionStaysInListWithoutName) {
    WriteFile("data/a.txt", "Mission A\n~\n~\n~\n");
    WriteFile("missions.txt", "missing.txt\na.txt\n");
    ASSERT_EQ(0, LoadMissions("missions.txt"));
    ASSERT_EQ(2u, g_apMissions.size());
    EXPECT_EQ(nullptr, g_apMissions[0]->GetName());
    EXPECT_EQ(0, g_apMissions[0]->NumLevels());
    EXPECT_EQ(g_apMissions[0], g_pCurMission);
    EXPECT_NE(std::string::npos, LogText().find("Unable to open file."));

    // Called directly, Load() does report the failure, with the same three codes that
    // LoadMissions() uses for its own file name.
    CMission m;
    EXPECT_EQ(-1, m.Load(nullptr));
    EXPECT_EQ(-2, m.Load(""));
    EXPECT_EQ(-3, m.Load("missing.txt"));
}

// ---------------------------------------------------------------------------------------
// Mission files

TEST_F(MissionTest, MissionFileReadsAllFourStatesWithEitherLineEnd) {
    // Both passes must give identical fields; a "\r" left at the end of a line would show in the
    // last field, such as "Beta" or "sheet5.dat".
    for (const char* eol : {"\n", "\r\n"}) {
        SCOPED_TRACE(eol[0] == '\r' ? "DOS" : "Unix");
        WriteFile("data/m.txt", MissionText(eol));
        CMission m;
        ASSERT_EQ(0, m.Load("m.txt"));

        // No carriage return is left in any field.
        EXPECT_EQ("Test Mission", Field(m.GetName()));
        // Must hold before GetLevel(0) and GetLevel(1) are dereferenced below.
        ASSERT_EQ(2, m.NumLevels());
        EXPECT_EQ("one.lvl", Field(m.GetLevel(0)->GetFilename()));
        EXPECT_EQ("data/back1.tga", Field(m.GetLevel(0)->GetBackground()));
        EXPECT_EQ("Alpha", Field(m.GetLevel(0)->GetField3()));
        EXPECT_EQ("Beta", Field(m.GetLevel(0)->GetField4()));
        EXPECT_EQ("two.lvl", Field(m.GetLevel(1)->GetFilename()));
        // The line "two.lvl" has no commas, so its other fields are null, not empty strings. An
        // index outside the list, below zero or past the end, gives null as well.
        EXPECT_EQ(nullptr, m.GetLevel(1)->GetBackground());
        EXPECT_EQ(nullptr, m.GetLevel(1)->GetField3());
        EXPECT_EQ(nullptr, m.GetLevel(1)->GetField4());
        EXPECT_EQ(nullptr, m.GetLevel(2));
        EXPECT_EQ(nullptr, m.GetLevel(-1));

        ASSERT_NE(nullptr, m.GetSpriteData(0));
        ASSERT_NE(nullptr, m.GetSpriteData(5));
        EXPECT_EQ(5, m.GetSpriteData(5)->m_nSet);
        EXPECT_EQ("sheet5.tga", Field(m.GetSpriteData(5)->m_szImageFile));
        EXPECT_EQ("sheet5.dat", Field(m.GetSpriteData(5)->m_szDataFile));
        // The line after the third terminator is ignored: state 4 was reached.
        EXPECT_EQ(nullptr, m.GetSpriteData(9));
        // Set numbers run from 0 to 255, and asking for one outside that range gives null.
        EXPECT_EQ(nullptr, m.GetSpriteData(256));
        EXPECT_EQ(nullptr, m.GetSpriteData(-1));
    }
    EXPECT_EQ(std::string::npos, LogText().find("Bad end state"));
    // The level's log line shows the file name and the last two fields, and leaves out the
    // background.
    EXPECT_NE(std::string::npos, LogText().find("CMission::Load(): Level: [one.lvl][Alpha][Beta]"));
}

// Load() returns 0 even for a file that ends too soon; the only sign is the log message. The state
// is 1 after the name and goes up by one for each "~": a file with two of them ends in state 3,
// and with three in state 4, which is not reported.
TEST_F(MissionTest, MissingTerminatorsGiveBadEndStateAndKeepWhatWasRead) {
    struct Case {
        std::string text;
        int state;
        int levels;
        bool set3;
    };
    const Case cases[] = {
        {"Name\nonly description\n", 1, 0, false},
        {"Name\ndescription\n~\nl1.lvl\nl2.lvl\n", 2, 2, false},
        {"Name\n~\nl1.lvl\n~\n3,s.tga,s.dat\n", 3, 1, true},
        // A last terminator without its line feed still counts.
        {"Name\n~\nl1.lvl\n~\n3,s.tga,s.dat\n~", 4, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts the log afresh for each row. The last row expects no "Bad end state" at all, and
        // the messages of the three rows before it would otherwise make it fail.
        DisposeLog(SysLog());
        InitLog();
        WriteFile("data/m.txt", c.text);
        CMission m;
        EXPECT_EQ(0, m.Load("m.txt"));
        EXPECT_EQ("Name", Field(m.GetName()));
        EXPECT_EQ(c.levels, m.NumLevels());
        EXPECT_EQ(c.set3, m.GetSpriteData(3) != nullptr);
        const std::string log = LogText();
        if (c.state == 4) {
            EXPECT_EQ(std::string::npos, log.find("Bad end state"));
        } else {
            EXPECT_NE(std::string::npos,
                      log.find("CMission::Load( data/m.txt ): Bad end state " + std::to_string(c.state)))
                << log;
        }
    }
}

// Unlike the mission list, the level section doesn't skip empty lines: one makes a level named ""
// with a null background. In "x.lvl,,," the three commas make three fields that are present but
// empty, so they are "" and not null.
TEST_F(MissionTest, EmptyLevelLineMakesALevelWithEmptyName) {
    WriteFile("data/m.txt", "N\n~\n\nx.lvl,,,\n~\n~\n");
    CMission m;
    ASSERT_EQ(0, m.Load("m.txt"));
    ASSERT_EQ(2, m.NumLevels());
    EXPECT_EQ("", Field(m.GetLevel(0)->GetFilename()));
    EXPECT_EQ(nullptr, m.GetLevel(0)->GetBackground());
    EXPECT_EQ("x.lvl", Field(m.GetLevel(1)->GetFilename()));
    EXPECT_EQ("", Field(m.GetLevel(1)->GetBackground()));
    EXPECT_EQ("", Field(m.GetLevel(1)->GetField4()));
}

// The later line wins, whole: both file names come from it. The replacement is logged with the set
// number.
TEST_F(MissionTest, RepeatedSetNumberReplacesTheEarlierSet) {
    WriteFile("data/m.txt", "N\n~\n~\n3,first.tga,first.dat\n3,second.tga,second.dat\n~\n");
    CMission m;
    ASSERT_EQ(0, m.Load("m.txt"));
    ASSERT_NE(nullptr, m.GetSpriteData(3));
    EXPECT_EQ("second.tga", Field(m.GetSpriteData(3)->m_szImageFile));
    EXPECT_EQ("second.dat", Field(m.GetSpriteData(3)->m_szDataFile));
    EXPECT_NE(std::string::npos, LogText().find("CMission::AddSpriteData( 3 )"));
}

// A plain number conversion would turn "abc" and the empty line into 0 and overwrite set 0, which
// is why set 0 is filled first. Set 255 comes after the bad lines to show that reading goes on,
// and that the highest number is accepted.
TEST_F(MissionTest, BadSetNumbersAreIgnoredWithAnError) {
    WriteFile("data/m.txt",
              "N\n~\n~\n"
              "0,zero.tga,zero.dat\n"
              "256,a.tga,a.dat\n"
              "-1,b.tga,b.dat\n"
              "abc,c.tga,c.dat\n"
              "\n"
              "99999999999999999999,d.tga,d.dat\n"
              "255,last.tga,last.dat\n"
              "~\n");
    CMission m;
    ASSERT_EQ(0, m.Load("m.txt"));
    // Set 0 is not clobbered by the lines without a number.
    ASSERT_NE(nullptr, m.GetSpriteData(0));
    EXPECT_EQ("zero.tga", Field(m.GetSpriteData(0)->m_szImageFile));
    ASSERT_NE(nullptr, m.GetSpriteData(255));
    EXPECT_EQ("last.tga", Field(m.GetSpriteData(255)->m_szImageFile));
    // Counts the sets over the whole range, so a bad line that landed in some unexpected slot is
    // noticed too. The two are 0 and 255.
    int present = 0;
    for (int i = 0; i < MAX_SPRITE_SETS; i++) present += m.GetSpriteData(i) != nullptr;
    EXPECT_EQ(2, present);
    const std::string log = LogText();
    EXPECT_NE(std::string::npos, log.find("bad sprite set number [256]"));
    EXPECT_NE(std::string::npos, log.find("bad sprite set number [abc]"));
    EXPECT_EQ(std::string::npos, log.find("Bad end state"));
}

// A line is cut to 1023 characters and the rest is dropped up to its line feed. The long level
// name fills all 1023, so ",b.tga" is lost and the background is null. "7," takes two characters
// of its line, which leaves 1021 for the image name.
TEST_F(MissionTest, OverlongLinesAreCutNotSplit) {
    const std::string longName(3000, 'x');
    WriteFile("data/m.txt", "N\n~\n" + longName + ",b.tga\nafter.lvl\n~\n" + "7," +
                                std::string(2000, 'y') + "\n~\n");
    CMission m;
    ASSERT_EQ(0, m.Load("m.txt"));
    ASSERT_EQ(2, m.NumLevels());
    EXPECT_EQ(std::string(1023, 'x'), Field(m.GetLevel(0)->GetFilename()));
    EXPECT_EQ(nullptr, m.GetLevel(0)->GetBackground());
    // The next line still gives level 1; had the remainder of the long line been read as a line of
    // its own, it would stand here instead.
    EXPECT_EQ("after.lvl", Field(m.GetLevel(1)->GetFilename()));
    ASSERT_NE(nullptr, m.GetSpriteData(7));
    EXPECT_EQ(std::string(1021, 'y'), Field(m.GetSpriteData(7)->m_szImageFile));

    // The list reader cuts its lines the same way.
    WriteFile("missions.txt", std::string(1500, 'q') + "\n");
    // No such mission file exists, but that doesn't fail the list. One entry is expected; 1500
    // characters read in pieces would give two.
    EXPECT_EQ(0, LoadMissions("missions.txt"));
    EXPECT_EQ(1u, g_apMissions.size());
}

// ---------------------------------------------------------------------------------------
// Attribute files

// Distinct values for every field, negative ones included.
void FillPattern(CSpriteData& sd, int salt) {
    for (int n = 0; n < SPRITES_PER_SET; n++) {
        // Types stay within 0 to 36 for the salts used here and repeat after 37 sprites. Two
        // patterns differ in every type unless their salts differ by a multiple of 37.
        sd.m_anType[n] = (n * 7 + salt) % 37;
        for (int e = 0; e < SPRITE_EXTRAS; e++) sd.m_anExtras[n][e] = n * 100 + e - 50 + salt;
        sd.m_anTrailing[n] = -n - salt;
    }
}

// Pass false for trailing when the record was cut off before its last number, so that type and
// extras can still be compared.
void ExpectSprite(const CSpriteData& got, const CSpriteData& want, int n, bool trailing = true) {
    SCOPED_TRACE("sprite " + std::to_string(n));
    EXPECT_EQ(want.m_anType[n], got.m_anType[n]);
    for (int e = 0; e < SPRITE_EXTRAS; e++) EXPECT_EQ(want.m_anExtras[n][e], got.m_anExtras[n][e]) << e;
    if (trailing) {
        EXPECT_EQ(want.m_anTrailing[n], got.m_anTrailing[n]);
    }
}

// The file has one line for the count and three per sprite: 1 + 3 * 128 = 385. Sprite n has its
// type in lines[1 + 3n], its extras in the next line and its trailing number in the one after, so
// sprite 1 is at 4, 5 and 6.
TEST_F(MissionTest, AttributeFileRoundTripAndLayout) {
    CSpriteData out;
    FillPattern(out, 3);
    ASSERT_EQ(0, out.SaveData("set.dat"));

    const std::vector<std::string> lines = SplitLines(ReadFile("set.dat"));
    ASSERT_EQ(385u, lines.size());
    EXPECT_EQ("128", lines[0]);
    EXPECT_EQ(std::to_string(out.m_anType[1]), lines[4]);
    // The first extra of sprite 1 is 1 * 100 + 0 - 50 + 3 = 53, and the trailing number is -1 - 3
    // = -4.
    EXPECT_EQ("53,54,55,56,57,58,59,60,61,62,63,64", lines[5]);   // sprite 1, salt 3
    EXPECT_EQ("-4", lines[6]);
    EXPECT_EQ('\n', ReadFile("set.dat").back());

    CSpriteData in;
    ASSERT_EQ(0, in.LoadData("set.dat"));
    for (int n = 0; n < SPRITES_PER_SET; n++) ExpectSprite(in, out, n);
    // No image object: the average colours are left alone.
    EXPECT_EQ(0, in.m_aAverage[0].r);
    EXPECT_EQ(255, in.m_aAverage[0].a);
}

// Line breaks carry no meaning to the reader: the first record is spread over odd lines and all
// the others share one. The prefix picks the base, so 0x1F is 31, 012 is octal 10 and -0x10 is
// -16.
TEST_F(MissionTest, AttributeFileNumbersInAnyBaseAndLayout) {
    std::string text = "128\n0x1F\n 1 , 2,\n3,4,5,6,7,8,9,10,\n11,012\n-0x10\n";
    for (int n = 1; n < SPRITES_PER_SET; n++) text += "1 0,0,0,0,0,0,0,0,0,0,0,0 2 ";
    WriteFile("set.dat", text);
    CSpriteData sd;
    ASSERT_EQ(0, sd.LoadData("set.dat"));
    EXPECT_EQ(31, sd.m_anType[0]);
    const int want[SPRITE_EXTRAS] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 10};
    for (int e = 0; e < SPRITE_EXTRAS; e++) EXPECT_EQ(want[e], sd.m_anExtras[0][e]) << e;
    EXPECT_EQ(-16, sd.m_anTrailing[0]);
    EXPECT_EQ(1, sd.m_anType[127]);
    EXPECT_EQ(2, sd.m_anTrailing[127]);
}

// The first sprite's record as a hand-edited file may have it, the rest plain; each
// number read as scanf's "%lli" reads it, then clamped into int.
TEST_F(MissionTest, AttributeFileFirstRecordReadAsScanfWould) {
    struct Case {
        std::string label;
        std::string record;
        int type;
        std::vector<int> extras;
        int trailing;
    };
    const std::vector<int> oneToTwelve = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // Not const, because the loop below adds twenty rows. Values are clamped, not wrapped:
    // 0xFFFFFFFF is 4294967295 and gives INT_MAX, not -1. In the 0x row the type takes "0x", then
    // "08" gives two extras, 0 and 8, so the text needs one number fewer than usual.
    std::vector<Case> cases = {
        {"every kind of white space", "\t7\r\n1\v,2\f,3 ,\t4,5,6,7,8,9,10,11,12\r\n-3\r\n", 7, oneToTwelve, -3},
        {"commas left out", "7 1 2 3 4 5 6 7 8 9 10 11 12 0", 7, oneToTwelve, 0},
        {"past int either way",
         "99999999999999999999\n-99999999999999999999,2147483648,-2147483649,4294967295,0xFFFFFFFF,"
         "2147483647,-2147483648,0x7fffffff,-0x80000001,077777777777777777777777777,0,0\n+12\n",
         INT_MAX, {INT_MIN, INT_MAX, INT_MIN, INT_MAX, INT_MAX, INT_MAX, INT_MIN, INT_MAX, INT_MIN, INT_MAX, 0, 0}, 12},
        // "0x" alone is 0, its x used up; "08" is octal 0 and then a decimal 8.
        {"a bare 0x and an octal cut short", "0x 08,2,3,4,5,6,7,8,9,10,11 12", 0, {0, 8, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 12},
    };
    // Numbers split at any place by where a long stretch of blank ends.
    for (int pad = 8180; pad < 8200; pad++)
        cases.push_back({"after " + std::to_string(pad) + " blanks",
                         std::string(pad, ' ') + "-0x1F 1,2,3,4,5,6,7,8,9,10,11,12 -0", -31, oneToTwelve, 0});
    // The remaining 127 records end in 5, 6 and 9, which differ on purpose. If the first record
    // used up one number too many or too few, everything after it would shift and the checks on
    // sprite 127 would fail.
    std::string rest;
    for (int n = 1; n < SPRITES_PER_SET; n++) rest += "\n5\n0,0,0,0,0,0,0,0,0,0,0,6\n9";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        WriteFile("odd.dat", "128\n" + c.record + rest + "\n");
        CSpriteData sd;
        ASSERT_EQ(0, sd.LoadData("odd.dat"));
        EXPECT_EQ(c.type, sd.m_anType[0]);
        EXPECT_EQ(c.extras, std::vector<int>(sd.m_anExtras[0], sd.m_anExtras[0] + SPRITE_EXTRAS));
        EXPECT_EQ(c.trailing, sd.m_anTrailing[0]);
        EXPECT_EQ(5, sd.m_anType[127]);
        EXPECT_EQ(6, sd.m_anExtras[127][SPRITE_EXTRAS - 1]);
        EXPECT_EQ(9, sd.m_anTrailing[127]);
    }
}

TEST_F(MissionTest, AttributeFileEndingEarlyKeepsEarlierValues) {
    CSpriteData file;
    FillPattern(file, 1);
    ASSERT_EQ(0, file.SaveData("full.dat"));
    const std::vector<std::string> lines = SplitLines(ReadFile("full.dat"));

    // Up to and including sprite 99's extras (line 3 + 3 * 99, counted from 1).
    std::string cut;
    // Copies lines[0] to lines[299]. Sprite 99 has its type at 298 and its extras at 299, so its
    // trailing number, at 300, is the first thing missing.
    for (int i = 0; i < 3 + 3 * 99; i++) cut += lines[i] + "\n";
    WriteFile("cut.dat", cut);

    // Holds the same pattern that sd starts with, so values the load left alone can be told from
    // those it took from the file, which has another salt.
    CSpriteData before;
    FillPattern(before, 9);
    CSpriteData sd;
    FillPattern(sd, 9);
    // A failed load is not undone: sprites 0 to 98 and the first part of 99 already come from the
    // file, and the rest keeps its old values. Callers can't assume that the object is unchanged
    // after -2.
    EXPECT_EQ(-2, sd.LoadData("cut.dat"));
    for (int n = 0; n < 99; n++) ExpectSprite(sd, file, n);
    ExpectSprite(sd, file, 99, false);
    EXPECT_EQ(before.m_anTrailing[99], sd.m_anTrailing[99]);
    for (int n = 100; n < SPRITES_PER_SET; n++) ExpectSprite(sd, before, n);
    EXPECT_NE(std::string::npos, LogText().find("CSpriteData::LoadData( cut.dat ): Error reading data."));
}

TEST_F(MissionTest, AttributeFileBadInput) {
    struct Case {
        const char* label;
        std::string text;
        int result;
    };
    // One comma at most may stand between two extras, and none after the last. The row with the
    // nul byte gives its length, 32, since a string built from the bare literal would stop at that
    // byte.
    const Case cases[] = {
        {"empty file", "", -2},
        {"count only", "128\n", -2},
        {"word instead of a type", "128\n1\n0,0,0,0,0,0,0,0,0,0,0,0\n0\nbroken\n", -2},
        {"word inside the extras", "128\n1\n0,0,0,zz,0,0,0,0,0,0,0,0\n0\n", -2},
        {"a sign alone", "128\n1\n0,0,0,-,0,0,0,0,0,0,0,0\n0\n", -2},
        {"two commas", "128\n1\n0,0,,0,0,0,0,0,0,0,0,0\n0\n", -2},
        {"a comma after the last extra", "128\n1\n0,0,0,0,0,0,0,0,0,0,0,0,\n0\n", -2},
        {"a nul byte", std::string("128\n1\n0,0,0,0,\0,0,0,0,0,0,0,0\n0\n", 32), -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        WriteFile("bad.dat", c.text);
        CSpriteData sd;
        // A marker in sprite 1. Each row breaks off at or before that sprite's type, so the 77
        // must survive.
        sd.m_anType[1] = 77;
        EXPECT_EQ(c.result, sd.LoadData("bad.dat"));
        EXPECT_EQ(77, sd.m_anType[1]);
    }
    // A type read before the broken token is kept.
    CSpriteData sd;
    // Row 2 has a complete record for sprite 0 and breaks at the type of sprite 1.
    WriteFile("bad.dat", cases[2].text);
    sd.LoadData("bad.dat");
    EXPECT_EQ(1, sd.m_anType[0]);

    // A file that can't be opened gives -1, as does a null name; -2 is for a file that opens but
    // can't be read to its end.
    EXPECT_EQ(-1, sd.LoadData("nowhere.dat"));
    EXPECT_EQ(-1, sd.LoadData(nullptr));
    EXPECT_NE(std::string::npos, LogText().find("CSpriteData::LoadData( nowhere.dat ): Error opening file"));
    // Saving doesn't create missing directories.
    EXPECT_EQ(-1, sd.SaveData("no-such-dir/x.dat"));
    EXPECT_EQ(-1, sd.SaveData(nullptr));
}

// The load is given the bare name though the file exists only under data/. This is what lets
// mission files name their attribute files without a directory.
TEST_F(MissionTest, AttributeFileFoundUnderDataToo) {
    CSpriteData out;
    FillPattern(out, 5);
    ASSERT_EQ(0, out.SaveData("data/only-here.dat"));
    CSpriteData in;
    ASSERT_EQ(0, in.LoadData("only-here.dat"));
    ExpectSprite(in, out, 64);
}

// 32-bit pixel as the Targa reader stores it.
unsigned int Argb(int r, int g, int b) {
    // Each component must be within 0 to 255, or it spills into its neighbour's bits. Argb(10, 20,
    // 30) gives 0xFF0A141E.
    return 0xFF000000u | (unsigned)r << 16 | (unsigned)g << 8 | (unsigned)b;
}

// The sheet holds 16 columns by 8 rows of 16 x 16 pixels, so sprite n starts at x = 16 * (n % 16),
// y = 16 * (n / 16); sprite 17 starts at (16, 16).
TEST_F(MissionTest, AverageColoursFromTheSheet) {
    CSpriteData src;
    ASSERT_EQ(0, src.SaveData("zero.dat"));

    CSpriteData sd;
    // The image has to be in place before LoadData(), because that call works out the averages.
    sd.m_pImage = new vxImage(256, 128, 32);
    // Sprite 0 plain; sprite 17 (row 1, column 1) left half red, right half blue.
    for (int y = 0; y < 16; y++) {
        for (int x = 0; x < 16; x++) {
            sd.m_pImage->PutPixel(x, y, Argb(10, 20, 30));
            sd.m_pImage->PutPixel(16 + x, 16 + y, x < 8 ? Argb(255, 0, 0) : Argb(0, 0, 101));
        }
    }
    ASSERT_EQ(0, sd.LoadData("zero.dat"));
    struct Want {
        int sprite, r, g, b;
    };
    // Averages are rounded down. Half of sprite 17 is red 255, which gives 127.5 and so 127; the
    // other half is blue 101, which gives 50.5 and so 50. Sprites 1 and 127 were not painted and
    // come out black.
    const Want wants[] = {{0, 10, 20, 30}, {17, 127, 0, 50}, {1, 0, 0, 0}, {127, 0, 0, 0}};
    for (const Want& w : wants) {
        SCOPED_TRACE(w.sprite);
        EXPECT_EQ(w.r, sd.m_aAverage[w.sprite].r);
        EXPECT_EQ(w.g, sd.m_aAverage[w.sprite].g);
        EXPECT_EQ(w.b, sd.m_aAverage[w.sprite].b);
        EXPECT_EQ(255, sd.m_aAverage[w.sprite].a);
    }
}

TEST_F(MissionTest, NarrowSheetGivesWhiteBeyondItsEdge) {
    CSpriteData src;
    ASSERT_EQ(0, src.SaveData("zero.dat"));
    CSpriteData sd;
    sd.m_pImage = new vxImage(120, 128, 32);   // ends half-way through column 7
    ASSERT_EQ(0, sd.LoadData("zero.dat"));
    // These lie wholly inside the sheet, which is black: columns 0 to 6 end at x = 111. Sprite 118
    // checks column 6 in the bottom row.
    for (int n : {0, 6, 16 * 7 + 6}) EXPECT_EQ(0, sd.m_aAverage[n].r) << n;
    // Column 7: 8 of 16 pixel columns are outside, so half white.
    EXPECT_EQ(127, sd.m_aAverage[7].g);
    // Wholly outside the sheet, so pure white. Column 7 spans x = 112 to 127 and is cut at 120,
    // giving 255 / 2, rounded down to 127.
    for (int n : {8, 15, 127}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(255, sd.m_aAverage[n].r);
        EXPECT_EQ(255, sd.m_aAverage[n].g);
        EXPECT_EQ(255, sd.m_aAverage[n].b);
    }
}

// ---------------------------------------------------------------------------------------
// Loading and saving the sets of the current mission

TEST_F(MissionTest, LoadAndSaveSpritesOfTheMission) {
    // Different salts, so that a file loaded into the wrong set would be noticed.
    CSpriteData a, b;
    FillPattern(a, 11);
    FillPattern(b, 22);
    ASSERT_EQ(0, a.SaveData("data/a.dat"));
    ASSERT_EQ(0, b.SaveData("data/b.dat"));
    // Set 7 names neither a sheet nor an attribute file.
    WriteFile("data/m.txt", "N\n~\nl.lvl\n~\n2,missing.tga,a.dat\n7\n40,missing.tga,b.dat\n~\n");
    WriteFile("missions.txt", "m.txt\n");
    ASSERT_EQ(0, LoadMissions("missions.txt"));
    CMission* m = g_pCurMission;
    ASSERT_NE(nullptr, m);

    // Missing sheets don't make this fail; the attributes are loaded all the same.
    EXPECT_EQ(0, m->LoadSprites());
    ExpectSprite(*m->GetSpriteData(2), a, 5);
    ExpectSprite(*m->GetSpriteData(40), b, 120);
    // The sheet can't be read: an empty image, black averages.
    ASSERT_NE(nullptr, m->GetSpriteData(2)->m_pImage);
    // An image of no width gives black averages, unlike a sheet that is merely too narrow, where
    // the part beyond the edge counts as white.
    EXPECT_EQ(0, m->GetSpriteData(2)->m_pImage->Width());
    EXPECT_EQ(0, m->GetSpriteData(2)->m_aAverage[3].r);

    ASSERT_NE(nullptr, m->GetSpriteData(7));
    EXPECT_EQ(nullptr, m->GetSpriteData(7)->m_szDataFile);
    EXPECT_EQ(0, m->GetSpriteData(7)->m_anType[0]);

    // Set 40 comes after set 7, so finding this change on disk shows that saving went on past the
    // set without a file.
    m->GetSpriteData(40)->m_anType[7] = 1234;
    EXPECT_EQ(0, m->SaveSprites());     // set 7 has nowhere to go and is passed over
    CSpriteData back;
    // The mission names just "b.dat"; SaveSprites() writes it under data/, where LoadSprites()
    // found it.
    ASSERT_EQ(0, back.LoadData("data/b.dat"));
    EXPECT_EQ(1234, back.m_anType[7]);
}

// Set 1 is saved before set 2, and its failure ends the run with -1, so b.dat is not even created.
TEST_F(MissionTest, FirstFailedSaveStopsTheRest) {
    WriteFile("data/m.txt", "N\n~\n~\n1,s.tga,no-dir/a.dat\n2,s.tga,b.dat\n~\n");
    WriteFile("missions.txt", "m.txt\n");
    ASSERT_EQ(0, LoadMissions("missions.txt"));
    EXPECT_EQ(-1, g_pCurMission->SaveSprites());
    EXPECT_FALSE(brektest::FileExists("data/b.dat"));

    // Fix the failing set and the save goes through.
    mkdir("data/no-dir", 0755);
    // The failed attempt leaves nothing behind that blocks a second one: the same call now writes
    // both files.
    EXPECT_EQ(0, g_pCurMission->SaveSprites());
    EXPECT_TRUE(brektest::FileExists("data/b.dat"));
    EXPECT_TRUE(brektest::FileExists("data/no-dir/a.dat"));
}

TEST(NamedTest, SetNameCopiesAndReplaces) {
    CNamed n;
    EXPECT_EQ(nullptr, n.GetName());
    char buf[8] = "first";
    n.SetName(buf);
    // Changing the caller's buffer must not change the stored name, which shows that SetName()
    // made its own copy.
    buf[0] = 'X';
    EXPECT_STREQ("first", n.GetName());
    // The argument points into the very storage being replaced, so the new copy has to be made
    // before the old one is released.
    n.SetName(n.GetName());     // its own name
    EXPECT_STREQ("first", n.GetName());
    // Null clears the name, so GetName() is back to what a new object returns.
    n.SetName(nullptr);
    EXPECT_EQ(nullptr, n.GetName());
}

}  // namespace
