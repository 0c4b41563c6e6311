// The log files, their backup rotation and the diagnostic lines.
#include <gtest/gtest.h>

#include <ctime>
#include <regex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <string>
#include <vector>

#include "sys_error.h"
#include "sys_log.h"
#include "testutil.h"

namespace {

using brektest::FileExists;
using brektest::ReadFile;
using brektest::SplitLines;
using brektest::WriteFile;

const char kBorder[] = "+------------------------------------------------------------------+";
// Body skips this many lines, so it has to match the header that log creation writes.
const int kHeaderLines = 5;  // border, title, border, two empty lines

// The text written after the header box.
std::string Body(const std::string& file)
{
    std::string all = ReadFile(file);
    size_t pos = 0;
    // Each round moves pos just past one line feed. A file with fewer than five lines ends with
    // npos and gives an empty body, the same as a log that holds only its header.
    for (int i = 0; i < kHeaderLines && pos != std::string::npos; ++i) {
        pos = all.find('\n', pos);
        if (pos != std::string::npos)
            ++pos;
    }
    return pos == std::string::npos ? std::string() : all.substr(pos);
}

// Must stay the first test: only a fresh process has never had a log.
TEST(LogBeforeInit, WritesAreDropped)
{
    brektest::ScratchDir dir;
    Log("lost %d\n", 1);
    // 1 is the mask the system log gets once it is open, so this addresses it directly before it
    // exists.
    Log(1UL, "lost too\n");
    // A diagnostic takes two calls: this one records the source position, and the next one writes
    // the message with it.
    _SetFileAndLine("src/game", 1);
    _SYS_Error("lost error\n");
    EXPECT_FALSE(FileExists("BrekZapmor.log"));
    EXPECT_FALSE(FileExists("game.log"));
}

TEST(LogHeader, BoxThenWritesAppendedAndFlushed)
{
    brektest::ScratchDir dir;
    // Times taken on both sides of InitLog bracket the moment that goes into the title.
    const time_t before = time(nullptr);
    InitLog();
    const time_t after = time(nullptr);
    Log("BrekStartup(): Initializing keys ..\n");
    // Log without a mask and Log with SysLog() end up in the same file.
    Log(SysLog(), "vxiDone() ok\n");

    // No close needed: every write is already on disk.
    const std::string all = ReadFile("BrekZapmor.log");
    const std::vector<std::string> lines = SplitLines(all);
    // Five header lines and the two messages make seven.
    ASSERT_EQ(7u, lines.size()) << all;
    EXPECT_EQ(kBorder, lines[0]);
    EXPECT_EQ(kBorder, lines[2]);
    EXPECT_EQ("", lines[3]);
    EXPECT_EQ("", lines[4]);
    EXPECT_EQ("BrekStartup(): Initializing keys ..", lines[5]);
    EXPECT_EQ("vxiDone() ok", lines[6]);
    EXPECT_EQ(0u, all.find(std::string(kBorder) + "\n"));
    // The title is padded to the width of the border, so the box closes properly.
    EXPECT_EQ(lines[0].size(), lines[1].size());
    EXPECT_EQ('\n', all.back());

    // The title line carries the creation time; accept either side of a second boundary.
    bool matched = false;
    for (time_t t : {before, after}) {
        struct tm tmv;
        localtime_r(&t, &tmv);
        char want[128];
        snprintf(want, sizeof want, "|          System log file for %02d/%02d/%04d  %02d:%02d:%02d                |",
                 tmv.tm_mon + 1, tmv.tm_mday, tmv.tm_year + 1900, tmv.tm_hour, tmv.tm_min, tmv.tm_sec);
        matched = matched || lines[1] == want;
    }
    EXPECT_TRUE(matched) << lines[1];
    // The system log is the first one opened and so has the lowest bit as its mask.
    EXPECT_EQ(1UL, SysLog());
}

TEST(LogRotation, BackupsShiftByPresentFiles)
{
    // Which files exist before start-up, and what each backup holds afterwards
    // ("" = absent). Each file's content is its own name.
    struct Case {
        const char* name;
        std::vector<std::string> present;
        std::vector<std::string> wantOld;  // .old0 ... .old4
    };
    // Files move up only as far as the first free name. With log, old0, old2 and old3 present,
    // old0 moves into the free old1 and the log into old0, while old2 and old3 stay. Only when all
    // five backups exist is the oldest, old4, lost.
    const Case cases[] = {
        {"all five backups",
         {"log", "old0", "old1", "old2", "old3", "old4"},
         {"log", "old0", "old1", "old2", "old3"}},
        {"gap after the log", {"log", "old2"}, {"log", "", "old2", "", ""}},
        {"gap stops the shift", {"log", "old0", "old2", "old3"}, {"log", "old0", "old2", "old3", ""}},
        {"only the log", {"log"}, {"log", "", "", "", ""}},
        {"none present", {}, {"", "", "", "", ""}},
        {"backups without a log stay", {"old0", "old1"}, {"old0", "old1", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew in each round, so no file from one case is left for the next.
        brektest::ScratchDir dir;
        for (const std::string& p : c.present)
            WriteFile(p == "log" ? "BrekZapmor.log" : "BrekZapmor." + p, p);
        InitLog();
        for (int i = 0; i < 5; ++i) {
            const std::string name = "BrekZapmor.old" + std::to_string(i);
            SCOPED_TRACE(name);
            // An empty entry can stand for "absent" because no file here is ever written empty.
            if (c.wantOld[i].empty())
                EXPECT_FALSE(FileExists(name));
            else
                EXPECT_EQ(c.wantOld[i], ReadFile(name));
        }
        EXPECT_FALSE(FileExists("BrekZapmor.old5"));
        EXPECT_EQ(kBorder, SplitLines(ReadFile("BrekZapmor.log")).at(0));
        EXPECT_EQ("", Body("BrekZapmor.log"));
    }
}

TEST(LogRotation, KeepsTheLastSixRuns)
{
    brektest::ScratchDir dir;
    // Each InitLog call rotates as a fresh start of the program would, so eight runs fit in one
    // process.
    for (int run = 1; run <= 8; ++run) {
        InitLog();
        Log("run %d\n", run);
    }
    EXPECT_EQ("run 8\n", Body("BrekZapmor.log"));
    // Eight runs leave run 7 in old0 down to run 3 in old4. Runs 1 and 2 have been pushed out.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ("run " + std::to_string(7 - i) + "\n", Body("BrekZapmor.old" + std::to_string(i)));
    EXPECT_FALSE(FileExists("BrekZapmor.old5"));
}

TEST(LogRotation, ALogThatCannotBeMovedAsideIsAddedTo)
{
    // Full folders under every backup name: no generation can move, so neither can the log.
    brektest::ScratchDir dir;
    for (int i = 0; i < 5; ++i) {
        const std::string backup = "BrekZapmor.old" + std::to_string(i);
        ASSERT_EQ(0, mkdir(backup.c_str(), 0755));
        // The file inside is what makes the folder an obstacle: an empty folder could be removed
        // or replaced, but one with content cannot.
        WriteFile(backup + "/keep", "x");
    }
    WriteFile("BrekZapmor.log", "last run\n");
    InitLog();
    Log("this run\n");
    const std::string all = ReadFile("BrekZapmor.log");
    // The earlier text comes first and the new header follows directly, so the log was opened for
    // appending and nothing was lost.
    EXPECT_EQ(0u, all.find("last run\n" + std::string(kBorder) + "\n")) << all;
    EXPECT_NE(std::string::npos, all.find("this run\n"));
}

TEST(LogFiles, ErrorsGoToStandardErrorWhenTheLogCannotBeOpened)
{
    brektest::ScratchDir dir;
    // No descriptor left to open: fails for root too.
    rlimit old;
    ASSERT_EQ(0, getrlimit(RLIMIT_NOFILE, &old));
    rlimit none = old;
    // Only the soft limit goes down. The hard limit stays, so the process may raise it again
    // without special rights. Descriptors that are already open keep working.
    none.rlim_cur = 0;
    // Capturing has to start before the limit is lowered, since it needs a descriptor of its own.
    testing::internal::CaptureStderr();
    ASSERT_EQ(0, setrlimit(RLIMIT_NOFILE, &none));
    InitLog();
    // The limit is restored before the captured text is fetched, because reading it back opens a
    // file.
    ASSERT_EQ(0, setrlimit(RLIMIT_NOFILE, &old));
    Log("plain lines stay out of the way\n");
    _SetFileAndLine("src/game", 5);
    _SYS_Debug("so do debug lines\n");
    _SYS_Warning("a warning\n");
    _SYS_Error("an error");
    const std::string err = testing::internal::GetCapturedStderr();
    // The first line is the report of the failed open itself. The plain and debug lines are
    // dropped, while the warning and the error come through, the latter with a line feed added.
    EXPECT_EQ("[Error] src/sys_log line 210: Could not ceate log file!\n"
              "[Warning] src/game line 5: a warning\n"
              "[Error] src/game line 5: an error\n",
              err);
    EXPECT_FALSE(FileExists("BrekZapmor.log"));

    // Once a log is open again, errors go there.
    testing::internal::CaptureStderr();
    InitLog();
    _SYS_Error("logged\n");
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    EXPECT_EQ("[Error] src/game line 5: logged\n", Body("BrekZapmor.log"));

    // A log that takes no more (a full disk) sends them there too.
    testing::internal::CaptureStderr();
    {
        // The limit equals the log's present size, so not one more byte fits. It applies only
        // within this block, which ends before the captured text is read.
        brektest::FileSizeLimit full(ReadFile("BrekZapmor.log").size());
        _SYS_Error("disk full\n");
    }
    EXPECT_EQ("[Error] src/game line 5: disk full\n", testing::internal::GetCapturedStderr());
}

TEST(LogFiles, MasksAddressOneLogEach)
{
    brektest::ScratchDir dir;
    InitLog();
    // Each further log gets the next bit: 2 for the second and 4 for the third.
    const unsigned long second = CreateLog("second.log", "Second");
    // Without a file name the log goes to game.log.
    const unsigned long third = CreateLog(nullptr, "Game");
    EXPECT_EQ(2UL, second);
    EXPECT_EQ(4UL, third);
    ASSERT_TRUE(FileExists("game.log"));
    EXPECT_NE(std::string::npos, SplitLines(ReadFile("game.log")).at(1).find("|          Game log file for "));

    Log("sys\n");
    Log(second, "to second\n");
    Log(third, "to game\n");
    Log(second | third, "to nobody\n");  // masks are not combined
    Log(1UL << 20, "no such log\n");
    // A null format is ignored with or without a mask; the bodies checked below hold nothing from
    // these two calls.
    Log(nullptr);
    Log(second, nullptr);
    EXPECT_EQ("sys\n", Body("BrekZapmor.log"));
    EXPECT_EQ("to second\n", Body("second.log"));
    EXPECT_EQ("to game\n", Body("game.log"));

    // A nameless log rotates under its default name.
    CreateLog(nullptr, "Game");
    EXPECT_EQ("to game\n", Body("game.old0"));
    EXPECT_EQ("", Body("game.log"));
}

TEST(LogFiles, KillAndDisposeStopAllWrites)
{
    brektest::ScratchDir dir;
    InitLog();
    const unsigned long other = CreateLog("other.log", "Other");
    Log("kept\n");
    // Closes every log, not only the system log: writes to the other mask are dropped as well.
    KillLog();
    Log("dropped\n");
    Log(other, "dropped\n");
    _SetFileAndLine("src/game", 2);
    _SYS_Warning("dropped\n");
    EXPECT_EQ("kept\n", Body("BrekZapmor.log"));
    EXPECT_EQ("", Body("other.log"));

    // Logging can be started again after KillLog. This rotates the earlier files away, so the
    // bodies checked below hold only what follows.
    InitLog();
    const unsigned long again = CreateLog("other.log", "Other");
    Log(again, "before dispose\n");
    // Disposing this one log silences the system log too, as the empty body at the end shows. Code
    // that disposes a log must not count on later system messages being kept.
    DisposeLog(again);
    Log(again, "after dispose\n");
    Log("after dispose\n");
    EXPECT_EQ("before dispose\n", Body("other.log"));
    EXPECT_EQ("", Body("BrekZapmor.log"));
}

TEST(LogFiles, LimitOfThirtyTwo)
{
    brektest::ScratchDir dir;
    InitLog();
    // The system log already holds bit 0, so these 31 make 32 in all, and log i has bit i as its
    // mask.
    for (int i = 1; i < 32; ++i) {
        char name[32];
        snprintf(name, sizeof name, "l%02d.log", i);
        EXPECT_EQ(1UL << i, CreateLog(name, "Extra")) << name;
    }
    // The refusal is printed on standard output as well as written to the system log, so both are
    // checked.
    testing::internal::CaptureStdout();
    const unsigned long over = CreateLog("l32.log", "Extra");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ("CreateLog: Log limit reached (32)\n", out);
    EXPECT_FALSE(FileExists("l32.log"));
    // Whatever CreateLog returned for the refused log must not match an open one, or this line
    // would turn up in its file.
    Log(over, "must go nowhere\n");
    EXPECT_EQ("[Error] src/sys_log line 84: CreateLog: Log limit reached (32)\n", Body("BrekZapmor.log"));
    // The 32 that are open still work.
    Log(1UL << 31, "last\n");
    EXPECT_EQ("last\n", Body("l31.log"));
}

TEST(LogFiles, UnwritableFileOpensNothing)
{
    brektest::ScratchDir dir;
    InitLog();
    // The folder "missing" does not exist, and creating a log does not make it.
    const unsigned long bad = CreateLog("missing/dir.log", "Bad");
    EXPECT_FALSE(FileExists("missing"));
    Log(bad, "nowhere\n");
    // The system log is open, so the report goes there and not to standard error. The line sent to
    // the failed log is not in it.
    EXPECT_EQ("[Error] src/sys_log line 210: Could not ceate log file!\n", Body("BrekZapmor.log"));
    // The failed attempt does not use up a slot: the next log gets the next mask.
    EXPECT_EQ(2UL, CreateLog("good.log", "Good"));
}

TEST(LogFiles, LongFileNameIsCutSafely)
{
    brektest::ScratchDir dir;
    InitLog();
    const std::string longName = "a_very_long_log_file_name_for_testing_cuts.log";
    // 31 characters of the name are kept. That cuts this one inside "testing" and loses the .log
    // ending with it.
    const std::string cut = longName.substr(0, 31);
    const unsigned long mask = CreateLog(longName.c_str(), "Long");
    ASSERT_NE(0UL, mask);
    EXPECT_TRUE(FileExists(cut));
    EXPECT_FALSE(FileExists(longName));
    Log(mask, "first\n");
    EXPECT_EQ("first\n", Body(cut));

    // Its backups are built from the same cut name.
    const unsigned long again = CreateLog(longName.c_str(), "Long");
    Log(again, "second\n");
    // The cut name has no extension to replace, so .old0 is added at its end, whereas game.log
    // becomes game.old0.
    EXPECT_EQ("first\n", Body(cut + ".old0"));
    EXPECT_EQ("second\n", Body(cut));
}

TEST(LogDiagnostics, PrefixShowsSourceAndLine)
{
    struct Case {
        const char* file;
        int line;
        // All three diagnostic functions share this signature, so the table can name the one to
        // call.
        void (*fn)(const char*, ...);
        const char* want;
    };
    // The path is shortened to start at its last folder named exactly src, and the extension is
    // dropped. So /home/me/src/old/src/ed_lvled.cpp becomes src/ed_lvled, while mysrc does not
    // count and leaves /opt/mysrc/menu. The dot in v1.2 is not taken for an extension.
    const Case cases[] = {
        {"/work/main/src/game.cpp", 357, _SYS_Debug, "[Debug] src/game line 357: game_startup()\n"},
        {"/work/main/src/sdl/vxsound.cpp", 42, _SYS_Warning, "[Warning] src/sdl/vxsound line 42: game_startup()\n"},
        {"src/sys_log", 84, _SYS_Error, "[Error] src/sys_log line 84: game_startup()\n"},
        {"src/level.cpp", 0, _SYS_Debug, "[Debug] src/level line 0: game_startup()\n"},
        {"/home/me/src/old/src/ed_lvled.cpp", 7, _SYS_Error, "[Error] src/ed_lvled line 7: game_startup()\n"},
        {"/opt/v1.2/src/menu.cpp", 5, _SYS_Debug, "[Debug] src/menu line 5: game_startup()\n"},
        {"/opt/mysrc/menu.cpp", 5, _SYS_Debug, "[Debug] /opt/mysrc/menu line 5: game_startup()\n"},
        {"menu", 9, _SYS_Warning, "[Warning] menu line 9: game_startup()\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        brektest::ScratchDir dir;
        InitLog();
        _SetFileAndLine(c.file, c.line);
        c.fn("game_startup()\n");
        EXPECT_EQ(c.want, Body("BrekZapmor.log"));
    }

    brektest::ScratchDir dir;
    InitLog();
    // The macro and __LINE__ have to share a source line, or errLine would differ from the number
    // in the log.
    SYS_ERROR("bad value %d in %s\n", 17, "level1.lvl"); const int errLine = __LINE__;
    const std::string got = Body("BrekZapmor.log");
    // The path depends on how the compiler was given this file, so it is captured and not
    // compared. The line number is captured to be checked against errLine.
    const std::regex form(R"(\[Error\] (\S+) line (\d+): bad value 17 in level1\.lvl\n)");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(got, m, form)) << got;
    EXPECT_EQ(std::string::npos, m[1].str().find(".cpp"));
    EXPECT_EQ(std::to_string(errLine), m[2].str());

    _SetFileAndLine("src/game", 3);
    _SYS_Debug(nullptr);
    // The file still equals what was read before, so a null format writes not even the prefix.
    EXPECT_EQ(got, Body("BrekZapmor.log"));
}

TEST(LogDiagnostics, AMessageWithoutItsLineFeedStillEndsItsLine)
{
    brektest::ScratchDir dir;
    InitLog();
    _SetFileAndLine("src/main", 96);
    _SYS_Error("BrekStartup() failed.");
    // Even an empty message writes its prefix and ends the line, so the plain text after it starts
    // on a line of its own.
    _SYS_Debug("%s", "");
    Log("next\n");
    EXPECT_EQ("[Error] src/main line 96: BrekStartup() failed.\n[Debug] src/main line 96: \nnext\n",
              Body("BrekZapmor.log"));
}

TEST(LogDiagnostics, LongMessagesAreCut)
{
    brektest::ScratchDir dir;
    InitLog();
    const std::string big(5000, 'm');
    // 5001 characters come down to 1023: 1022 of the text and a line feed put at the end in place
    // of the one cut off.
    Log("%s\n", big.c_str());
    std::string body = Body("BrekZapmor.log");
    EXPECT_EQ(std::string(1022, 'm') + "\n", body) << "a cut line keeps its line feed";

    // Starting the log again moves the previous message into a backup, so the body holds only the
    // next one.
    InitLog();
    _SetFileAndLine("/work/main/src/game.cpp", 1);
    _SYS_Debug("%s\n", big.c_str());
    body = Body("BrekZapmor.log");
    const std::string prefix = "[Debug] src/game line 1: ";
    // The prefix counts towards the same 1023. It takes 25 characters here, which leaves 997 for
    // the message before the line feed.
    ASSERT_EQ(1023u, body.size());
    EXPECT_EQ(prefix + std::string(1022 - prefix.size(), 'm') + "\n", body);

    // A source path longer than any sensible one is cut, not overrun.
    InitLog();
    // The long part comes before the src folder, so shortening removes it and the prefix comes out
    // whole even though the path exceeds 3000 characters.
    const std::string longPath = "/" + std::string(3000, 'p') + "/src/x.cpp";
    _SetFileAndLine(longPath.c_str(), 2);
    _SYS_Warning("after long path\n");
    body = Body("BrekZapmor.log");
    EXPECT_EQ("[Warning] src/x line 2: after long path\n", body);
    // Without a src folder there is nothing to shorten by, so this name itself has to be cut.
    const std::string plainLong = std::string(3000, 'q') + ".cpp";
    _SetFileAndLine(plainLong.c_str(), 3);
    _SYS_Warning("x\n");
    body = Body("BrekZapmor.log");
    EXPECT_EQ(0u, body.find("[Warning] src/x line 2: after long path\n[Warning] qqq"));
    // The first line is exactly 40 characters with its line feed, and the second may be at most
    // one full message of 1023. How much of the name survives is left open.
    EXPECT_LE(body.size(), 40u + 1023u);
}

}  // namespace
