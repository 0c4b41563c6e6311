// One game: resources for the whole run, the fixed-rate loop, the level flow, the world
// update, the view and the status panel (score, health, firepower).
#ifndef GAME_H
#define GAME_H

#include <string>
#include <vector>

class vxImage;
class CMenu;

// ---- Sound effects, loaded once for the whole run -------------------------------------
enum {
    SOUND_PICKUP = 0,
    SOUND_LASER = 1,
    SOUND_BARK = 2,
    SOUND_WOOEEP = 3,
    SOUND_EXPLODE = 4,
    SOUND_MONSTER = 5,   // a monster destroyed
    SOUND_BOX = 6,       // a box shot open
    SOUND_HURT = 7,
    SOUND_DIE = 8,
    SOUND_LETTER = 9,    // a bonus letter taken in its turn
    SOUND_WORD = 10,     // the bonus word completed
    NUM_GAME_SOUNDS = 11
};
extern const char* const g_szSoundFiles[NUM_GAME_SOUNDS];
extern int g_iSounds[NUM_GAME_SOUNDS];
void PlayGameSound(int nSound);  // one of the above; an unloaded one plays nothing

// ---- Game state ------------------------------------------------------------------------
extern int g_nLevel;            // index of the level in g_pCurMission, from 0
extern bool g_bGameRunning;
extern int key_action, key_left, key_right, key_jump, key_shoot;
extern bool g_bGodMode;         // stays on for the rest of the run once set
extern bool bShowDebugInfo;
extern std::string g_sGameMessage;
extern int g_nGameMessageCount; // further ticks the message is drawn; < 0 none
extern vxImage* pSkinGame;
extern vxImage* pBackground;
extern CMenu gameMenu;
extern std::vector<float> afTimeTaken;  // ms of each of the last 128 world updates
enum { TIME_TAKEN_HISTORY = 128 };

// Block and thing animation phase 0-3, advanced once per tick.
extern int anim4_count;

// The tick length of the game loop, in seconds.
extern const float GAME_TICK;

void GameInitialSetup();
void GameFinalCleanup();
int game_startup();     // plays the current mission; returns the final score

// The running game goes on at level nLevel, from its start (the demo runner's start level).
void GameStartAtLevel(int nLevel);
// The game ends once the loop's current pass is done, as the in-game menu's Abort does.
void GameRequestStop();
// The state a fresh run plays its first game from: no things, bullets, flags or hero
// state left by an earlier game. For the demo runner and the test fixtures: a game
// started from the menu keeps the god mode and a few counters from the one before.
void GameResetState();

void PerGameSetup();
void PerGameCleanup();
void PerLevelSetup();
void SetLevel(int nLevel);
void NextLevel();
void RestartLevel();
void Die();
int GetCurrentLevel();

// ---- Test play from the level editor --------------------------------------------------------
class CLevel;
enum ETestPlayEnd {
    TESTPLAY_LEFT,      // Escape or the leave key
    TESTPLAY_DIED,
    TESTPLAY_EXIT,      // the hero went through an exit
    TESTPLAY_QUIT       // the program is asked to end
};
// Plays the level in slot 0 as it stands (with pLevel's backdrop and music), the hero's
// feet on cell (x, y), until Escape or nLeaveKey (unless that is a game key), the hero's
// death or an exit. Writes no file; slot 0, the score, health, firepower and what the
// hero carries are as before when it returns.
ETestPlayEnd GameTestPlay(const CLevel* pLevel, int nCellX, int nCellY, int nLeaveKey);
bool GameInTestPlay();
void ShowGameMessage(const char* szMessage, int nTicks);
int GameLoadSprites();

// One world step; the game loop calls it once per tick.
void GameHeartBeat();
// Counts the level changes asked for. Outside the world update PerLevelSetup replaces
// the level at once; inside it the change waits until the update returns, and the
// update abandons the rest of its passes (removal inside a pass: CWorldPass, thing.h).
unsigned int GameLevelGeneration();
// True while GameHeartBeat walks the world.
bool GameInHeartBeat();
// Taken before a call that may end the level (damage, a shot, the exit): Ended() says
// afterwards whether the caller's level is gone - replaced, or about to be, or the hero
// dead. Either way the caller must not touch its thing again.
class CLevelWatch {
public:
    CLevelWatch();
    bool Ended() const;
    bool Replaced() const;   // only a level change, whatever the health

private:
    unsigned int m_uLevel;
};
// Changes the health (update_health); true when that ended the level.
bool HealthChangeEndsLevel(int nDelta);
// Called by the game loop after every world update (demo recording, tests); null: none.
typedef void (*GameTickObserverFn)();
void GameSetTickObserver(GameTickObserverFn pfnObserver);
// Wall-clock milliseconds the last world update took (drawing included), for profiling;
// unlike the game clock no demo or test replaces it.
double GameLastUpdateWallMs();

// ---- View and status drawing -------------------------------------------------------------
void GameDrawSkin();
void GameDrawView();
void DrawLevelTitle();   // over the view's top, in a level's first two seconds
void DrawDebugInfo();
void GameDrawFirepower();

// ---- Score, health, firepower ------------------------------------------------------------
extern int g_nScore;
extern int g_nHealth;           // 0-10
extern int g_nFirepower;        // 1-5: hero bullets allowed in flight
extern int g_nScoreOld;         // score when the current level was entered
extern int g_nHealthOld;        // health the previous level was left with
extern int g_nFirepowerOld;     // firepower when the current level was entered

void SetScore(int nScore);
void update_score(int nPoints, int x, int y);   // x, y: cell for a floating number, -1 none
void SetHealth(int nHealth);
void update_health(int nDelta);
void HeroSetFirepower(int nFirepower);
void HeroModifyFirepower(int nDelta);

// ---- In-game menu ------------------------------------------------------------------------
enum {
    GAMEMENU_CONTINUE = 1,
    GAMEMENU_SAVE = 2,
    GAMEMENU_RESTORE = 3,
    GAMEMENU_ABORT = 4
};
void IngameMenu();
// Carries out one result of the in-game menu (what IngameMenu does after do_menu).
void IngameMenuChoice(int nChoice);

// ---- Saved game ----------------------------------------------------------------------------
// One slot in the working directory: the level being played, the score, firepower and
// health it was entered with, and the items carried into it.
extern const char* const g_szSaveGameFile;   // "savegame.zapmor"
bool SaveGame();    // false when the file cannot be created or written
// False when the file cannot be opened or is damaged; the running game is then untouched.
bool LoadGame();

#endif
