// mkart: builds the game's fonts, sprite sets, pictures and icon from assets/.
//
//   mkart OUTDIR                 write every generated file into OUTDIR (normally data)
//   mkart --contact FILE.tga     write one big contact sheet of everything, for looking at
//   mkart --list                 print the names of the files it writes
//   --assets DIR                 read the sources from DIR instead of "assets"
//
// Output depends only on the sources: no clock, no libm transcendental functions, fixed
// random seeds, so a rebuild reproduces data/ byte for byte.
#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Root of the source paths for the palette, fonts, sprites and pictures. main may replace it while
// it reads the arguments, and BuildAll starts only after that loop, so --assets works in any
// position on the command line.
std::string g_sAssets = "assets";
// ReadArt and BuildPicture set this for each line they work on, so that Pal and the generators,
// which are not told the line, still fail with a useful message. Both clear it when their file is
// done; left in place, it would blame an old line for a later error.
std::string g_sContext;   // the source line being worked on, for error messages

// Every error ends the program here with status 1. noreturn lets functions such as FindSet and
// GlyphCode end in a call to Fail without a return value, and the format attribute makes the
// compiler check the arguments against the format text.
[[noreturn]] void Fail(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void Fail(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    fputs("mkart: ", stderr);
    if (!g_sContext.empty()) fprintf(stderr, "%s: ", g_sContext.c_str());
    vfprintf(stderr, fmt, ap);
    fputc('\n', stderr);
    va_end(ap);
    exit(1);
}

// ---------------------------------------------------------------------------------
// Colours and pictures

struct SRGBA {
    // The default value is black with alpha 0. SRGBA() therefore stands for "see-through"
    // throughout: new pictures are filled with it, reads outside a picture return it, and erasing
    // means setting it.
    uint8_t r = 0, g = 0, b = 0, a = 0;
    // Alpha and colour both count, so two fully see-through pixels with different r, g, b are not
    // equal.
    bool operator==(const SRGBA& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const SRGBA& o) const { return !(*this == o); }
};

// Clamps each channel, so callers can pass sums and products without checking them: Scale with 150
// percent turns 200 into 300, which is stored as 255 instead of wrapping round to 44.
SRGBA Rgb(int r, int g, int b, int a = 255) {
    SRGBA c;
    c.r = (uint8_t)std::clamp(r, 0, 255);
    c.g = (uint8_t)std::clamp(g, 0, 255);
    c.b = (uint8_t)std::clamp(b, 0, 255);
    c.a = (uint8_t)std::clamp(a, 0, 255);
    return c;
}

// Blend from a to b, t in 0..256.
SRGBA Mix(SRGBA a, SRGBA b, int t) {
    // With t at 0 the result is a, at 256 it is exactly b. Halfway from 10 to 20 is 10 + 10 * 128
    // / 256 = 15. Callers may pass a t outside the range, as DrawBigText does below the caps, and
    // get the nearer end colour.
    t = std::clamp(t, 0, 256);
    return Rgb(a.r + ((b.r - a.r) * t) / 256, a.g + ((b.g - a.g) * t) / 256,
               a.b + ((b.b - a.b) * t) / 256, a.a + ((b.a - a.a) * t) / 256);
}

// Works on the colour only and keeps alpha, so see-through pixels stay see-through when a picture
// is darkened. den must not be 0.
SRGBA Scale(SRGBA c, int num, int den) {
    return Rgb(c.r * num / den, c.g * num / den, c.b * num / den, c.a);
}

// A picture stored row by row, with straight (not premultiplied) alpha. Reads outside it give a
// see-through pixel and writes outside it are dropped; the drawing code leans on this and lets
// shapes run over the edges without clipping them. A width of 0 marks a picture that has not been
// given a size yet, which BuildPicture tests for.
class CPic {
public:
    CPic() {}
    // The pixels are value-initialised, so a new picture starts fully see-through. The cast comes
    // before the multiplication so that the product is worked out in size_t.
    CPic(int w, int h) : m_w(w), m_h(h), m_px((size_t)w * h) {}
    int W() const { return m_w; }
    int H() const { return m_h; }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < m_w && y < m_h; }
    SRGBA Get(int x, int y) const { return Inside(x, y) ? m_px[(size_t)y * m_w + x] : SRGBA(); }
    void Set(int x, int y, SRGBA c) {
        if (Inside(x, y)) m_px[(size_t)y * m_w + x] = c;
    }
    // Paints c over the pixel, respecting c's alpha.
    void Blend(int x, int y, SRGBA c) {
        // A see-through colour changes nothing and an opaque one simply replaces the pixel; only
        // alphas from 1 to 254 need the arithmetic below.
        if (!Inside(x, y) || c.a == 0) return;
        if (c.a == 255) { Set(x, y, c); return; }
        SRGBA o = Get(x, y);
        int a = c.a;
        // What remains of the old pixel's alpha under the new one. Red with alpha 128 over opaque
        // blue: oa = 255 * 127 / 255 = 127, na = 255, so the result is r 128, b 127. Over a
        // see-through pixel oa is 0 and the new colour comes through unchanged, without being
        // darkened by the black beneath.
        int oa = o.a * (255 - a) / 255;
        int na = a + oa;
        SRGBA n = Rgb((c.r * a + o.r * oa) / std::max(na, 1), (c.g * a + o.g * oa) / std::max(na, 1),
                      (c.b * a + o.b * oa) / std::max(na, 1), na);
        Set(x, y, n);
    }
    // Replaces pixels, alpha included, so filling with SRGBA() erases a rectangle. A width or
    // height of 0 or less draws nothing.
    void Fill(int x, int y, int w, int h, SRGBA c) {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) Set(i, j, c);
    }
    void FillBlend(int x, int y, int w, int h, SRGBA c) {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) Blend(i, j, c);
    }
    // The frame lies inside the rectangle, one pixel thick. The corners are painted twice, which
    // does no harm because Fill replaces; with blending, a half see-through frame would get darker
    // corners.
    void Frame(int x, int y, int w, int h, SRGBA c) {
        Fill(x, y, w, 1, c);
        Fill(x, y + h - 1, w, 1, c);
        Fill(x, y, 1, h, c);
        Fill(x + w - 1, y, 1, h, c);
    }
    // Copies src's rectangle here; transparent source pixels are skipped when alpha is set.
    void Blit(const CPic& src, int sx, int sy, int w, int h, int dx, int dy, bool alpha = true) {
        // With alpha off, see-through pixels are copied as well and wipe what was there.
        // ComposeSprites and StorePic need that to carry sprites over exactly.
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                SRGBA c = src.Get(sx + i, sy + j);
                if (alpha) Blend(dx + i, dy + j, c);
                else Set(dx + i, dy + j, c);
            }
    }
    // Enlarges by whole factors without smoothing: at scale 3, target columns 0 to 2 all read
    // source column 0. The size w x h is in source pixels. Pixels are blended, so the background
    // shows through the see-through parts.
    void BlitScaled(const CPic& src, int sx, int sy, int w, int h, int dx, int dy, int scale) {
        for (int j = 0; j < h * scale; ++j)
            for (int i = 0; i < w * scale; ++i) Blend(dx + i, dy + j, src.Get(sx + i / scale, sy + j / scale));
    }
    CPic Crop(int x, int y, int w, int h) const {
        CPic p(w, h);
        p.Blit(*this, x, y, w, h, 0, 0, false);
        return p;
    }
    const std::vector<SRGBA>& Pixels() const { return m_px; }

private:
    int m_w = 0, m_h = 0;
    std::vector<SRGBA> m_px;
};

// Small deterministic random source (xorshift32).
class CRandom {
public:
    // Small seeds start xorshift off poorly: spread the seed and skip the first values.
    explicit CRandom(uint32_t seed) : m_s((seed * 2654435761u) ^ 0x9e3779b9u) {
        // Xorshift turns 0 into 0, so a zero state would give zeros for ever.
        if (!m_s) m_s = 1;
        for (int i = 0; i < 8; ++i) Next();
    }
    // Each result is also the next state, so a picture depends on the exact number and order of
    // draws. One draw added or moved in a generator changes everything drawn after it from the
    // same source.
    uint32_t Next() {
        m_s ^= m_s << 13;
        m_s ^= m_s >> 17;
        m_s ^= m_s << 5;
        return m_s;
    }
    // Gives 0 to n - 1. The division is unsigned, so values with the top bit set do not come out
    // negative. For n of 0 or less it returns 0 and does not advance the state.
    int Range(int n) { return n > 0 ? (int)(Next() % (uint32_t)n) : 0; }

private:
    uint32_t m_s;
};

// ---------------------------------------------------------------------------------
// Files

std::string ReadText(const std::string& path) {
    // Opened in binary mode so the text arrives unchanged on every platform; Lines takes care of
    // carriage returns.
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) Fail("cannot open %s", path.c_str());
    std::string s;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    fclose(f);
    return s;
}

// Blank lines are kept, so index + 1 is the line number used in messages. The test is <= so that
// the text after the last newline counts as a line too: "a\nb\n" gives "a", "b" and "", and an
// empty text gives one empty line.
std::vector<std::string> Lines(const std::string& s) {
    std::vector<std::string> out;
    size_t p = 0;
    while (p <= s.size()) {
        size_t nl = s.find('\n', p);
        std::string line = s.substr(p, nl == std::string::npos ? std::string::npos : nl - p);
        // Without this a file with Windows line ends would fail in ParseGrid, where each row must
        // have the exact width.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
        if (nl == std::string::npos) break;
        p = nl + 1;
    }
    return out;
}

// Splits at runs of white space. The casts matter because isspace is undefined for negative char
// values, which bytes above 127 can have.
std::vector<std::string> Words(const std::string& s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && isspace((unsigned char)s[i])) ++i;
        // Trailing spaces end here; otherwise they would add an empty word to the list.
        if (i >= s.size()) break;
        size_t j = i;
        while (j < s.size() && !isspace((unsigned char)s[j])) ++j;
        out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

// Also true for a blank line. Once a reader has skipped these lines, Words returns at least one
// word for what is left, which is why the readers use w[0] without a check. Only a '#' before the
// first other character counts: "a # b" is not a comment.
bool IsComment(const std::string& line) {
    for (char c : line) {
        if (c == '#') return true;
        if (!isspace((unsigned char)c)) return false;
    }
    return true;   // blank
}

// The whole word must be a decimal number: *end rejects leftovers as in "12px". The empty string
// needs its own test, since strtol then stops at the terminating zero and looks as if it had
// succeeded.
int ToInt(const std::string& s, const char* where) {
    char* end = nullptr;
    long v = strtol(s.c_str(), &end, 10);
    if (s.empty() || *end) Fail("%s: not a number: '%s'", where, s.c_str());
    return (int)v;
}

// A finished file held in memory, with its name relative to the output directory. Nothing is on
// disk yet, so --list can print the names without writing anything.
struct SOutput {
    std::string name;
    std::vector<uint8_t> bytes;
};

// Low byte first, as both Targa and BMP want it: 0x1234 becomes 34 12. PNG needs the opposite
// order and uses PutBE32.
void Put16(std::vector<uint8_t>& v, int x) {
    v.push_back((uint8_t)(x & 255));
    v.push_back((uint8_t)((x >> 8) & 255));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
    Put16(v, (int)(x & 0xffff));
    Put16(v, (int)(x >> 16));
}

// Uncompressed true-colour Targa, 32 bits, rows top to bottom, alpha 0 = see-through.
std::vector<uint8_t> EncodeTGA(const CPic& pic) {
    // The header comes to 18 bytes and the pixels follow directly, each as blue, green, red,
    // alpha.
    std::vector<uint8_t> v;
    v.push_back(0);      // no id
    v.push_back(0);      // no colour map
    v.push_back(2);      // true colour
    // The colour map fields, all zero as there is no map. The two 16-bit zeros after them are the
    // picture's x and y origin.
    for (int i = 0; i < 5; ++i) v.push_back(0);
    Put16(v, 0);
    Put16(v, 0);
    Put16(v, pic.W());
    Put16(v, pic.H());
    v.push_back(32);
    v.push_back(0x28);   // top-down rows, 8 alpha bits
    for (int y = 0; y < pic.H(); ++y)
        for (int x = 0; x < pic.W(); ++x) {
            SRGBA c = pic.Get(x, y);
            if (c.a == 0) c = SRGBA();   // see-through pixels carry no stray colour
            v.push_back(c.b);
            v.push_back(c.g);
            v.push_back(c.r);
            v.push_back(c.a);
        }
    return v;
}

// PNG for the desktop's icons: RGBA, one deflate block with the fixed codes. Scaled pixel
// art repeats whole rows and runs of one colour, so matches one pixel or one row back
// (and a small hash of the rest) pack it well, and the bytes never depend on a library.
class CBitWriter {
public:
    // Keeps a reference to the caller's vector, which must outlive the writer. Up to seven bits
    // may still wait in m_byte, so the output is complete only after Flush.
    explicit CBitWriter(std::vector<uint8_t>& out) : m_out(out) {}
    void Bits(uint32_t value, int count) {   // least significant bit first
        // For value 6 and count 3 the bits go out as 0, 1, 1. Code sends the same value as 1, 1,
        // 0. Swapping the two calls gives a stream that no reader can unpack.
        for (int i = 0; i < count; ++i) Bit((value >> i) & 1);
    }
    void Code(uint32_t code, int count) {    // Huffman codes go most significant bit first
        for (int i = count - 1; i >= 0; --i) Bit((code >> i) & 1);
    }
    void Flush() {
        // Pads a half-filled byte with zero bits. At a byte boundary m_n is 0 and nothing is
        // added, so Bit can use the same function to store each full byte.
        if (m_n) m_out.push_back(m_byte);
        m_byte = 0;
        m_n = 0;
    }

private:
    void Bit(uint32_t b) {
        // Bits fill a byte from its lowest bit upwards, whichever of the two functions they come
        // from.
        m_byte |= (uint8_t)(b << m_n);
        if (++m_n == 8) Flush();
    }
    std::vector<uint8_t>& m_out;
    uint8_t m_byte = 0;
    int m_n = 0;
};

