// mkworld: builds the levels, missions, sounds, music and editor macros of data/ from the
// readable sources under assets/.
//
//   mkworld OUTDIR            write everything into OUTDIR (same bytes on every run)
//   mkworld --check DATADIR   play-check every level of every mission against the sprite
//                             attributes in DATADIR and print a map of where the hero gets
//   mkworld --preview LEVEL DATADIR OUT.tga
//                             draw the level source assets/levels/LEVEL.txt with the
//                             sheets and backdrop in DATADIR, 16 pixels a block
//   -a ASSETS                 read the sources from ASSETS instead of "assets"
#include <dirent.h>
#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <string>
#include <vector>
#include <memory>
#include "levelcheck.h"
#include "level.h"
#include "mission.h"
#include "vximage.h"
#include "worldmusic.h"
#include "worldsound.h"
#include "worldtext.h"

using namespace world;

namespace {

// Root of the source paths that the readers and builders put together. main may replace it through
// -a, and they use it without being handed it, so it has to be settled before the first of them
// runs.
std::string g_sAssets = "assets";

// One "level" line of a mission source. ReadMissionSource fills it by position, from the fields in
// the order they are declared here, so reordering or inserting a member silently mixes up the
// values.
struct SMissionLevel {
    std::string source;  // level source name under assets/levels, without ".txt"
    // The backdrop is also the key that finds a track when the level line gives none. Title and
    // note may be empty, backdrop may not.
    std::string backdrop, title, note;
    std::string track;  // music under data/music, without ".mod"; may be empty
};

// Ties a set number, as used in the level's block bytes, to its two files. Both paths are relative
// to DATADIR: Preview loads the sheet, Check loads the attributes.
struct SMissionSet {
    int set;
    std::string sheet, attributes;
};

// A parsed mission source. ReadMissionSource accepts it only with a file, a name, and at least one
// level and one set; the description text may be empty.
struct SMissionSource {
    std::string file;  // the mission file written under OUTDIR
    std::string name;
    std::vector<std::string> text;
    std::vector<SMissionLevel> levels;
    std::vector<SMissionSet> sets;
};

// The result is false in every case, so a caller can report and give up in one statement with
// "return Fail(...)".
bool Fail(const std::string& where, const std::string& what) {
    fprintf(stderr, "mkworld: %s: %s\n", where.c_str(), what.c_str());
    return false;
}

// Creates each folder along the path in turn, because mkdir makes one level at a time. For "a/b"
// it calls mkdir on "a" and then on "a/b".
bool MakeDirs(const std::string& path) {
    std::string sofar;
    for (size_t i = 0; i <= path.size(); i++) {
        if (i == path.size() || path[i] == '/') {
            // The text so far is empty at a leading slash, so the root is skipped. A folder that
            // is already there counts as success, which lets repeated runs and doubled slashes
            // through.
            if (!sofar.empty() && sofar != "." && mkdir(sofar.c_str(), 0755) != 0 &&
                errno != EEXIST)
                return Fail(sofar, "can't create the folder");
        }
        if (i < path.size()) sofar += path[i];
    }
    return true;
}

// Creates the parent folders first, so builders can name files in subfolders that don't exist yet.
// A failed write can leave a partial file behind.
bool WriteWholeFile(const std::string& path, const std::string& bytes) {
    size_t slash = path.rfind('/');
    if (slash != std::string::npos && !MakeDirs(path.substr(0, slash))) return false;
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return Fail(path, "can't create the file");
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Buffered bytes may reach the disk only on closing, so fclose can be the call that reports a
    // full disk. It stands before "&& ok" so that the file is closed even after a short write.
    ok = fclose(f) == 0 && ok;
    if (!ok) return Fail(path, "write failed");
    return true;
}

// Files of a folder ending in the suffix, sorted so that output order never depends on
// the file system.
std::vector<std::string> ListFiles(const std::string& dir, const std::string& suffix) {
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    // A folder that can't be opened looks the same as one without matches. BuildSounds turns the
    // empty list into an error, BuildMusic accepts it.
    if (!d) return names;
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        // The strict comparison drops a file named just like the suffix, which would give an empty
        // name. The suffix is cut off, so "jump.txt" is listed as "jump" and callers add their own
        // extension.
        if (n.size() > suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
            names.push_back(n.substr(0, n.size() - suffix.size()));
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

bool LoadNames(CSpriteNames& names) {
    std::string err;
    if (!LoadSpriteNames(g_sAssets + "/levels/SPRITES.txt", names, err)) return Fail("names", err);
    return true;
}

// ---- sounds ----

bool BuildSounds(const std::string& out) {
    // Each recipe becomes one .wav with the same base name. The first bad recipe stops the build,
    // and files written before it stay in place.
    std::vector<std::string> recipes = ListFiles(g_sAssets + "/sounds", ".txt");
    if (recipes.empty()) return Fail(g_sAssets + "/sounds", "no sound recipes");
    for (const std::string& name : recipes) {
        std::string path = g_sAssets + "/sounds/" + name + ".txt", text, err;
        SRecipe recipe;
        if (!ReadWholeFile(path, text)) return Fail(path, "can't read");
        if (!ParseRecipe(text, recipe, err)) return Fail(path, err);
        if (!WriteWholeFile(out + "/sounds/" + name + ".wav", WavBytes(RenderRecipe(recipe))))
            return false;
    }
    return true;
}

// ---- music ----

// Track name -> the backdrop it accompanies, from every score's "backdrop" line.
std::map<std::string, std::string> g_trackOfBackdrop;

// Handed to ParseScore as the callback that fetches instrument kits. The name is tested before it
// becomes part of a path, so a rejected name never reaches the file system.
bool LoadKit(const std::string& name, std::string& text) {
    return IsInstrumentName(name) && ReadWholeFile(g_sAssets + "/music/" + name + ".kit", text);
}

// Besides writing the modules, this fills g_trackOfBackdrop, which ReadMissionSource consults
// later. A folder without scores is not an error; the map then stays empty.
bool BuildMusic(const std::string& out) {
    std::vector<std::string> scores = ListFiles(g_sAssets + "/music", ".txt");
    for (const std::string& name : scores) {
        std::string path = g_sAssets + "/music/" + name + ".txt", text, err, bytes;
        SScore score;
        if (!ReadWholeFile(path, text)) return Fail(path, "can't read");
        // The module is made only when the score has parsed, and both steps share err, so the
        // message belongs to whichever failed first.
        if (!ParseScore(text, LoadKit, score, err) || !ModBytes(score, bytes, err)) return Fail(path, err);
        // The limit is 307200 bytes; a module of exactly that size still passes.
        if (bytes.size() > 300 * 1024) return Fail(path, "the module is over 300 KB");
        if (!score.backdrop.empty()) {
            // A backdrop may have one track at most. Without this test the later score would
            // replace the earlier one, and a level's default music would hang on the sort order of
            // the file names.
            if (g_trackOfBackdrop.count(score.backdrop))
                return Fail(path, "backdrop " + score.backdrop + " already has track " + g_trackOfBackdrop[score.backdrop]);
            g_trackOfBackdrop[score.backdrop] = name;
        }
        if (!WriteWholeFile(out + "/music/" + name + ".mod", bytes)) return false;
    }
    return true;
}

// ---- editor macros ----
//
// The source draws each stamp as a small grid:
//   legend
//   = = plat               one sprite per character
//   stamp Platform
//   <=>                    rows of the stamp; a space leaves the block alone
//   end
// and becomes the macro file: the name, "x y set sprite" per block (row by row), "~",
// and "$" after the last macro.

bool BuildMacros(const std::string& out, const CSpriteNames& names) {
    // Works in two passes over the same lines: first the legend, then the stamps, with i carried
    // from one to the other. The one legend serves all stamps, and the result is collected in
    // memory so that a mistake in the source leaves an existing macros.txt untouched.
    std::string path = g_sAssets + "/editor/stamps.txt", text, err;
    if (!ReadWholeFile(path, text)) return Fail(path, "can't read");
    std::vector<std::string> lines = TextLines(text);
    std::map<char, SSpriteRef> legend;
    std::string result;
    size_t i = 0;
    // Line indexes count from 0 and messages from 1. At the end of the text this names the line
    // after the last one.
    auto where = [&](size_t li) { return path + " line " + std::to_string(li + 1); };
    while (i < lines.size() && IsCommentOrBlank(lines[i])) i++;
    if (i == lines.size() || lines[i] != "legend") return Fail(where(i), "expected \"legend\"");
    // The legend has no end mark of its own; the first line starting with "stamp " closes it.
    for (i++; i < lines.size() && lines[i].compare(0, 6, "stamp ") != 0; i++) {
        // The character that opens a comment may itself be a legend character. A line with a space
        // and "=" right after its first character is therefore taken as a definition, even though
        // it looks like a comment.
        if (IsCommentOrBlank(lines[i]) && !(lines[i].size() > 2 && lines[i][1] == ' ' && lines[i][2] == '='))
            continue;
        std::vector<std::string> w = SplitWords(lines[i]);
        SSpriteRef r;
        // Words after the third are ignored, so a remark may follow the sprite.
        if (w.size() < 3 || w[0].size() != 1 || w[1] != "=" || !IsMapChar(w[0][0]))
            return Fail(where(i), "expected \"c = SPRITE\"");
        if (!ParseSpriteRef(w[2], names, r, err)) return Fail(where(i), err);
        // Refused rather than overwritten, since an earlier meaning would otherwise vanish
        // unnoticed from every stamp that uses the character.
        if (legend.count(w[0][0])) return Fail(where(i), "character defined twice");
        legend[w[0][0]] = r;
    }
    int count = 0;
    while (i < lines.size()) {
        if (IsCommentOrBlank(lines[i])) {
            i++;
            continue;
        }
        if (lines[i].compare(0, 6, "stamp ") != 0) return Fail(where(i), "expected \"stamp NAME\"");
        // 6 is the length of "stamp " with its space; the rest of the line is the name, inner
        // spaces included.
        std::string name = lines[i].substr(6);
        // A name is written on a line of its own, where "~" ends a macro's blocks and "$" ends the
        // file, so neither can serve as a name.
        if (name.empty() || name == "$" || name == "~" || name.size() > 60)
            return Fail(where(i), "a stamp needs a name of 1 to 60 characters, not \"$\" or \"~\"");
        result += name + "\n";
        int blocks = 0, row = 0;
        // Every line up to "end" is a row, so comments are not skipped here, and an empty line
        // still moves the following row down by one.
        for (i++; i < lines.size() && lines[i] != "end"; i++, row++) {
            for (size_t x = 0; x < lines[i].size(); x++) {
                char c = lines[i][x];
                // The block is left out of the macro, but x still advances, so gaps keep their
                // width. A row "< >" writes blocks at x 0 and x 2.
                if (c == ' ') continue;
                auto it = legend.find(c);
                if (it == legend.end())
                    return Fail(where(i), std::string("'") + c + "' is not in the legend");
                // Room enough for four ints of up to 11 characters each, three spaces, the newline
                // and the closing zero: 49 bytes.
                char buf[64];
                snprintf(buf, sizeof buf, "%d %d %d %d\n", (int)x, row, it->second.set,
                         it->second.sprite);
                result += buf;
                blocks++;
            }
        }
        // Reached when the text ran out before "end"; otherwise i stands on the "end" line and is
        // stepped past below.
        if (i == lines.size()) return Fail(where(i), "stamp without \"end\"");
        if (blocks == 0) return Fail(where(i), "stamp without blocks");
        result += "~\n";
        count++;
        i++;
    }
    if (count == 0) return Fail(path, "no stamps");
    result += "$\n";
    return WriteWholeFile(out + "/editor/macros.txt", result);
}

// ---- levels and missions ----

bool ReadLevelSource(const std::string& name, const CSpriteNames& names, SLevelText& level) {
    // BuildMissions, Check and Preview all read levels through here, so they accept and reject the
    // same sources. The error is already printed when this returns false.
    std::string path = g_sAssets + "/levels/" + name + ".txt", text, err;
    if (!ReadWholeFile(path, text)) return Fail(path, "can't read");
    if (!ParseLevelText(text, names, level, err)) return Fail(path, err);
    return true;
}

// A mission source, line by line:
//   mission FILE                      the mission file to write
//   name TITLE                        shown in the mission menu
//   text LINE                         one description line (any number)
//   level SOURCE | BACKDROP | TITLE | NOTE [| TRACK]
//                                     without a track, the one scored for the backdrop
//   set N SHEET ATTRIBUTES
bool ReadMissionSource(const std::string& name, SMissionSource& m) {
    std::string path = g_sAssets + "/missions/" + name + ".txt", text;
    if (!ReadWholeFile(path, text)) return Fail(path, "can't read");
    std::vector<std::string> lines = TextLines(text);
    for (size_t i = 0; i < lines.size(); i++) {
        const std::string& line = lines[i];
        if (IsCommentOrBlank(line)) continue;
        std::string where = path + " line " + std::to_string(i + 1);
        size_t sp = line.find(' ');
        // A line without a space is all word and has an empty rest, which the individual cases
        // then judge.
        std::string word = line.substr(0, sp), rest = sp == std::string::npos ? "" : line.substr(sp + 1);
        // BuildMissions joins level and set fields with commas, so a title such as "Up, up" would
        // come out as two fields. Description lines are exempt because each is written as a line
        // of its own.
        if (rest.find(',') != std::string::npos && word != "text")
            return Fail(where, "commas would split the mission file's fields");
        if (word == "mission") {
            // A second "mission" or "name" line replaces the first, while text, level and set
            // lines add up in source order.
            m.file = Trim(rest);
        } else if (word == "name") {
            m.name = Trim(rest);
        } else if (word == "text") {
            if (rest == "~") return Fail(where, "a description line of \"~\" would end the description");
            m.text.push_back(rest);
        } else if (word == "level") {
            // Splits at each bar and trims the pieces. "cave | sky | Deep |" gives four fields,
            // the last one empty, which is allowed for the note.
            std::vector<std::string> f;
            size_t start = 0;
            while (true) {
                size_t bar = rest.find('|', start);
                f.push_back(Trim(rest.substr(start, bar == std::string::npos ? std::string::npos : bar - start)));
                if (bar == std::string::npos) break;
                start = bar + 1;
            }
            if (f.size() < 4 || f.size() > 5 || f[0].empty() || f[1].empty())
                return Fail(where, "expected \"level SOURCE | BACKDROP | TITLE | NOTE [| TRACK]\"");
            std::string track = f.size() == 5 ? f[4] : "";
            // An explicit track wins over the one scored for the backdrop. The map is filled by
            // BuildMusic, so in the check and preview modes this finds nothing and the track stays
            // empty; neither mode uses it.
            if (track.empty() && g_trackOfBackdrop.count(f[1])) track = g_trackOfBackdrop[f[1]];
            std::string score;
            // The score is read just to prove that it exists; its text is dropped.
            if (!track.empty() && !ReadWholeFile(g_sAssets + "/music/" + track + ".txt", score))
                return Fail(where, "no music score assets/music/" + track + ".txt");
            m.levels.push_back({f[0], f[1], f[2], f[3], track});
        } else if (word == "set") {
            std::vector<std::string> w = SplitWords(rest);
            SMissionSet s;
            // A level stores the set number in one byte, hence 0 to 255. Preview relies on this
            // range when it indexes its 256 sheet slots.
            if (w.size() != 3 || !ParseInt(w[0], 0, 255, s.set))
                return Fail(where, "expected \"set N SHEET ATTRIBUTES\"");
            s.sheet = w[1];
            s.attributes = w[2];
            m.sets.push_back(s);
        } else {
            return Fail(where, "unknown word \"" + word + "\"");
        }
    }
    // Tested after the whole file is read, so the lines may come in any order.
    if (m.file.empty() || m.name.empty() || m.levels.empty() || m.sets.empty())
        return Fail(path, "a mission needs \"mission\", \"name\", levels and sets");
    return true;
}

// Gives both the place a level is written to and the name a mission file refers to it by, so the
// two can't drift apart.
std::string LevelFileName(const std::string& source) { return "levels/" + source + ".lvl"; }

// Building, checking and previewing all start from this list. The order of LIST.txt is kept and
// becomes the order of missions.txt.
bool ReadMissionList(std::vector<SMissionSource>& missions) {
    std::string path = g_sAssets + "/missions/LIST.txt", text;
    if (!ReadWholeFile(path, text)) return Fail(path, "can't read");
    for (const std::string& line : TextLines(text)) {
        if (IsCommentOrBlank(line)) continue;
        SMissionSource m;
        if (!ReadMissionSource(Trim(line), m)) return false;
        missions.push_back(m);
    }
    if (missions.empty()) return Fail(path, "no missions");
    return true;
}

// Each mission file holds the title, the description lines, the levels and the sets, with a "~"
// line closing the description, the levels and the sets in turn. A level that two missions share
// is built and written once for each.
bool BuildMissions(const std::string& out, const CSpriteNames& names) {
    std::vector<SMissionSource> missions;
    if (!ReadMissionList(missions)) return false;
    std::string list;
    for (const SMissionSource& m : missions) {
        list += m.file + "\n";
        std::string file = m.name + "\n";
        for (const std::string& t : m.text) file += t + "\n";
        file += "~\n";
        for (const SMissionLevel& l : m.levels) {
            SLevelText level;
            if (!ReadLevelSource(l.source, names, level)) return false;
            std::vector<unsigned char> bytes = BuildLevel(level);
            if (!WriteWholeFile(out + "/" + LevelFileName(l.source),
                                std::string(bytes.begin(), bytes.end())))
                return false;
            file += LevelFileName(l.source) + "," + l.backdrop + "," + l.title + "," + l.note;
            // Without a track the line ends after the note, with four fields and no trailing
            // comma.
            if (!l.track.empty()) file += "," + l.track;
            file += "\n";
        }
        file += "~\n";
        for (const SMissionSet& s : m.sets)
            file += std::to_string(s.set) + "," + s.sheet + "," + s.attributes + "\n";
        file += "~\n";
        if (!WriteWholeFile(out + "/" + m.file, file)) return false;
    }
    // Written last, so the list is renewed only after all the missions it names have been written.
    return WriteWholeFile(out + "/missions.txt", list);
}

// ---- play check ----

void PrintReachMap(const SLevelText& level, const SLevelCheck& r) {
    // Draws on a copy of each source row, marking with ":" the cells the hero reached.
    for (int y = 0; y < level.h; y++) {
        std::string row = level.rows[y];
        for (int x = 0; x < level.w; x++)
            if (r.visited[(size_t)(y * LEVEL_WIDTH + x)]) {
                // Visited cells are stored by the full LEVEL_WIDTH, not by level.w, so a narrower
                // level still needs that stride. Only cells whose foreground is sprite 0 of set 0
                // are marked; the others keep their own character so that things and walls stay
                // readable.
                const SLegendEntry* e = FindLegend(level, row[x]);
                if (e && e->fg.set == 0 && e->fg.sprite == 0) row[x] = ':';
            }
        printf("  %3d %s\n", y, row.c_str());
    }
}

// Goes through all missions and counts failures instead of stopping at the first, so one run
// reports everything. Any failure makes the result 1.
int Check(const std::string& dataDir, const CSpriteNames& names, bool showMaps) {
    std::vector<SMissionSource> missions;
    if (!ReadMissionList(missions)) return 1;
    int failures = 0;
    for (const SMissionSource& m : missions) {
        // Owns the attribute data while sets holds bare pointers into it. Both live for one
        // mission, so set numbers from one mission can't leak into the next.
        std::vector<std::unique_ptr<CSpriteData>> owned;
        LevelCheckSets sets(MAX_SPRITE_SETS, nullptr);
        for (const SMissionSet& s : m.sets) {
            owned.emplace_back(new CSpriteData);
            const std::string path = dataDir + "/" + s.attributes;
            // LoadData gives 0 for success. On failure the slot in sets stays null, and the
            // mission's levels are still checked.
            if (owned.back()->LoadData(path.c_str()) != 0) {
                Fail(path, "can't read the sprite attributes");
                failures++;
                continue;
            }
            sets[(size_t)s.set] = owned.back().get();
        }
        for (const SMissionLevel& l : m.levels) {
            SLevelText level;
            if (!ReadLevelSource(l.source, names, level)) {
                failures++;
                continue;
            }
            // The check runs on the bytes BuildLevel makes, the same form BuildMissions writes,
            // and not on the text grid.
            std::vector<unsigned char> bytes = BuildLevel(level);
            SLevelCheck r = CheckLevel(bytes.data(), sets);
            // Anything out of reach, unfair or skippable fails a level too, not just its problems.
            // The dead-end list is printed below but is not tested here.
            bool ok = r.Ok() && r.unreachable.empty() && r.unfair.empty() && r.skippableDoors.empty();
            printf("%s (%s): %s%s\n", l.source.c_str(), l.title.c_str(), ok ? "ok" : "PROBLEMS",
                   r.bBootsUsed ? ", needs the power boots" : "");
            for (const SLevelProblem& p : r.problems) printf("  problem: %s\n", p.sText.c_str());
            for (const SLevelProblem& u : r.unreachable) printf("  out of reach: %s\n", u.sText.c_str());
            for (const SLevelProblem& u : r.unfair) printf("  unfair: %s\n", u.sText.c_str());
            for (const SLevelProblem& d : r.skippableDoors) printf("  skippable: %s\n", d.sText.c_str());
            if (r.bExitReached) {
                // -1 stands for no jump yet. Windows of 9, 4 and 6 ticks give 4; a route without
                // jumps leaves -1 and the figure is not printed.
                int tightest = -1;
                for (const SLevelJump& j : r.jumps)
                    if (tightest < 0 || j.nWindow < tightest) tightest = j.nWindow;
                printf("  quickest way %d ticks, %d jumps", r.nRouteTicks, (int)r.jumps.size());
                if (tightest >= 0) printf(", tightest window %d ticks", tightest);
                printf("\n");
                if (showMaps)
                    for (const SLevelJump& j : r.jumps)
                        printf("  jump from (%d, %d): window %d ticks\n", j.x, j.y, j.nWindow);
            }
            if (!r.deadEnds.empty()) {
                printf("  dead ends at:");
                for (const SLevelProblem& d : r.deadEnds) printf(" (%d, %d)", d.x, d.y);
                printf("\n");
            }
            if (!ok) failures++;
            if (showMaps) PrintReachMap(level, r);
        }
    }
    return failures == 0 ? 0 : 1;
}

// A picture of the whole drawn map: the backdrop repeated behind, then each block's
// background and foreground sprite, blended by their alpha.
int Preview(const std::string& levelName, const std::string& dataDir, const std::string& outPath,
            const CSpriteNames& names) {
    // The missions are needed because a level source names neither its backdrop nor its sheets;
    // both come from the mission that plays it.
    std::vector<SMissionSource> missions;
    if (!ReadMissionList(missions)) return 1;
    const SMissionSource* mission = nullptr;
    const SMissionLevel* entry = nullptr;
    for (const SMissionSource& m : missions)
        for (const SMissionLevel& l : m.levels)
            if (l.source == levelName && !mission) {
                // The first mission that lists the level wins. Both pointers lead into missions,
                // which must therefore stay unchanged until the picture is done.
                mission = &m;
                entry = &l;
            }
    // Fail returns false, so this prints the message and gives exit code 1.
    if (!mission) return Fail(levelName, "no mission plays this level") ? 0 : 1;
    SLevelText level;
    if (!ReadLevelSource(levelName, names, level)) return 1;
    std::vector<unsigned char> bytes = BuildLevel(level);
    // One slot for each value of a block's set byte, so the drawing loop can index it without a
    // range test. Null means the mission has no such set.
    std::vector<vxImage*> sheets(256, nullptr);
    for (const SMissionSet& s : mission->sets) {
        sheets[s.set] = new vxImage();
        if (sheets[s.set]->Load((dataDir + "/" + s.sheet).c_str()) != 0)
            fprintf(stderr, "mkworld: %s/%s: can't read the sheet\n", dataDir.c_str(), s.sheet.c_str());
    }
    std::string backPath = entry->backdrop;
    // A leading "data/" is swapped for DATADIR, so "data/sky.tga" is looked up as DATADIR/sky.tga.
    // Other paths are used as they stand.
    if (backPath.compare(0, 5, "data/") == 0) backPath = dataDir + "/" + backPath.substr(5);
    vxImage back;
    // The sizes must be above zero because the tiling below takes remainders by them. Without a
    // backdrop the picture keeps its black ground.
    bool haveBack = back.Load(backPath.c_str()) == 0 && back.Width() > 0 && back.Height() > 0;
    const int w = level.w * 16, h = level.h * 16;
    std::vector<unsigned char> rgb((size_t)w * h * 3, 0);
    auto blend = [&](int px, int py, const vxColor& c) {
        unsigned char* d = &rgb[((size_t)py * w + px) * 3];
        // Alpha 255 replaces the old value and 0 keeps it. Drawing 200 with alpha 128 over 100
        // gives (200 * 128 + 100 * 127) / 255 = 150.
        int a = c.a;
        d[0] = (unsigned char)((c.r * a + d[0] * (255 - a)) / 255);
        d[1] = (unsigned char)((c.g * a + d[1] * (255 - a)) / 255);
        d[2] = (unsigned char)((c.b * a + d[2] * (255 - a)) / 255);
    };
    if (haveBack)
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) blend(x, y, back.GetPixelColor(x % back.Width(), y % back.Height()));
    for (int cy = 0; cy < level.h; cy++)
        for (int cx = 0; cx < level.w; cx++)
            for (int layer = 1; layer >= 0; layer--) {
                // A block takes four bytes, two per layer: set, then sprite. Rows are MAP_W blocks
                // apart even when the level is narrower. Layer 1 is drawn before layer 0, so the
                // foreground ends up on top.
                const unsigned char* b = &bytes[(cy * MAP_W + cx) * 4 + layer * 2];
                // Set 0 with sprite 0 means an empty layer. Sets without a sheet and sprite
                // numbers above 127 are left out as well.
                if ((b[0] == 0 && b[1] == 0) || !sheets[b[0]] || b[1] > 127) continue;
                const vxImage* sheet = sheets[b[0]];
                // A sheet holds 16 sprites per row, each 16 pixels square. Sprite 35 is in column
                // 3 of row 2, so its corner is at (48, 32).
                int sx = (b[1] % 16) * 16, sy = (b[1] / 16) * 16;
                for (int y = 0; y < 16; y++)
                    for (int x = 0; x < 16; x++) {
                        vxColor c = sheet->GetPixelColor(sx + x, sy + y);
                        if (c.a) blend(cx * 16 + x, cy * 16 + y, c);
                    }
            }
    for (vxImage* i : sheets) delete i;
    // 24-bit Targa, rows from the top
    std::string tga(18, '\0');
    // Type 2 is an uncompressed true-colour image.
    tga[2] = 2;
    // Sizes are stored low byte first: a width of 2048 becomes the bytes 0 and 8.
    tga[12] = (char)(w & 255);
    tga[13] = (char)(w >> 8);
    tga[14] = (char)(h & 255);
    tga[15] = (char)(h >> 8);
    tga[16] = 24;
    // This descriptor bit puts the origin at the top left. Without it a viewer would show the
    // picture upside down.
    tga[17] = 0x20;
    for (size_t i = 0; i < rgb.size(); i += 3) {
        // Targa stores each pixel as blue, green, red, the reverse of the order in rgb.
        tga += (char)rgb[i + 2];
        tga += (char)rgb[i + 1];
        tga += (char)rgb[i];
    }
    return WriteWholeFile(outPath, tga) ? 0 : 1;
}

void Usage() {
    fprintf(stderr,
            "usage: mkworld [-a ASSETS] OUTDIR\n"
            "       mkworld [-a ASSETS] --check DATADIR [--maps]\n"
            "       mkworld [-a ASSETS] --preview LEVEL DATADIR OUT.tga\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::string out, checkDir, previewLevel, previewData, previewOut;
    bool maps = false;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        // An option that lacks its value fails this test and falls through to the usage message.
        // As nothing is read until all arguments are parsed, -a may stand anywhere on the line.
        if (a == "-a" && i + 1 < argc)
            g_sAssets = argv[++i];
        else if (a == "--check" && i + 1 < argc)
            checkDir = argv[++i];
        else if (a == "--maps")
            maps = true;
        else if (a == "--preview" && i + 3 < argc) {
            previewLevel = argv[++i];
            previewData = argv[++i];
            previewOut = argv[++i];
        }
        else if (!a.empty() && a[0] != '-' && out.empty())
            out = a;
        else {
            Usage();
            return 2;
        }
    }
    // Each non-empty string counts as 1, so exactly one of OUTDIR, --check and --preview must be
    // given. OUTDIR together with --check makes 2 and is refused. Usage errors exit with 2, failed
    // work with 1.
    int modes = !out.empty() + !checkDir.empty() + !previewLevel.empty();
    if (modes != 1) {
        Usage();
        return 2;
    }
    CSpriteNames names;
    // All three modes turn sprite names into numbers, so the names are loaded before the mode is
    // chosen.
    if (!LoadNames(names)) return 1;
    if (!previewLevel.empty()) return Preview(previewLevel, previewData, previewOut, names);
    if (!checkDir.empty()) return Check(checkDir, names, maps);
    if (!MakeDirs(out)) return 1;
    // Music first: the missions look up each backdrop's track.
    if (!BuildSounds(out) || !BuildMusic(out) || !BuildMacros(out, names) ||
        !BuildMissions(out, names))
        return 1;
    return 0;
}
