// Checks that a level can be played through: one hero start, an exit, a closed border,
// and a way from the start to the exit that the hero's own moves can take — walking in
// half cells, falling, jumping along the jump tables, riding lifts and conveyors, using
// teleporters, and opening doors only with keys found on the way. Power boots found on
// the way give the higher jump from then on.
//
// The search runs on the hero's rules tick by tick, so a ledge four cells up is out of
// reach of the normal jump. It is optimistic only about fights: monsters, hazards and
// fans are taken as survivable, soft blocks as shot away, boxes as opened.
#ifndef WORLDCHECK_H
#define WORLDCHECK_H

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>
#include "worldtext.h"

namespace world {

enum {
    T_NOTHING = 0, T_DUST = 6, T_LIFT = 7, T_TELEPORTER = 8, T_FIREPOWER = 11,
    T_CONVEYOR = 13, T_LETTER = 14, T_BOX = 15, T_PICKUP = 17, T_POWERBOOTS = 19,
    T_COKE = 20, T_DYNAMITE = 23, T_FLAMETHROW = 24, T_KEY = 25, T_DOOR = 26,
    T_DOORACTIVATOR = 27, T_FAN = 28, T_EXIT = 31, T_HEROSTART = 32, T_ACME = 35,
    T_BALLOON = 36, T_SPIKE = 37, T_CRAWLER = 38, T_BANANA = 39, T_CAMERA = 40,
    T_SOFTBLOCK = 41, T_TESTBLOCK = 42, T_SPIKEBALL = 43, T_ROBOT = 44
};

enum { FLAG_SOLID = 1, FLAG_FALLS = 4, FLAG_INVENTORY = 8 };

// Types that spawn a thing (and so clear their layer when the level starts).
inline bool SpawnsThing(int type) {
    static const int kTypes[] = {43, 42, 31, 14, 15, 8, 26, 25, 27, 41, 40, 39, 20, 38,
                                 37, 36, 35, 17, 19, 44, 7, 13, 24, 23, 28, 11, 6};
    for (int t : kTypes)
        if (t == type) return true;
    return false;
}

struct SSpriteInfo {
    int type = 0;
    int extras[12] = {0};
};

// The sprite attributes of a mission: type and extras of every sprite of every set.
class CSpriteTable {
public:
    CSpriteTable() : m_info(256 * 128), m_present(256, false) {}
    void SetPresent(int set) { m_present[set] = true; }
    bool Present(int set) const { return set >= 0 && set < 256 && m_present[set]; }
    SSpriteInfo& At(int set, int sprite) { return m_info[set * 128 + (sprite & 127)]; }
    const SSpriteInfo& At(int set, int sprite) const { return m_info[set * 128 + (sprite & 127)]; }
    int Flags(int set, int sprite) const { return At(set, sprite).extras[4]; }

    // Reads an attribute file: a count, then per sprite a type, twelve extras and a
    // trailing value, as integers separated by white space and commas.
    bool LoadAttributeFile(int set, const std::string& path) {
        FILE* f = fopen(path.c_str(), "r");
        if (!f) return false;
        int count = 0;
        bool ok = fscanf(f, "%i", &count) == 1;
        for (int n = 0; ok && n < 128; n++) {
            SSpriteInfo& s = At(set, n);
            ok = fscanf(f, "%i", &s.type) == 1;
            for (int e = 0; ok && e < 12; e++) ok = fscanf(f, e < 11 ? "%i," : "%i", &s.extras[e]) == 1;
            int trailing;
            if (ok) ok = fscanf(f, "%i", &trailing) == 1;
        }
        fclose(f);
        if (ok) SetPresent(set);
        return ok;
    }

private:
    std::vector<SSpriteInfo> m_info;
    std::vector<bool> m_present;
};

struct SThingSeed {
    int type, x, y, set, sprite;
    int id;  // extra 0
};

struct SCheckResult {
    int heroStarts = 0;
    int exits = 0;
    bool borderClosed = false;
    bool exitReached = false;
    bool bootsUsed = false;           // the way found needs the power boots
    std::vector<std::string> problems;
    std::vector<std::string> unreachable;  // collectables the hero can't get to
    std::vector<std::string> deadEnds;     // cells he can stand on but never leave for the exit
    std::vector<std::string> notes;
    std::vector<bool> visited;        // 128 x 100 cells the hero's feet reached
    bool Ok() const { return problems.empty(); }
};

class CLevelChecker {
public:
    CLevelChecker(const std::vector<unsigned char>& level, const CSpriteTable& sprites)
        : m_level(level), m_sprites(sprites) {}

