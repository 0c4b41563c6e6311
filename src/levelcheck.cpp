// The level check: a breadth-first search over the hero's states (his body and the items
// he holds), moved by the game's own step.
#include "levelcheck.h"

#include <algorithm>
#include <cstdint>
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

// Hazards that hurt whenever the hero is in them, with no timing to wait for.
bool IsLastingHazard(int type) { return type == TYPE_SPIKE || type == TYPE_SPIKEBALL || type == TYPE_TESTBLOCK; }

// Steps a take-off or a change of steering is shifted by, each way, and the ticks a
// shifted jump may lose against the quickest way.
enum { SHIFT_MAX = 8, SLACK_TICKS = 4 };
const uint16_t FAR = 0xFFFF;   // no way to an exit

// A way through the states: (item state, body code) and the input that led there
// (0-3 a tick with those keys, VIA_OTHER an item, door, teleporter or lift).
enum { VIA_OTHER = 4 };
struct SRouteStep {
    int items, code, via;
};

class CLevelChecker {
public:
    CLevelChecker(const unsigned char* pLevel, const LevelCheckSets& sets)
        : m_pLevel(pLevel), m_sets(sets), m_exitBox(ActionBox(TYPE_EXIT)),
          m_teleBox(ActionBox(TYPE_TELEPORTER)), m_conveyorBox(ActionBox(TYPE_CONVEYOR)),
          m_switchBox(ActionBox(TYPE_DOORACTIVATOR)), m_keyBox(ActionBox(TYPE_KEY)),
          m_spikeBox(ActionBox(TYPE_SPIKE)), m_ballBox(ActionBox(TYPE_SPIKEBALL)),
          m_testBox(ActionBox(TYPE_TESTBLOCK)) {}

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
        if (r.nHeroStarts >= 1) {
            std::vector<SRouteStep> full, safe;
            Search(r, false, full);
            if (r.bExitReached) {
                // a quickest way clear of hazards is the quickest safe way too
                bool touches = false;
                for (const SRouteStep& step : full) touches = touches || TouchesHazard(Decode(step.code));
                if (touches) {
                    SLevelCheck ignored;
                    ignored.visited.assign(W * H, false);
                    Search(ignored, true, safe);
                    if (safe.empty()) ReportHazardsOnWay(r, full);
                }
                MeasureJumps(r, safe.empty() ? full : safe);
            }
        }
        if (r.nExits >= 1 && r.nHeroStarts >= 1 && !r.bExitReached)
            r.problems.push_back({m_startX, m_startY, "no way from the hero start to an exit"});
        if (r.bExitReached && !r.deadEnds.empty())
            r.problems.push_back({r.deadEnds[0].x, r.deadEnds[0].y,
                                  "the hero can get stuck where no exit is in reach, first at " +
                                      Cell(r.deadEnds[0].x, r.deadEnds[0].y)});
        return r;
    }

    bool Route(int nOpenDoors, bool bBoots, SHeroBody& body, int tx, int ty, std::vector<int>& inputs,
               std::vector<SHeroBody>* pPath) {
        SLevelCheck scan;
        Scan(scan);
        if (body.x < 0) {
            if (scan.nHeroStarts < 1) return false;
            body = SHeroBody{m_startX, m_startY, 0, 1, HERO_STANDING, 0};
        }
        int items = bBoots ? BOOTS_BIT : 0;
        for (int id = 1; id <= 4; id++)
            if (nOpenDoors & (1 << id)) items |= DoorBit(id);
        const SWorld w = MakeWorld(items);
        // a way clear of spikes, spike balls and test blocks if there is one
        return RouteIn(w, body, tx, ty, true, inputs, pPath) || RouteIn(w, body, tx, ty, false, inputs, pPath);
    }

    bool RouteIn(const SWorld& w, SHeroBody& body, int tx, int ty, bool bAvoidHazards, std::vector<int>& inputs,
                 std::vector<SHeroBody>* pPath) {
        std::vector<int> before(NPHYS, -1);
        std::vector<uint8_t> viaOf(NPHYS, (uint8_t)VIA_OTHER);
        std::deque<int> queue;
        const int first = Encode(body);
        before[(size_t)first] = first;
        queue.push_back(first);
        while (!queue.empty()) {
            const int c = queue.front();
            queue.pop_front();
            const SHeroBody h = Decode(c);
            if (h.x == tx && h.y == ty && h.xs == 0 && OnGround(w, h)) {
                inputs.clear();
                if (pPath) pPath->clear();
                for (int n = c; n != first; n = before[(size_t)n]) {
                    inputs.push_back(viaOf[(size_t)n]);
                    if (pPath) pPath->push_back(Decode(n));
                }
                std::reverse(inputs.begin(), inputs.end());
                if (pPath) std::reverse(pPath->begin(), pPath->end());
                body = h;
                return true;
            }
            const int held = viaOf[(size_t)c] < VIA_OTHER ? viaOf[(size_t)c] : 0;
            for (int k = 0; k < 4; k++) {
                const int input = k == 0 ? held : (k <= held ? k - 1 : k);
                SHeroBody n = h;
                Tick(w, n, input);
                const int nc = Encode(n);
                if (before[(size_t)nc] >= 0) continue;
                if (bAvoidHazards && TouchesHazard(n)) continue;
                before[(size_t)nc] = c;
                viaOf[(size_t)nc] = (uint8_t)input;
                queue.push_back(nc);
            }
        }
        return false;
    }

