// The settings store and its configuration file.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "settings.h"
#include "testutil.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Walks the store by index, so comparing the result checks the order of the settings as well as
// their texts.
Pairs Contents(const CSettings& s)
{
    Pairs out;
    for (int i = 0; i < s.Count(); ++i)
        out.emplace_back(s.At(i).key, s.At(i).value);
    return out;
}

class Settings : public ::testing::Test {
protected:
    brektest::ScratchDir dir;
    CSettings store;

    // The same store serves one call after another, so each Load also has to drop what the last
    // one left. EXPECT is used because ASSERT cannot return from a function with a result.
    Pairs LoadText(const std::string& text)
    {
        brektest::WriteFile("test.cfg", text);
        EXPECT_TRUE(store.Load("test.cfg"));
        return Contents(store);
    }
};

TEST_F(Settings, LoadsLinesByTheirRules)
{
    struct Case {
        const char* name;
        std::string text;
        Pairs want;
    };
    const std::string longValue(1023 - 2, 'v');  // "k=" plus this is the longest line kept
    // The second = lies beyond character 1023: a reader that took the rest of a long line as a new
    // one would store a setting with the value "junk".
    const std::string tooLong = "k=" + std::string(1100, 'x') + "=junk";
    // After exactly 1023 characters the remainder reads "KeyShoot=99", which would pass for a line
    // of its own if the reader went on in pieces of that size.
    const std::string bogusTail = std::string(1023, 'y') + "KeyShoot=99\n";
    const Case cases[] = {
        {"key bindings", "KeyAction=273\nKeyLeft=276\n", {{"KeyAction", "273"}, {"KeyLeft", "276"}}},
        {"repeated key keeps first place, last value",
         "KeyJump=305\nKeyLeft=276\nKeyJump=306\n",
         {{"KeyJump", "306"}, {"KeyLeft", "276"}}},
        {"second = belongs to the value", "a=b=c\n", {{"a", "b=c"}}},
        {"lines without = and empty lines skipped", "junk\n\nx=1\n  \n", {{"x", "1"}}},
        {"empty value and empty key", "e=\n=v\n", {{"e", ""}, {"", "v"}}},
        {"last line without line feed counts", "a=1\nKeyLeft=97", {{"a", "1"}, {"KeyLeft", "97"}}},
        {"DOS line ends leave no carriage return", "KeyShoot=8\r\nk=v\r\n", {{"KeyShoot", "8"}, {"k", "v"}}},
        {"keys are case-sensitive", "Key=1\nkey=2\n", {{"Key", "1"}, {"key", "2"}}},
        {"empty file", "", {}},
        {"longest line kept whole", "k=" + longValue + "\nz=1\n", {{"k", longValue}, {"z", "1"}}},
        {"over-long line dropped whole", "a=1\n" + tooLong + "\nb=2\n", {{"a", "1"}, {"b", "2"}}},
        {"tail of over-long line is no setting", bogusTail + "c=3\n", {{"c", "3"}}},
        {"over-long last line without feed", "a=1\n" + tooLong, {{"a", "1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.want, LoadText(c.text));
    }
}

TEST_F(Settings, LoadReplacesStoreAndReportsMissingFile)
{
    store.SetSetting("old", "1");
    EXPECT_EQ((Pairs{{"new", "2"}}), LoadText("new=2\n"));

    EXPECT_FALSE(store.Load("absent.cfg"));
    // A failed load leaves the store empty rather than with its former content, here new=2.
    EXPECT_EQ(0, store.Count());
    EXPECT_FALSE(store.Load(nullptr));
}

TEST_F(Settings, SetFindAndDefaults)
{
    store.SetSetting("KeyLeft", "97");
    store.SetSettingInt("KeyJump", 305);
    store.SetSettingInt("Neg", -12);
    store.SetSetting("Mixed", "12abc");
    store.SetSetting("Word", "abc");

    EXPECT_STREQ("97", store.FindSetting("KeyLeft"));
    EXPECT_EQ(nullptr, store.FindSetting("keyleft"));
    EXPECT_EQ(nullptr, store.FindSetting(nullptr));
    EXPECT_EQ(305, store.FindSettingInt("KeyJump"));
    EXPECT_EQ(-12, store.FindSettingInt("Neg"));
    EXPECT_EQ(12, store.FindSettingInt("Mixed"));
    // "abc" gives 0 just as a missing key does, so the number alone cannot tell the two apart;
    // "12abc" gives its leading 12.
    EXPECT_EQ(0, store.FindSettingInt("Word"));
    EXPECT_EQ(0, store.FindSettingInt("Absent"));

    // Defaults for keys that exist change nothing, in either form: 97 and 305 stay. The two new
    // keys go to the end in the order given.
    store.SetDefaultSettingInt("KeyLeft", 276);
    store.SetDefaultSetting("KeyJump", "1");
    store.SetDefaultSettingInt("KeyShoot", 8);
    store.SetDefaultSetting("KeyAction", "273");
    EXPECT_EQ(97, store.FindSettingInt("KeyLeft"));
    EXPECT_EQ(305, store.FindSettingInt("KeyJump"));

    // Replacing keeps the position; texts are copies, not the caller's buffers.
    char value[8] = "275";
    store.SetSetting("KeyLeft", value);
    // If the store kept the pointer, the setting would now read "975".
    value[0] = '9';
    EXPECT_EQ((Pairs{{"KeyLeft", "275"}, {"KeyJump", "305"}, {"Neg", "-12"}, {"Mixed", "12abc"},
                     {"Word", "abc"}, {"KeyShoot", "8"}, {"KeyAction", "273"}}),
              Contents(store));

    // A value set from the store's own text survives its replacement.
    store.SetSetting("Word", store.FindSetting("Word"));
    EXPECT_STREQ("abc", store.FindSetting("Word"));
}

TEST_F(Settings, DeleteKeepsOrder)
{
    for (const char* k : {"a", "b", "c", "d"})
        store.SetSetting(k, k);
    store.DeleteSetting("b");
    store.DeleteSetting("absent");
    store.DeleteSetting(nullptr);
    EXPECT_EQ((Pairs{{"a", "a"}, {"c", "c"}, {"d", "d"}}), Contents(store));
    // A deleted key has lost its place: set again, it comes last, not between "a" and "c".
    store.SetSetting("b", "again");
    EXPECT_EQ("b", Contents(store).back().first);
    store.DeleteAllSettings();
    EXPECT_EQ(0, store.Count());
    EXPECT_EQ(nullptr, store.FindSetting("a"));
}

TEST_F(Settings, SaveWritesOnlySettingsInOrder)
{
    // Three settings come out of this: KeyJump keeps its first place with its last value, 306, and
    // the lines without = are lost.
    LoadText("\nKeyJump=305\nnot a setting\nKeyLeft=276\n\nKeyJump=306\na=b=c\n");
    ASSERT_TRUE(store.Save("out.cfg"));
    EXPECT_EQ("KeyJump=306\nKeyLeft=276\na=b=c\n", brektest::ReadFile("out.cfg"));

    // Saving truncates, and what is saved loads back the same.
    store.DeleteSetting("a");
    // This text is shorter than the one before; without truncation the old "a=b=c" line would
    // still end the file.
    ASSERT_TRUE(store.Save("out.cfg"));
    CSettings again;
    ASSERT_TRUE(again.Load("out.cfg"));
    EXPECT_EQ(Contents(store), Contents(again));
    EXPECT_EQ("KeyJump=306\nKeyLeft=276\n", brektest::ReadFile("out.cfg"));
}

TEST_F(Settings, SaveReportsFailure)
{
    store.SetSettingInt("KeyShoot", 8);
    EXPECT_FALSE(store.Save("no/such/dir/x.cfg"));
    EXPECT_FALSE(store.Save(nullptr));
    // A full device must not be reported as saved.
    if (brektest::FileExists("/dev/full")) {
        // The device takes the open and refuses the data, so with buffered output the error may
        // come only at the flush or close, and Save has to look there too.
        EXPECT_FALSE(store.Save("/dev/full"));
    }

    CSettings empty;
    // An empty store is no reason to skip writing: the file is created with no bytes in it.
    ASSERT_TRUE(empty.Save("empty.cfg"));
    EXPECT_TRUE(brektest::FileExists("empty.cfg"));
    EXPECT_EQ("", brektest::ReadFile("empty.cfg"));
}

TEST(SettingsGlobal, ConfigurationFileRoundTrip)
{
    brektest::ScratchDir dir;
    // However the binding's line ends, it survives the defaults and is written back.
    for (const char* text : {"KeyLeft=97\n", "KeyLeft=97", "KeyLeft=97\r\n"}) {
        SCOPED_TRACE(text);
        brektest::WriteFile("brekzapmor.cfg", text);
        ASSERT_TRUE(g_Settings.Load("brekzapmor.cfg"));
        // Has no effect, as the binding was loaded, while KeyShoot is absent and gets its 8.
        g_Settings.SetDefaultSettingInt("KeyLeft", 276);
        g_Settings.SetDefaultSettingInt("KeyShoot", 8);
        ASSERT_TRUE(g_Settings.Save("brekzapmor.cfg"));
        EXPECT_EQ("KeyLeft=97\nKeyShoot=8\n", brektest::ReadFile("brekzapmor.cfg"));
        // The store is global, so it is emptied for whatever test comes next.
        g_Settings.DeleteAllSettings();
    }
}

}  // namespace
