// Demos: key names, the file reader against damaged files, the state hash, and replays
// of the real game. Every game runs in a child process, so each one starts from a fresh
// program the way brekzapmor-demo does (the world update keeps state in statics), and a
// replay that hangs or crashes fails its test instead of the whole program.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "demo.h"
#include "keys.h"
#include "main.h"
#include "testutil.h"
#include "vxinput.h"

using namespace brektest;

namespace {

const char kHeader[] =
    "brekzapmor-demo 1\n"
    "mission Brek Zapmor\n"
    "level 1\n"
    "seed 1\n"
    "key Action UP\n"
    "key Left LEFT\n"
    "key Right RIGHT\n"
    "key Jump RCTRL\n"
    "key Shoot BACKSPACE\n"
    "events\n";

// The event text needs its own line feeds. Passing an empty sEnd leaves the demo without an end
// line, which the truncation cases use.
std::string DemoText(const std::string& sEvents, const std::string& sEnd = "end 100\n") {
    return kHeader + sEvents + sEnd;
}

// A parse failure is recorded but does not stop the test, because an ASSERT cannot leave a
// function that returns a value. The demo then comes back in whatever state the parser left it.
SDemo ParseOrDie(const std::string& sText) {
    SDemo demo;
    std::string sError;
    EXPECT_TRUE(DemoParse(sText, demo, sError)) << sError;
    return demo;
}

// Order counts as well as content: two events of the same tick and poll in swapped order are a
// difference.
bool SameEvents(const std::vector<SDemoEvent>& a, const std::vector<SDemoEvent>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].nTick != b[i].nTick || a[i].nPoll != b[i].nPoll || a[i].bDown != b[i].bDown ||
            a[i].nKey != b[i].nKey)
            return false;
    return true;
}

// Writes events the way a demo file does, for example "40 7 up RIGHT", with the poll always given,
// so a failure message can be compared with the file text.
std::string EventsText(const std::vector<SDemoEvent>& a) {
    std::string s;
    for (const SDemoEvent& ev : a)
        s += std::to_string(ev.nTick) + " " + std::to_string(ev.nPoll) + (ev.bDown ? " down " : " up ") +
             DemoKeyName(ev.nKey) + "\n";
    return s;
}

// ---- Key names -------------------------------------------------------------------------

TEST(DemoKeyNames, EveryKeyReadsBackAsItself) {
    // Keys whose screen name is shared are written as KEY and their number. Without that, two keys
    // would have the same name and one of them would read back as the other.
    for (int k = 0; k < SDLK_LAST; ++k) EXPECT_EQ(DemoKeyFromName(DemoKeyName(k)), k) << k;
}

TEST(DemoKeyNames, KeysAreNamedAsOnTheKeyScreenUnlessTheNameIsShared) {
    struct SCase {
        int nKey;
        const char* szName;
    };
    const SCase cases[] = {
        {SDLK_RIGHT, "RIGHT"}, {SDLK_a, "A"},    {SDLK_BACKSPACE, "BACKSPACE"},
        {SDLK_RCTRL, "RCTRL"}, {SDLK_F5, "F5"},  {SDLK_LEFTBRACKET, "("},
        {SDLK_0, "0"},         {SDLK_HASH, "#"},
        // "(" also names the parenthesis key, "UNKNOWN" names many: written by number.
        {SDLK_LEFTPAREN, "KEY40"}, {0, "KEY0"},  {SDLK_a - 32, "KEY65"},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(DemoKeyName(c.nKey), c.szName) << c.nKey;
        // The KEY names exist only in demo files. The others must be exactly what the key screen
        // shows, so that a demo can be written by hand from it.
        if (strncmp(c.szName, "KEY", 3) != 0) {
            EXPECT_STREQ(GetKeyString(c.nKey), c.szName);
        }
    }
}

TEST(DemoKeyNames, UnknownNamesAreRefused) {
    // Key names are matched with their case, and a number must follow KEY with nothing after it.
    // KEY323 is the first number past the last SDL key, and the twenty nines overflow even 64
    // bits.
    for (const char* sz : {"", "UNKNOWN", "right", "Right", "KEY", "KEY-1", "KEY1x", "KEY323",
                           "KEY99999999999999999999", "LEFTARROW", "F16"})
        EXPECT_EQ(DemoKeyFromName(sz), -1) << sz;
}

// ---- Reading and writing the file ----------------------------------------------------

TEST(DemoFile, ReadsEveryPartOfAHandWrittenDemo) {
    // The header lines come in an order DemoFormat need not use, to show that order is free there.
    // The text also mixes line ends, puts comments and blank lines in both parts, pads the mission
    // name with spaces, writes "shoot" in lower case and leaves out one poll number.
    const std::string sText =
        "brekzapmor-demo 1\r\n"
        "# made by hand\n"
        "\n"
        "seed 4000000000\n"
        "key shoot SPACE\n"
        "mission   Two Words  \n"
        "key Action KEY40\n"
        "key Left A\n"
        "key Right (\n"
        "level 3\n"
        "key Jump RCTRL\n"
        "events\n"
        "40 down RIGHT\n"
        "  # a comment among the events\n"
        "40 7 up RIGHT\r\n"
        "41 0 down #\n"
        "end 60 00ff00FF12345678\n"
        "\n";
    const SDemo demo = ParseOrDie(sText);
    EXPECT_EQ(demo.sMission, "Two Words");
    EXPECT_EQ(demo.nLevel, 3);
    // Above the range of a signed 32-bit number, so the seed has to be read as unsigned.
    EXPECT_EQ(demo.uSeed, 4000000000u);
    EXPECT_EQ(demo.anKeys[GAMEKEY_ACTION], SDLK_LEFTPAREN);
    EXPECT_EQ(demo.anKeys[GAMEKEY_LEFT], SDLK_a);
    // A bare "(" means the bracket key, as the key screen names it, while the parenthesis key can
    // only be given as KEY40.
    EXPECT_EQ(demo.anKeys[GAMEKEY_RIGHT], SDLK_LEFTBRACKET);
    EXPECT_EQ(demo.anKeys[GAMEKEY_JUMP], SDLK_RCTRL);
    EXPECT_EQ(demo.anKeys[GAMEKEY_SHOOT], SDLK_SPACE);
    // The first event gives no poll and so gets poll 0. Comment lines between events leave no
    // trace.
    const std::vector<SDemoEvent> expected = {
        {40, 0, true, SDLK_RIGHT}, {40, 7, false, SDLK_RIGHT}, {41, 0, true, SDLK_HASH}};
    EXPECT_TRUE(SameEvents(demo.aEvents, expected)) << EventsText(demo.aEvents);
    EXPECT_EQ(demo.nEndTick, 60);
    EXPECT_TRUE(demo.bHasHash);
    // The hash was written with digits in both cases, and they read as the same value.
    EXPECT_EQ(demo.uHash, 0x00ff00ff12345678ULL);

    // Neither a hash nor events are required: a header and an end line make a complete demo.
    const SDemo noHash = ParseOrDie(DemoText("", "end 5\n"));
    EXPECT_FALSE(noHash.bHasHash);
    EXPECT_TRUE(noHash.aEvents.empty());
}

