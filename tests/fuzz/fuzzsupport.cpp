/*
 * Sets up and drives the game for the harnesses in two layers. Set-up is nested: StartPlaying
 * calls StartGame, which calls EnterScratch, and a static flag in each makes later calls return at
 * once, so a harness may call the one it needs for every input. Per input the order is
 * StartFirstLevel, PlayTicks, EndPlay, all working on the game's globals. A failed set-up step or
 * file write mostly aborts, so it cannot pass for a clean run.
 */
#include "fuzz.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "bullet.h"
#include "game.h"
#include "inventory.h"
#include "level.h"
#include "main.h"
#include "sys_log.h"
#include "thing.h"

namespace brekfuzz {

namespace {

std::string s_sScratch;

// A run that ends normally leaves nothing behind; a crash leaves the folder for a look.
void RemoveScratch() {
    if (s_sScratch.empty() || chdir("/") != 0) return;
    // rm deletes the links under data/ without following them, so the game's own files stay.
    const std::string sCommand = "rm -rf '" + s_sScratch + "'";
    if (system(sCommand.c_str()) != 0) fprintf(stderr, "could not remove %s\n", s_sScratch.c_str());
}

}  // namespace

void EnterScratch() {
    static bool bDone = false;
    if (bDone) return;
    bDone = true;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    char szDir[] = "/tmp/brekfuzz.XXXXXX";
    if (!mkdtemp(szDir) || chdir(szDir) != 0) abort();
    s_sScratch = szDir;
    atexit(RemoveScratch);
    mkdir("data", 0755);
    const std::string sData = std::string(BREK_SOURCE_DIR) + "/data";
    if (DIR* d = opendir(sData.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string s = e->d_name;
            if (s == "." || s == "..") continue;
            // Writing through a link changes the real file, so a harness needs file names that the
            // game's data does not use.
            if (symlink((sData + "/" + s).c_str(), ("data/" + s).c_str()) != 0) abort();
        }
        closedir(d);
    }
}

void StartGame() {
    static bool bStarted = false;
    if (bStarted) return;
    bStarted = true;
    // Exit handlers run in reverse order: entering the scratch folder first means BrekCleanup
    // still finds it before RemoveScratch deletes it.
    EnterScratch();
    if (BrekStartup(false, false) != 0) abort();
    // Shut down as the game does, so that what is left at exit is a leak of the game's.
    atexit(BrekCleanup);
    // Millions of runs would fill the disk with the log.
    KillLog();
}

void StartPlaying() {
    static bool bDone = false;
    if (bDone) return;
    bDone = true;
    StartGame();
    PerGameSetup();
}

void StartFirstLevel() {
    g_nLevel = 0;
    g_nScore = 0;
    g_nFirepower = 1;
    g_bGameRunning = true;
    PerLevelSetup();
}

void PlayTicks(int nTicks) {
    for (int t = 0; t < nTicks && g_bGameRunning && g_pLevel; ++t) {
        // Right is held for ticks 0-19 of each 32, neither for 20-23, left for 24-31; a run of 24
        // ticks therefore never turns left.
        key_right = t % 32 < 20;
        key_left = t % 32 >= 24;
        key_jump = t % 8 == 0;
        key_shoot = t % 5 == 0;
        key_action = t % 11 == 0;
        GameHeartBeat();
    }
}

void EndPlay() {
    key_action = key_left = key_right = key_jump = key_shoot = 0;
    DeleteAllThings();
    DeleteAllBullets();
    InvEmpty();
}

void WriteFile(const std::string& sName, const uint8_t* pData, size_t nSize) {
    FILE* f = fopen(sName.c_str(), "wb");
    if (!f) abort();
    // An empty input leaves an empty file and pData is not read.
    if (nSize && fwrite(pData, 1, nSize, f) != nSize) abort();
    fclose(f);
}

void WriteFile(const std::string& sName, const std::string& sText) {
    WriteFile(sName, (const uint8_t*)sText.data(), sText.size());
}

std::string Part(const uint8_t* pData, size_t nSize, int nIndex, char cSeparator) {
    const std::string s((const char*)pData, nSize);
    size_t nStart = 0;
    for (int i = 0; i < nIndex; ++i) {
        const size_t n = s.find(cSeparator, nStart);
        // Too few separators give an empty part: index 2 of "a\x01b" finds no second one.
        if (n == std::string::npos) return "";
        nStart = n + 1;
    }
    const size_t nEnd = s.find(cSeparator, nStart);
    return s.substr(nStart, nEnd == std::string::npos ? std::string::npos : nEnd - nStart);
}

}  // namespace brekfuzz
