// Demos: a game's input written down with the point of the loop at which each key event
// was seen, so the game can be played back exactly, timed headless, and checked against
// a hash of the state it ends in.
//
// The file is text:
//     brekzapmor-demo 1
//     mission Brek Zapmor
//     level 1                  start level, counting from 1
//     seed 1                   given to srand before the game starts
//     key Action UP            the five game keys, by name
//     key Left LEFT
//     key Right RIGHT
//     key Jump RCTRL
//     key Shoot BACKSPACE
//     events
//     40 0 down RIGHT          tick, poll in that tick, down or up, key name
//     60 up RIGHT              the poll may be left out: 0
//     end 100 947f7f591789460e ticks played, hash of the final state (may be left out)
// Blank lines and lines starting with '#' are ignored. A tick is the number of world
// updates done before the event; a poll is the number of input polls finished since
// the last update. Key names are the ones GetKeyString gives; a key whose name is not
// its own ("UNKNOWN", or a name two keys share) is written KEY<number>.
#ifndef DEMO_H
#define DEMO_H

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "keys.h"

enum { DEMO_VERSION = 1 };

struct SDemoEvent {
    int nTick;
    int nPoll;
    bool bDown;
    int nKey;       // SDL key value
};

struct SDemo {
    std::string sMission;
    int nLevel = 1;                     // from 1
    unsigned int uSeed = 0;
    int anKeys[NUM_GAMEKEYS] = {0, 0, 0, 0, 0};   // SDL key values, GAMEKEY_* order
    std::vector<SDemoEvent> aEvents;    // in the order they were seen
    int nEndTick = 0;
    bool bHasHash = false;
    uint64_t uHash = 0;
};

// ---- Key names ---------------------------------------------------------------------------
// The name a demo file uses for an SDL key value: its GetKeyString name when that names
// only this key, else "KEY<value>".
std::string DemoKeyName(int nKey);
// The SDL key value of a name written by DemoKeyName (or by hand); -1 when unknown.
int DemoKeyFromName(const std::string& sName);

// ---- The file ----------------------------------------------------------------------------
// Reads a demo; on failure returns false with sError "line N: what is wrong".
bool DemoParse(const std::string& sText, SDemo& demo, std::string& sError);
// The same from a file; errors that concern the file itself have no line number.
bool DemoLoad(const char* szFile, SDemo& demo, std::string& sError);
std::string DemoFormat(const SDemo& demo);
bool DemoSave(const char* szFile, const SDemo& demo);

// ---- Game state --------------------------------------------------------------------------
// The state of the running game as readable lines (tick, mission, level, score, health,
// firepower, jump mode, hero, things in list order, bullets, inventory), each ending in
// a line feed, without the hash line.
std::string DemoStateText(int nTick);
uint64_t DemoHash(const std::string& sText);     // 64-bit FNV-1a
std::string DemoHashText(uint64_t uHash);        // 16 lower-case hex digits
bool DemoParseHash(const std::string& sText, uint64_t& uHash);

// ---- Running a demo ----------------------------------------------------------------------
enum EDemoMode {
    DEMO_RECORD,    // real input, written down
    DEMO_PLAY,      // input from the demo, paced to real time
    DEMO_TIME,      // input from the demo, as fast as the machine goes
    DEMO_SOAK       // seeded random play with level skips, as fast as the machine goes;
                    // nothing is kept per tick, so it can run for ever
};

struct SDemoOptions {
    EDemoMode eMode = DEMO_PLAY;
    std::vector<int> anFrameTicks;      // write the screen as BMP after these ticks
    std::string sFramePrefix = "frame"; // files "<prefix>-<tick>.bmp"
    int nStateEvery = 0;                // print the state every N ticks; 0 never
    FILE* pStateOut = nullptr;          // where those states go; null: standard output
    std::function<void(int)> fnAfterTick;   // called after every tick with its number
    unsigned int uSoakSeed = 1;         // DEMO_SOAK: the random player's seed
    bool bEveryPoll = false;            // play and time: poll every millisecond, as the
                                        // recording did, instead of passing over the
                                        // polls before the next event (the same game)
};

struct SDemoResult {
    int nTicks = 0;                     // world updates played
    std::string sState;                 // final state, as DemoStateText
    uint64_t uHash = 0;                 // its hash
    double fWallSeconds = 0.0;          // the whole game, wall clock
    double fTickSeconds = 0.0;          // wall clock from the end of the first tick to the
                                        // end of the last: the ticks after the first, with
                                        // no start-up (loading sprites and the first level)
    std::vector<double> afUpdateMs;     // wall time of every world update with drawing
                                        // (not in DEMO_SOAK)
    int nLateEvents = 0;                // events whose poll had passed when they were due
    bool bStoppedByUser = false;        // a quit (window closed, signal) ended the game
    int nStalledTick = -1;              // the demo left the game waiting for input (a menu
                                        // still open when its events ran out) at this tick
    std::vector<std::string> asFrameFiles;   // BMP files written
    long long nPassedPolls = 0;         // empty polls stood in for by a wait
};

// Plays one game of the demo's mission from its start level, the program being started
// (BrekStartup). DEMO_RECORD fills the demo from the current mission (or the one named
// in demo.sMission), the current key bindings, a seed and the input it sees, and ends
// when the game ends or a quit is asked for; then it keeps the ticks finished before the
// quit. The other modes feed the demo's events back at the tick and poll they were seen
// and stop after its end tick, or at a quit. The editor keys
// F4 and F5 never reach the game. False, with sError, when the mission or level does
// not exist.
bool DemoRunGame(SDemo& demo, const SDemoOptions& options, SDemoResult& result,
                 std::string& sError);

// Figures of a timed run: mean, median and maximum of the update times.
struct SDemoFigures {
    double fMeanMs = 0.0, fMedianMs = 0.0, fMaxMs = 0.0;
};
SDemoFigures DemoFigures(const std::vector<double>& afUpdateMs);

#endif