    SCheckResult Run() {
        SCheckResult r;
        r.visited.assign(MAP_W * MAP_H, false);
        Scan(r);
        if (r.heroStarts != 1)
            r.problems.push_back("the level has " + std::to_string(r.heroStarts) +
                                 " hero starts, not one");
        if (r.exits < 1) r.problems.push_back("the level has no exit");
        if (!r.borderClosed) r.problems.push_back("the outer ring of blocks is not all solid");
        if (r.heroStarts >= 1) Search(r);
        if (r.exits >= 1 && r.heroStarts >= 1 && !r.exitReached)
            r.problems.push_back("no way from the hero start to an exit");
        if (r.exitReached && !r.deadEnds.empty())
            r.problems.push_back("the hero can get stuck where no exit is in reach, first at " +
                                 r.deadEnds[0]);
        return r;
    }

private:
    enum { NKEYS = 16 };
    const std::vector<unsigned char>& m_level;
    const CSpriteTable& m_sprites;
    std::vector<SThingSeed> m_things;
    std::vector<bool> m_staticSolid;  // blocks that stay walls after spawning
    int m_startX = 0, m_startY = 0;
    std::vector<int> m_keyThing;       // indices of key-giving things (keys, boxes with keys)
    std::vector<int> m_keyId;

    const unsigned char* Block(int x, int y) const { return &m_level[(y * MAP_W + x) * 4]; }

    void Scan(SCheckResult& r) {
        m_staticSolid.assign(MAP_W * MAP_H, false);
        r.borderClosed = true;
        for (int y = 0; y < MAP_H; y++)
            for (int x = 0; x < MAP_W; x++) {
                const unsigned char* b = Block(x, y);
                bool solid = false;
                for (int layer = 0; layer < 2; layer++) {
                    int set = b[layer * 2], sprite = b[layer * 2 + 1];
                    if (!m_sprites.Present(set)) {
                        if (set != 0 || sprite != 0)
                            r.problems.push_back("block (" + std::to_string(x) + ", " +
                                                 std::to_string(y) + ") names sprite set " +
                                                 std::to_string(set) + ", which the mission lacks");
                        continue;
                    }
                    if (sprite > 127) {
                        r.problems.push_back("block (" + std::to_string(x) + ", " +
                                             std::to_string(y) + ") names sprite " +
                                             std::to_string(sprite));
                        continue;
                    }
                    const SSpriteInfo& s = m_sprites.At(set, sprite);
                    if (s.type == T_HEROSTART) {
                        r.heroStarts++;
                        m_startX = x;
                        m_startY = y;
                    } else if (SpawnsThing(s.type)) {
                        m_things.push_back({s.type, x, y, set, sprite, s.extras[0]});
                        if (s.type == T_EXIT) r.exits++;
                    } else if (s.extras[4] & FLAG_SOLID) {
                        solid = true;
                    }
                }
                m_staticSolid[y * MAP_W + x] = solid;
                bool ring = x == 0 || y == 0 || x == MAP_W - 1 || y == MAP_H - 1;
                if (ring && !solid) r.borderClosed = false;
            }
        for (size_t i = 0; i < m_things.size(); i++) {
            const SThingSeed& t = m_things[i];
            if (t.type == T_KEY) {
                m_keyThing.push_back((int)i);
                m_keyId.push_back(t.id);
            } else if (t.type == T_BOX) {
                const SSpriteInfo& box = m_sprites.At(t.set, t.sprite);
                int cs = box.extras[10], ci = box.extras[11];
                if (m_sprites.Present(cs) && ci >= 0 && ci < 128 &&
                    m_sprites.At(cs, ci).type == T_KEY) {
                    m_keyThing.push_back((int)i);
                    m_keyId.push_back(m_sprites.At(cs, ci).extras[0]);
                }
            }
        }
        if ((int)m_keyThing.size() > NKEYS) {
            r.problems.push_back("too many keys for the checker");
            m_keyThing.resize(NKEYS);
            m_keyId.resize(NKEYS);
        }
    }

