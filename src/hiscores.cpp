// The table of the ten best scores, its file, the name-entry dialog and the table screen.
#include "hiscores.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "graph.h"
#include "main.h"
#include "menu.h"
#include "numbers.h"
#include "paths.h"
#include "safe_write.h"
#include "sys_error.h"
#include "textline.h"
#include "vxgraph.h"
#include "vximage.h"
#include "vxinput.h"
#include "vxstring.h"
#include "vxtime.h"

// Keeps the best scores in g_aScores, highest first, and carries them between a text file, a name
// dialog and a table screen. CheckHighScores runs the whole path after a game: IsNewHighScore
// decides, GetHighScoreUserName asks for the name, AddHighScore inserts, SaveHighScores writes,
// and ShowHighScores draws. Loading also goes through AddHighScore, so order and the limit of ten
// are kept in that one place. Drawing is skipped while there is no back buffer.
std::vector<SScore> g_aScores;
vxImage* g_pImgHighScores = nullptr;
const char* const g_szHighScoreFile = "hiscores.dat";

namespace {

const int kMaxScores = 10;
const int kMaxNameInput = 22;
// The name a score gets when a quit ends the name entry before anything was typed.
const char kQuitName[] = "(no name)";

SMenuItem instructionsHighScoreItems[] = {
    {0, "{~~~~~~}"},
    {1, "|  OK  |"},
    {0, "[~~~~~~]"},
    {0, nullptr},
};
const unsigned char instructionsHighScoreCursor[] = {128, 129, 130, 131, 0};

CMenu HighScoresMenu("highscores:HighScoresMenu");

void DrawText(int x, int y, const char* text) {
    GraphDrawString(pVisBack, g_pFont8x8, x, y, text);
}

}  // namespace

void InitHighScores() {
    g_pImgHighScores = nullptr;
}

// Frees the picture that ShowHighScores loads on first use; clearing the pointer lets a later call
// load it again.
void KillHighScores() {
    delete g_pImgHighScores;
    g_pImgHighScores = nullptr;
}

// A zero score never enters. While there is a free place any other score does; in a full table it
// must beat an entry outright, so a tie with the tenth is refused.
bool IsNewHighScore(int score) {
    if (score == 0) return false;
    if ((int)g_aScores.size() < kMaxScores) return true;
    for (const SScore& s : g_aScores)
        if (s.score < score) return true;
    return false;
}

void AddHighScore(const char* name, int score) {
    SScore entry;
    memset(&entry, 0, sizeof entry);
    vxStrCopy(entry.name, name ? name : "", sizeof entry.name);
    entry.score = score;

    // Before the first strictly lower score, so an equal score added later stands after.
    bool bInserted = false;
    // Adding 500 to 900, 500, 300 stops at 300 and gives 900, 500, 500, 300, the new one third.
    for (size_t i = 0; i < g_aScores.size(); i++) {
        if (g_aScores[i].score < score) {
            g_aScores.insert(g_aScores.begin() + i, entry);
            bInserted = true;
            break;
        }
    }
    // No lower score was found, so the entry belongs last; in a full table it is dropped.
    if (!bInserted && (int)g_aScores.size() < kMaxScores) g_aScores.push_back(entry);
    while ((int)g_aScores.size() > kMaxScores) g_aScores.pop_back();
}

// An index outside the table gives an empty name and score 0, so callers need not know how many
// entries there are.
void GetHighScore(int index, SScore& out) {
    if (index >= 0 && index < (int)g_aScores.size()) {
        out = g_aScores[index];
    } else {
        memset(&out, 0, sizeof out);
    }
}

bool LoadHighScores(const char* filename) {
    g_aScores.clear();
    FILE* f = filename ? fopen(filename, "r") : nullptr;
    if (!f) {
        SYS_DEBUG("LoadHighScores: Failed to open file (%s): Creating default list\n",
                  filename ? filename : "(null)");
        // The table is usable even when false is returned: it then holds these five entries.
        const int defaults[] = {40000, 30000, 20000, 10000, 5000};
        for (int s : defaults) AddHighScore("qorvin58", s);
        return false;
    }
    // A line longer than the buffer is cut; names and scores stay paired.
    CTextLineReader reader(f, filename);
    char line[512];
    int count = 0;
    // An unreadable count becomes 0, which leaves the table empty but still returns true.
    if (reader.Read(line, sizeof line) && !ParseIntClamped(line, count)) count = 0;

    // The count is only a promise: stop at the end of the file and keep what was there.
    int score = 0;
    for (int i = 0; i < count; i++) {
        char name[512];
        if (!reader.Read(name, sizeof name)) break;
        // A name whose score line is missing is dropped. The file need not be sorted, as
        // AddHighScore puts each pair in its place.
        if (!reader.Read(line, sizeof line)) break;
        ParseIntClamped(line, score);   // no number: the previous score stands
        AddHighScore(name, score);
    }
    fclose(f);
    return true;
}

bool SaveHighScores(const char* filename) {
    const int count = std::min((int)g_aScores.size(), kMaxScores);
    // The count comes first, then name and score on alternate lines, as LoadHighScores reads them;
    // a line break inside a name would upset that pairing. The first failed write ends the loop
    // and is reported to SafeWriteFile through the result.
    const bool ok = SafeWriteFile(filename, [count](FILE* f) {
        bool written = fprintf(f, "%d\n", count) > 0;
        for (int i = 0; i < count && written; i++)
            written = fprintf(f, "%s\n%d\n", g_aScores[i].name, g_aScores[i].score) > 0;
        return written;
    });
    if (!ok)
        SYS_ERROR("SaveHighScores(%s): Failed to create file (%s)\n", filename ? filename : "(null)",
                  strerror(errno));
    return ok;
}

