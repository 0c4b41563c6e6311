// The whole program from the command line to exit, each run in a child process so that
// it starts with fresh globals and ends with a real exit status.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "game.h"
#include "graph.h"
#include "main.h"
#include "testutil.h"
#include "vxinput.h"
#include "vxtime.h"

namespace {

struct SKeyAt {
    unsigned ms;
    SDLKey key;
    bool down;
};

std::vector<SKeyAt> g_keys;
size_t g_nNextKey = 0;
bool g_bScreenNoted = false;

// Notes the screen the program opened, the first time the menus ask for input.
void NoteScreen() {
    if (g_bScreenNoted || !pVisMain) return;
    g_bScreenNoted = true;
    char buf[64];
    snprintf(buf, sizeof buf, "%d %d %d", pVisMain->width, pVisMain->height,
             pVisMain->bFullscreen ? 1 : 0);
    brektest::WriteFile("screen.txt", buf);
}

int ScriptSource(SDL_Event* e) {
    NoteScreen();
    if (g_nNextKey >= g_keys.size() || g_keys[g_nNextKey].ms > vxTimeGetTicks()) return 0;
    const SKeyAt& k = g_keys[g_nNextKey++];
    SDL_memset(e, 0, sizeof *e);
    e->type = k.down ? SDL_KEYDOWN : SDL_KEYUP;
    e->key.keysym.sym = k.key;
    return 1;
}

SDLMod NoMods() { return KMOD_NONE; }

struct SRun {
    int status = -1;        // exit status, or -1 when the child did not exit normally
    std::string out;        // what the program wrote to standard output
    std::string log;
    unsigned endMs = 0;     // virtual time when BrekMain returned
    std::string screen;     // "width height fullscreen"
};

// Runs BrekMain(args) in a child in the current directory with the given keys.
SRun RunProgram(const std::vector<std::string>& args, const std::vector<SKeyAt>& keys) {
    fflush(stdout);
    fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(30);   // a menu that never closes must not hang the suite
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        const int fd = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) dup2(fd, 1);
        std::vector<char*> argv;
        std::string prog = "brekzapmor";
        argv.push_back(&prog[0]);
        std::vector<std::string> copies = args;
        for (std::string& a : copies) argv.push_back(&a[0]);
        argv.push_back(nullptr);

        g_keys = keys;
        g_nNextKey = 0;
        vxTimeUseVirtualClock(0);
        vxiSetEventSource(ScriptSource, NoMods);
        const int ret = BrekMain((int)argv.size() - 1, argv.data());
        char buf[32];
        snprintf(buf, sizeof buf, "%u", vxTimeGetTicks());
        brektest::WriteFile("end_ms.txt", buf);
        fflush(stdout);
        exit(ret);   // static objects go down as after a real main
    }
    SRun run;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    run.out = brektest::ReadFile("stdout.txt");
    run.log = brektest::ReadFile("BrekZapmor.log");
    run.screen = brektest::ReadFile("screen.txt");
    const std::string end = brektest::ReadFile("end_ms.txt");
    run.endMs = end.empty() ? 0 : (unsigned)strtoul(end.c_str(), nullptr, 10);
    unlink("screen.txt");
    unlink("end_ms.txt");
    return run;
}

std::vector<SKeyAt> Press(SDLKey key, unsigned down, unsigned up) {
    return {{down, key, true}, {up, key, false}};
}

