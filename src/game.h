// One game: resources for the whole run, the fixed-rate loop and the level flow.
#ifndef GAME_H
#define GAME_H

void GameInitialSetup();
void GameFinalCleanup();
int game_startup();     // plays the current mission; returns the final score

#endif