// Writes one symbol of the fixed code: 0 to 255 are plain bytes, 256 ends the block and higher
// ones announce a match length. The code length depends on the range: 'A' (65) is 0x30 + 65 = 0x71
// in 8 bits, while 256 is 0 in 7 bits.
void FixedLiteral(CBitWriter& w, int v) {
    if (v < 144) w.Code(0x30 + v, 8);
    else if (v < 256) w.Code(0x190 + v - 144, 9);
    else if (v < 280) w.Code(v - 256, 7);
    else w.Code(0xC0 + v - 280, 8);
}

// len must be 3 to 258 and dist 1 to 32768, or the searches below would run past the start of
// their tables. A base value plus a few extra bits covers a range: length 20 uses base 19 at index
// 12, so symbol 269 is written and then the rest, 1, in 2 bits.
void FixedMatch(CBitWriter& w, int len, int dist) {
    static const int lenBase[] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27,
                                  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const int lenExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                   2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static const int distBase[] = {1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129,
                                   193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097,
                                   6145, 8193, 12289, 16385, 24577};
    // Searching down from the top finds the largest base that is not above len. Length 258 has its
    // own entry, so it takes symbol 285 without extra bits.
    int l = 28;
    while (lenBase[l] > len) --l;
    FixedLiteral(w, 257 + l);
    w.Bits((uint32_t)(len - lenBase[l]), lenExtra[l]);
    int d = 29;
    while (distBase[d] > dist) --d;
    w.Code((uint32_t)d, 5);
    // The number of extra bits follows from the index: entry 10 starts at 33 and the next one at
    // 49, which is 16 distances, and 10 / 2 - 1 = 4 bits. The first four entries stand for a
    // single distance each and need none.
    w.Bits((uint32_t)(dist - distBase[d]), d < 4 ? 0 : d / 2 - 1);
}

// Greedy packing: at each position it tries three distances back, takes the longest match, or
// writes one plain byte, and moves on. rowBytes is the distance to the same place in the row
// above, so it must include the filter byte of each row.
std::vector<uint8_t> Deflate(const std::vector<uint8_t>& in, int rowBytes) {
    std::vector<uint8_t> out;
    CBitWriter w(out);
    w.Bits(1, 1);   // the last block
    w.Bits(1, 2);   // fixed codes
    const int kWindow = 32768, kMaxLen = 258, kHashSize = 1 << 12;
    // The last position at which each hash value was seen, -1 for none yet.
    std::vector<int> head(kHashSize, -1);
    // Squeezes three bytes into 12 bits. The caller must make sure that i + 2 is still inside the
    // input. Different bytes may share a hash, which is harmless because matchLen compares the
    // real data.
    auto hash = [&in](size_t i) { return ((in[i] << 8) ^ (in[i + 1] << 4) ^ in[i + 2]) & (kHashSize - 1); };
    // The match may run on past i into the bytes it is describing. That is how a run of one colour
    // packs into a single match at distance 4: each pixel is copied from the one just before it.
    auto matchLen = [&in](size_t i, size_t from) {
        int n = 0;
        while (n < kMaxLen && i + n < in.size() && in[from + n] == in[i + n]) ++n;
        return n;
    };
    size_t i = 0;
    while (i < in.size()) {
        int bestLen = 0, bestDist = 0;
        // One pixel back, one row up, and the last place with the same three bytes. With fewer
        // than three bytes left the hash cannot be formed and the 0 drops that candidate.
        const int candidates[] = {4, rowBytes, i + 2 < in.size() ? (int)i - head[hash(i)] : 0};
        for (int dist : candidates) {
            // Throws out distances that reach before the start of the data. This also handles an
            // unused hash slot: head is -1 there, so the distance is i + 1, which is greater than
            // i.
            if (dist <= 0 || dist > kWindow || (size_t)dist > i) continue;
            const int len = matchLen(i, i - dist);
            // Only a longer match replaces the current one, so on a tie the earlier candidate
            // wins.
            if (len > bestLen) bestLen = len, bestDist = dist;
        }
        // The format has no matches shorter than three bytes, so those go out as plain bytes, one
        // at a time.
        const size_t step = bestLen >= 3 ? (size_t)bestLen : 1;
        if (step > 1) FixedMatch(w, bestLen, bestDist);
        else FixedLiteral(w, in[i]);
        // Every position that was passed over is recorded, also those inside a match, so later
        // data can refer to any of them. A later position replaces an earlier one, which keeps the
        // distances short.
        for (size_t k = i; k < i + step; ++k)
            if (k + 2 < in.size()) head[hash(k)] = (int)k;
        i += step;
    }
    // The end-of-block symbol; a reader would otherwise take the padding bits for more data.
    FixedLiteral(w, 256);
    w.Flush();
    return out;
}

// Works bit by bit. 0u - (crc & 1) is all ones or zero, so the polynomial is applied only when the
// bit shifted out was 1. Because the value is inverted on entry and on return, a previous result
// can be passed as crc to continue over more data.
uint32_t Crc32(const uint8_t* p, size_t n, uint32_t crc = 0) {
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// High byte first, as PNG and the zlib checksum want it: 0x01020304 becomes 01 02 03 04.
void PutBE32(std::vector<uint8_t>& v, uint32_t x) {
    for (int s = 24; s >= 0; s -= 8) v.push_back((uint8_t)(x >> s));
}

// type must have four characters. The length counts the data alone while the checksum covers type
// and data, which is why start is taken after the length has been written.
void PngChunk(std::vector<uint8_t>& v, const char* type, const std::vector<uint8_t>& data) {
    PutBE32(v, (uint32_t)data.size());
    const size_t start = v.size();
    v.insert(v.end(), type, type + 4);
    v.insert(v.end(), data.begin(), data.end());
    PutBE32(v, Crc32(&v[start], v.size() - start));
}

// Builds the raw rows, packs them with Deflate, wraps the result as a zlib stream and puts that
// into a single IDAT chunk. Unlike EncodeTGA it keeps the colour of see-through pixels as it is.
std::vector<uint8_t> EncodePNG(const CPic& pic) {
    std::vector<uint8_t> raw;
    for (int y = 0; y < pic.H(); ++y) {
        raw.push_back(0);   // no filter
        for (int x = 0; x < pic.W(); ++x) {
            const SRGBA c = pic.Get(x, y);
            raw.insert(raw.end(), {c.r, c.g, c.b, c.a});
        }
    }
    // The Adler-32 checksum of the unpacked bytes, so it has to be taken from raw and not from the
    // packed data. A single byte 5 gives a = 6 and b = 6, stored as 00 06 00 06.
    uint32_t a = 1, b = 0;
    for (uint8_t c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    std::vector<uint8_t> z = {0x78, 0x01};
    // The extra 1 is the filter byte at the start of each row. Without it the "row above" distance
    // would be off by one and hardly ever match.
    const std::vector<uint8_t> packed = Deflate(raw, 1 + 4 * pic.W());
    z.insert(z.end(), packed.begin(), packed.end());
    PutBE32(z, (b << 16) | a);

    std::vector<uint8_t> header;
    PutBE32(header, (uint32_t)pic.W());
    PutBE32(header, (uint32_t)pic.H());
    header.insert(header.end(), {8, 6, 0, 0, 0});   // 8 bits, RGBA, deflate, no filter choice, not interlaced
    std::vector<uint8_t> v = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PngChunk(v, "IHDR", header);
    PngChunk(v, "IDAT", z);
    PngChunk(v, "IEND", {});
    return v;
}

// 24-bit Windows bitmap, for the window icon.
std::vector<uint8_t> EncodeBMP(const CPic& pic) {
    // Rows are padded to a multiple of four bytes: 5 pixels take 15 bytes, and (15 + 3) & ~3 makes
    // that 16.
    int rowBytes = (pic.W() * 3 + 3) & ~3;
    uint32_t dataSize = (uint32_t)(rowBytes * pic.H());
    std::vector<uint8_t> v;
    v.push_back('B');
    v.push_back('M');
    // The pixels start after 54 bytes: a file header of 14 and an info header of 40. The same 54
    // is written again below as the offset of the pixel data.
    Put32(v, 54 + dataSize);
    Put32(v, 0);
    Put32(v, 54);
    Put32(v, 40);
    Put32(v, (uint32_t)pic.W());
    Put32(v, (uint32_t)pic.H());
    Put16(v, 1);
    Put16(v, 24);
    Put32(v, 0);
    Put32(v, dataSize);
    Put32(v, 2835);
    Put32(v, 2835);
    Put32(v, 0);
    Put32(v, 0);
    // A positive height in the header means that the bottom row comes first, so the rows are
    // written in reverse. Alpha has no place in 24 bits and is dropped: a see-through pixel shows
    // whatever colour it carries, black if it was left untouched.
    for (int y = pic.H() - 1; y >= 0; --y) {
        for (int x = 0; x < pic.W(); ++x) {
            SRGBA c = pic.Get(x, y);
            v.push_back(c.b);
            v.push_back(c.g);
            v.push_back(c.r);
        }
        for (int p = pic.W() * 3; p < rowBytes; ++p) v.push_back(0);
    }
    return v;
}

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// ---------------------------------------------------------------------------------
// Palette

SRGBA g_aPalette[256];
// Tells which characters have a colour. The colour itself can't show that, because a see-through
// black entry looks the same as an unset one.
bool g_abPalette[256];

// Has to run before anything calls Pal, and only once, since a second run would report every
// colour as defined twice. A line starting with '#' is a comment, so '#' can't be a colour
// character.
void LoadPalette() {
    std::string path = g_sAssets + "/palette.txt";
    std::vector<std::string> lines = Lines(ReadText(path));
    for (size_t i = 0; i < lines.size(); ++i) {
        if (IsComment(lines[i])) continue;
        std::vector<std::string> w = Words(lines[i]);
        std::string where = path + ":" + std::to_string(i + 1);
        if (w.size() < 4 || w[0].size() != 1) Fail("%s: expected: char r g b [a]", where.c_str());
        unsigned char ch = (unsigned char)w[0][0];
        if (g_abPalette[ch]) Fail("%s: '%c' defined twice", where.c_str(), ch);
        int a = 255;
        // The fifth word is taken as alpha only if it starts with a digit, so a line may end in a
        // note: "r 200 30 30 red" is an opaque colour, while "r 200 30 30 128" is half
        // see-through.
        if (w.size() >= 5 && isdigit((unsigned char)w[4][0])) a = ToInt(w[4], where.c_str());
        g_aPalette[ch] = Rgb(ToInt(w[1], where.c_str()), ToInt(w[2], where.c_str()),
                             ToInt(w[3], where.c_str()), a);
        g_abPalette[ch] = true;
    }
    if (!g_abPalette[(unsigned char)'.']) Fail("%s: the see-through colour '.' is missing", path.c_str());
}

// Looks up a colour character and fails on an unknown one, so that a typing error in a source
// stops the build. It does not know the source line; g_sContext supplies that where a reader has
// set it.
SRGBA Pal(char ch) {
    if (!g_abPalette[(unsigned char)ch]) Fail("colour '%c' is not in the palette", ch);
    return g_aPalette[(unsigned char)ch];
}

// ---------------------------------------------------------------------------------
// Fonts

struct SGlyph {
    bool defined = false;
    bool mono = false;              // ink mask in 'ink'; else colours in 'paint'
    // Both arrays are indexed row first, then column.
    bool ink[8][8] = {};
    SRGBA paint[8][8] = {};
};

// One slot per character code. BuildFont reads several files into the same source, and a glyph
// from a later file replaces the earlier one.
struct SFontSource {
    SGlyph glyphs[256];
};

// A single character stands for itself, and "c32" names code 32, which is how a space or a control
// code can be written. The length test comes first, so a lone "c" is still the letter c.
int GlyphCode(const std::string& tok, const std::string& where) {
    if (tok.size() == 1) return (unsigned char)tok[0];
    if (tok.size() > 1 && tok[0] == 'c') {
        int v = ToInt(tok.substr(1), where.c_str());
        if (v < 0 || v > 255) Fail("%s: glyph code out of range: %s", where.c_str(), tok.c_str());
        return v;
    }
    Fail("%s: bad glyph name '%s'", where.c_str(), tok.c_str());
}

// Reads the band format described in assets/fonts/ascii.txt into src.
void ReadFontFile(const std::string& path, SFontSource& src) {
    std::vector<std::string> lines = Lines(ReadText(path));
    size_t i = 0;
    while (i < lines.size()) {
        if (IsComment(lines[i])) { ++i; continue; }
        std::string where = path + ":" + std::to_string(i + 1);
        g_sContext.clear();
        std::vector<std::string> head = Words(lines[i]);
        const std::string kind = head[0];
        if (kind != "chars:" && kind != "small:" && kind != "paint:")
            Fail("%s: expected a band header (chars:, small: or paint:)", where.c_str());
        // The codes from the header line, left to right. They give the order of the glyph columns
        // in the rows that follow.
        std::vector<int> codes;
        for (size_t k = 1; k < head.size(); ++k) codes.push_back(GlyphCode(head[k], where));
        ++i;
        std::vector<std::vector<std::string>> rows;
        // Rows run to the next blank line; a row may well start with '#'.
        while (i < lines.size() && !Words(lines[i]).empty()) {
            // One text line holds the same row of all glyphs in the band, side by side. After the
            // loop rows[r][g] is row r of glyph g.
            std::vector<std::string> w = Words(lines[i]);
            if (w.size() != codes.size())
                Fail("%s:%zu: %zu glyph rows, expected %zu", path.c_str(), i + 1, w.size(), codes.size());
            rows.push_back(w);
            ++i;
        }
        if (rows.empty() || rows.size() > 8) Fail("%s: a band needs 1-8 rows", where.c_str());
        for (size_t g = 0; g < codes.size(); ++g) {
            SGlyph glyph;
            glyph.defined = true;
            glyph.mono = kind != "paint:";
            // The first row sets the glyph's width and the others must match it. Fewer than eight
            // rows are allowed and leave the bottom of the cell empty.
            size_t width = rows[0][g].size();
            if (width > 8) Fail("%s: glyph wider than 8", where.c_str());
            // Only "chars:" glyphs are centred in the cell: a width of 5 gives (8 - 5) / 2 = 1, so
            // the ink fills columns 1 to 5, the place DrawBigText expects it. The other two kinds
            // start at column 0.
            int ox = (kind == "chars:") ? (int)(8 - width) / 2 : 0;
            for (size_t r = 0; r < rows.size(); ++r) {
                const std::string& cell = rows[r][g];
                if (cell.size() != width) Fail("%s: ragged glyph rows", where.c_str());
                for (size_t c = 0; c < width; ++c) {
                    char ch = cell[c];
                    if (glyph.mono) {
                        if (ch != '#' && ch != '.') Fail("%s: use '#' and '.' in %s bands", where.c_str(), kind.c_str());
                        glyph.ink[r][ox + c] = ch == '#';
                    } else {
                        glyph.paint[r][ox + c] = Pal(ch);
                    }
                }
            }
            // Replaces the whole glyph, so nothing of an earlier drawing for the same code shines
            // through.
            src.glyphs[codes[g]] = glyph;
        }
    }
}

// The first two styles colour each row differently and add a dark shadow; STYLE_PLAIN is one flat
// colour without a shadow.
enum EFontStyle { STYLE_GOLD, STYLE_SMALL, STYLE_PLAIN };

// A finished 256 x 64 font picture plus the shapes, so pictures can draw big text too.
struct SFont {
    // pic has the glyphs in their final colours for DrawText. shapes keeps the bare ink for
    // DrawBigText and the letter badges, which choose their own colours.
    CPic pic;
    SFontSource shapes;
};

void DrawMonoGlyph(CPic& pic, int gx, int gy, const SGlyph& g, EFontStyle style) {
    static const char kGold[8] = {'L', 'L', 'Y', 'Y', 'Y', 'y', 'O', 'O'};
    static const char kSmall[8] = {'w', 'L', 'Y', 'Y', 'Y', 'O', 'O', 'O'};
    // The shadow of the whole glyph is drawn first, one pixel down and to the right, so that the
    // ink can cover it. The bounds tests keep it inside the 8 x 8 cell; without them it would
    // spill into the neighbouring glyph of the font picture.
    if (style != STYLE_PLAIN) {
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if (g.ink[y][x] && x + 1 < 8 && y + 1 < 8) pic.Set(gx + x + 1, gy + y + 1, Pal('k'));
    }
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            if (!g.ink[y][x]) continue;
            char c = style == STYLE_GOLD ? kGold[y] : style == STYLE_SMALL ? kSmall[y] : 'W';
            pic.Set(gx + x, gy + y, Pal(c));
        }
}

SFont BuildFont(const std::vector<std::string>& files, EFontStyle textStyle) {
    SFont font;
    // The order of the files matters: later ones override glyphs of earlier ones, so a shared base
    // file has to come first.
    for (const std::string& f : files) ReadFontFile(g_sAssets + "/fonts/" + f, font.shapes);
    font.pic = CPic(256, 64);
    for (int code = 0; code < 256; ++code) {
        const SGlyph& g = font.shapes.glyphs[code];
        if (!g.defined) continue;
        // 32 glyphs to a row: code 65 has column 1 and row 2, so its cell starts at x 8, y 16.
        // DrawText uses the same sum to find it again.
        int gx = (code % 32) * 8, gy = (code / 32) * 8;
        if (!g.mono) {
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) font.pic.Set(gx + x, gy + y, g.paint[y][x]);
        } else {
            // Codes below 10 get the small style in every font, whatever textStyle says.
            DrawMonoGlyph(font.pic, gx, gy, g, code < 10 ? STYLE_SMALL : textStyle);
        }
    }
    return font;
}