TEST(DemoFile, WrittenDemosReadBackUnchanged) {
    SDemo demo;
    demo.sMission = "Brek Zapmor";
    demo.nLevel = 2;
    demo.uSeed = 77;
    const int anKeys[NUM_GAMEKEYS] = {SDLK_UP, SDLK_LEFTPAREN, SDLK_LEFTBRACKET, 0, SDLK_F15};
    std::copy(anKeys, anKeys + NUM_GAMEKEYS, demo.anKeys);
    // The cases that are easy to lose in writing: two events at the same tick and poll, whose
    // order must stay, high poll numbers, and keys that have no name of their own. The end tick of
    // 91 is the smallest allowed after an event at 90.
    demo.aEvents = {{0, 0, true, SDLK_RIGHT}, {0, 0, false, SDLK_RIGHT}, {3, 55, true, SDLK_WORLD_40},
                    {3, 56, false, 320}, {90, 1, true, SDLK_KP_ENTER}};
    demo.nEndTick = 91;
    demo.bHasHash = true;
    demo.uHash = 0xfedcba9876543210ULL;

    const std::string sText = DemoFormat(demo);
    const SDemo back = ParseOrDie(sText);
    EXPECT_EQ(back.sMission, demo.sMission);
    EXPECT_EQ(back.nLevel, demo.nLevel);
    EXPECT_EQ(back.uSeed, demo.uSeed);
    EXPECT_TRUE(std::equal(anKeys, anKeys + NUM_GAMEKEYS, back.anKeys));
    EXPECT_TRUE(SameEvents(back.aEvents, demo.aEvents)) << sText;
    EXPECT_EQ(back.nEndTick, demo.nEndTick);
    EXPECT_EQ(back.uHash, demo.uHash);
    // Formatting the demo that was read back must give the same text, which also covers whatever
    // the field checks above leave out.
    EXPECT_EQ(DemoFormat(back), sText);
}

struct SDamaged {
    const char* szWhat;
    std::string sText;
    int nLine;              // the line the message must name
    const char* szMessage;  // and a part of what it says
};

std::string Repeat(char c, size_t n) { return std::string(n, c); }

TEST(DemoFile, DamagedDemosAreRefusedNamingTheLine) {
    const std::string sHeaderNoEvents = std::string(kHeader).substr(0, strlen(kHeader) - 7);
    auto header_without = [](const char* szLine) {
        std::string s = kHeader;
        const size_t n = s.find(szLine);
        return s.erase(n, strlen(szLine));
    };
    const SDamaged cases[] = {
        {"empty file", "", 1, "empty"},
        {"another file", "P3\n320 200\n", 1, "not a demo file"},
        {"a later version", "brekzapmor-demo 2\n", 1, "version 2 is not supported"},
        {"bad version", "brekzapmor-demo one\n", 1, "bad demo version"},
        {"unknown header line", "brekzapmor-demo 1\nspeed 3\n", 2, "unknown header line \"speed 3\""},
        {"mission twice", "brekzapmor-demo 1\nmission A\nmission B\n", 3, "named twice"},
        {"mission without a name", "brekzapmor-demo 1\nmission   \n", 2, "names no mission"},
        {"level 0", "brekzapmor-demo 1\nlevel 0\n", 2, "bad start level"},
        {"level not a number", "brekzapmor-demo 1\nlevel two\n", 2, "bad start level"},
        {"seed too large", "brekzapmor-demo 1\nseed 4294967296\n", 2, "bad seed"},
        {"negative seed", "brekzapmor-demo 1\nseed -1\n", 2, "bad seed"},
        {"unknown game key", "brekzapmor-demo 1\nkey Fire SPACE\n", 2, "unknown game key \"Fire\""},
        {"unknown key name in the header", "brekzapmor-demo 1\nkey Left LEFTARROW\n", 2,
         "unknown key name \"LEFTARROW\""},
        {"key line too short", "brekzapmor-demo 1\nkey Left\n", 2, "key line"},
        {"a game key twice", "brekzapmor-demo 1\nkey Left A\nkey left B\n", 3, "Left is given twice"},
        {"no seed", header_without("seed 1\n"), 9, "no seed"},
        {"no jump key", header_without("key Jump RCTRL\n"), 9, "no key Jump"},
        {"no mission", header_without("mission Brek Zapmor\n"), 9, "names no mission"},
        {"header cut short", sHeaderNoEvents, 10, "inside the header"},
        {"unknown key name in an event", DemoText("40 down RIGTH\n"), 11, "unknown key name \"RIGTH\""},
        {"neither down nor up", DemoText("40 press RIGHT\n"), 11, "\"down\" or \"up\""},
        {"event with too few words", DemoText("40 RIGHT\n"), 11, "event line"},
        {"event with too many words", DemoText("40 0 0 down RIGHT\n"), 11, "event line"},
        {"negative tick", DemoText("-5 down RIGHT\n"), 11, "bad tick"},
        {"tick too large", DemoText("99999999999 down RIGHT\n"), 11, "bad tick"},
        {"bad poll", DemoText("4 x down RIGHT\n"), 11, "bad poll"},
        {"ticks out of order", DemoText("60 down RIGHT\n40 up RIGHT\n"), 12, "out of order"},
        {"polls out of order", DemoText("40 5 down RIGHT\n40 2 up RIGHT\n"), 12, "line 11"},
        {"end before the last event", DemoText("60 down RIGHT\n", "end 50\n"), 12, "not after its last event"},
        {"end at the last event", DemoText("60 down RIGHT\n", "end 60\n"), 12, "not after its last event"},
        {"end tick 0", DemoText("", "end 0\n"), 11, "bad end tick"},
        {"end without ticks", DemoText("", "end\n"), 11, "end line"},
        {"short hash", DemoText("", "end 5 abc\n"), 11, "bad state hash"},
        {"hash not hex", DemoText("", "end 5 0123456789abcdeg\n"), 11, "bad state hash"},
        {"text after the end", DemoText("", "end 5\n\n40 down RIGHT\n"), 13, "after the end line"},
        {"no end line", DemoText("40 down RIGHT\n", ""), 12, "truncated"},
        {"cut in the middle of a line", DemoText("40 down RIGHT\n", "end 10"), 12, "no line feed"},
        {"cut inside an event", DemoText("40 down RI", ""), 11, "no line feed"},
        {"a NUL byte", DemoText(std::string("40 down\0 RIGHT\n", 15)), 11, "control character"},
        {"an overlong line", DemoText("40 down " + Repeat('A', 300) + "\n"), 11, "longer than"},
        {"an overlong mission", "brekzapmor-demo 1\nmission " + Repeat('m', 400) + "\n", 2, "longer than"},
    };
    for (const SDamaged& c : cases) {
        SDemo demo;
        std::string sError;
        EXPECT_FALSE(DemoParse(c.sText, demo, sError)) << c.szWhat;
        const std::string sLine = "line " + std::to_string(c.nLine) + ": ";
        EXPECT_EQ(sError.compare(0, sLine.size(), sLine), 0) << c.szWhat << ": " << sError;
        EXPECT_NE(sError.find(c.szMessage), std::string::npos) << c.szWhat << ": " << sError;
    }
}

