// Music from text scores: four-channel tracker modules ("M.K." format, which SDL_mixer
// plays through MikMod) with instruments synthesised from sound recipes.
//
// A score, line by line ('#' at the start of a word begins a comment, so F#4 is a note):
//   title TEXT                   the module's name
//   backdrop FILE                levels with this backdrop play this track (optional)
//   tempo BPM                    beats a minute, 32-255 (default 125)
//   speed TICKS                  ticks a row, 1-31 (default 6; at 125 BPM a row is 0.12 s)
//   use KIT                      takes the instruments of assets/music/KIT.kit
//   instrument NAME BASE VOLUME  then recipe lines (see worldsound.h) up to "end"; the
//                                recipe sounds the note BASE (e.g. C4), VOLUME is 0-64
//   pattern NAME                 then channel lines "1 TOKENS..." to "4 TOKENS..."; lines
//                                of one channel join up; at most 64 rows
//   order NAME NAME ...          the patterns in playing order; "NAME+N" or "NAME-N" plays
//                                one N semitones up or down (drums stay). The song then
//                                starts again from the first: SDL_mixer's player ends a
//                                module at a jump back and restarts it at the top, so an
//                                order can't loop past its opening.
// Tokens, one a row: "." keeps what sounds, "-" silences the channel, a note such as C4,
// F#3 or Bb5 plays the channel's instrument, "NOTE:name" changes the instrument first,
// and an instrument's name alone plays it at its base note (drums); a note after such a
// drum names its instrument again ("kick G3:tom", not "kick G3").
// A channel line "2 = NAME" takes that channel of an earlier pattern instead of tokens;
// "NAME/1" takes its channel 1, "NAME:inst" hands the notes to another instrument and
// "NAME+N" moves them (in that order: "a/1:bell+12"), so a section can keep the bass and
// drums of another while its tune changes hands.
// Instruments are rendered at the rate the player uses for the base note, so a note is
// reached by the tracker's own period table and stays in tune across instruments.
#ifndef WORLDMUSIC_H
#define WORLDMUSIC_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>
#include "worldsound.h"
#include "worldtext.h"

namespace world {

enum {
    MOD_CHANNELS = 4,
    MOD_ROWS = 64,
    MOD_SAMPLES = 31,
    MOD_NOTES = 36,       // three octaves of the period table
    MOD_BASE_INDEX = 12,  // an instrument's base note plays at the middle octave's C
    MOD_BASE_RATE = 8287  // samples a second at that period (PAL clock / (2 * 428))
};

// The tracker's periods, finetune 0, from the low octave's C up.
inline int ModPeriod(int index) {
    static const int kPeriods[MOD_NOTES] = {
        856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
        428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
        214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};
    return kPeriods[index];
}

// "C4", "F#3", "Bb5" as a semitone number (C0 = 0); false when it is not a note.
inline bool ParseNote(const std::string& s, int& out) {
    static const int kSteps[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (s.size() < 2 || s[0] < 'A' || s[0] > 'G') return false;
    int n = kSteps[s[0] - 'A'];
    size_t i = 1;
    if (s[i] == '#') n++, i++;
    else if (s[i] == 'b') n--, i++;
    if (i + 1 != s.size() || s[i] < '0' || s[i] > '8') return false;
    out = (s[i] - '0') * 12 + n;
    return true;
}

struct SInstrument {
    std::string name;
    int base = 48;  // C4
    int volume = 64;
    std::vector<int8_t> data;
};

struct SCell {
    int instrument = 0;  // 1-31, 0 none
    int period = 0;
    int note = 0;        // semitone (C0 = 0) of a pitched note
    bool pitched = false;  // false for a drum played by its name: no transposing it
    int effect = 0, param = 0;
};

struct SPattern {
    std::string name;
    int rows = 0;
    std::vector<SCell> cells;  // rows x channels
};

struct SPlay {
    int pattern = 0;
    int shift = 0;  // semitones
    bool operator<(const SPlay& o) const { return pattern != o.pattern ? pattern < o.pattern : shift < o.shift; }
};

struct SScore {
    std::string title, backdrop;
    int tempo = 125, speed = 6;
    std::vector<SInstrument> instruments;
    std::vector<SPattern> patterns;
    std::vector<SPlay> order;
};

inline bool IsInstrumentName(const std::string& s) {
    if (s.empty() || s[0] < 'a' || s[0] > 'z') return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

inline int FindInstrument(const SScore& sc, const std::string& name) {
    for (size_t i = 0; i < sc.instruments.size(); i++)
        if (sc.instruments[i].name == name) return (int)i + 1;
    return 0;
}

// 16-bit recipe samples to the tracker's signed bytes; the first word stays silent, as
// players repeat it for a sample without a loop.
inline std::vector<int8_t> ModSampleBytes(const std::vector<int16_t>& s) {
    std::vector<int8_t> out(2, 0);
    for (int16_t v : s) out.push_back((int8_t)(v >> 8));
    if (out.size() % 2) out.push_back(0);
    return out;
}

// Gives a cell's note to an instrument, moved by shift semitones; false when the tracker's
// three octaves around the instrument's base can't reach it.
inline bool TuneCell(SCell& c, const SScore& sc, int instrument, int shift) {
    if (!c.instrument || !c.pitched) return true;
    const int index = c.note + shift - sc.instruments[instrument - 1].base + MOD_BASE_INDEX;
    if (index < 0 || index >= MOD_NOTES) return false;
    c.instrument = instrument;
    c.note += shift;
    c.period = ModPeriod(index);
    return true;
}

// "NAME", "NAME+7", "NAME-12": the name and the shift; false for a malformed shift.
inline bool SplitShift(const std::string& tok, std::string& name, int& shift) {
    size_t at = tok.find_last_of("+-");
    name = tok, shift = 0;
    if (at == std::string::npos || at == 0) return true;
    name = tok.substr(0, at);
    return ParseInt(tok.substr(at + 1), 0, 36, shift) && ((shift *= tok[at] == '-' ? -1 : 1), true);
}

inline int FindPattern(const SScore& sc, const std::string& name) {
    for (size_t p = 0; p < sc.patterns.size(); p++)
        if (sc.patterns[p].name == name) return (int)p;
    return -1;
}

inline std::string StripScoreComment(const std::string& line) {
    for (size_t i = 0; i < line.size(); i++)
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) return line.substr(0, i);
    return line;
}

// Reads instrument blocks and the other score lines; loadKit fetches a "use"d kit's text.
template <class KitLoader>
bool ParseScore(const std::string& text, KitLoader loadKit, SScore& sc, std::string& err,
                bool kitOnly = false) {
    std::vector<std::string> lines = TextLines(text);
    std::map<std::string, int> channelOf;
    SPattern* pat = nullptr;
    std::vector<std::vector<SCell>> chan;  // the current pattern's channels as they grow
    std::vector<int> current(MOD_CHANNELS, 0);
    // The channel's instrument was last named alone, as a drum: a bare note after it is
    // almost always meant for the tuned instrument before, so it must name one.
    std::vector<bool> struck(MOD_CHANNELS, false);
    auto fail = [&](size_t i, const std::string& what) {
        err = "line " + std::to_string(i + 1) + ": " + what;
        return false;
    };
    auto closePattern = [&](size_t i) {
        if (!pat) return true;
        int rows = 0;
        for (auto& c : chan) rows = c.size() > (size_t)rows ? (int)c.size() : rows;
        if (rows == 0) return fail(i, "pattern " + pat->name + " has no rows");
        if (rows > MOD_ROWS) return fail(i, "pattern " + pat->name + " has more than 64 rows");
        pat->rows = rows;
        pat->cells.assign((size_t)rows * MOD_CHANNELS, SCell());
        for (int ch = 0; ch < MOD_CHANNELS; ch++) {
            if (!chan[ch].empty() && (int)chan[ch].size() != rows)
                return fail(i, "the channels of pattern " + pat->name + " differ in length");
            for (size_t r = 0; r < chan[ch].size(); r++) pat->cells[r * MOD_CHANNELS + ch] = chan[ch][r];
        }
        pat = nullptr;
        return true;
    };
    for (size_t i = 0; i < lines.size(); i++) {
        std::string line = StripScoreComment(lines[i]);
        std::vector<std::string> w = SplitWords(line);
        if (w.empty()) continue;
        const std::string& k = w[0];
        if (k == "instrument") {
            if (!closePattern(i)) return false;
            SInstrument ins;
            if (w.size() != 4 || !IsInstrumentName(w[1]) || !ParseNote(w[2], ins.base) ||
                !ParseInt(w[3], 0, 64, ins.volume))
                return fail(i, "expected \"instrument NAME BASE VOLUME\" (a lower-case name)");
            if (FindInstrument(sc, w[1])) return fail(i, "instrument " + w[1] + " twice");
            if (sc.instruments.size() >= MOD_SAMPLES) return fail(i, "more than 31 instruments");
            ins.name = w[1];
            std::string recipe;
            size_t j = i + 1;
            for (; j < lines.size() && Trim(lines[j]) != "end"; j++) recipe += lines[j] + "\n";
            if (j == lines.size()) return fail(i, "instrument " + w[1] + " has no \"end\"");
            SRecipe r;
            std::string rerr;
            if (!ParseRecipe(recipe, r, rerr)) return fail(i, "instrument " + w[1] + ": " + rerr);
            ins.data = ModSampleBytes(RenderRecipe(r, MOD_BASE_RATE));
            if (ins.data.size() > 131070) return fail(i, "instrument " + w[1] + " is too long");
            sc.instruments.push_back(ins);
            i = j;
        } else if (kitOnly) {
            return fail(i, "a kit holds instruments only");
        } else if (k == "title") {
            if (!closePattern(i)) return false;
            sc.title = Trim(line.substr(line.find("title") + 5));
        } else if (k == "backdrop" && w.size() == 2) {
            if (!closePattern(i)) return false;
            sc.backdrop = w[1];
        } else if (k == "tempo") {
            if (!closePattern(i)) return false;
            if (w.size() != 2 || !ParseInt(w[1], 32, 255, sc.tempo)) return fail(i, "tempo is 32-255");
        } else if (k == "speed") {
            if (!closePattern(i)) return false;
            if (w.size() != 2 || !ParseInt(w[1], 1, 31, sc.speed)) return fail(i, "speed is 1-31");
        } else if (k == "use") {
            if (!closePattern(i)) return false;
            std::string kit;
            if (w.size() != 2 || !loadKit(w[1], kit)) return fail(i, "can't read kit \"" + (w.size() > 1 ? w[1] : "") + "\"");
            std::string kerr;
            if (!ParseScore(kit, loadKit, sc, kerr, true)) return fail(i, "kit " + w[1] + ": " + kerr);
        } else if (k == "pattern") {
            if (!closePattern(i)) return false;
            if (w.size() != 2 || !IsInstrumentName(w[1]))
                return fail(i, "expected \"pattern NAME\" (a lower-case name)");
            for (const SPattern& p : sc.patterns)
                if (p.name == w[1]) return fail(i, "pattern " + w[1] + " twice");
            sc.patterns.push_back(SPattern());
            pat = &sc.patterns.back();
            pat->name = w[1];
            chan.assign(MOD_CHANNELS, std::vector<SCell>());
        } else if (k.size() == 1 && k[0] >= '1' && k[0] <= '4') {
            if (!pat) return fail(i, "a channel line outside a pattern");
            const int ch = k[0] - '1';
            if (w.size() > 1 && w[1] == "=") {
                for (size_t t = 2; t < w.size(); t++) {
                    std::string name, ins;
                    int shift = 0, fromCh = ch + 1;
                    bool ok = SplitShift(w[t], name, shift);
                    const size_t colon = name.find(':');
                    if (colon != std::string::npos) ins = name.substr(colon + 1), name = name.substr(0, colon);
                    const size_t slash = name.find('/');
                    if (slash != std::string::npos)
                        ok = ok && ParseInt(name.substr(slash + 1), 1, MOD_CHANNELS, fromCh), name = name.substr(0, slash);
                    const int from = FindPattern(sc, name);
                    if (!ok || from < 0 || &sc.patterns[from] == pat)
                        return fail(i, "no earlier pattern \"" + w[t] + "\" to take channel " + k + " from");
                    const int to = ins.empty() ? 0 : FindInstrument(sc, ins);
                    if (!ins.empty() && !to) return fail(i, "no instrument \"" + ins + "\"");
                    const SPattern& src = sc.patterns[from];
                    for (int r = 0; r < src.rows; r++) {
                        SCell c = src.cells[(size_t)r * MOD_CHANNELS + fromCh - 1];
                        if (!TuneCell(c, sc, to ? to : c.instrument, shift))
                            return fail(i, "\"" + w[t] + "\" takes a note out of the tracker's range");
                        if (c.instrument && c.pitched) current[ch] = c.instrument, struck[ch] = false;
                        chan[ch].push_back(c);
                    }
                }
                continue;
            }
            for (size_t t = 1; t < w.size(); t++) {
                const std::string& tok = w[t];
                SCell c;
                if (tok == "-") {
                    c.effect = 0xC;  // volume 0
                } else if (tok != ".") {
                    std::string note = tok, name;
                    size_t colon = tok.find(':');
                    if (colon != std::string::npos) note = tok.substr(0, colon), name = tok.substr(colon + 1);
                    else if (IsInstrumentName(tok)) note.clear(), name = tok;
                    if (!name.empty()) {
                        current[ch] = FindInstrument(sc, name);
                        if (!current[ch]) return fail(i, "no instrument \"" + name + "\"");
                        struck[ch] = note.empty();
                    }
                    if (!current[ch]) return fail(i, "\"" + tok + "\" before any instrument on channel " + k);
                    const SInstrument& ins = sc.instruments[current[ch] - 1];
                    int n = ins.base;
                    if (!note.empty() && !ParseNote(note, n)) return fail(i, "\"" + tok + "\" is not a note");
                    if (name.empty() && struck[ch])
                        return fail(i, "\"" + tok + "\" follows the drum " + ins.name + ": name its instrument (\"" +
                                           tok + ":NAME\")");
                    c.instrument = current[ch];
                    c.note = n;
                    c.pitched = true;
                    if (!TuneCell(c, sc, current[ch], 0))
                        return fail(i, "\"" + tok + "\" is more than an octave below or two above " + ins.name + "'s base");
                    c.pitched = !note.empty();
                }
                chan[ch].push_back(c);
            }
        } else if (k == "order") {
            if (!closePattern(i)) return false;
            if (!sc.order.empty()) return fail(i, "a second order");
            for (size_t t = 1; t < w.size(); t++) {
                SPlay play;
                std::string name;
                const bool shiftOk = SplitShift(w[t], name, play.shift);
                play.pattern = FindPattern(sc, name);
                if (!shiftOk || play.pattern < 0) return fail(i, "no pattern \"" + w[t] + "\"");
                for (SCell c : sc.patterns[play.pattern].cells)
                    if (!TuneCell(c, sc, c.instrument, play.shift))
                        return fail(i, "\"" + w[t] + "\" takes a note out of the tracker's range");
                sc.order.push_back(play);
            }
            if (sc.order.size() > 128) return fail(i, "more than 128 patterns in the order");
        } else {
            return fail(i, "unknown word \"" + k + "\"");
        }
    }
    if (!closePattern(lines.size())) return false;
    if (kitOnly) return true;
    if (sc.order.empty()) {
        err = "the score has no order";
        return false;
    }
    return true;
}

// Puts an effect on the row in the first channel that has none; false when all have one.
inline bool PlaceEffect(SPattern& p, int row, int effect, int param) {
    for (int ch = 0; ch < MOD_CHANNELS; ch++) {
        SCell& c = p.cells[(size_t)row * MOD_CHANNELS + ch];
        if (c.effect == 0 && c.param == 0) {
            c.effect = effect;
            c.param = param;
            return true;
        }
    }
    return false;
}

inline void PutBE(std::string& s, uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; i--) s += (char)((v >> (8 * i)) & 0xff);
}

inline void PutName(std::string& s, const std::string& name, size_t size) {
    for (size_t i = 0; i < size; i++) s += i < name.size() ? name[i] : '\0';
}

// The patterns as the module holds them: one for each pattern and shift the order plays.
inline bool ModPatterns(const SScore& sc, std::vector<SPattern>& out, std::vector<int>& order, std::string& err) {
    std::map<SPlay, int> made;
    out.clear();
    order.clear();
    for (const SPlay& play : sc.order) {
        auto it = made.find(play);
        if (it == made.end()) {
            SPattern p = sc.patterns[play.pattern];
            for (SCell& c : p.cells) TuneCell(c, sc, c.instrument, play.shift);  // checked when read
            it = made.emplace(play, (int)out.size()).first;
            out.push_back(p);
        }
        order.push_back(it->second);
    }
    if (out.size() > 64) {
        err = "the order plays more than 64 different patterns";
        return false;
    }
    // Tempo and speed at the start of the first pattern played; a short pattern ends
    // with a break, since the format's patterns are always 64 rows.
    SPattern& first = out[0];
    if (!PlaceEffect(first, 0, 0xF, sc.speed) || !PlaceEffect(first, 0, 0xF, sc.tempo)) {
        err = "pattern " + first.name + " needs two channels free of effects in its first row";
        return false;
    }
    for (SPattern& p : out)
        if (p.rows < MOD_ROWS && !PlaceEffect(p, p.rows - 1, 0xD, 0)) {
            err = "pattern " + p.name + " needs a channel free of effects in its last row";
            return false;
        }
    return true;
}

// The module file; false (with a reason) when tempo and breaks don't fit the rows.
inline bool ModBytes(const SScore& sc, std::string& out, std::string& err) {
    std::vector<SPattern> patterns;
    std::vector<int> order;
    if (!ModPatterns(sc, patterns, order, err)) return false;
    out.clear();
    PutName(out, sc.title, 20);
    for (int i = 0; i < MOD_SAMPLES; i++) {
        const SInstrument* ins = i < (int)sc.instruments.size() ? &sc.instruments[i] : nullptr;
        PutName(out, ins ? ins->name : "", 22);
        PutBE(out, ins ? (uint32_t)ins->data.size() / 2 : 0, 2);
        out += '\0';  // finetune
        out += (char)(ins ? ins->volume : 0);
        PutBE(out, 0, 2);  // no loop: start 0, length one word
        PutBE(out, 1, 2);
    }
    out += (char)order.size();
    out += (char)127;
    for (int i = 0; i < 128; i++) out += (char)(i < (int)order.size() ? order[i] : 0);
    out += "M.K.";
    for (const SPattern& p : patterns)
        for (int r = 0; r < MOD_ROWS; r++)
            for (int ch = 0; ch < MOD_CHANNELS; ch++) {
                SCell c = r < p.rows ? p.cells[(size_t)r * MOD_CHANNELS + ch] : SCell();
                out += (char)((c.instrument & 0xf0) | (c.period >> 8));
                out += (char)(c.period & 0xff);
                out += (char)(((c.instrument & 0x0f) << 4) | c.effect);
                out += (char)c.param;
            }
    for (const SInstrument& ins : sc.instruments)
        out.append(reinterpret_cast<const char*>(ins.data.data()), ins.data.size());
    return true;
}

// Playing time of one pass through the order, in seconds (every row counted, breaks
// honoured), for the listening notes.
inline double ScoreSeconds(const SScore& sc) {
    int rows = 0;
    for (const SPlay& play : sc.order) rows += sc.patterns[play.pattern].rows;
    return rows * sc.speed * 2.5 / sc.tempo;
}

}  // namespace world

#endif
