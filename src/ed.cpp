// The editor shell: entered from a running game with F4 or F5, it runs the sprite editor
// and the level editor in turn until Escape, then hands control back to the game.
#include "ed.h"

#include <cstdio>

#include "ed_common.h"
#include "ed_lvled.h"
#include "ed_spred.h"
#include "game.h"
#include "graph.h"
#include "sys_error.h"

switch_e switch_to = SWITCH_NONE;

void SwitchMode(switch_e mode) {
    switch_to = mode;
    puts("switching DBC mode...");
    fflush(stdout);
    if (mode == SWITCH_SPRED) {
        dbc_ox = 0;
        dbc_oy = 272;
    } else if (mode == SWITCH_LVLED) {
        dbc_ox = 0;
        dbc_oy = 336;
    }
}

void EditorMainLoop() {
    for (;;) {
        switch (switch_to) {
        case SWITCH_SPRED:
            SPRED_Init();
            SwitchMode(SPRED_MainLoop());
            SPRED_Kill();
            break;
        case SWITCH_LVLED:
            LVLED_Init(GetCurrentLevel());
            SwitchMode(LVLED_MainLoop());
            LVLED_Kill();
            // The game plays its level from the file again: what was not saved is gone.
            PerLevelSetup();
            break;
        case SWITCH_QUIT:
            return;
        default:
            SYS_ERROR_AT("src/ed", 59, "EditorMainLoop: SWITCH_NONE hit!\n");
            // Nothing to run: back to the game rather than loop here for ever.
            return;
        }
    }
}

void ED_Main() {
    puts("ED_Main() start");
    fflush(stdout);
    GraphKeepBack();
    ED_CommonInit();
    EditorMainLoop();
    ED_CommonKill();
    GraphRestoreBack();
    puts("ED_Main() end");
    fflush(stdout);
}
