// brekzapmor-demo: records a game's input to a demo file, plays it back in a window or
// times it headless, and ends by printing the state the game ended in and its hash.
//
//   brekzapmor-demo record FILE [--mission NAME] [--level N] [options]
//   brekzapmor-demo play FILE [options]
//   brekzapmor-demo time FILE [options]
//   brekzapmor-demo soak --ticks N [--seed S] [--rss-every N]
//            plays every mission's levels headless with random input and level skips
//            for N ticks, and prints the memory in use at the start, as it goes and
//            at the end
//   options: --frames T1,T2,...   write the screen after those ticks as BMP files
//            --state-every N      print the state every N ticks
//
// Exit status: 0; 1 when a replay does not end as the demo did (or a quit stopped it
// before its end); 2 for a wrong command line or a damaged demo; -1 when the game could
// not start.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "demo.h"
#include "game.h"
#include "graph.h"
#include "main.h"
#include "mission.h"
#include "paths.h"

namespace {

void Usage() {
    fprintf(stderr,
            "usage: brekzapmor-demo record FILE [--mission NAME] [--level N] [options]\n"
            "       brekzapmor-demo play FILE [options]\n"
            "       brekzapmor-demo time FILE [options]\n"
            "       brekzapmor-demo soak --ticks N [--seed S] [--rss-every N]\n"
            "options: --frames T1,T2,...  write the screen after those ticks as BMP files\n"
            "         --state-every N     print the game state every N ticks\n");
}

bool ParsePositive(const char* sz, int& n) {
    if (!sz || !*sz) return false;
    char* pEnd = nullptr;
    const long v = strtol(sz, &pEnd, 10);
    if (*pEnd != 0 || v < 1 || v > 1000000000L) return false;
    n = (int)v;
    return true;
}

bool ParseTickList(const char* sz, std::vector<int>& an) {
    std::string s = sz ? sz : "";
    if (s.empty()) return false;
    size_t nPos = 0;
    for (;;) {
        const size_t nComma = s.find(',', nPos);
        const std::string sPart = s.substr(nPos, nComma == std::string::npos ? std::string::npos : nComma - nPos);
        int n = 0;
        if (!ParsePositive(sPart.c_str(), n)) return false;
        an.push_back(n);
        if (nComma == std::string::npos) return true;
        nPos = nComma + 1;
    }
}

// "tests/demos/walk.dem" gives "walk": frames land in the current directory.
std::string FramePrefix(const std::string& sFile) {
    std::string s = sFile;
    const size_t nSlash = s.find_last_of('/');
    if (nSlash != std::string::npos) s = s.substr(nSlash + 1);
    const size_t nDot = s.find_last_of('.');
    if (nDot != std::string::npos && nDot > 0) s = s.substr(0, nDot);
    return s.empty() ? "frame" : s;
}

// Presents a second a bare flip reaches on this window: the rate no game loop that
// shows every tick can beat, measured in the same run as the timed demo.
double PresentsPerSecond() {
    if (!pVisMain || !pVisMain->pSurface) return 0.0;
    typedef std::chrono::steady_clock Clock;
    const int nFlips = 2000;
    const Clock::time_point t0 = Clock::now();
    for (int i = 0; i < nFlips; ++i) vxgFlip(pVisMain, nullptr);
    const double fSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
    return fSeconds > 0.0 ? nFlips / fSeconds : 0.0;
}

// Resident memory of this process in kB, from /proc.
long ResidentKb() {
    long nPages = 0, nResident = 0;
    FILE* f = fopen("/proc/self/statm", "r");
    if (!f) return -1;
    const bool bRead = fscanf(f, "%ld %ld", &nPages, &nResident) == 2;
    fclose(f);
    return bRead ? nResident * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

// Every mission in turn from its first level, over and over, until the ticks are
// played. Fails (status 1) when a level was never reached.
int Soak(int argc, char** argv) {
    int nTicks = 0, nSeed = 1, nRssEvery = 0;
    for (int i = 2; i < argc; ++i) {
        const std::string sArg = argv[i];
        const char* szValue = i + 1 < argc ? argv[i + 1] : nullptr;
        if (sArg == "--ticks" && ParsePositive(szValue, nTicks)) ++i;
        else if (sArg == "--seed" && ParsePositive(szValue, nSeed)) ++i;
        else if (sArg == "--rss-every" && ParsePositive(szValue, nRssEvery)) ++i;
        else {
            fprintf(stderr, "brekzapmor-demo: wrong or incomplete option \"%s\"\n", argv[i]);
            Usage();
            return 2;
        }
    }
    if (nTicks < 1) {
        Usage();
        return 2;
    }
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (BrekStartup(false, false) != 0) {
        fprintf(stderr, "brekzapmor-demo: the game could not start (see BrekZapmor.log)\n");
        return -1;
    }
    printf("rss start %ld kB\n", ResidentKb());
    fflush(stdout);

    // Which levels of which mission were played; sized once, so nothing grows per tick.
    std::vector<std::vector<bool>> aabPlayed;
    for (const CMission* pMission : g_apMissions)
        aabPlayed.push_back(std::vector<bool>((size_t)pMission->NumLevels(), false));
    size_t nMission = 0;
    long long nDone = 0;
    int nGames = 0;
    bool bStopped = false;
    SDemoOptions options;
    options.eMode = DEMO_SOAK;
    options.fnAfterTick = [&](int) {
        std::vector<bool>& abPlayed = aabPlayed[nMission];
        if (g_nLevel >= 0 && g_nLevel < (int)abPlayed.size()) abPlayed[(size_t)g_nLevel] = true;
        ++nDone;
        if (nRssEvery > 0 && nDone % nRssEvery == 0) {
            printf("tick %lld rss %ld kB\n", nDone, ResidentKb());
            fflush(stdout);
        }
    };
    while (nDone < nTicks && !g_apMissions.empty()) {
        SDemo demo;
        const CMission* pMission = g_apMissions[nMission];
        demo.sMission = pMission->GetName() ? pMission->GetName() : "";
        demo.nLevel = 1;
        demo.uSeed = (unsigned int)(nSeed + nGames);
        memcpy(demo.anKeys, g_anKeys, sizeof demo.anKeys);
        demo.nEndTick = (int)(nTicks - nDone);
        options.uSoakSeed = (unsigned int)nSeed * 2654435761u + (unsigned int)nGames;
        SDemoResult result;
        std::string sError;
        if (pMission->NumLevels() > 0 && !DemoRunGame(demo, options, result, sError)) {
            fprintf(stderr, "brekzapmor-demo: %s\n", sError.c_str());
            BrekCleanup();
            return 1;
        }
        if (pMission->NumLevels() > 0 && result.nTicks < 1) {
            fprintf(stderr, "brekzapmor-demo: mission %s ended before its first tick\n",
                    demo.sMission.c_str());
            BrekCleanup();
            return 1;
        }
        ++nGames;
        nMission = (nMission + 1) % g_apMissions.size();
        if (result.bStoppedByUser) {
            bStopped = true;
            break;
        }
    }
    if (bStopped) {
        // A soak cut short proves nothing about the levels it did not reach.
        BrekCleanup();
        printf("ticks %lld\n", nDone);
        printf("stopped by a quit request\n");
        return 1;
    }
    int nLevels = 0, nPlayed = 0;
    for (const std::vector<bool>& abPlayed : aabPlayed)
        for (bool b : abPlayed) nLevels++, nPlayed += b ? 1 : 0;
    BrekCleanup();
    printf("ticks %lld\n", nDone);
    printf("games %d\n", nGames);
    printf("levels played %d of %d\n", nPlayed, nLevels);
    printf("rss end %ld kB\n", ResidentKb());
    return nPlayed == nLevels ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    M_InitPaths(argc > 0 ? argv[0] : nullptr);
    if (argc >= 2 && strcmp(argv[1], "soak") == 0) return Soak(argc, argv);
    if (argc < 3) {
        Usage();
        return 2;
    }
    const std::string sMode = argv[1];
    const char* szFile = argv[2];
    SDemoOptions options;
    if (sMode == "record") options.eMode = DEMO_RECORD;
    else if (sMode == "play") options.eMode = DEMO_PLAY;
    else if (sMode == "time") options.eMode = DEMO_TIME;
    else {
        Usage();
        return 2;
    }

    SDemo demo;
    for (int i = 3; i < argc; ++i) {
        const std::string sArg = argv[i];
        const char* szValue = i + 1 < argc ? argv[i + 1] : nullptr;
        if (sArg == "--frames" && szValue && ParseTickList(szValue, options.anFrameTicks)) {
            ++i;
        } else if (sArg == "--state-every" && szValue && ParsePositive(szValue, options.nStateEvery)) {
            ++i;
        } else if (options.eMode == DEMO_RECORD && sArg == "--mission" && szValue && *szValue) {
            demo.sMission = szValue;
            ++i;
        } else if (options.eMode == DEMO_RECORD && sArg == "--level" && szValue &&
                   ParsePositive(szValue, demo.nLevel)) {
            ++i;
        } else {
            fprintf(stderr, "brekzapmor-demo: wrong or incomplete option \"%s\"\n", argv[i]);
            Usage();
            return 2;
        }
    }
    options.sFramePrefix = FramePrefix(szFile);

    if (options.eMode == DEMO_RECORD) {
        // Find out now, not after the game, that the file cannot be written.
        const bool bExisted = access(szFile, F_OK) == 0;
        FILE* f = fopen(szFile, "ab");
        if (!f) {
            perror(szFile);
            return 2;
        }
        fclose(f);
        if (!bExisted) remove(szFile);
    } else {
        std::string sError;
        if (!DemoLoad(szFile, demo, sError)) {
            fprintf(stderr, "%s: %s\n", szFile, sError.c_str());
            return 2;
        }
    }
    if (options.eMode == DEMO_TIME) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    if (BrekStartup(false, false) != 0) {
        fprintf(stderr, "brekzapmor-demo: the game could not start (see BrekZapmor.log)\n");
        return -1;
    }
    SDemoResult result;
    std::string sError;
    // The floor is taken before and after the game and the two averaged per present, so
    // a machine that speeds up or slows down during the run tilts the share less.
    const double fPresentsBefore = options.eMode == DEMO_TIME ? PresentsPerSecond() : 0.0;
    const bool bRan = DemoRunGame(demo, options, result, sError);
    const double fPresentsAfter = bRan && options.eMode == DEMO_TIME ? PresentsPerSecond() : 0.0;
    const double fPresents = fPresentsBefore > 0.0 && fPresentsAfter > 0.0
                                 ? 2.0 / (1.0 / fPresentsBefore + 1.0 / fPresentsAfter)
                                 : 0.0;
    BrekCleanup();
    if (!bRan) {
        fprintf(stderr, "%s: %s\n", szFile, sError.c_str());
        return 2;
    }

    int nStatus = 0;
    if (options.eMode == DEMO_RECORD) {
        if (!DemoSave(szFile, demo)) {
            fprintf(stderr, "%s: the demo could not be written\n", szFile);
            nStatus = 1;
        } else {
            printf("recorded %d ticks and %d events to %s\n", result.nTicks, (int)demo.aEvents.size(),
                   szFile);
        }
    } else {
        if (options.eMode == DEMO_TIME) {
            const SDemoFigures f = DemoFigures(result.afUpdateMs);
            printf("ticks %d\n", result.nTicks);
            printf("wall seconds %.3f\n", result.fWallSeconds);
            // The ticks alone: start-up before the first tick is loading, not playing.
            printf("seconds of ticks 2-%d %.3f\n", result.nTicks, result.fTickSeconds);
            const double fTicks = result.fTickSeconds > 0.0 ? (result.nTicks - 1) / result.fTickSeconds : 0.0;
            printf("ticks per second %.1f\n", fTicks);
            printf("present-only floor per second %.1f (before %.1f, after %.1f)\n", fPresents,
                   fPresentsBefore, fPresentsAfter);
            printf("ticks per second / floor %.1f %%\n", fPresents > 0.0 ? 100.0 * fTicks / fPresents : 0.0);
            printf("update ms mean %.4f median %.4f max %.4f\n", f.fMeanMs, f.fMedianMs, f.fMaxMs);
            printf("empty polls passed over %lld\n", result.nPassedPolls);
        }
        if (result.nLateEvents > 0)
            fprintf(stderr, "%s: %d events named a poll their tick does not have; they came at the "
                            "next poll\n", szFile, result.nLateEvents);
        if (result.nStalledTick >= 0) {
            fprintf(stderr, "%s: at tick %d the game waited for a key the demo does not give "
                            "(a menu left open?)\n", szFile, result.nStalledTick);
            nStatus = 1;
        } else if (result.bStoppedByUser) {
            // Not played to its end, so not checked: that is no success.
            fprintf(stderr, "%s: stopped at tick %d by a quit request\n", szFile, result.nTicks);
            nStatus = 1;
        } else if (result.nTicks != demo.nEndTick) {
            fprintf(stderr, "%s: the game ended at tick %d, the demo at tick %d\n", szFile,
                    result.nTicks, demo.nEndTick);
            nStatus = 1;
        } else if (demo.bHasHash && demo.uHash != result.uHash) {
            fprintf(stderr, "%s: the state hash differs: the demo has %s, the replay gave %s\n", szFile,
                    DemoHashText(demo.uHash).c_str(), DemoHashText(result.uHash).c_str());
            nStatus = 1;
        }
    }
    for (const std::string& sFrame : result.asFrameFiles) printf("frame %s\n", sFrame.c_str());
    fputs(result.sState.c_str(), stdout);
    printf("hash %s\n", DemoHashText(result.uHash).c_str());
    return nStatus;
}
