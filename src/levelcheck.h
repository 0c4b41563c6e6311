// Checks that a level can be played through: one hero start, an exit, a closed border,
// and a way from the start to the exit that the hero's own moves can take — walking in
// half cells, falling, jumping, riding lifts and conveyors, using teleporters, and
// opening doors only with keys found on the way. Power boots found on the way give the
// higher jump from then on.
//
// The search moves the hero with the game's own step (hero_move.h) tick by tick, reads
// what spawns from the thing registry and the action boxes from the things themselves.
// It is optimistic only about fights: monsters and fans are taken as survivable, soft
// blocks as shot away, boxes as opened.
//
// On the quickest way to the exit it also measures each jump: on how many neighbouring
// ticks its take-off, and each change of steering in the air, may come and still land
// where the exit is as near as on the quickest way (give or take a few ticks) without
// touching a hazard. A window below LEVELCHECK_MIN_WINDOW ticks makes the level unfair,
// and so does a hazard (spike, spike ball, test block) that every way to the exit touches.
//
// A door is skippable when the exit can be reached without ever using its id's switches
// (jumped over, or gone round): its key is then only a detour, which may or may not be meant.
#ifndef LEVELCHECK_H
#define LEVELCHECK_H

#include <string>
#include <vector>

class CSpriteData;
class CMission;

enum { LEVELCHECK_MIN_WINDOW = 5 };

// Something found at a cell; (-1, -1) for the level as a whole.
struct SLevelProblem {
    int x, y;
    std::string sText;
};

// One jump of the quickest way: the cell it takes off from and its input window.
struct SLevelJump {
    int x, y;
    int nWindow;            // ticks, the tightest of its take-off and steering changes
};

struct SLevelCheck {
    int nHeroStarts = 0;
    int nExits = 0;
    bool bBorderClosed = false;
    bool bExitReached = false;
    bool bBootsUsed = false;        // the way found needs the power boots
    int nRouteTicks = 0;            // length of the quickest way found
    std::vector<SLevelJump> jumps;          // the jumps on it, in order
    std::vector<SLevelProblem> problems;    // each one fails the level
    std::vector<SLevelProblem> unfair;      // jumps too tight, hazards no way avoids
    std::vector<SLevelProblem> unreachable; // collectables the hero can't get to
    std::vector<SLevelProblem> deadEnds;    // cells he can stand on but never leave for the exit
    std::vector<SLevelProblem> skippableDoors;  // one door of each id the exit needs no switch for
    std::vector<bool> visited;              // cells the hero's feet reached, by y * width + x
    bool Ok() const { return problems.empty(); }
};

// The sets a level is read with, by set number; a missing set is null.
typedef std::vector<const CSpriteData*> LevelCheckSets;
LevelCheckSets LevelCheckMissionSets(const CMission* pMission);

// Whether a block of this type stands for a thing in the check (the thing registry's
// classes); the hero start and plain blocks do not.
bool LevelCheckSpawns(int nType);

// pLevel is a whole level (LEVEL_BYTES).
SLevelCheck CheckLevel(const unsigned char* pLevel, const LevelCheckSets& sets);

struct SHeroBody;
// For tools that write demos: the quickest keys, one per tick (0 none, 1 left, 2 right,
// 3 jump), that bring the hero from `body` to stand on the whole cell (x, y), with the
// doors whose ids have their bit set in nOpenDoors open and the boots' jump if bBoots.
// A body with x < 0 starts at the level's hero start. On success the body becomes where
// the keys leave him, and pPath (if given) gets his body after each of them; false when
// there is no way.
bool LevelCheckRoute(const unsigned char* pLevel, const LevelCheckSets& sets, int nOpenDoors, bool bBoots,
                     SHeroBody& body, int x, int y, std::vector<int>& inputs,
                     std::vector<SHeroBody>* pPath = nullptr);

#endif
