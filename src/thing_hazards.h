// Things that hurt the hero or stand in his way: spikes, bouncing spike balls, wall
// crawlers, robots, flame throwers, dynamite, the falling weight, cameras to shoot,
// soft blocks to shoot through, fans that blow him along and the test block.
#ifndef THING_HAZARDS_H
#define THING_HAZARDS_H

#include "thing.h"

// A spike; kind 1 (extra 0) is the small one, which shows a touched frame for a while.
class CSpike : public CThing {
public:
    enum { HIT_TICKS = 10 };
    CSpike();
    int Tick() override;
    void Draw() override;
    int HeroOverlaps() override;
    void Initialize(int nSpriteSet, int nSprite) override;

    int m_nKind;
    int m_nHitTimer;        // ticks left of the touched look
};

// A ball that bounces on its cell (mode 0), or stands still (other modes); a mode-1
// ball is a mine that bursts when touched. Extra 0 is the phase, extra 1 the mode.
class CSpikeBall : public CThing {
public:
    enum { BOUNCE_END = 999 };
    CSpikeBall();
    int Tick() override;
    void Draw() override;
    int HeroOverlaps() override;
    void Initialize(int nSpriteSet, int nSprite) override;
    void OnAdded() override;

    int m_nBounce;          // units of 2 pixels from the rest position, negative above
    int m_nBounceIndex;     // place in the bounce table; -1 before the first step
    int m_nPhase;           // steps taken at once on the first tick
    int m_nMode;

private:
    void BounceStep();
};

// Climbs up and down the wall on its side (extra 0: non-zero right, else left).
class CCrawler : public CThing {
public:
    CCrawler();
    int Tick() override;
    void Draw() override;
    int HeroOverlaps() override;
    int OnHeroShot() override;
    void Initialize(int nSpriteSet, int nSprite) override;

    int m_nYOffset;         // pixels from its cell, -15..15
    int m_nDir;             // -1 up, 1 down
    int m_nSide;            // -1 wall on the left, 1 on the right
};

// Walks a floor, turning at walls and edges, and falls where the floor ends under it.
// Kind 0 (extra 2) is small, shoots at the hero and can be shot; kind 1 is tall and
// bullet-proof. Its pictures are fixed places of its own sprite set.
class CRobot : public CThing {
public:
    enum {
        SPEED = 4,              // pixels per tick
        SHOOT_DELAY = 36,
        SMALL_FRAMES = 32,      // kind 0, four frames
        TALL_TOP_RIGHT = 0, TALL_TOP_LEFT = 4,
        TALL_BOTTOM_RIGHT = 16, TALL_BOTTOM_LEFT = 20
    };
    CRobot();
    int Tick() override;
    void Draw() override;
    int HeroOverlaps() override;
    int OnHeroShot() override;
    void Initialize(int nSpriteSet, int nSprite) override;

    int m_nXOffset;         // pixels from its cell, -15..15
    int m_nDir;             // walking direction
    int m_nKind;
    int m_nTop;             // top of its boxes: -15 for the tall robot
    int m_nShootDelay;      // ticks until it may shoot again

private:
    void SetBoxes();
};

// Burns in a 60-tick cycle: quiet, a flickering warning, then a three-cell flame on the
// side given by extra 0 (non-zero right, else left).
class CFlameThrow : public CThing {
public:
    enum { CYCLE = 60, WARN_FROM = 16, BURN_FROM = 32 };
    CFlameThrow();
    int Tick() override;
    void Draw() override;
    int HeroOverlaps() override;
    void Initialize(int nSpriteSet, int nSprite) override;

    int m_nDir;
    int m_nTimer;           // place in the cycle
};

// Lights at the level start, falls while the fuse burns, then throws flames along the
// floor on both sides and is gone. The flame cells are worked out when it is drawn, and
// they hurt where they were last drawn.
class CDynamite : public CThing {
public:
    enum { SOUND_AT = 6, FUSE_TICKS = 12, LAST_TICK = 28, MAX_RUN = 4 };
    CDynamite();
    int Tick() override;
    void Draw() override;
    int HeroOverlaps() override;
    void DrawActionBounds(const vxColor& color) override;
    bool OverlapsBounds(int px, int py) override;

    int m_nCounter;         // ticks since the level started
    int m_nRightStart, m_nRightCount;
    int m_nLeftStart, m_nLeftCount;
    int m_nCenter;          // frame of the flame on its own cell, -1 none
};

// A two-cell weight that shakes when the hero passes beneath and then drops.
class CAcme : public CThing {
public:
    enum { WAITING = -1, FALLING = 16 };
    CAcme();
    int Tick() override;
    void Draw() override;
    int HeroOverlaps() override;
    int OnHeroShot() override;

    int m_nState;           // -1 waiting; 0-15 shaking; 16 on: falling, the pixel drop
};

// A target that turns to watch the hero; shooting every camera of a level pays a bonus.
class CCamera : public CThing {
public:
    enum { ALL_SHOT_BONUS = 10000 };
    CCamera();
    void Draw() override;
    int OnHeroShot() override;

    // Cameras made since the level started and not shot yet.
    static int c_nNumCameras;
};
void CCameraPerLevelInit();

// A wall that shots destroy.
class CSoftBlock : public CThing {
public:
    CSoftBlock();
    void Draw() override;
    int OnHeroShot() override;
};

// Blows the hero along while it runs (extra 0: direction, extra 1: ticks per frame, 0
// switched off). Shot, it stops blowing for good and spins down.
class CFan : public CThing {
public:
    enum { SLOWEST = 5 };
    CFan();
    int Tick() override;
    void Draw() override;
    int OnHeroShot() override;
    void Initialize(int nSpriteSet, int nSprite) override;

    int m_nFrame;           // 0-3
    int m_nSpeed;           // ticks per frame; 0 off
    int m_nCounter;         // ticks since the last frame
    int m_nDir;
    bool m_bShot;
};

// A solid block that costs one health each time the hero comes to stand on it.
class CTest : public CThing {
public:
    CTest();
    int Tick() override;
    void Draw() override;
    void HeroEnter() override;
};

CSpike* ALLOCATECSpike();
CSpikeBall* ALLOCATECSpikeBall();
CCrawler* ALLOCATECCrawler();
CRobot* ALLOCATECRobot();
CFlameThrow* ALLOCATECFlameThrow();
CDynamite* ALLOCATECDynamite();
CAcme* ALLOCATECAcme();
CCamera* ALLOCATECCamera();
CSoftBlock* ALLOCATECSoftBlock();
CFan* ALLOCATECFan();
CTest* ALLOCATECTest();

#endif
