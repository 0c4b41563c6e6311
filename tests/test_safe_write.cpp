// Saving: every file the game writes is afterwards its old self or the new one, whole,
// whatever happens while it is written: a full disk, a size limit, a kill at any moment.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>

#include "demo.h"
#include "game.h"
#include "hiscores.h"
#include "level.h"
#include "mission.h"
#include "safe_write.h"
#include "settings.h"
#include "sys_log.h"
#include "testutil.h"

namespace {

using brektest::FileExists;
using brektest::ReadFile;
using brektest::WriteFile;

// One kind of file the game saves, and how to save either of two different contents.
struct SSaver {
    const char* szName;
    std::string sFile;
    std::function<bool(int)> save;
};

CSettings s_settings;
CSpriteData s_sprites;

std::vector<SSaver> Savers() {
    return {
        {"settings", "brekzapmor.cfg",
         [](int v) {
             s_settings.SetSettingInt("KeyLeft", v ? 97 : 276);
             s_settings.SetSettingInt("KeyJump", 305);
             if (v) s_settings.SetSetting("Extra", std::string(300, 'x').c_str());
             else s_settings.DeleteSetting("Extra");
             return s_settings.Save("brekzapmor.cfg");
         }},
        {"high scores", "hiscores.dat",
         [](int v) {
             g_aScores.clear();
             for (int i = 0; i < 5 + 5 * v; ++i) AddHighScore(v ? "second table" : "first", 9000 - i);
             return SaveHighScores("hiscores.dat");
         }},
        {"saved game", "savegame.zapmor",
         [](int v) {
             g_nLevel = v;
             g_nScoreOld = v ? 987654 : 12;
             return SaveGame();
         }},
        {"level", "data/saved.lvl",
         [](int v) {
             memset(level_pointer(0, 0, 0), v ? 'b' : 'a', LEVEL_BYTES);
             return level_save(0, "saved.lvl") == 0;
         }},
        {"attributes", "data/saved.dat",
         [](int v) {
             for (int n = 0; n < SPRITES_PER_SET; ++n) s_sprites.m_anType[n] = v ? 15 : 3;
             return s_sprites.SaveData("data/saved.dat") == 0;
         }},
        {"demo", "saved.dem",
         [](int v) {
             SDemo demo;
             demo.sMission = "m";
             demo.nEndTick = v ? 123456 : 7;
             return DemoSave("saved.dem", demo);
         }},
    };
}

class SafeWrite : public ::testing::Test {
protected:
    void SetUp() override {
        // The kill loop tests what a kill leaves, not the disk: in a folder in memory its
        // hundreds of kills take seconds even where flushing to the disk is slow.
        const bool bInMemory = std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())
                                       .find("Kill") != std::string::npos &&
                               access("/dev/shm", W_OK) == 0;
        dir_.reset(new brektest::ScratchDir(bInMemory ? "/dev/shm" : "/tmp"));
        mkdir("data", 0755);
        InitLog();
        WriteFile("data/saved.lvl", std::string(LEVEL_BYTES, 'a'));
        ASSERT_NE(nullptr, level_load(0, "saved.lvl"));
    }
    void TearDown() override {
        KillLevelSystem();
        g_aScores.clear();
        dir_.reset();
    }
    std::unique_ptr<brektest::ScratchDir> dir_;
};

TEST_F(SafeWrite, AWriteCutShortLeavesTheOldFileWhole) {
    for (SSaver& s : Savers()) {
        SCOPED_TRACE(s.szName);
        ASSERT_TRUE(s.save(0));
        const std::string sOld = ReadFile(s.sFile);
        {
            brektest::FileSizeLimit limit(4);  // every file is longer than that
            EXPECT_FALSE(s.save(1)) << "a cut write is reported as a failure";
        }
        EXPECT_EQ(sOld, ReadFile(s.sFile));
        EXPECT_FALSE(FileExists(s.sFile + ".tmp"));
        // Nothing is stuck afterwards: the next save goes through.
        ASSERT_TRUE(s.save(1));
        EXPECT_NE(sOld, ReadFile(s.sFile));
    }
}

TEST_F(SafeWrite, AFailedSaveIsLoggedAsAnErrorNamingTheFile) {
    for (SSaver& s : Savers()) {
        SCOPED_TRACE(s.szName);
        ASSERT_TRUE(s.save(0));
        const std::string sOld = ReadFile(s.sFile);
        // A folder where the temporary file would go: creating it fails, even for root.
        const std::string sBlock = s.sFile + ".tmp";
        ASSERT_EQ(0, mkdir(sBlock.c_str(), 0755));
        WriteFile(sBlock + "/keep", "x");
        const size_t nLogBefore = ReadFile("BrekZapmor.log").size();
        EXPECT_FALSE(s.save(1));
        EXPECT_EQ(sOld, ReadFile(s.sFile));
        EXPECT_EQ("x", ReadFile(sBlock + "/keep"));
        const std::string sLog = ReadFile("BrekZapmor.log").substr(nLogBefore);
        if (std::string(s.szName) != "demo") {  // the demo tool reports on its own
            EXPECT_NE(std::string::npos, sLog.find("[Error] ")) << sLog;
            EXPECT_NE(std::string::npos, sLog.find(s.sFile)) << sLog;
        }
        ASSERT_EQ(0, system(("rm -r '" + sBlock + "'").c_str()));
    }
}