// The game font, for drawing code that puts letters into sprites.
const SFont* g_pArtFont = nullptr;

// Text with the finished font glyphs, as the game draws it.
void DrawText(CPic& pic, const SFont& font, int x, int y, const std::string& text) {
    // Each character advances 8 pixels. One without a glyph has an empty cell, so it draws nothing
    // but still takes up its space.
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = (unsigned char)text[i];
        pic.Blit(font.pic, (c % 32) * 8, (c / 32) * 8, 8, 8, x + 8 * (int)i, y);
    }
}


// Six columns per letter less the gap after the last one: two letters at scale 3 are (12 - 1) * 3
// = 33 pixels wide.
int BigTextWidth(const std::string& text, int scale) { return ((int)text.size() * 6 - 1) * scale; }

// Large text from the glyph shapes: each ink pixel becomes a scale x scale block, with a
// vertical gradient from top to bottom colour, a dark outline and a drop shadow.
void DrawBigText(CPic& pic, const SFont& font, int x, int y, const std::string& text, int scale,
                 SRGBA top, SRGBA bottom, SRGBA outline, int shadow) {
    // Big letters stand closer than the 8-pixel cells: ink is in columns 1-5, so six
    // columns per letter leave one column of air.
    int w = BigTextWidth(text, scale), h = 8 * scale;
    // The mask has one spare pixel on every side, so the outline around the outermost ink fits.
    // Mask position (i, j) therefore lies at x + i - 1, y + j - 1 in the picture.
    CPic mask(w + 2, h + 2);
    const SRGBA on = Rgb(255, 255, 255);
    for (size_t i = 0; i < text.size(); ++i) {
        const SGlyph& g = font.shapes.glyphs[(unsigned char)text[i]];
        // Undefined and painted glyphs leave a gap of one letter. A space works like this as well,
        // whether it is undefined or has no ink.
        if (!g.defined || !g.mono) continue;
        for (int gy = 0; gy < 8; ++gy)
            for (int gx = 1; gx < 8; ++gx)
                if (g.ink[gy][gx]) mask.Fill(1 + ((int)i * 6 + gx - 1) * scale, 1 + gy * scale, scale, scale, on);
    }
    // Ink height: rows 0-6 carry the caps, so the gradient spans those.
    int inkH = 7 * scale;
    auto inked = [&](int i, int j) { return mask.Get(i, j).a != 0; };
    // Shadow, outline and fill each go over the whole text before the next begins. Done letter by
    // letter, the shadow of one letter would fall on the letter next to it.
    for (int pass = 0; pass < 3; ++pass) {
        for (int j = 0; j < h + 2; ++j)
            for (int i = 0; i < w + 2; ++i) {
                int px = x + i - 1, py = y + j - 1;
                if (pass == 0 && shadow > 0) {
                    if (inked(i, j)) pic.Blend(px + shadow, py + shadow, Rgb(0, 0, 0, 160));
                } else if (pass == 1) {
                    if (inked(i, j)) continue;
                    bool edge = inked(i - 1, j) || inked(i + 1, j) || inked(i, j - 1) || inked(i, j + 1) ||
                                inked(i - 1, j - 1) || inked(i + 1, j + 1) || inked(i + 1, j - 1) ||
                                inked(i - 1, j + 1);
                    if (edge) pic.Set(px, py, outline);
                } else if (pass == 2 && inked(i, j)) {
                    // At scale 2 inkH is 14: the first ink row, j = 1, gives t = 0, and the last
                    // row of the caps, j = 14, gives 13 * 256 / 13 = 256. Strokes below the caps
                    // get more than 256, which Mix cuts back to the bottom colour.
                    int t = ((j - 1) * 256) / std::max(inkH - 1, 1);
                    SRGBA c = Mix(top, bottom, t);
                    // A light line along the top of every stroke gives the letters some depth.
                    if (!inked(i, j - 1)) c = Mix(c, Rgb(255, 255, 255), 110);
                    pic.Set(px, py, c);
                }
            }
    }
}

// ---------------------------------------------------------------------------------
// Sprite sets

struct STypeName {
    const char* name;
    int id;
};
// Names that the TYPE column of an .attr file may use instead of a number. The id goes into the
// .dat file, so changing one changes the data of every sprite of that type. Types not listed can
// still be given by number.
const STypeName kTypes[] = {
    {"NOTHING", 0},        {"SOFTSOLID", 3},      {"DUST", 6},          {"LIFT", 7},
    {"TELEPORTER", 8},     {"FIREPOWER", 11},     {"CONVEYOR", 13},     {"LETTER", 14},
    {"BOX", 15},           {"PICKUP", 17},        {"POWERBOOTS", 19},   {"COKE", 20},
    {"DYNAMITE", 23},      {"FLAMETHROW", 24},    {"KEY", 25},          {"DOOR", 26},
    {"DOORACTIVATOR", 27}, {"FAN", 28},           {"ACCESSCARD", 29},   {"EXIT", 31},
    {"HEROSTART", 32},     {"ACME", 35},          {"BALLOON", 36},      {"SPIKE", 37},
    {"CRAWLERMONSTER", 38}, {"BANANA", 39},       {"CAMERA", 40},       {"SOFTBLOCK", 41},
    {"TESTBLOCK", 42},     {"SPIKEBALL", 43},     {"ROBOT", 44},        {"LASTONE", 45},
};

// The position in this list is the bit number in extras[4]: "solid,falls" sets bits 0 and 2, which
// makes 5. Reordering the names changes the files written, and ReadAttributes loops over exactly
// five of them.
const char* const kFlagNames[] = {"solid", "animated", "falls", "inventory", "persistent"};

struct SSpriteAttr {
    bool defined = false;
    std::string name;
    int type = 0;
    int extras[12] = {};
};

// Filled in two steps: ReadAttributes sets the number, the base name and attr, then ReadArt fills
// the sheet and drawn. The sheet holds 16 x 8 sprites of 16 x 16 pixels, so sprite n sits at
// column n % 16, row n / 16.
struct SSpriteSet {
    // Stays -1 until a "set" line has been read; ReadAttributes refuses a file that leaves it so.
    int number = -1;
    std::string base;                 // file names base.tga and base.dat
    SSpriteAttr attr[128];
    CPic sheet{256, 128};
    // Marks sprites that have a picture. It lets the art reader reject using a sprite before it is
    // drawn and drawing one twice.
    bool drawn[128] = {};
};

// Handles two kinds of line: "set NUMBER NAME" for the whole set, and one line for each sprite.
// Both indexes are range-checked before they are used on the arrays.
void ReadAttributes(const std::string& path, SSpriteSet& set) {
    std::vector<std::string> lines = Lines(ReadText(path));
    for (size_t i = 0; i < lines.size(); ++i) {
        if (IsComment(lines[i])) continue;
        std::string where = path + ":" + std::to_string(i + 1);
        std::vector<std::string> w = Words(lines[i]);
        if (w[0] == "set") {
            if (w.size() != 3) Fail("%s: expected: set NUMBER NAME", where.c_str());
            set.number = ToInt(w[1], where.c_str());
            set.base = w[2];
            if (set.number < 0 || set.number > 255) Fail("%s: set number out of range", where.c_str());
            continue;
        }
        if (w.size() < 4) Fail("%s: expected: NUMBER NAME TYPE FLAGS [eN=V ...]", where.c_str());
        int n = ToInt(w[0], where.c_str());
        if (n < 0 || n > 127) Fail("%s: sprite number out of range", where.c_str());
        SSpriteAttr& a = set.attr[n];
        if (a.defined) Fail("%s: sprite %d described twice", where.c_str(), n);
        a.defined = true;
        a.name = w[1];
        bool found = false;
        for (const STypeName& t : kTypes)
            if (w[2] == t.name) { a.type = t.id; found = true; }
        if (!found) {
            // "-" leaves the type at 0, and a word starting with a digit is taken as the type's
            // number. Anything else was probably meant as a name and is reported.
            if (w[2] == "-") found = true;
            else if (isdigit((unsigned char)w[2][0])) { a.type = ToInt(w[2], where.c_str()); found = true; }
        }
        if (!found) Fail("%s: unknown type '%s'", where.c_str(), w[2].c_str());
        if (w[3] != "-") {
            std::string flags = w[3];
            size_t p = 0;
            // Splits the flags at commas. The test is <= so that "solid," yields an empty last
            // flag, which is then reported as unknown instead of being passed over.
            while (p <= flags.size()) {
                size_t q = flags.find(',', p);
                std::string f = flags.substr(p, q == std::string::npos ? std::string::npos : q - p);
                int bit = -1;
                for (int b = 0; b < 5; ++b)
                    if (f == kFlagNames[b]) bit = b;
                if (bit < 0) Fail("%s: unknown flag '%s'", where.c_str(), f.c_str());
                a.extras[4] |= 1 << bit;
                if (q == std::string::npos) break;
                p = q + 1;
            }
        }
        for (size_t k = 4; k < w.size(); ++k) {
            const std::string& e = w[k];
            size_t eq = e.find('=');
            // Four characters is the shortest valid form, such as "e5=1". For "e10=7" eq is 3, so
            // the index is the two characters after the 'e' and the value is everything after the
            // '='.
            if (e.size() < 4 || e[0] != 'e' || eq == std::string::npos) Fail("%s: expected eN=V, got '%s'", where.c_str(), e.c_str());
            int idx = ToInt(e.substr(1, eq - 1), where.c_str());
            if (idx < 0 || idx > 11) Fail("%s: extra index out of range", where.c_str());
            if (idx == 4) Fail("%s: extra 4 holds the flags; name them in the flags column", where.c_str());
            a.extras[idx] = ToInt(e.substr(eq + 1), where.c_str());
        }
    }
    if (set.number < 0) Fail("%s: no 'set' line", path.c_str());
}

std::string EncodeAttributes(const SSpriteSet& set) {
    std::string s = "128\n";
    char buf[256];
    for (int n = 0; n < 128; ++n) {
        const SSpriteAttr& a = set.attr[n];
        snprintf(buf, sizeof buf, "%d\n", a.type);
        s += buf;
        for (int e = 0; e < 12; ++e) {
            snprintf(buf, sizeof buf, e < 11 ? "%d," : "%d\n", a.extras[e]);
            s += buf;
        }
        s += "0\n";
    }
    return s;
}

// ----- art: pictures made of sprites, and operations on them

struct SArtPic {
    // A picture being made, covering w x h sprites. sprites has w * h sheet numbers and pic is w *
    // 16 by h * 16 pixels; ReadArt checks the count before StorePic relies on it.
    int w = 1, h = 1;              // in sprites
    std::vector<int> sprites;      // row by row
    CPic pic;
};

// Puts sprites from the sheet together into one picture, row by row. The list must hold w * h
// numbers, which the callers check. Only sprites drawn earlier can be used, so the order of the
// lines in an art file matters.
CPic ComposeSprites(const SSpriteSet& set, int w, int h, const std::vector<int>& sprites, const std::string& where) {
    CPic p(w * 16, h * 16);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            int n = sprites[(size_t)(j * w + i)];
            if (n < 0 || n > 127) Fail("%s: sprite %d out of range", where.c_str(), n);
            if (!set.drawn[n]) Fail("%s: sprite %d is used before it is drawn", where.c_str(), n);
            p.Blit(set.sheet, (n % 16) * 16, (n / 16) * 16, 16, 16, i * 16, j * 16, false);
        }
    return p;
}

