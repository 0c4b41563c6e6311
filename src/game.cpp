// The game run: the loop, level flow, world update, view and status panel.
// (Being filled in; every entry point exists so callers can link.)
#include "game.h"

#include "menu.h"

const char* const g_szSoundFiles[NUM_GAME_SOUNDS] = {
    "data/sounds/pickup.wav", "data/sounds/laser2.wav", "data/sounds/bark.wav",
    "data/sounds/wooeep.wav", "data/sounds/explode.wav"};
int g_iSounds[NUM_GAME_SOUNDS] = {-1, -1, -1, -1, -1};

int g_nLevel = 0;
bool g_bGameRunning = false;
int key_action = 0, key_left = 0, key_right = 0, key_jump = 0, key_shoot = 0;
bool g_bGodMode = false;
bool bShowDebugInfo = false;
std::string g_sGameMessage;
int g_nGameMessageCount = -1;
vxImage* pSkinGame = nullptr;
vxImage* pBackground = nullptr;
CMenu gameMenu("game:gameMenu");
std::vector<float> afTimeTaken;
int anim4_count = 0;
const float GAME_TICK = 1.0f / 18.0f;

int g_nScore = 0;
int g_nHealth = 0;
int g_nFirepower = 1;
int g_nScoreOld = 0;
int g_nHealthOld = 0;
int g_nFirepowerOld = 1;

static unsigned int s_nLevelGeneration = 0;
static bool s_bInHeartBeat = false;

void GameInitialSetup() {}
void GameFinalCleanup() {}
int game_startup() { return g_nScore; }
void PerGameSetup() {}
void PerGameCleanup() {}
void PerLevelSetup() { ++s_nLevelGeneration; }
void SetLevel(int nLevel) { g_nLevel = nLevel; }
void NextLevel() { SetLevel(g_nLevel + 1); }
void RestartLevel() { SetLevel(g_nLevel); }
void Die() { RestartLevel(); }
int GetCurrentLevel() { return g_nLevel; }
void ShowGameMessage(const char* szMessage, int nTicks) {
    g_sGameMessage = szMessage ? szMessage : "";
    g_nGameMessageCount = nTicks;
}
int GameLoadSprites() { return 0; }
void GameHeartBeat() {}
unsigned int GameLevelGeneration() { return s_nLevelGeneration; }
bool GameInHeartBeat() { return s_bInHeartBeat; }
void GameDrawSkin() {}
void GameDrawView() {}
void DrawDebugInfo() {}
void GameDrawFirepower() {}
void SetScore(int nScore) { g_nScore = nScore; }
void update_score(int nPoints, int, int) { SetScore(g_nScore + nPoints); }
void SetHealth(int nHealth) { g_nHealth = nHealth < 0 ? 0 : (nHealth > 10 ? 10 : nHealth); }
void update_health(int nDelta) { SetHealth(g_nHealth + nDelta); }
void HeroSetFirepower(int n) { g_nFirepower = n < 1 ? 1 : (n > 5 ? 5 : n); }
void HeroModifyFirepower(int nDelta) { HeroSetFirepower(g_nFirepower + nDelta); }
void IngameMenu() {}
void IngameMenuChoice(int) {}
