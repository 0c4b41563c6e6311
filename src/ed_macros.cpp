// Editor macros. The file is hand-made, so the reader takes whatever it gets: long lines
// are cut, missing or odd numbers repeat the previous block's, and stamping never
// reaches past the level's edge.
#include "ed_macros.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ed_common.h"
#include "ed_lvled.h"
#include "level.h"

std::vector<SMacro*> g_apMacros;
int g_iAssignedMacros[MACRO_KEYS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};

namespace {

const char* const kMacroFile = "data/editor/macros.txt";

// One line without its line feed (and without a carriage return before it). False at
// end of file, also for a last line that has no line feed: such a line is not used.
// Characters past the buffer are read and dropped, so the next line starts where it
// should.
bool ReadMacroLine(FILE* f, char* buf, size_t size) {
    size_t n = 0;
    int c;
    while ((c = getc(f)) != EOF && c != '\n')
        if (n + 1 < size) buf[n++] = (char)c;
    buf[n] = '\0';
    if (c == EOF) return false;
    if (n > 0 && buf[n - 1] == '\r') buf[--n] = '\0';
    return true;
}

// Up to four integers separated by white space into v; a value the line doesn't supply
// leaves its entry as it was, and reading stops at the first thing that isn't a number.
void ParseBlock(const char* s, int v[4]) {
    for (int i = 0; i < 4; ++i) {
        char* end = nullptr;
        errno = 0;
        long n = strtol(s, &end, 10);
        if (end == s) return;
        if (n > INT_MAX) n = INT_MAX;
        if (n < INT_MIN) n = INT_MIN;
        v[i] = (int)n;
        s = end;
    }
}

}  // namespace

bool LoadMacros() {
    // Loading again must not keep the last visit's macros around.
    DeleteMacros();
    FILE* f = fopen(kMacroFile, "r");
    if (!f) return false;

    char szLine[MACRO_LINE_SIZE];
    bool bEnd = false;
    while (!bEnd) {
        if (!ReadMacroLine(f, szLine, sizeof szLine) || strcmp(szLine, "$") == 0) break;
        SMacro* pMacro = new SMacro;
        pMacro->szName = szLine;
        int v[4] = {0, 0, 0, 0};
        for (;;) {
            if (!ReadMacroLine(f, szLine, sizeof szLine)) {
                bEnd = true;
                break;
            }
            if (strcmp(szLine, "~") == 0) break;
            ParseBlock(szLine, v);
            for (int a = 0; a < 4; ++a) pMacro->aData[a].push_back(v[a]);
        }
        g_apMacros.push_back(pMacro);
    }

    for (int k = 0; k < MACRO_KEYS; ++k) g_iAssignedMacros[k] = k < (int)g_apMacros.size() ? k : -1;

    for (const SMacro* pMacro : g_apMacros) {
        printf("%s\n", pMacro->szName.c_str());
        for (int i = 0; i < pMacro->NumBlocks(); ++i)
            printf("%d %d %d %d\n", pMacro->aData[MACRO_X][i], pMacro->aData[MACRO_Y][i],
                   pMacro->aData[MACRO_SET][i], pMacro->aData[MACRO_SPRITE][i]);
    }
    fflush(stdout);
    fclose(f);
    return true;
}

bool DeleteMacros() {
    for (SMacro* pMacro : g_apMacros) delete pMacro;
    g_apMacros.clear();
    for (int& nIndex : g_iAssignedMacros) nIndex = -1;
    return true;
}

void ShowMacros() {
    ED_DrawStringClear(270, 320, "Macros:");
    ED_DrawString(270, 320, "Macros:");
    for (int k = 0; k < MACRO_KEYS; ++k) {
        const int y = (k + 41) * 8;
        char szKey[8];
        snprintf(szKey, sizeof szKey, "%d.", k + 1);
        ED_DrawStringClear(270, y, szKey);
        ED_DrawString(270, y, szKey);

        const int nIndex = g_iAssignedMacros[k];
        // The instructions start to the right; a long name stops short of them.
        char szName[MACRO_NAME_SHOWN + 1];
        if (nIndex >= 0 && nIndex < (int)g_apMacros.size())
            snprintf(szName, sizeof szName, "%s", g_apMacros[nIndex]->szName.c_str());
        else
            snprintf(szName, sizeof szName, "none");
        ED_DrawStringClear(286, y, szName);
        ED_DrawString(286, y, szName);
    }
}

void PlaceMacro(int x, int y, int key) {
    if (x < 0 || x >= LEVEL_WIDTH || y < 0 || y >= LEVEL_HEIGHT) return;
    if (key < 0 || key >= MACRO_KEYS) return;
    const int nIndex = g_iAssignedMacros[key];
    if (nIndex < 0 || nIndex >= (int)g_apMacros.size()) return;
    const SMacro* pMacro = g_apMacros[nIndex];
    const bool bFore = LVLED_GetLevelFore();
    for (int i = 0; i < pMacro->NumBlocks(); ++i) {
        // Offsets come from a text file: add them where they cannot overflow.
        const long long bx = (long long)x + pMacro->aData[MACRO_X][i];
        const long long by = (long long)y + pMacro->aData[MACRO_Y][i];
        if (bx < 0 || bx >= LEVEL_WIDTH || by < 0 || by >= LEVEL_HEIGHT) continue;
        SetLevel((int)bx, (int)by, pMacro->aData[MACRO_SET][i], pMacro->aData[MACRO_SPRITE][i], bFore);
    }
}
