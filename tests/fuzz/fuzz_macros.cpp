// The level editor's macro file read, then every macro stamped into the editor's level
// near each corner and in its middle.
#include <cstdio>
#include <sys/stat.h>

#include "ed_lvled.h"
#include "ed_macros.h"
#include "fuzz.h"
#include "level.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    static bool bSetUp = false;
    if (!bSetUp) {
        bSetUp = true;
        brekfuzz::StartGame();
        remove("data/editor");      // a folder of our own instead of the link to the real one
        mkdir("data/editor", 0755);
        // The reader lists what it read on standard output.
        if (!freopen("/dev/null", "w", stdout)) abort();
        InitLevelSystem();
        LVLED_Init(0);      // the first level of the first mission, as F5 opens it
    }
    brekfuzz::WriteFile("data/editor/macros.txt", pData, nSize);
    LoadMacros();
    const int anAt[][2] = {{0, 0}, {LEVEL_WIDTH - 1, 0}, {0, LEVEL_HEIGHT - 1},
                           {LEVEL_WIDTH - 1, LEVEL_HEIGHT - 1}, {LEVEL_WIDTH / 2, LEVEL_HEIGHT / 2}};
    for (const auto& at : anAt)
        for (int k = 0; k < MACRO_KEYS; ++k) PlaceMacro(at[0], at[1], k);
    DeleteMacros();
    return 0;
}
