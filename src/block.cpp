// Block type names and safe sprite lookups.
#include "block.h"

const char* const block_type_names[BLOCK_TYPE_COUNT] = {};

CSpriteData* BlockSpriteSet(int) { return nullptr; }
int BlockSpriteType(int, int) { return 0; }
int BlockSpriteFlags(int, int) { return 0; }
int BlockSpriteExtra(int, int, int) { return 0; }
bool BlockSpriteSolid(int, int) { return false; }
unsigned char* BlockAt(int, int) { return nullptr; }
