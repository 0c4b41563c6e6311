// A mission list, a mission file and an attribute file, separated by \x01: the list is
// read, every mission it names, their sprite sets and attribute files; the list usually
// names data/fz.mission (the second part), whose sets usually name data/fz.dat (the third).
#include "fuzz.h"
#include "mission.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    brekfuzz::EnterScratch();
    brekfuzz::WriteFile("fzlist.txt", brekfuzz::Part(pData, nSize, 0));
    brekfuzz::WriteFile("data/fz.mission", brekfuzz::Part(pData, nSize, 1));
    brekfuzz::WriteFile("data/fz.dat", brekfuzz::Part(pData, nSize, 2));
    if (LoadMissions("fzlist.txt") == 0) {
        unsigned int uSum = 0;
        for (CMission* pMission : g_apMissions) {
            pMission->LoadSprites();
            for (int i = 0; i < pMission->NumLevels(); ++i) {
                const CLevel* pLevel = pMission->GetLevel(i);
                if (pLevel->GetFilename()) uSum += (unsigned char)pLevel->GetFilename()[0];
            }
            for (int s = 0; s < MAX_SPRITE_SETS; ++s)
                if (const CSpriteData* pSet = pMission->GetSpriteData(s))
                    for (int n = 0; n < SPRITES_PER_SET; ++n) uSum += (unsigned)pSet->m_anType[n];
        }
        if (uSum == 0xFFFFFFFFu) KillMissionSystem();   // keeps the reads from going away
    }
    KillMissionSystem();
    return 0;
}
