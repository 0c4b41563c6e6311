// Ordered key/value settings and the configuration file "brekzapmor.cfg".
#ifndef SETTINGS_H
#define SETTINGS_H

#include <vector>

// Holds settings in insertion order, each key once, and owns copies of their text. Lookups are
// linear and case-sensitive.
class CSettings {
public:
    struct SSetting {
        char* key;
        char* value;
    };

    CSettings();
    ~CSettings();
    // A copy would share the raw strings, and both destructors would free them.
    CSettings(const CSettings&) = delete;
    CSettings& operator=(const CSettings&) = delete;

    bool Load(const char* filename);
    bool Save(const char* filename);
    const char* FindSetting(const char* key) const;
    int FindSettingInt(const char* key) const;
    void SetSetting(const char* key, const char* value);
    void SetSettingInt(const char* key, int value);
    void SetDefaultSetting(const char* key, const char* value);
    void SetDefaultSettingInt(const char* key, int value);
    void DeleteSetting(const char* key);
    void DeleteAllSettings();
    int Count() const { return (int)m_aSettings.size(); }
    // The index is unchecked and must lie in 0 to Count() - 1; adding or deleting settings can
    // invalidate the reference.
    const SSetting& At(int i) const { return m_aSettings[i]; }

private:
    std::vector<SSetting> m_aSettings;
};

extern CSettings g_Settings;

#endif