    // ---- the hero's rules ----
    struct SHero {
        int x, xs, y, dir, mode, jpos;
    };
    // What is solid under one combination of keys and open doors.
    struct SWorld {
        std::vector<bool> solid;
        int liftColumnX = -1, liftColumnTop = 0, liftColumnBottom = 0;
        bool boots = false;
    };

    bool Solid(const SWorld& w, int x, int y) const {
        if (x <= 0 || y <= 0 || x >= MAP_W - 1 || y >= MAP_H - 1) return true;
        if (w.solid[y * MAP_W + x]) return true;
        return x == w.liftColumnX && y >= w.liftColumnTop && y <= w.liftColumnBottom;
    }

    int MoveHero(const SWorld& w, SHero& h, int dx, int dy, bool turn) const {
        int result = 0;
        if (dx != 0) {
            if (turn && ((h.dir == 1 && dx < 0) || (h.dir == 0 && dx > 0))) {
                h.dir = (dx + 1) / 2;
                return 0;
            }
            if (dx > 0) {
                if (h.xs == 0 && (Solid(w, h.x + 1, h.y) || Solid(w, h.x + 1, h.y - 1)))
                    result = 2;
                else {
                    h.x += h.xs;
                    h.xs ^= 1;
                }
            } else {
                if (h.xs == 0 && (Solid(w, h.x - 1, h.y) || Solid(w, h.x - 1, h.y - 1)))
                    result = 2;
                else {
                    h.xs ^= 1;
                    h.x -= h.xs;
                }
            }
        }
        if (dy != 0) {
            int row = dy > 0 ? h.y + 1 : h.y - 2;
            if (Solid(w, h.x, row) || Solid(w, h.x + h.xs, row))
                result = 1;
            else {
                h.y += dy;
                result = 0;
            }
        }
        return result;
    }

    static const int* JumpTable(bool boots, int& steps) {
        static const int kNormal[] = {-1, -1, -1, 0, 0, 0, 1, 1};
        static const int kBoots[] = {-1, -1, -1, -1, 0, 0, 0, 1, 1, 1};
        steps = boots ? 10 : 8;
        return boots ? kBoots : kNormal;
    }

    // Hero box wholly inside a thing's action box (x1..x2, y1..y2 relative to its cell).
    static bool Inside(const SHero& h, int tx, int ty, int x1, int y1, int x2, int y2) {
        int px = (2 * h.x + h.xs) * 8, py = (h.y - 1) * 16;
        return tx * 16 + x1 <= px && px + 15 <= tx * 16 + x2 && ty * 16 + y1 <= py &&
               py + 31 <= ty * 16 + y2;
    }
    static bool Overlaps(const SHero& h, int tx, int ty, int x1, int y1, int x2, int y2) {
        int px = (2 * h.x + h.xs) * 8, py = (h.y - 1) * 16;
        return px <= tx * 16 + x2 && px + 15 >= tx * 16 + x1 && py <= ty * 16 + y2 &&
               py + 31 >= ty * 16 + y1;
    }

    // One tick with the given keys held: 0 none, 1 left, 2 right, 3 jump.
    void Tick(const SWorld& w, SHero& h, int input) const {
        bool jump = input == 3;
        if (!(jump && h.mode != 1)) {
            if (input == 1) MoveHero(w, h, -1, 0, true);
            if (input == 2) MoveHero(w, h, 1, 0, true);
        }
        if (h.mode == 0) {
            int r = MoveHero(w, h, 0, 1, true);
            if (jump && r == 1) {
                h.mode = 1;
                h.jpos = 0;
            }
        } else {
            int steps;
            const int* table = JumpTable(w.boots, steps);
            if (h.jpos >= steps) h.jpos = steps - 1;
            int step = table[h.jpos];
            if (step != 0 && MoveHero(w, h, 0, step, true) == 1) {
                h.mode = 0;
                h.jpos = 0;
            }
            h.jpos++;
            if (h.jpos >= steps) h.mode = 0;
        }
        // conveyors carry a hero standing on them
        for (const SThingSeed& t : m_things)
            if (t.type == T_CONVEYOR && Inside(h, t.x, t.y, -7, -32, 23, -1)) {
                MoveHero(w, h, t.id != 0 ? 1 : -1, 0, false);
                break;
            }
        if (h.x < 1) h.x = 1;
        if (h.x > MAP_W - 2) h.x = MAP_W - 2;
        if (h.y < 2) h.y = 2;
        if (h.y > MAP_H - 1) h.y = MAP_H - 1;
        if (h.mode == 0) h.jpos = 0;
    }

