// Demo files, their reader, the state dump, and the recorder and player that sit on
// the input and clock seams around one real game.
#include "demo.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <strings.h>
#include <thread>

#include "block.h"
#include "bullet.h"
#include "game.h"
#include "graph.h"
#include "hero.h"
#include "inventory.h"
#include "mission.h"
#include "safe_write.h"
#include "sys_error.h"
#include "sys_log.h"
#include "thing.h"
#include "vxinput.h"
#include "vxtime.h"

namespace {

const char kMagic[] = "brekzapmor-demo";
// Longer lines are refused, not cut: a cut line would be read as something else.
const size_t kMaxLine = 256;

// ---- Key names -----------------------------------------------------------------------

const std::map<std::string, int>& KeyNameTable() {
    static std::map<std::string, int> s_table;
    if (s_table.empty()) {
        // Where two keys share a name the later one wins: "(" and ")" are the bracket
        // keys, named so on the key redefinition screen.
        for (int k = 0; k < SDLK_LAST; ++k) {
            const char* szName = GetKeyString(k);
            if (strcmp(szName, "UNKNOWN") != 0) s_table[szName] = k;
        }
    }
    return s_table;
}

bool ParseUInt(const std::string& s, unsigned long long nMax, unsigned long long& nOut) {
    if (s.empty() || s.size() > 20) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    errno = 0;
    char* pEnd = nullptr;
    const unsigned long long n = strtoull(s.c_str(), &pEnd, 10);
    if (errno != 0 || *pEnd != 0 || n > nMax) return false;
    nOut = n;
    return true;
}

bool ParseInt(const std::string& s, int& nOut) {
    unsigned long long n = 0;
    if (!ParseUInt(s, 1000000000ULL, n)) return false;
    nOut = (int)n;
    return true;
}

// ---- Reading -------------------------------------------------------------------------

std::vector<std::string> Tokens(const std::string& s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        const size_t nStart = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
        if (i > nStart) out.push_back(s.substr(nStart, i - nStart));
    }
    return out;
}

std::string Trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
    return s.substr(a, b - a);
}

std::string Quoted(const std::string& s) {
    // Error messages quote what they refuse; keep them one short line.
    std::string out = "\"";
    out += s.size() > 40 ? s.substr(0, 40) + "..." : s;
    return out + "\"";
}

class CDemoReader {
public:
    CDemoReader(SDemo& demo, std::string& sError) : m_demo(demo), m_sError(sError) {}

    bool Read(const std::string& sText);

private:
    enum EPart { PART_MAGIC, PART_HEADER, PART_EVENTS, PART_AFTER_END };

    bool Fail(int nLine, const std::string& sWhat) {
        m_sError = "line " + std::to_string(nLine) + ": " + sWhat;
        return false;
    }
    bool Line(int nLine, const std::string& sLine);
    bool HeaderLine(int nLine, const std::string& sLine, const std::vector<std::string>& t);
    bool EventLine(int nLine, const std::vector<std::string>& t);
    bool EndLine(int nLine, const std::vector<std::string>& t);

    SDemo& m_demo;
    std::string& m_sError;
    EPart m_ePart = PART_MAGIC;
    bool m_bMission = false, m_bLevel = false, m_bSeed = false;
    bool m_abKey[NUM_GAMEKEYS] = {false, false, false, false, false};
    int m_nLastEventLine = 0;
};

bool CDemoReader::Read(const std::string& sText) {
    m_demo = SDemo();
    int nLine = 0;
    size_t nPos = 0;
    while (nPos < sText.size()) {
        ++nLine;
        const size_t nEnd = sText.find('\n', nPos);
        if (nEnd == std::string::npos)
            return Fail(nLine, "the line has no line feed at its end (the file is truncated)");
        std::string sLine = sText.substr(nPos, nEnd - nPos);
        nPos = nEnd + 1;
        if (!sLine.empty() && sLine.back() == '\r') sLine.pop_back();
        if (sLine.size() > kMaxLine)
            return Fail(nLine, "the line is longer than " + std::to_string(kMaxLine) + " characters");
        for (unsigned char c : sLine)
            if (c < 32 && c != '\t') return Fail(nLine, "the line holds a control character");
        if (!Line(nLine, sLine)) return false;
    }
    switch (m_ePart) {
    case PART_MAGIC: return Fail(nLine + 1, "the file is empty, not a demo");
    case PART_HEADER:
        return Fail(nLine + 1, "the file ends inside the header (the demo is truncated)");
    case PART_EVENTS:
        return Fail(nLine + 1, "the file ends before the end line (the demo is truncated)");
    case PART_AFTER_END: break;
    }
    return true;
}