// Random damage to a good demo: never a crash, and a refusal always names a line the
// file has (or the one after its last, for a file cut short).
TEST(DemoFile, RandomDamageIsRefusedOrReadNeverCrashes) {
    const std::string sGood = DemoText("3 down RIGHT\n3 4 up RIGHT\n7 down BACKSPACE\n9 up BACKSPACE\n",
                                       "end 20 0123456789abcdef\n");
    // A fixed seed gives the same 3000 damaged texts in every run, so a failure can be repeated.
    std::mt19937 rng(12345);
    int nRefused = 0;
    for (int i = 0; i < 3000; ++i) {
        std::string s = sGood;
        const int nEdits = 1 + (int)(rng() % 4);
        // An edit can leave the text empty; the loop then stops, since taking a position modulo a
        // size of 0 would be a division by zero.
        for (int e = 0; e < nEdits && !s.empty(); ++e) {
            const size_t nAt = rng() % s.size();
            // Four kinds of damage: overwrite a byte with any value, remove one to eight bytes,
            // insert a character that has a meaning in the format, or cut the file off at this
            // place.
            switch (rng() % 4) {
            case 0: s[nAt] = (char)(rng() % 256); break;
            case 1: s.erase(nAt, 1 + rng() % 8); break;
            case 2: s.insert(nAt, 1, " \n09azAZ#-"[rng() % 10]); break;
            default: s.resize(nAt); break;
            }
        }
        SDemo demo;
        std::string sError;
        // Some damage leaves a valid demo, such as a changed digit in the seed, so being read is
        // as good an outcome as being refused.
        if (DemoParse(s, demo, sError)) continue;
        ++nRefused;
        // Whatever follows the last line feed counts as a line too, even if it is empty.
        const int nLines = (int)std::count(s.begin(), s.end(), '\n') + 1;
        int nLine = 0;
        ASSERT_EQ(sscanf(sError.c_str(), "line %d: ", &nLine), 1) << sError;
        EXPECT_GE(nLine, 1) << sError;
        EXPECT_LE(nLine, nLines + 1) << sError;
    }
    // Makes sure the checks in the loop were reached at all.
    EXPECT_GT(nRefused, 0);
}

TEST(DemoFile, SaveAndLoad) {
    ScratchDir dir;
    SDemo demo = ParseOrDie(DemoText("1 down LEFT\n2 up LEFT\n", "end 3 0000000000000001\n"));
    ASSERT_TRUE(DemoSave("a.dem", demo));
    EXPECT_EQ(ReadFile("a.dem"), DemoFormat(demo));
    // No temporary file may stay behind after a successful save.
    EXPECT_FALSE(FileExists("a.dem.tmp"));
    SDemo back;
    std::string sError;
    ASSERT_TRUE(DemoLoad("a.dem", back, sError)) << sError;
    EXPECT_TRUE(SameEvents(back.aEvents, demo.aEvents));

    // A file that cannot be opened is named; there is no line to name.
    EXPECT_FALSE(DemoLoad("missing.dem", back, sError));
    EXPECT_NE(sError.find("missing.dem"), std::string::npos) << sError;
    EXPECT_EQ(sError.find("line"), std::string::npos) << sError;
    // The directory does not exist, so the save has to report failure instead of claiming success.
    EXPECT_FALSE(DemoSave("no/such/dir/a.dem", demo));
    EXPECT_FALSE(DemoLoad("", back, sError));
}

// ---- Hash and figures ------------------------------------------------------------------

TEST(DemoHash, IsFnv1a64) {
    // Published FNV-1a test vectors.
    EXPECT_EQ(DemoHash(""), 0xcbf29ce484222325ULL);
    // The start value is xored with the byte 0x61 and then multiplied by the FNV prime, modulo
    // 2^64. The related FNV-1 multiplies first, so these values also check the order of the two
    // steps.
    EXPECT_EQ(DemoHash("a"), 0xaf63dc4c8601ec8cULL);
    EXPECT_EQ(DemoHash("foobar"), 0x85944171f73967e8ULL);
}

TEST(DemoHash, TextReadsBack) {
    for (uint64_t u : {0ULL, 1ULL, 0x8000000000000000ULL, 0xffffffffffffffffULL, 0x0123456789abcdefULL}) {
        const std::string s = DemoHashText(u);
        // Leading zeros are kept, so 1 becomes 0000000000000001. The reader relies on this and
        // accepts exactly 16 digits.
        EXPECT_EQ(s.size(), 16u);
        uint64_t back = 0;
        EXPECT_TRUE(DemoParseHash(s, back));
        EXPECT_EQ(back, u);
    }
    uint64_t u = 0;
    // The last two strings have the right length of 16 but start with a sign or a space, which the
    // C number functions would accept.
    for (const char* sz : {"", "123", "0123456789abcdef0", "0123456789abcdeg", "-123456789abcdef",
                           " 123456789abcdef"})
        EXPECT_FALSE(DemoParseHash(sz, u)) << sz;
}

TEST(DemoFigures, MeanMedianAndMaximum) {
    struct SCase {
        std::vector<double> a;
        double fMean, fMedian, fMax;
    };
    // With an even count the median is the mean of the middle two: 1, 2, 3, 10 gives (2 + 3) / 2 =
    // 2.5, while the mean is 16 / 4 = 4. An empty list gives zeros and must not divide by its
    // size.
    const SCase cases[] = {
        {{}, 0, 0, 0},
        {{5}, 5, 5, 5},
        {{3, 1, 2}, 2, 2, 3},
        {{10, 1, 3, 2}, 4, 2.5, 10},
    };
    for (const SCase& c : cases) {
        const SDemoFigures f = DemoFigures(c.a);
        EXPECT_DOUBLE_EQ(f.fMeanMs, c.fMean);
        EXPECT_DOUBLE_EQ(f.fMedianMs, c.fMedian);
        EXPECT_DOUBLE_EQ(f.fMaxMs, c.fMax);
    }
}

// ---- Replays of the real game ----------------------------------------------------------

struct SChildRun {
    bool bRan = false;          // the child finished and DemoRunGame succeeded
    std::string sFailure;       // why not
    // Rebuilt from the text files the child wrote, since the two processes share no variables. Of
    // afUpdateMs only the length comes across; its values are all zero.
    SDemoResult result;
    SDemo demo;                 // the demo after the run (filled in when recording)
    std::map<int, std::string> states;   // the --state-every states by tick
};

// Returns the rest of the first line that starts with the key and a space. The space keeps "tick"
// from matching a "ticks" line. A missing key and an empty value both give an empty string.
std::string Field(const std::string& s, const char* szKey) {
    std::istringstream in(s);
    std::string sLine;
    const std::string sKey = std::string(szKey) + " ";
    while (std::getline(in, sLine))
        if (sLine.compare(0, sKey.size(), sKey) == 0) return sLine.substr(sKey.size());
    return "";
}

