// The level store: raw 51200-byte levels (128 x 100 blocks of 4 bytes) in numbered slots.
#ifndef LEVEL_H
#define LEVEL_H

#include <vector>

enum {
    LEVEL_WIDTH = 128,
    LEVEL_HEIGHT = 100,
    LEVEL_BYTES = LEVEL_WIDTH * LEVEL_HEIGHT * 4
};

struct SLevelBlock {
    unsigned char fg_set;
    unsigned char fg_sprite;
    unsigned char bg_set;
    unsigned char bg_sprite;
};

extern unsigned char* g_pLevel;     // slot 0 while a level is loaded, else null
extern std::vector<unsigned char*> apLevels;   // owned buffers; a slot is an index

void InitLevelSystem();
void KillLevelSystem();
unsigned char* level_load(int slot, const char* filename);   // "data/" + name
unsigned char* level_new(int slot);     // an empty level in the slot, as if loaded; null: no memory
int level_save(int slot, const char* filename);               // 0, -1 null level, -2 not created
void level_delete(int slot);
unsigned char* level_pointer(int slot, int x, int y);       // null without a level; outside the grid an empty scratch block
SLevelBlock level_get_block(int slot, int x, int y);
int level_count();
// Makes the level in the slot the one g_pLevel reads (null when the slot is empty).
unsigned char* level_use(int slot);

#endif
