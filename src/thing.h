// Things: everything in a level that is neither a plain block nor the hero.
// CThing is the base of pickups, monsters, mechanisms and effects; the factory
// turns a sprite's type id into a thing, and g_apThings owns the live ones.
#ifndef THING_H
#define THING_H

#include <vector>
#include "vxgraph.h"

// Type ids carried by sprites (extra "type" of a sprite set). Gaps are unnamed ids.
enum {
    TYPE_NOTHING = 0,
    TYPE_SOFTSOLID = 3,
    TYPE_DUST = 6,
    TYPE_LIFT = 7,
    TYPE_TELEPORTER = 8,
    TYPE_FIREPOWER = 11,
    TYPE_CONVEYOR = 13,
    TYPE_LETTER = 14,
    TYPE_BOX = 15,
    TYPE_PICKUP = 17,
    TYPE_POWERBOOTS = 19,
    TYPE_COKE = 20,
    TYPE_DYNAMITE = 23,
    TYPE_FLAMETHROW = 24,
    TYPE_KEY = 25,
    TYPE_DOOR = 26,
    TYPE_DOORACTIVATOR = 27,
    TYPE_FAN = 28,
    TYPE_ACCESSCARD = 29,
    TYPE_EXIT = 31,
    TYPE_HEROSTART = 32,
    TYPE_ACME = 35,
    TYPE_BALLOON = 36,
    TYPE_SPIKE = 37,
    TYPE_CRAWLERMONSTER = 38,
    TYPE_BANANA = 39,
    TYPE_CAMERA = 40,
    TYPE_SOFTBLOCK = 41,
    TYPE_TESTBLOCK = 42,
    TYPE_SPIKEBALL = 43,
    TYPE_ROBOT = 44,
    TYPE_LASTONE = 45
};

// Draw layer. Blocks, then layers 0-2, then the hero, then layers 3-4, then bullets.
enum EvxLayer {
    LAYER_0 = 0,
    LAYER_1 = 1,
    LAYER_2 = 2,   // lifts
    LAYER_3 = 3,
    LAYER_4 = 4,   // in front of the hero
    LAYER_COUNT = 5
};

// Results of Tick, HeroOverlaps and OnHeroShot that the caller acts on.
enum {
    THING_DELETE = -1,     // delete the thing and take it out of g_apThings
    THING_DETACH = -2      // take it out only: the inventory owns it now
};

// A box in pixels relative to the top-left pixel of the thing's cell, both ends included.
struct SBounds {
    int x1, y1, x2, y2;
    bool IsNone() const { return x1 == -1 && y1 == -1 && x2 == -1 && y2 == -1; }
};
// Exactly the thing's own cell.
constexpr SBounds CELL_BOX = {0, 0, 15, 15};

class CThing {
public:
    CThing();
    virtual ~CThing();
    CThing(const CThing&) = delete;
    CThing& operator=(const CThing&) = delete;

    virtual int Tick();                          // 0, or THING_DELETE
    virtual void Draw();
    virtual void Action();
    virtual void HeroEnter();                    // overrides call the base first
    virtual void HeroLeave();
    virtual int HeroOverlaps();                  // 0, THING_DELETE or THING_DETACH
    virtual void Initialize(int nSpriteSet, int nSprite);
    virtual void OnAdded();
    virtual int OnHeroShot();                    // 0, THING_DELETE or THING_DETACH
    virtual bool OnInventoryClear();             // true: the inventory drops the item
    virtual void OnInventoryLoad();
    virtual void DrawActionBounds(const vxColor& color);
    virtual bool OverlapsBounds(int px, int py); // hero box top-left in level pixels

    void SetLocation(int x, int y, int nOffsetX, int nOffsetY, int nWidth, int nHeight);
    void SetPosition(int x, int y);
    void SetSprite(int nSpriteSet, int nSprite);
    void SetActionBounds(int x1, int y1, int x2, int y2);
    void SetSolidBounds(int x1, int y1, int x2, int y2);
    void SetShootBounds(int x1, int y1, int x2, int y2);
    void SetVisibleBounds(int x1, int y1, int x2, int y2);
    void SetActionBounds(const SBounds& b) { SetActionBounds(b.x1, b.y1, b.x2, b.y2); }
    void SetSolidBounds(const SBounds& b) { SetSolidBounds(b.x1, b.y1, b.x2, b.y2); }
    void SetShootBounds(const SBounds& b) { SetShootBounds(b.x1, b.y1, b.x2, b.y2); }
    void SetVisibleBounds(const SBounds& b) { SetVisibleBounds(b.x1, b.y1, b.x2, b.y2); }
    void SetID(int nID) { m_nID = nID; }
    int ID() const { return m_nID; }
    void SetType(int nType) { m_nType = nType; }
    int GetTypeID() const { return m_nType; }