// Plays the demo in a child process started from scratch in the current directory
// (which must hold data/), as brekzapmor-demo would.
SChildRun RunInChild(const SDemo& demo, const SDemoOptions& optionsIn) {
    SChildRun run;
    // Output still buffered at the fork would be copied into the child and could be written twice.
    fflush(stdout);
    fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(120);  // a replay that hangs is a failure, not a stuck test program
        // Keeps the game's own output out of the test report. The exit codes tell the parent which
        // step failed: 3 is this one and 4 is the start-up of the game.
        if (!freopen("child.out", "w", stdout)) _exit(3);
        SDemoOptions options = optionsIn;
        // Opened in every run, even if no states are wanted. This empties the file, so states of
        // an earlier run in the same directory are not read as this one's.
        options.pStateOut = fopen("states.txt", "w");
        SDemo d = demo;
        SDemoResult r;
        std::string sError;
        if (BrekStartup(false, false) != 0) _exit(4);
        const bool bOk = DemoRunGame(d, options, r, sError);
        // Must be closed here, because _exit does not flush stdio buffers and the last states
        // would be lost.
        fclose(options.pStateOut);
        std::string sOut;
        sOut += "ok " + std::to_string(bOk ? 1 : 0) + "\n";
        sOut += "error " + sError + "\n";
        sOut += "ticks " + std::to_string(r.nTicks) + "\n";
        sOut += "hash " + DemoHashText(r.uHash) + "\n";
        sOut += "late " + std::to_string(r.nLateEvents) + "\n";
        sOut += "stalled " + std::to_string(r.nStalledTick) + "\n";
        sOut += "quit " + std::to_string(r.bStoppedByUser ? 1 : 0) + "\n";
        // Only the number of measured updates is passed on; the tests compare that count, not the
        // times.
        sOut += "updates " + std::to_string(r.afUpdateMs.size()) + "\n";
        sOut += "wall " + std::to_string(r.fWallSeconds) + "\n";
        sOut += "tickspan " + std::to_string(r.fTickSeconds) + "\n";
        sOut += "passed " + std::to_string(r.nPassedPolls) + "\n";
        for (const std::string& f : r.asFrameFiles) sOut += "frame " + f + "\n";
        // Both processes have the same current directory, so plain file names are enough. Each run
        // overwrites the files of the one before, so two children must not run in one directory at
        // the same time.
        WriteFile("result.txt", sOut);
        WriteFile("state.txt", r.sState);
        // Written from the child's own copy, which a recording run has filled in. The caller's
        // demo stays unchanged.
        WriteFile("demo.txt", DemoFormat(d));
        BrekCleanup();
        fflush(stdout);
        // Leaves without returning: a return would let the child go on running the remaining tests
        // as a second copy of the test program.
        _exit(0);
    }
    int nStatus = 0;
    if (pid < 0 || waitpid(pid, &nStatus, 0) != pid) {
        run.sFailure = "could not run the child";
        return run;
    }
    // The result files are read only after a clean exit. A child that died early may have left
    // those of the previous run in place. A hang ends here too, as death by the alarm signal.
    if (!WIFEXITED(nStatus) || WEXITSTATUS(nStatus) != 0) {
        run.sFailure = WIFSIGNALED(nStatus) ? "the child died of signal " + std::to_string(WTERMSIG(nStatus))
                                            : "the child exited with " + std::to_string(WEXITSTATUS(nStatus));
        return run;
    }
    const std::string sOut = ReadFile("result.txt");
    // The child also exits with 0 when DemoRunGame refuses the demo. That case shows here, with
    // its message in sFailure.
    run.bRan = Field(sOut, "ok") == "1";
    run.sFailure = Field(sOut, "error");
    run.result.nTicks = atoi(Field(sOut, "ticks").c_str());
    DemoParseHash(Field(sOut, "hash"), run.result.uHash);
    run.result.nLateEvents = atoi(Field(sOut, "late").c_str());
    run.result.nStalledTick = atoi(Field(sOut, "stalled").c_str());
    run.result.bStoppedByUser = Field(sOut, "quit") == "1";
    run.result.afUpdateMs.resize((size_t)atoi(Field(sOut, "updates").c_str()));
    run.result.fWallSeconds = atof(Field(sOut, "wall").c_str());
    run.result.fTickSeconds = atof(Field(sOut, "tickspan").c_str());
    run.result.nPassedPolls = atoll(Field(sOut, "passed").c_str());
    for (const std::string& sLine : SplitLines(sOut))
        if (sLine.compare(0, 6, "frame ") == 0) run.result.asFrameFiles.push_back(sLine.substr(6));
    run.result.sState = ReadFile("state.txt");
    std::string sError;
    DemoParse(ReadFile("demo.txt"), run.demo, sError);

    // States: "tick N" ... "hash H" blocks; each hash must be that of its block.
    std::string sBlock;
    // The hash line closes a block and is not part of the hashed text. SplitLines takes the line
    // feeds off, so they are put back before hashing, or the sums would differ.
    for (const std::string& sLine : SplitLines(ReadFile("states.txt"))) {
        if (sLine.compare(0, 5, "hash ") == 0) {
            EXPECT_EQ(sLine.substr(5), DemoHashText(DemoHash(sBlock)));
            run.states[atoi(Field(sBlock, "tick").c_str())] = sBlock;
            sBlock.clear();
        } else {
            sBlock += sLine + "\n";
        }
    }
    return run;
}

// With nStateEvery at 1 the states hold one entry for each tick; tests that look only at the end
// leave it at 0.
SDemoOptions Options(EDemoMode eMode, int nStateEvery = 0) {
    SDemoOptions o;
    o.eMode = eMode;
    o.nStateEvery = nStateEvery;
    return o;
}

// The hero's position in half cells, from a state.
int HeroHalfCells(const std::string& sState) {
    // The state gives a cell and a half, so x = 12 with half 1 is 25. One number lets the tests
    // count walking steps, which are half a cell each.
    int x = 0, y = 0, nHalf = 0;
    EXPECT_EQ(sscanf(Field(sState, "hero").c_str(), "%d,%d half %d", &x, &y, &nHalf), 3) << sState;
    return 2 * x + nHalf;
}

class DemoGame : public ::testing::Test {
protected:
    // The child starts the game in the current directory, so data/ has to be there before any test
    // plays a demo.
    void SetUp() override { m_dir.LinkRepoData(); }

    SChildRun Play(const std::string& sText, int nStateEvery = 0) {
        return RunInChild(ParseOrDie(sText), Options(DEMO_TIME, nStateEvery));
    }

    ScratchDir m_dir;
};

TEST_F(DemoGame, AHandWrittenDemoPlaysTheSameEveryTime) {
    const std::string sWalk = DemoText("40 down RIGHT\n60 up RIGHT\n");
    const SChildRun a = Play(sWalk);
    const SChildRun b = Play(sWalk);
    // The same demo without input is the measure for the walk: the start position need not be
    // known. RIGHT is held for 20 ticks at half a cell each, so a lead of more than 10 half cells
    // leaves room for an obstacle.
    const SChildRun still = Play(DemoText(""));
    ASSERT_TRUE(a.bRan) << a.sFailure;
    ASSERT_TRUE(b.bRan) << b.sFailure;
    ASSERT_TRUE(still.bRan) << still.sFailure;
    // The replay ends after exactly the number of updates named in the end line.
    EXPECT_EQ(a.result.nTicks, 100);
    EXPECT_EQ(a.result.afUpdateMs.size(), 100u);
    EXPECT_EQ(a.result.sState, b.result.sState);
    EXPECT_EQ(a.result.uHash, b.result.uHash);
    EXPECT_EQ(a.result.uHash, DemoHash(a.result.sState));
    EXPECT_EQ(Field(a.result.sState, "tick"), "100");
    EXPECT_EQ(Field(a.result.sState, "mission"), "Brek Zapmor");
    // The keys reached the game: the hero walked.
    EXPECT_GT(HeroHalfCells(a.result.sState), HeroHalfCells(still.result.sState) + 10);
    EXPECT_NE(a.result.uHash, still.result.uHash);
}

