// The editor shell: which editor runs next and the loop that runs them from a game.
#ifndef ED_H
#define ED_H

enum switch_e {
    SWITCH_NONE = 0,
    SWITCH_SPRED = 1,   // sprite-attribute editor
    SWITCH_LVLED = 2,   // level editor
    SWITCH_QUIT = 3     // back to the game
};

extern switch_e switch_to;

void SwitchMode(switch_e mode);
// Runs the editors, starting with switch_to, until one of them asks to quit.
void ED_Main();

#endif
