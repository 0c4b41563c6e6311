// Speed of the game's hot paths: one world update on the busiest shipped level (the one
// that spawns the most things) with and without presenting the frame, that level's load
// and spawn, the Targa reader, one sprite drawn with alpha, and the update against the
// number of crawlers. Each also comes as a multiple of a memcpy of the view and the back
// buffer measured in the same run (the "x_memcpy" counter), so figures from different
// machines can be compared; the floor of presenting a frame (SDL_Flip alone) is measured
// too, and the whole tick is given as a multiple of it ("x_present").
//
// Run from the repository root, like the game (it reads data/): build/brek_bench
#include <SDL.h>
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
        SetCurrentMission(pMission);
        PerGameSetup();
        for (int i = 0; i < pMission->NumLevels(); ++i) {
            GameStartAtLevel(i);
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

// Nanoseconds of one SDL_Flip of the window: what presenting a frame costs at least.
double PresentNs() {
    static double s_fNs = 0.0;
    if (s_fNs > 0.0) return s_fNs;
    std::vector<double> afBatch;
    for (int nBatch = 0; nBatch < 12; ++nBatch) {
        const int nReps = 200;
        const Clock::time_point t0 = Clock::now();
        for (int i = 0; i < nReps; ++i) SDL_Flip(pVisMain->pSurface);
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
    explicit CRatio(benchmark::State& state, bool bToPresent = false)
        : m_state(state), m_fBaseline(BaselineNs()), m_fPresent(bToPresent ? PresentNs() : 0.0) {}
    void Start() { m_t0 = Clock::now(); }
    void Stop() {
        const double fNs = std::chrono::duration<double, std::nano>(Clock::now() - m_t0).count();
        if (m_state.iterations() == 0) return;
        const double fEach = fNs / (double)m_state.iterations();
        if (m_fBaseline > 0.0) m_state.counters["x_memcpy"] = fEach / m_fBaseline;
        if (m_fPresent > 0.0) m_state.counters["x_present"] = fEach / m_fPresent;
    }

private:
    benchmark::State& m_state;
    double m_fBaseline;
    double m_fPresent;
    Clock::time_point m_t0;
};

// Without a window the frame is drawn but never copied out or flipped.
class CNoPresent {
public:
    explicit CNoPresent(bool bActive = true) : m_pSaved(pVisMain) {
        if (bActive) pVisMain = nullptr;
    }
    ~CNoPresent() { pVisMain = m_pSaved; }
    CNoPresent(const CNoPresent&) = delete;
    CNoPresent& operator=(const CNoPresent&) = delete;

private:
    vxVisual* m_pSaved;
};

void StartBusiestLevel() {
    const SBusiest& b = Busiest();
    CQuietStdout quiet;
    SetCurrentMission(b.pMission);
    PerGameSetup();
    GameStartAtLevel(b.nLevel);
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

// Ticks of the world on the busiest level. The hero walks to and fro and keeps shooting,
// so the view scrolls and bullets fly; god mode keeps a hazard from restarting the level
// in the middle of the run.
void RunBusiestLevel(benchmark::State& state, bool bPresent) {
    if (!Ready(state)) return;
    StartBusiestLevel();
    const bool bGodMode = g_bGodMode;
    g_bGodMode = true;
    int nTick = 0;
    CRatio ratio(state, bPresent);
    {
        CQuietStdout quiet;
        CNoPresent noPresent(!bPresent);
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

// The world update with its drawing, the frame left unpresented.
void BM_WorldUpdate(benchmark::State& state) { RunBusiestLevel(state, false); }
BENCHMARK(BM_WorldUpdate)->Unit(benchmark::kMicrosecond);

// The floor of presenting: SDL_Flip of the window and nothing else.
void BM_PresentOnly(benchmark::State& state) {
    if (!Ready(state)) return;
    CRatio ratio(state, true);
    ratio.Start();
    for (auto _ : state) SDL_Flip(pVisMain->pSurface);
    ratio.Stop();
    state.SetLabel(std::to_string(pVisMain->width) + "x" + std::to_string(pVisMain->height) + " window");
}
BENCHMARK(BM_PresentOnly)->Unit(benchmark::kMicrosecond);

// One whole tick: update, drawing, the copy to the window and the flip.
void BM_WholeTick(benchmark::State& state) { RunBusiestLevel(state, true); }
BENCHMARK(BM_WholeTick)->Unit(benchmark::kMicrosecond);

// The update against the number of crawlers: each one tests the cells ahead of it for
// walls, solid things included, so the cost must grow with their number, not its square.
void BM_Crawlers(benchmark::State& state) {
    if (!Ready(state)) return;
    StartBusiestLevel();
    const int nCrawlers = (int)state.range(0);
    for (int i = 0; i < nCrawlers; ++i) {
        CThing* pCrawler = g_ThingFactory.Allocate(TYPE_CRAWLERMONSTER);
        if (!pCrawler) {
            state.SkipWithError("there is no crawler class");
            return;
        }
        pCrawler->SetType(TYPE_CRAWLERMONSTER);
        pCrawler->SetPosition(1 + i % (LEVEL_WIDTH - 2), 1 + (i / (LEVEL_WIDTH - 2)) % (LEVEL_HEIGHT - 2));
        AddThing(pCrawler);
    }
    const bool bGodMode = g_bGodMode;
    g_bGodMode = true;
    CRatio ratio(state);
    {
        CQuietStdout quiet;
        CNoPresent noPresent;
        ratio.Start();
        for (auto _ : state) GameHeartBeat();
        ratio.Stop();
    }
    g_bGodMode = bGodMode;
    state.counters["crawlers"] = (double)nCrawlers;
    state.counters["things_now"] = (double)g_apThings.size();
    DeleteAllThings();
    DeleteAllBullets();
    PerGameCleanup();
}
BENCHMARK(BM_Crawlers)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);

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
