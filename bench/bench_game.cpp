// Speed of the game's hot paths: one world update on the busiest shipped level (the one
// that spawns the most things), that level's load and spawn, the Targa reader, and one
// sprite drawn with alpha. Each also comes as a multiple of a memcpy of the view and
// the back buffer measured in the same run (the "x_memcpy" counter), so figures from
// different machines can be compared.
//
// Run from the repository root, like the game (it reads data/): build/brek_bench
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bullet.h"
#include "game.h"
#include "graph.h"
#include "level.h"
#include "main.h"
#include "mission.h"
#include "thing.h"
#include "vxgraph.h"
#include "vximage.h"

namespace {

typedef std::chrono::steady_clock Clock;

struct SBusiest {
    CMission* pMission = nullptr;
    int nLevel = -1;
    int nThings = 0;
    std::string sFile;
};

// The level store prints a line per load; thousands of them would bury the figures.
class CQuietStdout {
public:
    CQuietStdout() {
        fflush(stdout);
        m_nSaved = dup(1);
        const int nNull = open("/dev/null", O_WRONLY);
        if (nNull >= 0) {
            dup2(nNull, 1);
            close(nNull);
        }
    }
    ~CQuietStdout() {
        fflush(stdout);
        if (m_nSaved >= 0) {
            dup2(m_nSaved, 1);
            close(m_nSaved);
        }
    }

private:
    int m_nSaved = -1;
};

bool StartGame() {
    static int s_nState = 0;  // 0 not tried, 1 running, -1 failed
    if (s_nState == 0) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        CQuietStdout quiet;
        s_nState = BrekStartup(false, false) == 0 ? 1 : -1;
    }
    return s_nState == 1;
}

// The level with the most things once spawned, over every shipped mission.
const SBusiest& Busiest() {
    static SBusiest s_busiest;
    static bool s_bDone = false;
    if (s_bDone) return s_busiest;
    s_bDone = true;
    CQuietStdout quiet;
    for (CMission* pMission : g_apMissions) {
        g_pCurMission = pMission;
        PerGameSetup();
        for (int i = 0; i < pMission->NumLevels(); ++i) {
            g_nLevel = i;
            PerLevelSetup();
            if (g_pLevel && (int)g_apThings.size() > s_busiest.nThings) {
                s_busiest.pMission = pMission;
                s_busiest.nLevel = i;
                s_busiest.nThings = (int)g_apThings.size();
                s_busiest.sFile = pMission->GetLevel(i)->GetFilename();
            }
        }
        DeleteAllThings();
        PerGameCleanup();
    }
    return s_busiest;
}

bool Ready(benchmark::State& state) {
    if (!StartGame()) {
        state.SkipWithError("the game did not start: run from the repository root");
        return false;
    }
    if (!Busiest().pMission) {
        state.SkipWithError("no level could be loaded");
        return false;
    }
    return true;
}

size_t SurfaceBytes(const vxVisual* pVis) {
    return pVis && pVis->pSurface ? (size_t)pVis->pSurface->pitch * (size_t)pVis->pSurface->h : 0;
}

// Nanoseconds of one memcpy of the view and the back buffer: the unit of x_memcpy.
double BaselineNs() {
    static double s_fNs = 0.0;
    if (s_fNs > 0.0) return s_fNs;
    const size_t nView = SurfaceBytes(pVisView), nBack = SurfaceBytes(pVisBack);
    std::vector<unsigned char> aView(nView), aBack(nBack);
    // The median of several batches after a warm-up one: steady against a busy machine.
    std::vector<double> afBatch;
    for (int nBatch = 0; nBatch < 12; ++nBatch) {
        const int nReps = 1000;
        const Clock::time_point t0 = Clock::now();
        for (int i = 0; i < nReps; ++i) {
            memcpy(aView.data(), pVisView->pSurface->pixels, nView);
            memcpy(aBack.data(), pVisBack->pSurface->pixels, nBack);
            benchmark::ClobberMemory();
        }
        if (nBatch > 0)
            afBatch.push_back(std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / nReps);
    }
    std::sort(afBatch.begin(), afBatch.end());
    s_fNs = afBatch[afBatch.size() / 2];
    return s_fNs;
}

// Times the loop itself as well, to give the ratio to the baseline.
class CRatio {
public:
    explicit CRatio(benchmark::State& state) : m_state(state), m_fBaseline(BaselineNs()) {}
    void Start() { m_t0 = Clock::now(); }
    void Stop() {
        const double fNs = std::chrono::duration<double, std::nano>(Clock::now() - m_t0).count();
        if (m_state.iterations() > 0 && m_fBaseline > 0.0)
            m_state.counters["x_memcpy"] = fNs / (double)m_state.iterations() / m_fBaseline;
    }

private:
    benchmark::State& m_state;
    double m_fBaseline;
    Clock::time_point m_t0;
};