// maxlen leaves out the terminator, so the buffer needs maxlen + 1 bytes. A full string is left
// unchanged.
void AppendCharacter(char* s, char c, int maxlen) {
    if (!s) return;
    size_t len = strlen(s);
    if ((int)len < maxlen) {
        s[len] = c;
        s[len + 1] = '\0';
    }
}

// Edits name in place, so it must come in terminated and with room for 23 bytes. True means the
// name is to be used, even if Enter left it empty; false means Escape.
bool GetHighScoreUserName(char* name) {
    static const char szShiftDigits[] = ")!@#$%^&*(";
    bool bResult = false;
    for (;;) {
        if (pVisBack) {
            // Everything is painted anew on each pass, so erased letters and the blinking cursor
            // leave no trace.
            vxgSetColorFore(pVisBack, vxColor(0, 0, 0));
            vxgDrawBox(pVisBack, 0, 0, 320, 200);
            CornyDialogEffect(60, 64, 200, 64, false);
        }

        // Read once before the events, so one Shift state applies to all keys of this pass.
        const bool bShiftHeld = (vxiGetModState() & KMOD_SHIFT) != 0;
        vxiPollBegin();
        SDL_Event event;
        while (vxiPollEvents(event)) {
            if (event.type != SDL_KEYDOWN) continue;
            const int key = event.key.keysym.sym;
            char c = 0;
            if (key >= SDLK_a && key <= SDLK_z) {
                c = (char)(bShiftHeld ? key - SDLK_a + 'A' : key);
            } else if (key >= SDLK_0 && key <= SDLK_9) {
                // The string is indexed by digit: Shift with 2 picks szShiftDigits[2], '@'.
                // Unshifted, SDL's key codes for letters and digits are their ASCII values and are
                // used as they are.
                c = bShiftHeld ? szShiftDigits[key - SDLK_0] : (char)key;
            } else if (key == SDLK_BACKSPACE) {
                size_t len = strlen(name);
                if (len > 0) name[len - 1] = '\0';
            } else if (key == SDLK_SPACE || key == SDLK_PLUS || key == SDLK_COMMA ||
                       key == SDLK_MINUS) {
                c = (char)key;
            }
            if (c) AppendCharacter(name, c, kMaxNameInput);
        }
        vxiPollEnd();

        bool bDone = false;
        if (vxiQuitRequested()) {
            // Nobody is left to type a name, and a quit must not throw the score away.
            if (!name[0]) snprintf(name, kMaxNameInput + 1, "%s", kQuitName);
            bDone = true;
            bResult = true;
        } else if (g_iKeys[VXKEY_ESCAPE]) {
            bDone = true;
            // Enter counts when it is let go, not when pressed, so the key is already up when the
            // table's menu follows.
            bResult = false;
        } else if (g_iKeysLast[VXKEY_ENTER] && !g_iKeys[VXKEY_ENTER]) {
            bDone = true;
            bResult = true;
        }

        if (pVisBack) {
            CornyDialogEffect(68, 100, 184, 16, true);
            DrawText(100, 72, "New high score!");
            DrawText(96, 88, "Enter your name:");
            DrawText(70, 104, name);
            // The cursor shows for 400 of every 700 ticks, one 8-pixel cell past the last letter:
            // after five letters at x 110.
            if (vxTimeGetTicks() % 700 < 400) {
                const unsigned char cursor[2] = {254, 0};
                GraphDrawString(pVisBack, g_pFont8x8, 70 + 8 * (int)strlen(name), 104, cursor);
            }
            GraphFlip();
        }
        // Tested only after the flip, so the last frame still shows the final name.
        if (bDone) break;
        vxTimeDelay(10);
    }
    return bResult;
}

void ShowHighScores() {
    HighScoresMenu.setSize(0);
    HighScoresMenu.setItems(instructionsHighScoreItems);
    HighScoresMenu.setMenuCursor(instructionsHighScoreCursor);
    HighScoresMenu.setClrBack(vxColor(0, 173, 173));
    HighScoresMenu.setXOffset(220);
    HighScoresMenu.setYOffset(160);

    if (!g_pImgHighScores) {
        g_pImgHighScores = new vxImage;
        g_pImgHighScores->Load(M_ReadPath("data/hiscores.tga").c_str());
    }
    if (pVisBack) {
        vxgDrawImage(pVisBack, g_pImgHighScores, 0, 0, g_pImgHighScores->Width(),
                     g_pImgHighScores->Height());
        char buf[64];
        for (int i = 0; i < (int)g_aScores.size(); i++) {
            // Ten rows run from y 24 to 132, which keeps the text above the menu at 160. Ranks are
            // shown from 0.
            const int y = 24 + 12 * i;
            snprintf(buf, sizeof buf, "%d  %d", i, g_aScores[i].score);
            DrawText(24, y, buf);
            DrawText(112, y, g_aScores[i].name);
        }
        GraphFlip();
    }
    do_menu(&HighScoresMenu);
}

void CheckHighScores(int score) {
    if (!IsNewHighScore(score)) return;
    char name[1024];
    // The dialog appends to what the buffer holds, so it has to start empty.
    memset(name, 0, sizeof name);
    if (GetHighScoreUserName(name)) {
        AddHighScore(name, score);
        SaveHighScores(M_WritePath(g_szHighScoreFile).c_str());
    }
    // Escape discards the score, yet the table is still shown; a score that did not qualify
    // returns above without any screen.
    ShowHighScores();
}