CPic Mirror(const CPic& src) {
    CPic p(src.W(), src.H());
    for (int y = 0; y < src.H(); ++y)
        for (int x = 0; x < src.W(); ++x) p.Set(src.W() - 1 - x, y, src.Get(x, y));
    return p;
}

CPic FlipV(const CPic& src) {
    CPic p(src.W(), src.H());
    for (int y = 0; y < src.H(); ++y)
        for (int x = 0; x < src.W(); ++x) p.Set(x, src.H() - 1 - y, src.Get(x, y));
    return p;
}

// Positive values move the picture right and down. Each target pixel looks up where it came from;
// without wrap, places outside the source come back see-through, so the freed strip is empty.
CPic Shift(const CPic& src, int dx, int dy, bool wrap) {
    CPic p(src.W(), src.H());
    for (int y = 0; y < src.H(); ++y)
        for (int x = 0; x < src.W(); ++x) {
            int sx = x - dx, sy = y - dy;
            if (wrap) {
                // % keeps the sign of the left side, so adding the width and taking the remainder
                // again is needed: -1 in a width of 16 becomes 15.
                sx = ((sx % src.W()) + src.W()) % src.W();
                sy = ((sy % src.H()) + src.H()) % src.H();
            }
            p.Set(x, y, src.Get(sx, sy));
        }
    return p;
}

// Turns a quarter clockwise; only for square pictures.
CPic Rotate(const CPic& src) {
    // The top row becomes the right column: pixel (0, 0) of a 16 x 16 picture goes to (15, 0).
    CPic p(src.H(), src.W());
    for (int y = 0; y < src.H(); ++y)
        for (int x = 0; x < src.W(); ++x) p.Set(src.H() - 1 - y, x, src.Get(x, y));
    return p;
}

// Rows must match the size exactly, so a stray space at the end of a row is an error, not a pixel.
// Each character goes through Pal, which rejects those without a colour.
CPic ParseGrid(const std::vector<std::string>& rows, int w, int h, const std::string& where) {
    CPic p(w, h);
    if ((int)rows.size() != h) Fail("%s: expected %d rows of art, got %zu", where.c_str(), h, rows.size());
    for (int y = 0; y < h; ++y) {
        if ((int)rows[(size_t)y].size() != w)
            Fail("%s: art row %d is %zu wide, expected %d", where.c_str(), y + 1, rows[(size_t)y].size(), w);
        for (int x = 0; x < w; ++x) p.Set(x, y, Pal(rows[(size_t)y][(size_t)x]));
    }
    return p;
}

// Procedural pictures for the art files ("gen NAME args").
CPic Generate(const std::string& name, const std::vector<std::string>& args, int w, int h, const std::string& where);

// Changes pic in place by one operation from an art line; op[0] is its name and ReadArt makes sure
// it is there. w and h are in sprites, not pixels, because "over" and "under" name whole sprites.
void ApplyOp(CPic& pic, const std::vector<std::string>& op, const SSpriteSet& set, int w, int h, const std::string& where) {
    const std::string& o = op[0];
    auto arg = [&](size_t k) {
        if (k >= op.size()) Fail("%s: '%s' needs more arguments", where.c_str(), o.c_str());
        return op[k];
    };
    if (o == "mirror") pic = Mirror(pic);
    else if (o == "flip") pic = FlipV(pic);
    else if (o == "rotate") {
        if (pic.W() != pic.H()) Fail("%s: only square pictures rotate", where.c_str());
        pic = Rotate(pic);
    } else if (o == "shift" || o == "wrap") {
        pic = Shift(pic, ToInt(arg(1), where.c_str()), ToInt(arg(2), where.c_str()), o == "wrap");
    } else if (o == "recolor") {
        // Maps the exact colour, alpha included, to its replacement. Each pixel is looked up just
        // once, so "rb br" swaps the two colours instead of turning both into one.
        std::map<uint32_t, SRGBA> m;
        for (size_t k = 1; k < op.size(); ++k) {
            if (op[k].size() != 2) Fail("%s: recolor takes pairs like 'rb'", where.c_str());
            SRGBA from = Pal(op[k][0]), to = Pal(op[k][1]);
            m[(uint32_t)from.r << 24 | (uint32_t)from.g << 16 | (uint32_t)from.b << 8 | from.a] = to;
        }
        for (int y = 0; y < pic.H(); ++y)
            for (int x = 0; x < pic.W(); ++x) {
                SRGBA c = pic.Get(x, y);
                auto it = m.find((uint32_t)c.r << 24 | (uint32_t)c.g << 16 | (uint32_t)c.b << 8 | c.a);
                if (it != m.end()) pic.Set(x, y, it->second);
            }
    } else if (o == "over" || o == "under") {
        std::vector<int> src;
        for (size_t k = 1; k < op.size(); ++k) src.push_back(ToInt(op[k], where.c_str()));
        // The other picture must have the same shape as this one, so a 2 x 2 picture needs four
        // sprite numbers.
        if ((int)src.size() != w * h) Fail("%s: '%s' needs %d sprites", where.c_str(), o.c_str(), w * h);
        CPic other = ComposeSprites(set, w, h, src, where);
        if (o == "over") pic.Blit(other, 0, 0, other.W(), other.H(), 0, 0);
        else {
            // For "under" the roles are swapped: the named sprites are the base and the current
            // picture is laid on top of them.
            other.Blit(pic, 0, 0, pic.W(), pic.H(), 0, 0);
            pic = other;
        }
    } else if (o == "clear" || o == "keep") {
        int x0 = ToInt(arg(1), where.c_str()), y0 = ToInt(arg(2), where.c_str());
        int x1 = x0 + ToInt(arg(3), where.c_str()), y1 = y0 + ToInt(arg(4), where.c_str());
        for (int y = 0; y < pic.H(); ++y)
            for (int x = 0; x < pic.W(); ++x) {
                bool in = x >= x0 && x < x1 && y >= y0 && y < y1;
                // One test serves both: "clear" wipes the pixels inside the rectangle, "keep"
                // wipes those outside it. The arguments are x, y, width and height, and x1 and y1
                // lie just outside.
                if (in == (o == "clear")) pic.Set(x, y, SRGBA());
            }
    } else if (o == "border") {
        SRGBA c = Pal(arg(1)[0]);
        pic.Frame(0, 0, pic.W(), pic.H(), c);
    } else if (o == "bevel") {
        // light top and left edge, dark bottom and right edge
        SRGBA l = Pal(arg(1)[0]), d = Pal(arg(2)[0]);
        // The dark lines come last, so they win the two corners shared with a light edge, top
        // right and bottom left.
        pic.Fill(0, 0, pic.W(), 1, l);
        pic.Fill(0, 0, 1, pic.H(), l);
        pic.Fill(0, pic.H() - 1, pic.W(), 1, d);
        pic.Fill(pic.W() - 1, 0, 1, pic.H(), d);
    } else if (o == "hscale") {
        // squeeze (or stretch) across around the centre line: a turning coin
        int num = ToInt(arg(1), where.c_str()), den = ToInt(arg(2), where.c_str());
        if (num <= 0 || den <= 0) Fail("%s: hscale takes two positive numbers", where.c_str());
        CPic out(pic.W(), pic.H());
        for (int y = 0; y < pic.H(); ++y)
            for (int x = 0; x < pic.W(); ++x) {
                // Working in doubled units puts the centre between two pixels of an even width.
                // Half size (1 2) at width 16: x = 11 gives d2 = 7, s2 = 14, sx = 14 + 15 = 29 and
                // so source column 14; x = 12 gives 33 and column 16, which is outside, so that
                // pixel stays empty.
                int d2 = 2 * x + 1 - pic.W();                 // doubled distance from the centre
                int s2 = d2 * den;                             // scaled, still doubled, times num
                // Rounds down for negative values too. Plain division rounds towards zero and
                // would treat the left half differently from the right.
                int sx2 = s2 >= 0 ? s2 / num : -((-s2 + num - 1) / num);
                int sx = sx2 + pic.W() - 1;                    // back to doubled position
                // Negative positions need their own case, because -1 / 2 is 0 in C++ and would
                // repeat column 0 beyond the edge.
                sx = sx >= 0 ? sx / 2 : -1;
                if (sx >= 0 && sx < pic.W()) out.Set(x, y, pic.Get(sx, y));
            }
        pic = out;
    } else if (o == "darken") {
        int pct = ToInt(arg(1), where.c_str());
        for (int y = 0; y < pic.H(); ++y)
            for (int x = 0; x < pic.W(); ++x) pic.Set(x, y, Scale(pic.Get(x, y), pct, 100));
    } else {
        Fail("%s: unknown operation '%s'", where.c_str(), o.c_str());
    }
}

// Cuts the picture into 16 x 16 pieces and puts each on the sheet at its own number, so the
// sprites of one picture need not lie side by side. It copies without blending, which keeps
// see-through pixels as they are.
void StorePic(SSpriteSet& set, const SArtPic& a, const std::string& where) {
    for (int j = 0; j < a.h; ++j)
        for (int i = 0; i < a.w; ++i) {
            int n = a.sprites[(size_t)(j * a.w + i)];
            if (n < 0 || n > 127) Fail("%s: sprite %d out of range", where.c_str(), n);
            if (set.drawn[n]) Fail("%s: sprite %d drawn twice", where.c_str(), n);
            set.sheet.Fill((n % 16) * 16, (n / 16) * 16, 16, 16, SRGBA());
            set.sheet.Blit(a.pic, i * 16, j * 16, 16, 16, (n % 16) * 16, (n / 16) * 16, false);
            set.drawn[n] = true;
        }
}

// Art file: "pic WxH N..." followed by the grid, or "pic WxH N... = SOURCE | op | op".
void ReadArt(const std::string& path, SSpriteSet& set) {
    std::vector<std::string> lines = Lines(ReadText(path));
    std::vector<int> scratch;
    size_t i = 0;
    while (i < lines.size()) {
        if (IsComment(lines[i])) { ++i; continue; }
        std::string where = path + ":" + std::to_string(i + 1);
        g_sContext = where;   // generators fail without knowing the line
        // i now points past the header line, which is where the grid rows start if the picture has
        // any.
        std::string line = lines[i++];
        if (line.compare(0, 8, "scratch ") == 0) {
            // Working pieces: usable as sources, wiped when the file is done.
            for (const std::string& t : Words(line.substr(8))) scratch.push_back(ToInt(t, where.c_str()));
            continue;
        }
        // Cuts off a trailing note. The space before the '#' is required. Grid rows are read
        // further down and do not pass through here.
        size_t hashPos = line.find(" #");
        if (hashPos != std::string::npos) line = line.substr(0, hashPos);
        std::string lhs = line, rhs;
        size_t eq = line.find('=');
        if (eq != std::string::npos) { lhs = line.substr(0, eq); rhs = line.substr(eq + 1); }
        std::vector<std::string> w = Words(lhs);
        if (w.size() < 3 || w[0] != "pic") Fail("%s: expected: pic WxH SPRITES...", where.c_str());
        SArtPic a;
        if (sscanf(w[1].c_str(), "%dx%d", &a.w, &a.h) != 2 || a.w < 1 || a.h < 1 || a.w > 8 || a.h > 8)
            Fail("%s: bad size '%s'", where.c_str(), w[1].c_str());
        for (size_t k = 2; k < w.size(); ++k) a.sprites.push_back(ToInt(w[k], where.c_str()));
        if ((int)a.sprites.size() != a.w * a.h) Fail("%s: %s needs %d sprite numbers", where.c_str(), w[1].c_str(), a.w * a.h);
        if (eq == std::string::npos) {
            // The next h * 16 lines are taken exactly as they stand, so no blank or comment line
            // may come between them. If the file ends too early, ParseGrid reports the missing
            // rows.
            std::vector<std::string> rows;
            while (i < lines.size() && (int)rows.size() < a.h * 16) rows.push_back(lines[i++]);
            a.pic = ParseGrid(rows, a.w * 16, a.h * 16, where);
        } else {
            // The right side split at '|'. The first stage is the source, either sprite numbers or
            // a generator; the rest are operations applied from left to right, as in "12 | mirror
            // | darken 80".
            std::vector<std::vector<std::string>> stages;
            size_t p = 0;
            while (p <= rhs.size()) {
                size_t bar = rhs.find('|', p);
                stages.push_back(Words(rhs.substr(p, bar == std::string::npos ? std::string::npos : bar - p)));
                if (bar == std::string::npos) break;
                p = bar + 1;
            }
            const std::vector<std::string>& first = stages[0];
            if (first.empty()) Fail("%s: nothing after '='", where.c_str());
            if (first[0] == "gen") {
                if (first.size() < 2) Fail("%s: gen needs a name", where.c_str());
                a.pic = Generate(first[1], std::vector<std::string>(first.begin() + 2, first.end()), a.w * 16, a.h * 16, where);
            } else {
                std::vector<int> src;
                for (const std::string& s : first) src.push_back(ToInt(s, where.c_str()));
                if ((int)src.size() != a.w * a.h) Fail("%s: source needs %d sprites", where.c_str(), a.w * a.h);
                a.pic = ComposeSprites(set, a.w, a.h, src, where);
            }
            for (size_t k = 1; k < stages.size(); ++k) {
                if (stages[k].empty()) Fail("%s: empty operation", where.c_str());
                ApplyOp(a.pic, stages[k], set, a.w, a.h, where);
            }
        }
        // Stored only after all operations, so a picture can't use its own sprites as a source,
        // while the lines below it can.
        StorePic(set, a, where);
    }
    g_sContext.clear();
    // The wiping waits until the whole file is read, because any line may still use a scratch
    // sprite. Such a sprite must have no attributes: it would end up in the .dat file without a
    // picture.
    for (int n : scratch) {
        if (n < 0 || n > 127) Fail("%s: scratch sprite %d out of range", path.c_str(), n);
        if (set.attr[n].defined) Fail("%s: scratch sprite %d has attributes", path.c_str(), n);
        set.sheet.Fill((n % 16) * 16, (n / 16) * 16, 16, 16, SRGBA());
        set.drawn[n] = false;
    }
}