private:
    enum { NKEYS = 16 };
    const unsigned char* m_pLevel;
    const LevelCheckSets& m_sets;
    const SBounds m_exitBox, m_teleBox, m_conveyorBox, m_switchBox, m_keyBox;
    const SBounds m_spikeBox, m_ballBox, m_testBox;
    // the full search's node numbering and each node's ticks to the nearest exit
    std::map<int, unsigned> m_maskIndex;
    std::vector<uint16_t> m_dist;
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
                    if (LevelCheckSpawns(type)) {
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

    // Breadth first from the start; the quickest way to an exit comes back in `route`.
    // Avoiding hazards, states in one lead nowhere and only the way is of interest.
    void Search(SLevelCheck& r, bool avoidHazards, std::vector<SRouteStep>& route) {
        std::map<int, std::vector<bool>> seen;  // item state -> physical states visited
        std::map<int, unsigned> maskIndex;      // item state -> its block of node numbers
        // per item state: each node's node before and the input between them
        std::vector<std::vector<unsigned>> before;
        std::vector<std::vector<uint8_t>> viaOf;
        int via = VIA_OTHER;
        std::deque<std::pair<int, int>> queue;
        // every move found, as (from, to) node numbers, for the backward search
        std::vector<std::pair<unsigned, unsigned>> edges;
        std::vector<unsigned> exitNodes;
        unsigned from = 0;
        auto node = [&](int items, int code) {
            auto it = maskIndex.find(items);
            if (it == maskIndex.end()) {
                it = maskIndex.emplace(items, (unsigned)maskIndex.size()).first;
                before.emplace_back(NPHYS, ~0u);
                viaOf.emplace_back(NPHYS, (uint8_t)VIA_OTHER);
            }
            return it->second * (unsigned)NPHYS + (unsigned)code;
        };
        bool first = true;
        auto push = [&](int items, const SHeroBody& h) {
            std::vector<bool>& s = seen[items];
            if (s.empty()) s.assign(NPHYS, false);
            const int c = Encode(h);
            const unsigned to = node(items, c);
            const bool start = first;
            first = false;
            if (!start && !avoidHazards) edges.push_back({from, to});
            if (s[(size_t)c]) return;
            s[(size_t)c] = true;
            if (!start) {
                before[to / NPHYS][to % NPHYS] = from;
                viaOf[to / NPHYS][to % NPHYS] = (uint8_t)via;
            }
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
            if (avoidHazards && TouchesHazard(h)) continue;
            via = VIA_OTHER;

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
            // the key that led here first, so the way found holds keys as a player would
            const int came = viaOf[from / NPHYS][from % NPHYS];
            const int held = came < VIA_OTHER ? came : 0;
            for (int k = 0; k < 4; k++) {
                const int input = k == 0 ? held : (k <= held ? k - 1 : k);
                SHeroBody n = h;
                Tick(w, n, input);
                via = input;
                push(items, n);
            }
        }
        if (!exitNodes.empty()) {
            std::vector<int> masks(maskIndex.size());
            for (auto& kv : maskIndex) masks[kv.second] = kv.first;
            for (unsigned n = exitNodes[0]; n != ~0u; n = before[n / NPHYS][n % NPHYS])
                route.push_back({masks[n / NPHYS], (int)(n % NPHYS), viaOf[n / NPHYS][n % NPHYS]});
            std::reverse(route.begin(), route.end());
        }
        if (avoidHazards) return;
        m_maskIndex = maskIndex;
        r.bBootsUsed = r.bExitReached && !exitWithoutBoots;
        if (r.bExitReached) FindDeadEnds(r, maskIndex, edges, exitNodes);
        FindSkippableDoors(r, maskIndex, exitNodes);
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
                      const std::vector<unsigned>& exitNodes) {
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
        // breadth first, so each state learns its ticks to the nearest exit
        m_dist.assign(nodes, FAR);
        std::deque<unsigned> queue(exitNodes.begin(), exitNodes.end());
        for (unsigned n : exitNodes) m_dist[n] = 0;
        while (!queue.empty()) {
            const unsigned n = queue.front();
            queue.pop_front();
            for (unsigned i = start[n]; i < start[n + 1]; i++)
                if (m_dist[preds[i]] == FAR) {
                    m_dist[preds[i]] = (uint16_t)std::min<int>(m_dist[n] + 1, FAR - 1);
                    queue.push_back(preds[i]);
                }
        }
        std::vector<int> masks(maskIndex.size());
        for (auto& kv : maskIndex) masks[kv.second] = kv.first;
        std::map<int, SWorld> worlds;
        std::vector<bool> reported(W * H, false);
        for (size_t n = 0; n < nodes; n++) {
            if (!known[n] || m_dist[n] != FAR) continue;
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

    // Door bits are never taken back, so the states the search reached without a door's
    // bit are just those a search with its switches never used would reach: a door is
    // skippable when an exit was stood in without it. The first door of an id stands
    // for them all.
    void FindSkippableDoors(SLevelCheck& r, const std::map<int, unsigned>& maskIndex,
                            const std::vector<unsigned>& exitNodes) const {
        std::vector<bool> exitWith(maskIndex.size(), false);
        for (unsigned n : exitNodes) exitWith[n / NPHYS] = true;
        std::vector<int> told;
        for (const SThingSeed& t : m_things) {
            if (t.type != TYPE_DOOR || !DoorBit(t.id) || std::find(told.begin(), told.end(), t.id) != told.end())
                continue;
            told.push_back(t.id);
            bool skipped = false;
            for (auto& kv : maskIndex) skipped = skipped || (exitWith[kv.second] && !(kv.first & DoorBit(t.id)));
            if (skipped)
                r.skippableDoors.push_back({t.x, t.y, "the exit is reached without opening the door at " +
                                                          Cell(t.x, t.y)});
        }
    }

    bool TouchesHazard(const SHeroBody& h) const { return TouchedHazard(h) != nullptr; }
    const SThingSeed* TouchedHazard(const SHeroBody& h) const {
        for (const SThingSeed& t : m_things) {
            if (!IsLastingHazard(t.type)) continue;
            const bool hit = t.type == TYPE_TESTBLOCK ? Inside(h, t.x, t.y, m_testBox)
                                                      : Overlaps(h, t.x, t.y, t.type == TYPE_SPIKE ? m_spikeBox : m_ballBox);
            if (hit) return &t;
        }
        return nullptr;
    }

    void ReportHazardsOnWay(SLevelCheck& r, const std::vector<SRouteStep>& way) const {
        std::vector<const SThingSeed*> told;
        for (const SRouteStep& step : way) {
            const SThingSeed* t = TouchedHazard(Decode(step.code));
            if (!t || std::find(told.begin(), told.end(), t) != told.end()) continue;
            told.push_back(t);
            r.unfair.push_back({t->x, t->y, "every way to the exit touches the " +
                                                  std::string(t->type == TYPE_SPIKE ? "spike"
                                                              : t->type == TYPE_SPIKEBALL ? "spike ball"
                                                                                          : "test block") +
                                                  " at " + Cell(t->x, t->y)});
        }
    }

    static bool OnGround(const SWorld& w, const SHeroBody& h) {
        return h.mode == HERO_STANDING && (w.Solid(h.x, h.y + 1) || w.Solid(h.x + h.xs, h.y + 1));
    }

    // Ticks from this state to the nearest exit by the full search, FAR when none.
    int Dist(int items, const SHeroBody& h) const {
        auto it = m_maskIndex.find(items);
        if (it == m_maskIndex.end()) return FAR;
        const size_t n = (size_t)it->second * NPHYS + (size_t)Encode(h);
        return n < m_dist.size() ? m_dist[n] : FAR;
    }

    // Keys of ticks lo..hi-1 around one jump: the steering held and the take-off ticks.
    struct SPlan {
        int lo, hi;
        std::vector<int> keys;      // 0 none, 1 left, 2 right
        std::vector<bool> jump;
        int& Key(int k) { return keys[(size_t)(k - lo)]; }
        int Key(int k) const { return keys[(size_t)(k - lo)]; }
        bool Jump(int k) const { return jump[(size_t)(k - lo)]; }
    };

    // Plays a plan from the state before its first tick; true when the jump lands with
    // the exit about as near as on the quickest way and no hazard touched.
    bool Lands(const SWorld& w, int items, SHeroBody h, const SPlan& p, int routeTicks) const {
        bool jumped = false;
        int at = p.hi;
        for (int k = p.lo; k < p.hi; k++) {
            Tick(w, h, p.Jump(k) ? 3 : p.Key(k));
            if (TouchesHazard(h)) return false;
            if (h.mode == HERO_JUMPING) jumped = true;
            if (jumped && OnGround(w, h)) {
                at = k + 1;
                break;
            }
        }
        const int d = Dist(items, h);
        return d != FAR && at + d <= routeTicks + SLACK_TICKS;
    }

    // Ticks on which an event may come: itself, and the neighbours each way up to the
    // first shift that fails.
    template <class Shift>
    int Window(const Shift& shifted) const {
        if (!shifted(0)) return 0;
        int n = 1;
        for (int d = 1; d <= SHIFT_MAX && shifted(d); d++) n++;
        for (int d = 1; d <= SHIFT_MAX && shifted(-d); d++) n++;
        return n;
    }

    void MeasureJumps(SLevelCheck& r, const std::vector<SRouteStep>& route) {
        const int N = (int)route.size() - 1;
        r.nRouteTicks = N;
        std::vector<SHeroBody> body;
        for (const SRouteStep& s : route) body.push_back(Decode(s.code));
        std::map<int, SWorld> worlds;
        // tick k leads from state k to k + 1
        auto plain = [&](int k) {
            return route[(size_t)k + 1].via < VIA_OTHER && route[(size_t)k + 1].items == route[(size_t)k].items;
        };
        auto takesOff = [&](int k) {
            return route[(size_t)k + 1].via == 3 && body[(size_t)k].mode == HERO_STANDING &&
                   body[(size_t)k + 1].mode == HERO_JUMPING;
        };
        int lastLanding = 0;
        for (int t = 0; t < N; t++) {
            if (!takesOff(t)) continue;
            const int items = route[(size_t)t].items;
            auto wit = worlds.find(items);
            if (wit == worlds.end()) wit = worlds.emplace(items, MakeWorld(items)).first;
            const SWorld& w = wit->second;
            int m = t + 1;
            while (m < N && !OnGround(w, body[(size_t)m])) m++;
            bool measurable = true;
            for (int k = t; k < m && measurable; k++) measurable = plain(k);
            if (!measurable) {
                lastLanding = m;
                continue;
            }
            SPlan base;
            base.lo = t;
            while (base.lo > lastLanding && t - base.lo < SHIFT_MAX && plain(base.lo - 1)) base.lo--;
            base.hi = m;
            while (base.hi < N && base.hi - m < SHIFT_MAX && plain(base.hi)) base.hi++;
            int held = 0;
            for (int k = base.lo; k < base.hi; k++) {
                const int v = route[(size_t)k + 1].via;
                const bool up = v == 3 && takesOff(k);
                base.jump.push_back(up);
                // the sideways keys do nothing on a take-off tick; a jump key in the air neither
                base.keys.push_back(up ? held : (v == 3 ? 0 : v));
                held = base.keys.back();
            }
            const SHeroBody& from = body[(size_t)base.lo];
            // the take-off, the steering after it moving along
            int window = Window([&](int d) {
                if (t + d < base.lo || t + d >= base.hi) return false;
                SPlan p = base;
                for (int i = base.lo; i < base.hi; i++) {
                    const int src = std::min(i - d, base.hi - 1);
                    const bool before = i < t + d;
                    p.Key(i) = before ? (i < t ? base.Key(i) : base.Key(t)) : base.Key(std::max(src, base.lo));
                    p.jump[(size_t)(i - base.lo)] = !before && src >= base.lo && base.Jump(src);
                }
                return Lands(w, items, from, p, N);
            });
            // each change of steering in the air
            for (int e = t + 1; e < m; e++) {
                if (base.Key(e) == base.Key(e - 1)) continue;
                window = std::min(window, Window([&](int d) {
                    if (e + d < base.lo || e + d >= base.hi) return false;
                    SPlan p = base;
                    const int a = std::min(e, e + d), b = std::max(e, e + d);
                    for (int i = a; i < b; i++) p.Key(i) = base.Key(d > 0 ? e - 1 : e);
                    return Lands(w, items, from, p, N);
                }));
            }
            r.jumps.push_back({body[(size_t)t].x, body[(size_t)t].y, window});
            if (window < LEVELCHECK_MIN_WINDOW)
                r.unfair.push_back({body[(size_t)t].x, body[(size_t)t].y,
                                      "the jump from " + Cell(body[(size_t)t].x, body[(size_t)t].y) +
                                          " must be timed within " + std::to_string(window) + " ticks"});
            lastLanding = m;
        }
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

bool LevelCheckSpawns(int nType) { return g_ThingFactory.IsRegistered(nType); }

SLevelCheck CheckLevel(const unsigned char* pLevel, const LevelCheckSets& sets) {
    return CLevelChecker(pLevel, sets).Run();
}

bool LevelCheckRoute(const unsigned char* pLevel, const LevelCheckSets& sets, int nOpenDoors, bool bBoots,
                     SHeroBody& body, int nX, int nY, std::vector<int>& inputs,
                     std::vector<SHeroBody>* pPath) {
    return CLevelChecker(pLevel, sets).Route(nOpenDoors, bBoots, body, nX, nY, inputs, pPath);
}