    // ---- the search ----
    enum { NPHYS = MAP_W * 2 * MAP_H * 2 * 11 };
    static int Encode(const SHero& h) {
        int jm = h.mode == 0 ? 0 : 1 + h.jpos;
        return ((((h.y * MAP_W + h.x) * 2 + h.xs) * 2 + h.dir) * 11) + jm;
    }
    static SHero Decode(int code) {
        SHero h;
        int jm = code % 11;
        code /= 11;
        h.dir = code % 2;
        code /= 2;
        h.xs = code % 2;
        code /= 2;
        h.x = code % MAP_W;
        h.y = code / MAP_W;
        h.mode = jm == 0 ? 0 : 1;
        h.jpos = jm == 0 ? 0 : jm - 1;
        return h;
    }

    // Item state: bits 0-15 keys taken, 16-19 doors of ids 1-4 opened, 20 boots.
    enum { BOOTS_BIT = 1 << 20 };
    static int DoorBit(int id) { return (id >= 1 && id <= 4) ? 1 << (15 + id) : 0; }

    SWorld MakeWorld(int items) const {
        SWorld w;
        w.solid = m_staticSolid;
        w.boots = (items & BOOTS_BIT) != 0;
        for (const SThingSeed& t : m_things) {
            bool solid = t.type == T_CONVEYOR || t.type == T_TESTBLOCK || t.type == T_LIFT ||
                         (t.type == T_DOOR && !(items & DoorBit(t.id)));
            if (solid) w.solid[t.y * MAP_W + t.x] = true;
        }
        return w;
    }

    // Where a falling thing comes to rest (it falls while its cell below is free).
    int LandingRow(const SWorld& w, int x, int y) const {
        while (y < MAP_H - 1 && !Solid(w, x, y + 1)) y++;
        return y;
    }