std::vector<SSpriteSet> LoadSpriteSets() {
    std::string dir = g_sAssets + "/sprites";
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    if (!d) Fail("cannot read %s", dir.c_str());
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        // The length test leaves out a file named just ".attr", which would have an empty base
        // name.
        if (n.size() > 5 && n.compare(n.size() - 5, 5, ".attr") == 0) names.push_back(n.substr(0, n.size() - 5));
    }
    closedir(d);
    // A directory is listed in no fixed order. Sorting means that the same error comes up first on
    // every machine.
    std::sort(names.begin(), names.end());
    std::vector<SSpriteSet> sets(names.size());
    for (size_t k = 0; k < names.size(); ++k) {
        // The attributes have to be read before the art, since ReadArt checks at its end that no
        // scratch sprite has any.
        ReadAttributes(dir + "/" + names[k] + ".attr", sets[k]);
        ReadArt(dir + "/" + names[k] + ".art", sets[k]);
        // Every described sprite needs a picture, except sprite 0, which may be left without one.
        for (int n = 0; n < 128; ++n)
            if (sets[k].attr[n].defined && !sets[k].drawn[n] && n != 0)
                Fail("%s/%s.attr: sprite %d (%s) has attributes but no picture", dir.c_str(), names[k].c_str(), n,
                     sets[k].attr[n].name.c_str());
    }
    // The order by number carries over to the order of the output files. Equal numbers end up next
    // to each other, so the loop below only has to compare neighbours.
    std::sort(sets.begin(), sets.end(), [](const SSpriteSet& a, const SSpriteSet& b) { return a.number < b.number; });
    for (size_t k = 1; k < sets.size(); ++k)
        if (sets[k].number == sets[k - 1].number) Fail("two sprite sets with number %d", sets[k].number);
    return sets;
}

// Returns a reference into sets, which holds only as long as that vector is left unchanged.
const SSpriteSet& FindSet(const std::vector<SSpriteSet>& sets, int number) {
    for (const SSpriteSet& s : sets)
        if (s.number == number) return s;
    Fail("sprite set %d is missing", number);
}

// ---------------------------------------------------------------------------------
// Generators (sprites)

int ArgInt(const std::vector<std::string>& a, size_t k, int def, const std::string& where) {
    // Missing arguments take the default. They go by position, so to give the third one the first
    // two must be written out as well.
    return k < a.size() ? ToInt(a[k], where.c_str()) : def;
}
char ArgCol(const std::vector<std::string>& a, size_t k, char def) { return k < a.size() && !a[k].empty() ? a[k][0] : def; }

// Stones: each pixel belongs to the nearest of a few seed points (wrapping, so the tile
// repeats seamlessly); borders between stones are dark, the upper rim of each stone light.
CPic GenStones(int w, int h, char base, char light, char dark, int count, uint32_t seed) {
    // The same seed, size and count always give the same stones: first all the seed points are
    // drawn, then the speckles, from one random source.
    CRandom rnd(seed);
    std::vector<int> px, py;
    for (int k = 0; k < count; ++k) {
        px.push_back(rnd.Range(w));
        py.push_back(rnd.Range(h));
    }
    // Finds the nearest seed point. x and y may lie one step outside the tile, which the neighbour
    // tests below make use of.
    auto owner = [&](int x, int y) {
        x = (x + w) % w;
        y = (y + h) % h;
        int best = 0, bestD = 1 << 30;
        for (int k = 0; k < count; ++k) {
            int dx = std::abs(x - px[(size_t)k]), dy = std::abs(y - py[(size_t)k]);
            // Takes the shorter way round the tile: in a width of 16, columns 1 and 15 are 14
            // apart directly but 2 across the edge. This is what makes the stones continue over
            // the seam.
            dx = std::min(dx, w - dx);
            dy = std::min(dy, h - dy);
            int d = dx * dx + dy * dy;
            // Strictly less, so where two points are equally near the first one wins and the
            // border is always in the same place.
            if (d < bestD) { bestD = d; best = k; }
        }
        return best;
    };
    CPic p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int o = owner(x, y);
            char c = base;
            // A pixel is dark if the stone ends to its right or below, light if it ends above or
            // to the left. Dark is tested first, so borders stay closed where both apply.
            if (owner(x + 1, y) != o || owner(x, y + 1) != o) c = dark;
            else if (owner(x, y - 1) != o || owner(x - 1, y) != o) c = light;
            else if (rnd.Range(9) == 0) c = rnd.Range(2) ? light : dark;
            p.Set(x, y, Pal(c));
        }
    return p;
}

CPic GenBricks(int w, int h, char mortar, char brick, char light, char dark, int bw, int bh) {
    CPic p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Every cell of bw x bh pixels includes its mortar, in the last row and the last
            // column. With a height of 4 the rows are light, brick, dark, mortar. bw and bh must
            // be at least 1, as they are divided by.
            int row = y / bh, yy = y % bh;
            // Every second row is moved by half a brick: with bw 8, x = 0 in row 1 counts as
            // column 4.
            int xx = (x + (row % 2) * (bw / 2)) % bw;
            char c = brick;
            if (yy == bh - 1 || xx == bw - 1) c = mortar;
            else if (yy == 0 || xx == 0) c = light;
            else if (yy == bh - 2) c = dark;
            p.Set(x, y, Pal(c));
        }
    return p;
}

// A bevelled plate with rivets in the corners.
CPic GenPlate(int w, int h, char base, char light, char dark, char rivet) {
    CPic p(w, h);
    p.Fill(0, 0, w, h, Pal(base));
    p.Fill(0, 0, w, 1, Pal(light));
    p.Fill(0, 0, 1, h, Pal(light));
    p.Fill(0, h - 1, w, 1, Pal(dark));
    p.Fill(w - 1, 0, 1, h, Pal(dark));
    // '-' means no rivets. Each rivet is one pixel with a dark one at its lower right as a shadow.
    if (rivet != '-') {
        const int pts[4][2] = {{2, 2}, {w - 3, 2}, {2, h - 3}, {w - 3, h - 3}};
        for (const auto& q : pts) {
            p.Set(q[0], q[1], Pal(rivet));
            p.Set(q[0] + 1, q[1] + 1, Pal(dark));
        }
    }
    return p;
}

// Random speckle from a list of colours.
CPic GenNoise(int w, int h, const std::string& colours, uint32_t seed) {
    // A colour that stands twice in the list comes up twice as often, so "GGg" gives about two
    // thirds G.
    CRandom rnd(seed);
    CPic p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.Set(x, y, Pal(colours[(size_t)rnd.Range((int)colours.size())]));
    return p;
}

// Diagonal warning stripes.
CPic GenStripes(int w, int h, char a, char b, int width) {
    // x + y is constant along a diagonal. With width 4 the sums 0 to 3 get a and 4 to 7 get b, so
    // the pattern repeats every 8 pixels and fits a 16-pixel tile without a seam.
    CPic p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.Set(x, y, Pal(((x + y) / width) % 2 ? b : a));
    return p;
}

// Flowing streaks that fall down the tile: each column has its own dash pattern.
CPic GenStreaks(int w, int h, const std::string& colours, uint32_t seed, int alpha) {
    CRandom rnd(seed);
    CPic p(w, h);
    for (int x = 0; x < w; ++x) {
        // Each column gets one streak of 3 to 8 pixels and a random starting row. Both are drawn
        // before the column is painted, so the number of draws does not depend on the height.
        int len = 3 + rnd.Range(6), off = rnd.Range(h);
        for (int y = 0; y < h; ++y) {
            // Rows below the start of the streak, wrapping from the bottom edge to the top.
            int k = ((y - off) % h + h) % h;
            // The lowest pixel of a streak gets the first colour and the ones above run up the
            // list until its last colour. Five pixels and three colours give 2, 2, 2, 1, 0 from
            // top to bottom. The rest of the column has the first colour too, but with the given
            // alpha.
            char c = colours[k < len ? (size_t)std::min((int)colours.size() - 1, len - 1 - k) : 0];
            SRGBA col = Pal(c);
            col.a = (uint8_t)alpha;
            if (k < len) col.a = 255;
            p.Set(x, y, col);
        }
    }
    return p;
}

// Rolling surface of water or lava: a wavy top line with a bright crest, a body of
// bands below.  The wave period is 16 so shifted copies loop.
CPic GenWaves(int w, int h, char crest, char top, char body, char deep, int level) {
    static const int kWave[16] = {0, 0, 1, 1, 2, 2, 2, 1, 1, 0, 0, -1, -1, -1, -1, 0};
    CPic p(w, h);
    for (int x = 0; x < w; ++x) {
        // The surface row of this column; everything above it stays see-through. With level 4 and
        // no wave, row 4 is the crest, 5 and 6 are top, 7 to 11 body and the rest deep.
        int surf = level + kWave[x % 16];
        for (int y = 0; y < h; ++y) {
            if (y < surf) continue;
            char c = y == surf ? crest : y < surf + 3 ? top : y < surf + 8 ? body : deep;
            // Scattered glints in the body, placed by a fixed rule instead of a random source, so
            // waves need no seed.
            if (y > surf + 2 && ((x + y * 3) % 11 == 0)) c = top;
            p.Set(x, y, Pal(c));
        }
    }
    return p;
}

// A flame licking upwards; frame picks one of four shapes.
CPic GenFlame(int fw, int fh, int frame, char outer, char mid, char inner, uint32_t seed) {
    // The frame number goes into the seed, so each frame flickers differently but comes out the
    // same in every build.
    CRandom rnd(seed + (uint32_t)frame * 7919u);
    int w = fw, h = fh;
    CPic p(w, h);
    int cx = w / 2;
    for (int y = 0; y < h; ++y) {
        // width grows towards the bottom, with a flicker per row
        int half = (y * (w / 2)) / std::max(h - 1, 1) + rnd.Range(2) - (frame % 2);
        int sway = ((y + frame) % 4 < 2) ? 0 : (frame % 3) - 1;
        // Covers 2 * half columns around the centre. Near the top half can be 0 or less, and then
        // the row stays empty.
        for (int x = cx - half + sway; x <= cx + half + sway - 1; ++x) {
            // Distance to the nearer side of the row, so the colours go from outer at the edge
            // through mid to inner.
            int edge = std::min(x - (cx - half + sway), (cx + half + sway - 1) - x);
            char c = edge == 0 ? outer : edge == 1 ? mid : inner;
            if (y < 2) c = outer;
            p.Set(x, y, Pal(c));
        }
    }
    return p;
}

// A horizontal jet of fire flowing right; "tip" makes it taper to a point.
CPic GenJet(int w, int h, int frame, bool tip, uint32_t seed) {
    CRandom rnd(seed + (uint32_t)frame * 104729u);
    CPic p(w, h);
    const char ramp[5] = {'r', 'R', 'O', 'Y', 'L'};
    int cy2 = h;   // centre line, doubled
    for (int x = 0; x < w; ++x) {
        // Half the height of the jet in this column, 5 give or take a ripple. The ripples depend
        // on the frame, so they move along the jet from one frame to the next.
        int half = 5 + ((x + frame * 3) % 5 == 0 ? 1 : 0) - (x % 7 == frame % 7 ? 1 : 0);
        // The tip narrows in a straight line: at width 16 from 5 in the first column to 0 in the
        // last, with an extra pixel now and then to roughen it.
        if (tip) half = std::max(0, (5 * (w - 1 - x)) / std::max(w - 1, 1) + (rnd.Range(3) == 0 ? 1 : 0));
        for (int y = 0; y < h; ++y) {
            // Doubled so that the centre lies between two rows: at height 16 both row 7 and row 8
            // have distance 0.
            int d = std::abs(2 * y + 1 - cy2) / 2;   // distance from the centre line
            if (d > half) continue;
            // From 4, the brightest, in the middle down to 0 at the edge, with a random step
            // darker. The clamp is needed because that step can take an edge pixel to -1.
            int k = std::clamp(4 - (d * 5) / std::max(half + 1, 1) - rnd.Range(2), 0, 4);
            p.Set(x, y, Pal(ramp[k]));
        }
    }
    return p;
}

// Whole-number root, rounded down: 15 gives 3. It counts up from 0, which is quick enough for the
// small values here and gives the same result on every machine.
int ISqrt(int v) {
    int r = 0;
    while ((r + 1) * (r + 1) <= v) ++r;
    return r;
}

// Explosion frames 0-4: a white flash that swells into a fireball and breaks up.
CPic GenExplosion(int w, int h, int frame, uint32_t seed) {
    // frame indexes three tables of five entries, so it must be 0 to 4; Generate clamps it before
    // calling.
    static const int kRadius[5] = {4, 6, 7, 7, 7};
    static const char kRamp[5][4] = {
        {'w', 'L', 'Y', 'O'}, {'L', 'Y', 'O', 'R'}, {'Y', 'O', 'R', 'r'}, {'O', 'R', 'r', 'm'}, {'r', 'm', 'd', 'D'}};
    static const int kHoles[5] = {0, 0, 3, 6, 10};   // chance in 16 of a gap
    CRandom rnd(seed + (uint32_t)frame * 31337u);
    CPic p(w, h);
    int r = kRadius[frame];
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int dx = 2 * x + 1 - w, dy = 2 * y + 1 - h;
            // The distance from the centre with 0 or 1 added at random, which frays the outline
            // and the borders between the colours.
            int d = ISqrt(dx * dx + dy * dy) / 2 + rnd.Range(2);
            if (d > r) continue;
            // Gaps open more often in later frames, but only outside the inner third of the
            // radius, so the middle holds together.
            if (rnd.Range(16) < kHoles[frame] && d > r / 3) continue;
            int band = std::clamp((d * 4) / (r + 1), 0, 3);
            p.Set(x, y, Pal(kRamp[frame][band]));
        }
    return p;
}

// Dust frames 0-3: a puff at floor level that grows and thins out.
CPic GenPuff(int w, int h, int frame, uint32_t seed) {
    CRandom rnd(seed + (uint32_t)frame * 7777u);
    CPic p(w, h);
    const char cols[4] = {'w', 'W', 'g', 'G'};
    // The radius grows by 2 per frame, from 2 to 8. frame has to be 0 to 3, which Generate sees
    // to.
    int r = 2 + frame * 2;
    int thin = frame * 3;   // chance in 16 of a gap
    // Three overlapping puffs side by side, the middle one higher. They move apart as the frame
    // grows.
    for (int lobe = -1; lobe <= 1; ++lobe) {
        int cx = w / 2 + lobe * (2 + frame), cy = h - 3 - (lobe == 0 ? frame / 2 + 1 : 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int dx = x - cx, dy = y - cy;
                // Counting dy twice flattens the disc: with radius 4 it reaches 4 pixels sideways
                // but only 2 up and down.
                if (dx * dx + dy * dy * 2 > r * r) continue;
                if (rnd.Range(16) < thin) continue;
                p.Set(x, y, Pal(dy < 0 && frame < 2 ? cols[frame] : cols[std::min(frame + 1, 3)]));
            }
    }
    return p;
}

// Swirling portal inside an arched doorway; rings travel inwards as the frame grows.
CPic GenPortal(int w, int h, int frame) {
    CPic p(w, h);
    const char ramp[6] = {'v', 'P', 'V', 'w', 'C', 'c'};
    // frame of metal around the opening
    p.Fill(0, 0, w, h, Pal('d'));
    p.Fill(0, 0, w, 1, Pal('g'));
    p.Fill(0, 0, 1, h, Pal('g'));
    p.Fill(0, h - 1, w, 1, Pal('k'));
    p.Fill(w - 1, 0, 1, h, Pal('k'));
    int cx2 = w, top = 4, bottom = h - 3, rx = w / 2 - 5;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < w; ++x) {
            int dx2 = 2 * x + 1 - cx2;
            // arch: a half circle on top of straight sides
            int archY = top + rx;
            // The straight part of the doorway, in doubled units. Rows above archY replace this
            // with a test against a circle of the same radius, so the two parts meet without a
            // step.
            bool inside = std::abs(dx2) < 2 * rx;
            if (y < archY) {
                int dy2 = 2 * (archY - y);
                inside = dx2 * dx2 + dy2 * dy2 < 4 * rx * rx;
            }
            if (!inside) continue;
            int dy = 2 * y + 1 - (top + bottom);
            // Counting the sideways distance three times makes the rings tall ovals that suit the
            // shape of the door.
            int d = ISqrt(dx2 * dx2 * 3 + dy * dy) / 2;
            // Each ring is 3 units wide. Going up one frame gives a ring the colour its outer
            // neighbour had, so the colours travel inwards, and after six frames the cycle starts
            // again.
            int k = ((d / 3) + frame) % 6;
            p.Set(x, y, Pal(ramp[k]));
        }
    // the rim of the opening
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x) {
            bool in = p.Get(x, y) != Pal('d');
            bool nb = p.Get(x - 1, y) != Pal('d') || p.Get(x + 1, y) != Pal('d') || p.Get(x, y - 1) != Pal('d');
            if (!in && nb && p.Get(x, y) == Pal('d')) p.Set(x, y, Pal('k'));
        }
    for (int x = 3; x < w - 3; ++x) p.Set(x, h - 3, Pal('G'));
    for (int x = 3; x < w - 3; ++x) p.Set(x, h - 2, Pal('g'));
    return p;
}

// A round badge with a letter of the font on it, drawn bold.
CPic GenLetterBadge(int w, int h, char letter, char rim, char fill, char light, char ink) {
    CPic p(w, h);
    int cx2 = w, cy2 = h;   // doubled centre
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int dx = 2 * x + 1 - cx2, dy = 2 * y + 1 - cy2;
            int d = dx * dx + dy * dy;   // doubled radius squared
            // d is the square of the doubled radius, so no root is needed. On a 16 x 16 badge the
            // edge pixel at dx -15, dy -1 has 226 and is kept, as the limit is 233.
            if (d > 15 * 15 + 8) continue;
            // From the outside in: a dark outline, the rim, then the face, which is light towards
            // the upper left where dx + dy is small.
            char c = d > 13 * 13 ? 'k' : d > 11 * 11 ? rim : (dx + dy < -8 ? light : fill);
            p.Set(x, y, Pal(c));
        }
    // BuildAll sets the pointer before it loads the sprite sets. The check catches a change in
    // that order.
    if (!g_pArtFont) Fail("letter badges need the font");
    const SGlyph& g = g_pArtFont->shapes.glyphs[(unsigned char)letter];
    if (!g.defined || !g.mono) Fail("no glyph for letter badge '%c'", letter);
    int ox = (w - 8) / 2, oy = (h - 8) / 2 + 1;
    for (int gy = 0; gy < 8; ++gy)
        for (int gx = 0; gx < 8; ++gx)
            if (g.ink[gy][gx]) {
                // Each ink pixel is drawn twice, side by side, which makes the thin font strokes
                // bold.
                p.Set(ox + gx, oy + gy, Pal(ink));
                p.Set(ox + gx + 1, oy + gy, Pal(ink));
            }
    return p;
}

// Picks a generator by name and turns the words after it into its arguments. w and h are the
// picture size in pixels, and left-out arguments get the defaults given here.
CPic Generate(const std::string& name, const std::vector<std::string>& a, int w, int h, const std::string& where) {
    // The clamp keeps the frame within the generator's tables, so too high a number in an art file
    // shows the last frame.
    if (name == "explosion") return GenExplosion(w, h, std::clamp(ArgInt(a, 0, 0, where), 0, 4), (uint32_t)ArgInt(a, 1, 1, where));
    if (name == "puff") return GenPuff(w, h, std::clamp(ArgInt(a, 0, 0, where), 0, 3), (uint32_t)ArgInt(a, 1, 1, where));
    if (name == "portal") return GenPortal(w, h, ArgInt(a, 0, 0, where));
    if (name == "letter") {
        if (a.empty() || a[0].size() != 1) Fail("%s: letter needs one character", where.c_str());
        return GenLetterBadge(w, h, a[0][0], ArgCol(a, 1, 'P'), ArgCol(a, 2, 'V'), ArgCol(a, 3, 'w'), ArgCol(a, 4, 'k'));
    }
    if (name == "jet") return GenJet(w, h, ArgInt(a, 0, 0, where), ArgInt(a, 1, 0, where) != 0, (uint32_t)ArgInt(a, 2, 1, where));
    if (name == "stones")
        return GenStones(w, h, ArgCol(a, 0, 'G'), ArgCol(a, 1, 'g'), ArgCol(a, 2, 'd'), ArgInt(a, 3, 5, where),
                         (uint32_t)ArgInt(a, 4, 1, where));
    if (name == "bricks")
        return GenBricks(w, h, ArgCol(a, 0, 'd'), ArgCol(a, 1, 'r'), ArgCol(a, 2, 'R'), ArgCol(a, 3, 'm'),
                         ArgInt(a, 4, 8, where), ArgInt(a, 5, 4, where));
    if (name == "plate")
        return GenPlate(w, h, ArgCol(a, 0, 'G'), ArgCol(a, 1, 'g'), ArgCol(a, 2, 'd'), ArgCol(a, 3, '-'));
    if (name == "noise") {
        if (a.empty()) Fail("%s: noise needs colours", where.c_str());
        return GenNoise(w, h, a[0], (uint32_t)ArgInt(a, 1, 1, where));
    }
    if (name == "stripes") return GenStripes(w, h, ArgCol(a, 0, 'Y'), ArgCol(a, 1, 'k'), ArgInt(a, 2, 4, where));
    if (name == "streaks") {
        if (a.empty()) Fail("%s: streaks needs colours", where.c_str());
        return GenStreaks(w, h, a[0], (uint32_t)ArgInt(a, 1, 1, where), ArgInt(a, 2, 0, where));
    }
    if (name == "waves")
        return GenWaves(w, h, ArgCol(a, 0, 'w'), ArgCol(a, 1, 'C'), ArgCol(a, 2, 'c'), ArgCol(a, 3, 't'),
                        ArgInt(a, 4, 4, where));
    if (name == "flame") {
        // optional box: x y w h inside the picture
        int bx = ArgInt(a, 5, 0, where), by = ArgInt(a, 6, 0, where);
        // By default the box is the whole picture. The flame is drawn in a picture of its own and
        // then copied, so it is cut off at the box and can't spill over the rest.
        int bw = ArgInt(a, 7, w, where), bh = ArgInt(a, 8, h, where);
        CPic f = GenFlame(bw, bh, ArgInt(a, 0, 0, where), ArgCol(a, 1, 'r'), ArgCol(a, 2, 'O'), ArgCol(a, 3, 'Y'),
                          (uint32_t)ArgInt(a, 4, 1, where));
        CPic p(w, h);
        p.Blit(f, 0, 0, bw, bh, bx, by);
        return p;
    }
    if (name == "empty") return CPic(w, h);
    Fail("%s: unknown generator '%s'", where.c_str(), name.c_str());
}

// The fonts and sprite sets that pictures draw from. g_pArtFont points into this object, so it
// must stay where it is while sprites are being made.
struct SArt {
    SFont font, simple;
    std::vector<SSpriteSet> sets;
};

// ---------------------------------------------------------------------------------
// Pictures: scenes drawn by code, with texts, panels and sprites placed by the layout
// files in assets/pictures.

// Vertical gradient through a list of palette colours.
void Gradient(CPic& p, int x, int y, int w, int h, const std::string& stops) {
    int n = (int)stops.size();
    for (int j = 0; j < h; ++j) {
        // The position between the stops in steps of 1/256. With three stops and 101 rows, row 75
        // gives 75 * 2 * 256 / 100 = 384: halfway between the second and the third colour.
        int pos = n > 1 ? (j * (n - 1) * 256) / std::max(h - 1, 1) : 0;
        // The last row reaches the last stop exactly, which has no successor. Staying one pair
        // lower and mixing with t = 256 gives that colour without reading past the list.
        int k = std::min(pos / 256, n - 2 < 0 ? 0 : n - 2);
        SRGBA c = n > 1 ? Mix(Pal(stops[(size_t)k]), Pal(stops[(size_t)k + 1]), pos - k * 256) : Pal(stops[0]);
        p.Fill(x, y + j, w, 1, c);
    }
}

void Stars(CPic& p, int x, int y, int w, int h, int count, uint32_t seed) {
    CRandom rnd(seed);
    for (int i = 0; i < count; ++i) {
        int sx = x + rnd.Range(w), sy = y + rnd.Range(h);
        // Five in ten stars are faint and mixed with the background, three are 'W', one is 's',
        // and one is 'L' with a small glow.
        int kind = rnd.Range(10);
        SRGBA c = kind < 5 ? Mix(p.Get(sx, sy), Pal('g'), 160) : kind < 8 ? Pal('W') : kind < 9 ? Pal('s') : Pal('L');
        p.Set(sx, sy, c);
        if (kind == 9) {
            // All four glow pixels get the same colour, worked out from the background to the
            // right of the star.
            SRGBA g = Mix(p.Get(sx + 1, sy), c, 120);
            p.Set(sx + 1, sy, g);
            p.Set(sx - 1, sy, g);
            p.Set(sx, sy + 1, g);
            p.Set(sx, sy - 1, g);
        }
    }
}

// A shaded ball lit from the upper left.
void Ball(CPic& p, int cx, int cy, int r, char light, char mid, char dark) {
    for (int y = -r; y <= r; ++y)
        for (int x = -r; x <= r; ++x) {
            int d = x * x + y * y;
            if (d > r * r) continue;
            int lx = x + r / 3, ly = y + r / 3;   // distance from the lit spot
            int l = lx * lx + ly * ly;
            // Two stages that meet without an edge. With r = 30 the first ends at l = 225, where l
            // * 1024 / 900 reaches 256 and gives mid; the second starts there with t = 0 and goes
            // on towards dark.
            SRGBA c = l < (r * r) / 4 ? Mix(Pal(light), Pal(mid), (l * 1024) / std::max(r * r, 1))
                                      : Mix(Pal(mid), Pal(dark), std::min(256, ((l - (r * r) / 4) * 200) / std::max(r * r, 1)));
            p.Set(cx + x, cy + y, c);
        }
}

// A ridge line made by a smoothed random walk; everything below it is filled.
void Ridge(CPic& p, int x0, int w, int base, int amp, int step, char colour, uint32_t seed, int bottom) {
    CRandom rnd(seed);
    std::vector<int> knots;
    // One knot more than the steps that fit, because the last columns are drawn towards the knot
    // after them: w = 100 and step = 24 need knots 0 to 5. The random value is subtracted, so
    // hills rise above base, as y counts downwards.
    for (int i = 0; i <= w / step + 1; ++i) knots.push_back(base - rnd.Range(amp + 1));
    for (int x = 0; x < w; ++x) {
        int k = x / step, t = x % step;
        // A straight line between two knots: from 50 to 38 over 24 columns, column 12 lies at 50 -
        // 12 * 12 / 24 = 44.
        int top = knots[(size_t)k] + ((knots[(size_t)k + 1] - knots[(size_t)k]) * t) / step;
        for (int y = top; y < bottom; ++y) p.Set(x0 + x, y, Pal(colour));
    }
}

// Buildings with lit windows standing on the line y = base.
void Skyline(CPic& p, int x0, int w, int base, int minH, int maxH, char body, char lit, int litChance, uint32_t seed) {
    CRandom rnd(seed);
    // Starts up to 7 pixels to the left, so the first house is not always flush with the edge.
    // What lies outside the picture is dropped.
    int x = x0 - rnd.Range(8);
    while (x < x0 + w) {
        int bw = 10 + rnd.Range(18), bh = minH + rnd.Range(maxH - minH + 1);
        // Sloped or stepped roofs: a long flat roof line reads as a ledge to stand on.
        const int roof = rnd.Range(3);
        for (int i = 0; i < bw; ++i) {
            // How far each column of the roof is lowered: sloping down to the right, sloping down
            // to the left, or with the outer thirds 4 pixels lower than the middle.
            int drop = roof == 0 ? i / 2 : roof == 1 ? (bw - 1 - i) / 2 : (i < bw / 3 || i >= bw - bw / 3 ? 4 : 0);
            drop = std::min(drop, bh / 2);
            p.Fill(x + i, base - bh + drop, 1, bh - drop, Pal(body));
        }
        if (rnd.Range(3) == 0) p.Fill(x + bw / 2, base - bh - 6, 1, 6, Pal(body));   // mast
        // Window places lie on a grid of 3 x 4 pixels. A number is drawn for every place, lit or
        // not, so changing litChance changes the lights but not the buildings after them.
        for (int wy = base - bh + 3; wy < base - 2; wy += 4)
            for (int wx = x + 2; wx < x + bw - 2; wx += 3)
                if (rnd.Range(100) < litChance) p.Fill(wx, wy, 1, 2, Pal(lit));
        x += bw + rnd.Range(3);
    }
}

// Raised or sunken bevelled panel like the dialogs' boxes.
void Bevel(CPic& p, int x, int y, int w, int h, char face, char light, char dark) {
    // '-' draws only the edges and leaves what is inside. A sunken panel is the same call with
    // light and dark swapped.
    if (face != '-') p.Fill(x, y, w, h, Pal(face));
    p.Fill(x, y, w, 1, Pal(light));
    p.Fill(x, y, 1, h, Pal(light));
    p.Fill(x, y + h - 1, w, 1, Pal(dark));
    p.Fill(x + w - 1, y, 1, h, Pal(dark));
}

void Darken(CPic& p, int x, int y, int w, int h, int pct) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            if (p.Inside(i, j)) p.Set(i, j, Scale(p.Get(i, j), pct, 100));
}

// Soft glowing clouds (nebulae, smoke): many faint discs blended together.
void Clouds(CPic& p, int x, int y, int w, int h, const std::string& colours, int count, int maxR, uint32_t seed) {
    CRandom rnd(seed);
    for (int i = 0; i < count; ++i) {
        int cx = x + rnd.Range(w), cy = y + rnd.Range(h), r = 3 + rnd.Range(maxR);
        SRGBA c = Pal(colours[(size_t)rnd.Range((int)colours.size())]);
        // A single disc moves a pixel only about a sixth of the way to its colour; the soft look
        // comes from many of them overlapping.
        c.a = 40;
        for (int j = -r; j <= r; ++j)
            for (int k = -r; k <= r; ++k)
                if (k * k + j * j <= r * r) p.Blend(cx + k, cy + j, c);
    }
}


// The named scenes behind the pictures.
void DrawScene(CPic& p, const std::string& name, uint32_t seed, const std::string& where) {
    // Scenes work in fractions of the picture size, so they fit any format. They are painted from
    // back to front. Each step gets its own offset to the seed, so changing how much one step
    // draws does not disturb the others.
    int W = p.W(), H = p.H();
    if (name == "space") {
        Gradient(p, 0, 0, W, H, "knvP");
        Clouds(p, 0, 0, W, H, "PVbc", 70, 26, seed + 1);
        Stars(p, 0, 0, W, H, W * H / 90, seed);
    } else if (name == "city") {
        Gradient(p, 0, 0, W, H, "knnvPV");
        Stars(p, 0, 0, W, H * 2 / 3, W * H / 120, seed);
        Skyline(p, 0, W, H - H / 5, H / 8, H / 3, 'v', 'P', 30, seed + 2);
        Skyline(p, 0, W, H, H / 6, H / 2 - 10, 'k', 'y', 25, seed + 3);
    } else if (name == "caves") {
        Gradient(p, 0, 0, W, H, "kuhuk");
        Clouds(p, 0, 0, W, H, "hHu", 40, 20, seed);
        CRandom rnd(seed + 5);
        for (int x = 0; x < W; x += 6 + rnd.Range(10)) {   // stalactites and stalagmites
            int len = 8 + rnd.Range(H / 4), wd = 3 + rnd.Range(5);
            // The width shrinks from wd to 1 towards the tip, and the start moves right by half of
            // what was lost, so the spike stays centred.
            for (int j = 0; j < len; ++j) p.Fill(x + (j * wd) / (2 * len), j, std::max(1, wd - (j * wd) / len), 1, Pal('k'));
            int up = 6 + rnd.Range(H / 5);
            for (int j = 0; j < up; ++j) p.Fill(x + 3 + (j * wd) / (2 * up), H - 1 - j, std::max(1, wd - (j * wd) / up), 1, Pal('u'));
        }
        // Faint glow patches rather than crystals: a sharp crystal here would pass for
        // the crystal pickup.
        Clouds(p, 0, H / 4, W, H / 2, "ct", 10, 12, seed + 6);
    } else if (name == "factory") {
        Gradient(p, 0, 0, W, H, "kDdD");
        CRandom rnd(seed);
        for (int i = 0; i < 6; ++i) {   // chimneys with smoke
            int cx = rnd.Range(W), cw = 8 + rnd.Range(8), top = H / 3 + rnd.Range(H / 3);
            p.Fill(cx, top, cw, H - top, Pal('k'));
            p.Fill(cx - 1, top, cw + 2, 3, Pal('D'));
            Clouds(p, cx - 20, top - 50, 50, 50, "Gd", 8, 10, seed + (uint32_t)i);
        }
        // Lattice towers stand upright: beams across the view would pass for floors.
        for (int x = 14; x < W; x += 53) {
            p.Fill(x, 0, 2, H, Pal('D'));
            p.Fill(x + 12, 0, 2, H, Pal('D'));
            // The struts between the two posts, in sections of 12 rows: one diagonal goes right
            // while the other goes left, which forms a row of crosses.
            for (int y = 0; y < H; y += 12)
                for (int j = 0; j < 12; ++j) {
                    p.Set(x + 2 + (j * 10) / 12, y + j, Pal('D'));
                    p.Set(x + 11 - (j * 10) / 12, y + j, Pal('D'));
                }
        }
        // Sparks. Draws are named one by one: arguments have no fixed order of evaluation,
        // and the picture must not depend on the compiler. This is the order data/ was made in.
        for (int i = 0; i < 20; ++i) {
            const int sy = rnd.Range(H);
            const int sx = rnd.Range(W);
            p.Set(sx, sy, Mix(Pal('D'), Pal('O'), 140));
        }
    } else if (name == "desert") {
        Gradient(p, 0, 0, W, H * 3 / 4, "vPRoO");
        Ball(p, W / 3, H / 2, H / 6, 'L', 'Y', 'O');
        // Three ridges from far to near, each starting lower than the last, so a later one covers
        // the foot of the one before.
        Ridge(p, 0, W, H * 2 / 3, H / 8, 24, 'm', seed, H);
        Ridge(p, 0, W, H * 3 / 4 + 6, H / 10, 32, 'u', seed + 1, H);
        Ridge(p, 0, W, H - 10, H / 12, 40, 'k', seed + 2, H);
        CRandom rnd(seed + 3);
        for (int i = 0; i < 4; ++i) {   // cacti
            int cx = rnd.Range(W), base = H - 8 - rnd.Range(6), ch = 12 + rnd.Range(10);
            p.Fill(cx, base - ch, 3, ch, Pal('k'));
            p.Fill(cx - 4, base - ch / 2 - 4, 2, 6, Pal('k'));
            p.Fill(cx - 4, base - ch / 2 + 1, 5, 2, Pal('k'));
            p.Fill(cx + 5, base - ch + 4, 2, 6, Pal('k'));
            p.Fill(cx + 2, base - ch + 9, 4, 2, Pal('k'));
        }
    } else if (name == "ice") {
        Gradient(p, 0, 0, W, H, "ntbB");
        Clouds(p, 0, 0, W, H, "sCc", 50, 22, seed);
        CRandom rnd(seed + 4);
        for (int x = 0; x < W; x += 4 + rnd.Range(8)) {
            int len = 6 + rnd.Range(H / 3);
            for (int j = 0; j < len; ++j) {
                int wd = std::max(1, 4 - (j * 4) / len);
                p.Fill(x, j, wd, 1, Mix(Pal('s'), Pal('b'), (j * 256) / len));
            }
        }
        Ridge(p, 0, W, H - 12, H / 6, 20, 't', seed + 5, H);
        Stars(p, 0, H / 3, W, H / 2, 30, seed + 6);
    } else if (name == "nebula") {
        Gradient(p, 0, 0, W, H, "kvnk");
        Clouds(p, 0, 0, W, H, "PVcRb", 140, 24, seed);
        Stars(p, 0, 0, W, H, W * H / 60, seed + 1);
        Ball(p, W / 4, H * 3 / 4, H / 5, 'c', 't', 'k');
    } else if (name == "lava") {
        Gradient(p, 0, 0, W, H, "kkmrO");
        Clouds(p, 0, H / 2, W, H / 2, "ROr", 40, 20, seed);
        {
            // a jagged cave roof hanging from the top
            CRandom rnd(seed + 1);
            int x = 0;
            while (x < W) {
                int wd = 6 + rnd.Range(14), depth = 8 + rnd.Range(H / 4);
                for (int i = 0; i < wd; ++i) {
                    // The rock is deepest in the middle of the piece and half as deep at its
                    // sides: with wd 10 and depth 20, column 0 gets 20 - 9 = 11 and column 4 gets
                    // 19.
                    int d = depth - (std::abs(2 * i + 1 - wd) * depth) / (2 * wd);
                    p.Fill(x + i, 0, 1, d, Pal('k'));
                }
                // Neighbouring pieces overlap by two columns. A piece is at least 6 wide, so x
                // still moves on each time and the loop ends.
                x += wd - 2;
            }
        }
        Ridge(p, 0, W, H - 8, H / 5, 18, 'k', seed + 2, H);
        CRandom rnd(seed + 3);
        for (int i = 0; i < 40; ++i) {   // embers, drawn in a fixed order as the sparks above
            const char colour = rnd.Range(2) ? 'Y' : 'O';
            const int ey = H / 3 + rnd.Range(H / 2);
            const int ex = rnd.Range(W);
            p.Set(ex, ey, Pal(colour));
        }
    } else if (name == "core") {
        Gradient(p, 0, 0, W, H, "knk");
        for (int x = 0; x < W; x += 8) p.Fill(x, 0, 1, H, Mix(Pal('n'), Pal('t'), 120));
        for (int y = 0; y < H; y += 8) p.Fill(0, y, W, 1, Mix(Pal('n'), Pal('t'), 120));
        CRandom rnd(seed);
        for (int i = 0; i < 30; ++i) {   // circuit traces
            // Positions and lengths are multiples of 8, so the traces lie on the grid lines drawn
            // just above.
            int x = rnd.Range(W / 8) * 8, y = rnd.Range(H / 8) * 8, len = 8 * (2 + rnd.Range(6));
            // Dim and mostly upright: a bright line across reads as a ledge, a bright
            // square as something to collect.
            SRGBA trace = Mix(Pal('n'), Pal('c'), 110);
            if (rnd.Range(4) == 0) p.Fill(x, y, len / 2, 1, trace);
            else p.Fill(x, y, 1, len, trace);
            p.Set(x, y, Mix(Pal('n'), Pal('C'), 130));
        }
        int r = H / 4;
        for (int ring = r + 10; ring > 0; ring -= 2) {
            SRGBA c = Mix(Pal('t'), Pal('C'), ((r + 10 - ring) * 160) / (r + 10));
            // The outer ten pixels are faint and form a glow around the solid core.
            c.a = ring > r ? 60 : 255;
            // Draws only the ring between the two radii and not the full disc. Otherwise the faint
            // outer rings would be blended again and again over the same pixels and lose their
            // softness.
            for (int y = -ring; y <= ring; ++y)
                for (int x = -ring; x <= ring; ++x)
                    if (x * x + y * y <= ring * ring && x * x + y * y > (ring - 2) * (ring - 2)) p.Blend(W / 2 + x, H / 2 + y, c);
        }
    } else if (name == "blueprint") {
        p.Fill(0, 0, W, H, Pal('n'));
        for (int x = 0; x < W; x += 4) p.Fill(x, 0, 1, H, Mix(Pal('n'), Pal('b'), 90));
        for (int y = 0; y < H; y += 4) p.Fill(0, y, W, 1, Mix(Pal('n'), Pal('b'), 90));
        // The coarse lines come after the fine ones because they share every fourth position and
        // have to win there.
        for (int x = 0; x < W; x += 16) p.Fill(x, 0, 1, H, Mix(Pal('n'), Pal('B'), 150));
        for (int y = 0; y < H; y += 16) p.Fill(0, y, W, 1, Mix(Pal('n'), Pal('B'), 150));
    } else if (name == "metal") {
        // brushed dark metal for the game skin
        CRandom rnd(seed);
        for (int y = 0; y < H; ++y) {
            // Gives each row its own shade, with t between 60 and 132. The remainder jumps about
            // from row to row, which looks brushed instead of like a gradient.
            SRGBA base = Mix(Pal('D'), Pal('d'), 60 + ((y * 7) % 13) * 6);
            for (int x = 0; x < W; ++x) p.Set(x, y, rnd.Range(5) == 0 ? Mix(base, Pal('k'), 60) : base);
        }
    } else if (name == "black") {
        p.Fill(0, 0, W, H, Pal('K'));
    } else {
        Fail("%s: unknown scene '%s'", where.c_str(), name.c_str());
    }
}

// Splits a layout line into words, keeping "quoted text" as one word.
std::vector<std::string> LayoutWords(const std::string& line, const std::string& where) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isspace((unsigned char)line[i])) ++i;
        // '#' starts a comment only at the beginning of a word, so it can be used inside quoted
        // text or in the middle of a word.
        if (i >= line.size() || line[i] == '#') break;
        if (line[i] == '"') {
            size_t j = line.find('"', i + 1);
            if (j == std::string::npos) Fail("%s: unterminated text", where.c_str());
            // The quotes are dropped and the spaces between them kept. There is no way to write a
            // quote inside a text, and "" gives an empty word.
            out.push_back(line.substr(i + 1, j - i - 1));
            i = j + 1;
        } else {
            size_t j = i;
            while (j < line.size() && !isspace((unsigned char)line[j])) ++j;
            out.push_back(line.substr(i, j - i));
            i = j;
        }
    }
    return out;
}

// An x position: a number, or "c" for centred on the picture for a given width.
int LayoutX(const std::string& s, int picW, int itemW, const std::string& where) {
    // For a text of 10 letters, 80 pixels wide, on a picture of 320, "c" gives (320 - 80) / 2 =
    // 120.
    if (s == "c") return (picW - itemW) / 2;
    return ToInt(s, where.c_str());
}

