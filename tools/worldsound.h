// Sound effects from text recipes: a few voices (tones or filtered noise) with swept pitch
// and a straight-line loudness, mixed into 22050 Hz 16-bit mono WAV data.
//
// Recipe lines ('#' starts a comment):
//   length SECONDS                 total length
//   gain G                         master volume, 0-1 (default 1)
//   voice WAVE START DUR F0 F1 A0 A1 [option=value ...]
// WAVE is sine, square, triangle, saw or noise. The pitch glides from F0 to F1 Hz (for
// noise: the low-pass cut-off), the loudness from A0 to A1, over DUR seconds from START.
// Options: sweep=exp|lin (default exp), duty=D (square, default 0.5), vib=RATE:DEPTH
// (vibrato in Hz and fraction of the pitch), seed=N (noise), fade=SECONDS (ramps at both
// ends, default 0.004, so that no voice clicks).
// All arithmetic is our own (no libm), so the same recipe gives the same bytes everywhere.
#ifndef WORLDSOUND_H
#define WORLDSOUND_H

#include <cstdint>
#include <string>
#include <vector>
#include "worldtext.h"

namespace world {

enum { SOUND_RATE = 22050 };

enum EWave { WAVE_SINE, WAVE_SQUARE, WAVE_TRIANGLE, WAVE_SAW, WAVE_NOISE };

struct SVoice {
    EWave wave = WAVE_SINE;
    double start = 0, dur = 0, f0 = 0, f1 = 0, a0 = 0, a1 = 0;
    bool expSweep = true;
    double duty = 0.5;
    double vibRate = 0, vibDepth = 0;
    uint32_t seed = 1;
    double fade = 0.004;
};

struct SRecipe {
    double length = 0;
    double gain = 1;
    std::vector<SVoice> voices;
};

// sin(2 pi p) for a phase p in cycles, by a Taylor series on a quarter wave.
inline double SinCycles(double p) {
    p -= (double)(long long)p;
    if (p < 0) p += 1;
    // fold onto [-0.25, 0.25]
    if (p > 0.75)
        p -= 1;
    else if (p > 0.25)
        p = 0.5 - p;
    const double x = p * 6.283185307179586;
    const double x2 = x * x;
    double term = x, sum = x;
    for (int k = 1; k <= 7; k++) {
        term *= -x2 / ((2 * k) * (2 * k + 1));
        sum += term;
    }
    return sum;
}

// e^v for the small range that sweeps need, by squaring a short series.
inline double ExpSmall(double v) {
    int halvings = 0;
    while (v > 0.5 || v < -0.5) {
        v *= 0.5;
        halvings++;
    }
    double term = 1, sum = 1;
    for (int k = 1; k <= 12; k++) {
        term *= v / k;
        sum += term;
    }
    while (halvings--) sum *= sum;
    return sum;
}

inline double LogPositive(double v) {
    // ln v = 2 atanh((v - 1) / (v + 1)), after scaling v into [0.5, 2)
    double k = 0;
    while (v >= 2) {
        v *= 0.5;
        k += 1;
    }
    while (v < 0.5) {
        v *= 2;
        k -= 1;
    }
    double z = (v - 1) / (v + 1), z2 = z * z, term = z, sum = 0;
    for (int n = 1; n < 60; n += 2) {
        sum += term / n;
        term *= z2;
    }
    return 2 * sum + k * 0.6931471805599453;
}

// Leaves quiet samples alone and bends loud ones smoothly below full scale, so that a
// loud mix never clips hard.
inline double SoftLimit(double s) {
    const double knee = 0.75, room = 1 - knee;
    double a = s < 0 ? -s : s;
    if (a <= knee) return s;
    double e = ExpSmall(2 * (a - knee) / room);  // tanh by its exponential form
    double bent = knee + room * (e - 1) / (e + 1);
    return s < 0 ? -bent : bent;
}

inline bool ParseNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = strtod(s.c_str(), &end);
    return end && *end == 0;
}