bool CDemoReader::Line(int nLine, const std::string& sLine) {
    const std::string sTrim = Trim(sLine);
    if (m_ePart == PART_MAGIC) {
        const std::vector<std::string> t = Tokens(sTrim);
        if (t.size() != 2 || t[0] != kMagic)
            return Fail(nLine, std::string("not a demo file (it must begin with \"") + kMagic + " " +
                                   std::to_string(DEMO_VERSION) + "\")");
        int nVersion = 0;
        if (!ParseInt(t[1], nVersion)) return Fail(nLine, "bad demo version " + Quoted(t[1]));
        if (nVersion != DEMO_VERSION)
            return Fail(nLine, "demo version " + std::to_string(nVersion) +
                                   " is not supported (this program reads version " +
                                   std::to_string(DEMO_VERSION) + ")");
        m_ePart = PART_HEADER;
        return true;
    }
    if (sTrim.empty() || sTrim[0] == '#') return true;
    const std::vector<std::string> t = Tokens(sTrim);
    switch (m_ePart) {
    case PART_HEADER: return HeaderLine(nLine, sTrim, t);
    case PART_EVENTS: return t[0] == "end" ? EndLine(nLine, t) : EventLine(nLine, t);
    case PART_AFTER_END: return Fail(nLine, "text after the end line");
    case PART_MAGIC: break;
    }
    return true;
}

bool CDemoReader::HeaderLine(int nLine, const std::string& sLine,
                             const std::vector<std::string>& t) {
    const std::string& sWord = t[0];
    if (sWord == "mission") {
        if (m_bMission) return Fail(nLine, "the mission is named twice");
        m_demo.sMission = Trim(sLine.substr(strlen("mission")));
        if (m_demo.sMission.empty()) return Fail(nLine, "the mission line names no mission");
        m_bMission = true;
        return true;
    }
    if (sWord == "level") {
        if (m_bLevel) return Fail(nLine, "the start level is given twice");
        if (t.size() != 2 || !ParseInt(t[1], m_demo.nLevel) || m_demo.nLevel < 1)
            return Fail(nLine, "bad start level (a number from 1 is expected)");
        m_bLevel = true;
        return true;
    }
    if (sWord == "seed") {
        unsigned long long n = 0;
        if (m_bSeed) return Fail(nLine, "the seed is given twice");
        if (t.size() != 2 || !ParseUInt(t[1], 0xFFFFFFFFULL, n))
            return Fail(nLine, "bad seed (a number from 0 to 4294967295 is expected)");
        m_demo.uSeed = (unsigned int)n;
        m_bSeed = true;
        return true;
    }
    if (sWord == "key") {
        if (t.size() != 3) return Fail(nLine, "a key line is \"key <game key> <key name>\"");
        int nGameKey = -1;
        for (int k = 0; k < NUM_GAMEKEYS; ++k)
            if (strcasecmp(t[1].c_str(), g_aszKeys[k]) == 0) nGameKey = k;
        if (nGameKey < 0)
            return Fail(nLine, "unknown game key " + Quoted(t[1]) +
                                   " (Action, Left, Right, Jump or Shoot)");
        if (m_abKey[nGameKey]) return Fail(nLine, std::string("the key ") + g_aszKeys[nGameKey] +
                                                      " is given twice");
        const int nKey = DemoKeyFromName(t[2]);
        if (nKey < 0) return Fail(nLine, "unknown key name " + Quoted(t[2]));
        m_demo.anKeys[nGameKey] = nKey;
        m_abKey[nGameKey] = true;
        return true;
    }
    if (sWord == "events") {
        if (t.size() != 1) return Fail(nLine, "text after \"events\"");
        if (!m_bMission) return Fail(nLine, "the header names no mission");
        if (!m_bLevel) return Fail(nLine, "the header gives no start level");
        if (!m_bSeed) return Fail(nLine, "the header gives no seed");
        for (int k = 0; k < NUM_GAMEKEYS; ++k)
            if (!m_abKey[k])
                return Fail(nLine, std::string("the header gives no key ") + g_aszKeys[k]);
        m_ePart = PART_EVENTS;
        return true;
    }
    return Fail(nLine, "unknown header line " + Quoted(sLine));
}

bool CDemoReader::EventLine(int nLine, const std::vector<std::string>& t) {
    if (t.size() != 3 && t.size() != 4)
        return Fail(nLine, "an event line is \"<tick> [<poll>] down|up <key name>\"");
    SDemoEvent ev{0, 0, false, 0};
    if (!ParseInt(t[0], ev.nTick)) return Fail(nLine, "bad tick " + Quoted(t[0]));
    if (t.size() == 4 && !ParseInt(t[1], ev.nPoll)) return Fail(nLine, "bad poll " + Quoted(t[1]));
    const std::string& sDir = t[t.size() - 2];
    if (sDir == "down") ev.bDown = true;
    else if (sDir != "up") return Fail(nLine, "expected \"down\" or \"up\", not " + Quoted(sDir));
    ev.nKey = DemoKeyFromName(t.back());
    if (ev.nKey < 0) return Fail(nLine, "unknown key name " + Quoted(t.back()));
    if (!m_demo.aEvents.empty()) {
        const SDemoEvent& last = m_demo.aEvents.back();
        if (ev.nTick < last.nTick || (ev.nTick == last.nTick && ev.nPoll < last.nPoll))
            return Fail(nLine, "event at tick " + std::to_string(ev.nTick) + " poll " +
                                   std::to_string(ev.nPoll) + " comes after one at tick " +
                                   std::to_string(last.nTick) + " poll " +
                                   std::to_string(last.nPoll) + " (line " +
                                   std::to_string(m_nLastEventLine) + "): events out of order");
    }
    m_demo.aEvents.push_back(ev);
    m_nLastEventLine = nLine;
    return true;
}