TEST_F(DemoGame, EventsReachTheGameAtTheirTick) {
    const SChildRun still = Play(DemoText(""), 1);
    const SChildRun walk = Play(DemoText("40 down RIGHT\n"), 1);
    ASSERT_TRUE(still.bRan) << still.sFailure;
    ASSERT_TRUE(walk.bRan) << walk.sFailure;
    // The loops below use at(), which throws for a missing tick, so the count is checked first.
    ASSERT_EQ(still.states.size(), 100u);
    ASSERT_EQ(walk.states.size(), 100u);
    for (int t = 1; t <= 40; ++t) EXPECT_EQ(walk.states.at(t), still.states.at(t)) << "tick " << t;
    // The press comes after 40 updates, so the 41st is the first to move the hero.
    EXPECT_EQ(HeroHalfCells(walk.states.at(41)), HeroHalfCells(still.states.at(41)) + 1);
    // Updates 41 to 45 each move the hero by half a cell, so the lead is 5: the walk starts at
    // once and skips no tick.
    EXPECT_EQ(HeroHalfCells(walk.states.at(45)), HeroHalfCells(still.states.at(45)) + 5);
}

// Which poll an event is fed at matters: a key pressed and released in one poll never
// sets its game key; released one poll later it gives one step, and held over tick
// boundaries one step more per tick.
TEST_F(DemoGame, EventsReachTheGameAtTheirPoll) {
    struct SCase {
        const char* szEvents;
        int nSteps;
    };
    // The key must still be down when its poll is over. After that one step is certain, plus one
    // for each tick boundary passed while it is held: from tick 40 to 42 that is 1 + 2 = 3. Where
    // in the tick the press falls makes no difference, as polls 0 and 30 show.
    const SCase cases[] = {
        {"40 0 down RIGHT\n40 0 up RIGHT\n", 0},
        {"40 0 down RIGHT\n40 1 up RIGHT\n", 1},
        {"40 30 down RIGHT\n40 31 up RIGHT\n", 1},
        {"40 0 down RIGHT\n41 0 up RIGHT\n", 2},
        {"40 0 down RIGHT\n42 0 up RIGHT\n", 3},
    };
    const SChildRun still = Play(DemoText("", "end 60\n"));
    ASSERT_TRUE(still.bRan) << still.sFailure;
    for (const SCase& c : cases) {
        const SChildRun run = Play(DemoText(c.szEvents, "end 60\n"));
        ASSERT_TRUE(run.bRan) << run.sFailure;
        // A late event would be fed at another poll than the one named, and the step count would
        // then prove nothing.
        EXPECT_EQ(run.result.nLateEvents, 0) << c.szEvents;
        EXPECT_EQ(HeroHalfCells(run.result.sState), HeroHalfCells(still.result.sState) + c.nSteps)
            << c.szEvents;
    }
}

TEST_F(DemoGame, ARecordingReplaysToTheSameState) {
    // Input arrives through SDL's queue, pushed after chosen ticks.
    SDemoOptions record = Options(DEMO_RECORD);
    // Runs inside the child after each update, because the fork copies the options. What it pushes
    // is picked up in the wait that follows, so a key pushed after update 10 is recorded as tick
    // 10, poll 0.
    record.fnAfterTick = [](int nTick) {
        switch (nTick) {
        case 10: PushKey(SDLK_RIGHT, true); break;
        case 11:
            PushKey(SDLK_RIGHT, true);  // auto-repeat
            PushKey(SDLK_F5, true);     // the level editor must not open
            break;
        case 12: {
            PushKey(SDLK_F5, false);
            SDL_Event motion;
            // SDL_Event is a union and PushEvent takes it whole, so the fields not set below must
            // not hold leftover bytes.
            memset(&motion, 0, sizeof motion);
            motion.type = SDL_MOUSEMOTION;
            motion.motion.x = 5;
            SDL_PushEvent(&motion);
            break;
        }
        case 30: PushKey(SDLK_RIGHT, false); break;
        case 32: PushKey(SDLK_BACKSPACE, true); break;
        case 40: PushKey(SDLK_BACKSPACE, false); break;
        case 45: {
            SDL_Event quit;
            memset(&quit, 0, sizeof quit);
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
            break;
        }
        default: break;
        }
    };
    // Only the mission is given. Events, keys, end tick and hash are filled in by the recording
    // and come back in rec.demo.
    SDemo demo;
    demo.sMission = "Brek Zapmor";
    const SChildRun rec = RunInChild(demo, record);
    ASSERT_TRUE(rec.bRan) << rec.sFailure;

    // The repeated press, both F5 events and the mouse motion are absent: only real changes of
    // keys that matter to the replay are recorded.
    const std::vector<SDemoEvent> expected = {{10, 0, true, SDLK_RIGHT},
                                              {30, 0, false, SDLK_RIGHT},
                                              {32, 0, true, SDLK_BACKSPACE},
                                              {40, 0, false, SDLK_BACKSPACE}};
    EXPECT_TRUE(SameEvents(rec.demo.aEvents, expected)) << EventsText(rec.demo.aEvents);
    // The window closed after update 45; the update of that pass is not kept.
    EXPECT_EQ(rec.result.nTicks, 45);
    EXPECT_EQ(rec.demo.nEndTick, 45);
    EXPECT_EQ(rec.demo.sMission, "Brek Zapmor");
    EXPECT_TRUE(std::equal(g_anKeys, g_anKeys + NUM_GAMEKEYS, rec.demo.anKeys));
    ASSERT_TRUE(rec.demo.bHasHash);
    EXPECT_EQ(rec.demo.uHash, rec.result.uHash);

    // Normal play and the timed mode must agree with the recording and with each other, down to
    // the full state text.
    for (EDemoMode eMode : {DEMO_TIME, DEMO_PLAY}) {
        const SChildRun replay = RunInChild(rec.demo, Options(eMode));
        ASSERT_TRUE(replay.bRan) << replay.sFailure;
        EXPECT_EQ(replay.result.nTicks, 45);
        EXPECT_EQ(replay.result.sState, rec.result.sState);
        EXPECT_EQ(replay.result.uHash, rec.demo.uHash);
    }

    // Without the walk the game ends elsewhere: the hash sees the input.
    SDemo changed = rec.demo;
    // Removes the first two events, the press and release of RIGHT, and leaves the shots. The demo
    // still carries the old hash; the run succeeds all the same, and the comparison is made here.
    changed.aEvents.erase(changed.aEvents.begin(), changed.aEvents.begin() + 2);
    const SChildRun other = RunInChild(changed, Options(DEMO_TIME));
    ASSERT_TRUE(other.bRan) << other.sFailure;
    EXPECT_NE(other.result.uHash, rec.demo.uHash);
}

