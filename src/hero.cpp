// Hero movement, jumping and block collision.
#include "hero.h"

#include "block.h"
#include "level.h"
#include "thing.h"

// Holds the hero's single body, the view that follows him and his timers. move_hero and
// HeroUpdateJump hand g_Hero and s_World to the shared rules of HeroMove and HeroJumpStep, which
// ask s_World about walls and the freeze and report back each step; Stepped then scrolls the view
// and Moved advances the walking frame. The plain names such as x and hero_mode are references
// into g_Hero, so a write through either is seen through both. HeroUpdate counts down the freeze
// and the pose, but not nHurtCounter.
SHeroBody g_Hero = {0, 0, 0, 1, HERO_STANDING, 0};
int& x = g_Hero.x;
int& y = g_Hero.y;
int& x_small = g_Hero.xs;
int& hero_dir = g_Hero.dir;
int& hero_mode = g_Hero.mode;
int& jump_pos = g_Hero.jpos;
int xo = 0, yo = 0, xo_small = 0;
int hero_picoffs = 0;
int nHurtCounter = 0;
int nFrozenCount = -1;
int nSlowDownHeroWalkAnimationCounter = 0;

// Three cells up, three ticks level, two down: the jump ends one cell above its start and ordinary
// falling does the rest. The boots table, four up and three down, also ends one cell up.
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
    return SolidThingOverlaps(px, py, px + 15, py + 15);
}

static int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

static CGameHeroWorld s_World;

// The view's right edge is at most the level's: at the last view column there is no
// half cell left to show.
static void KeepViewInLevel() {
    if (xo + xo_small >= HERO_XO_MAX + 1) {
        xo = HERO_XO_MAX;
        xo_small = 0;
    }
}

bool CGameHeroWorld::Solid(int cx, int cy) const { return check_solid(cx, cy, true); }
const SJumpInfo& CGameHeroWorld::Jump() const { return *pJumpInfo; }
bool CGameHeroWorld::Frozen() const { return HeroIsFrozen(); }
void CGameHeroWorld::Turned() { hero_picoffs = 0; }

void CGameHeroWorld::Stepped(int dx, int dy) {
    if (dx > 0) {
        // The view scrolls in half cells when the hero reaches 7 cells from its left edge.
        if (x - xo == 7 && x_small == 1) xo_small = 1;
        // With xo 0, a step to x 7 and a half shows half a cell more; the next, to x 8, makes that
        // a whole one: xo 1, xo_small 0.
        if (x - xo == 8) {
            xo++;
            xo_small = 0;
        }
        KeepViewInLevel();
    } else if (dx < 0) {
        if (x - xo == 4 && x_small == 0) xo_small = 0;
        // The mirror of the right side: with xo 5, a step to x 8 and a half gives xo 4 with
        // xo_small 1, and the next step, to x 8, clears the half.
        if (x - xo == 3 && x_small == 1) {
            xo--;
            xo_small = 1;
            if (xo < 0) {
                xo = 0;
                xo_small = 0;
            }
        }
    }
    if (dy != 0) {
        // The view stays put while the feet are 4 to 7 rows below its top.
        if (y - yo < 4) yo--;
        if (y - yo > 7) yo++;
        yo = Clamp(yo, 0, HERO_YO_MAX);
    }
}

void CGameHeroWorld::Moved(int nResult) {
    if (hero_mode != HERO_JUMPING && nResult == MOVE_OK && nSlowDownHeroWalkAnimationCounter == 0)
        hero_picoffs = (hero_picoffs + 1) % 4;
}

void CGameHeroWorld::Bumped() {
    hero_picoffs = 1;
    AddThing(CreateDust(x, y));
}

int move_hero(int dx, int dy, bool bTurn) { return HeroMove(g_Hero, s_World, dx, dy, bTurn); }

void relocate_hero(int nx, int ny) {
    x = nx;
    y = ny;
    x_small = 0;
    xo = Clamp(nx - 6, 0, HERO_XO_MAX);
    yo = Clamp(ny - 6, 0, HERO_YO_MAX);
    KeepViewInLevel();  // the half-cell offset is kept, so a landing far right could pass it
}

void HeroSetJumpMode(int eMode) {
    // A change in mid-jump keeps jump_pos, which HeroJumpStep checks against the new length:
    // position 8 of the boots table ends the jump under the normal one.
    if (eMode == JUMP_NORMAL) pJumpInfo = &jumpNormal;
    else if (eMode == JUMP_BOOTS) pJumpInfo = &jumpBoots;
}

void HeroStartJump() {
    hero_mode = HERO_JUMPING;
    jump_pos = 0;
}

void HeroCancelJump() {
    hero_mode = HERO_STANDING;
    jump_pos = 0;
}

void HeroUpdateJump() { HeroJumpStep(g_Hero, s_World); }

namespace {
EHeroPose s_ePose = HERO_POSE_WALK;
int s_nPoseTicks = 0;
}  // namespace

void HeroUpdate() {
    // Zero still counts as frozen, so a freeze of 2 goes 1, 0, -1 and ends on the third update.
    if (nFrozenCount >= 0) nFrozenCount--;
    if (s_nPoseTicks > 0 && --s_nPoseTicks == 0) s_ePose = HERO_POSE_WALK;
}

void HeroShowPose(EHeroPose ePose, int nTicks) {
    s_ePose = ePose;
    s_nPoseTicks = nTicks;
}

int HeroPictureSprite() {
    if (s_ePose == HERO_POSE_EXIT) return HERO_EXIT_SPRITE;
    if (s_ePose == HERO_POSE_SHOOT) return HERO_SHOOT_SPRITE + hero_dir * 4;
    // Four sprites a picture, four pictures a direction: facing right on frame 2 gives (4 + 2) * 4
    // = 24.
    return (hero_dir * 4 + hero_picoffs) * 4;
}

void HeroFreeze(int nTicks) { nFrozenCount = nTicks; }
void HeroUnfreeze() { nFrozenCount = -1; }
bool HeroIsFrozen() { return nFrozenCount >= 0; }

// Position, facing, view and jump table stay as they were.
void HeroReset() {
    HeroUnfreeze();
    HeroShowPose(HERO_POSE_WALK, 0);
    hero_mode = HERO_STANDING;
    HeroCancelJump();
    nHurtCounter = 0;
}

void HeroSetHurting(bool bForce) {
    // Without bForce, protection already running is not extended.
    if (bForce || nHurtCounter == 0) nHurtCounter = HERO_HURT_TICKS;
}

bool HeroIsHurting() { return nHurtCounter != 0; }
