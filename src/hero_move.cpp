// The hero's moves over his small state; everything else about the world comes through
// CHeroWorld.
#include "hero_move.h"

namespace {

int StepSideways(SHeroBody& b, CHeroWorld& w, int dx) {
    // From a whole cell the next step enters a new column, which must be free at the
    // feet and at the head.
    if (b.xs == 0 && (w.Solid(b.x + dx, b.y) || w.Solid(b.x + dx, b.y - 1))) return MOVE_BLOCKED_H;
    if (dx > 0) {
        b.x += b.xs;
        b.xs ^= 1;
    } else {
        b.xs ^= 1;
        b.x -= b.xs;
    }
    w.Stepped(dx, 0);
    return MOVE_OK;
}

}  // namespace

int HeroMove(SHeroBody& b, CHeroWorld& w, int dx, int dy, bool bTurn) {
    if (w.Frozen()) return MOVE_BLOCKED_V;
    int nResult = MOVE_OK;
    if (dx != 0) {
        const int nWanted = dx > 0 ? 1 : 0;
        // The first press against the facing direction only turns the hero.
        if (bTurn && b.dir != nWanted) {
            b.dir = nWanted;
            w.Turned();
            return MOVE_OK;
        }
        nResult = StepSideways(b, w, dx > 0 ? 1 : -1);
    }
    if (dy != 0) {
        const int nRow = dy > 0 ? b.y + 1 : b.y - 2;
        if (w.Solid(b.x, nRow) || w.Solid(b.x + b.xs, nRow)) {
            nResult = MOVE_BLOCKED_V;
        } else {
            b.y += dy;
            nResult = MOVE_OK;
            w.Stepped(0, dy);
        }
    }
    w.Moved(nResult);
    return nResult;
}

void HeroJumpStep(SHeroBody& b, CHeroWorld& w) {
    const SJumpInfo& j = w.Jump();
    if (b.jpos < 0 || b.jpos >= j.nSteps) {
        // Nothing left of the table: gravity takes over.
        b.mode = HERO_STANDING;
        b.jpos = 0;
        return;
    }
    if (HeroMove(b, w, 0, j.pSteps[b.jpos], true) == MOVE_BLOCKED_V) {
        b.mode = HERO_STANDING;
        b.jpos = 0;
        w.Bumped();
    }
    b.jpos++;
    if (b.jpos >= j.nSteps) b.mode = HERO_STANDING;
}

int HeroStep(SHeroBody& b, CHeroWorld& w, const SHeroInput& in) {
    // A jump takes off straight up.
    if (!(in.jump && b.mode != HERO_JUMPING)) {
        if (in.left) HeroMove(b, w, -1, 0, true);
        if (in.right) HeroMove(b, w, +1, 0, true);
    }
    if (b.mode == HERO_JUMPING) {
        HeroJumpStep(b, w);
        return HERO_STEP_JUMPED;
    }
    const int nFall = HeroMove(b, w, 0, +1, true);
    if (!w.AfterFall(nFall)) return HERO_STEP_STOPPED;
    if (in.jump && nFall == MOVE_BLOCKED_V) {
        b.mode = HERO_JUMPING;
        b.jpos = 0;
        w.TookOff();
    }
    return HERO_STEP_FELL;
}
