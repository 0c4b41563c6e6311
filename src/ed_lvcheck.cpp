// The level check inside the level editor. The result is kept as it was found: editing
// afterwards does not change the marks until the level is checked again.
#include "ed_lvcheck.h"

#include <cstdio>

#include "ed_common.h"
#include "ed_lvled.h"
#include "graph.h"
#include "level.h"
#include "levelcheck.h"
#include "mission.h"
#include "thing.h"

namespace {

struct SShownCheck {
    bool bShown = false;
    std::string sStatus;    // the status line's summary, which heads the list
    std::vector<SCheckNote> notes;
} s_check;

std::string CellText(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

// The check counts the hero starts but tells no place; with more than one, each is a
// place to look at.
void NoteHeroStarts(const unsigned char* pLevel) {
    for (int y = 0; y < LEVEL_HEIGHT; ++y)
        for (int x = 0; x < LEVEL_WIDTH; ++x) {
            const unsigned char* b = pLevel + (y * LEVEL_WIDTH + x) * 4;
            for (int nLayer = 0; nLayer < 2; ++nLayer)
                if (ED_SpriteSetExists(b[nLayer * 2]) && b[nLayer * 2 + 1] < SPRITES_PER_SET &&
                    ED_GetSpriteType(b[nLayer * 2], b[nLayer * 2 + 1]) == TYPE_HEROSTART)
                    s_check.notes.push_back({x, y, "one of the hero starts"});
        }
}

void AddNotes(const std::vector<SLevelProblem>& from, const char* szKind) {
    for (const SLevelProblem& p : from) s_check.notes.push_back({p.x, p.y, szKind + p.sText});
}

}  // namespace

void LVCHECK_Run() {
    s_check = SShownCheck();
    if (!g_pLevel) {
        ED_ShowStatus("No level to check");
        return;
    }
    const SLevelCheck r = CheckLevel(g_pLevel, LevelCheckMissionSets(g_pCurMission));
    AddNotes(r.problems, "");
    if (r.nHeroStarts > 1) NoteHeroStarts(g_pLevel);
    AddNotes(r.unfair, "unfair: ");
    AddNotes(r.unreachable, "out of reach: ");
    AddNotes(r.skippableDoors, "skippable: ");
    char szStatus[64];
    if (!r.Ok())
        snprintf(szStatus, sizeof szStatus, "Check: %d problem%s", (int)r.problems.size(),
                 r.problems.size() == 1 ? "" : "s");
    else if (!s_check.notes.empty())
        snprintf(szStatus, sizeof szStatus, "Check: finishable, %d note%s", (int)s_check.notes.size(),
                 s_check.notes.size() == 1 ? "" : "s");
    else
        snprintf(szStatus, sizeof szStatus, "Check: OK, the exit in %d ticks", r.nRouteTicks);
    ED_ShowStatus(szStatus);
    s_check.sStatus = szStatus;
    s_check.bShown = true;
}

void LVCHECK_Hide() { s_check = SShownCheck(); }
bool LVCHECK_Shown() { return s_check.bShown; }
const std::vector<SCheckNote>& LVCHECK_Notes() { return s_check.notes; }

const SCheckNote* LVCHECK_NoteAt(int x, int y) {
    for (const SCheckNote& n : s_check.notes)
        if (n.x == x && n.y == y) return &n;
    return nullptr;
}

void LVCHECK_DrawList(int x, int y, int nChars, int nLines) {
    if (!s_check.bShown || nLines <= 0 || nChars <= 2) return;
    std::vector<std::string> lines;
    // A heading too long for the panel puts its hint on a line of its own rather than
    // losing it off the edge.
    const std::string sHint = "(C hides) ";
    std::string sHeading = "- " + s_check.sStatus + " " + sHint;
    if ((int)sHeading.size() > nChars) {
        lines.push_back(("- " + s_check.sStatus).substr(0, (size_t)nChars));
        sHeading = sHint;
    }
    while ((int)sHeading.size() < nChars) sHeading += '-';
    lines.push_back(sHeading.substr(0, (size_t)nChars));
    size_t nListed = 0;
    for (const SCheckNote& n : s_check.notes) {
        // Long texts go on over further lines, indented, broken between words.
        std::string sText = (n.x >= 0 ? CellText(n.x, n.y) + " " : std::string()) + n.sText;
        std::vector<std::string> wrapped;
        for (bool bFirst = true; !sText.empty(); bFirst = false) {
            const size_t nRoom = (size_t)(bFirst ? nChars : nChars - 2);
            size_t nTake = sText.size() <= nRoom ? sText.size() : sText.rfind(' ', nRoom);
            if (nTake == std::string::npos || nTake == 0) nTake = nRoom < sText.size() ? nRoom : sText.size();
            wrapped.push_back((bFirst ? "" : "  ") + sText.substr(0, nTake));
            sText.erase(0, nTake);
            if (!sText.empty() && sText[0] == ' ') sText.erase(0, 1);
        }
        // The last line says how many more there are, if any are left out.
        const bool bLast = nListed + 1 == s_check.notes.size();
        if ((int)(lines.size() + wrapped.size()) > nLines - (bLast ? 0 : 1)) break;
        lines.insert(lines.end(), wrapped.begin(), wrapped.end());
        ++nListed;
    }
    if (nListed < s_check.notes.size()) lines.push_back("... " + std::to_string(s_check.notes.size() - nListed) + " more");
    for (const std::string& s : lines) {
        ED_DrawStringClear(x, y, s.c_str());
        ED_DrawString(x, y, s.c_str());
        y += 8;
    }
}

void LVCHECK_DrawMarks() {
    if (!s_check.bShown) return;
    const vxColor red(255, 0, 0);
    vxgSetColorFore(pVisMain, red);
    for (const SCheckNote& n : s_check.notes) {
        if (n.x < 0) continue;
        vxgDrawRectangle(pVisMain, n.x * 2 - 2, n.y * 2 - 2, 6, 6);
        if (n.x < levelview_x || n.x >= levelview_x + LVLED_VIEW_W || n.y < levelview_y ||
            n.y >= levelview_y + LVLED_VIEW_H)
            continue;
        const int px = LVLED_VIEW_X + (n.x - levelview_x) * 16, py = LVLED_VIEW_Y + (n.y - levelview_y) * 16;
        vxgDrawRectangle(pVisMain, px, py, 16, 16);
        vxgDrawRectangle(pVisMain, px + 1, py + 1, 14, 14);
    }
}
