// The level check: a breadth-first search over the hero's states (his body and the items
// he holds), moved by the game's own step.
#include "levelcheck.h"

#include <deque>
#include <map>
#include <memory>

#include "hero.h"
#include "level.h"
#include "mission.h"
#include "thing.h"

LevelCheckSets LevelCheckMissionSets(const CMission* pMission) {
    LevelCheckSets sets(MAX_SPRITE_SETS, nullptr);
    if (pMission)
        for (int n = 0; n < MAX_SPRITE_SETS; n++) sets[(size_t)n] = pMission->GetSpriteData(n);
    return sets;
}

namespace {

const int W = LEVEL_WIDTH, H = LEVEL_HEIGHT;

std::string Cell(int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

struct SThingSeed {
    int type, x, y, set, sprite;
    int id;  // extra 0
};

// A thing's action box as its own class sets it up.
SBounds ActionBox(int nType) {
    std::unique_ptr<CThing> p(g_ThingFactory.Allocate(nType));
    return p ? p->m_ActionBounds : SBounds{-1, -1, -1, -1};
}

// What is solid under one combination of keys and open doors.
struct SWorld {
    std::vector<bool> solid;
    int liftColumnX = -1, liftColumnTop = 0, liftColumnBottom = 0;
    bool boots = false;
    bool Solid(int x, int y) const {
        if (x <= 0 || y <= 0 || x >= W - 1 || y >= H - 1) return true;
        if (solid[(size_t)(y * W + x)]) return true;
        return x == liftColumnX && y >= liftColumnTop && y <= liftColumnBottom;
    }
};

class CCheckHeroWorld : public CHeroWorld {
public:
    explicit CCheckHeroWorld(const SWorld& w) : m_w(w) {}
    bool Solid(int cx, int cy) const override { return m_w.Solid(cx, cy); }
    const SJumpInfo& Jump() const override { return m_w.boots ? jumpBoots : jumpNormal; }

private:
    const SWorld& m_w;
};

// Hero box wholly inside a thing's box, or overlapping it.
bool Inside(const SHeroBody& h, int tx, int ty, const SBounds& b) {
    const int px = (2 * h.x + h.xs) * 8, py = (h.y - 1) * 16;
    return tx * 16 + b.x1 <= px && px + 15 <= tx * 16 + b.x2 && ty * 16 + b.y1 <= py &&
           py + 31 <= ty * 16 + b.y2;
}
bool Overlaps(const SHeroBody& h, int tx, int ty, const SBounds& b) {
    const int px = (2 * h.x + h.xs) * 8, py = (h.y - 1) * 16;
    return px <= tx * 16 + b.x2 && px + 15 >= tx * 16 + b.x1 && py <= ty * 16 + b.y2 &&
           py + 31 >= ty * 16 + b.y1;
}
const SBounds kCellBox = {0, 0, 15, 15};

class CLevelChecker {
public:
    CLevelChecker(const unsigned char* pLevel, const LevelCheckSets& sets)
        : m_pLevel(pLevel), m_sets(sets), m_exitBox(ActionBox(TYPE_EXIT)),
          m_teleBox(ActionBox(TYPE_TELEPORTER)), m_conveyorBox(ActionBox(TYPE_CONVEYOR)),
          m_switchBox(ActionBox(TYPE_DOORACTIVATOR)), m_keyBox(ActionBox(TYPE_KEY)) {}

    SLevelCheck Run() {
        SLevelCheck r;
        r.visited.assign(W * H, false);
        Scan(r);
        if (r.nHeroStarts != 1)
            r.problems.push_back({-1, -1, "the level has " + std::to_string(r.nHeroStarts) +
                                              " hero starts, not one"});
        if (r.nExits < 1) r.problems.push_back({-1, -1, "the level has no exit"});
        if (!r.bBorderClosed)
            r.problems.push_back({m_openX, m_openY, "the outer ring of blocks is not all solid"});
        if (r.nHeroStarts >= 1) Search(r);
        if (r.nExits >= 1 && r.nHeroStarts >= 1 && !r.bExitReached)
            r.problems.push_back({m_startX, m_startY, "no way from the hero start to an exit"});
        if (r.bExitReached && !r.deadEnds.empty())
            r.problems.push_back({r.deadEnds[0].x, r.deadEnds[0].y,
                                  "the hero can get stuck where no exit is in reach, first at " +
                                      Cell(r.deadEnds[0].x, r.deadEnds[0].y)});
        return r;
    }

private:
    enum { NKEYS = 16 };
    const unsigned char* m_pLevel;
    const LevelCheckSets& m_sets;
    const SBounds m_exitBox, m_teleBox, m_conveyorBox, m_switchBox, m_keyBox;
    std::vector<SThingSeed> m_things;
    std::vector<bool> m_staticSolid;  // blocks that stay walls after spawning
    int m_startX = 0, m_startY = 0, m_openX = -1, m_openY = -1;
    std::vector<int> m_keyThing;       // indices of key-giving things (keys, boxes with keys)
    std::vector<int> m_keyId;

    const CSpriteData* Set(int n) const {
        return n >= 0 && (size_t)n < m_sets.size() ? m_sets[(size_t)n] : nullptr;
    }
    int Type(int set, int sprite) const { return Set(set)->m_anType[sprite & 127]; }
    int Extra(int set, int sprite, int e) const { return Set(set)->m_anExtras[sprite & 127][e]; }
    int Flags(int set, int sprite) const { return Extra(set, sprite, SPRITE_EXTRA_FLAGS); }

    void Scan(SLevelCheck& r) {
        m_staticSolid.assign(W * H, false);
        r.bBorderClosed = true;
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++) {
                const unsigned char* b = m_pLevel + (y * W + x) * 4;
                bool solid = false;
                for (int layer = 0; layer < 2; layer++) {
                    const int set = b[layer * 2], sprite = b[layer * 2 + 1];
                    if (!Set(set)) {
                        if (set != 0 || sprite != 0)
                            r.problems.push_back({x, y, "block " + Cell(x, y) + " names sprite set " +
                                                            std::to_string(set) +
                                                            ", which the mission lacks"});
                        continue;
                    }
                    if (sprite >= SPRITES_PER_SET) {
                        r.problems.push_back(
                            {x, y, "block " + Cell(x, y) + " names sprite " + std::to_string(sprite)});
                        continue;
                    }
                    const int type = Type(set, sprite);
                    if (g_ThingFactory.IsRegistered(type)) {
                        m_things.push_back({type, x, y, set, sprite, Extra(set, sprite, 0)});
                        if (type == TYPE_EXIT) r.nExits++;
                    } else if (type == TYPE_HEROSTART) {
                        r.nHeroStarts++;
                        m_startX = x;
                        m_startY = y;
                    } else if (Flags(set, sprite) & SPRITE_FLAG_SOLID) {
                        solid = true;
                    }
                }
                m_staticSolid[(size_t)(y * W + x)] = solid;
                const bool ring = x == 0 || y == 0 || x == W - 1 || y == H - 1;
                if (ring && !solid && r.bBorderClosed) {
                    r.bBorderClosed = false;
                    m_openX = x;
                    m_openY = y;
                }
            }
        for (size_t i = 0; i < m_things.size(); i++) {
            const SThingSeed& t = m_things[i];
            if (t.type == TYPE_KEY) {
                m_keyThing.push_back((int)i);
                m_keyId.push_back(t.id);
            } else if (t.type == TYPE_BOX) {
                const int cs = Extra(t.set, t.sprite, 10), ci = Extra(t.set, t.sprite, 11);
                if (Set(cs) && ci >= 0 && ci < SPRITES_PER_SET && Type(cs, ci) == TYPE_KEY) {
                    m_keyThing.push_back((int)i);
                    m_keyId.push_back(Extra(cs, ci, 0));
                }
            }
        }
        if ((int)m_keyThing.size() > NKEYS) {
            r.problems.push_back({-1, -1, "too many keys for the checker"});
            m_keyThing.resize(NKEYS);
            m_keyId.resize(NKEYS);
        }
    }

    // One tick with the given keys held: 0 none, 1 left, 2 right, 3 jump; then a
    // conveyor under him carries him.
    void Tick(const SWorld& w, SHeroBody& h, int input) const {
        CCheckHeroWorld hw(w);
        const SHeroInput in = {input == 1, input == 2, input == 3};
        HeroStep(h, hw, in);
        for (const SThingSeed& t : m_things)
            if (t.type == TYPE_CONVEYOR && Inside(h, t.x, t.y, m_conveyorBox)) {
                HeroMove(h, hw, t.id != 0 ? 1 : -1, 0, false);
                break;
            }
        if (h.mode == HERO_STANDING) h.jpos = 0;
    }

    // ---- the search ----
    enum { NJUMP = 11, NPHYS = W * 2 * H * 2 * NJUMP };
    static int Encode(const SHeroBody& h) {
        const int jm = h.mode == HERO_STANDING ? 0 : 1 + h.jpos;
        return ((((h.y * W + h.x) * 2 + h.xs) * 2 + h.dir) * NJUMP) + jm;
    }
    static SHeroBody Decode(int code) {
        SHeroBody h;
        const int jm = code % NJUMP;
        code /= NJUMP;
        h.dir = code % 2;
        code /= 2;
        h.xs = code % 2;
        code /= 2;
        h.x = code % W;
        h.y = code / W;
        h.mode = jm == 0 ? HERO_STANDING : HERO_JUMPING;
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
            const bool solid = t.type == TYPE_CONVEYOR || t.type == TYPE_TESTBLOCK ||
                               t.type == TYPE_LIFT || (t.type == TYPE_DOOR && !(items & DoorBit(t.id)));
            if (solid) w.solid[(size_t)(t.y * W + t.x)] = true;
        }
        return w;
    }