bool CDemoReader::EndLine(int nLine, const std::vector<std::string>& t) {
    if (t.size() != 2 && t.size() != 3) return Fail(nLine, "the end line is \"end <ticks> [<hash>]\"");
    if (!ParseInt(t[1], m_demo.nEndTick) || m_demo.nEndTick < 1)
        return Fail(nLine, "bad end tick " + Quoted(t[1]) + " (a number from 1 is expected)");
    if (!m_demo.aEvents.empty() && m_demo.aEvents.back().nTick >= m_demo.nEndTick)
        return Fail(nLine, "the demo ends at tick " + std::to_string(m_demo.nEndTick) +
                               ", not after its last event (tick " +
                               std::to_string(m_demo.aEvents.back().nTick) + ", line " +
                               std::to_string(m_nLastEventLine) + ")");
    if (t.size() == 3) {
        if (!DemoParseHash(t[2], m_demo.uHash))
            return Fail(nLine, "bad state hash " + Quoted(t[2]) + " (16 hex digits expected)");
        m_demo.bHasHash = true;
    }
    m_ePart = PART_AFTER_END;
    return true;
}

// ---- State dump ----------------------------------------------------------------------

std::string TypeName(int nType) {
    // Effects (dust, explosions, floating scores) carry no sprite type.
    if (nType < 0 || nType >= BLOCK_TYPE_COUNT || !block_type_names[nType]) return "Untyped";
    // The table's entries carry the id in front: " 0 Nothing".
    const char* p = block_type_names[nType];
    while (*p == ' ' || (*p >= '0' && *p <= '9')) ++p;
    std::string s = p;
    for (char& c : s)
        if (c == ' ') c = '_';
    return s.empty() ? "Untyped" : s;
}

void AppendF(std::string& s, const char* szFormat, ...) __attribute__((format(printf, 2, 3)));
void AppendF(std::string& s, const char* szFormat, ...) {
    char szLine[512];
    va_list args;
    va_start(args, szFormat);
    vsnprintf(szLine, sizeof szLine, szFormat, args);
    va_end(args);
    s += szLine;
}

// ---- The running demo ----------------------------------------------------------------

// A demo whose events run out while a menu waits for a key would play for ever; after
// this much virtual time without an update the player gives up.
const unsigned int kStallMs = 60000;

typedef std::chrono::steady_clock Clock;

struct SSession {
    SDemo* pDemo = nullptr;
    const SDemoOptions* pOptions = nullptr;
    SDemoResult* pResult = nullptr;
    int nTick = 0;
    int nPoll = 0;
    size_t nNextEvent = 0;
    int nStartLevel = 0;            // from 0
    bool bLevelApplied = false;
    bool bFinalTaken = false;
    // Recording: the last update finished before any quit, and the state after it.
    int nWholeTicks = 0;
    std::string sWholeState;
    bool abDown[SDLK_LAST];         // keys down, to tell auto-repeat from a press
    int nMod = KMOD_NONE;
    std::vector<int> anFrames;      // sorted
    size_t nNextFrame = 0;
    // The virtual clock: advances by what the game sleeps, never by what it computes.
    unsigned int uNowMs = 0;
    unsigned int uTickStartMs = 0;  // virtual time of the latest update
    bool bStalled = false;
    int nInjectPhase = 0;
    // DEMO_SOAK: the random player.
    uint32_t uSoakRandom = 1;
    int nSoakTick = -1;             // the tick whose input has been decided
    int nSoakSkipAt = 0;            // tick of the next level skip
    std::vector<SDemoEvent> aSoakQueue;     // this tick's events, given one per poll
    Clock::time_point tPaceBase;
    Clock::time_point tFirstTick, tLastTick;   // when the first and the latest tick ended
};

SSession s_session;

bool IsEditorKey(int nKey) { return nKey == SDLK_F4 || nKey == SDLK_F5; }

unsigned int DemoClockTicks() { return s_session.uNowMs; }

