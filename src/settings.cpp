// Ordered key/value settings and the configuration file "brekzapmor.cfg".
#include "settings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "numbers.h"
#include "safe_write.h"
#include "sys_error.h"
#include "textline.h"
#include "vxstring.h"

// Settings are kept as a list of key and value strings that the list owns, searched from the
// front. Load empties the list and passes each usable line to SetSetting, so a repeated key keeps
// its first place but takes the last value. Save writes the entries back in list order as
// key=value lines.
CSettings g_Settings;

namespace {

const size_t kMaxLine = 1023;  // characters of a line, without its line feed

}  // namespace

CSettings::CSettings()
{
}

CSettings::~CSettings()
{
    DeleteAllSettings();
}

// The old entries go even when the file cannot be opened. Defaults belong after this call: set
// earlier, they would be wiped.
bool CSettings::Load(const char* filename)
{
    DeleteAllSettings();
    if (!filename)
        return false;
    FILE* f = fopen(filename, "r");
    if (!f)
        return false;

    char line[kMaxLine + 1];
    CTextLineReader reader(f, filename);
    while (reader.Read(line, sizeof line)) {
        // A longer line is dropped whole, so its tail cannot pose as a setting.
        if (reader.WasCut()) {
            SYS_WARNING("%s line %d is too long, ignored\n", filename, reader.LineNumber());
            continue;
        }
        // An embedded zero byte ends the line's text, as it would for any C reader.
        char* eq = strchr(line, '=');
        if (!eq)
            continue;
        *eq = 0;
        // The split is at the first equals sign, so "a=b=c" stores "b=c" under "a".
        SetSetting(line, eq + 1);
    }
    fclose(f);
    return true;
}

bool CSettings::Save(const char* filename)
{
    if (!filename)
        return false;
    const bool ok = SafeWriteFile(filename, [this](FILE* f) {
        for (const SSetting& s : m_aSettings)
            if (fprintf(f, "%s=%s\n", s.key, s.value) < 0)
                return false;
        return true;
    });
    if (!ok)
        SYS_ERROR("CSettings::Save(%s): Failed to write file (%s)\n", filename, strerror(errno));
    return ok;
}

// The result points into the list's own storage and dangles once that key is set again or deleted.
const char* CSettings::FindSetting(const char* key) const
{
    if (!key)
        return nullptr;
    for (const SSetting& s : m_aSettings)
        if (strcmp(s.key, key) == 0)
            return s.value;
    return nullptr;
}

int CSettings::FindSettingInt(const char* key) const
{
    const char* v = FindSetting(key);
    int n = 0;
    ParseIntClamped(v, n);
    return n;
}

void CSettings::SetSetting(const char* key, const char* value)
{
    if (!key)
        return;
    // Copy first: value may be the very text being replaced.
    char* copy = vxStrDeepCopy(value ? value : "");
    for (SSetting& s : m_aSettings) {
        if (strcmp(s.key, key) == 0) {
            // Only the value is swapped; the entry keeps its key and position.
            delete[] s.value;
            s.value = copy;
            return;
        }
    }
    SSetting s;
    s.key = vxStrDeepCopy(key);
    s.value = copy;
    m_aSettings.push_back(s);
}

void CSettings::SetSettingInt(const char* key, int value)
{
    // The longest int, "-2147483648", needs 12 bytes with its terminator.
    char buf[16];
    snprintf(buf, sizeof buf, "%d", value);
    SetSetting(key, buf);
}

void CSettings::SetDefaultSetting(const char* key, const char* value)
{
    // An empty value counts as present, so a "key=" line in the file blocks the default.
    if (!FindSetting(key))
        SetSetting(key, value);
}

void CSettings::SetDefaultSettingInt(const char* key, int value)
{
    if (!FindSetting(key))
        SetSettingInt(key, value);
}

void CSettings::DeleteSetting(const char* key)
{
    if (!key)
        return;
    // Stopping at the first match is enough, since SetSetting never adds a key twice.
    for (size_t i = 0; i < m_aSettings.size(); ++i) {
        if (strcmp(m_aSettings[i].key, key) == 0) {
            delete[] m_aSettings[i].key;
            delete[] m_aSettings[i].value;
            m_aSettings.erase(m_aSettings.begin() + i);
            return;
        }
    }
}

void CSettings::DeleteAllSettings()
{
    // Clearing the vector drops only the pointers, so the strings are freed first.
    for (SSetting& s : m_aSettings) {
        delete[] s.key;
        delete[] s.value;
    }
    m_aSettings.clear();
}
