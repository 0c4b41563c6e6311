// Level blocks and their sprites: type names, and lookups that are safe against
// blocks naming sets the mission lacks or sprite indices beyond a set.
#ifndef BLOCK_H
#define BLOCK_H

class CSpriteData;

enum { BLOCK_TYPE_COUNT = 46 };

// " 0 Nothing" ... "45 LastOne": the id in two characters, a space and the name.
extern const char* const block_type_names[BLOCK_TYPE_COUNT];

// The sprite set, or null when the mission lacks it (or there is no mission).
CSpriteData* BlockSpriteSet(int nSet);
// A missing set or a sprite index outside 0-127 reads as type 0 with no flags.
int BlockSpriteType(int nSet, int nSprite);
int BlockSpriteFlags(int nSet, int nSprite);
int BlockSpriteExtra(int nSet, int nSprite, int nExtra);
bool BlockSpriteSolid(int nSet, int nSprite);

// The four bytes of block (x, y) of g_pLevel, or null outside the level or without one.
unsigned char* BlockAt(int x, int y);

#endif
