// Missions, their level lists and sprite sets, and the sprite-set attribute files.
#include "mission.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "numbers.h"
#include "paths.h"
#include "safe_write.h"
#include "sys_error.h"
#include "sys_log.h"
#include "textline.h"
#include "vximage.h"
#include "vxstring.h"

std::vector<CMission*> g_apMissions;
CMission* g_pCurMission = nullptr;

namespace {

const size_t kLineSize = 1024;      // list and mission lines, as the files have always used

// printf's %s must never see a null pointer.
const char* Str(const char* s) {
    return s ? s : "(null)";
}

bool IsTerminator(const char* line) {
    return strcmp(line, "~") == 0;
}

// A set number as the mission file gives it: decimal, 0-255. Text without any digits is
// not a number (it would otherwise silently replace set 0).
bool ParseSetNumber(const char* s, int& out) {
    if (!s) return false;
    char* end = nullptr;
    errno = 0;
    long v = strtol(s, &end, 10);
    if (end == s || errno == ERANGE) return false;
    if (v < 0 || v >= MAX_SPRITE_SETS) return false;
    out = (int)v;
    return true;
}

// The numbers of an attribute file, read as scanf's "%lli" reads them (any base, an
// optional sign, leading white space skipped), and clamped rather than left to scanf
// when past int: the file is hand-edited. One scanf call per number made the sets'
// attributes a large part of starting a game.
class CAttributeReader {
public:
    explicit CAttributeReader(FILE* f) : m_pFile(f) {}

    // False at the end of the file or at a token that is not a number; as with scanf,
    // the character that stopped it is left unread.
    bool Number(int& value) {
        SkipSpace();
        bool bNegative = false;
        if (Peek() == '+' || Peek() == '-') {
            bNegative = Peek() == '-';
            Take();
        }
        int nBase = 10;
        bool bDigits = false;
        if (Peek() == '0') {
            // A lone "0x" is the number 0, its "x" used up, as scanf has it.
            Take();
            bDigits = true;
            nBase = 8;
            if (Peek() == 'x' || Peek() == 'X') {
                Take();
                nBase = 16;
            }
        }
        // Far past int and still far inside long long: the clamp below gives what a
        // long long read and clamped would, however long the digits run.
        const long long kBeyondInt = 1LL << 40;
        long long v = 0;
        for (int d; (d = DigitValue(Peek(), nBase)) >= 0; Take()) {
            bDigits = true;
            v = v * nBase + d;
            if (v > kBeyondInt) v = kBeyondInt;
        }
        if (!bDigits) return false;
        value = ClampToInt(bNegative ? -v : v);
        return true;
    }

    // The "," between extras; scanf's " ," took white space and the comma when there.
    void SkipComma() {
        SkipSpace();
        if (Peek() == ',') Take();
    }

private:
    static int DigitValue(int c, int nBase) {
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        return d < nBase ? d : -1;
    }
    static bool IsSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    void SkipSpace() {
        while (IsSpace(Peek())) Take();
    }
    int Peek() {
        if (m_nAt == m_nHeld) {
            m_nAt = 0;
            m_nHeld = fread(m_aBuffer, 1, sizeof m_aBuffer, m_pFile);
            if (m_nHeld == 0) return EOF;
        }
        return m_aBuffer[m_nAt];
    }
    void Take() { m_nAt++; }

    FILE* m_pFile;
    unsigned char m_aBuffer[8192] = {};
    size_t m_nAt = 0;
    size_t m_nHeld = 0;
};

}  // namespace

// ---------------------------------------------------------------------------------------
// CSpriteData

CSpriteData::CSpriteData()
    : m_nSet(-1), m_pImage(nullptr), m_szImageFile(nullptr), m_szDataFile(nullptr) {
    memset(m_anExtras, 0, sizeof m_anExtras);
    memset(m_anType, 0, sizeof m_anType);
    memset(m_anTrailing, 0, sizeof m_anTrailing);
    for (int i = 0; i < SPRITES_PER_SET; i++) m_aAverage[i] = vxColor(0, 0, 0, 255);
}

