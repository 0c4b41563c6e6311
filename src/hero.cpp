// Hero movement, jumping and block collision.
#include "hero.h"

int x = 0, y = 0, x_small = 0;
int xo = 0, yo = 0, xo_small = 0;
int hero_dir = 1;
int hero_mode = 0;
int hero_picoffs = 0;
int jump_pos = 0;
int nHurtCounter = 0;
int nFrozenCount = -1;
int nSlowDownHeroWalkAnimationCounter = 0;

const int g_aiJumpNormal[8] = {-1, -1, -1, 0, 0, 0, 1, 1};
const int g_aiJumpBoots[10] = {-1, -1, -1, -1, 0, 0, 0, 1, 1, 1};
const SJumpInfo jumpNormal = {8, g_aiJumpNormal};
const SJumpInfo jumpBoots = {10, g_aiJumpBoots};
const SJumpInfo* pJumpInfo = &jumpNormal;

bool check_solid(int, int, bool) { return false; }
int move_hero(int, int, bool) { return MOVE_OK; }
void relocate_hero(int, int) {}
void HeroSetJumpMode(int) {}
void HeroStartJump() {}
void HeroCancelJump() {}
void HeroUpdateJump() {}
void HeroUpdate() {}
void HeroFreeze(int) {}
void HeroUnfreeze() {}
bool HeroIsFrozen() { return false; }
void HeroReset() {}
void HeroSetHurting(bool) {}
bool HeroIsHurting() { return false; }
