// Missions: a name, levels in order and up to 256 sprite sets of 128 sprites each.
#ifndef MISSION_H
#define MISSION_H

#include <vector>
#include "mixins.h"
#include "vxgraph.h"

class vxImage;

enum {
    SPRITES_PER_SET = 128,
    SPRITE_EXTRAS = 12,
    MAX_SPRITE_SETS = 256,
    SPRITE_EXTRA_FLAGS = 4   // the extra that holds the flag bits
};

// Flag bits of extra 4.
enum {
    SPRITE_FLAG_SOLID = 1 << 0,
    SPRITE_FLAG_ANIMATED = 1 << 1,
    SPRITE_FLAG_FALLS = 1 << 2,
    SPRITE_FLAG_INVENTORY = 1 << 3,
    SPRITE_FLAG_PERSISTENT = 1 << 4
};

class CSpriteData {
public:
    CSpriteData();
    ~CSpriteData();
    CSpriteData(const CSpriteData&) = delete;
    CSpriteData& operator=(const CSpriteData&) = delete;

    int LoadSpriteImage();                  // "data/" + image file name
    int LoadData(const char* filename);     // 0, -1 not opened, -2 ended early
    int SaveData(const char* filename);     // 0 or -1

    int m_nSet;                 // -1 until given by the mission file
    vxImage* m_pImage;          // the sheet, owned
    char* m_szImageFile;        // relative to "data/"
    char* m_szDataFile;
    int m_anExtras[SPRITES_PER_SET][SPRITE_EXTRAS];
    int m_anType[SPRITES_PER_SET];
    int m_anTrailing[SPRITES_PER_SET];
    vxColor m_aAverage[SPRITES_PER_SET];

    int Flags(int sprite) const { return m_anExtras[sprite][SPRITE_EXTRA_FLAGS]; }
};

class CLevel : public CNamed {
public:
    CLevel();
    ~CLevel() override;
    void SetFilename(const char* name);
    const char* GetFilename() const { return m_szFilename; }
    void SetField3(const char* s);
    void SetField4(const char* s);
    void SetBackground(const char* s);
    void SetTrack(const char* s);
    const char* GetField3() const { return m_szField3; }
    const char* GetField4() const { return m_szField4; }
    const char* GetBackground() const { return m_szBackground; }
    // The level's music, field 5: a track name under data/music, or null.
    const char* GetTrack() const { return m_szTrack; }

private:
    char* m_szFilename;
    char* m_szField3;
    char* m_szField4;
    char* m_szBackground;
    char* m_szTrack;
};

class CMission : public CNamed {
public:
    CMission();
    ~CMission() override;
    int Load(const char* filename);         // from "data/" + name; 0, -1, -2, -3
    void AddLevel(CLevel* level);
    int NumLevels() const { return (int)m_apLevels.size(); }
    CLevel* GetLevel(int index) const;          // null outside 0 .. NumLevels() - 1
    void AddSpriteData(int set, CSpriteData* data);   // takes ownership; replaces any earlier set
    CSpriteData* GetSpriteData(int set) const;   // null when absent or out of 0-255
    int LoadSprites();      // sheet and attributes of every set; always 0
    int SaveSprites();      // "data/" + attribute file of every set; 0 or -1 at the first failure

private:
    std::vector<CLevel*> m_apLevels;
    CSpriteData* m_apSprites[MAX_SPRITE_SETS];
};

extern std::vector<CMission*> g_apMissions;
extern CMission* g_pCurMission;

// Makes pMission (one of g_apMissions, or a caller's own) the one games are played in.
void SetCurrentMission(CMission* pMission);

// The sets the game itself draws from by number, whatever the levels name.
enum {
    SPRITESET_LEVEL = 0,      // blocks and things; the door keys the cheat hands out
    SPRITESET_LIFT = 1,
    SPRITESET_SHOT_CAN = 2,
    SPRITESET_HERO = 4,
    SPRITESET_EFFECTS = 5     // shots, explosions, icons, exits and teleporters
};

void InitMissionSystem();
int LoadMissions(const char* filename);     // 0, -1 null/none loaded, -2 empty name, -3 not opened
void KillMissionSystem();

#endif
