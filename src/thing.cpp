// Thing model, factory and spawning.
#include "thing.h"

CThingFactory g_ThingFactory;
std::vector<CThing*> g_apThings;
unsigned int g_uThingGeneration = 0;

CThing::CThing()
    : m_bHeroInside(false), m_nSpriteSet(0), m_nSprite(0), m_x(0), m_y(0), m_bFalls(false),
      m_bSolid(false), m_SolidBounds{-1, -1, -1, -1}, m_ShootBounds{-1, -1, -1, -1}, m_nID(0),
      m_nOffsetX(0), m_nOffsetY(0), m_nWidth(1), m_nHeight(1), m_ActionBounds{-1, -1, -1, -1},
      m_eLayer(LAYER_0), m_VisibleBounds{0, 0, 15, 15}, m_nType(-1), m_bShootable(false) {}
CThing::~CThing() {}
int CThing::Tick() { return 0; }
void CThing::Draw() {}
void CThing::Action() {}
void CThing::HeroEnter() { m_bHeroInside = true; }
void CThing::HeroLeave() { m_bHeroInside = false; }
int CThing::HeroOverlaps() { return 0; }
void CThing::Initialize(int, int) {}
void CThing::OnAdded() {}
int CThing::OnHeroShot() { return 0; }
bool CThing::OnInventoryClear() { return true; }
void CThing::OnInventoryLoad() {}
void CThing::DrawActionBounds(const vxColor&) {}
bool CThing::OverlapsBounds(int, int) { return false; }
void CThing::SetLocation(int, int, int, int, int, int) {}
void CThing::SetPosition(int, int) {}
void CThing::SetSprite(int, int) {}
void CThing::SetActionBounds(int, int, int, int) {}
void CThing::SetSolidBounds(int, int, int, int) {}
void CThing::SetShootBounds(int, int, int, int) {}
void CThing::SetVisibleBounds(int, int, int, int) {}
bool CThing::IsInView() const { return false; }
bool CThing::InBounds(int, int) const { return false; }
bool CThing::OverlapsShootArea(int, int, int, int) const { return false; }
bool CThing::OverlapsSolidArea(int, int, int, int) const { return false; }
void CThing::DrawSelf(int, int, int, bool) const {}

CThingFactory::~CThingFactory() { delete m_pDescriptors; m_pDescriptors = nullptr; }
int CThingFactory::Register(int, PAllocator, PInitializer) { return 0; }
CThing* CThingFactory::Allocate(int) const { return nullptr; }
void CThingFactory::PerLevelInitialize() const {}
bool CThingFactory::IsRegistered(int) const { return false; }
int CThingFactory::Count() const { return 0; }
const CThingFactory::SDescriptor* CThingFactory::Descriptor(int) const { return nullptr; }

void AddThing(CThing*) {}
void DeleteAllThings() {}
int FindThing(const CThing*) { return -1; }
void DeleteThingAt(int) {}
CThing* DetachThingAt(int) { return nullptr; }
void DrawThingsAtLayer(EvxLayer) {}
void sprite_factory(unsigned char, unsigned char, int, int, int, bool) {}
void parse_level() {}
void DrawSpriteAtCell(int, int, int, int, int, int, bool) {}
void DrawSpriteAtView(int, int, int, int, bool) {}