    bool IsShootable() const { return m_bShootable; }
    bool Falls() const { return m_bFalls; }
    bool IsSolid() const { return m_bSolid; }
    bool IsHeroInside() const { return m_bHeroInside; }
    EvxLayer Layer() const { return m_eLayer; }
    // Taken out during the running pass of the world update, and swept when it ends.
    bool IsRemoved() const { return m_nRemoval != 0; }

    bool IsInView() const;
    bool InBounds(int px, int py) const;         // hero box wholly inside the action box
    bool OverlapsShootArea(int x1, int y1, int x2, int y2) const;
    // Level pixels of the solid box overlap the closed box [x1,x2] x [y1,y2].
    bool OverlapsSolidArea(int x1, int y1, int x2, int y2) const;

    // Draws the thing's sprite plus nFrame at its cell, offset by (dx, dy) pixels.
    void DrawSelf(int nFrame = 0, int dx = 0, int dy = 0, bool bOpaque = false) const;

    // Fields in their fixed order; subclasses and the world update use them directly.
    bool m_bHeroInside;
    int m_nSpriteSet;
    int m_nSprite;
    int m_x;
    int m_y;
    bool m_bFalls;
    bool m_bSolid;
    SBounds m_SolidBounds;
    SBounds m_ShootBounds;
    int m_nID;
    int m_nOffsetX, m_nOffsetY;
    int m_nWidth, m_nHeight;
    SBounds m_ActionBounds;
    EvxLayer m_eLayer;
    SBounds m_VisibleBounds;
    int m_nType;
    bool m_bShootable;

private:
    // In g_apThings. Its solid box is then kept in the grid that check_solid reads, so a
    // listed thing's position and solid box change through SetPosition, SetLocation and
    // SetSolidBounds; whether it is solid at all is read at every test.
    bool m_bListed = false;
    int m_nRemoval = 0;   // THING_DELETE or THING_DETACH once removed in a pass
    friend void AddThing(CThing*);
    friend void DeleteAllThings();
    friend CThing* DetachThingAt(int);
    friend void ReindexSolid(CThing*);
    friend void RemoveThing(CThing*, int);
    friend void SweepWorld();
};

// The registry of thing classes by type id.
class CThingFactory {
public:
    typedef CThing* (*PAllocator)();
    typedef void (*PInitializer)();
    struct SDescriptor {
        int nType;
        PAllocator pAllocate;
        PInitializer pPerLevelInit;    // may be null
    };

    // constexpr so the registry is usable by registrations in any file, whatever the
    // order in which files are initialised.
    constexpr CThingFactory() : m_pDescriptors(nullptr) {}
    ~CThingFactory();
    CThingFactory(const CThingFactory&) = delete;
    CThingFactory& operator=(const CThingFactory&) = delete;

    // Classes are kept in the game's fixed order (RegistryRank), whatever order the
    // files that register them are linked in; a type the table does not know comes
    // after those, in registration order. A second class for a type is refused (the
    // first one stays) and -1 returned; ReportDuplicates logs it once the log is open.
    int Register(int nType, PAllocator pAllocate, PInitializer pPerLevelInit);
    void ReportDuplicates();
    CThing* Allocate(int nType) const;           // null when the type has no class
    void PerLevelInitialize() const;
    bool IsRegistered(int nType) const;
    int Count() const;
    const SDescriptor* Descriptor(int nIndex) const;   // null when out of range

private:
    std::vector<SDescriptor>* m_pDescriptors;    // created by the first Register
    std::vector<int>* m_pDuplicates = nullptr;   // types refused, not yet logged
    // Place in m_pDescriptors of each type from 0 up, -1 for none: a level's set-up asks
    // for every cell of both layers, nearly all of them types without a class.
    std::vector<int>* m_pPlaceOfType = nullptr;
    void IndexTypes();
    const SDescriptor* Find(int nType) const;
};