void DemoClockDelay(unsigned int ms) {
    s_session.uNowMs += ms;
    if (s_session.pOptions->eMode == DEMO_TIME || s_session.pOptions->eMode == DEMO_SOAK) return;
    // Keep virtual time level with the wall clock. After a stall (a slow machine, a
    // window being dragged) start again from now instead of rushing to catch up.
    const Clock::time_point tTarget = s_session.tPaceBase + std::chrono::milliseconds(s_session.uNowMs);
    const Clock::time_point tNow = Clock::now();
    if (tNow > tTarget + std::chrono::milliseconds(250))
        s_session.tPaceBase = tNow - std::chrono::milliseconds(s_session.uNowMs);
    else if (tTarget > tNow)
        std::this_thread::sleep_until(tTarget);
}

// A replay knows when its next input comes, so a wait of the game loop (a poll every
// millisecond on the demo clock) stands in for the empty polls before it: they would
// find no event and change nothing. It counts them as polls, so every event still comes
// at the poll it names. The last two milliseconds of the wait are always polled: the
// loop's own deadline is a float, and it may end the tick a millisecond before ms says.
// A recording cannot know what comes next; soaks draw new input at every poll; the
// menus poll every 10 ms and are left as they were.
void DemoClockWait(unsigned int ms, unsigned int stepMs) {
    SSession& s = s_session;
    const EDemoMode eMode = s.pOptions->eMode;
    unsigned int nSkip = 0;
    if (stepMs == 1 && ms > 2 && s.bLevelApplied && !s.bStalled && !s.pOptions->bEveryPoll &&
        (eMode == DEMO_PLAY || eMode == DEMO_TIME)) {
        nSkip = ms - 2;
        const std::vector<SDemoEvent>& aEvents = s.pDemo->aEvents;
        if (s.nNextEvent < aEvents.size() && aEvents[s.nNextEvent].nTick <= s.nTick) {
            const SDemoEvent& ev = aEvents[s.nNextEvent];
            const int nBefore = ev.nTick < s.nTick ? 0 : ev.nPoll - s.nPoll;
            nSkip = nBefore <= 0 ? 0 : std::min(nSkip, (unsigned int)nBefore);
        }
    }
    s.nPoll += (int)nSkip;
    s.pResult->nPassedPolls += nSkip;
    DemoClockDelay(nSkip + stepMs);
}

// The start level is reached from the first poll of the game, the same in recording and
// in playback. The loop's first pass makes its update before it ever polls, so tick 1 is
// still played in the mission's first level and the start level begins with tick 2.
void ApplyStartLevel() {
    if (s_session.bLevelApplied) return;
    s_session.bLevelApplied = true;
    if (s_session.nStartLevel > 0 && g_bGameRunning) GameStartAtLevel(s_session.nStartLevel);
}

int ModBit(int nKey) {
    switch (nKey) {
    case SDLK_LSHIFT: return KMOD_LSHIFT;
    case SDLK_RSHIFT: return KMOD_RSHIFT;
    case SDLK_LCTRL: return KMOD_LCTRL;
    case SDLK_RCTRL: return KMOD_RCTRL;
    case SDLK_LALT: return KMOD_LALT;
    case SDLK_RALT: return KMOD_RALT;
    case SDLK_LMETA: return KMOD_LMETA;
    case SDLK_RMETA: return KMOD_RMETA;
    default: return 0;
    }
}

// Recording: SDL's own queue, minus what must not reach a recorded game.
int RecordSource(SDL_Event* pEvent) {
    ApplyStartLevel();
    while (vxiQueueEventSource(pEvent)) {
        if (pEvent->type == SDL_QUIT) return 1;   // the input layer makes it a quit
        // Mouse events: nothing in a game reads them, and they would only fill the file.
        // Focus and joystick events go on: the input layer turns them into keys.
        if (pEvent->type == SDL_ACTIVEEVENT || (pEvent->type >= SDL_JOYAXISMOTION && pEvent->type <= SDL_JOYBUTTONUP))
            return 1;
        if (pEvent->type != SDL_KEYDOWN && pEvent->type != SDL_KEYUP) continue;
        const int nKey = pEvent->key.keysym.sym;
        if (IsEditorKey(nKey)) continue;
        if (nKey >= 0 && nKey < SDLK_LAST) {
            const bool bDown = pEvent->type == SDL_KEYDOWN;
            // Auto-repeat leaves every key table as it was; leaving it out keeps files
            // small and easy to edit.
            if (bDown && s_session.abDown[nKey]) continue;
            s_session.abDown[nKey] = bDown;
        }
        return 1;
    }
    ++s_session.nPoll;
    return 0;
}

void RecordObserver(const SDL_Event& event) {
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return;
    s_session.pDemo->aEvents.push_back(
        SDemoEvent{s_session.nTick, s_session.nPoll, event.type == SDL_KEYDOWN, (int)event.key.keysym.sym});
}

