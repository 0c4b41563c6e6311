// Placeholder until the game loop lands: start-up and the main menu can call in.
#include "game.h"

void GameInitialSetup() {}
void GameFinalCleanup() {}
int game_startup() { return 0; }