// Place of a type in the registry's fixed order; types outside it share the last place.
int RegistryRank(int nType);

extern CThingFactory g_ThingFactory;

// One line in the class's own .cpp file registers it:
//     REGISTER_THING(TYPE_KEY, CKey, nullptr)
// defines CKey* ALLOCATECKey() and registers it at static initialisation.
#define REGISTER_THING(nType, cls, pPerLevelInit)                                   \
    cls* ALLOCATE##cls() { return new cls; }                                         \
    static int UNIQUEID##cls __attribute__((unused)) = g_ThingFactory.Register(      \
        (nType), []() -> CThing* { return ALLOCATE##cls(); }, (pPerLevelInit));

// The live things of the level, in the order in which they were added; owned.
extern std::vector<CThing*> g_apThings;

// Removal is lazy while the world update walks its lists. Inside a CWorldPass a thing or
// bullet that is removed is only marked: the rest of the pass skips it, and it is swept
// (deleted, or let go to the inventory) when the outermost pass ends. Entries never move
// under a walk, so a pass visits the list in order, things added meanwhile included, and
// never meets a deleted one. A level change asked for during the update waits for the
// update's end (PerLevelSetup); outside a pass, removal happens at once.
class CWorldPass {
public:
    CWorldPass();
    ~CWorldPass();
    CWorldPass(const CWorldPass&) = delete;
    CWorldPass& operator=(const CWorldPass&) = delete;
};
bool InWorldPass();
// nHow is THING_DELETE or THING_DETACH; anything else leaves the thing where it is.
void RemoveThing(CThing* pThing, int nHow);
void SweepWorld();   // carries out the marked removals; CWorldPass calls it
// Calls fn(CThing*) for every thing not removed, in list order, things added meanwhile
// included; stops early, returning false, when fn returns false.
template <class Fn>
bool ForEachThing(Fn fn) {
    for (size_t i = 0; i < g_apThings.size(); ++i)
        if (!g_apThings[i]->IsRemoved() && !fn(g_apThings[i])) return false;
    return true;
}

void AddThing(CThing* pThing);                   // null ignored; calls OnAdded
// A solid thing's solid box overlaps the closed box [x1,x2] x [y1,y2] of level pixels.
bool SolidThingOverlaps(int x1, int y1, int x2, int y2);
void ReindexSolid(CThing* pThing);               // after its position or solid box changed
void UnindexSolid(const CThing* pThing);
void DeleteAllThings();                          // deletes every thing, empties the list
int FindThing(const CThing* pThing);             // index in g_apThings, or -1
void DeleteThingAt(int nIndex);                  // deletes and takes out
CThing* DetachThingAt(int nIndex);               // takes out without deleting
void DrawThingsAtLayer(EvxLayer eLayer);   // one layer of a CThingsInView taken now
// The view's things: one walk of the list files those in view by layer, in list order,
// and each layer is then drawn without a walk of its own.
// Valid until the list changes; drawing adds, removes and moves nothing.
class CThingsInView {
public:
    void Take();
    void Draw(EvxLayer eLayer) const;

private:
    std::vector<CThing*> m_aapLayers[LAYER_COUNT];
};
void sprite_factory(unsigned char nSpriteSet, unsigned char nSprite, int x, int y, int nLayer,
                    bool bFromLevel);
void parse_level();

// Draws sprite nSprite of set nSet at cell (cx, cy) of the level plus (dx, dy) pixels,
// on the view surface. A missing set, sheet or sprite index draws nothing.
void DrawSpriteAtCell(int nSet, int nSprite, int cx, int cy, int dx = 0, int dy = 0,
                      bool bOpaque = false);
// The same at a view-surface pixel position.
void DrawSpriteAtView(int nSet, int nSprite, int vx, int vy, bool bOpaque = false);

// Effect things, made but not yet added: pass the result to AddThing.
// The classes are in effects.h.
CThing* CreateDust(int x, int y);                    // at cell (x, y)
CThing* CreateExplosion(int px, int py);             // at level pixel (px, py)
CThing* CreateFloatingScore(int x, int y, int nScore);   // null for 0 points

#endif