void FillKeyEvent(SDL_Event* pEvent, const SDemoEvent& ev) {
    memset(pEvent, 0, sizeof *pEvent);
    pEvent->type = ev.bDown ? SDL_KEYDOWN : SDL_KEYUP;
    pEvent->key.type = pEvent->type;
    pEvent->key.state = ev.bDown ? SDL_PRESSED : SDL_RELEASED;
    pEvent->key.keysym.sym = (SDLKey)ev.nKey;
    const int nBit = ModBit(ev.nKey);
    if (ev.bDown) s_session.nMod |= nBit;
    else s_session.nMod &= ~nBit;
    pEvent->key.keysym.mod = (SDLMod)s_session.nMod;
    if (ev.bDown && ev.nKey >= 32 && ev.nKey < 127) {
        int c = ev.nKey;
        if ((s_session.nMod & KMOD_SHIFT) && c >= 'a' && c <= 'z') c -= 'a' - 'A';
        pEvent->key.keysym.unicode = (Uint16)c;
    }
}

int PlaySource(SDL_Event* pEvent) {
    ApplyStartLevel();
    if (s_session.pOptions->eMode == DEMO_PLAY) {
        // The window's own events are not input of the replay; a close stays queued for
        // the input layer, which stops the replay with it.
        vxiDropQueuedEvents();
    }
    const std::vector<SDemoEvent>& aEvents = s_session.pDemo->aEvents;
    while (s_session.nNextEvent < aEvents.size()) {
        const SDemoEvent& ev = aEvents[s_session.nNextEvent];
        if (ev.nTick > s_session.nTick || (ev.nTick == s_session.nTick && ev.nPoll > s_session.nPoll))
            break;
        ++s_session.nNextEvent;
        // A hand-written poll beyond the polls of its tick comes at the next poll there is.
        if (ev.nTick < s_session.nTick || ev.nPoll < s_session.nPoll) ++s_session.pResult->nLateEvents;
        if (IsEditorKey(ev.nKey)) continue;
        FillKeyEvent(pEvent, ev);
        return 1;
    }
    if (s_session.uNowMs - s_session.uTickStartMs > kStallMs && !s_session.bStalled) {
        s_session.bStalled = true;
        s_session.pResult->nStalledTick = s_session.nTick;
        SYS_WARNING("Demo: no update for %u ms at tick %d; closing what waits for input\n",
                    kStallMs, s_session.nTick);
    }
    if (s_session.bStalled) {
        // Escape, pressed at one poll and released at the next, over and over, closes
        // the in-game menu; the replay has failed by now and ends at the next update.
        const int nPhase = s_session.nInjectPhase;
        s_session.nInjectPhase = (nPhase + 1) % 4;
        if (nPhase == 0 || nPhase == 2) {
            FillKeyEvent(pEvent, SDemoEvent{s_session.nTick, s_session.nPoll, nPhase == 0, SDLK_ESCAPE});
            return 1;
        }
    }
    ++s_session.nPoll;
    return 0;
}

SDLMod PlayModState() { return (SDLMod)s_session.nMod; }

// The random player's own generator (xorshift32), so the game's rand() runs as in a game.
uint32_t SoakRandom(uint32_t nBelow) {
    uint32_t& u = s_session.uSoakRandom;
    u ^= u << 13;
    u ^= u >> 17;
    u ^= u << 5;
    return u % nBelow;
}

void SoakKey(int nKey, bool bDown) {
    if (nKey >= 0 && nKey < SDLK_LAST && s_session.abDown[nKey] == bDown) return;
    if (nKey >= 0 && nKey < SDLK_LAST) s_session.abDown[nKey] = bDown;
    s_session.aSoakQueue.push_back(SDemoEvent{s_session.nTick, 0, bDown, nKey});
}

// Once a tick: now and then a game key changes, and every few hundred ticks the level
// is skipped (the action key with L), so that every level gets its share of play.
void DecideSoakTick() {
    SSession& s = s_session;
    s.nSoakTick = s.nTick;
    SoakKey(SDLK_l, false);
    if (s.nTick >= s.nSoakSkipAt) {
        SoakKey(s.pDemo->anKeys[GAMEKEY_ACTION], true);
        SoakKey(SDLK_l, true);
        s.nSoakSkipAt = s.nTick + 100 + (int)SoakRandom(900);
        return;
    }
    for (int k = 0; k < NUM_GAMEKEYS; ++k)
        if (SoakRandom(12) == 0) SoakKey(s.pDemo->anKeys[k], !s.abDown[s.pDemo->anKeys[k]]);
}

int SoakSource(SDL_Event* pEvent) {
    ApplyStartLevel();
    SSession& s = s_session;
    if (s.nSoakTick != s.nTick) DecideSoakTick();
    // A skip waits in the world update until L is let go; let it go there.
    if (s.aSoakQueue.empty() && s.abDown[SDLK_l] && GameInHeartBeat()) SoakKey(SDLK_l, false);
    if (!s.aSoakQueue.empty()) {
        FillKeyEvent(pEvent, s.aSoakQueue.front());
        s.aSoakQueue.erase(s.aSoakQueue.begin());
        return 1;
    }
    ++s.nPoll;
    return 0;
}