    // Where a falling thing comes to rest (it falls while its cell below is free).
    static int LandingRow(const SWorld& w, int x, int y) {
        while (y < H - 1 && !w.Solid(x, y + 1)) y++;
        return y;
    }

    void Search(SLevelCheck& r) {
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
        auto push = [&](int items, const SHeroBody& h) {
            std::vector<bool>& s = seen[items];
            if (s.empty()) s.assign(NPHYS, false);
            const int c = Encode(h);
            const unsigned to = node(items, c);
            if (!first) edges.push_back({from, to});
            first = false;
            if (s[(size_t)c]) return;
            s[(size_t)c] = true;
            queue.push_back({items, c});
        };
        push(0, SHeroBody{m_startX, m_startY, 0, 1, HERO_STANDING, 0});
        std::map<int, SWorld> worlds;
        std::vector<bool> reached(W * H * 2, false);  // (x, xs, y) ever taken
        bool exitWithoutBoots = false;
        while (!queue.empty()) {
            const int items = queue.front().first;
            const SHeroBody h = Decode(queue.front().second);
            from = node(items, queue.front().second);
            queue.pop_front();
            auto wit = worlds.find(items);
            if (wit == worlds.end()) wit = worlds.emplace(items, MakeWorld(items)).first;
            const SWorld& w = wit->second;
            r.visited[(size_t)(h.y * W + h.x)] = true;
            reached[(size_t)((h.y * W + h.x) * 2 + h.xs)] = true;
            if (h.xs) r.visited[(size_t)(h.y * W + h.x + 1)] = true;

            // things the hero touches or uses here
            int newItems = items;
            for (size_t i = 0; i < m_keyThing.size(); i++) {
                const SThingSeed& t = m_things[(size_t)m_keyThing[i]];
                const int ty = t.type == TYPE_BOX ? LandingRow(w, t.x, t.y) : t.y;
                if (Overlaps(h, t.x, ty, m_keyBox)) newItems |= 1 << i;
            }
            for (const SThingSeed& t : m_things) {
                const int flags = Flags(t.set, t.sprite);
                if (t.type == TYPE_POWERBOOTS && (flags & SPRITE_FLAG_INVENTORY)) {
                    const int ty = (flags & SPRITE_FLAG_FALLS) ? LandingRow(w, t.x, t.y) : t.y;
                    if (Overlaps(h, t.x, ty, kCellBox)) newItems |= BOOTS_BIT;
                }
            }
            if (newItems != items) {
                push(newItems, h);
                continue;
            }
            if (h.mode == HERO_STANDING) {
                for (const SThingSeed& t : m_things) {
                    if (t.type == TYPE_EXIT && Inside(h, t.x, t.y, m_exitBox)) {
                        exitNodes.push_back(from);
                        r.bExitReached = true;
                        if (!(items & BOOTS_BIT)) exitWithoutBoots = true;
                    }
                    if (t.type == TYPE_DOORACTIVATOR && Inside(h, t.x, t.y, m_switchBox) &&
                        !(items & DoorBit(t.id))) {
                        for (size_t i = 0; i < m_keyThing.size(); i++)
                            if ((items & (1 << i)) && m_keyId[i] == t.id) push(items | DoorBit(t.id), h);
                    }
                    if (t.type == TYPE_TELEPORTER && Inside(h, t.x, t.y, m_teleBox)) {
                        const SThingSeed* dest = Partner(t);
                        if (dest) push(items, SHeroBody{dest->x, dest->y, 0, h.dir, HERO_STANDING, 0});
                    }
                    if (t.type == TYPE_LIFT && h.xs == 0 && h.x == t.x && h.y == t.y - 1)
                        RideLift(w, t, items, push);
                }
            }
            for (int input = 0; input < 4; input++) {
                SHeroBody n = h;
                Tick(w, n, input);
                push(items, n);
            }
        }
        r.bBootsUsed = r.bExitReached && !exitWithoutBoots;
        if (r.bExitReached) FindDeadEnds(r, maskIndex, edges, exitNodes);
        // collectables nowhere in reach
        const SWorld open = MakeWorld(0xFFFFF);
        for (const SThingSeed& t : m_things) {
            const bool collectable = t.type == TYPE_PICKUP || t.type == TYPE_POWERBOOTS ||
                                     t.type == TYPE_COKE || t.type == TYPE_BANANA ||
                                     t.type == TYPE_FIREPOWER || t.type == TYPE_LETTER ||
                                     t.type == TYPE_KEY;
            if (!collectable) continue;
            const bool falls = t.type == TYPE_BANANA || (Flags(t.set, t.sprite) & SPRITE_FLAG_FALLS);
            const int ty = falls ? LandingRow(open, t.x, t.y) : t.y;
            bool got = false;
            for (int yy = ty; yy <= ty + 1 && yy < H && !got; yy++)
                for (int hx = t.x - 1; hx <= t.x + 1 && !got; hx++)
                    for (int xs = 0; xs < 2 && !got; xs++) {
                        if (hx < 0 || hx >= W) continue;
                        const SHeroBody h{hx, yy, xs, 0, HERO_STANDING, 0};
                        got = reached[(size_t)((yy * W + hx) * 2 + xs)] && Overlaps(h, t.x, ty, kCellBox);
                    }
            if (!got)
                r.unreachable.push_back({t.x, t.y, "type " + std::to_string(t.type) + " at " + Cell(t.x, t.y)});
        }
        for (const SThingSeed& t : m_things)
            if (t.type == TYPE_TELEPORTER && !Partner(t))
                r.problems.push_back({t.x, t.y, "teleporter at " + Cell(t.x, t.y) + " has no partner"});
    }

