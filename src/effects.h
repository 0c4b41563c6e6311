// Short-lived effect things: explosions, dust puffs and floating score numbers.
#ifndef EFFECTS_H
#define EFFECTS_H

#include "thing.h"

class CExplosion : public CThing {
public:
    CExplosion();
    int Tick() override;
    void Draw() override;

    int m_nCount;       // frames left
    int m_nDX, m_nDY;   // pixel offset of the drawing from the cell
};

class CDust : public CThing {
public:
    enum { MAX_PUFFS = 4, FRAMES = 4 };
    CDust();
    int Tick() override;
    void Draw() override;

    int m_anFrame[MAX_PUFFS];
    int m_anX[MAX_PUFFS];
    int m_anY[MAX_PUFFS];
    int m_nLast;        // last puff started; -1 none yet
};

class CFloatingScore : public CThing {
public:
    enum { MAX_DIGITS = 16 };
    CFloatingScore();
    int Tick() override;
    void Draw() override;
    void SetScore(int nScore);

    int m_nTimer;
    unsigned char m_szDigits[MAX_DIGITS];   // digit values, not characters
    int m_nDigits;
};

#endif
