// mkroute: turns a route through a level into a demo. It plays the real game headless and
// steers the hero tick by tick: the level check's search finds the quickest keys to the
// next waypoint from where the hero really is (clear of spikes, spike balls and test
// blocks where some way is), and searches again whenever the game took him somewhere
// else (a monster's hit, a fan, a lift). The keys it pressed are the demo.
//
//   mkroute ROUTE OUT.dem        from the repository root
//
// A route, one step a line ('#' lines before "mission" become the demo's comment):
//   mission NAME | level N       where the demo starts (level from 1)
//   go X Y                       the quickest way to stand on the whole cell (X, Y)
//   press KEY [N]                hold action, left, right, jump or shoot for N ticks (1)
//   wait N                       N ticks without keys
//   face left|right              turn on the spot if facing the other way
//   fire on|off                  hold shoot through the steps that follow, or stop
//   open ID                      the door of that id is open from now on
//   boots                        the boots' jump from now on
//   avoid X0 Y0 X1 Y1            the search keeps clear of those cells from now on: where
//                                a monster it does not know about walks
//   finish [N]                   no keys until the level changes or the game ends (at
//                                most N ticks, 200), then the demo ends
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "demo.h"
#include "game.h"
#include "hero.h"
#include "keys.h"
#include "level.h"
#include "levelcheck.h"
#include "main.h"
#include "mission.h"
#include "vxstring.h"

namespace {

struct SStep {
    std::string sWord;
    int a = 0, b = 0, c = 0, d = 0;
    int nLine = 0;
};

struct SRoute {
    std::string sComment, sMission;
    int nLevel = 1;
    std::vector<SStep> steps;
};

bool Fail(const std::string& s) {
    fprintf(stderr, "mkroute: %s\n", s.c_str());
    return false;
}

int KeyOfWord(const std::string& w) {
    if (w == "action") return GAMEKEY_ACTION;
    if (w == "left") return GAMEKEY_LEFT;
    if (w == "right") return GAMEKEY_RIGHT;
    if (w == "jump") return GAMEKEY_JUMP;
    if (w == "shoot") return GAMEKEY_SHOOT;
    return -1;
}

bool ReadRoute(const char* szFile, SRoute& r) {
    FILE* f = fopen(szFile, "r");
    if (!f) return Fail(std::string(szFile) + ": can't read");
    char buf[512];
    int nLine = 0;
    bool ok = true;
    while (ok && fgets(buf, sizeof buf, f)) {
        nLine++;
        std::string line = buf;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        if (line.empty()) continue;
        if (line[0] == '#') {
            if (r.sMission.empty()) r.sComment += line + "\n";
            continue;
        }
        char word[64] = "", arg[256] = "";
        SStep s;
        s.nLine = nLine;
        const int n = sscanf(line.c_str(), "%63s %255[^\n]", word, arg);
        s.sWord = word;
        const std::string where = std::string(szFile) + " line " + std::to_string(nLine) + ": ";
        if (s.sWord == "mission") {
            r.sMission = arg;
        } else if (s.sWord == "level") {
            ok = sscanf(arg, "%d", &r.nLevel) == 1 && r.nLevel >= 1;
        } else if (s.sWord == "go") {
            ok = sscanf(arg, "%d %d", &s.a, &s.b) == 2;
        } else if (s.sWord == "press") {
            char key[64] = "";
            s.b = 1;
            ok = sscanf(arg, "%63s %d", key, &s.b) >= 1 && (s.a = KeyOfWord(key)) >= 0 && s.b >= 1;
        } else if (s.sWord == "wait" || s.sWord == "open") {
            ok = sscanf(arg, "%d", &s.a) == 1 && s.a >= 0;
        } else if (s.sWord == "face") {
            ok = n == 2 && (strcmp(arg, "left") == 0 || strcmp(arg, "right") == 0);
            s.a = strcmp(arg, "right") == 0;
        } else if (s.sWord == "fire") {
            ok = n == 2 && (strcmp(arg, "on") == 0 || strcmp(arg, "off") == 0);
            s.a = strcmp(arg, "on") == 0;
        } else if (s.sWord == "boots") {
        } else if (s.sWord == "avoid") {
            ok = sscanf(arg, "%d %d %d %d", &s.a, &s.b, &s.c, &s.d) == 4 && s.a >= 0 && s.b >= 0 &&
                 s.a <= s.c && s.b <= s.d && s.c < LEVEL_WIDTH && s.d < LEVEL_HEIGHT;
        } else if (s.sWord == "finish") {
            s.a = 200;
            if (n == 2) ok = sscanf(arg, "%d", &s.a) == 1 && s.a >= 1;
        } else {
            ok = false;
        }
        if (!ok) Fail(where + "can't read \"" + line + "\"");
        else if (s.sWord != "mission" && s.sWord != "level") r.steps.push_back(s);
    }
    fclose(f);
    if (ok && r.sMission.empty()) return Fail(std::string(szFile) + ": no mission");
    return ok;
}

// The steering, called after every tick of the game with the demo to add keys to.
class CPilot {
public:
    CPilot(const SRoute& route, SDemo& demo) : m_route(route), m_demo(demo) {}