void StartBusiestLevel() {
    const SBusiest& b = Busiest();
    CQuietStdout quiet;
    g_pCurMission = b.pMission;
    PerGameSetup();
    g_nLevel = b.nLevel;
    PerLevelSetup();
    GameDrawSkin();
}

void Label(benchmark::State& state) {
    const SBusiest& b = Busiest();
    state.SetLabel(b.sFile + ", " + std::to_string(b.nThings) + " things");
}

// The baseline itself.
void BM_MemcpyViewAndBack(benchmark::State& state) {
    if (!Ready(state)) return;
    const size_t nView = SurfaceBytes(pVisView), nBack = SurfaceBytes(pVisBack);
    std::vector<unsigned char> aView(nView), aBack(nBack);
    CRatio ratio(state);
    ratio.Start();
    for (auto _ : state) {
        memcpy(aView.data(), pVisView->pSurface->pixels, nView);
        memcpy(aBack.data(), pVisBack->pSurface->pixels, nBack);
        benchmark::ClobberMemory();
    }
    ratio.Stop();
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)(nView + nBack));
    state.SetLabel(std::to_string(nView) + " + " + std::to_string(nBack) + " bytes");
}
BENCHMARK(BM_MemcpyViewAndBack);

// One tick of the world with its drawing and the flip, on the busiest level. The hero
// walks to and fro and keeps shooting, so the view scrolls and bullets fly; god mode
// keeps a hazard from restarting the level in the middle of the run.
void BM_WorldUpdate(benchmark::State& state) {
    if (!Ready(state)) return;
    StartBusiestLevel();
    const bool bGodMode = g_bGodMode;
    g_bGodMode = true;
    int nTick = 0;
    CRatio ratio(state);
    {
        CQuietStdout quiet;
        ratio.Start();
        for (auto _ : state) {
            const bool bRight = (nTick / 40) % 2 == 0;
            key_right = bRight ? 1 : 0;
            key_left = bRight ? 0 : 1;
            key_shoot = 1;
            GameHeartBeat();
            ++nTick;
        }
        ratio.Stop();
    }
    g_bGodMode = bGodMode;
    key_left = key_right = key_shoot = 0;
    state.counters["things_at_start"] = (double)Busiest().nThings;
    state.counters["things_now"] = (double)g_apThings.size();
    Label(state);
    DeleteAllThings();
    DeleteAllBullets();
    PerGameCleanup();
}
BENCHMARK(BM_WorldUpdate)->Unit(benchmark::kMicrosecond);

// Loading the busiest level and spawning its things.
void BM_LevelLoadAndSpawn(benchmark::State& state) {
    if (!Ready(state)) return;
    StartBusiestLevel();
    const std::string sFile = Busiest().sFile;
    CRatio ratio(state);
    {
        CQuietStdout quiet;
        ratio.Start();
        for (auto _ : state) {
            DeleteAllThings();
            g_pLevel = level_load(0, sFile.c_str());
            g_ThingFactory.PerLevelInitialize();
            parse_level();
        }
        ratio.Stop();
    }
    if (!g_pLevel) state.SkipWithError("the level did not load");
    Label(state);
    DeleteAllThings();
    PerGameCleanup();
}
BENCHMARK(BM_LevelLoadAndSpawn)->Unit(benchmark::kMicrosecond);

// Reading a whole sprite sheet from its Targa file.
void BM_TargaSpriteSheet(benchmark::State& state) {
    if (!Ready(state)) return;
    const char* szFile = "data/monsters.tga";
    CRatio ratio(state);
    ratio.Start();
    for (auto _ : state) {
        vxImage image;
        benchmark::DoNotOptimize(image.LoadTGA(szFile));
        benchmark::DoNotOptimize(image.Data());
    }
    ratio.Stop();
    vxImage image;
    if (image.LoadTGA(szFile) != 0) state.SkipWithError("the sprite sheet did not load");
    state.SetLabel(std::string(szFile) + ", " + std::to_string(image.Width()) + "x" +
                   std::to_string(image.Height()));
}
BENCHMARK(BM_TargaSpriteSheet)->Unit(benchmark::kMicrosecond);

// One 16 x 16 sprite drawn with its alpha into the view.
void BM_DrawSpriteAlpha(benchmark::State& state) {
    if (!Ready(state)) return;
    vxImage sheet;
    if (sheet.LoadTGA("data/hero.tga") != 0) {
        state.SkipWithError("the hero's sprite sheet did not load");
        return;
    }
    CRatio ratio(state);
    ratio.Start();
    for (auto _ : state) {
        vxgDrawImageAlpha(pVisView, &sheet, 0, 0, 88, 72, 16, 16);
        benchmark::ClobberMemory();
    }
    ratio.Stop();
    state.SetLabel("data/hero.tga sprite 0");
}
BENCHMARK(BM_DrawSpriteAlpha);

}  // namespace
