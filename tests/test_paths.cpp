// Where the game's files live: the checkout's working directory, or the installed data
// with the player's folder over it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "level.h"
#include "mission.h"
#include "paths.h"
#include "sys_log.h"
#include "vximage.h"
#include "testutil.h"

namespace {

using brektest::ReadFile;
using brektest::WriteFile;

// True for files and folders alike; the tests ask about both. A path that cannot be reached counts
// as absent.
bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Restores an environment variable whatever a test set it to.
class EnvVar {
public:
    // had_ keeps "unset" apart from "set to an empty string", so each is restored as it was. The
    // value is copied because a later setenv may invalidate the pointer getenv returned. The name
    // is kept as a bare pointer and must outlive the object; string literals do.
    explicit EnvVar(const char* name) : name_(name) {
        const char* v = getenv(name);
        had_ = v != nullptr;
        if (had_) old_ = v;
    }
    ~EnvVar() {
        if (had_) setenv(name_, old_.c_str(), 1);
        else unsetenv(name_);
    }
    // Null removes the variable, while "" sets it to an empty value; the folder rules below are
    // tested with both.
    void Set(const char* value) {
        if (value) setenv(name_, value, 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    std::string old_;
};

TEST(Paths, OnlyRelativeNamesThatStayInsideAreSafe) {
    // ".." is refused only as a whole path component, so "levels/x..y.lvl" passes and "levels/.."
    // does not. Empty components fail too, whether from "", a doubled slash or a trailing one, and
    // so do control characters such as newline and tab.
    const struct {
        const char* name;
        bool safe;
    } cases[] = {
        {"brekzapmor.cfg", true},     {"data/levels/campaign1.lvl", true},
        {"data/back1.tga", true},     {"levels/x..y.lvl", true},
        {"./data/x", true},           {"..", false},
        {"../hiscores.dat", false},   {"levels/../../x", false},
        {"levels/..", false},         {"/etc/passwd", false},
        {"", false},                  {"data//x", false},
        {"levels/", false},           {"a\nb", false},
        {"tab\there", false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.safe, M_IsSafeRelativeName(c.name)) << "[" << c.name << "]";
    EXPECT_FALSE(M_IsSafeRelativeName(nullptr));
    // M_DataName puts "data/" before a name that passes the check and answers "" for one that does
    // not, null included.
    EXPECT_EQ("data/levels/a.lvl", M_DataName("levels/a.lvl"));
    EXPECT_EQ("", M_DataName("../a.lvl"));
    EXPECT_EQ("", M_DataName(nullptr));
}

TEST(Paths, FromACheckoutNamesStayAsTheyAre) {
    M_UseCheckoutPaths();
    for (const char* name : {"brekzapmor.cfg", "data/missions.txt", "BrekZapmor.log.old0"}) {
        EXPECT_EQ(name, M_ReadPath(name));
        EXPECT_EQ(name, M_WritePath(name));
    }
    // Even where names pass through unchanged, the check still applies: a refused name becomes ""
    // and not a path.
    EXPECT_EQ("", M_ReadPath("../outside"));
    EXPECT_EQ("", M_WritePath("/tmp/outside"));
    EXPECT_FALSE(M_PathsInstalled());
    EXPECT_EQ("", M_UserDir());
}

class InstalledPaths : public ::testing::Test {
protected:
    void SetUp() override {
        share_ = dir_.path() + "/share";
        // This folder and its parents are deliberately not created, so a test that writes shows
        // whether M_WritePath makes the whole chain.
        user_ = dir_.path() + "/home/.local/share/brekzapmor";
        // mkdir makes one level at a time, so the parents come first.
        mkdir(share_.c_str(), 0755);
        mkdir((share_ + "/data").c_str(), 0755);
        mkdir((share_ + "/data/levels").c_str(), 0755);
        M_UseInstalledPaths(share_, user_);
    }
    // The chosen mode outlives the test, so it is put back before dir_, a member, is destroyed
    // along with the folders it points to.
    void TearDown() override { M_UseCheckoutPaths(); }
    brektest::ScratchDir dir_;
    std::string share_, user_;
};

TEST_F(InstalledPaths, DataIsReadFromTheInstallUntilThePlayerHasACopy) {
    WriteFile(share_ + "/data/levels/a.lvl", "installed");
    EXPECT_EQ(share_ + "/data/levels/a.lvl", M_ReadPath("data/levels/a.lvl"));
    // Writing makes the player's folders; from then on the player's copy is read.
    const std::string own = M_WritePath("data/levels/a.lvl");
    // M_WritePath makes the folders but not the file, so reading would still go to the install
    // until the next write creates the player's copy.
    EXPECT_EQ(user_ + "/data/levels/a.lvl", own);
    EXPECT_TRUE(Exists(user_ + "/data/levels"));
    WriteFile(own, "edited");
    EXPECT_EQ(own, M_ReadPath("data/levels/a.lvl"));
    EXPECT_EQ("installed", ReadFile(share_ + "/data/levels/a.lvl"));
    // The player's folder is private.
    struct stat st;
    ASSERT_EQ(0, stat(user_.c_str(), &st));
    // The mask drops the file type bits that st_mode also carries. 0700 leaves group and others no
    // access.
    EXPECT_EQ(0700u, st.st_mode & 0777u);
}

TEST_F(InstalledPaths, TheGamesOwnFilesLiveOnlyInThePlayersFolder) {
    // None of these names starts with "data/", so reading looks in the player's folder even though
    // no such file exists there yet.
    for (const char* name : {"brekzapmor.cfg", "hiscores.dat", "savegame.zapmor", "BrekZapmor.log"}) {
        EXPECT_EQ(user_ + "/" + name, M_ReadPath(name));
        EXPECT_EQ(user_ + "/" + name, M_WritePath(name));
    }
    for (const char* bad : {"../x", "data/../../x", "/x", ""}) {
        EXPECT_EQ("", M_ReadPath(bad)) << bad;
        EXPECT_EQ("", M_WritePath(bad)) << bad;
    }
    // With no folder of the player's own nothing is written at all, least of all the prefix.
    M_UseInstalledPaths(share_, "");
    // Gluing the name to an empty folder would give "/hiscores.dat", a file at the root of the
    // system; "" says that there is nowhere to write.
    EXPECT_EQ("", M_WritePath("hiscores.dat"));
    // Reading data still works without a player's folder. The share path comes back although
    // data/x does not exist, so the caller has to handle a failed open.
    EXPECT_EQ(share_ + "/data/x", M_ReadPath("data/x"));
}

TEST_F(InstalledPaths, LevelsAndTheLogGoToThePlayersFolder) {
    // A full-size level with every byte 1, so the 7 written below tells the player's copy from the
    // installed one.
    WriteFile(share_ + "/data/levels/a.lvl", std::string(LEVEL_BYTES, '\1'));
    // A read-only levels folder, as an installed game has for an ordinary user. The mode is put
    // back further down so that the folder's entries can be removed again.
    chmod((share_ + "/data/levels").c_str(), 0555);
    InitLog();
    InitLog();   // the second start pushes the first log to its backup
    unsigned char* level = level_load(0, "levels/a.lvl");
    ASSERT_NE(nullptr, level);
    level[0] = 7;
    // 0 means saved and -2 a refused name. The save has to go to the player's folder, and the
    // reload must then prefer that copy and bring back the 7.
    EXPECT_EQ(0, level_save(0, "levels/a.lvl"));
    EXPECT_EQ(-2, level_save(0, "../../escape.lvl"));
    level = level_load(0, "levels/a.lvl");
    ASSERT_NE(nullptr, level);
    EXPECT_EQ(7, level[0]);
    EXPECT_EQ(nullptr, level_load(0, "../share/data/levels/a.lvl"));
    KillLevelSystem();
    g_pLevel = nullptr;
    DisposeLog(SysLog());
    KillLog();
    chmod((share_ + "/data/levels").c_str(), 0755);

    EXPECT_EQ(std::string(LEVEL_BYTES, '\1'), ReadFile(share_ + "/data/levels/a.lvl"));
    EXPECT_TRUE(Exists(user_ + "/data/levels/a.lvl"));
    EXPECT_TRUE(Exists(user_ + "/BrekZapmor.log"));
    EXPECT_TRUE(Exists(user_ + "/BrekZapmor.old0"));
    EXPECT_FALSE(Exists("BrekZapmor.log"));
    // From share/data the refused "../../escape.lvl" would climb two folders and land exactly
    // here.
    EXPECT_FALSE(Exists(dir_.path() + "/escape.lvl"));
}

TEST_F(InstalledPaths, MissionNamesFromFilesCannotLeaveTheData) {
    // The level line is ordinary; the set line names a sheet and an attribute file two folders up.
    // From share/data, "../../secret.dat" is secret.dat in the scratch folder.
    WriteFile(share_ + "/data/m.mission",
              "M\n~\nlevels/a.lvl,data/back1.tga,A,easy,city\n~\n0,../../secret.tga,../../secret.dat\n~\n");
    // A whole attribute file that would give sprite 0 type 5 if it were read.
    std::string attributes = "128\n";
    // Each sprite takes three lines: its type, twelve extras and a closing 0.
    for (int i = 0; i < 128; ++i) attributes += "5\n0,0,0,0,0,0,0,0,0,0,0,0\n0\n";
    // The decoy lies both where the climbing name leads and in the working directory, so reading
    // it by either route would show up as type 5.
    WriteFile(dir_.path() + "/secret.dat", attributes);
    WriteFile("secret.dat", attributes);
    CMission m;
    ASSERT_EQ(0, m.Load("m.mission"));
    EXPECT_EQ(-3, m.Load("../share/data/m.mission"));
    // Neither the sheet nor the attributes are opened, so the set stays empty.
    EXPECT_EQ(0, m.LoadSprites());
    const CSpriteData* set = m.GetSpriteData(0);
    ASSERT_NE(nullptr, set);
    ASSERT_NE(nullptr, set->m_pImage);
    EXPECT_EQ(0, set->m_pImage->Width());
    EXPECT_EQ(0, set->m_anType[0]);
}

TEST(PathsPlace, ThePlayersFolderFollowsTheDesktopsRules) {
    EnvVar xdg("XDG_DATA_HOME"), home("HOME");
    // XDG_DATA_HOME counts only when it is an absolute path. Unset, empty or relative, it gives
    // way to HOME with "/.local/share" after it, and a slash at the end of HOME is not doubled.
    const struct {
        const char* xdg;
        const char* home;
        const char* want;
    } cases[] = {
        {"/x/data", "/home/p", "/x/data/brekzapmor"},
        {nullptr, "/home/p", "/home/p/.local/share/brekzapmor"},
        {"", "/home/p", "/home/p/.local/share/brekzapmor"},
        {"relative/data", "/home/p/", "/home/p/.local/share/brekzapmor"},
    };
    for (const auto& c : cases) {
        xdg.Set(c.xdg);
        home.Set(c.home);
        EXPECT_EQ(c.want, M_DefaultUserDir()) << (c.xdg ? c.xdg : "(unset)");
    }
}

TEST(PathsPlace, AnInstalledProgramFindsItsDataBesideItsFolder) {
    brektest::ScratchDir dir;
    const std::string prefix = dir.path() + "/prefix";
    // Only the path is used: the bin folder is made, but no program file is put in it.
    const std::string program = prefix + "/bin/brekzapmor";
    // The empty entry makes the prefix itself, and each parent comes before its children because
    // mkdir makes one level at a time.
    for (const char* d : {"", "/bin", "/share", "/share/brekzapmor", "/share/brekzapmor/data"})
        mkdir((prefix + d).c_str(), 0755);
    // A folder without the mission list is not an installed game (a build folder, say).
    EXPECT_EQ("", M_InstalledShareDir(program.c_str()));
    WriteFile(prefix + "/share/brekzapmor/data/missions.txt", "a.mission\n");
    char real[4096];
    // The answer is compared with the resolved path, since the temporary folder may itself be
    // reached through a symbolic link.
    ASSERT_NE(nullptr, realpath((prefix + "/share/brekzapmor").c_str(), real));
    EXPECT_EQ(real, M_InstalledShareDir(program.c_str()));
    // A bare program name has no folder to start from, so it gives "" just as null does.
    EXPECT_EQ("", M_InstalledShareDir("brekzapmor"));
    EXPECT_EQ("", M_InstalledShareDir(nullptr));
}

}  // namespace