std::vector<SKeyAt> Join(std::initializer_list<std::vector<SKeyAt>> parts) {
    std::vector<SKeyAt> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

const std::vector<SKeyAt> kQuit = Press(SDLK_ESCAPE, 100, 150);

const char kHelp[] =
    "---------------------------------------------------------\n"
    " Command-line options:\n"
    "   -f    Fullscreen mode\n"
    "   -640  640x480 mode\n"
    "---------------------------------------------------------\n";

// Where each text appears, in order; npos for the first one missing.
size_t FindInOrder(const std::string& text, const std::vector<std::string>& parts, size_t from = 0) {
    for (const std::string& p : parts) {
        const size_t at = text.find(p, from);
        if (at == std::string::npos) {
            ADD_FAILURE() << "missing, or out of order: " << p;
            return std::string::npos;
        }
        from = at + p.size();
    }
    return from;
}

void WriteMinimalData(int nMissions = 1) {
    mkdir("data", 0755);
    std::string list;
    for (int i = 0; i < nMissions; ++i) {
        const std::string file = "m" + std::to_string(i) + ".txt";
        list += file + "\n";
        brektest::WriteFile("data/" + file, "Mission " + std::to_string(i) +
                                                "\nA short test mission.\n~\nlevel.lvl,bg.tga,a,b\n~\n~\n");
    }
    brektest::WriteFile("data/missions.txt", list);
}

TEST(Startup, FailedStartExitsWith255AndKeepsTheConfiguration) {
    struct SCase {
        const char* name;
        const char* missionList;   // null: no file
        const char* loaderLine;
    } cases[] = {
        {"no mission list", nullptr, "ERROR: LoadMissions(data/missions.txt): Unable to open file.\n"},
        {"empty mission list", "x\n\n",
         "ERROR: LoadMissions(data/missions.txt): No valid missions loaded from file.\n"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        brektest::ScratchDir dir;
        if (c.missionList) {
            mkdir("data", 0755);
            brektest::WriteFile("data/missions.txt", c.missionList);
        }
        const std::string cfg = "KeyAction=100\nKeyLeft=101\n";
        brektest::WriteFile("brekzapmor.cfg", cfg);

        const SRun run = RunProgram({}, kQuit);
        EXPECT_EQ(run.status, 255);
        EXPECT_EQ(run.out.compare(0, sizeof kHelp - 1, kHelp), 0) << run.out;
        FindInOrder(run.log, {"\n================[ Starting Application Init ]===============\n",
                              "BrekStartup(): Initializing graphics system ...\n", c.loaderLine,
                              "[Error] src/main line ", ": BrekStartup() failed.\n"});
        EXPECT_EQ(run.log.find("missions(s) found"), std::string::npos);
        EXPECT_EQ(run.log.find("Application Kill"), std::string::npos) << "no clean-up after a failed start";
        EXPECT_EQ(brektest::ReadFile("brekzapmor.cfg"), cfg);
        EXPECT_FALSE(brektest::FileExists("hiscores.dat"));
    }
}

TEST(Startup, NormalRunLogsEveryStepAndWritesItsFiles) {
    brektest::ScratchDir dir;
    WriteMinimalData(2);
    const SRun run = RunProgram({"-x"}, kQuit);
    ASSERT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(run.out.find("Command-line options"), std::string::npos);

    FindInOrder(run.log, {"\n================[ Starting Application Init ]===============\n",
                          "BrekStartup(): Initializing graphics system ...\n",
                          "BrekStartup(): 2 missions(s) found.\n",
                          "BrekStartup(): Initializing keys ..\n",
                          "================[ Application Init Complete ]===============\n\n"});

    const std::vector<std::string> okLines = {
        "KillMainMenu() ok\n",        "KillMissionSystem() ok\n", "KillCredits() ok\n",
        "SaveHighScores() ok\n",      "GameFinalCleanup() ok\n",  "vxiDone() ok\n",
        "vxSoundDone() ok\n",         "vxDEL(g_pImgMain) ok\n",   "GraphDone() ok\n",
        "vxTimeDone() ok\n",          "g_Settings.Save(CONFIG_FILE) ok\n",
    };
    const std::string killStart = "\n================[ Starting Application Kill ]===============\n";
    const std::string killEnd = "================[ Application Kill Complete ]===============\n\n";
    const size_t start = run.log.find(killStart);
    ASSERT_NE(start, std::string::npos);
    const size_t end = run.log.find(killEnd, start);
    ASSERT_NE(end, std::string::npos);

    // Between the banners: the ok lines in order, and nothing but diagnostics besides.
    std::vector<std::string> between = brektest::SplitLines(
        run.log.substr(start + killStart.size(), end - start - killStart.size()));
    std::vector<std::string> oks;
    for (const std::string& line : between) {
        if (line.rfind("[Debug]", 0) == 0 || line.empty()) continue;
        oks.push_back(line + "\n");
    }
    EXPECT_EQ(oks, okLines);

    // After it, the exit line of main and the static menus going down.
    for (const std::string& line : brektest::SplitLines(run.log.substr(end + killEnd.size()))) {
        if (!line.empty()) {
            EXPECT_EQ(line.rfind("[Debug]", 0), 0u) << line;
        }
    }
    EXPECT_NE(run.log.find("[Debug] src/main line ", end), std::string::npos);

    const std::string cfg = brektest::ReadFile("brekzapmor.cfg");
    for (const char* kv : {"KeyAction=273\n", "KeyLeft=276\n", "KeyRight=275\n", "KeyJump=305\n",
                           "KeyShoot=8\n"})
        EXPECT_NE(cfg.find(kv), std::string::npos) << kv << " in\n" << cfg;
    EXPECT_EQ(brektest::ReadFile("hiscores.dat").rfind("5\nqorvin58\n40000\n", 0), 0u);
}

TEST(Startup, HandMadeFilesWithoutLineEndsOrWithoutAnEndStillStart) {
    brektest::ScratchDir dir;
    WriteMinimalData(1);
    // A one-line mission list without its line feed, and files that never end.
    brektest::WriteFile("data/missions.txt", "m0.txt");
    ASSERT_EQ(0, symlink("/dev/zero", "brekzapmor.cfg"));
    ASSERT_EQ(0, symlink("/dev/zero", "hiscores.dat"));
    const SRun run = RunProgram({"-x"}, kQuit);
    ASSERT_EQ(run.status, 0) << run.log;
    EXPECT_NE(run.log.find("BrekStartup(): 1 missions(s) found.\n"), std::string::npos) << run.log;
    for (const char* szFile : {"brekzapmor.cfg", "hiscores.dat"})
        EXPECT_NE(run.log.find(std::string(szFile) + ": stopped reading after 1048576 bytes"),
                  std::string::npos) << szFile << "\n" << run.log;
}

TEST(Startup, SavesThatFailAtExitAreLoggedAsFailedAndKeepTheOldFiles) {
    brektest::ScratchDir dir;
    WriteMinimalData(2);
    // Both would be rewritten by a save: the defaults added, the stray line dropped.
    const std::string cfg = "KeyLeft=97\n";
    const std::string scores = "1\nme\n100\nstray\n";
    brektest::WriteFile("brekzapmor.cfg", cfg);
    brektest::WriteFile("hiscores.dat", scores);
    // Full folders where the temporary files would go: the saves fail, even for root.
    for (const char* szBlock : {"brekzapmor.cfg.tmp", "hiscores.dat.tmp"}) {
        ASSERT_EQ(0, mkdir(szBlock, 0755));
        brektest::WriteFile(std::string(szBlock) + "/keep", "x");
    }
    const SRun run = RunProgram({"-x"}, kQuit);
    EXPECT_EQ(run.status, 0);
    FindInOrder(run.log, {"\n================[ Starting Application Kill ]===============\n",
                          "[Error] src/hiscores line ", "hiscores.dat", "SaveHighScores() failed\n",
                          "[Error] src/settings line ", "brekzapmor.cfg",
                          "g_Settings.Save(CONFIG_FILE) failed\n",
                          "================[ Application Kill Complete ]===============\n\n"});
    EXPECT_EQ(run.log.find("SaveHighScores() ok"), std::string::npos);
    EXPECT_EQ(run.log.find("g_Settings.Save(CONFIG_FILE) ok"), std::string::npos);
    EXPECT_EQ(brektest::ReadFile("brekzapmor.cfg"), cfg);
    EXPECT_EQ(brektest::ReadFile("hiscores.dat"), scores);
}

TEST(Startup, CommandLineSwitchesArePrefixMatches) {
    struct SCase {
        std::vector<std::string> args;
        bool help;
        const char* screen;
    } cases[] = {
        {{}, true, "320 200 0"},
        {{"-640", "-f"}, false, "640 480 1"},
        {{"-f", "-640"}, false, "640 480 1"},
        {{"-x"}, false, "320 200 0"},
        {{"-fullscreen"}, false, "320 200 1"},
        {{"-6400"}, false, "640 480 0"},
        {{"-64", "f", "--f", "640"}, false, "320 200 0"},
        {{"-f", "-f", "-x", "-640"}, false, "640 480 1"},
    };
    brektest::ScratchDir dir;
    WriteMinimalData();
    for (const SCase& c : cases) {
        std::string name;
        for (const std::string& a : c.args) name += a + " ";
        SCOPED_TRACE("args: " + name);
        const SRun run = RunProgram(c.args, kQuit);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out == kHelp, c.help) << run.out;
        EXPECT_EQ(run.screen, c.screen);
    }
}

// Rows without an action show the menu again; only Quit and Escape end the program.
TEST(Startup, MainMenuRowsAndWhenTheProgramEnds) {
    const auto down = [](int n, unsigned from) {
        std::vector<SKeyAt> keys;
        for (int i = 0; i < n; ++i) {
            auto p = Press(SDLK_DOWN, from + 60 * i, from + 60 * i + 30);
            keys.insert(keys.end(), p.begin(), p.end());
        }
        return keys;
    };
    const std::vector<SKeyAt> enter = Press(SDLK_RETURN, 700, 750);
    const std::vector<SKeyAt> laterQuit = Press(SDLK_ESCAPE, 1500, 1600);
    struct SCase {
        const char* name;
        std::vector<SKeyAt> keys;
        unsigned endMs;
    } cases[] = {
        {"escape", kQuit, 150},
        {"up wraps to quit", Join({Press(SDLK_UP, 100, 130), enter}), 750},
        {"end is quit", Join({Press(SDLK_END, 100, 130), enter}), 750},
        {"restore game", Join({down(2, 100), enter, laterQuit}), 1600},
        {"ordering info", Join({down(3, 100), enter, laterQuit}), 1600},
        {"(not!)", Join({down(4, 100), enter, laterQuit}), 1600},
        {"instructions, then OK",
         Join({down(5, 100), enter, Press(SDLK_RETURN, 1000, 1050), laterQuit}), 1600},
        {"high scores, then OK",
         Join({down(7, 100), enter, Press(SDLK_RETURN, 1000, 1050), laterQuit}), 1600},
        {"credits, then escape",
         Join({down(8, 100), enter, Press(SDLK_ESCAPE, 1000, 1050), laterQuit}), 1600},
        {"mission menu, then escape",
         Join({down(1, 100), enter, Press(SDLK_ESCAPE, 1000, 1050), laterQuit}), 1600},
    };
    brektest::ScratchDir dir;
    WriteMinimalData(2);
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SRun run = RunProgram({"-x"}, c.keys);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.endMs, c.endMs);
        EXPECT_NE(run.log.find("[ Application Kill Complete ]"), std::string::npos);
    }
}