TEST_F(SafeWrite, ReplacesOnlyFilesAndKeepsWhatTheOldOneWas) {
    // Permissions of the file replaced are kept.
    WriteFile("own.cfg", "old");
    ASSERT_EQ(0, chmod("own.cfg", 0600));
    ASSERT_TRUE(SafeWriteFile("own.cfg", "new", 3));
    struct stat st;
    ASSERT_EQ(0, stat("own.cfg", &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);
    EXPECT_EQ("new", ReadFile("own.cfg"));

    // A link is saved through and stays a link.
    mkdir("elsewhere", 0755);
    WriteFile("elsewhere/real.cfg", "old");
    ASSERT_EQ(0, symlink("elsewhere/real.cfg", "link.cfg"));
    ASSERT_TRUE(SafeWriteFile("link.cfg", "new", 3));
    ASSERT_EQ(0, lstat("link.cfg", &st));
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ("new", ReadFile("elsewhere/real.cfg"));
    EXPECT_FALSE(FileExists("elsewhere/real.cfg.tmp"));

    // A device is written into, never replaced: a full one fails and stays a device.
    if (FileExists("/dev/full")) {
        ASSERT_EQ(0, symlink("/dev/full", "full.cfg"));
        EXPECT_FALSE(SafeWriteFile("full.cfg", "new", 3));
        ASSERT_EQ(0, stat("/dev/full", &st));
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }

    // A folder under the name, or no folder to put the file in, is a failure.
    mkdir("folder.cfg", 0755);
    EXPECT_FALSE(SafeWriteFile("folder.cfg", "new", 3));
    EXPECT_FALSE(SafeWriteFile("no-dir/x.cfg", "new", 3));
    EXPECT_FALSE(SafeWriteFile("", "new", 3));
    EXPECT_FALSE(SafeWriteFile(nullptr, "new", 3));

    // What the contents report as failed is not saved.
    WriteFile("refused.cfg", "old");
    EXPECT_FALSE(SafeWriteFile("refused.cfg", [](FILE* f) { fputs("half", f); return false; }));
    EXPECT_EQ("old", ReadFile("refused.cfg"));
    EXPECT_FALSE(FileExists("refused.cfg.tmp"));
}

// A child saves one kind of file over and over, switching between two contents, and is
// killed at a random moment; what is left must be one of the two, whole. Hundreds of
// kills per kind, at moments spread over a few saves, so kills land in every step.
TEST_F(SafeWrite, AKillAtAnyMomentLeavesTheOldOrTheNewFile) {
    const int kKillsPerKind = 200;
    std::mt19937 rng(20261221);
    int nKills = 0;
    for (SSaver& s : Savers()) {
        SCOPED_TRACE(s.szName);
        ASSERT_TRUE(s.save(1));
        const std::string sNew = ReadFile(s.sFile);
        // How long a save takes here, so the kills spread over a few of them.
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 5; ++i) ASSERT_TRUE(s.save(0));
        const long nSaveUs = std::max<long>(
            1, std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
                       .count() / 5);
        const std::string sOld = ReadFile(s.sFile);
        ASSERT_NE(sOld, sNew);
        std::uniform_int_distribution<long> delay(0, 3 * nSaveUs + 100);

        int nLeftOld = 0, nLeftNew = 0;
        for (int k = 0; k < kKillsPerKind; ++k) {
            fflush(nullptr);
            int ready[2];
            ASSERT_EQ(0, pipe(ready));
            const pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                if (!freopen("/dev/null", "w", stdout)) _exit(1);  // the level's "saving." lines
                // The delay counts from here, not from a start that may take longer than a save.
                if (write(ready[1], "", 1) != 1) _exit(1);
                for (int v = 1;; v ^= 1) s.save(v);
            }
            close(ready[1]);
            char c;
            ASSERT_EQ(1, read(ready[0], &c, 1));
            close(ready[0]);
            usleep((useconds_t)delay(rng));
            kill(pid, SIGKILL);
            int status = 0;
            ASSERT_EQ(pid, waitpid(pid, &status, 0));
            ++nKills;
            const std::string sLeft = ReadFile(s.sFile);
            if (sLeft == sOld) {
                ++nLeftOld;
            } else if (sLeft == sNew) {
                ++nLeftNew;
            } else {
                FAIL() << "kill " << k << " left " << sLeft.size() << " bytes, neither the old "
                       << sOld.size() << " nor the new " << sNew.size();
            }
        }
        // Both contents were seen, so the child was really saving when it was killed.
        EXPECT_GT(nLeftOld, 0);
        EXPECT_GT(nLeftNew, 0);
        printf("%s: %d kills, left old %d, new %d (a save takes %ld us)\n", s.szName, kKillsPerKind,
               nLeftOld, nLeftNew, nSaveUs);
        // Whatever a kill left beside the file goes with the next save.
        ASSERT_TRUE(s.save(0));
        EXPECT_FALSE(FileExists(s.sFile + ".tmp"));
    }
    printf("kill loop: %d kills\n", nKills);
}

}  // namespace