    // Walks the moves backwards from the exits; a state that no walk reaches can't lead to
    // an exit any more. Reports the cells where the hero stands in such states.
    void FindDeadEnds(SLevelCheck& r, const std::map<int, unsigned>& maskIndex,
                      std::vector<std::pair<unsigned, unsigned>>& edges,
                      const std::vector<unsigned>& exitNodes) const {
        const size_t nodes = maskIndex.size() * (size_t)NPHYS;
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
            const unsigned n = stack.back();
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
        std::vector<bool> reported(W * H, false);
        for (size_t n = 0; n < nodes; n++) {
            if (!known[n] || good[n]) continue;
            const SHeroBody h = Decode((int)(n % NPHYS));
            if (h.mode != HERO_STANDING || reported[(size_t)(h.y * W + h.x)]) continue;
            const int items = masks[n / NPHYS];
            auto wit = worlds.find(items);
            if (wit == worlds.end()) wit = worlds.emplace(items, MakeWorld(items)).first;
            const bool standing = wit->second.Solid(h.x, h.y + 1) || wit->second.Solid(h.x + h.xs, h.y + 1);
            if (!standing) continue;
            reported[(size_t)(h.y * W + h.x)] = true;
            r.deadEnds.push_back({h.x, h.y, "dead end at " + Cell(h.x, h.y)});
        }
        edges.clear();
        edges.shrink_to_fit();
    }