// A quit can come where a replay cannot follow it: here with the in-game menu open,
// which the quit closes at once. The recording keeps the updates made before the quit,
// and they replay to the same state without waiting for a key.
TEST_F(DemoGame, ARecordingEndedByAQuitInTheMenuReplays) {
    SDemoOptions record = Options(DEMO_RECORD);
    record.fnAfterTick = [](int nTick) {
        if (nTick == 5) PushKey(SDLK_RIGHT, true);
        if (nTick != 10) return;
        PushKey(SDLK_ESCAPE, true);
        // While the menu is open no update ends, so this callback is not called again and the quit
        // has to come from another thread. The delay gives the menu time to open first.
        std::thread([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            PushQuit();
        }).detach();
    };
    SDemo demo;
    demo.sMission = "Brek Zapmor";
    const SChildRun rec = RunInChild(demo, record);
    ASSERT_TRUE(rec.bRan) << rec.sFailure;
    EXPECT_TRUE(rec.result.bStoppedByUser);
    // The end is the last update before the menu. Escape was pushed after it and is not in the
    // events either, so the replay does not open a menu that nothing would close.
    EXPECT_EQ(rec.demo.nEndTick, 10);
    EXPECT_TRUE(SameEvents(rec.demo.aEvents, {{5, 0, true, SDLK_RIGHT}})) << EventsText(rec.demo.aEvents);

    const SChildRun replay = RunInChild(rec.demo, Options(DEMO_TIME));
    ASSERT_TRUE(replay.bRan) << replay.sFailure;
    // -1 means that the replay was not ended by a menu waiting for input.
    EXPECT_EQ(replay.result.nStalledTick, -1);
    EXPECT_FALSE(replay.result.bStoppedByUser);
    EXPECT_EQ(replay.result.nTicks, 10);
    EXPECT_EQ(replay.result.uHash, rec.demo.uHash);
}

// A timed replay runs without a window; a signal still stops it, here before the next
// update.
TEST_F(DemoGame, ASignalStopsATimedReplay) {
    for (int nSignal : {SIGTERM, SIGHUP, SIGINT}) {
        SDemoOptions options = Options(DEMO_TIME);
        options.fnAfterTick = [nSignal](int nTick) {
            // Raised in the child only. A signal that the game did not handle would kill the
            // child, and bRan would be false.
            if (nTick == 20) raise(nSignal);
        };
        const SChildRun run = RunInChild(ParseOrDie(DemoText("")), options);
        ASSERT_TRUE(run.bRan) << "signal " << nSignal << ": " << run.sFailure;
        EXPECT_TRUE(run.result.bStoppedByUser) << nSignal;
        // The signal comes after update 20, and no further update may run before the stop.
        EXPECT_EQ(run.result.nTicks, 20) << nSignal;
    }
}

// A timed run's tick span starts as the first tick ends and stops as the last ends: a
// stall after tick 1 is in it, one after the last tick (as the start-up before tick 1)
// is not.
TEST_F(DemoGame, TheTickSpanRunsFromTheFirstTicksEndToTheLasts) {
    // The same 30 ticks with one pause of 300 ms, placed either inside the tick span or just after
    // it.
    auto Stalled = [](int nStallAfter) {
        SDemoOptions options = Options(DEMO_TIME);
        options.fnAfterTick = [nStallAfter](int nTick) {
            if (nTick == nStallAfter) std::this_thread::sleep_for(std::chrono::milliseconds(300));
        };
        return RunInChild(ParseOrDie(DemoText("", "end 30\n")), options);
    };
    const SChildRun first = Stalled(1), last = Stalled(30);
    ASSERT_TRUE(first.bRan) << first.sFailure;
    ASSERT_TRUE(last.bRan) << last.sFailure;
    EXPECT_GT(last.result.fTickSeconds, 0.0);
    // The pause after tick 1 lengthens the span by about 0.3 seconds. The limit of 0.25 allows 50
    // ms for differences between the two runs.
    EXPECT_GE(first.result.fTickSeconds - last.result.fTickSeconds, 0.25);
    // Here the pause falls between the end of the span and the end of the run, so only the wall
    // time contains it. A sleep may last longer than asked but not shorter, so 0.3 is a firm lower
    // limit.
    EXPECT_GE(last.result.fWallSeconds - last.result.fTickSeconds, 0.3);
}

// A replay passes over the empty polls before its next event; played poll by poll, as it
// was recorded, every tick must end in the same state. The events sit at a tick's first
// and last polls, one past them (late either way), in the in-game menu, and on the keys
// read at every poll (debug overlay, music, health, a cheat).
TEST_F(DemoGame, PassingOverEmptyPollsPlaysTheSameGame) {
    // A tick has polls 0 to 54, so "5 54" is the last in time and "5 55" is one too late. The menu
    // opened at tick 22 goes on polling without an update, which is why polls 100 and 110 of that
    // tick can be reached.
    const SDemo demo = ParseOrDie(DemoText("3 down RIGHT\n5 54 down RCTRL\n5 55 up RCTRL\n"
                                           "6 0 down RCTRL\n6 1 up RCTRL\n8 1 down D\n8 2 up D\n"
                                           "10 27 down H\n10 28 up H\n12 0 down M\n12 1 up M\n"
                                           "14 10 down LSHIFT\n14 11 down BACKSPACE\n14 12 down P\n"
                                           "15 0 up P\n15 0 up BACKSPACE\n15 0 up LSHIFT\n"
                                           "20 0 up RIGHT\n22 0 down ESCAPE\n22 1 up ESCAPE\n"
                                           "22 100 down RETURN\n22 110 up RETURN\n25 70 down LEFT\n"
                                           "30 0 up LEFT\n",
                                           "end 40\n"));
    // The two runs differ only in bEveryPoll, and both write a state for each tick, so a
    // difference shows at the first tick where it arises.
    SDemoOptions every = Options(DEMO_TIME, 1);
    every.bEveryPoll = true;
    const SChildRun polled = RunInChild(demo, every);
    const SChildRun passed = RunInChild(demo, Options(DEMO_TIME, 1));
    ASSERT_TRUE(polled.bRan) << polled.sFailure;
    ASSERT_TRUE(passed.bRan) << passed.sFailure;
    EXPECT_EQ(passed.result.nTicks, 40);
    // Without a late event the equality below would say nothing about how the two ways treat one.
    EXPECT_GT(polled.result.nLateEvents, 0);
    EXPECT_EQ(passed.result.nLateEvents, polled.result.nLateEvents);
    ASSERT_EQ(passed.states.size(), polled.states.size());
    for (const auto& tick : polled.states) EXPECT_EQ(passed.states.at(tick.first), tick.second);
    EXPECT_EQ(passed.result.uHash, polled.result.uHash);
    // Confirms that the reference run really went poll by poll.
    EXPECT_EQ(polled.result.nPassedPolls, 0);
    EXPECT_GT(passed.result.nPassedPolls, 40 * 40) << "most of the 55 polls a tick are passed over";
}

// Coming back from an editor the game forgets the keys held, so a walk that went on
// through F4 and F5 shows that neither reached the game.
TEST_F(DemoGame, EditorKeysInADemoDoNothing) {
    const SChildRun walk = Play(DemoText("3 down RIGHT\n", "end 30\n"));
    const SChildRun editors =
        Play(DemoText("3 down RIGHT\n5 down F5\n6 up F5\n8 down F4\n8 3 up F4\n", "end 30\n"));
    ASSERT_TRUE(walk.bRan) << walk.sFailure;
    ASSERT_TRUE(editors.bRan) << editors.sFailure;
    // An editor that had opened would have held up the replay before its end.
    EXPECT_EQ(editors.result.nTicks, 30);
    EXPECT_EQ(editors.result.uHash, walk.result.uHash);
}

