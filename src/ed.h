// The editor shell: which editor runs next and the loop that runs them from a game.
#ifndef ED_H
#define ED_H

enum switch_e {
    SWITCH_NONE = 0,    // nothing chosen; never reaches the editor loop on purpose
    SWITCH_SPRED = 1,   // sprite-attribute editor
    SWITCH_LVLED = 2,   // level editor
    SWITCH_QUIT = 3     // back to the game
};

extern switch_e switch_to;

// Chooses the editor that runs next; also moves the box-contents read-out to where that
// editor's screen has room for it.
void SwitchMode(switch_e mode);
// Runs the editors, starting with switch_to, until one of them asks to quit.
void ED_Main();
// One editor after the other, as their loops ask, until SWITCH_QUIT.
void EditorMainLoop();

#endif
