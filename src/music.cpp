// Which music plays where, and the player's music switch.
#include "music.h"

#include <cstdio>

#include "keys.h"
#include "mission.h"
#include "paths.h"
#include "settings.h"
#include "vxinput.h"   // the music key is an SDL key code, as the game keys are
#include "vxmusic.h"

namespace {

const char* const MUSIC_SETTING = "Music";
const char* const MENU_MUSIC_FILE = "data/music/menu.mod";

}  // namespace

void MusicInit() {
    g_Settings.SetDefaultSettingInt(MUSIC_SETTING, 1);
    vxMusicSetOn(g_Settings.FindSettingInt(MUSIC_SETTING) != 0);
}

void MusicForMenus() { vxMusicPlay(M_ReadPath(MENU_MUSIC_FILE).c_str()); }

// The name comes from a mission file: only lower-case letters, digits and "_" may
// become part of a path, so no name reaches outside data/music.
const char* MusicTrackFile(const char* szTrack, char* szOut, int nSize) {
    if (!szOut || nSize <= 0) return "";
    szOut[0] = 0;
    if (!szTrack || !szTrack[0]) return szOut;
    for (const char* p = szTrack; *p; ++p)
        if (!((*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9') || *p == '_')) return szOut;
    const int n = snprintf(szOut, (size_t)nSize, "data/music/%s.mod", szTrack);
    if (n < 0 || n >= nSize) szOut[0] = 0;
    return szOut;
}

void MusicForLevel(const CLevel* pLevel) {
    char szFile[128];
    MusicTrackFile(pLevel ? pLevel->GetTrack() : nullptr, szFile, sizeof szFile);
    // No track means silence: an empty name must stay empty.
    vxMusicPlay(szFile[0] ? M_ReadPath(szFile).c_str() : "");
}

bool MusicKeyPressed(bool bDownNow, bool bDownBefore) {
    if (!bDownNow || bDownBefore) return false;
    // A player who put a game key on M walks, jumps or shoots with it instead.
    for (int k = 0; k < NUM_GAMEKEYS; ++k)
        if (g_anKeys[k] == SDLK_m) return false;
    return true;
}

void MusicToggle() {
    vxMusicSetOn(!vxMusicOn());
    g_Settings.SetSettingInt(MUSIC_SETTING, vxMusicOn() ? 1 : 0);
}