    // The teleporter a teleporter leads to: the first other one with its id, in scan order.
    const SThingSeed* Partner(const SThingSeed& t) const {
        for (const SThingSeed& o : m_things)
            if (o.type == TYPE_TELEPORTER && &o != &t && o.id == t.id) return &o;
        return nullptr;
    }

    // Standing on a lift and holding Up: the column rises while the head is free; at any
    // height the hero may step or jump off, with the column under him for that one tick.
    template <class Push>
    void RideLift(const SWorld& w, const SThingSeed& lift, int items, Push& push) {
        SWorld column = w;
        for (int height = 1;; height++) {
            const int feet = lift.y - height;
            // rising from the previous height needs the cell above the head free
            if (height > 1 && w.Solid(lift.x, feet - 1)) break;
            column.liftColumnX = lift.x;
            column.liftColumnTop = feet + 1;
            column.liftColumnBottom = lift.y;
            for (int dir = 0; dir < 2; dir++)
                for (int input = 1; input < 4; input++) {
                    SHeroBody n{lift.x, feet, 0, dir, HERO_STANDING, 0};
                    Tick(column, n, input);
                    if (n.x == lift.x && n.xs == 0 && n.mode == HERO_STANDING) continue;  // still on it
                    push(items, n);
                }
            if (feet - 2 <= 0) break;
        }
    }
};

}  // namespace

SLevelCheck CheckLevel(const unsigned char* pLevel, const LevelCheckSets& sets) {
    return CLevelChecker(pLevel, sets).Run();
}
