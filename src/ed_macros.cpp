// Editor macros. The file is hand-made, so the reader takes whatever it gets: long lines
// are cut, missing or odd numbers repeat the previous block's, and stamping never
// reaches past the level's edge.
#include "ed_macros.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ed_common.h"
#include "ed_lvled.h"
#include "level.h"
#include "paths.h"
#include "safe_write.h"
#include "textline.h"

std::vector<SMacro*> g_apMacros;
int g_iAssignedMacros[MACRO_KEYS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};

namespace {

const char* const kMacroFile = "data/editor/macros.txt";
int s_nPage = 0;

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
    FILE* f = fopen(M_ReadPath(kMacroFile).c_str(), "r");
    if (!f) return false;

    char szLine[MACRO_LINE_SIZE];
    CTextLineReader reader(f, kMacroFile);
    bool bEnd = false;
    while (!bEnd) {
        if (!reader.Read(szLine, sizeof szLine) || strcmp(szLine, "$") == 0) break;
        SMacro* pMacro = new SMacro;
        pMacro->szName = szLine;
        int v[4] = {0, 0, 0, 0};
        for (;;) {
            if (!reader.Read(szLine, sizeof szLine)) {
                bEnd = true;
                break;
            }
            if (strcmp(szLine, "~") == 0) break;
            ParseBlock(szLine, v);
            for (int a = 0; a < 4; ++a) pMacro->aData[a].push_back(v[a]);
        }
        g_apMacros.push_back(pMacro);
    }

    s_nPage = 0;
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
    if (MacroPages() > 1) {
        char szPage[24];
        snprintf(szPage, sizeof szPage, "%d/%d", s_nPage + 1, MacroPages());
        ED_DrawStringClear(334, 320, szPage);
        ED_DrawString(334, 320, szPage);
    }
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

int MacroPages() { return g_apMacros.empty() ? 1 : ((int)g_apMacros.size() + MACRO_KEYS - 1) / MACRO_KEYS; }
int MacroPage() { return s_nPage; }

void SetMacroPage(int page) {
    if (page >= MacroPages()) page = MacroPages() - 1;
    if (page < 0) page = 0;
    s_nPage = page;
    for (int k = 0; k < MACRO_KEYS; ++k) {
        const int nIndex = page * MACRO_KEYS + k;
        g_iAssignedMacros[k] = nIndex < (int)g_apMacros.size() ? nIndex : -1;
    }
}

namespace {

// Where the reader would take a new macro's name line: at the "$" that ends the file, or
// at its end (after closing a macro left open). A last line without a line feed is
// never read, so it stays last.
std::string WithMacroAdded(const std::string& sFile, const std::string& sMacro) {
    size_t nPos = 0;
    bool bInMacro = false;
    while (nPos < sFile.size()) {
        const size_t nEnd = sFile.find('\n', nPos);
        if (nEnd == std::string::npos) break;
        std::string sLine = sFile.substr(nPos, nEnd - nPos);
        if (!sLine.empty() && sLine.back() == '\r') sLine.pop_back();
        if (!bInMacro && sLine == "$") return sFile.substr(0, nPos) + sMacro + sFile.substr(nPos);
        if (!bInMacro)
            bInMacro = true;
        else if (sLine == "~")
            bInMacro = false;
        nPos = nEnd + 1;
    }
    return sFile.substr(0, nPos) + (bInMacro ? "~\n" : "") + sMacro + "$\n" + sFile.substr(nPos);
}

}  // namespace

bool AppendMacro(const SMacro& macro) {
    std::string sFile;
    if (FILE* f = fopen(M_ReadPath(kMacroFile).c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) sFile.append(buf, n);
        fclose(f);
    }
    std::string sMacro = macro.szName + "\n";
    for (int i = 0; i < macro.NumBlocks(); ++i) {
        char szLine[64];
        snprintf(szLine, sizeof szLine, "%d %d %d %d\n", macro.aData[MACRO_X][i], macro.aData[MACRO_Y][i],
                 macro.aData[MACRO_SET][i], macro.aData[MACRO_SPRITE][i]);
        sMacro += szLine;
    }
    sMacro += "~\n";
    const std::string sNew = WithMacroAdded(sFile, sMacro);
    if (!SafeWriteFile(M_WritePath(kMacroFile).c_str(), sNew.data(), sNew.size())) return false;
    const int nPage = s_nPage;
    LoadMacros();
    SetMacroPage(nPage);
    return true;
}
