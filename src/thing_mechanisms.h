// Things the hero works with: keys and the doors they open through door switches,
// lifts that carry him up, teleporters that move him between paired booths, conveyors
// that carry him sideways and the exit that ends the level.
#ifndef THING_MECHANISMS_H
#define THING_MECHANISMS_H

#include "thing.h"

// Common base of keys, doors and door switches: extra 0 of the sprite is the door id
// that ties them together.
class CDoorRelatedType : public CThing {
public:
    CDoorRelatedType();
    void Initialize(int nSpriteSet, int nSprite) override;
    int GetID() const { return m_nDoorID; }

    int m_nDoorID;
};

// Goes into the inventory when touched, for 1000 points; stays when the inventory is full.
class CKey : public CDoorRelatedType {
public:
    CKey();
    void Draw() override;
    int HeroOverlaps() override;
};

// A solid cell that, once opened, plays its three opening frames and vanishes.
class CDoor : public CDoorRelatedType {
public:
    CDoor();
    int Tick() override;
    void Draw() override;
    void OpenDoor();

    int m_nOpening;     // 0 closed; 1-3 opening
};

// Used with the action key from the two rows below it: spends the first carried key of
// its id and opens every door of that id in the level.
class CDoorActivator : public CDoorRelatedType {
public:
    CDoorActivator();
    void Draw() override;
    void Action() override;
};

// A column whose bottom cell is the lift's own cell. Holding the action key on top of
// it raises it a cell per tick with the hero; once he steps off it sinks back.
class CLift : public CThing {
public:
    CLift();
    int Tick() override;
    void Draw() override;
    void Action() override;
    void HeroLeave() override;
    // Action, solid and visible boxes for the current height of the column.
    void SetBoundsFromHeight();

    bool m_bLifting;
};

// A booth that, used with the action key, freezes the hero and after 12 ticks puts him
// on the first other teleporter in the level with the same id (extra 0).
class CTeleporter : public CThing {
public:
    CTeleporter();
    int Tick() override;
    void Draw() override;
    void Action() override;
    void Initialize(int nSpriteSet, int nSprite) override;

    int m_nCountdown;
    bool m_bTeleporting;
    int m_nDestX, m_nDestY;     // where the hero lands
    // Loaded by the first teleporter made in a run; -1 until then, or when it failed.
    static int c_iSoundTeleport;
};

// A solid belt that carries the hero standing on it half a cell per tick; extra 0
// non-zero carries right, zero carries left.
class CConveyor : public CThing {
public:
    CConveyor();
    int Tick() override;
    void Draw() override;
    void Initialize(int nSpriteSet, int nSprite) override;

    int m_nDir;     // +1 right, -1 left
};

// A two-cell-wide doorway standing on its cell and the one to its right. Used with the
// action key it closes over the hero and asks for the next level on its sixth tick.
class CExit : public CThing {
public:
    CExit();
    int Tick() override;
    void Draw() override;
    void Action() override;

    int m_nState;   // -1 waiting; from 0 on the closing sequence
};

CKey* ALLOCATECKey();
CDoor* ALLOCATECDoor();
CDoorActivator* ALLOCATECDoorActivator();
CLift* ALLOCATECLift();
CTeleporter* ALLOCATECTeleporter();
CConveyor* ALLOCATECConveyor();
CExit* ALLOCATECExit();

#endif
