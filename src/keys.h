// The five game-key bindings (SDL key codes), their settings and the redefinition dialog.
#ifndef KEYS_H
#define KEYS_H

#include <vector>

enum { GAMEKEY_ACTION, GAMEKEY_LEFT, GAMEKEY_RIGHT, GAMEKEY_JUMP, GAMEKEY_SHOOT, NUM_GAMEKEYS };

extern const char* const g_aszKeys[NUM_GAMEKEYS];
extern int g_anKeys[NUM_GAMEKEYS];
extern std::vector<int> g_anValidGameKeys;

// The bindings as a whole, for a run that plays with its own (a demo) and puts the
// player's back afterwards.
void GetGameKeys(int anKeys[NUM_GAMEKEYS]);
void SetGameKeys(const int anKeys[NUM_GAMEKEYS]);

void InitialiseGameKeySystem();
void StoreGameKeys();
bool IsGameKey(int sdlkey);
void RedefineKeys();

#endif
