// The hero's body: position in half-cell steps, the view that follows it, jumps along
// fixed tables, falling, walls, and the freeze and hurt timers.
#ifndef HERO_H
#define HERO_H

#include "hero_move.h"

// The hero's body; the names below are its fields, kept for the modules that read them.
extern SHeroBody g_Hero;
// Feet cell, half-cell offset to the right, and the view's top-left cell with its
// own half-cell offset. The view is 12 x 10 cells and never leaves the level.
extern int &x, &y, &x_small;
extern int xo, yo, xo_small;
extern int& hero_dir;       // 0 facing left, 1 facing right
extern int& hero_mode;      // HERO_STANDING or HERO_JUMPING
extern int hero_picoffs;    // walking frame 0-3
extern int& jump_pos;       // next step of the current jump
extern int nHurtCounter;    // ticks of damage protection left
extern int nFrozenCount;    // ticks of freeze left; -1 not frozen
// Alternates 0, 1 every tick (the world update flips it); the walking frame only
// advances on ticks where it is 0.
extern int nSlowDownHeroWalkAnimationCounter;

enum EJump {
    JUMP_NORMAL = 0,
    JUMP_BOOTS = 1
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

bool check_solid(int x, int y, bool bThings);

// The game's world for the hero's moves: the level's blocks and solid things, the jump
// table in use, the freeze, and the view and walking frame that follow him.
class CGameHeroWorld : public CHeroWorld {
public:
    bool Solid(int cx, int cy) const override;
    const SJumpInfo& Jump() const override;
    bool Frozen() const override;
    void Turned() override;
    void Stepped(int dx, int dy) override;
    void Moved(int nResult) override;
    void Bumped() override;
};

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

// Pictures besides the walking frames, in fixed places of the hero's set: the blaster
// thrust out for a few ticks after a shot (facing left, then right), and his back while
// an exit closes over him.
enum EHeroPose { HERO_POSE_WALK, HERO_POSE_SHOOT, HERO_POSE_EXIT };
enum {
    HERO_SHOOT_SPRITE = 32,
    HERO_EXIT_SPRITE = 40,
    HERO_SHOOT_POSE_TICKS = 3   // the tick of the shot and the two after it
};
void HeroShowPose(EHeroPose ePose, int nTicks);    // nTicks < 0: until HeroReset
int HeroPictureSprite();                            // first of the four sprites to draw

// The view in level pixels as the culling tests take it: a box that reaches into it is
// drawn (and a thing in it falls); one wholly left, right, above or below it is not.
struct SViewBox {
    int left, top, right, bottom;
    bool Outside(int x1, int y1, int x2, int y2) const {
        return x2 < left || x1 > right || y2 < top || y1 > bottom;
    }
};
inline SViewBox ViewBox() {
    return {16 * xo, 16 * yo, 8 * (2 * xo + xo_small + 2 * HERO_VIEW_WIDTH), 16 * (yo + HERO_VIEW_HEIGHT)};
}
// The view surface's position of a level pixel; the surface has a one-cell border.
inline int ViewX(int px) { return px - 16 * xo - 8 * xo_small + 16; }
inline int ViewY(int py) { return py - 16 * yo + 16; }

// Top-left level pixel of the hero's 16 x 32 box.
inline int HeroBoxLeft() { return (2 * x + x_small) * 8; }
inline int HeroBoxTop() { return (y - 1) * 16; }

#endif
