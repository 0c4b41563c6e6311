// A level file loaded as the first level of the first mission, its things spawned, and
// some ticks of the world update played with the hero running, jumping and shooting.
#include <cstdlib>

#include "fuzz.h"
#include "mission.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    static bool bSetUp = false;
    if (!bSetUp) {
        bSetUp = true;
        brekfuzz::StartPlaying();
        if (!g_pCurMission || !g_pCurMission->GetLevel(0)) abort();
        g_pCurMission->GetLevel(0)->SetFilename("fuzz.lvl");
        // Loading the backdrop again for every input only slows the search.
        g_pCurMission->GetLevel(0)->SetBackground("");
    }
    brekfuzz::WriteFile("data/fuzz.lvl", pData, nSize);
    brekfuzz::StartFirstLevel();
    brekfuzz::PlayTicks(24);
    brekfuzz::EndPlay();
    return 0;
}