    void AfterTick(int nTick) {
        if (m_bDone) return;
        if (!m_bStarted) {
            // the start level is only there from the demo's second tick
            if (g_nLevel != m_route.nLevel - 1) return;
            m_bStarted = true;
            m_nLevelNow = g_nLevel;
            if (!LoadLevelCopy()) return End(nTick, "the level file can't be read");
        }
        // the keys of the coming update, and of the one after as far as the step knows
        bool want[NUM_GAMEKEYS] = {false, false, false, false, false};
        bool next[NUM_GAMEKEYS] = {false, false, false, false, false};
        while (m_nStep < m_route.steps.size() && !Decide(nTick, want, next)) {
            if (getenv("MKROUTE_TRACE"))
                fprintf(stderr, "tick %d: line %d done, hero at (%d, %d) half %d\n", nTick,
                        m_route.steps[m_nStep].nLine, g_Hero.x, g_Hero.y, g_Hero.xs);
            m_nStep++;
            m_nStepTicks = 0;
            m_plan.clear();
        }
        if (m_bDone) return;
        if (m_nStep >= m_route.steps.size()) return End(nTick, "");
        m_nStepTicks++;
        // a player fires ahead as he goes; the level's end is left to come without keys
        if (m_bFiring && m_route.steps[m_nStep].sWord != "finish")
            want[GAMEKEY_SHOOT] = next[GAMEKEY_SHOOT] = true;
        // The game takes the keys held at the end of an update into the next one as well,
        // so a key the update after next must not have is let go now; a key not held yet
        // is tapped (down, and up a poll later) for one update only. The jump key is not
        // carried over: it must be down at a poll of this tick.
        std::vector<SDemoEvent> later;  // the second poll's, after all of the first's
        for (int k = 0; k < NUM_GAMEKEYS; k++) {
            const int nKey = m_demo.anKeys[k];
            if (want[k]) {
                const bool bWasHeld = m_abHeld[k];
                if (!bWasHeld) m_demo.aEvents.push_back(SDemoEvent{nTick, 0, true, nKey});
                if (!next[k]) {
                    if (bWasHeld && k != GAMEKEY_JUMP) m_demo.aEvents.push_back(SDemoEvent{nTick, 0, false, nKey});
                    else later.push_back(SDemoEvent{nTick, 1, false, nKey});
                }
                m_abHeld[k] = next[k];
            } else if (m_abHeld[k]) {
                m_demo.aEvents.push_back(SDemoEvent{nTick, 0, false, nKey});
                m_abHeld[k] = false;
            }
        }
        m_demo.aEvents.insert(m_demo.aEvents.end(), later.begin(), later.end());
    }