// ---- Signals from outside ----------------------------------------------------------------

unsigned g_nReadyMs = 0;
bool g_bReadyNoted = false;
unsigned g_nFirstPollMs = 0;
bool g_bGaveOne = false;

// The script on the real clock, counted from the menu's first poll, one event a poll so
// that a slow start never puts a press and its release into the same poll. Once it is
// played and the ready time has passed, notes where the program is, for the parent to
// send its signal.
int RealTimeSource(SDL_Event* e) {
    if (!g_nFirstPollMs) g_nFirstPollMs = vxTimeGetTicks() + 1;
    const unsigned nMs = vxTimeGetTicks() + 1 - g_nFirstPollMs;
    if (g_nNextKey >= g_keys.size() && !g_bReadyNoted && nMs >= g_nReadyMs) {
        g_bReadyNoted = true;
        char buf[64];
        snprintf(buf, sizeof buf, "%d %d", g_bGameRunning ? 1 : 0, g_iFlags);
        // Renamed into place whole, so the parent never reads a file not yet written.
        brektest::WriteFile("ready.tmp", buf);
        rename("ready.tmp", "ready.txt");
    }
    if (g_bGaveOne || g_nNextKey >= g_keys.size() || g_keys[g_nNextKey].ms > nMs) {
        g_bGaveOne = false;
        return 0;
    }
    const SKeyAt& k = g_keys[g_nNextKey++];
    SDL_memset(e, 0, sizeof *e);
    e->type = k.down ? SDL_KEYDOWN : SDL_KEYUP;
    e->key.keysym.sym = k.key;
    g_bGaveOne = true;
    return 1;
}

