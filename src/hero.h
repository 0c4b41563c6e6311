// The hero's body: position in half-cell steps, the view that follows it, jumps along
// fixed tables, falling, walls, and the freeze and hurt timers.
#ifndef HERO_H
#define HERO_H

// Feet cell, half-cell offset to the right, and the view's top-left cell with its
// own half-cell offset. The view is 12 x 10 cells and never leaves the level.
extern int x, y, x_small;
extern int xo, yo, xo_small;
extern int hero_dir;        // 0 facing left, 1 facing right
extern int hero_mode;       // 0 standing/walking/falling, 1 jumping
extern int hero_picoffs;    // walking frame 0-3
extern int jump_pos;        // next step of the current jump
extern int nHurtCounter;    // ticks of damage protection left
extern int nFrozenCount;    // ticks of freeze left; -1 not frozen
// Alternates 0, 1 every tick (the world update flips it); the walking frame only
// advances on ticks where it is 0.
extern int nSlowDownHeroWalkAnimationCounter;

enum EJump {
    JUMP_NORMAL = 0,
    JUMP_BOOTS = 1
};

struct SJumpInfo {
    int nSteps;
    const int* pSteps;      // -1 up a cell, 0 stay, +1 down a cell, one per tick
};

extern const int g_aiJumpNormal[8];
extern const int g_aiJumpBoots[10];
extern const SJumpInfo jumpNormal;
extern const SJumpInfo jumpBoots;
extern const SJumpInfo* pJumpInfo;

enum {
    HERO_VIEW_WIDTH = 12,   // cells
    HERO_VIEW_HEIGHT = 10,
    HERO_XO_MAX = 116,
    HERO_YO_MAX = 90,
    HERO_HURT_TICKS = 16
};

// Move results.
enum {
    MOVE_OK = 0,            // moved, or only turned
    MOVE_BLOCKED_V = 1,     // vertical move blocked, or the hero is frozen
    MOVE_BLOCKED_H = 2      // sideways step blocked
};

bool check_solid(int x, int y, bool bThings);
int move_hero(int dx, int dy, bool bTurn);
void relocate_hero(int x, int y);

void HeroSetJumpMode(int eMode);    // JUMP_NORMAL or JUMP_BOOTS; other values ignored
void HeroStartJump();
void HeroCancelJump();
void HeroUpdateJump();
void HeroUpdate();                  // start of every tick: counts the freeze down
void HeroFreeze(int nTicks);
void HeroUnfreeze();
bool HeroIsFrozen();
void HeroReset();
void HeroSetHurting(bool bForce);
bool HeroIsHurting();

// Top-left level pixel of the hero's 16 x 32 box.
inline int HeroBoxLeft() { return (2 * x + x_small) * 8; }
inline int HeroBoxTop() { return (y - 1) * 16; }

#endif