    bool Failed() const { return !m_sFailure.empty(); }
    const std::string& Failure() const { return m_sFailure; }

private:
    const SRoute& m_route;
    SDemo& m_demo;
    bool m_bStarted = false, m_bDone = false;
    size_t m_nStep = 0;
    int m_nStepTicks = 0;
    int m_nLevelNow = -1;
    int m_nOpenDoors = 0;
    bool m_bBoots = false;
    bool m_bFiring = false;
    bool m_abHeld[NUM_GAMEKEYS] = {false, false, false, false, false};
    std::vector<unsigned char> m_level;
    std::vector<int> m_plan;            // keys still to press, one per tick
    std::vector<SHeroBody> m_path;      // where each of them should leave him
    std::string m_sFailure;

    bool LoadLevelCopy() {
        const CLevel* pLevel = g_pCurMission ? g_pCurMission->GetLevel(g_nLevel) : nullptr;
        if (!pLevel || !pLevel->GetFilename()) return false;
        FILE* f = fopen((std::string("data/") + pLevel->GetFilename()).c_str(), "rb");
        if (!f) return false;
        m_level.assign(LEVEL_BYTES, 0);
        const bool ok = fread(m_level.data(), 1, LEVEL_BYTES, f) == (size_t)LEVEL_BYTES;
        fclose(f);
        return ok;
    }

    void End(int nTick, const std::string& sWhy) {
        m_bDone = true;
        m_sFailure = sWhy;
        m_demo.nEndTick = nTick + 1;
    }

    // The search keeps clear of spike balls, so the cells get a still one in its copy of
    // the level; the game's own level is not touched.
    void AvoidCells(const SStep& s) {
        enum { GADGET_SET = 1, STILL_SPIKE_BALL = 28 };
        for (int y = s.b; y <= s.d; y++)
            for (int x = s.a; x <= s.c; x++) {
                unsigned char* b = &m_level[(size_t)((y * LEVEL_WIDTH + x) * 4)];
                b[0] = GADGET_SET;
                b[1] = STILL_SPIKE_BALL;
            }
    }

    static bool SameBody(const SHeroBody& a, const SHeroBody& b) {
        const int aj = a.mode == HERO_STANDING ? 0 : a.jpos, bj = b.mode == HERO_STANDING ? 0 : b.jpos;
        return a.x == b.x && a.y == b.y && a.xs == b.xs && a.dir == b.dir && a.mode == b.mode && aj == bj;
    }

    // The keys of the coming tick for the current step; false when the step is over.
    static void SetInput(int input, bool* keys) {
        if (input == 1) keys[GAMEKEY_LEFT] = true;
        if (input == 2) keys[GAMEKEY_RIGHT] = true;
        if (input == 3) keys[GAMEKEY_JUMP] = true;
    }

