// The five game-key bindings, their settings and the key-redefinition dialog.
#include "keys.h"

#include <cstdio>
#include <cstring>

#include "graph.h"
#include "main.h"
#include "settings.h"
#include "vxgraph.h"
#include "vxinput.h"
#include "vxtime.h"

// Indexed by the GAMEKEY_ values. Each word is both the label in the dialog and part of a settings
// name, so changing one also changes where that binding is stored.
const char* const g_aszKeys[NUM_GAMEKEYS] = {"Action", "Left", "Right", "Jump", "Shoot"};
int g_anKeys[NUM_GAMEKEYS] = {273, 276, 275, 305, 8};

void GetGameKeys(int anKeys[NUM_GAMEKEYS]) {
    for (int i = 0; i < NUM_GAMEKEYS; i++) anKeys[i] = g_anKeys[i];
}

// Changes only the bindings in memory; the settings keep the old ones until StoreGameKeys runs.
void SetGameKeys(const int anKeys[NUM_GAMEKEYS]) {
    for (int i = 0; i < NUM_GAMEKEYS; i++) g_anKeys[i] = anKeys[i];
}
std::vector<int> g_anValidGameKeys;

namespace {

// Action 3 gives "KeyJump". The index is not checked, so it must be below NUM_GAMEKEYS.
void SettingKey(int action, char* buf, size_t size) {
    snprintf(buf, size, "Key%s", g_aszKeys[action]);
}

// Both ends are included: 32 to 36 adds five codes.
void AddRange(int first, int last) {
    for (int k = first; k <= last; k++) g_anValidGameKeys.push_back(k);
}

void DrawText(int x, int y, const char* text) {
    GraphDrawString(pVisBack, g_pFont8x8, x, y, text);
}

}  // namespace

// The values in g_anKeys become the defaults before the settings overwrite them, so the order of
// the two loops matters. Calling this again after a redefinition would register the player's keys
// as defaults.
void InitialiseGameKeySystem() {
    char key[32];
    for (int i = 0; i < NUM_GAMEKEYS; i++) {
        SettingKey(i, key, sizeof key);
        g_Settings.SetDefaultSettingInt(key, g_anKeys[i]);
    }
    for (int i = 0; i < NUM_GAMEKEYS; i++) {
        SettingKey(i, key, sizeof key);
        g_anKeys[i] = g_Settings.FindSettingInt(key);
    }

    // Escape, the lock keys, SysReq, Break, Power and Undo stay out: they are needed
    // elsewhere or never arrive as ordinary presses.
    g_anValidGameKeys.clear();
    const int singles[] = {8, 9, 12, 13, 19};
    for (int k : singles) g_anValidGameKeys.push_back(k);
    AddRange(32, 36);
    AddRange(38, 64);
    AddRange(91, 122);
    g_anValidGameKeys.push_back(127);
    AddRange(160, 255);
    AddRange(256, 296);
    AddRange(303, 316);
    g_anValidGameKeys.push_back(319);
    g_anValidGameKeys.push_back(321);
}

void StoreGameKeys() {
    char key[32];
    for (int i = 0; i < NUM_GAMEKEYS; i++) {
        SettingKey(i, key, sizeof key);
        g_Settings.SetSettingInt(key, g_anKeys[i]);
    }
}

// Until InitialiseGameKeySystem has filled the list, every key is refused.
bool IsGameKey(int sdlkey) {
    for (int k : g_anValidGameKeys)
        if (k == sdlkey) return true;
    return false;
}

void RedefineKeys() {
    // Answers collect here and reach g_anKeys only on acceptance, so cancelling at any point
    // leaves the bindings untouched.
    int anNew[NUM_GAMEKEYS] = {0, 0, 0, 0, 0};
    int nAsk = 0;
    bool bAllGiven = false;
    bool bRunning = true;

    while (bRunning) {
        if (pVisBack) {
            vxgSetColorFore(pVisBack, vxColor(0, 0, 0));
            vxgDrawBox(pVisBack, 0, 0, 320, 200);
            CornyDialogEffect(160 - 304 / 2, 32, 304, 128, false);
        }

        // Keys count when released, so a key still held from the menu is taken on let-go.
        vxiPollBegin();
        SDL_Event event;
        while (vxiPollEvents(event)) {
            if (vxiQuitRequested()) bRunning = false;
            if (!bRunning) continue;     // the rest of the queue is drained, not acted on
            if (event.type == SDL_KEYUP) {
                const int key = event.key.keysym.sym;
                // Tested first, so Escape cancels both while keys are being asked for and at the
                // final confirmation.
                if (key == SDLK_ESCAPE) {
                    bRunning = false;
                } else if (bAllGiven) {
                    // Enter confirms only once all five keys are given; before that it falls to
                    // the branch below and can be bound itself, as 13 is in the list.
                    if (key == SDLK_RETURN) {
                        for (int i = 0; i < NUM_GAMEKEYS; i++) g_anKeys[i] = anNew[i];
                        StoreGameKeys();
                        bRunning = false;
                    }
                } else if (IsGameKey(key)) {
                    // One key may serve several actions, since earlier answers are not compared.
                    // The index stays in range because bAllGiven closes this branch after the
                    // fifth key.
                    anNew[nAsk++] = key;
                    if (nAsk == NUM_GAMEKEYS) bAllGiven = true;
                }
            }
        }
        vxiPollEnd();
        if (vxiQuitRequested()) break;   // a signal comes without an event

        if (!pVisBack) {
            vxTimeDelay(10);
            continue;
        }
        // On for 400 ms, off for 300: tick 1500 leaves 100 and shows the marks, tick 1200 leaves
        // 500 and hides them.
        const bool bBlinkOn = vxTimeGetTicks() % 700 < 400;
        char buf[64];
        for (int p = 0; p < NUM_GAMEKEYS; p++) {
            const int y = (p + 4) * 16;
            DrawText(64, y, g_aszKeys[p]);
            // Dots fill the cells between label and answer: "Left" has four letters, so they run
            // from x 104 to 168, just short of the bracket at 176.
            for (int j = (int)strlen(g_aszKeys[p]) + 1; j <= 13; j++) DrawText((j + 8) * 8, y, ".");
            if (!bAllGiven && p == nAsk) {
                DrawText(176, y, "( )");
                if (bBlinkOn) {
                    DrawText(184, y, "_");
                    DrawText(48, y, "=>");
                }
            } else if (p < nAsk) {
                snprintf(buf, sizeof buf, "(%s)", GetKeyString(anNew[p]));
                DrawText(176, y, buf);
            }
            // The right column keeps showing the binding still in force, for comparison with the
            // new one.
            snprintf(buf, sizeof buf, "(%s)", GetKeyString(g_anKeys[p]));
            DrawText(240, y, buf);
        }
        DrawText(48, 180, bAllGiven ? "Enter accepts, escape cancels" : "Escape cancels");
        GraphFlip();
        // One pass per 10 ms is far more than the blink needs, and leaves the CPU alone.
        vxTimeDelay(10);
    }
}