inline bool ParseRecipe(const std::string& text, SRecipe& out, std::string& err) {
    out = SRecipe();
    std::vector<std::string> lines = TextLines(text);
    bool haveLength = false;
    for (size_t i = 0; i < lines.size(); i++) {
        std::string line = lines[i];
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::vector<std::string> w = SplitWords(line);
        if (w.empty()) continue;
        auto fail = [&](const std::string& what) {
            err = "line " + std::to_string(i + 1) + ": " + what;
            return false;
        };
        if (w[0] == "length") {
            if (w.size() != 2 || !ParseNumber(w[1], out.length) || out.length <= 0 ||
                out.length > 5)
                return fail("length must be one number of seconds, above 0 and at most 5");
            haveLength = true;
        } else if (w[0] == "gain") {
            if (w.size() != 2 || !ParseNumber(w[1], out.gain) || out.gain < 0 || out.gain > 1)
                return fail("gain must be one number from 0 to 1");
        } else if (w[0] == "voice") {
            if (w.size() < 8) return fail("voice needs WAVE START DUR F0 F1 A0 A1");
            SVoice v;
            static const char* const kWaves[] = {"sine", "square", "triangle", "saw", "noise"};
            int wave = -1;
            for (int k = 0; k < 5; k++)
                if (w[1] == kWaves[k]) wave = k;
            if (wave < 0) return fail("unknown wave \"" + w[1] + "\"");
            v.wave = (EWave)wave;
            double* fields[] = {&v.start, &v.dur, &v.f0, &v.f1, &v.a0, &v.a1};
            for (int k = 0; k < 6; k++)
                if (!ParseNumber(w[2 + k], *fields[k])) return fail("\"" + w[2 + k] + "\" is not a number");
            if (v.start < 0 || v.dur <= 0) return fail("start must be 0 or more and dur above 0");
            if (v.f0 <= 0 || v.f1 <= 0 || v.f0 > 11000 || v.f1 > 11000)
                return fail("frequencies must lie above 0 and at most 11000 Hz");
            if (v.a0 < 0 || v.a1 < 0 || v.a0 > 1 || v.a1 > 1)
                return fail("loudness must lie from 0 to 1");
            v.seed = (uint32_t)(out.voices.size() * 7919 + 1);
            for (size_t k = 8; k < w.size(); k++) {
                size_t eq = w[k].find('=');
                if (eq == std::string::npos) return fail("option \"" + w[k] + "\" needs =");
                std::string key = w[k].substr(0, eq), val = w[k].substr(eq + 1);
                double d = 0;
                if (key == "sweep" && (val == "exp" || val == "lin")) {
                    v.expSweep = val == "exp";
                } else if (key == "duty" && ParseNumber(val, d) && d > 0 && d < 1) {
                    v.duty = d;
                } else if (key == "vib") {
                    size_t colon = val.find(':');
                    if (colon == std::string::npos || !ParseNumber(val.substr(0, colon), v.vibRate) ||
                        !ParseNumber(val.substr(colon + 1), v.vibDepth) || v.vibRate < 0 ||
                        v.vibDepth < 0 || v.vibDepth > 0.5)
                        return fail("vib wants RATE:DEPTH, depth at most 0.5");
                } else if (key == "seed" && ParseNumber(val, d) && d >= 1 && d < 4e9) {
                    v.seed = (uint32_t)d;
                } else if (key == "fade" && ParseNumber(val, d) && d >= 0 && d <= 1) {
                    v.fade = d;
                } else {
                    return fail("bad option \"" + w[k] + "\"");
                }
            }
            out.voices.push_back(v);
        } else {
            return fail("unknown word \"" + w[0] + "\"");
        }
    }
    if (!haveLength) {
        err = "the recipe has no length";
        return false;
    }
    if (out.voices.empty()) {
        err = "the recipe has no voice";
        return false;
    }
    return true;
}

