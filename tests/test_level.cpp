// The level store: slots, raw level files and block addressing.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cstring>
#include <string>

#include "level.h"
#include "sys_log.h"
#include "testutil.h"

namespace {

using brektest::ReadFile;
using brektest::WriteFile;

class LevelTest : public ::testing::Test {
protected:
    // The level functions work inside data/, so the folder has to exist. The log is opened because
    // some tests read the messages it receives.
    void SetUp() override {
        mkdir("data", 0755);
        InitLog();
    }
    void TearDown() override {
        KillLevelSystem();
        // g_pLevel is a plain global that a test may have pointed at a level, so it is cleared
        // once the levels are gone.
        g_pLevel = nullptr;
        DisposeLog(SysLog());
        KillLog();
    }
    brektest::ScratchDir dir_;
};

// Every byte depends on its position, so a shifted or mixed-up block shows.
std::string PatternLevel() {
    std::string s(LEVEL_BYTES, '\0');
    // i * 7 alone repeats every 256 bytes, which would make all 512-byte rows alike. Adding the
    // row number tells them apart: byte 0 is 0, while byte 512 is (3584 + 1) & 0xFF = 1.
    for (int i = 0; i < LEVEL_BYTES; i++) s[i] = (char)((i * 7 + i / 512) & 0xFF);
    return s;
}

TEST_F(LevelTest, SaveAndLoadAreByteIdentical) {
    const std::string level = PatternLevel();
    WriteFile("data/in.lvl", level);
    // The name is given without its folder; level_load looks for it under data/. It returns the
    // level's own memory, which the test edits further down.
    unsigned char* buf = level_load(0, "in.lvl");
    ASSERT_NE(nullptr, buf);
    EXPECT_EQ(1, level_count());
    EXPECT_EQ(0, memcmp(buf, level.data(), LEVEL_BYTES));
    ASSERT_EQ(0, level_save(0, "out.lvl"));
    EXPECT_EQ(level, ReadFile("data/out.lvl"));

    // An all-empty level is still a full file, and saving over a longer file truncates it.
    WriteFile("data/zero.lvl", std::string(LEVEL_BYTES + 100, 'z'));
    // Clearing the loaded memory changes the level in slot 0 itself, so the next save writes
    // zeros.
    memset(buf, 0, LEVEL_BYTES);
    ASSERT_EQ(0, level_save(0, "zero.lvl"));
    EXPECT_EQ(std::string(LEVEL_BYTES, '\0'), ReadFile("data/zero.lvl"));
}

TEST_F(LevelTest, BlockAddressing) {
    const std::string level = PatternLevel();
    WriteFile("data/in.lvl", level);
    unsigned char* base = level_load(0, "in.lvl");
    ASSERT_NE(nullptr, base);
    struct Case {
        int x, y, offset;
    };
    // The offset is y * 512 + x * 4. Block 5,3 gives 1536 + 20 = 1556, and the last block, 127,99,
    // gives 50688 + 508 = 51196, the final four bytes of the level.
    const Case cases[] = {{0, 0, 0}, {1, 0, 4}, {0, 1, 512}, {5, 3, 3 * 512 + 20}, {127, 99, LEVEL_BYTES - 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(base + c.offset, level_pointer(0, c.x, c.y));
        SLevelBlock b = level_get_block(0, c.x, c.y);
        // The four bytes of a block are foreground set and sprite, then background set and sprite.
        // The cast is needed because char may be signed, and a pattern byte above 127 would then
        // compare as negative.
        EXPECT_EQ((unsigned char)level[c.offset + 0], b.fg_set);
        EXPECT_EQ((unsigned char)level[c.offset + 1], b.fg_sprite);
        EXPECT_EQ((unsigned char)level[c.offset + 2], b.bg_set);
        EXPECT_EQ((unsigned char)level[c.offset + 3], b.bg_sprite);
    }
    // Writing through the pointer changes what the block reads.
    level_pointer(0, 127, 99)[3] = 0x5A;
    EXPECT_EQ(0x5A, level_get_block(0, 127, 99).bg_sprite);
}

TEST_F(LevelTest, OutsideTheGridReadsEmptyAndWritesNowhere) {
    WriteFile("data/in.lvl", PatternLevel());
    unsigned char* base = level_load(0, "in.lvl");
    ASSERT_NE(nullptr, base);
    const std::string before(reinterpret_cast<char*>(base), LEVEL_BYTES);
    // The first four lie one step past each edge of the 128 by 100 grid. Without a range check
    // 128,0 would work out to offset 512, which is block 0,1 in the next row.
    const int outside[][2] = {{-1, 0}, {128, 0}, {0, -1}, {0, 100}, {1000, 1000}};
    for (const auto& p : outside) {
        SCOPED_TRACE(std::to_string(p[0]) + "," + std::to_string(p[1]));
        unsigned char* q = level_pointer(0, p[0], p[1]);
        // A position off the grid still gives a usable pointer, so a caller may read or write four
        // bytes there without testing for null.
        ASSERT_NE(nullptr, q);
        EXPECT_TRUE(q < base || q >= base + LEVEL_BYTES);
        // The OR is 0 only if all four bytes are. From the second round on, this also shows that
        // the 0xFF written in the round before is not handed out again.
        EXPECT_EQ(0, q[0] | q[1] | q[2] | q[3]);
        q[0] = 0xFF;
        SLevelBlock b = level_get_block(0, p[0], p[1]);
        EXPECT_EQ(0, b.fg_set);
    }
    EXPECT_EQ(before, std::string(reinterpret_cast<char*>(base), LEVEL_BYTES));
    // A slot that does not exist is another matter: there the result is null and the caller must
    // check it.
    EXPECT_EQ(nullptr, level_pointer(1, 0, 0));
    EXPECT_EQ(nullptr, level_pointer(-1, 0, 0));
}

TEST_F(LevelTest, MissingFileLeavesNoSlotBehind) {
    WriteFile("data/in.lvl", PatternLevel());
    // g_pLevel is aimed at the loaded level so that the failing load below has something to reset.
    g_pLevel = level_load(0, "in.lvl");
    ASSERT_NE(nullptr, g_pLevel);

    testing::internal::CaptureStdout();
    EXPECT_EQ(nullptr, level_load(0, "gone.lvl"));
    const std::string out = testing::internal::GetCapturedStdout();
    // The load was into an occupied slot, and its failure costs the level that was there as well.
    // A caller cannot fall back on the old level afterwards.
    EXPECT_EQ(0, level_count());
    EXPECT_EQ(nullptr, g_pLevel);       // not left pointing at the freed level
    EXPECT_EQ(nullptr, level_pointer(0, 0, 0));
    EXPECT_EQ("level_load( gone.lvl ): loading at slot 0.\n"
              "level_load( data/gone.lvl ): failed to open file.\n",
              out);
}

// Names that open but give no level bytes: a directory reads as an error, not as a
// level that is all empty.
TEST_F(LevelTest, UnreadableFileIsAFailureNotAnEmptyLevel) {
    // Opening a folder for reading can succeed where reading from it fails, so this case gets past
    // the open and tests the read.
    mkdir("data/sub", 0755);
    WriteFile("data/in.lvl", PatternLevel());
    // A folder opens but does not read; names that are no file name are not opened at all.
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"sub", "level_load( data/sub ): failed to read file.\n"},
        {"sub/", "level_load( sub/ ): not a file name inside data/.\n"},
        {"", "level_load(  ): not a file name inside data/.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("[") + c.name + "]");
        // Each failing load empties the slot, so a good level is put back before every case.
        g_pLevel = level_load(0, "in.lvl");
        ASSERT_NE(nullptr, g_pLevel);
        testing::internal::CaptureStdout();
        EXPECT_EQ(nullptr, level_load(0, c.name));
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(0, level_count());
        EXPECT_EQ(nullptr, g_pLevel);
        // Only the message itself is searched for, since the output also holds lines from the load
        // that went well.
        EXPECT_NE(std::string::npos, out.find(c.message)) << out;
    }
}

TEST_F(LevelTest, ShortFileLoadsWithTheRestEmpty) {
    // 1000 bytes end inside the second row: one full row of 512 bytes and 488 bytes, or 122
    // blocks, of the next.
    const std::string part = PatternLevel().substr(0, 1000);
    WriteFile("data/short.lvl", part);
    unsigned char* buf = level_load(0, "short.lvl");
    ASSERT_NE(nullptr, buf);
    EXPECT_EQ(part, std::string(reinterpret_cast<char*>(buf), part.size()));
    EXPECT_EQ(std::string(LEVEL_BYTES - part.size(), '\0'),
              std::string(reinterpret_cast<char*>(buf) + part.size(), LEVEL_BYTES - part.size()));
    // A short file counts as success, so this log line is the only sign that data was missing.
    EXPECT_NE(std::string::npos, ReadFile("BrekZapmor.log").find("only 1000 of 51200 bytes"));

    // A file of no bytes is the extreme short file and still loads, unlike a folder, which fails
    // on reading.
    WriteFile("data/empty.lvl", "");
    buf = level_load(0, "empty.lvl");
    ASSERT_NE(nullptr, buf);
    EXPECT_EQ(std::string(LEVEL_BYTES, '\0'), std::string(reinterpret_cast<char*>(buf), LEVEL_BYTES));
}

TEST_F(LevelTest, SlotsMoveDownOnDelete) {
    // Each level is filled with one letter, so any single byte tells which level a slot holds.
    WriteFile("data/a.lvl", std::string(LEVEL_BYTES, 'a'));
    WriteFile("data/b.lvl", std::string(LEVEL_BYTES, 'b'));
    ASSERT_NE(nullptr, level_load(0, "a.lvl"));
    ASSERT_NE(nullptr, level_load(1, "b.lvl"));
    EXPECT_EQ(2, level_count());
    level_delete(5);        // past the end: nothing
    level_delete(-1);
    EXPECT_EQ(2, level_count());
    EXPECT_EQ('a', level_get_block(0, 0, 0).fg_set);
    // Level b moves from slot 1 to slot 0. Any slot number above a deleted one is therefore out of
    // date after the call.
    level_delete(0);
    EXPECT_EQ(1, level_count());
    EXPECT_EQ('b', level_get_block(0, 0, 0).fg_set);
    // Loading into an existing slot replaces it.
    ASSERT_NE(nullptr, level_load(0, "a.lvl"));
    EXPECT_EQ(1, level_count());
    EXPECT_EQ('a', level_get_block(0, 10, 10).bg_sprite);
    // TearDown calls this again, so shutting down a store that is already empty has to work too.
    KillLevelSystem();
    EXPECT_EQ(0, level_count());
}

TEST_F(LevelTest, SaveFailures) {
    testing::internal::CaptureStdout();
    // The two failures have their own codes: -1 when the slot holds no level, -2 when the file
    // cannot be written.
    EXPECT_EQ(-1, level_save(0, "x.lvl"));     // no level at all
    WriteFile("data/a.lvl", std::string(LEVEL_BYTES, 'a'));
    ASSERT_NE(nullptr, level_load(0, "a.lvl"));
    // The folder no-dir does not exist and saving does not create it, so opening the file fails.
    EXPECT_EQ(-2, level_save(0, "no-dir/x.lvl"));
    const std::string out = testing::internal::GetCapturedStdout();
    // With no level in the slot, the save stops before it creates a file.
    EXPECT_FALSE(brektest::FileExists("data/x.lvl"));
    EXPECT_NE(std::string::npos, out.find(" level_save( data/no-dir/x.lvl ): saving.\n"));
    EXPECT_NE(std::string::npos, out.find("level_save( data/no-dir/x.lvl ): failed to write file (No such file or directory).\n"));
    EXPECT_NE(std::string::npos, ReadFile("BrekZapmor.log").find("level_save( 0, data/x.lvl ): NULL level!"));
    // The level in memory is untouched.
    EXPECT_EQ('a', level_get_block(0, 127, 99).bg_sprite);
}

}  // namespace