TEST_F(DemoGame, StartsAtTheLevelItNames) {
    std::string sLevel2 = DemoText("", "end 5\n");
    // Exchanges the header's start level in place. The search text must occur in the demo, or
    // replace would throw.
    sLevel2.replace(sLevel2.find("level 1"), 7, "level 2");
    const SChildRun one = Play(DemoText("", "end 5\n"));
    const SChildRun two = Play(sLevel2);
    ASSERT_TRUE(one.bRan) << one.sFailure;
    ASSERT_TRUE(two.bRan) << two.sFailure;
    EXPECT_EQ(Field(one.result.sState, "level"), "1");
    EXPECT_EQ(Field(two.result.sState, "level"), "2");
    // Makes sure that the state has a "things" line before the text is cut there.
    EXPECT_NE(Field(one.result.sState, "things"), "");
    // The level number alone already makes the states differ. Comparing from "things" on shows
    // that another level was really loaded.
    EXPECT_NE(one.result.sState.substr(one.result.sState.find("things")),
              two.result.sState.substr(two.result.sState.find("things")));
}

TEST_F(DemoGame, AMissingMissionOrLevelIsRefused) {
    struct SCase {
        const char* szFrom;
        const char* szTo;
        const char* szMessage;
    };
    const SCase cases[] = {
        {"level 1", "level 99", "not a level 99"},
        {"mission Brek Zapmor", "mission Nowhere", "no mission named \"Nowhere\""},
    };
    for (const SCase& c : cases) {
        std::string s = DemoText("", "end 5\n");
        s.replace(s.find(c.szFrom), strlen(c.szFrom), c.szTo);
        // Both demos are well formed and pass the parser. The refusal comes from the run, once the
        // mission data has been looked up, and the child itself still exits normally.
        const SChildRun run = Play(s);
        EXPECT_FALSE(run.bRan) << c.szTo;
        EXPECT_NE(run.sFailure.find(c.szMessage), std::string::npos) << run.sFailure;
    }
}

TEST_F(DemoGame, FramesAreWrittenAtTheirTicks) {
    SDemoOptions options = Options(DEMO_TIME);
    // Given out of order on purpose: the files come back in the order of their ticks. A tick after
    // the end gives no file and no error.
    options.anFrameTicks = {50, 5, 200};  // 200 is past the end
    options.sFramePrefix = "shot";
    const SChildRun run = RunInChild(ParseOrDie(DemoText("10 down RIGHT\n", "end 60\n")), options);
    ASSERT_TRUE(run.bRan) << run.sFailure;
    EXPECT_EQ(run.result.asFrameFiles, (std::vector<std::string>{"shot-5.bmp", "shot-50.bmp"}));
    const std::string a = ReadFile("shot-5.bmp"), b = ReadFile("shot-50.bmp");
    // 54 bytes are the two BMP headers, 14 + 40, so a larger file has pixels and the fixed offsets
    // read below exist.
    ASSERT_GT(a.size(), 54u);
    ASSERT_GT(b.size(), 54u);
    EXPECT_EQ(a.substr(0, 2), "BM");
    int nWidth = 0, nHeight = 0;
    // The BMP header stores the width at byte 18 and the height at byte 22, four bytes each. They
    // are copied because the text buffer need not be aligned for an int.
    memcpy(&nWidth, a.data() + 18, 4);
    memcpy(&nHeight, a.data() + 22, 4);
    EXPECT_EQ(nWidth, 320);
    EXPECT_EQ(nHeight, 200);
    EXPECT_NE(a, b);  // the hero has walked and the view scrolled
    EXPECT_FALSE(FileExists("shot-200.bmp"));
}

TEST_F(DemoGame, AMenuLeftOpenEndsTheReplayAsStalled) {
    const SChildRun run = Play(DemoText("10 down ESCAPE\n10 1 up ESCAPE\n", "end 50\n"));
    ASSERT_TRUE(run.bRan) << run.sFailure;
    // No event after the one that opened the menu could close it, so the replay gives up instead
    // of waiting. The stall is named by the tick of the menu, while the count includes one more
    // update and is 11.
    EXPECT_EQ(run.result.nStalledTick, 10);
    EXPECT_EQ(run.result.nTicks, 11);
}

// ---- Regression demos ------------------------------------------------------------------

std::vector<std::string> RegressionDemos() {
    std::vector<std::string> out;
    const std::string sDir = std::string(BREK_SOURCE_DIR) + "/tests/demos";
    // A directory that cannot be opened gives an empty list, not a failure. This runs while the
    // tests are being registered, where no test could report one; AreThere covers that case.
    if (DIR* d = opendir(sDir.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string s = e->d_name;
            if (s.size() > 4 && s.compare(s.size() - 4, 4, ".dem") == 0) out.push_back(s);
        }
        closedir(d);
    }
    // readdir returns names in no fixed order, and the tests should come in the same order
    // everywhere.
    std::sort(out.begin(), out.end());
    return out;
}

class RegressionDemo : public ::testing::TestWithParam<std::string> {};

TEST_P(RegressionDemo, EndsInItsStoredState) {
    const std::string sFile = std::string(BREK_SOURCE_DIR) + "/tests/demos/" + GetParam();
    SDemo demo;
    std::string sError;
    ASSERT_TRUE(DemoLoad(sFile.c_str(), demo, sError)) << sError;
    ASSERT_TRUE(demo.bHasHash) << "a regression demo stores the hash it must end with";
    // The demo has been loaded by now; from here on the run reads the linked data and writes its
    // files in a directory of its own.
    ScratchDir dir;
    dir.LinkRepoData();
    const SChildRun run = RunInChild(demo, Options(DEMO_TIME));
    ASSERT_TRUE(run.bRan) << run.sFailure;
    // Checked before the hash, since late events already explain why a state differs.
    EXPECT_EQ(run.result.nLateEvents, 0);
    EXPECT_EQ(run.result.nTicks, demo.nEndTick);
    // Compared as text so that a failure prints the 16 digits in the form the end line needs.
    EXPECT_EQ(DemoHashText(run.result.uHash), DemoHashText(demo.uHash))
        << "The game no longer plays " << GetParam() << " the way it did. If the change is meant, "
        << "replay it (brekzapmor-demo play), check that it still does what its comment says, "
        << "and store the new hash in its end line. It ended in:\n"
        << run.result.sState;
}

INSTANTIATE_TEST_SUITE_P(Demos, RegressionDemo, ::testing::ValuesIn(RegressionDemos()),
                         [](const ::testing::TestParamInfo<std::string>& demo) {
                             // Test names may hold only letters, digits and underscores, so
                             // "finish-campaign-1.dem" becomes finish_campaign_1. Two files that
                             // differ only in such characters would get the same name, which
                             // GoogleTest refuses. The list holds only names longer than four
                             // characters, so the subtraction cannot wrap.
                             std::string s = demo.param.substr(0, demo.param.size() - 4);
                             for (char& c : s)
                                 if (!isalnum((unsigned char)c)) c = '_';
                             return s;
                         });

std::string WithDosLineEnds(const std::string& sText) {
    std::string s;
    // Expects text with plain line feeds; a line that already ends in a carriage return would get
    // a second one.
    for (char c : sText) s += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return s;
}

