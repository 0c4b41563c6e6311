// Cost of one world update with its drawing, on the busiest shipped level (the one that
// spawns the most things). Run from the repository root, like the game:
//     SDL_VIDEODRIVER=dummy build/brek_bench --benchmark_filter=WorldUpdate
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bullet.h"
#include "game.h"
#include "graph.h"
#include "hero.h"
#include "level.h"
#include "mission.h"
#include "thing.h"

namespace {

struct SBusiest {
    CMission* pMission = nullptr;
    int nLevel = -1;
    size_t nThings = 0;
    std::string sName;
};

// Opens the screen and the missions once, and finds the level with the most things.
const SBusiest* Prepare() {
    static bool bDone = false;
    static SBusiest best;
    if (bDone) return best.pMission ? &best : nullptr;
    bDone = true;
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (!GraphInit(false, 320, 200)) return nullptr;
    InitMissionSystem();
    if (LoadMissions("data/missions.txt") != 0) return nullptr;
    GameInitialSetup();
    for (CMission* pMission : g_apMissions) {
        g_pCurMission = pMission;
        PerGameSetup();
        for (int i = 0; i < pMission->NumLevels(); ++i) {
            g_nLevel = i;
            PerLevelSetup();
            if (g_pLevel && (!best.pMission || g_apThings.size() > best.nThings)) {
                best.pMission = pMission;
                best.nLevel = i;
                best.nThings = g_apThings.size();
                best.sName = pMission->GetLevel(i)->GetFilename();
            }
        }
        PerGameCleanup();
    }
    return best.pMission ? &best : nullptr;
}

void BM_WorldUpdate(benchmark::State& state) {
    const SBusiest* pBusiest = Prepare();
    if (!pBusiest) {
        state.SkipWithError("no shipped level could be loaded (run from the repository root)");
        return;
    }
    g_pCurMission = pBusiest->pMission;
    PerGameSetup();
    g_nLevel = pBusiest->nLevel;
    PerLevelSetup();
    g_bGodMode = true;  // a hazard must not restart the level in the middle of the run
    int nTick = 0;
    for (auto _ : state) {
        // Walk to and fro and keep shooting, so the view scrolls and bullets fly.
        const bool bRight = (nTick / 40) % 2 == 0;
        key_right = bRight ? 1 : 0;
        key_left = bRight ? 0 : 1;
        key_shoot = 1;
        GameHeartBeat();
        ++nTick;
    }
    state.counters["things_at_start"] = (double)pBusiest->nThings;
    state.counters["things_now"] = (double)g_apThings.size();
    state.SetLabel(pBusiest->sName);
    PerGameCleanup();
    DeleteAllThings();
    DeleteAllBullets();
}

BENCHMARK(BM_WorldUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace
