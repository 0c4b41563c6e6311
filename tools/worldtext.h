// Readable level maps: a legend of characters and a character grid, to and from the raw
// 51200-byte level. Shared by mkworld, lvl2txt and the world tests.
//
// A level source looks like this:
//
//   # any comment lines
//   legend
//   # = wall -              the char, "=", the foreground and the background sprite,
//   . = - -                 then an optional description
//   k = key_red sky
//   map 60 40 fill #
//   ############...        exactly 40 rows of 60 characters
//   end
//
// A sprite is "-" (the empty layer, set 0 sprite 0), "SET:SPRITE" in decimal, or a name
// from the sprite catalogue. Cells beyond the map's width and height take the fill
// character; without "fill" the map must be the whole 128 x 100.
#ifndef WORLDTEXT_H
#define WORLDTEXT_H

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>
#include "level.h"

namespace world {

enum { MAP_W = LEVEL_WIDTH, MAP_H = LEVEL_HEIGHT, MAP_BYTES = LEVEL_BYTES };

struct SSpriteRef {
    int set = 0;
    int sprite = 0;
    bool operator==(const SSpriteRef& o) const { return set == o.set && sprite == o.sprite; }
    bool operator<(const SSpriteRef& o) const {
        return set != o.set ? set < o.set : sprite < o.sprite;
    }
};

// The four bytes of one block packed into an int, foreground first (byte order of the file).
inline unsigned PackBlock(SSpriteRef fg, SSpriteRef bg) {
    return (unsigned)fg.set << 24 | (unsigned)fg.sprite << 16 | (unsigned)bg.set << 8 |
           (unsigned)bg.sprite;
}

// Sprite names: one "name set sprite" per line of a names file; '#' starts a comment.
class CSpriteNames {
public:
    void Add(const std::string& name, SSpriteRef ref) {
        m_byName[name] = ref;
        if (!m_byRef.count(ref)) m_byRef[ref] = name;
    }
    bool Find(const std::string& name, SSpriteRef& out) const {
        auto it = m_byName.find(name);
        if (it == m_byName.end()) return false;
        out = it->second;
        return true;
    }
    // The first name given to a sprite, or "" when it has none.
    std::string NameOf(SSpriteRef ref) const {
        auto it = m_byRef.find(ref);
        return it == m_byRef.end() ? std::string() : it->second;
    }
    size_t Size() const { return m_byName.size(); }

private:
    std::map<std::string, SSpriteRef> m_byName;
    std::map<SSpriteRef, std::string> m_byRef;
};

inline std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

inline std::vector<std::string> SplitWords(const std::string& s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) i++;
        size_t j = i;
        while (j < s.size() && s[j] != ' ' && s[j] != '\t') j++;
        if (j > i) out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

// Splits text into lines; a final line without a line feed counts, carriage returns go.
inline std::vector<std::string> TextLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        std::string line = text.substr(start, nl == std::string::npos ? std::string::npos
                                                                      : nl - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

inline bool ParseInt(const std::string& s, int lo, int hi, int& out) {
    if (s.empty() || s.size() > 9) return false;
    size_t i = (s[0] == '-') ? 1 : 0;
    if (i == s.size()) return false;
    for (size_t k = i; k < s.size(); k++)
        if (s[k] < '0' || s[k] > '9') return false;
    int v = atoi(s.c_str());
    if (v < lo || v > hi) return false;
    out = v;
    return true;
}

// "-", "SET:SPRITE" or a catalogue name.
inline bool ParseSpriteRef(const std::string& s, const CSpriteNames& names, SSpriteRef& out,
                           std::string& err) {
    if (s == "-") {
        out = SSpriteRef();
        return true;
    }
    size_t colon = s.find(':');
    if (colon != std::string::npos) {
        SSpriteRef r;
        if (ParseInt(s.substr(0, colon), 0, 255, r.set) &&
            ParseInt(s.substr(colon + 1), 0, 127, r.sprite)) {
            out = r;
            return true;
        }
        err = "bad sprite number \"" + s + "\" (set 0-255 : sprite 0-127)";
        return false;
    }
    if (names.Find(s, out)) return true;
    err = "unknown sprite name \"" + s + "\"";
    return false;
}

inline std::string SpriteRefText(SSpriteRef r, const CSpriteNames& names) {
    if (r.set == 0 && r.sprite == 0) return "-";
    std::string n = names.NameOf(r);
    if (!n.empty()) return n;
    char buf[32];
    snprintf(buf, sizeof buf, "%d:%d", r.set, r.sprite);
    return buf;
}

struct SLegendEntry {
    char c = 0;
    SSpriteRef fg, bg;
};

// Chars that may stand in a map: printable ASCII without the space.
inline bool IsMapChar(char c) { return c > ' ' && c < 127; }

// One legend line "c = FG BG [description]"; false when the line is not an entry.
inline bool ParseLegendLine(const std::string& line, const CSpriteNames& names,
                            SLegendEntry& out, std::string& err, bool& isEntry) {
    std::vector<std::string> w = SplitWords(line);
    isEntry = w.size() >= 2 && w[0].size() == 1 && w[1] == "=";
    if (!isEntry) return false;
    if (!IsMapChar(w[0][0])) {
        err = "legend character must be printable and not a space";
        return false;
    }
    if (w.size() < 4) {
        err = "legend entry needs a foreground and a background sprite";
        return false;
    }
    out.c = w[0][0];
    return ParseSpriteRef(w[2], names, out.fg, err) && ParseSpriteRef(w[3], names, out.bg, err);
}

struct SLevelText {
    std::vector<std::string> head;         // everything up to and including "legend", verbatim
    std::vector<std::string> legendLines;  // the legend section as written
    std::vector<SLegendEntry> legend;
    int w = MAP_W, h = MAP_H;
    bool hasFill = false;
    char fill = 0;
    std::vector<std::string> rows;
};

inline const SLegendEntry* FindLegend(const SLevelText& t, char c) {
    for (const SLegendEntry& e : t.legend)
        if (e.c == c) return &e;
    return nullptr;
}

inline bool IsCommentOrBlank(const std::string& line) {
    std::vector<std::string> w = SplitWords(line);
    return w.empty() || w[0][0] == '#';
}

// Parses a level source. Errors name the line ("line 12: ...").
inline bool ParseLevelText(const std::string& text, const CSpriteNames& names, SLevelText& out,
                           std::string& err) {
    out = SLevelText();
    std::vector<std::string> lines = TextLines(text);
    size_t i = 0;
    auto fail = [&](size_t lineIndex, const std::string& what) {
        err = "line " + std::to_string(lineIndex + 1) + ": " + what;
        return false;
    };
    for (; i < lines.size(); i++) {
        out.head.push_back(lines[i]);
        if (lines[i] == "legend") break;
        if (!IsCommentOrBlank(lines[i])) return fail(i, "expected comments, then \"legend\"");
    }
    if (i == lines.size()) return fail(i, "no \"legend\" line");
    for (i++; i < lines.size(); i++) {
        const std::string& line = lines[i];
        if (line.compare(0, 4, "map ") == 0) break;
        SLegendEntry e;
        bool isEntry = false;
        if (!ParseLegendLine(line, names, e, err, isEntry)) {
            if (isEntry) return fail(i, err);
            if (!IsCommentOrBlank(line)) return fail(i, "expected a legend entry \"c = FG BG\"");
        } else {
            if (FindLegend(out, e.c)) return fail(i, std::string("'") + e.c + "' defined twice");
            for (const SLegendEntry& o : out.legend)
                if (o.fg == e.fg && o.bg == e.bg)
                    return fail(i, std::string("'") + e.c + "' is the same block as '" + o.c +
                                       "'");
            out.legend.push_back(e);
        }
        out.legendLines.push_back(line);
    }
    if (i == lines.size()) return fail(i, "no \"map W H\" line");
    std::vector<std::string> w = SplitWords(lines[i]);
    bool sizeOk = (w.size() == 3 || (w.size() == 5 && w[3] == "fill" && w[4].size() == 1)) &&
                  ParseInt(w[1], 1, MAP_W, out.w) && ParseInt(w[2], 1, MAP_H, out.h);
    if (!sizeOk) return fail(i, "expected \"map W H\" or \"map W H fill c\"");
    if (w.size() == 5) {
        out.hasFill = true;
        out.fill = w[4][0];
        if (!FindLegend(out, out.fill)) return fail(i, "fill character is not in the legend");
    } else if (out.w != MAP_W || out.h != MAP_H) {
        return fail(i, "a map smaller than 128 x 100 needs a fill character");
    }
    for (int r = 0; r < out.h; r++) {
        size_t li = i + 1 + r;
        if (li >= lines.size()) return fail(li, "the map has too few rows");
        const std::string& row = lines[li];
        if ((int)row.size() != out.w)
            return fail(li, "map row is " + std::to_string(row.size()) + " characters, not " +
                                std::to_string(out.w));
        for (size_t c = 0; c < row.size(); c++)
            if (!FindLegend(out, row[c]))
                return fail(li, std::string("'") + row[c] + "' at column " +
                                    std::to_string(c) + " is not in the legend");
        out.rows.push_back(row);
    }
    size_t endLine = i + 1 + out.h;
    if (endLine >= lines.size() || lines[endLine] != "end")
        return fail(endLine, "expected \"end\" after the map rows");
    for (size_t k = endLine + 1; k < lines.size(); k++)
        if (!lines[k].empty()) return fail(k, "text after \"end\"");
    return true;
}

inline char CellChar(const SLevelText& t, int x, int y) {
    if (x < t.w && y < t.h) return t.rows[y][x];
    return t.fill;
}

// The raw level: 100 rows of 128 blocks, each foreground set, sprite, background set, sprite.
inline std::vector<unsigned char> BuildLevel(const SLevelText& t) {
    std::vector<unsigned char> bytes(MAP_BYTES, 0);
    for (int y = 0; y < MAP_H; y++)
        for (int x = 0; x < MAP_W; x++) {
            const SLegendEntry* e = FindLegend(t, CellChar(t, x, y));
            unsigned char* b = &bytes[(y * MAP_W + x) * 4];
            b[0] = (unsigned char)e->fg.set;
            b[1] = (unsigned char)e->fg.sprite;
            b[2] = (unsigned char)e->bg.set;
            b[3] = (unsigned char)e->bg.sprite;
        }
    return bytes;
}

inline std::string JoinLines(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

// Chars handed out to blocks that the legend lacks, most readable first.
inline const char* SpareLegendChars() {
    return "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
           "!$%&*+,/;<>?@^_`|~()[]{}'\"\\:#=.-";
}

// Turns raw level bytes back into a source. With a reference source, its comments and
// legend are kept word for word and its size and fill are reused when the cells outside
// the map still hold the fill; blocks the legend lacks get new entries at its end.
// Returns false (with err) only when the level needs more distinct blocks than there are
// characters.
inline bool LevelToText(const std::vector<unsigned char>& bytes, const CSpriteNames& names,
                        const SLevelText* ref, std::string& out, std::string& err) {
    SLevelText t;
    if (ref) {
        t.head = ref->head;
        t.legendLines = ref->legendLines;
        t.legend = ref->legend;
    } else {
        t.head = {"# Level brought back by lvl2txt.", "legend"};
    }
    std::map<unsigned, char> byBlock;
    for (const SLegendEntry& e : t.legend) byBlock[PackBlock(e.fg, e.bg)] = e.c;
    auto blockAt = [&](int x, int y) {
        const unsigned char* b = &bytes[(y * MAP_W + x) * 4];
        SSpriteRef fg{b[0], b[1]}, bg{b[2], b[3]};
        return std::make_pair(fg, bg);
    };
    // Sprite indices above 127 can't be written as names or "S:N"; they are kept in the
    // raw file only, so refuse rather than write a source that does not read back.
    for (int y = 0; y < MAP_H; y++)
        for (int x = 0; x < MAP_W; x++) {
            auto blk = blockAt(x, y);
            if (blk.first.sprite > 127 || blk.second.sprite > 127) {
                err = "block (" + std::to_string(x) + ", " + std::to_string(y) +
                      ") names a sprite index above 127";
                return false;
            }
        }
    const char* spare = SpareLegendChars();
    size_t spareAt = 0;
    for (int y = 0; y < MAP_H; y++)
        for (int x = 0; x < MAP_W; x++) {
            auto blk = blockAt(x, y);
            unsigned key = PackBlock(blk.first, blk.second);
            if (byBlock.count(key)) continue;
            while (spare[spareAt] && FindLegend(t, spare[spareAt])) spareAt++;
            if (!spare[spareAt]) {
                err = "the level has more distinct blocks than legend characters";
                return false;
            }
            SLegendEntry e;
            e.c = spare[spareAt];
            e.fg = blk.first;
            e.bg = blk.second;
            t.legend.push_back(e);
            byBlock[key] = e.c;
            t.legendLines.push_back(std::string(1, e.c) + " = " + SpriteRefText(e.fg, names) +
                                    " " + SpriteRefText(e.bg, names));
        }
    int w = MAP_W, h = MAP_H;
    bool useFill = false;
    char fill = 0;
    if (ref && ref->hasFill) {
        const SLegendEntry* fe = FindLegend(t, ref->fill);
        unsigned fillKey = PackBlock(fe->fg, fe->bg);
        bool outsideIsFill = true;
        for (int y = 0; y < MAP_H && outsideIsFill; y++)
            for (int x = 0; x < MAP_W; x++) {
                if (x < ref->w && y < ref->h) continue;
                auto blk = blockAt(x, y);
                if (PackBlock(blk.first, blk.second) != fillKey) {
                    outsideIsFill = false;
                    break;
                }
            }
        if (outsideIsFill) {
            useFill = true;
            fill = ref->fill;
            w = ref->w;
            h = ref->h;
        }
    }
    std::vector<std::string> lines = t.head;
    lines.insert(lines.end(), t.legendLines.begin(), t.legendLines.end());
    char mapLine[64];
    if (useFill)
        snprintf(mapLine, sizeof mapLine, "map %d %d fill %c", w, h, fill);
    else
        snprintf(mapLine, sizeof mapLine, "map %d %d", w, h);
    lines.push_back(mapLine);
    for (int y = 0; y < h; y++) {
        std::string row(w, ' ');
        for (int x = 0; x < w; x++) {
            auto blk = blockAt(x, y);
            row[x] = byBlock[PackBlock(blk.first, blk.second)];
        }
        lines.push_back(row);
    }
    lines.push_back("end");
    out = JoinLines(lines);
    return true;
}

inline bool ReadWholeFile(const std::string& name, std::string& out) {
    out.clear();
    FILE* f = fopen(name.c_str(), "rb");
    if (!f) return false;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    bool ok = !ferror(f);
    fclose(f);
    return ok;
}

// The names file: "name set sprite" per line, '#' comments; a name may be given once.
inline bool LoadSpriteNames(const std::string& path, CSpriteNames& names, std::string& err) {
    std::string text;
    if (!ReadWholeFile(path, text)) {
        err = path + ": can't read the sprite names";
        return false;
    }
    std::vector<std::string> lines = TextLines(text);
    for (size_t i = 0; i < lines.size(); i++) {
        if (IsCommentOrBlank(lines[i])) continue;
        std::vector<std::string> w = SplitWords(lines[i]);
        SSpriteRef r, old;
        std::string where = path + " line " + std::to_string(i + 1) + ": ";
        if (w.size() != 3 || !ParseInt(w[1], 0, 255, r.set) || !ParseInt(w[2], 0, 127, r.sprite)) {
            err = where + "expected \"name set sprite\"";
            return false;
        }
        if (w[0] == "-" || w[0].find(':') != std::string::npos) {
            err = where + "a name can't be \"-\" or contain ':'";
            return false;
        }
        if (names.Find(w[0], old)) {
            err = where + "name given twice";
            return false;
        }
        names.Add(w[0], r);
    }
    return true;
}

}  // namespace world


#endif