    void Search(SCheckResult& r) {
        std::map<int, std::vector<bool>> seen;  // item state -> physical states visited
        std::map<int, unsigned> maskIndex;      // item state -> its block of node numbers
        std::deque<std::pair<int, int>> queue;
        // every move found, as (from, to) node numbers, for the backward search
        std::vector<std::pair<unsigned, unsigned>> edges;
        std::vector<unsigned> exitNodes;
        unsigned from = 0;
        auto node = [&](int items, int code) {
            auto it = maskIndex.find(items);
            if (it == maskIndex.end()) it = maskIndex.emplace(items, (unsigned)maskIndex.size()).first;
            return it->second * (unsigned)NPHYS + (unsigned)code;
        };
        bool first = true;
        auto push = [&](int items, const SHero& h) {
            std::vector<bool>& s = seen[items];
            if (s.empty()) s.assign(NPHYS, false);
            int c = Encode(h);
            unsigned to = node(items, c);
            if (!first) edges.push_back({from, to});
            first = false;
            if (s[c]) return;
            s[c] = true;
            queue.push_back({items, c});
        };
        SHero start{m_startX, 0, m_startY, 1, 0, 0};
        push(0, start);
        std::map<int, SWorld> worlds;
        std::vector<bool> reached(MAP_W * MAP_H * 2, false);  // (x, xs, y) ever taken
        bool exitWithoutBoots = false;
        while (!queue.empty()) {
            int items = queue.front().first;
            SHero h = Decode(queue.front().second);
            from = node(items, queue.front().second);
            queue.pop_front();
            auto wit = worlds.find(items);
            if (wit == worlds.end()) wit = worlds.emplace(items, MakeWorld(items)).first;
            const SWorld& w = wit->second;
            r.visited[h.y * MAP_W + h.x] = true;
            reached[(h.y * MAP_W + h.x) * 2 + h.xs] = true;
            if (h.xs) r.visited[h.y * MAP_W + h.x + 1] = true;

            // things the hero touches or uses here
            int newItems = items;
            for (size_t i = 0; i < m_keyThing.size(); i++) {
                const SThingSeed& t = m_things[m_keyThing[i]];
                int ty = t.type == T_BOX ? LandingRow(w, t.x, t.y) : t.y;
                if (Overlaps(h, t.x, ty, 0, 0, 15, 15)) newItems |= 1 << i;
            }
            for (const SThingSeed& t : m_things) {
                if (t.type == T_POWERBOOTS && (m_sprites.Flags(t.set, t.sprite) & FLAG_INVENTORY)) {
                    int ty = (m_sprites.Flags(t.set, t.sprite) & FLAG_FALLS) ? LandingRow(w, t.x, t.y) : t.y;
                    if (Overlaps(h, t.x, ty, 0, 0, 15, 15)) newItems |= BOOTS_BIT;
                }
            }
            if (newItems != items) {
                push(newItems, h);
                continue;
            }
            if (h.mode == 0) {
                for (const SThingSeed& t : m_things) {
                    if (t.type == T_EXIT && Inside(h, t.x, t.y, 0, -16, 31, 15)) {
                        exitNodes.push_back(from);
                        r.exitReached = true;
                        if (!(items & BOOTS_BIT)) exitWithoutBoots = true;
                    }
                    if (t.type == T_DOORACTIVATOR && Inside(h, t.x, t.y, -8, 0, 23, 31) &&
                        !(items & DoorBit(t.id))) {
                        for (size_t i = 0; i < m_keyThing.size(); i++)
                            if ((items & (1 << i)) && m_keyId[i] == t.id) push(items | DoorBit(t.id), h);
                    }
                    if (t.type == T_TELEPORTER && Inside(h, t.x, t.y, -8, -16, 23, 15)) {
                        const SThingSeed* dest = Partner(t);
                        if (dest) push(items, SHero{dest->x, 0, dest->y, h.dir, 0, 0});
                    }
                    if (t.type == T_LIFT && h.xs == 0 && h.x == t.x && h.y == t.y - 1)
                        RideLift(w, t, items, push);
                }
            }
            for (int input = 0; input < 4; input++) {
                SHero n = h;
                Tick(w, n, input);
                push(items, n);
            }
        }
        r.bootsUsed = r.exitReached && !exitWithoutBoots;
        if (r.exitReached) FindDeadEnds(r, maskIndex, edges, exitNodes);
        // collectables nowhere in reach
        SWorld open = MakeWorld(0xFFFFF);
        for (const SThingSeed& t : m_things) {
            bool collectable = t.type == T_PICKUP || t.type == T_POWERBOOTS || t.type == T_COKE ||
                               t.type == T_BANANA || t.type == T_FIREPOWER || t.type == T_LETTER ||
                               t.type == T_KEY;
            if (!collectable) continue;
            bool falls = t.type == T_BANANA || (m_sprites.Flags(t.set, t.sprite) & FLAG_FALLS);
            int ty = falls ? LandingRow(open, t.x, t.y) : t.y;
            bool got = false;
            for (int yy = ty; yy <= ty + 1 && yy < MAP_H && !got; yy++)
                for (int hx = t.x - 1; hx <= t.x + 1 && !got; hx++)
                    for (int xs = 0; xs < 2 && !got; xs++) {
                        if (hx < 0 || hx >= MAP_W) continue;
                        SHero h{hx, xs, yy, 0, 0, 0};
                        got = reached[(yy * MAP_W + hx) * 2 + xs] && Overlaps(h, t.x, ty, 0, 0, 15, 15);
                    }
            if (!got)
                r.unreachable.push_back("type " + std::to_string(t.type) + " at (" +
                                        std::to_string(t.x) + ", " + std::to_string(t.y) + ")");
        }
        for (const SThingSeed& t : m_things)
            if (t.type == T_TELEPORTER && !Partner(t))
                r.problems.push_back("teleporter at (" + std::to_string(t.x) + ", " +
                                     std::to_string(t.y) + ") has no partner");
        r.notes.push_back(std::to_string(seen.size()) + " item states searched");
    }