CSpriteData::~CSpriteData() {
    delete m_pImage;
    delete[] m_szImageFile;
    delete[] m_szDataFile;
}

int CSpriteData::LoadSpriteImage() {
    SYS_DEBUG("CSpriteData::LoadSpriteImage( %s ): Loading ...\n", Str(m_szImageFile));
    delete m_pImage;
    // The image object stays even when the file can't be read: the set then draws empty.
    m_pImage = new vxImage;
    if (!m_szImageFile) return -1;
    return m_pImage->Load(M_ReadPath(M_DataName(m_szImageFile)).c_str());
}

int CSpriteData::LoadData(const char* filename) {
    SYS_DEBUG("CSpriteData::LoadData( %s ): Loading ...\n", Str(filename));
    FILE* f = nullptr;
    if (filename) {
        f = fopen(filename, "r");
        if (!f) {
            std::string path = std::string("data/") + filename;
            f = fopen(path.c_str(), "r");
        }
    }
    if (!f) {
        SYS_ERROR("CSpriteData::LoadData( %s ): Error opening file\n", Str(filename));
        return -1;
    }

    // Each value is stored as soon as it is read, so a file that stops part-way leaves the
    // sprites before it updated and the rest as they were. A token that is not a number
    // counts as the end of the data.
    CAttributeReader in(f);
    int value;
    bool ok = in.Number(value);     // sprite count; always 128
    for (int n = 0; ok && n < SPRITES_PER_SET; n++) {
        if (!in.Number(value)) { ok = false; break; }
        m_anType[n] = value;
        for (int e = 0; e < SPRITE_EXTRAS; e++) {
            if (!in.Number(value)) { ok = false; break; }
            m_anExtras[n][e] = value;
            if (e + 1 < SPRITE_EXTRAS) in.SkipComma();
        }
        if (!ok) break;
        if (!in.Number(value)) { ok = false; break; }
        m_anTrailing[n] = value;

        if (m_pImage) m_aAverage[n] = m_pImage->MeanColor((n % 16) * 16, (n / 16) * 16, 16, 16);
    }
    fclose(f);
    if (!ok) {
        SYS_ERROR("CSpriteData::LoadData( %s ): Error reading data.\n", filename);
        return -2;
    }
    return 0;
}