// Mixes the recipe into signed 16-bit samples, SOUND_RATE a second unless told otherwise.
inline std::vector<int16_t> RenderRecipe(const SRecipe& r, int rate = SOUND_RATE) {
    const int total = (int)(r.length * rate + 0.5);
    std::vector<double> mix(total, 0.0);
    for (const SVoice& v : r.voices) {
        const int first = (int)(v.start * rate + 0.5);
        const int count = (int)(v.dur * rate + 0.5);
        const double ratioLog = LogPositive(v.f1 / v.f0);
        double phase = 0, vibPhase = 0, lowpass = 0;
        uint32_t rng = v.seed;
        for (int n = 0; n < count && first + n < total; n++) {
            const double u = count > 1 ? (double)n / (count - 1) : 0;  // 0..1 through the voice
            const double t = (double)n / rate;
            double f = v.expSweep ? v.f0 * ExpSmall(ratioLog * u) : v.f0 + (v.f1 - v.f0) * u;
            if (v.vibRate > 0) {
                f *= 1 + v.vibDepth * SinCycles(vibPhase);
                vibPhase += v.vibRate / rate;
            }
            double s = 0;
            switch (v.wave) {
            case WAVE_SINE: s = SinCycles(phase); break;
            case WAVE_SQUARE:
                // shifted so that a narrow pulse has no steady offset either
                s = ((phase - (long long)phase) < v.duty ? 1 : -1) - (2 * v.duty - 1);
                break;
            case WAVE_TRIANGLE: {
                double p = phase - (long long)phase;
                s = p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
                break;
            }
            case WAVE_SAW: s = 2 * (phase - (long long)phase) - 1; break;
            case WAVE_NOISE: {
                rng = rng * 1664525u + 1013904223u;
                double white = (double)(rng >> 8) / 8388608.0 - 1.0;
                // one-pole low-pass; k from the cut-off, capped below 1
                double k = 6.283185307179586 * f / rate;
                if (k > 1) k = 1;
                lowpass += k * (white - lowpass);
                s = lowpass * (1.5 / (0.5 + k));  // keep dull noise about as loud as bright
                break;
            }
            }
            phase += f / rate;
            double amp = v.a0 + (v.a1 - v.a0) * u;
            const double sinceStart = t, untilEnd = (double)(count - 1 - n) / rate;
            if (v.fade > 0) {
                if (sinceStart < v.fade) amp *= sinceStart / v.fade;
                if (untilEnd < v.fade) amp *= untilEnd / v.fade;
            }
            mix[first + n] += s * amp;
        }
    }
    std::vector<int16_t> out(total);
    for (int n = 0; n < total; n++) {
        double s = SoftLimit(mix[n] * r.gain);
        double scaled = s * 32767.0;
        out[n] = (int16_t)(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
    }
    return out;
}

inline void PutLE(std::string& s, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; i++) s += (char)((v >> (8 * i)) & 0xff);
}

// A canonical 44-byte-header PCM WAV file.
inline std::string WavBytes(const std::vector<int16_t>& samples) {
    const uint32_t dataBytes = (uint32_t)samples.size() * 2;
    std::string s = "RIFF";
    PutLE(s, 36 + dataBytes, 4);
    s += "WAVEfmt ";
    PutLE(s, 16, 4);
    PutLE(s, 1, 2);               // PCM
    PutLE(s, 1, 2);               // mono
    PutLE(s, SOUND_RATE, 4);
    PutLE(s, SOUND_RATE * 2, 4);  // bytes per second
    PutLE(s, 2, 2);               // block align
    PutLE(s, 16, 2);              // bits per sample
    s += "data";
    PutLE(s, dataBytes, 4);
    for (int16_t v : samples) PutLE(s, (uint16_t)v, 2);
    return s;
}

}  // namespace world

#endif
