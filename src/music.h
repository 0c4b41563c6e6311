// Which music plays where: the menu theme, each level's own track, and the player's
// choice to have music at all (the M key, kept in brekzapmor.cfg).
#ifndef MUSIC_H
#define MUSIC_H

class CLevel;

void MusicInit();                      // music on unless the configuration says "Music=0"
void MusicForMenus();
void MusicForLevel(const CLevel* pLevel);  // its track, or silence when it names none
// The toggle key, pressed since the last poll and not taken by a game key.
bool MusicKeyPressed(bool bDownNow, bool bDownBefore);
void MusicToggle();

// The file of a track name; "" when the name is not a plain track name.
const char* MusicTrackFile(const char* szTrack, char* szOut, int nSize);

#endif
