// Bullets and shot collision.
#include "bullet.h"

std::vector<CBullet*> g_apBullets;

CBullet::CBullet()
    : m_x(0), m_y(0), m_dx(0), m_dy(0), m_bStarted(false), m_bDrawn(false), m_nAnim(0),
      m_eType(BULLET_HERO) {}
void CBullet::Tick() {}
void CBullet::Draw() {}
void HeroShoot(int, int, int, int) {}
void MonsterShoot(int, int, int, int) {}
int CountHeroBullets() { return 0; }
void DrawBullets() {}
void DeleteAllBullets() {}
bool CheckCollision(int, int, int, int, CBullet*) { return false; }