int CSpriteData::SaveData(const char* filename) {
    SYS_DEBUG("CSpriteData::SaveData( %s ): Saving ...\n", Str(filename));
    const bool ok = SafeWriteFile(filename, [this](FILE* f) {
        fprintf(f, "%d\n", SPRITES_PER_SET);
        for (int n = 0; n < SPRITES_PER_SET; n++) {
            fprintf(f, "%d\n", m_anType[n]);
            for (int e = 0; e < SPRITE_EXTRAS; e++)
                fprintf(f, e + 1 < SPRITE_EXTRAS ? "%d," : "%d\n", m_anExtras[n][e]);
            fprintf(f, "%d\n", m_anTrailing[n]);
        }
        return ferror(f) == 0;
    });
    if (!ok) {
        SYS_ERROR("CSpriteData::SaveData( %s ): unable to write file (%s).\n", Str(filename),
                  strerror(errno));
        return -1;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------
// CLevel

CLevel::CLevel()
    : m_szFilename(nullptr), m_szField3(nullptr), m_szField4(nullptr), m_szBackground(nullptr), m_szTrack(nullptr) {}

CLevel::~CLevel() {
    delete[] m_szFilename;
    delete[] m_szField3;
    delete[] m_szField4;
    delete[] m_szTrack;
    delete[] m_szBackground;
}

static void ReplaceText(char*& field, const char* s) {
    char* copy = vxStrDeepCopy(s);
    delete[] field;
    field = copy;
}

void CLevel::SetFilename(const char* name) { ReplaceText(m_szFilename, name); }
void CLevel::SetField3(const char* s) { ReplaceText(m_szField3, s); }
void CLevel::SetField4(const char* s) { ReplaceText(m_szField4, s); }
void CLevel::SetTrack(const char* s) { ReplaceText(m_szTrack, s); }
void CLevel::SetBackground(const char* s) { ReplaceText(m_szBackground, s); }

// ---------------------------------------------------------------------------------------
// CMission

CMission::CMission() {
    for (int i = 0; i < MAX_SPRITE_SETS; i++) m_apSprites[i] = nullptr;
}

CMission::~CMission() {
    for (CLevel* level : m_apLevels) delete level;
    m_apLevels.clear();
    for (int i = 0; i < MAX_SPRITE_SETS; i++) {
        delete m_apSprites[i];
        m_apSprites[i] = nullptr;
    }
}

void CMission::AddLevel(CLevel* level) {
    if (level) m_apLevels.push_back(level);
}

CLevel* CMission::GetLevel(int index) const {
    if (index < 0 || index >= (int)m_apLevels.size()) return nullptr;
    return m_apLevels[index];
}

void CMission::AddSpriteData(int set, CSpriteData* data) {
    SYS_DEBUG("CMission::AddSpriteData( %d )\n", set);
    if (set < 0 || set >= MAX_SPRITE_SETS) {
        SYS_ERROR("CMission::AddSpriteData( %d ): set number out of range\n", set);
        delete data;
        return;
    }
    if (m_apSprites[set] != data) delete m_apSprites[set];
    m_apSprites[set] = data;
}

CSpriteData* CMission::GetSpriteData(int set) const {
    if (set < 0 || set >= MAX_SPRITE_SETS) return nullptr;
    return m_apSprites[set];
}

int CMission::LoadSprites() {
    for (int i = 0; i < MAX_SPRITE_SETS; i++) {
        CSpriteData* sd = m_apSprites[i];
        if (!sd) continue;
        sd->LoadSpriteImage();
        const std::string sFile = M_ReadPath(M_DataName(sd->m_szDataFile));
        sd->LoadData(sFile.empty() ? nullptr : sFile.c_str());
    }
    return 0;
}

int CMission::SaveSprites() {
    for (int i = 0; i < MAX_SPRITE_SETS; i++) {
        CSpriteData* sd = m_apSprites[i];
        if (!sd) continue;
        if (!sd->m_szDataFile) {
            // Nowhere to save it; the other sets still are.
            SYS_ERROR("CMission::SaveSprites(): set %d has no attribute file\n", i);
            continue;
        }
        if (sd->SaveData(M_WritePath(M_DataName(sd->m_szDataFile)).c_str()) != 0) return -1;
    }
    return 0;
}

int CMission::Load(const char* filename) {
    if (!filename) return -1;
    if (!*filename) return -2;
    const std::string path = M_DataName(filename);
    FILE* f = fopen(M_ReadPath(path).c_str(), "r");
    if (!f) {
        SYS_ERROR("CMission::Load( %s ) Unable to open file.\n", path.empty() ? filename : path.c_str());
        return -3;
    }
    SYS_DEBUG("CMission::Load( %s ): Loading ...\n", path.c_str());

    char line[kLineSize];
    CTextLineReader reader(f, path.c_str());
    // The sections of a mission file, in order; the number is what a bad end logs.
    enum { SECTION_NAME = 0, SECTION_DESCRIPTION = 1, SECTION_LEVELS = 2, SECTION_SETS = 3, SECTION_END = 4 };
    int state = SECTION_NAME;
    while (reader.Read(line, sizeof line)) {
        const int lineno = reader.LineNumber();
        if (reader.WasCut())
            SYS_WARNING("CMission::Load( %s ): line %d is too long, cut to %d characters\n",
                        path.c_str(), lineno, (int)kLineSize - 1);
        switch (state) {
        case SECTION_NAME:
            SetName(line);
            SYS_DEBUG("CMission::Load(): Name: %s\n", line);
            SYS_DEBUG("CMission::Load(): Description:\n");
            state = SECTION_DESCRIPTION;
            break;
        case SECTION_DESCRIPTION:
            if (IsTerminator(line)) {
                SYS_DEBUG("-------------\n");
                state = SECTION_LEVELS;
            } else {
                SYS_DEBUG("%s\n", line);
            }
            break;
        case SECTION_LEVELS:
            if (IsTerminator(line)) {
                state = SECTION_SETS;
            } else {
                char* f1 = vxStrPart(line, 1, ",");
                char* f2 = vxStrPart(line, 2, ",");
                char* f3 = vxStrPart(line, 3, ",");
                char* f4 = vxStrPart(line, 4, ",");
                char* f5 = vxStrPart(line, 5, ",");
                SYS_DEBUG("CMission::Load(): Level: [%s][%s][%s]\n", Str(f1), Str(f3), Str(f4));
                CLevel* level = new CLevel;
                level->SetFilename(f1);
                level->SetBackground(f2);
                level->SetField3(f3);
                level->SetField4(f4);
                level->SetTrack(f5);
                AddLevel(level);
                delete[] f1;
                delete[] f2;
                delete[] f3;
                delete[] f4;
                delete[] f5;
            }
            break;
        case SECTION_SETS:
            if (IsTerminator(line)) {
                state = SECTION_END;
            } else {
                char* f1 = vxStrPart(line, 1, ",");
                char* f2 = vxStrPart(line, 2, ",");
                char* f3 = vxStrPart(line, 3, ",");
                SYS_DEBUG("CMission::Load(): Sprites: [%s][%s][%s]\n", Str(f1), Str(f2), Str(f3));
                int set = 0;
                if (ParseSetNumber(f1, set)) {
                    CSpriteData* sd = new CSpriteData;
                    sd->m_nSet = set;
                    sd->m_szImageFile = f2;     // ownership passes to the set
                    sd->m_szDataFile = f3;
                    f2 = f3 = nullptr;
                    AddSpriteData(set, sd);
                } else {
                    SYS_ERROR("CMission::Load( %s ): bad sprite set number [%s] on line %d, line ignored\n",
                              path.c_str(), Str(f1), lineno);
                }
                delete[] f1;
                delete[] f2;
                delete[] f3;
            }
            break;
        default:
            break;
        }
    }
    fclose(f);
    if (state != SECTION_END) SYS_ERROR("CMission::Load( %s ): Bad end state %d\n", path.c_str(), state);
    return 0;
}

// ---------------------------------------------------------------------------------------
// The mission list

void InitMissionSystem() {}

int LoadMissions(const char* filename) {
    if (!filename) return -1;
    if (!*filename) return -2;
    FILE* f = fopen(filename, "r");
    if (!f) {
        SYS_DEBUG("ERROR: LoadMissions(%s): Unable to open file.\n", filename);
        return -3;
    }
    char line[kLineSize];
    CTextLineReader reader(f, filename);
    int loaded = 0;
    while (reader.Read(line, sizeof line)) {
        if (strlen(line) <= 1) continue;
        CMission* mission = new CMission;
        mission->Load(line);
        g_apMissions.push_back(mission);
        loaded++;
    }
    fclose(f);
    if (loaded == 0) {
        SYS_DEBUG("ERROR: LoadMissions(%s): No valid missions loaded from file.\n", filename);
        return -1;
    }
    g_pCurMission = g_apMissions.front();
    return 0;
}

void SetCurrentMission(CMission* pMission) { g_pCurMission = pMission; }

void KillMissionSystem() {
    for (CMission* mission : g_apMissions) delete mission;
    g_apMissions.clear();
    g_pCurMission = nullptr;
}