void TakeFinalState() {
    s_session.pResult->sState = DemoStateText(s_session.nTick);
    s_session.pResult->uHash = DemoHash(s_session.pResult->sState);
    s_session.bFinalTaken = true;
}

void PrintState(const std::string& sState) {
    FILE* pOut = s_session.pOptions->pStateOut ? s_session.pOptions->pStateOut : stdout;
    fputs(sState.c_str(), pOut);
    fprintf(pOut, "hash %s\n", DemoHashText(DemoHash(sState)).c_str());
    fflush(pOut);
}

void SaveFrame() {
    char szFile[512];
    snprintf(szFile, sizeof szFile, "%s-%d.bmp", s_session.pOptions->sFramePrefix.c_str(),
             s_session.nTick);
    const bool bSaved = pVisBack && pVisBack->pSurface &&
                        SafeWriteFile(szFile, [](FILE* f) { return vxgSaveBMP(pVisBack, f); });
    if (bSaved) {
        s_session.pResult->asFrameFiles.push_back(szFile);
        Log("Demo: frame of tick %d written to %s\n", s_session.nTick, szFile);
    } else {
        SYS_WARNING("Demo: could not write the frame of tick %d to %s\n", s_session.nTick, szFile);
    }
}

void TickObserver() {
    SSession& s = s_session;
    if (s.pOptions->eMode != DEMO_SOAK)
        s.pResult->afUpdateMs.push_back(GameLastUpdateWallMs());
    ++s.nTick;
    s.nPoll = 0;
    s.uTickStartMs = s.uNowMs;
    s.tLastTick = Clock::now();
    if (s.nTick == 1) s.tFirstTick = s.tLastTick;

    while (s.nNextFrame < s.anFrames.size() && s.anFrames[s.nNextFrame] < s.nTick) ++s.nNextFrame;
    if (s.nNextFrame < s.anFrames.size() && s.anFrames[s.nNextFrame] == s.nTick) SaveFrame();
    if (s.pOptions->nStateEvery > 0 && s.nTick % s.pOptions->nStateEvery == 0)
        PrintState(DemoStateText(s.nTick));
    if (s.pOptions->fnAfterTick) s.pOptions->fnAfterTick(s.nTick);

    if (s.pOptions->eMode != DEMO_RECORD && s.nTick >= s.pDemo->nEndTick) GameRequestStop();
    if (s.bStalled) GameRequestStop();
    if (vxiQuitRequested()) {
        s.pResult->bStoppedByUser = true;
        GameRequestStop();
    } else if (s.pOptions->eMode == DEMO_RECORD) {
        // A quit can come in the middle of a tick, at a point a replay has no way to
        // reach; the recording keeps the whole ticks before it.
        s.nWholeTicks = s.nTick;
        s.sWholeState = DemoStateText(s.nTick);
    }
    // The game empties the inventory once its loop ends: the state is taken before.
    if (!g_bGameRunning) TakeFinalState();
}

CMission* FindMission(const std::string& sName) {
    for (CMission* p : g_apMissions)
        if (p && p->GetName() && sName == p->GetName()) return p;
    for (CMission* p : g_apMissions)
        if (p && p->GetName() && strcasecmp(sName.c_str(), p->GetName()) == 0) return p;
    return nullptr;
}

}  // namespace

// ---- Key names -----------------------------------------------------------------------

std::string DemoKeyName(int nKey) {
    if (nKey >= 0 && nKey < SDLK_LAST) {
        const char* szName = GetKeyString(nKey);
        const std::map<std::string, int>& table = KeyNameTable();
        const auto it = table.find(szName);
        if (it != table.end() && it->second == nKey) return szName;
    }
    return "KEY" + std::to_string(nKey);
}

int DemoKeyFromName(const std::string& sName) {
    const std::map<std::string, int>& table = KeyNameTable();
    const auto it = table.find(sName);
    if (it != table.end()) return it->second;
    if (sName.size() > 3 && sName.compare(0, 3, "KEY") == 0) {
        unsigned long long n = 0;
        if (ParseUInt(sName.substr(3), SDLK_LAST - 1, n)) return (int)n;
    }
    return -1;
}

// ---- The file ------------------------------------------------------------------------

bool DemoParse(const std::string& sText, SDemo& demo, std::string& sError) {
    sError.clear();
    SDemo parsed;
    CDemoReader reader(parsed, sError);
    if (!reader.Read(sText)) return false;
    demo = parsed;
    return true;
}

