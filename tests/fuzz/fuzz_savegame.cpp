// A saved game restored into a running game of the first mission, then some ticks of
// the world update played from where it put the hero.
#include "fuzz.h"
#include "game.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    brekfuzz::StartPlaying();
    brekfuzz::WriteFile(g_szSaveGameFile, pData, nSize);
    brekfuzz::StartFirstLevel();
    if (LoadGame()) brekfuzz::PlayTicks(24);
    brekfuzz::EndPlay();
    return 0;
}