struct SSignalRun {
    std::string where;          // "game running, input flags" when the signal went
    int status = -1;            // exit status, -1 when the child did not exit by itself
    double shutDownSeconds = -1.0;  // from the signal to the last shut-down line
    double exitSeconds = -1.0;      // from the signal to the exit
    std::string log;
};

const char kKillComplete[] = "================[ Application Kill Complete ]===============\n\n";

// Starts the program in a child on the real clock with the keys, waits until it is
// ready, sends the signal and times the way out.
SSignalRun SignalProgram(const std::vector<SKeyAt>& keys, unsigned readyMs, int nSignal) {
    fflush(stdout);
    fflush(stderr);
    unlink("ready.txt");
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(30);
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        const int fd = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) dup2(fd, 1);
        g_keys = keys;
        g_nNextKey = 0;
        g_nReadyMs = readyMs;
        vxiSetEventSource(RealTimeSource, NoMods);
        std::string prog = "brekzapmor", arg = "-x";
        char* argv[] = {&prog[0], &arg[0], nullptr};
        const int ret = BrekMain(2, argv);
        fflush(stdout);
        exit(ret);
    }
    SSignalRun run;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point tGiveUp = Clock::now() + std::chrono::seconds(20);
    while (!brektest::FileExists("ready.txt") && Clock::now() < tGiveUp) usleep(5000);
    run.where = brektest::ReadFile("ready.txt");
    const Clock::time_point tSent = Clock::now();
    kill(pid, nSignal);
    int status = 0;
    pid_t done = 0;
    const auto Since = [&] { return std::chrono::duration<double>(Clock::now() - tSent).count(); };
    while ((done = waitpid(pid, &status, WNOHANG)) == 0 && Since() < 20.0) {
        if (run.shutDownSeconds < 0 && brektest::ReadFile("BrekZapmor.log").find(kKillComplete) != std::string::npos)
            run.shutDownSeconds = Since();
        usleep(2000);
    }
    run.exitSeconds = Since();
    if (run.shutDownSeconds < 0) run.shutDownSeconds = run.exitSeconds;
    if (done == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    } else if (done == pid && WIFEXITED(status)) {
        run.status = WEXITSTATUS(status);
    }
    run.log = brektest::ReadFile("BrekZapmor.log");
    return run;
}