bool DemoLoad(const char* szFile, SDemo& demo, std::string& sError) {
    if (!szFile || !*szFile) {
        sError = "no demo file named";
        return false;
    }
    FILE* f = fopen(szFile, "rb");
    if (!f) {
        sError = std::string("cannot open ") + szFile + ": " + strerror(errno);
        return false;
    }
    std::string sText;
    char buf[4096];
    size_t n;
    // A demo is a few hundred kilobytes at most; a huge file is not one.
    const size_t kMaxFile = 64u << 20;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0 && sText.size() <= kMaxFile) sText.append(buf, n);
    const bool bReadError = ferror(f) != 0;
    fclose(f);
    if (bReadError) {
        sError = std::string("cannot read ") + szFile;
        return false;
    }
    if (sText.size() > kMaxFile) {
        sError = std::string(szFile) + " is too large to be a demo";
        return false;
    }
    return DemoParse(sText, demo, sError);
}

std::string DemoFormat(const SDemo& demo) {
    std::string s;
    AppendF(s, "%s %d\n", kMagic, DEMO_VERSION);
    s += "mission " + demo.sMission + "\n";
    AppendF(s, "level %d\n", demo.nLevel);
    AppendF(s, "seed %u\n", demo.uSeed);
    for (int k = 0; k < NUM_GAMEKEYS; ++k)
        s += std::string("key ") + g_aszKeys[k] + " " + DemoKeyName(demo.anKeys[k]) + "\n";
    s += "events\n";
    for (const SDemoEvent& ev : demo.aEvents)
        AppendF(s, "%d %d %s %s\n", ev.nTick, ev.nPoll, ev.bDown ? "down" : "up",
                DemoKeyName(ev.nKey).c_str());
    AppendF(s, "end %d", demo.nEndTick);
    if (demo.bHasHash) s += " " + DemoHashText(demo.uHash);
    s += "\n";
    return s;
}

bool DemoSave(const char* szFile, const SDemo& demo) {
    if (!szFile || !*szFile) return false;
    const std::string sText = DemoFormat(demo);
    return SafeWriteFile(szFile, sText.data(), sText.size());
}

// ---- Game state ----------------------------------------------------------------------

std::string DemoStateText(int nTick) {
    std::string s;
    AppendF(s, "tick %d\n", nTick);
    const char* szMission = g_pCurMission && g_pCurMission->GetName() ? g_pCurMission->GetName() : "";
    s += std::string("mission ") + szMission + "\n";
    AppendF(s, "level %d\n", g_nLevel + 1);
    AppendF(s, "score %d\n", g_nScore);
    AppendF(s, "health %d\n", g_nHealth);
    AppendF(s, "firepower %d\n", g_nFirepower);
    AppendF(s, "jump %s\n", pJumpInfo == &jumpBoots ? "boots" : "normal");
    AppendF(s, "hero %d,%d half %d facing %s\n", x, y, x_small, hero_dir ? "right" : "left");
    AppendF(s, "view %d,%d half %d\n", xo, yo, xo_small);
    AppendF(s, "things %d\n", (int)g_apThings.size());
    for (const CThing* p : g_apThings) {
        if (!p) continue;
        AppendF(s, "thing %s(%d) at %d,%d sprite %d:%d\n", TypeName(p->GetTypeID()).c_str(),
                p->GetTypeID(), p->m_x, p->m_y, p->m_nSpriteSet, p->m_nSprite);
    }
    AppendF(s, "bullets %d\n", (int)g_apBullets.size());
    for (const CBullet* p : g_apBullets) {
        if (!p) continue;
        AppendF(s, "bullet %s at %d,%d moving %d,%d\n", p->m_eType == BULLET_HERO ? "hero" : "monster",
                p->m_x, p->m_y, p->m_dx, p->m_dy);
    }
    AppendF(s, "inventory %d\n", InvGetSize());
    for (const SInvItem& item : g_apInventory) {
        if (!item.pThing) continue;
        AppendF(s, "item %s(%d) sprite %d:%d%s\n", TypeName(item.pThing->GetTypeID()).c_str(),
                item.pThing->GetTypeID(), item.pThing->m_nSpriteSet, item.pThing->m_nSprite,
                item.bPersistent ? " kept" : "");
    }
    return s;
}

uint64_t DemoHash(const std::string& sText) {
    uint64_t h = 14695981039346656037ULL;
    for (unsigned char c : sText) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}

std::string DemoHashText(uint64_t uHash) {
    char sz[17];
    snprintf(sz, sizeof sz, "%016llx", (unsigned long long)uHash);
    return sz;
}

bool DemoParseHash(const std::string& sText, uint64_t& uHash) {
    if (sText.size() != 16) return false;
    uint64_t h = 0;
    for (char c : sText) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        h = h << 4 | (uint64_t)d;
    }
    uHash = h;
    return true;
}

// ---- Running a demo ------------------------------------------------------------------

