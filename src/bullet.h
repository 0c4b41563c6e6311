// Shots: small objects in their own list, fired by the hero and by robots, and the
// box-against-world test that bullets and rising or falling things share.
#ifndef BULLET_H
#define BULLET_H

#include <cstddef>
#include <vector>

enum {
    BULLET_HERO = 0,
    BULLET_MONSTER = 1
};

enum {
    BULLET_SPEED = 16       // pixels per tick
};

class CBullet {
public:
    CBullet();
    void Tick();
    void Draw();
    // Hit box: the 8 x 8 half of the picture on the side it came from.
    int HitX() const { return m_dx < 0 ? m_x + 8 : m_x; }
    int HitY() const { return m_y; }

    int m_x;            // level x of the left edge of the picture
    int m_y;            // level y of the top of the hit box
    int m_dx;
    int m_dy;
    bool m_bStarted;    // moves only from its second tick on
    bool m_bDrawn;      // first picture is the muzzle flash
    int m_nAnim;        // 0-3
    int m_eType;        // BULLET_HERO or BULLET_MONSTER
    bool m_bRemoved = false;   // during a world pass: skipped, swept at its end
};

// Owned, in firing order; survives level changes.
extern std::vector<CBullet*> g_apBullets;

void HeroShoot(int x, int y, int dx, int dy);
void MonsterShoot(int x, int y, int dx, int dy);
int CountHeroBullets();
void DrawBullets();
void DeleteAllBullets();        // program end and tests
// Deletes the bullet, lazily inside a world pass (see CWorldPass in thing.h).
void RemoveBullet(CBullet* pBullet);
void SweepBullets();
// Calls fn(CBullet*) for every bullet not removed, in firing order; false when fn
// returned false and the walk stopped there.
template <class Fn>
bool ForEachBullet(Fn fn) {
    for (size_t i = 0; i < g_apBullets.size(); ++i)
        if (!g_apBullets[i]->m_bRemoved && !fn(g_apBullets[i])) return false;
    return true;
}
// Is the level-pixel box [x1,x2] x [y1,y2] in a wall or a solid thing? pBullet is the
// bullet being tested (a hero bullet damages shootable solid things), or null.
bool CheckCollision(int x1, int y1, int x2, int y2, CBullet* pBullet);

#endif