// The leak check of a sanitizer build runs after the program is done and takes its time,
// and everything in such a build runs a few times slower.
#if defined(__SANITIZE_ADDRESS__)
const double kExitSeconds = 10.0;
const double kShutDownSeconds = 3.0;
#else
const double kExitSeconds = 1.0;
const double kShutDownSeconds = 1.0;
#endif

// SIGINT, SIGTERM and SIGHUP end the program wherever it is through the normal
// shut-down, within a second, with the settings and the high scores written.
TEST(Startup, SignalsEndTheProgramFromEveryLoop) {
    const std::vector<SKeyAt> startGame = Press(SDLK_RETURN, 300, 350);
    const std::vector<SKeyAt> levelEditor = Join({startGame, Press(SDLK_F5, 1200, 1250)});
    struct SCase {
        const char* name;
        std::vector<SKeyAt> keys;
        unsigned readyMs;
        int signal;
        const char* logged;
        const char* where;   // game running, input flags
    } const cases[] = {
        {"main menu, SIGTERM", {}, 300, SIGTERM, "Quit requested (SIGTERM)", "0 14"},
        {"main menu, SIGHUP", {}, 300, SIGHUP, "Quit requested (SIGHUP)", "0 14"},
        {"main menu, SIGINT", {}, 300, SIGINT, "Quit requested (SIGINT)", "0 14"},
        {"game, SIGTERM", startGame, 1000, SIGTERM, "Quit requested (SIGTERM)", "1 14"},
        {"game, SIGHUP", startGame, 1000, SIGHUP, "Quit requested (SIGHUP)", "1 14"},
        {"level editor, SIGTERM", levelEditor, 1800, SIGTERM, "Quit requested (SIGTERM)", "1 15"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        brektest::ScratchDir dir;
        dir.LinkRepoData();
        SSignalRun run = SignalProgram(c.keys, c.readyMs, c.signal);
        // A machine busy with other tests can stall any one run for a second, and now and
        // then two in a row; a way out that is really slow is slow on every try.
        for (int nTry = 2; nTry <= 3 && run.status == 0 &&
                           (run.shutDownSeconds >= kShutDownSeconds || run.exitSeconds >= kExitSeconds);
             ++nTry) {
            printf("%s: slow way out (%.2f s, exit %.2f s); try %d\n", c.name, run.shutDownSeconds,
                   run.exitSeconds, nTry);
            run = SignalProgram(c.keys, c.readyMs, c.signal);
        }
        EXPECT_EQ(run.where, c.where);
        EXPECT_EQ(run.status, 0) << run.log;
        EXPECT_LT(run.shutDownSeconds, kShutDownSeconds);
        EXPECT_LT(run.exitSeconds, kExitSeconds) << "shut down after " << run.shutDownSeconds << " s";
        FindInOrder(run.log, {c.logged,
                              "\n================[ Starting Application Kill ]===============\n",
                              "SaveHighScores() ok\n", "g_Settings.Save(CONFIG_FILE) ok\n",
                              kKillComplete});
        EXPECT_NE(brektest::ReadFile("brekzapmor.cfg").find("KeyLeft=276\n"), std::string::npos);
        EXPECT_EQ(brektest::ReadFile("hiscores.dat").rfind("5\nqorvin58\n40000\n", 0), 0u);
    }
}

}  // namespace