// Carries out a layout file line by line; later commands paint over earlier ones, so a scene
// belongs near the top. The fonts and sprite sets in art have to be complete.
CPic BuildPicture(const std::string& path, const SArt& art) {
    std::vector<std::string> lines = Lines(ReadText(path));
    CPic p;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string where = path + ":" + std::to_string(i + 1);
        g_sContext = where;
        std::vector<std::string> w = LayoutWords(lines[i], where);
        if (w.empty()) continue;
        const std::string& cmd = w[0];
        // n counts the command word too, so need(3) asks for two arguments, and the message says n
        // - 1. It must come before any num or w[k] in a command, since those do not check the
        // length themselves.
        auto need = [&](size_t n) {
            if (w.size() < n) Fail("%s: '%s' needs %zu arguments", where.c_str(), cmd.c_str(), n - 1);
        };
        auto num = [&](size_t k) { return ToInt(w[k], where.c_str()); };
        if (cmd == "size") {
            need(3);
            // A second "size" line would start again with an empty picture.
            p = CPic(num(1), num(2));
            continue;
        }
        // A picture without a width has had no "size" line, and everything drawn on it would be
        // lost without a message.
        if (p.W() == 0) Fail("%s: 'size' must come first", where.c_str());
        if (cmd == "scene") {
            need(2);
            DrawScene(p, w[1], w.size() > 2 ? (uint32_t)num(2) : 1u, where);
        } else if (cmd == "text") {
            // text X Y "TEXT"
            need(4);
            DrawText(p, art.font, LayoutX(w[1], p.W(), (int)w[3].size() * 8, where), num(2), w[3]);
        } else if (cmd == "title") {
            // title X Y SCALE TOP BOTTOM "TEXT"
            need(7);
            int scale = num(3);
            DrawBigText(p, art.font, LayoutX(w[1], p.W(), BigTextWidth(w[6], scale), where), num(2), w[6], scale,
                        Pal(w[4][0]), Pal(w[5][0]), Pal('k'), scale);
        } else if (cmd == "fill") {
            need(6);
            p.Fill(num(1), num(2), num(3), num(4), Pal(w[5][0]));
        } else if (cmd == "bevel") {
            // bevel X Y W H FACE LIGHT DARK (FACE "-" keeps what is there)
            need(8);
            Bevel(p, num(1), num(2), num(3), num(4), w[5][0], w[6][0], w[7][0]);
        } else if (cmd == "ball") {
            // ball X Y R LIGHT MID DARK: a moon or planet
            need(7);
            Ball(p, num(1), num(2), num(3), w[4][0], w[5][0], w[6][0]);
        } else if (cmd == "stars") {
            // stars X Y W H COUNT SEED
            need(7);
            Stars(p, num(1), num(2), num(3), num(4), num(5), (uint32_t)num(6));
        } else if (cmd == "darken") {
            need(6);
            Darken(p, num(1), num(2), num(3), num(4), num(5));
        } else if (cmd == "sprite") {
            // sprite SET N X Y [SCALE [WxH]]: a sprite (or a block of sprites taken row by
            // row from N on the sheet) from one of our sets
            need(5);
            const SSpriteSet& set = FindSet(art.sets, num(1));
            int n = num(2), scale = w.size() > 5 ? num(5) : 1, sw = 1, sh = 1;
            // The optional block size, in sprites: "2x3" takes two columns and three rows from the
            // sheet, starting at sprite n.
            if (w.size() > 6 && sscanf(w[6].c_str(), "%dx%d", &sw, &sh) != 2) Fail("%s: bad size", where.c_str());
            if (n < 0 || n > 127) Fail("%s: sprite out of range", where.c_str());
            p.BlitScaled(set.sheet, (n % 16) * 16, (n / 16) * 16, 16 * sw, 16 * sh, num(3), num(4), scale);
        } else if (cmd == "hero") {
            // hero SET FIRST X Y SCALE: four sprites first..first+3 as a 2 x 2 picture
            need(6);
            const SSpriteSet& set = FindSet(art.sets, num(1));
            int b = num(2), scale = num(5);
            for (int k = 0; k < 4; ++k) {
                int n = b + k;
                // Sprites 0 and 1 form the upper half and 2 and 3 the lower: k = 3 goes one sprite
                // to the right and one down. Each step is 16 pixels times the scale.
                p.BlitScaled(set.sheet, (n % 16) * 16, (n / 16) * 16, 16, 16, num(3) + (k % 2) * 16 * scale,
                             num(4) + (k / 2) * 16 * scale, scale);
            }
        } else {
            Fail("%s: unknown command '%s'", where.c_str(), cmd.c_str());
        }
    }
    g_sContext.clear();
    if (p.W() == 0) Fail("%s: empty picture", path.c_str());
    return p;
}

std::vector<std::pair<std::string, CPic>> BuildPictures(const SArt& art) {
    std::string dir = g_sAssets + "/pictures";
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    if (!d) Fail("cannot read %s", dir.c_str());
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n.size() > 4 && n.compare(n.size() - 4, 4, ".txt") == 0) names.push_back(n.substr(0, n.size() - 4));
    }
    closedir(d);
    // Sorted because the order of a directory listing is not fixed, and this order decides that of
    // the files and of the contact sheet.
    std::sort(names.begin(), names.end());
    std::vector<std::pair<std::string, CPic>> out;
    for (const std::string& n : names) out.push_back({n + ".tga", BuildPicture(dir + "/" + n + ".txt", art)});
    return out;
}

// ---------------------------------------------------------------------------------
// Output


void Emit(std::vector<SOutput>& out, const std::string& name, std::vector<uint8_t> bytes) {
    SOutput o;
    o.name = name;
    o.bytes = std::move(bytes);
    out.push_back(std::move(o));
}

// The order of the steps is fixed by what each one needs: colours for the fonts, the font pointer
// for letter badges in the sprite sets, and fonts and sets for the pictures. pics receives every
// picture before encoding, for the previews and the desktop icons; the return value holds the
// finished files.
std::vector<SOutput> BuildAll(SArt& art, std::vector<std::pair<std::string, CPic>>& pics) {
    LoadPalette();
    // Both fonts start from the same base file, and the second file replaces the glyphs it defines
    // itself.
    art.font = BuildFont({"ascii.txt", "font.txt"}, STYLE_GOLD);
    art.simple = BuildFont({"ascii.txt", "simplefont.txt"}, STYLE_PLAIN);
    g_pArtFont = &art.font;
    art.sets = LoadSpriteSets();
    pics.push_back({"font.tga", art.font.pic});
    pics.push_back({"simplefont.tga", art.simple.pic});
    std::vector<SOutput> out;
    // The .dat files go out first; the sheets wait in pics and are encoded with the other pictures
    // below.
    for (const SSpriteSet& s : art.sets) {
        pics.push_back({s.base + ".tga", s.sheet});
        Emit(out, s.base + ".dat", Bytes(EncodeAttributes(s)));
    }
    for (auto& p : BuildPictures(art)) pics.push_back(p);
    for (const auto& p : pics) {
        // SDL loads the window icon as a bitmap, not through our Targa reader.
        if (p.first == "icon.tga") Emit(out, "icon.bmp", EncodeBMP(p.second));
        else Emit(out, p.first, EncodeTGA(p.second));
    }
    return out;
}

// A sprite sheet blown up for looking at: checkerboard behind see-through pixels, a
// grid between sprites and every sprite's number in its corner.
CPic PreviewSheet(const CPic& sheet, const SFont& font, int scale) {
    CPic p(sheet.W() * scale, sheet.H() * scale);
    for (int y = 0; y < p.H(); ++y)
        for (int x = 0; x < p.W(); ++x) p.Set(x, y, ((x / 4 + y / 4) % 2) ? Rgb(96, 96, 104) : Rgb(128, 128, 136));
    // Blended over the checkerboard, so see-through parts of a sprite show the squares and can't
    // be mistaken for black or grey.
    p.BlitScaled(sheet, 0, 0, sheet.W(), sheet.H(), 0, 0, scale);
    for (int n = 0; n < 128; ++n) {
        int x = (n % 16) * 16 * scale, y = (n / 16) * 16 * scale;
        // The frame is drawn over the outermost pixels of each enlarged sprite, so it hides a thin
        // line of the art.
        p.Frame(x, y, 16 * scale, 16 * scale, Rgb(40, 40, 48, 255));
        DrawText(p, font, x + 1, y + 1, std::to_string(n));
    }
    return p;
}

// Places the pictures in rows from left to right. The same layout code runs twice, first to find
// the height and then to draw, so positions must not depend on the pass. The width of 1048 holds
// two sprite sheets at double size: 2 * 512 and three margins of 8.
CPic ContactSheet(const std::vector<std::pair<std::string, CPic>>& pics, const SArt& art) {
    const int margin = 8, width = 1048;
    // First pass measures, second draws.
    CPic sheet;
    for (int pass = 0; pass < 2; ++pass) {
        int x = margin, y = margin, rowH = 0;
        for (const auto& e : pics) {
            // Sprite sheets are recognised by their size and get the preview with numbers. Other
            // pictures up to 256 wide are doubled, and wider ones are shown as they are.
            bool isSheet = e.second.W() == 256 && e.second.H() == 128 && e.first != "font.tga" && e.first != "simplefont.tga";
            CPic shown = isSheet ? PreviewSheet(e.second, art.simple, 2) : e.second;
            if (!isSheet && e.second.W() <= 256) {
                CPic big(e.second.W() * 2, e.second.H() * 2);
                big.Fill(0, 0, big.W(), big.H(), Rgb(16, 20, 40));
                big.BlitScaled(e.second, 0, 0, e.second.W(), e.second.H(), 0, 0, 2);
                shown = big;
            }
            // Starts a new row when the picture would run into the right margin. rowH, the tallest
            // item so far including its label, tells how far down to go.
            if (x + shown.W() > width - margin) {
                x = margin;
                y += rowH + 16;
                rowH = 0;
            }
            if (pass == 1) {
                DrawText(sheet, art.simple, x, y, e.first);
                // The ten pixels above the picture hold its name in 8-pixel letters and a small
                // gap.
                sheet.Blit(shown, 0, 0, shown.W(), shown.H(), x, y + 10, false);
            }
            x += shown.W() + margin;
            rowH = std::max(rowH, shown.H() + 10);
        }
        if (pass == 0) {
            // Only now is the height known: the top of the last row, that row's height and the
            // bottom margin.
            sheet = CPic(width, y + rowH + margin);
            sheet.Fill(0, 0, sheet.W(), sheet.H(), Rgb(24, 24, 32));
        }
    }
    return sheet;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) Fail("cannot create %s", path.c_str());
    // An empty file is fine, and fwrite is then left out, as data() may be null.
    if (!bytes.empty() && fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) Fail("cannot write %s", path.c_str());
    // Output is buffered, so a full disk may show up only when the file is closed. Leaving this
    // unchecked could pass off a cut-off file as finished.
    if (fclose(f) != 0) Fail("cannot write %s", path.c_str());
}

}  // namespace

namespace {

const char* const kUsage =
    "usage: mkart [--assets DIR] OUTDIR | --contact FILE.tga | --list | --icons DIR\n";

// The window icon blown up for the desktop, pixel for pixel, so it stays sharp.
void WriteDesktopIcons(const std::string& dir, const std::vector<std::pair<std::string, CPic>>& pics) {
    // Takes the picture from the list and not from the output, where the icon exists only as a
    // bitmap without alpha.
    const auto icon = std::find_if(pics.begin(), pics.end(), [](const auto& p) { return p.first == "icon.tga"; });
    if (icon == pics.end()) Fail("no icon picture in %s/pictures", g_sAssets.c_str());
    // The result is ignored because the directory may already exist. If it could not be made,
    // WriteFile fails on the first file.
    mkdir(dir.c_str(), 0755);
    for (int size : {32, 64, 128, 256}) {
        const CPic& small = icon->second;
        // Only whole enlargements keep every pixel the same size. As 32 is among the sizes, the
        // side of the icon has to be a divisor of 32.
        if (size % small.W() != 0 || small.W() != small.H()) Fail("the icon picture must be a square that divides %d", size);
        CPic big(size, size);
        // The target starts out see-through and is blended onto, so the icon keeps its see-through
        // parts in the PNG.
        big.BlitScaled(small, 0, 0, small.W(), small.H(), 0, 0, size / small.W());
        WriteFile(dir + "/brekzapmor-" + std::to_string(size) + ".png", EncodePNG(big));
    }
}

}  // namespace

// The modes can be combined in one call, since all of them use the same build. An option without
// its value, an unknown option or a second directory name ends in the usage text and status 2.
int main(int argc, char** argv) {
    std::string outDir, contact, preview, icons;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--assets" && i + 1 < argc) g_sAssets = argv[++i];
        else if (a == "--contact" && i + 1 < argc) contact = argv[++i];
        else if (a == "--list") list = true;
        else if (a == "--preview" && i + 1 < argc) preview = argv[++i];
        else if (a == "--icons" && i + 1 < argc) icons = argv[++i];
        else if (!a.empty() && a[0] != '-' && outDir.empty()) outDir = a;
        else {
            fprintf(stderr, "%s", kUsage);
            return 2;
        }
    }
    if (outDir.empty() && contact.empty() && preview.empty() && icons.empty() && !list) {
        fprintf(stderr, "%s", kUsage);
        return 2;
    }
    SArt art;
    std::vector<std::pair<std::string, CPic>> pics;
    // Everything is built in memory before the first file is written, so an error in any source
    // leaves the output directory as it was.
    std::vector<SOutput> out = BuildAll(art, pics);
    if (list)
        for (const SOutput& o : out) printf("%s\n", o.name.c_str());
    if (!outDir.empty()) {
        mkdir(outDir.c_str(), 0755);
        for (const SOutput& o : out) WriteFile(outDir + "/" + o.name, o.bytes);
    }
    if (!contact.empty()) WriteFile(contact, EncodeTGA(ContactSheet(pics, art)));
    if (!icons.empty()) WriteDesktopIcons(icons, pics);
    if (!preview.empty()) {
        // One enlarged picture per output, for checking art while drawing it.
        mkdir(preview.c_str(), 0755);
        for (const auto& e : pics) {
            bool isSheet = e.second.W() == 256 && e.second.H() == 128;
            // Sprite sheets get the numbered preview; for other pictures this only makes an empty
            // one of three times the size, which is filled below.
            CPic big = isSheet ? PreviewSheet(e.second, art.simple, 3) : CPic(e.second.W() * 3, e.second.H() * 3);
            if (!isSheet) {
                big.Fill(0, 0, big.W(), big.H(), Rgb(16, 20, 40));
                big.BlitScaled(e.second, 0, 0, e.second.W(), e.second.H(), 0, 0, 3);
            }
            WriteFile(preview + "/" + e.first, EncodeTGA(big));
        }
    }
    return 0;
}