// A copy of data/ whose text files (mission list, missions, attribute files, macros)
// have DOS line ends; everything else links to the real one.
void MakeCrlfData() {
    const std::string sData = std::string(BREK_SOURCE_DIR) + "/data";
    // Fails if data already exists, so this must be called in a new scratch directory that has no
    // linked data. An ASSERT here ends only this function, not the test that called it.
    ASSERT_EQ(0, mkdir("data", 0755));
    DIR* d = opendir(sData.c_str());
    ASSERT_NE(nullptr, d);
    while (dirent* e = readdir(d)) {
        const std::string s = e->d_name;
        if (s == "." || s == "..") continue;
        const std::string sFrom = sData + "/" + s, sTo = "data/" + s;
        const auto EndsWith = [&s](const char* szTail) {
            const size_t n = strlen(szTail);
            return s.size() > n && s.compare(s.size() - n, n, szTail) == 0;
        };
        if (EndsWith(".txt") || EndsWith(".mission") || EndsWith(".dat")) {
            WriteFile(sTo, WithDosLineEnds(ReadFile(sFrom)));
        } else if (s == "editor") {
            // Made as a real directory because a link would lead to the original macro file. Only
            // macros.txt is put into it.
            ASSERT_EQ(0, mkdir(sTo.c_str(), 0755));
            WriteFile(sTo + "/macros.txt", WithDosLineEnds(ReadFile(sFrom + "/macros.txt")));
        } else {
            ASSERT_EQ(0, symlink(sFrom.c_str(), sTo.c_str())) << sTo;
        }
    }
    closedir(d);
}

TEST(RegressionDemos, AMissionTreeWithDosLineEndsPlaysTheSame) {
    ScratchDir dir;
    MakeCrlfData();
    // Shows that the copy really has DOS line ends; with plain ones the replays below would pass
    // without testing anything.
    ASSERT_NE(std::string::npos, ReadFile("data/blocks.dat").find("\r\n"));
    for (const char* szDemo : {"finish-campaign-1.dem", "finish-training-2.dem"}) {
        SCOPED_TRACE(szDemo);
        const std::string sFile = std::string(BREK_SOURCE_DIR) + "/tests/demos/" + szDemo;
        SDemo demo;
        std::string sError;
        ASSERT_TRUE(DemoLoad(sFile.c_str(), demo, sError)) << sError;
        const SChildRun run = RunInChild(demo, Options(DEMO_TIME));
        ASSERT_TRUE(run.bRan) << run.sFailure;
        EXPECT_EQ(run.result.nTicks, demo.nEndTick);
        // The stored hash comes from a run on the normal data, so equality means that no carriage
        // return got into the game's state.
        EXPECT_EQ(DemoHashText(run.result.uHash), DemoHashText(demo.uHash)) << run.result.sState;
    }
}

// ---- Frames ----------------------------------------------------------------------------

// A training walk that opens the in-game menu and saves: the level title band, the menu
// over the view and the view put back after it, and the message laid over the view.
const char kMenuFramesDemo[] =
    "brekzapmor-demo 1\n"
    "mission Training\n"
    "level 1\n"
    "seed 1\n"
    "key Action UP\nkey Left LEFT\nkey Right RIGHT\nkey Jump RCTRL\nkey Shoot BACKSPACE\n"
    "events\n"
    "10 down RIGHT\n30 up RIGHT\n"
    "40 0 down ESCAPE\n40 1 up ESCAPE\n40 100 down DOWN\n40 110 up DOWN\n"
    "40 200 down RETURN\n40 210 up RETURN\n"
    "44 down RIGHT\n44 3 down RCTRL\n44 8 up RCTRL\n70 up RIGHT\n"
    "end 80\n";

// Every frame of the replay as the frame option writes it, folded into one hash: that of
// the frames' own hashes, a line each.
std::string FramesHash(const SChildRun& run, int nTicks) {
    // Hashing hashes keeps the text short, 17 characters a frame, and the order of the frames
    // still matters.
    std::string sHashes;
    for (int t = 1; t <= nTicks; ++t) {
        const std::string sFile = "f-" + std::to_string(t) + ".bmp";
        // A missing frame counts as empty text: the size check names its file, and the loop goes
        // on to report any others.
        const std::string sFrame = FileExists(sFile) ? ReadFile(sFile) : std::string();
        EXPECT_GT(sFrame.size(), 54u) << sFile;
        sHashes += DemoHashText(DemoHash(sFrame)) + "\n";
    }
    EXPECT_EQ(run.result.asFrameFiles.size(), (size_t)nTicks);
    return DemoHashText(DemoHash(sHashes));
}

// The demos' end states say what the game did, these what it showed: every frame of
// these replays, pixel for pixel. The training levels keep still while the campaign
// is reworked.
TEST(RegressionFrames, EveryFrameIsDrawnAsItWas) {
    struct SCase {
        const char* szDemo;   // a file in tests/demos, or null for kMenuFramesDemo
        const char* szHash;
    };
    const SCase cases[] = {
        {nullptr, "99ff7e8e321adc10"},
        {"finish-training-1.dem", "d222e8112b576e44"},
        {"finish-training-2.dem", "e029f65f56f47c9f"},
        {"finish-training-3.dem", "a49d46ecfbc4a57d"},
        {"finish-training-4.dem", "aedbfcb5fa1a3bc6"},
        {"finish-training-5.dem", "b21c86f1a95126bf"},
        {"finish-training-6.dem", "5f6053be01a9a948"},
        {"finish-training-7.dem", "9e04ffd2ac55d8bd"},
        {"finish-training-8.dem", "b3d0684358d8ca01"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.szDemo ? c.szDemo : "the menu demo");
        SDemo demo;
        if (c.szDemo) {
            std::string sError;
            const std::string sFile = std::string(BREK_SOURCE_DIR) + "/tests/demos/" + c.szDemo;
            ASSERT_TRUE(DemoLoad(sFile.c_str(), demo, sError)) << sError;
        } else {
            demo = ParseOrDie(kMenuFramesDemo);
        }
        // A new directory for each case, so that a frame left by an earlier, longer replay cannot
        // stand in for one this replay failed to write.
        ScratchDir dir;
        dir.LinkRepoData();
        SDemoOptions options = Options(DEMO_TIME);
        // Asks for each tick from 1 to the end. With the prefix "f" the files are named f-1.bmp,
        // f-2.bmp and so on, the names FramesHash looks for.
        for (int t = 1; t <= demo.nEndTick; ++t) options.anFrameTicks.push_back(t);
        options.sFramePrefix = "f";
        const SChildRun run = RunInChild(demo, options);
        ASSERT_TRUE(run.bRan) << run.sFailure;
        // A replay that stopped early would lack frames, so it ends here with the tick counts and
        // not with a puzzling hash.
        ASSERT_EQ(run.result.nTicks, demo.nEndTick);
        EXPECT_EQ(FramesHash(run, demo.nEndTick), c.szHash)
            << "A frame is drawn differently. If that is meant, look at the frames "
            << "(brekzapmor-demo time DEMO --frames 1,2,...) and store the new hash.";
    }
}

TEST(RegressionDemos, AreThere) {
    // The stored-state tests are made from whatever files the folder holds, so a demo that
    // disappears takes its test with it and nothing fails. Naming some of them here makes that
    // visible.
    const std::vector<std::string> demos = RegressionDemos();
    for (const char* sz : {"walk.dem", "jump.dem", "fall.dem", "shoot.dem", "climb.dem", "tour.dem"})
        EXPECT_NE(std::find(demos.begin(), demos.end(), sz), demos.end()) << sz;
}

}  // namespace
