// A high-score file read, a new score entered against it, and the table written back.
#include "fuzz.h"
#include "hiscores.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    brekfuzz::EnterScratch();
    brekfuzz::WriteFile("fz.dat", pData, nSize);
    LoadHighScores("fz.dat");
    for (int nScore : {1, 45000, 2147483647, -5})
        if (IsNewHighScore(nScore)) AddHighScore("fuzz", nScore);
    SScore entry;
    unsigned int uSum = 0;
    for (int i = -1; i <= 10; ++i) {
        GetHighScore(i, entry);
        uSum += (unsigned)entry.score + (unsigned char)entry.name[0];
    }
    SaveHighScores("fz-out.dat");
    return uSum == 0xFFFFFFFFu;
}