    bool Decide(int nTick, bool* want, bool* next) {
        const SStep& s = m_route.steps[m_nStep];
        if (s.sWord == "open") {
            m_nOpenDoors |= 1 << s.a;
            return false;
        }
        if (s.sWord == "boots") {
            m_bBoots = true;
            return false;
        }
        if (s.sWord == "fire") {
            m_bFiring = s.a;
            return false;
        }
        if (s.sWord == "avoid") {
            AvoidCells(s);
            return false;
        }
        if (s.sWord == "wait") return m_nStepTicks < s.a;
        if (s.sWord == "press") {
            if (m_nStepTicks >= s.b) return false;
            want[s.a] = true;
            next[s.a] = m_nStepTicks + 1 < s.b;
            return true;
        }
        if (s.sWord == "face") {
            if (hero_dir == s.a || m_nStepTicks > 0) return false;
            want[s.a ? GAMEKEY_RIGHT : GAMEKEY_LEFT] = true;
            return true;
        }
        if (s.sWord == "finish") {
            if (g_nLevel != m_nLevelNow || !g_bGameRunning || m_nStepTicks >= s.a) {
                if (g_nLevel == m_nLevelNow && m_nStepTicks >= s.a)
                    m_sFailure = "line " + std::to_string(s.nLine) + ": the level did not end";
                End(nTick, m_sFailure);
                m_nStep = m_route.steps.size();
                return true;
            }
            return true;
        }
        // go: follow the plan while the game does what it foresaw, else search again
        if (g_Hero.x == s.a && g_Hero.y == s.b && g_Hero.xs == 0 && g_Hero.mode == HERO_STANDING &&
            check_solid(s.a, s.b + 1, true))
            return false;
        if (m_plan.empty() || m_nStepTicks == 0 || !SameBody(g_Hero, m_path.front())) {
            SHeroBody body = g_Hero;
            std::vector<int> plan;
            std::vector<SHeroBody> path;
            if (!LevelCheckRoute(m_level.data(), LevelCheckMissionSets(g_pCurMission), m_nOpenDoors, m_bBoots,
                                 body, s.a, s.b, plan, &path) || plan.empty()) {
                End(nTick, "line " + std::to_string(s.nLine) + ": no way from (" + std::to_string(g_Hero.x) +
                               ", " + std::to_string(g_Hero.y) + ") to (" + std::to_string(s.a) + ", " +
                               std::to_string(s.b) + ")");
                m_nStep = m_route.steps.size();
                return true;
            }
            // the first entry is where he is now
            m_plan = plan;
            m_path.assign(1, g_Hero);
            m_path.insert(m_path.end(), path.begin(), path.end());
        }
        m_path.erase(m_path.begin());
        SetInput(m_plan.front(), want);
        m_plan.erase(m_plan.begin());
        if (!m_plan.empty()) SetInput(m_plan.front(), next);
        return true;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: mkroute ROUTE OUT.dem   (from the repository root)\n");
        return 2;
    }
    SRoute route;
    if (!ReadRoute(argv[1], route)) return 2;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (BrekStartup(false, false) != 0) {
        fprintf(stderr, "mkroute: the game could not start (see BrekZapmor.log)\n");
        return 1;
    }
    SDemo demo;
    demo.sMission = route.sMission;
    demo.nLevel = route.nLevel;
    demo.uSeed = 1;
    memcpy(demo.anKeys, g_anKeys, sizeof demo.anKeys);
    demo.nEndTick = 100000;
    CPilot pilot(route, demo);
    SDemoOptions options;
    options.eMode = DEMO_TIME;
    options.fnAfterTick = [&](int nTick) { pilot.AfterTick(nTick); };
    SDemoResult result;
    std::string sError;
    const bool bRan = DemoRunGame(demo, options, result, sError);
    BrekCleanup();
    if (!bRan) {
        fprintf(stderr, "mkroute: %s\n", sError.c_str());
        return 1;
    }
    // the keys still held at the end changed nothing after it
    while (!demo.aEvents.empty() && demo.aEvents.back().nTick >= result.nTicks) demo.aEvents.pop_back();
    demo.nEndTick = result.nTicks;
    demo.uHash = result.uHash;
    demo.bHasHash = true;
    std::string sText = DemoFormat(demo);
    // the route's comment goes under the first line
    const size_t nFirst = sText.find('\n');
    sText.insert(nFirst + 1, route.sComment);
    FILE* f = fopen(argv[2], "w");
    if (!f || fputs(sText.c_str(), f) < 0 || fclose(f) != 0) {
        fprintf(stderr, "mkroute: can't write %s\n", argv[2]);
        return 1;
    }
    fputs(result.sState.c_str(), stdout);
    printf("hash %s\n", DemoHashText(result.uHash).c_str());
    if (pilot.Failed()) {
        fprintf(stderr, "mkroute: %s (the demo so far is written)\n", pilot.Failure().c_str());
        return 1;
    }
    return 0;
}
