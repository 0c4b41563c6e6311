// Block type names and sprite lookups that never fail on bad level data.
#include "block.h"

#include "level.h"
#include "mission.h"

const char* const block_type_names[BLOCK_TYPE_COUNT] = {
    " 0 Nothing",  " 1 ",          " 2 ",          " 3 Softsolid",       " 4 ",
    " 5 ",         " 6 Dust",      " 7 Lift",      " 8 Teleporter",      " 9 ",
    "10 ",         "11 Firepower", "12 ",          "13 Conveyor",        "14 Letter",
    "15 Box",      "16 ",          "17 Pickup",    "18 ",                "19 PowerBoots",
    "20 Coke",     "21 ",          "22 ",          "23 Dynamite",        "24 FlameThrow",
    "25 Key",      "26 Door",      "27 DoorActivator", "28 Fan",         "29 AccessCard",
    "30 ",         "31 Exit",      "32 HeroStart", "33 ",                "34 ",
    "35 Acme",     "36 Balloon",   "37 Spike",     "38 CrawlerMonster",  "39 Banana",
    "40 Camera",   "41 SoftBlock", "42 TestBlock", "43 SpikeBall",       "44 Robot",
    "45 LastOne"};

CSpriteData* BlockSpriteSet(int nSet) {
    if (!g_pCurMission) return nullptr;
    return g_pCurMission->GetSpriteData(nSet);
}

// A level may name a set the mission lacks, and a sprite byte can hold up to 255
// while a set has 128 sprites: both read as an empty sprite.
static const CSpriteData* SpriteSetFor(int nSet, int nSprite) {
    if (nSprite < 0 || nSprite >= SPRITES_PER_SET) return nullptr;
    return BlockSpriteSet(nSet);
}

int BlockSpriteType(int nSet, int nSprite) {
    const CSpriteData* pData = SpriteSetFor(nSet, nSprite);
    return pData ? pData->m_anType[nSprite] : 0;
}

int BlockSpriteExtra(int nSet, int nSprite, int nExtra) {
    if (nExtra < 0 || nExtra >= SPRITE_EXTRAS) return 0;
    const CSpriteData* pData = SpriteSetFor(nSet, nSprite);
    return pData ? pData->m_anExtras[nSprite][nExtra] : 0;
}

int BlockSpriteFlags(int nSet, int nSprite) {
    return BlockSpriteExtra(nSet, nSprite, SPRITE_EXTRA_FLAGS);
}

bool BlockSpriteSolid(int nSet, int nSprite) {
    return (BlockSpriteFlags(nSet, nSprite) & SPRITE_FLAG_SOLID) != 0;
}

unsigned char* BlockAt(int x, int y) {
    if (!g_pLevel || x < 0 || y < 0 || x >= LEVEL_WIDTH || y >= LEVEL_HEIGHT) return nullptr;
    return g_pLevel + (y * LEVEL_WIDTH + x) * 4;
}