    // Walks the moves backwards from the exits; a state that no walk reaches can't lead to
    // an exit any more. Reports the cells where the hero stands in such states.
    void FindDeadEnds(SCheckResult& r, const std::map<int, unsigned>& maskIndex,
                      std::vector<std::pair<unsigned, unsigned>>& edges,
                      const std::vector<unsigned>& exitNodes) const {
        size_t nodes = maskIndex.size() * (size_t)NPHYS;
        std::vector<unsigned> start(nodes + 1, 0);
        for (auto& e : edges) start[e.second + 1]++;
        for (size_t i = 0; i < nodes; i++) start[i + 1] += start[i];
        std::vector<unsigned> preds(edges.size());
        std::vector<unsigned> fill(start.begin(), start.end() - 1);
        std::vector<bool> known(nodes, false);  // states that took part in the search
        for (auto& e : edges) {
            preds[fill[e.second]++] = e.first;
            known[e.first] = known[e.second] = true;
        }
        std::vector<bool> good(nodes, false);
        std::vector<unsigned> stack(exitNodes.begin(), exitNodes.end());
        for (unsigned n : exitNodes) good[n] = true;
        while (!stack.empty()) {
            unsigned n = stack.back();
            stack.pop_back();
            for (unsigned i = start[n]; i < start[n + 1]; i++)
                if (!good[preds[i]]) {
                    good[preds[i]] = true;
                    stack.push_back(preds[i]);
                }
        }
        std::vector<int> masks(maskIndex.size());
        for (auto& kv : maskIndex) masks[kv.second] = kv.first;
        std::map<int, SWorld> worlds;
        std::vector<bool> reported(MAP_W * MAP_H, false);
        for (size_t n = 0; n < nodes; n++) {
            if (!known[n] || good[n]) continue;
            SHero h = Decode((int)(n % NPHYS));
            if (h.mode != 0 || reported[h.y * MAP_W + h.x]) continue;
            int items = masks[n / NPHYS];
            auto wit = worlds.find(items);
            if (wit == worlds.end()) wit = worlds.emplace(items, MakeWorld(items)).first;
            bool standing = Solid(wit->second, h.x, h.y + 1) || Solid(wit->second, h.x + h.xs, h.y + 1);
            if (!standing) continue;
            reported[h.y * MAP_W + h.x] = true;
            r.deadEnds.push_back("(" + std::to_string(h.x) + ", " + std::to_string(h.y) + ")");
        }
        edges.clear();
        edges.shrink_to_fit();
    }

    // The teleporter a teleporter leads to: the first other one with its id, in scan order.
    const SThingSeed* Partner(const SThingSeed& t) const {
        for (const SThingSeed& o : m_things)
            if (o.type == T_TELEPORTER && &o != &t && o.id == t.id) return &o;
        return nullptr;
    }

    // Standing on a lift and holding Up: the column rises while the head is free; at any
    // height the hero may step or jump off, with the column under him for that one tick.
    template <class Push>
    void RideLift(const SWorld& w, const SThingSeed& lift, int items, Push& push) {
        SWorld column = w;
        for (int height = 1;; height++) {
            int feet = lift.y - height;
            if (height > 1) {
                // rising from the previous height needs the cell above the head free
                if (Solid(w, lift.x, feet - 1)) break;
            }
            column.liftColumnX = lift.x;
            column.liftColumnTop = feet + 1;
            column.liftColumnBottom = lift.y;
            for (int dir = 0; dir < 2; dir++)
                for (int input = 1; input < 4; input++) {
                    SHero n{lift.x, 0, feet, dir, 0, 0};
                    Tick(column, n, input);
                    if (n.x == lift.x && n.xs == 0 && n.mode == 0) continue;  // still on it
                    push(items, n);
                }
            if (feet - 2 <= 0) break;
        }
    }
};

}  // namespace world

#endif
