// Things the hero collects or that reward him: pickups (boots and cola cans among
// them), bananas, firepower, the bonus-word letters, boxes that release what they hold
// when shot, and balloons that rise away unless caught.
#ifndef THING_PICKUPS_H
#define THING_PICKUPS_H

#include "thing.h"

// A collectable whose whole behaviour comes from its sprite: score extra 2 x 100 +
// extra 1, health extra 0, and the flags animated, falls, inventory and persistent.
class CPickup : public CThing {
public:
    CPickup();
    int Tick() override;
    void Draw() override;
    int HeroOverlaps() override;
    void Initialize(int nSpriteSet, int nSprite) override;
    bool OnInventoryClear() override;

    int m_nScore;
    int m_nHealth;
    int m_nAnim;            // 0-3; -1 not animated
    bool m_bInventory;
    bool m_bPersistent;     // only with m_bInventory
};

// Power boots: a pickup that, taken into the inventory, gives the longer jump.
class CBoots : public CPickup {
public:
    int HeroOverlaps() override;
    void OnInventoryLoad() override;
};

// A cola can: a pickup that, once shot, rises until it meets a wall and is worth 200
// points if caught on the way.
class CCoke : public CPickup {
public:
    CCoke();
    int Tick() override;
    void Draw() override;
    int HeroOverlaps() override;
    int OnHeroShot() override;
    bool IsShot() const { return m_nRise != -1; }

    int m_nRise;            // -1 not shot; pixels risen since
    int m_nFrame;           // 0-3, the shot can's animation
};

// Worth more once shot; the first shot peels it, later ones pass through.
class CBanana : public CThing {
public:
    CBanana();
    void Draw() override;
    int HeroOverlaps() override;
    int OnHeroShot() override;

    bool m_bShot;
};

// One more hero bullet allowed in flight.
class CFirepower : public CThing {
public:
    CFirepower();
    void Draw() override;
    int HeroOverlaps() override;
};

// A letter of the six-letter bonus word; extra 11 is its place (0-5). Taking a level's
// letters in their order gives a bonus on top of their points.
class CLetter : public CThing {
public:
    enum { WORD_LENGTH = 6 };
    CLetter();
    void Draw() override;
    int HeroOverlaps() override;
    void Initialize(int nSpriteSet, int nSprite) override;

    int m_nLetter;
    // Place of the next letter that continues the word in order.
    static int c_nBonusIndex;
};

void CLetterPerLevelInit();

// A crate that falls and, when shot, explodes and releases the thing of the sprite
// named by extras 10 (set) and 11 (sprite).
class CBox : public CThing {
public:
    CBox();
    void Draw() override;
    int OnHeroShot() override;
    void Initialize(int nSpriteSet, int nSprite) override;
    void SetContents(int nSet, int nSprite);

    int m_nContentSet;
    int m_nContentSprite;
};

// Two cells tall (balloon in row y - 1, string in row y); rises a pixel a tick from the
// level start until caught, shot, or it meets a wall or a solid thing.
class CBalloon : public CThing {
public:
    CBalloon();
    int Tick() override;
    void Draw() override;
    int HeroOverlaps() override;
    int OnHeroShot() override;

    int m_nRise;
};

CPickup* ALLOCATECPickup();
CBoots* ALLOCATECBoots();
CCoke* ALLOCATECCoke();
CBanana* ALLOCATECBanana();
CFirepower* ALLOCATECFirepower();
CLetter* ALLOCATECLetter();
CBox* ALLOCATECBox();
CBalloon* ALLOCATECBalloon();

#endif
