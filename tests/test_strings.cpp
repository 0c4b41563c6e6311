// String copies, field extraction and the file-name helpers.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>

#include "m_misc.h"
#include "testutil.h"
#include "vxstring.h"

namespace {

// Runs an in-place helper on a copy of `in` kept in a roomy buffer.
template <typename F>
std::string InPlace(const char* in, F f)
{
    // f gets a bare pointer and no size, so the buffer is far larger than any input here. That
    // leaves room for helpers that lengthen the text, as when M_ForceFileExtension turns "name"
    // into "name.old0".
    char buf[512];
    vxStrCopy(buf, in, sizeof buf);
    f(buf);
    return buf;
}

// Takes ownership of a new[] string and frees it once its text is copied. Null becomes "<null>",
// because building a std::string from a null pointer is undefined, and a null result then can't
// pass for an empty one.
std::string Take(char* s)
{
    std::string r = s ? s : "<null>";
    delete[] s;
    return r;
}

TEST(VxStrDeepCopy, CopiesAndPadsLikeStrncpy)
{
    EXPECT_EQ(nullptr, vxStrDeepCopy(nullptr));
    EXPECT_EQ(nullptr, vxStrDeepCopy(nullptr, 3));
    EXPECT_EQ(nullptr, vxStrDup(nullptr));

    const char* src = "abc";
    char* whole = vxStrDeepCopy(src);
    ASSERT_NE(nullptr, whole);
    // The result must be a block of its own: the delete[] below would be undefined on the literal
    // itself.
    EXPECT_NE(src, whole);
    EXPECT_STREQ("abc", whole);
    delete[] whole;
    EXPECT_EQ("hello", Take(vxStrDup("hello")));

    // Five characters asked of a three-character string: three zero bytes follow.
    char* padded = vxStrDeepCopy("abc", 5);
    ASSERT_NE(nullptr, padded);
    // memcmp, because a string comparison would stop at the first zero byte and never see the
    // other two. Six bytes are the five asked for plus the terminator.
    EXPECT_EQ(0, memcmp(padded, "abc\0\0\0", 6));
    delete[] padded;

    char* cut = vxStrDeepCopy("abcdef", 2);
    EXPECT_EQ(0, memcmp(cut, "ab\0", 3));
    delete[] cut;

    // A length of zero still allocates and gives an empty string; a null result would show up here
    // as "<null>".
    EXPECT_EQ("", Take(vxStrDeepCopy("abc", 0)));
}

TEST(VxStrPart, ExtractsFields)
{
    struct Case {
        const char* s;
        int n;
        const char* delims;
        const char* want;  // nullptr: no such field
    };
    // Fields count from 1, and every single delimiter ends one, so neighbours enclose an empty
    // field: in "a,,c" field 2 is "" and field 3 is "c". A trailing delimiter opens a last empty
    // field, so "a," has a field 2 while "a" has none. The delimiters are a set of characters:
    // with " \t" either a space or a tab splits.
    const Case cases[] = {
        {"a,b", 2, ",", "b"},
        {"a,b", 1, ",", "a"},
        {"a,", 2, ",", ""},
        {"a", 2, ",", nullptr},
        {"a,,c", 3, ",", "c"},
        {"a,,c", 2, ",", ""},
        {",x", 1, ",", ""},
        {",x", 2, ",", "x"},
        {"a,b", 0, ",", nullptr},
        {"a,b", -1, ",", nullptr},
        {"a,b", 3, ",", nullptr},
        {"", 1, ",", ""},
        {"", 2, ",", nullptr},
        {"level1.lvl;Sprites 1;x", 2, ";", "Sprites 1"},
        {"one two\tthree", 3, " \t", "three"},
        {"one two\tthree", 2, " \t", "two"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.s + "' field " + std::to_string(c.n));
        char* got = vxStrPart(c.s, c.n, c.delims);
        if (!c.want) {
            EXPECT_EQ(nullptr, got);
            // Does nothing for the expected null, and frees the string if the check above failed,
            // since EXPECT carries on.
            delete[] got;
        } else {
            ASSERT_NE(nullptr, got);
            EXPECT_STREQ(c.want, got);
            delete[] got;
        }
    }
    EXPECT_EQ(nullptr, vxStrPart(nullptr, 1, ","));
}

TEST(VxStr, InPlaceEdits)
{
    struct Case {
        const char* in;
        const char* lower;  // vxStrToLower: A-Z only
        const char* stripped;  // vxStripCRLF
    };
    // Only the run of line-end characters at the very end goes: "a\rb\n" keeps its inner \r. The
    // last row probes the edges of A-Z: '@' comes just before 'A', '[' just after 'Z', and 0xC4 is
    // outside ASCII. The letter after \xC4 must not be a hex digit, or the compiler would read it
    // as part of the escape.
    const Case cases[] = {
        {"Data/MAIN.TGA", "data/main.tga", "Data/MAIN.TGA"},
        {"KeyJump=305\r\n", "keyjump=305\r\n", "KeyJump=305"},
        {"line\n\n\r\n", "line\n\n\r\n", "line"},
        {"\r\n", "\r\n", ""},
        {"a\rb\n", "a\rb\n", "a\rb"},
        {"", "", ""},
        {"\xC4Z@[", "\xC4z@[", "\xC4Z@["},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(c.lower, InPlace(c.in, vxStrToLower));
        EXPECT_EQ(c.stripped, InPlace(c.in, vxStripCRLF));
    }
    // No result to check: the test passes if both calls return on null.
    vxStrToLower(nullptr);
    vxStripCRLF(nullptr);
}

TEST(VxStrCopy, BoundedAndTerminated)
{
    char buf[8];
    // The fill makes stray writes visible. A size of 5 counts the terminator, so "abcd" and its
    // zero take bytes 0 to 4 and byte 5 must still be 'X'.
    memset(buf, 'X', sizeof buf);
    vxStrCopy(buf, "abcdefghijkl", 5);
    EXPECT_STREQ("abcd", buf);
    EXPECT_EQ('X', buf[5]);  // nothing written past the given size

    vxStrCopy(buf, "hi", sizeof buf);
    EXPECT_STREQ("hi", buf);
    vxStrCopy(buf, nullptr, sizeof buf);
    EXPECT_STREQ("", buf);

    // The call before left a zero in buf[0], which would hide a wrongly written terminator, so a
    // visible letter goes in first. Size 0 has no room even for the terminator; size 1 has room
    // for nothing else.
    buf[0] = 'Q';
    vxStrCopy(buf, "abc", 0);
    EXPECT_EQ('Q', buf[0]);
    vxStrCopy(buf, "abc", 1);
    EXPECT_STREQ("", buf);
}

TEST(MMisc, ExtensionsCutAndForced)
{
    struct Case {
        const char* in;
        const char* ext;
        const char* forced;
        const char* stripped;
        bool hadDot;
    };
    // The last dot in the whole text decides, even one in a folder name: "dir.d/file" is cut to
    // "dir" and becomes "dir.old1". With no dot, forcing appends one and stripping returns null. A
    // leading dot counts too, so ".hidden" strips to nothing.
    const Case cases[] = {
        {"game.log", "old3", "game.old3", "game", true},
        {"name", "old0", "name.old0", "name", false},
        {"a.b.c", "x", "a.b.x", "a.b", true},
        {"dir.d/file", "old1", "dir.old1", "dir", true},
        {"BrekZapmor.log", "old0", "BrekZapmor.old0", "BrekZapmor", true},
        {".hidden", "cfg", ".cfg", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(c.forced, InPlace(c.in, [&](char* b) { M_ForceFileExtension(b, c.ext); }));
        char buf[64];
        vxStrCopy(buf, c.in, sizeof buf);
        char* dot = M_StripFileExtension(buf);
        EXPECT_EQ(c.stripped, std::string(buf));
        // The returned pointer marks where the dot stood, which now holds the terminator: for
        // "game.log" that is buf + 4.
        if (c.hadDot)
            EXPECT_EQ(buf + strlen(c.stripped), dot);
        else
            EXPECT_EQ(nullptr, dot);
    }
}

TEST(MMisc, GetFileExtension)
{
    struct Case {
        const char* in;
        const char* inPlace;
        const char* bounded;  // static / allocated result, at most four characters
    };
    const Case cases[] = {
        {"data/main.tga", "tga", "tga"},
        {"archive.tar.gz", "gz", "gz"},
        {"noext", "noext", ""},
        {"trailing.", "", ""},
        {"x.jpeg2000", "jpeg2000", "jpeg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        char buf[64];
        vxStrCopy(buf, c.in, sizeof buf);
        // A writable buffer selects the overload that moves the extension to the front of the
        // buffer.
        char* r = M_GetFileExtension(buf);
        EXPECT_EQ(c.inPlace, std::string(buf));
        ASSERT_NE(nullptr, r);
        // Without a dot, buffer and result differ: "noext" stays in the buffer while the returned
        // string is empty.
        EXPECT_STREQ(strchr(c.in, '.') ? c.inPlace : "", r);

        const char* name = c.in;  // the const overload
        EXPECT_STREQ(c.bounded, M_GetFileExtension(name));
        EXPECT_EQ(c.bounded, Take(M_GetFileExtensionAlloc(name)));
    }
}

TEST(MMisc, StripPathRootAndPath)
{
    struct Case {
        const char* in;
        const char* stripPath;  // nullptr: no separator, name unchanged
        const char* root;
        const char* path;
    };
    // Separators rank rather than the last one winning: a backslash beats a colon, and a colon
    // beats a slash. So "a\\b:c/d.e.f" splits after the backslash and "x:y/z" after the colon. The
    // root ignores slashes altogether, which is why "data/main.tga" gives "data/main". A path that
    // does not already end in a backslash gets one added, even after a slash.
    const Case cases[] = {
        {"c:\\data\\main.tga", "main.tga", "main", "c:\\data\\"},
        {"data/main.tga", "main.tga", "data/main", "data/\\"},
        {"main.tga", nullptr, "main", ""},
        {"c:main.tga", "main.tga", "main", "c:\\"},
        {"a\\b:c/d.e.f", "b:c/d.e.f", "b:c/d", "a\\"},
        {"x:y/z", "y/z", "y/z", "x:\\"},
        {"dir/sub/", "", "dir/sub/", "dir/sub/\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        char buf[64];
        vxStrCopy(buf, c.in, sizeof buf);
        char* r = M_StripFilePath(buf);
        if (c.stripPath) {
            EXPECT_EQ(buf, r);
            EXPECT_STREQ(c.stripPath, buf);
        } else {
            EXPECT_EQ(nullptr, r);
            EXPECT_STREQ(c.in, buf);
        }

        const char* name = c.in;
        EXPECT_STREQ(c.root, M_GetFileRoot(name));
        EXPECT_EQ(c.root, Take(M_GetFileRootAlloc(name)));
        EXPECT_EQ(c.root, InPlace(c.in, [](char* b) { M_GetFileRoot(b); }));

        EXPECT_STREQ(c.path, M_GetFilePath(name));
        EXPECT_EQ(c.path, Take(M_GetFilePathAlloc(name)));
    }
}

TEST(MMisc, FilePathInPlace)
{
    // In place, the added '\' fits only where a character already stood after the separator.
    struct Case {
        const char* in;
        const char* want;
    };
    // In "data/main.tga" the 'm' gives way to the backslash and the 'a' to the terminator. "c:"
    // and "data/" have only their terminator after the separator, so they stay as they are.
    const Case cases[] = {
        {"c:\\data\\main.tga", "c:\\data\\"},
        {"data/main.tga", "data/\\"},
        {"main.tga", ""},
        {"c:", "c:"},
        {"data/", "data/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        // An exactly sized heap copy lets a sanitizer catch any write past the name.
        size_t n = strlen(c.in) + 1;
        char* exact = new char[n];
        memcpy(exact, c.in, n);
        // The result is the caller's own buffer, so there is no second block to free.
        EXPECT_EQ(exact, M_GetFilePath(exact));
        EXPECT_STREQ(c.want, exact);
        delete[] exact;
    }
}

TEST(MMisc, StaticResultsNeverOverrun)
{
    // Both names are far longer than the 127 characters a result can hold, so the cut is certain
    // to happen.
    std::string longDir(300, 'd');
    std::string longName(300, 'n');

    const std::string root = M_GetFileRoot((longDir + "\\" + longName + ".tga").c_str());
    EXPECT_EQ(std::string(127, 'n'), root);

    const std::string path = M_GetFilePath((longDir + "\\file.tga").c_str());
    EXPECT_EQ(std::string(127, 'd'), path);

    const std::string colon = M_GetFilePath((std::string(126, 'c') + ":x").c_str());
    EXPECT_EQ(std::string(126, 'c') + ":", colon);  // no room left for the '\'

    // The allocating variants keep the same limit of 127, although they return a block of their
    // own.
    char* alloc = M_GetFileRootAlloc((longName + ".x").c_str());
    EXPECT_EQ(127u, strlen(alloc));
    delete[] alloc;
    alloc = M_GetFilePathAlloc((longDir + "/x").c_str());
    EXPECT_EQ(127u, strlen(alloc));
    delete[] alloc;

    // The root of a long path is still found after the cut.
    EXPECT_STREQ("main", M_GetFileRoot((longDir + "\\main.tga").c_str()));
}

TEST(MMisc, FixFirstDirAndDirectory)
{
    struct FixCase {
        const char* in;
        const char* want;
    };
    // One leading separator is dropped, then each remaining backslash or colon becomes a slash:
    // ":c:\\x" loses its first colon and ends as "c//x". Only one goes, so "//a" keeps a slash.
    const FixCase fixes[] = {
        {"/data/main.tga", "data/main.tga"},
        {"\\data\\main.tga", "data/main.tga"},
        {":c:\\x", "c//x"},
        {"//a", "/a"},
        {"plain", "plain"},
        {"", ""},
    };
    for (const FixCase& c : fixes) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(c.want, InPlace(c.in, M_FixFilename));
    }

    struct DirCase {
        const char* in;
        const char* firstDirRest;  // nullptr: none
        bool isDir;
    };
    // The rest begins after the first named folder, with a leading slash skipped:
    // "/data/levels/l1.lvl" gives "levels/l1.lvl". An empty rest differs from null: "data/" has a
    // first folder with nothing behind it, "/" has no folder name at all. In these rows a name is
    // a directory exactly when it ends in a slash.
    const DirCase dirs[] = {
        {"data/", "", true},
        {"data", nullptr, false},
        {"/data/levels/l1.lvl", "levels/l1.lvl", false},
        {"data/levels/", "levels/", true},
        {"/", nullptr, true},
        {"", nullptr, false},
    };
    for (const DirCase& c : dirs) {
        SCOPED_TRACE(c.in);
        const char* r = M_GetFirstDir(c.in);
        if (c.firstDirRest) {
            ASSERT_NE(nullptr, r);
            EXPECT_STREQ(c.firstDirRest, r);
            // The result must point into the argument, its terminator included, so it is not to be
            // freed and lives only as long as the name.
            EXPECT_GE(r, c.in);
            EXPECT_LE(r, c.in + strlen(c.in));
        } else {
            EXPECT_EQ(nullptr, r);
        }
        EXPECT_EQ(c.isDir, M_IsDirectory(c.in));
    }
}

TEST(MMisc, CaseAndWorkingDirectory)
{
    EXPECT_EQ("DATA/MAIN.TGA", InPlace("data/Main.tga", M_StrToUpper));
    EXPECT_EQ("data/main.tga", InPlace("DATA/Main.TGA", M_StrToLower));

    brektest::ScratchDir dir;
    // M_getwd is told no size and works with 128 bytes, so a caller's buffer must be at least that
    // large.
    char buf[128];
    ASSERT_EQ(buf, M_getwd(buf));
    char real[4096];
    ASSERT_NE(nullptr, getcwd(real, sizeof real));
    EXPECT_STREQ(real, buf);
}

TEST(MMisc, WorkingDirectoryTooLongIsReported)
{
    brektest::ScratchDir dir;
    // With a slash and the terminator this name takes 122 of the 128 bytes, so a scratch path of
    // seven or more characters makes the whole too long.
    std::string deep(120, 'w');
    ASSERT_EQ(0, mkdir(deep.c_str(), 0700));
    ASSERT_EQ(0, chdir(deep.c_str()));
    // The 32 bytes beyond M_getwd's 128 catch an overrun inside the array, where the 'X' fill
    // shows it.
    char buf[160];
    memset(buf, 'X', sizeof buf);
    EXPECT_EQ(nullptr, M_getwd(buf));
    EXPECT_STREQ("", buf);
    EXPECT_EQ('X', buf[128]);  // never writes past its 128 bytes
    // The checks above are EXPECTs, so even when they fail this line runs and the process leaves
    // the deep folder.
    ASSERT_EQ(0, chdir(dir.path().c_str()));
}

TEST(MMisc, ParseErrnoExplainsRenameFailures)
{
    struct Case {
        int err;
        const char* head;  // the start of the text, up to and including the tab
        const char* whole;  // nullptr: only the head and the ending are checked
    };
    // The texts are printf patterns, each with exactly one %d to match the single argument passed
    // below. EEXIST and ENOTEMPTY share one text, and EPERM stands for codes that get the default
    // one.
    const Case cases[] = {
        {ENOENT, "errno=ENOENT(%d)\n\t", "errno=ENOENT(%d)\n\tThe file oldname doesn't exist.\n"},
        {EACCES, "errno=EACCES(%d)\n\t", nullptr},
        {EBUSY, "errno=EBUSY(%d)\n\t", nullptr},
        {EEXIST, "errno=EEXIST or ENOTEMPTY(%d)\n\t", nullptr},
        {ENOTEMPTY, "errno=EEXIST or ENOTEMPTY(%d)\n\t", nullptr},
        {EXDEV, "errno=EXDEV(%d)\n\t", nullptr},
        {EISDIR, "errno=EISDIR(%d)\n\t",
         "errno=EISDIR(%d)\n\tnewname is a directory but the oldname isn't.\n"},
        {EINVAL, "errno=EINVAL(%d)\n\t",
         "errno=EINVAL(%d)\n\toldname is a directory that contains newname.\n"},
        {ENOSPC, "errno=ENOSPC(%d)\n\t", nullptr},
        {EROFS, "errno=EROFS(%d)\n\t",
         "errno=EROFS(%d)\n\tThe operation would involve writing to a directory on a "
         "read-only filesystem.\n"},
        {EMLINK, "errno=EMLINK(%d)\n\t",
         "errno=EMLINK(%d)\n\tThe parent directory of newname would have too many links "
         "(entries).\n"},
        {EPERM, "errno=%d\n\t", "errno=%d\n\tdefault switch hit. Deep shit.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.head);
        // The number shown is the current errno, which may differ from the case chosen.
        const int current = 1234;
        char head[128], whole[256];
        snprintf(head, sizeof head, c.head, current);
        testing::internal::CaptureStderr();
        // Set last before the call, since starting the capture makes system calls that may change
        // errno. The argument picks the sentence and errno supplies the number, so ENOENT must
        // print "errno=ENOENT(1234)".
        errno = current;
        M_ParseErrno(c.err);
        std::string out = testing::internal::GetCapturedStderr();
        EXPECT_EQ(0u, out.find(head)) << out;
        // An ASSERT, because back() on an empty string is undefined.
        ASSERT_FALSE(out.empty());
        EXPECT_EQ('\n', out.back());
        EXPECT_GT(out.size(), strlen(head) + 10);  // a real sentence follows the tab
        if (c.whole) {
            snprintf(whole, sizeof whole, c.whole, current);
            EXPECT_EQ(whole, out);
        }
    }
}

}  // namespace
