// Hero movement, jumping and block collision.
#include "hero.h"

#include "block.h"
#include "level.h"
#include "thing.h"

int x = 0, y = 0, x_small = 0;
int xo = 0, yo = 0, xo_small = 0;
int hero_dir = 1;
int hero_mode = 0;
int hero_picoffs = 0;
int jump_pos = 0;
int nHurtCounter = 0;
int nFrozenCount = -1;
int nSlowDownHeroWalkAnimationCounter = 0;

const int g_aiJumpNormal[8] = {-1, -1, -1, 0, 0, 0, +1, +1};
const int g_aiJumpBoots[10] = {-1, -1, -1, -1, 0, 0, 0, +1, +1, +1};
const SJumpInfo jumpNormal = {8, g_aiJumpNormal};
const SJumpInfo jumpBoots = {10, g_aiJumpBoots};
const SJumpInfo* pJumpInfo = &jumpNormal;

bool check_solid(int cx, int cy, bool bThings) {
    // The outer ring is a wall whatever the level holds, so nothing leaves the level.
    if (cx <= 0 || cy <= 0 || cx >= LEVEL_WIDTH - 1 || cy >= LEVEL_HEIGHT - 1) return true;
    const unsigned char* pBlock = BlockAt(cx, cy);
    if (pBlock) {
        if (BlockSpriteSolid(pBlock[0], pBlock[1])) return true;
        if (BlockSpriteSolid(pBlock[2], pBlock[3])) return true;
    }
    if (!bThings) return false;
    const int px = cx * 16, py = cy * 16;
    for (CThing* pThing : g_apThings) {
        if (pThing->IsSolid() && pThing->OverlapsSolidArea(px, py, px + 15, py + 15)) return true;
    }
    return false;
}

static int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

static int StepRight(int dx) {
    if (x_small == 0 && (check_solid(x + 1, y, true) || check_solid(x + 1, y - 1, true)))
        return MOVE_BLOCKED_H;
    x += dx * x_small;
    x_small ^= 1;
    // The view scrolls in half cells when the hero reaches 7 cells from its left edge.
    if (x - xo == 7 && x_small == 1) xo_small = 1;
    if (x - xo == 8) {
        xo++;
        xo_small = 0;
    }
    if (xo + xo_small >= HERO_XO_MAX + 1) {
        xo = HERO_XO_MAX;
        xo_small = 0;
    }
    return MOVE_OK;
}

static int StepLeft(int dx) {
    if (x_small == 0 && (check_solid(x - 1, y, true) || check_solid(x - 1, y - 1, true)))
        return MOVE_BLOCKED_H;
    x_small ^= 1;
    x += dx * x_small;
    if (x - xo == 4 && x_small == 0) xo_small = 0;
    if (x - xo == 3 && x_small == 1) {
        xo--;
        xo_small = 1;
        if (xo < 0) {
            xo = 0;
            xo_small = 0;
        }
    }
    return MOVE_OK;
}

int move_hero(int dx, int dy, bool bTurn) {
    if (HeroIsFrozen()) return MOVE_BLOCKED_V;
    int nResult = MOVE_OK;
    if (dx != 0) {
        const int nWanted = dx > 0 ? 1 : 0;
        // The first press against the facing direction only turns the hero.
        if (bTurn && hero_dir != nWanted) {
            hero_picoffs = 0;
            hero_dir = nWanted;
            return MOVE_OK;
        }
        nResult = dx > 0 ? StepRight(dx) : StepLeft(dx);
    }
    if (dy != 0) {
        const int nRow = dy > 0 ? y + 1 : y - 2;
        if (check_solid(x, nRow, true) || check_solid(x + x_small, nRow, true)) {
            nResult = MOVE_BLOCKED_V;
        } else {
            y += dy;
            nResult = MOVE_OK;
            if (y - yo < 4) yo--;
            if (y - yo > 7) yo++;
            yo = Clamp(yo, 0, HERO_YO_MAX);
        }
    }
    if (hero_mode != 1 && nResult == MOVE_OK && nSlowDownHeroWalkAnimationCounter == 0)
        hero_picoffs = (hero_picoffs + 1) % 4;
    return nResult;
}

void relocate_hero(int nx, int ny) {
    x = nx;
    y = ny;
    x_small = 0;
    xo = Clamp(nx - 6, 0, HERO_XO_MAX);
    yo = Clamp(ny - 6, 0, HERO_YO_MAX);
}

void HeroSetJumpMode(int eMode) {
    if (eMode == JUMP_NORMAL) pJumpInfo = &jumpNormal;
    else if (eMode == JUMP_BOOTS) pJumpInfo = &jumpBoots;
}

void HeroStartJump() {
    hero_mode = 1;
    jump_pos = 0;
}

void HeroCancelJump() {
    hero_mode = 0;
    jump_pos = 0;
}

void HeroUpdateJump() {
    if (jump_pos < 0 || jump_pos >= pJumpInfo->nSteps) {
        // Nothing left of the table: gravity takes over.
        HeroCancelJump();
        return;
    }
    if (move_hero(0, pJumpInfo->pSteps[jump_pos], true) == MOVE_BLOCKED_V) {
        HeroCancelJump();
        hero_picoffs = 1;
        AddThing(CreateDust(x, y));
    }
    jump_pos++;
    if (jump_pos >= pJumpInfo->nSteps) hero_mode = 0;
}

void HeroUpdate() {
    if (nFrozenCount >= 0) nFrozenCount--;
}

void HeroFreeze(int nTicks) { nFrozenCount = nTicks; }
void HeroUnfreeze() { nFrozenCount = -1; }
bool HeroIsFrozen() { return nFrozenCount >= 0; }

void HeroReset() {
    HeroUnfreeze();
    hero_mode = 0;
    HeroCancelJump();
    nHurtCounter = 0;
}

void HeroSetHurting(bool bForce) {
    if (bForce || nHurtCounter == 0) nHurtCounter = HERO_HURT_TICKS;
}

bool HeroIsHurting() { return nHurtCounter != 0; }