bool DemoRunGame(SDemo& demo, const SDemoOptions& options, SDemoResult& result,
                 std::string& sError) {
    result = SDemoResult();
    sError.clear();
    const bool bRecord = options.eMode == DEMO_RECORD;

    CMission* pMission = demo.sMission.empty() && bRecord ? g_pCurMission : FindMission(demo.sMission);
    if (!pMission) {
        sError = demo.sMission.empty() ? "there is no mission to play"
                                       : "there is no mission named " + Quoted(demo.sMission);
        return false;
    }
    if (demo.nLevel < 1 || demo.nLevel > pMission->NumLevels()) {
        sError = "mission " + Quoted(pMission->GetName() ? pMission->GetName() : "") + " has " +
                 std::to_string(pMission->NumLevels()) + " levels, not a level " +
                 std::to_string(demo.nLevel);
        return false;
    }
    SetCurrentMission(pMission);

    int anSavedKeys[NUM_GAMEKEYS];
    GetGameKeys(anSavedKeys);
    if (bRecord) {
        demo.sMission = pMission->GetName() ? pMission->GetName() : "";
        demo.uSeed = (unsigned int)time(nullptr);
        GetGameKeys(demo.anKeys);
        demo.aEvents.clear();
        demo.bHasHash = false;
    } else {
        SetGameKeys(demo.anKeys);
    }

    s_session = SSession();
    s_session.pDemo = &demo;
    s_session.pOptions = &options;
    s_session.pResult = &result;
    s_session.nStartLevel = demo.nLevel - 1;
    memset(s_session.abDown, 0, sizeof s_session.abDown);
    s_session.anFrames = options.anFrameTicks;
    std::sort(s_session.anFrames.begin(), s_session.anFrames.end());
    s_session.tPaceBase = Clock::now();
    s_session.uSoakRandom = options.uSoakSeed ? options.uSoakSeed : 1;
    s_session.nSoakSkipAt = 100 + (int)SoakRandom(900);

    // A demo plays from the state of a fresh run, whatever ran before it.
    GameResetState();
    srand(demo.uSeed);

    Log("Demo: %s mission [%s] from level %d, seed %u\n",
        bRecord ? "recording" : "playing", demo.sMission.c_str(), demo.nLevel, demo.uSeed);
    vxTimeSetClock(DemoClockTicks, DemoClockDelay, DemoClockWait);
    if (bRecord) {
        vxiSetEventSource(RecordSource, nullptr);
        vxiSetEventObserver(RecordObserver);
    } else {
        vxiSetEventSource(options.eMode == DEMO_SOAK ? SoakSource : PlaySource, PlayModState);
        vxiSetEventObserver(nullptr);
    }
    GameSetTickObserver(TickObserver);

    const Clock::time_point tStart = Clock::now();
    game_startup();
    result.fWallSeconds = std::chrono::duration<double>(Clock::now() - tStart).count();
    if (s_session.nTick > 1)
        result.fTickSeconds = std::chrono::duration<double>(s_session.tLastTick - s_session.tFirstTick).count();

    GameSetTickObserver(nullptr);
    vxiSetEventObserver(nullptr);
    vxiSetEventSource(nullptr, nullptr);
    vxTimeSetClock(nullptr, nullptr);
    SetGameKeys(anSavedKeys);

    result.nTicks = s_session.nTick;
    if (!s_session.bFinalTaken) TakeFinalState();
    if (bRecord && result.bStoppedByUser) {
        result.nTicks = s_session.nWholeTicks;
        result.sState = s_session.sWholeState;
        result.uHash = DemoHash(result.sState);
    }
    // The game leaves its last level's things and bullets for the next level to delete;
    // there is none after a demo.
    GameResetState();
    Log("Demo: %d ticks in %.3f s, state hash %s\n", result.nTicks, result.fWallSeconds,
        DemoHashText(result.uHash).c_str());

    if (bRecord) {
        if (result.nTicks < 1) {
            sError = "the game ended before its first tick";
            return false;
        }
        // Input seen after the last update (while the game closed) changed nothing.
        while (!demo.aEvents.empty() && demo.aEvents.back().nTick >= result.nTicks)
            demo.aEvents.pop_back();
        demo.nEndTick = result.nTicks;
        demo.uHash = result.uHash;
        demo.bHasHash = true;
    }
    return true;
}

SDemoFigures DemoFigures(const std::vector<double>& afUpdateMs) {
    SDemoFigures f;
    if (afUpdateMs.empty()) return f;
    std::vector<double> a = afUpdateMs;
    std::sort(a.begin(), a.end());
    double fSum = 0.0;
    for (double v : a) fSum += v;
    f.fMeanMs = fSum / (double)a.size();
    const size_t n = a.size();
    f.fMedianMs = n % 2 ? a[n / 2] : (a[n / 2 - 1] + a[n / 2]) / 2.0;
    f.fMaxMs = a.back();
    return f;
}
