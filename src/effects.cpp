// Explosions, dust and floating scores.
#include "effects.h"

CExplosion::CExplosion() : m_nCount(4), m_nDX(0), m_nDY(0) {}
int CExplosion::Tick() { return 0; }
void CExplosion::Draw() {}
CDust::CDust() : m_nLast(-1) {
    for (int i = 0; i < MAX_PUFFS; i++) m_anFrame[i] = m_anX[i] = m_anY[i] = -1;
}
int CDust::Tick() { return 0; }
void CDust::Draw() {}
CFloatingScore::CFloatingScore() : m_nTimer(1), m_szDigits(), m_nDigits(0) {}
int CFloatingScore::Tick() { return 0; }
void CFloatingScore::Draw() {}
void CFloatingScore::SetScore(int) {}

CThing* CreateDust(int, int) { return nullptr; }
CThing* CreateExplosion(int, int) { return nullptr; }
CThing* CreateFloatingScore(int, int, int) { return nullptr; }
