// The hero's own moves as one step over a small state and the keys held, so the game
// and the level check move him by the very same rules: walking in half cells, turning,
// falling, jumping along a table, walls and ceilings.
#ifndef HERO_MOVE_H
#define HERO_MOVE_H

struct SJumpInfo {
    int nSteps;
    const int* pSteps;      // -1 up a cell, 0 stay, +1 down a cell, one per tick
};

enum {
    HERO_STANDING = 0,      // standing, walking or falling
    HERO_JUMPING = 1
};

// Move results.
enum {
    MOVE_OK = 0,            // moved, or only turned
    MOVE_BLOCKED_V = 1,     // vertical move blocked, or the hero is frozen
    MOVE_BLOCKED_H = 2      // sideways step blocked
};

struct SHeroBody {
    int x, y;               // feet cell
    int xs;                 // half-cell offset to the right, 0 or 1
    int dir;                // 0 facing left, 1 facing right
    int mode;               // HERO_STANDING or HERO_JUMPING
    int jpos;               // next step of the current jump
};

struct SHeroInput {
    bool left, right, jump;
};

// What the moves need from the world they happen in. The game's world also follows the
// hero with the view and animates him through the notifications; a checker needs none.
class CHeroWorld {
public:
    virtual ~CHeroWorld() {}
    virtual bool Solid(int cx, int cy) const = 0;
    virtual const SJumpInfo& Jump() const = 0;
    virtual bool Frozen() const { return false; }
    virtual void Turned() {}
    virtual void Stepped(int /*dx*/, int /*dy*/) {}   // one step taken on one axis
    virtual void Moved(int /*nResult*/) {}            // a move (not a turn) is over
    virtual void Bumped() {}                          // a jump met a ceiling
    // Between the fall and a take-off; false ends the step before the take-off.
    virtual bool AfterFall(int /*nFall*/) { return true; }
    virtual void TookOff() {}
};

// One move by dx (half cells) and dy (cells); with bTurn a press against the facing
// direction only turns him. Returns a MOVE_ result.
int HeroMove(SHeroBody& b, CHeroWorld& w, int dx, int dy, bool bTurn);
// One tick of the current jump; back to standing when the table ends or a ceiling stops it.
void HeroJumpStep(SHeroBody& b, CHeroWorld& w);

// One tick of the hero's own moves: sideways (not on a take-off tick), then the jump or
// the fall, then a take-off from the ground.
enum {
    HERO_STEP_JUMPED,       // was in the air: the jump went on
    HERO_STEP_FELL,         // was on the ground or fell; the take-off check ran
    HERO_STEP_STOPPED       // AfterFall stopped the step
};
int HeroStep(SHeroBody& b, CHeroWorld& w, const SHeroInput& in);

#endif
