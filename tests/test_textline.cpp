// The one line reader of the hand-edited text files, and the numbers read from them.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "numbers.h"
#include "sys_log.h"
#include "testutil.h"
#include "textline.h"

namespace {

struct SLine {
    std::string text;
    bool bCut;
    bool operator==(const SLine& o) const { return text == o.text && bCut == o.bCut; }
};

std::ostream& operator<<(std::ostream& os, const SLine& l) {
    return os << '"' << l.text << '"' << (l.bCut ? " cut" : "");
}

// Every line of text, through a buffer of bufSize bytes.
std::vector<SLine> ReadAll(const std::string& text, size_t bufSize = 8, size_t nMax = TEXT_FILE_MAX_BYTES) {
    FILE* f = fmemopen((void*)text.data(), text.size(), "rb");
    if (!f) return {};
    CTextLineReader reader(f, "test.txt", nMax);
    std::vector<SLine> lines;
    std::vector<char> buf(bufSize);
    while (reader.Read(buf.data(), buf.size())) {
        EXPECT_EQ((int)lines.size() + 1, reader.LineNumber());
        lines.push_back({buf.data(), reader.WasCut()});
    }
    fclose(f);
    return lines;
}

TEST(TextLineReader, LineEndsLengthsAndTheLastLine) {
    struct Case {
        const char* label;
        std::string text;
        std::vector<SLine> want;
    };
    const Case cases[] = {
        {"unix line ends", "ab\ncd\n", {{"ab", false}, {"cd", false}}},
        {"DOS line ends", "ab\r\ncd\r\n", {{"ab", false}, {"cd", false}}},
        {"a last line without line feed counts", "ab\ncd", {{"ab", false}, {"cd", false}}},
        {"a last DOS line without line feed", "ab\r\ncd\r", {{"ab", false}, {"cd", false}}},
        {"every carriage return at the end goes", "ab\r\r\n", {{"ab", false}}},
        {"a carriage return inside a line stays", "a\rb\n", {{"a\rb", false}}},
        {"empty lines are lines", "\n\r\n\n", {{"", false}, {"", false}, {"", false}}},
        {"an empty file has none", "", {}},
        {"the longest line that fits", "1234567\n", {{"1234567", false}}},
        {"a longer one is cut, its rest skipped", "123456789abc\nx\n", {{"1234567", true}, {"x", false}}},
        {"a carriage return past the buffer is no cut", "1234567\r\nx", {{"1234567", false}, {"x", false}}},
        {"a cut last line without line feed", "123456789", {{"1234567", true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.want, ReadAll(c.text));
    }
}

TEST(TextLineReader, AFileThatNeverEndsIsCutAndLogged) {
    brektest::ScratchDir dir;
    InitLog();
    // A whole file within the allowance is read to its end, with nothing logged.
    EXPECT_EQ((std::vector<SLine>{{"abc", false}, {"def", false}}), ReadAll("abc\ndef\n", 8, 8));
    // Past it, the line being read is dropped: it may be only half there.
    EXPECT_EQ((std::vector<SLine>{{"abc", false}}), ReadAll("abc\ndef\nghi\n", 8, 6));

    FILE* f = fopen("/dev/zero", "rb");
    ASSERT_NE(nullptr, f);
    CTextLineReader reader(f, "/dev/zero");
    char buf[64];
    EXPECT_FALSE(reader.Read(buf, sizeof buf));
    EXPECT_TRUE(reader.WasStopped());
    EXPECT_FALSE(reader.Read(buf, sizeof buf));
    fclose(f);

    DisposeLog(SysLog());
    KillLog();
    const std::string log = brektest::ReadFile("BrekZapmor.log");
    EXPECT_NE(std::string::npos, log.find("/dev/zero: stopped reading after 1048576 bytes")) << log;
    EXPECT_NE(std::string::npos, log.find("test.txt: stopped reading after 6 bytes")) << log;
    EXPECT_EQ(std::string::npos, log.find("after 8 bytes")) << log;
}

TEST(Numbers, ClampedParsingAndSaturatedSums) {
    struct Case {
        const char* text;
        bool ok;
        int want;
    };
    const Case cases[] = {
        {"42", true, 42},         {"  -7xyz", true, -7},
        {"2147483647", true, INT_MAX}, {"2147483648", true, INT_MAX},
        {"-99999999999999999999999", true, INT_MIN}, {"x1", false, 5}, {"", false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int n = 5;
        EXPECT_EQ(c.ok, ParseIntClamped(c.text, n));
        EXPECT_EQ(c.want, n);
    }
    EXPECT_EQ(INT_MAX, AddSaturated(INT_MAX - 47, 100));
    EXPECT_EQ(INT_MIN, AddSaturated(INT_MIN + 1, -2));
    EXPECT_EQ(3, AddSaturated(1, 2));
}

// The frame-rate strip's own formatting must write what printf would, digit for digit.
TEST(Numbers, HundredthsAsPrintfWritesThem) {
    auto Printf = [](double v) {
        char sz[64];
        snprintf(sz, sizeof sz, "%.2f", v);
        return std::string(sz);
    };
    auto Ours = [](double v, unsigned n = 64) {
        char sz[64];
        FormatHundredths(v, sz, n);
        return std::string(sz);
    };
    // Exact halves (printf rounds them to even), near halves, carries into the whole
    // part, zeros, negatives and the values printf alone can write.
    const double cases[] = {0.0,     -0.0,     0.005,   0.015,    0.125,  0.375,   18.125,  18.135,
                            17.995,  9.995,    99.995,  0.994999, 1e-300, 123456.785, 999999.995,
                            -18.25,  -0.001,   1e7,     1e9,      1e300,  INFINITY, -INFINITY, NAN};
    for (double v : cases) EXPECT_EQ(Printf(v), Ours(v)) << v;
    // Every frame rate the strip can show comes from a float.
    uint32_t u = 12345;
    for (int i = 0; i < 200000; ++i) {
        u = u * 1664525u + 1013904223u;
        const float f = (float)(u >> 8) / (float)(1 << (i % 24));
        ASSERT_EQ(Printf(f), Ours(f)) << f;
    }
    EXPECT_EQ("18.", Ours(18.126, 4)) << "cut to the buffer, and ended";
    EXPECT_EQ("", Ours(18.126, 1));
}

}  // namespace
