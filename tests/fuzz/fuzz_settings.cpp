// A configuration file read as start-up reads it, the key bindings taken from it, their
// names looked up as the key screen shows them, and the file written back.
#include "fuzz.h"
#include "keys.h"
#include "settings.h"
#include "vxinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    brekfuzz::EnterScratch();
    brekfuzz::WriteFile("fz.cfg", pData, nSize);
    static const int anDefaults[NUM_GAMEKEYS] = {273, 276, 275, 305, 8};
    for (int i = 0; i < NUM_GAMEKEYS; ++i) g_anKeys[i] = anDefaults[i];
    g_Settings.Load("fz.cfg");
    InitialiseGameKeySystem();
    unsigned int uSum = 0;
    for (int i = 0; i < NUM_GAMEKEYS; ++i) {
        const char* sz = GetKeyString(g_anKeys[i]);
        uSum += sz ? (unsigned char)sz[0] : 0;
        uSum += IsGameKey(g_anKeys[i]);
    }
    StoreGameKeys();
    g_Settings.Save("fz-out.cfg");
    g_Settings.DeleteAllSettings();
    return uSum == 0xFFFFFFFFu;
}
