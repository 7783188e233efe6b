#include "synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng::synth {
namespace {

using nlohmann::json;

constexpr double kPi = 3.14159265358979323846;
constexpr double kEffectPeak = 0.5;  // gentle for small ears
constexpr double kMusicPeak = 0.35;  // music sits under the effects
constexpr double kMinRamp = 0.002;   // shortest attack or release that does not click
constexpr double kMaxSeconds = 60.0;
constexpr double kMaxHz = 20000.0;
constexpr std::size_t kMaxVoices = 20000;
constexpr double kMaxSoundingSeconds = 600.0;  // far more than any clip of the game needs
constexpr std::size_t kBlock = 32;  // samples between control updates (pitch, level, noise band)

// ---------------------------------------------------------------- errors and reading values

[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw std::invalid_argument(where + ": " + what);
}

std::string show(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// One JSON object whose keys are checked against a list, so a misspelt key is an error
// instead of a silently ignored setting.
class Fields {
public:
    Fields(const json& j, std::string path, std::initializer_list<const char*> allowed)
        : j_(j), path_(std::move(path)) {
        if (!j.is_object()) fail(path_.empty() ? "recipe" : path_, "must be an object");
        for (auto it = j.begin(); it != j.end(); ++it) {
            const bool known = std::any_of(allowed.begin(), allowed.end(),
                                           [&](const char* k) { return it.key() == k; });
            if (!known) fail(at(it.key()), "unknown key");
        }
    }

    bool has(const char* key) const { return j_.contains(key); }
    const json& get(const char* key) const { return j_.at(key); }
    std::string at(const std::string& key) const { return path_.empty() ? key : path_ + "." + key; }

    // A number in [lo, hi], or (lo, hi] when above_lo is set.
    double number(const char* key, double fallback, double lo, double hi,
                  bool above_lo = false) const {
        if (!has(key)) return fallback;
        const json& v = get(key);
        const bool ok = v.is_number() && (above_lo ? v.get<double>() > lo : v.get<double>() >= lo) &&
                        v.get<double>() <= hi;
        if (!ok) {
            fail(at(key), std::string("must be a number ") + (above_lo ? "above " : "from ") +
                              show(lo) + (above_lo ? " up to " : " to ") + show(hi) +
                              ", got " + v.dump());
        }
        return v.get<double>();
    }

    double required_number(const char* key, double lo, double hi, bool above_lo = false) const {
        if (!has(key)) fail(at(key), "missing");
        return number(key, 0, lo, hi, above_lo);
    }

    bool flag(const char* key) const {
        if (!has(key)) return false;
        if (!get(key).is_boolean()) fail(at(key), "must be true or false, got " + get(key).dump());
        return get(key).get<bool>();
    }

    std::string text(const char* key) const {
        if (!get(key).is_string()) fail(at(key), "must be a string, got " + get(key).dump());
        return get(key).get<std::string>();
    }

private:
    const json& j_;
    std::string path_;
};

// Frequency of a note name such as "A4", "F#3" or "Bb5" (C4 is middle C, A4 is 440 Hz).
std::optional<double> note_hz(std::string_view name) {
    static constexpr std::array<int, 7> kSemitone = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return std::nullopt;
    int semitone = kSemitone[static_cast<std::size_t>(name[0] - 'A')];
    std::size_t i = 1;
    if (name[i] == '#') {
        ++semitone;
        ++i;
    } else if (name[i] == 'b') {
        --semitone;
        ++i;
    }
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '9') return std::nullopt;
    const int midi = (name[i] - '0' + 1) * 12 + semitone;
    return 440.0 * std::exp2((midi - 69) / 12.0);
}

double pitch_of(const json& v, const std::string& where) {
    if (v.is_number()) {
        const double hz = v.get<double>();
        if (hz <= 0 || hz > kMaxHz) fail(where, "must be above 0 up to 20000 Hz, got " + v.dump());
        return hz;
    }
    if (v.is_string()) {
        if (auto hz = note_hz(v.get<std::string>())) return *hz;
        fail(where, v.dump() + " is not a note name (like C4, F#3, Bb5)");
    }
    fail(where, "must be a frequency in Hz or a note name, got " + v.dump());
}

// ---------------------------------------------------------------- the plan of a clip

enum class Wave { sine, square, triangle, saw, noise };

struct PitchPoint {
    double t;
    double hz;
};

struct Wobble {
    double rate = 0;
    double depth = 0;
};

struct Envelope {
    double attack = 0.005;
    double decay = 0;
    double sustain = 1;
    double release = 0.01;
};

struct Partial {
    double ratio;
    double gain;
};

// One sounding copy of a layer, after its notes and repeats are spelled out.
struct Voice {
    Wave wave = Wave::sine;
    double start = 0;
    double duration = 0;
    std::vector<PitchPoint> pitch;  // empty: unpitched (white) noise
    bool exp_sweep = true;
    Wobble vibrato;
    Wobble tremolo;
    Envelope env;
    double gain = 1;
    std::vector<Partial> partials;  // empty: the plain wave
    double lowpass = 0;
    double highpass = 0;
    double bandpass = 0;
    double q = 1;
    std::uint32_t seed = 1;
};

struct Plan {
    std::vector<Voice> voices;
    double seconds = 0;
    bool loop = false;
    bool duck = false;
    double peak = kEffectPeak;
};

std::uint32_t mix_bits(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// Small, fast and identical on every platform.
class Rng {
public:
    explicit Rng(std::uint32_t seed) : state_(mix_bits(seed) | 1U) {}
    std::uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    double unit() { return (next() >> 8) * (1.0 / 16777216.0); }  // [0, 1)

private:
    std::uint32_t state_;
};

Wave wave_of(const Fields& f) {
    if (!f.has("wave")) fail(f.at("wave"), "missing (sine, square, triangle, saw or noise)");
    const std::string name = f.text("wave");
    if (name == "sine") return Wave::sine;
    if (name == "square") return Wave::square;
    if (name == "triangle") return Wave::triangle;
    if (name == "saw") return Wave::saw;
    if (name == "noise") return Wave::noise;
    fail(f.at("wave"), "unknown wave \"" + name + "\" (sine, square, triangle, saw or noise)");
}

Wobble wobble_of(const Fields& layer, const char* key, double max_depth) {
    if (!layer.has(key)) return {};
    const Fields f(layer.get(key), layer.at(key), {"rate", "depth"});
    return {f.required_number("rate", 0, 50, true), f.required_number("depth", 0, max_depth)};
}

Envelope envelope_of(const Fields& f) {
    Envelope env;
    env.attack = std::max(kMinRamp, f.number("attack", env.attack, 0, kMaxSeconds));
    env.decay = f.number("decay", env.decay, 0, kMaxSeconds);
    env.sustain = f.number("sustain", f.has("decay") ? 0.0 : 1.0, 0, 1);
    env.release = std::max(kMinRamp, f.number("release", env.release, 0, kMaxSeconds));
    return env;
}

std::vector<PitchPoint> pitch_path_of(const Fields& f, double duration) {
    const json& v = f.get("freq");
    const std::string where = f.at("freq");
    std::vector<PitchPoint> path;
    if (!v.is_array()) {
        path.push_back({0, pitch_of(v, where)});
        if (f.has("to")) path.push_back({duration, pitch_of(f.get("to"), f.at("to"))});
        return path;
    }
    if (f.has("to")) fail(f.at("to"), "not allowed with a freq path");
    if (v.empty()) fail(where, "needs at least one [seconds, pitch] point");
    for (std::size_t i = 0; i < v.size(); ++i) {
        const std::string point = where + "[" + std::to_string(i) + "]";
        const json& p = v[i];
        if (!p.is_array() || p.size() != 2 || !p[0].is_number())
            fail(point, "must be [seconds, pitch], got " + p.dump());
        const double t = p[0].get<double>();
        if (t < 0 || (!path.empty() && t < path.back().t))
            fail(point, "times must start at 0 or later and never go back");
        path.push_back({t, pitch_of(p[1], point)});
    }
    return path;
}

std::vector<Partial> partials_of(const Fields& f, Wave wave) {
    if (!f.has("partials")) return {};
    const json& v = f.get("partials");
    const std::string where = f.at("partials");
    if (wave == Wave::noise) fail(where, "not allowed on noise");
    if (!v.is_array() || v.empty()) fail(where, "must be a list of [ratio, level] pairs");
    std::vector<Partial> partials;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const json& p = v[i];
        const bool ok = p.is_array() && p.size() == 2 && p[0].is_number() && p[1].is_number() &&
                        p[0].get<double>() > 0 && p[0].get<double>() <= 64 &&
                        p[1].get<double>() >= 0 && p[1].get<double>() <= 4;
        if (!ok) {
            fail(where + "[" + std::to_string(i) + "]",
                 "must be [ratio above 0 up to 64, level 0 to 4], got " + p.dump());
        }
        partials.push_back({p[0].get<double>(), p[1].get<double>()});
    }
    return partials;
}

// One note (or chord, rest or unpitched hit) of a "notes" melody.
struct Note {
    double at_beats = 0;
    double beats = 1;
    std::vector<double> hz;  // empty: a rest; 0: an unpitched hit
};

double beats_of(const std::string& text, const std::string& where) {
    char* end = nullptr;
    const double beats = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || !(beats > 0) || beats > 64)
        fail(where, "beats must be a number above 0 up to 64");
    return beats;
}

std::vector<Note> notes_of(const Fields& f, Wave wave, double& total_beats) {
    const std::string where = f.at("notes");
    std::istringstream in(f.text("notes"));
    std::vector<Note> notes;
    total_beats = 0;
    std::string token;
    for (int index = 1; in >> token; ++index) {
        const std::string here = where + ": note " + std::to_string(index) + " \"" + token + "\"";
        const std::size_t colon = token.find(':');
        Note note;
        note.at_beats = total_beats;
        if (colon != std::string::npos) note.beats = beats_of(token.substr(colon + 1), here);
        const std::string pitches = token.substr(0, colon);
        if (pitches != "-") {
            std::istringstream chord(pitches);
            std::string name;
            while (std::getline(chord, name, '+')) {
                if (name == "x") {
                    if (wave != Wave::noise) fail(here, "\"x\" is an unpitched hit, only for noise");
                    note.hz.push_back(0);
                } else if (auto hz = note_hz(name)) {
                    note.hz.push_back(*hz);
                } else {
                    fail(here, "\"" + name + "\" is not a note name (like C4, F#3, Bb5), \"-\" or \"x\"");
                }
            }
            if (note.hz.empty()) fail(here, "needs a pitch, \"-\" or \"x\"");
        }
        total_beats += note.beats;
        notes.push_back(std::move(note));
    }
    if (notes.empty()) fail(where, "needs at least one note");
    return notes;
}

struct Repeat {
    int count = 1;
    double every = 0;
    double jitter = 0;
    double vary = 0;
    double gain_vary = 0;
};

Repeat repeat_of(const Fields& layer, std::optional<double> default_every) {
    Repeat r;
    if (!layer.has("repeat")) return r;
    const Fields f(layer.get("repeat"), layer.at("repeat"),
                   {"count", "every", "jitter", "vary", "gain_vary"});
    const double count = f.required_number("count", 1, 1000);
    if (count != std::floor(count)) fail(f.at("count"), "must be a whole number");
    r.count = static_cast<int>(count);
    if (!f.has("every") && !default_every) fail(f.at("every"), "missing");
    r.every = default_every ? f.number("every", *default_every, 0, kMaxSeconds)
                            : f.required_number("every", 0, kMaxSeconds);
    r.jitter = f.number("jitter", 0, 0, kMaxSeconds);
    r.vary = f.number("vary", 0, 0, 24);
    r.gain_vary = f.number("gain_vary", 0, 0, 1);
    return r;
}

// Adds the voices of one layer to the plan; returns the layer's nominal end (where a loop
// made of it would wrap).
double add_layer(const json& j, const std::string& path, std::size_t index, double clip_tempo,
                 Plan& plan) {
    const Fields f(j, path,
                   {"wave", "start", "duration", "freq", "to", "sweep", "vibrato", "tremolo",
                    "attack", "decay", "sustain", "release", "gain", "partials", "lowpass",
                    "highpass", "bandpass", "q", "seed", "repeat", "notes", "tempo", "legato",
                    "about"});
    Voice base;
    base.wave = wave_of(f);
    base.start = f.number("start", 0, 0, kMaxSeconds);
    base.env = envelope_of(f);
    base.gain = f.number("gain", 1, 0, 4);
    base.partials = partials_of(f, base.wave);
    base.vibrato = wobble_of(f, "vibrato", 12);
    base.tremolo = wobble_of(f, "tremolo", 1);
    base.lowpass = f.number("lowpass", 0, 0, kMaxHz, true);
    base.highpass = f.number("highpass", 0, 0, kMaxHz, true);
    base.bandpass = f.number("bandpass", 0, 0, kMaxHz, true);
    base.q = f.number("q", 1, 0.1, 50);
    const double seed = f.number("seed", static_cast<double>(index) + 1, 0, 4294967295.0);
    base.seed = mix_bits(static_cast<std::uint32_t>(seed));
    if (f.has("sweep")) {
        const std::string sweep = f.text("sweep");
        if (sweep != "exp" && sweep != "linear")
            fail(f.at("sweep"), "must be \"exp\" or \"linear\", got \"" + sweep + "\"");
        base.exp_sweep = sweep == "exp";
    }
    const bool ends_by_itself = base.env.sustain == 0 && base.env.decay > 0;
    const bool has_duration = f.has("duration");
    const double duration = has_duration ? f.required_number("duration", 0, kMaxSeconds, true)
                                         : base.env.attack + base.env.decay;

    // The layer's notes (one plain note when it has none), at seconds from the layer start.
    std::vector<Voice> notes;
    double nominal_length = 0;
    if (f.has("notes")) {
        if (f.has("to")) fail(f.at("to"), "not allowed with notes (the notes give the pitch)");
        // Noise may keep a band for its unpitched hits; a tone takes every pitch from its notes.
        if (f.has("freq") && base.wave != Wave::noise)
            fail(f.at("freq"), "not allowed with notes on a tone (the notes give the pitch)");
        const std::vector<PitchPoint> hit_band =
            f.has("freq") ? pitch_path_of(f, 0) : std::vector<PitchPoint>{};
        const double tempo = f.number("tempo", clip_tempo, 20, 1000);
        const double legato = f.number("legato", 1, 0, 1, true);
        const double beat = 60.0 / tempo;
        double total_beats = 0;
        for (const Note& note : notes_of(f, base.wave, total_beats)) {
            for (double hz : note.hz) {
                Voice v = base;
                v.start = note.at_beats * beat;
                v.duration = has_duration ? duration : note.beats * beat * legato;
                v.pitch = hz > 0 ? std::vector<PitchPoint>{{0, hz}} : hit_band;
                notes.push_back(std::move(v));
            }
        }
        nominal_length = total_beats * beat;
    } else {
        for (const char* key : {"tempo", "legato"})
            if (f.has(key)) fail(f.at(key), "only for a layer with notes");
        if (!has_duration && !ends_by_itself)
            fail(f.at("duration"), "missing (or give a decay with sustain 0)");
        Voice v = base;
        v.start = 0;  // notes are placed from the layer's start
        v.duration = duration;
        if (f.has("freq")) {
            v.pitch = pitch_path_of(f, duration);
        } else if (base.wave != Wave::noise) {
            fail(f.at("freq"), "missing (a tone needs a pitch)");
        } else if (f.has("to")) {
            fail(f.at("to"), "needs a freq to sweep from");
        }
        notes.push_back(std::move(v));
        nominal_length = duration;
    }

    const Repeat repeat =
        repeat_of(f, f.has("notes") ? std::optional<double>(nominal_length) : std::nullopt);
    Rng rng(base.seed);
    for (int copy = 0; copy < repeat.count; ++copy) {
        const double offset = copy * repeat.every + repeat.jitter * rng.unit();
        const double pitch_scale = std::exp2(repeat.vary * (2 * rng.unit() - 1) / 12.0);
        const double gain_scale = 1 - repeat.gain_vary * rng.unit();
        for (std::size_t n = 0; n < notes.size(); ++n) {
            Voice v = notes[n];
            v.start += base.start + offset;
            for (PitchPoint& p : v.pitch) p.hz = std::min(kMaxHz, p.hz * pitch_scale);
            v.gain *= gain_scale;
            v.seed = mix_bits(base.seed + static_cast<std::uint32_t>(copy) * 7919U +
                              static_cast<std::uint32_t>(n) * 104729U);
            if (plan.voices.size() >= kMaxVoices) fail(path, "too many notes and repeats");
            plan.voices.push_back(std::move(v));
        }
    }
    return base.start + (repeat.count - 1) * repeat.every + nominal_length;
}

Plan plan_of(const json& recipe) {
    const Fields f(recipe, "", {"layers", "gain", "music", "loop", "length", "tempo", "duck", "about"});
    Plan plan;
    plan.loop = f.flag("loop");
    plan.duck = f.flag("duck");
    if (plan.duck && f.flag("music")) fail("duck", "music cannot duck under itself");
    plan.peak = (f.flag("music") ? kMusicPeak : kEffectPeak) * f.number("gain", 1, 0, 1, true);
    const double tempo = f.number("tempo", 120, 20, 1000);
    if (!f.has("layers")) fail("layers", "missing");
    const json& layers = f.get("layers");
    if (!layers.is_array() || layers.empty()) fail("layers", "must be a list of at least one layer");

    double nominal_end = 0;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const std::string path = "layers[" + std::to_string(i) + "]";
        nominal_end = std::max(nominal_end, add_layer(layers[i], path, i, tempo, plan));
    }
    double content_end = 0, sounding = 0;
    for (const Voice& v : plan.voices) {
        content_end = std::max(content_end, v.start + v.duration);
        sounding += v.duration;
    }
    // Voices can overlap: the work of making a clip is the sum of their lengths, not its own.
    if (sounding > kMaxSoundingSeconds)
        fail("layers", "its notes and repeats sound for " + show(sounding) + " s in all, more than a clip's " +
                           show(kMaxSoundingSeconds) + " s");

    if (f.has("length")) {
        plan.seconds = f.number("length", 0, 0, kMaxSeconds, true);
        if (!plan.loop && plan.seconds + 1e-9 < content_end)
            fail("length", "cuts a layer short: the last one ends at " + show(content_end) + " s");
    } else {
        plan.seconds = plan.loop ? nominal_end : content_end;
    }
    if (plan.seconds > kMaxSeconds) fail("length", "clips are at most 60 s, this one is " + show(plan.seconds) + " s");
    if (plan.seconds <= 0) fail("length", "the clip has no length");
    return plan;
}

std::size_t sample_count(double seconds, int rate) {
    return static_cast<std::size_t>(std::max(1LL, std::llround(seconds * rate)));
}

void check_rate(int rate) {
    if (rate < 8000 || rate > 192000)
        throw std::invalid_argument("rate: must be 8000 to 192000 Hz, got " + std::to_string(rate));
}

// ---------------------------------------------------------------- rendering

double fall(double x) {  // exponential 1 -> 0 over x in [0, 1]
    static const double kFloor = std::exp(-4.0);
    x = std::clamp(x, 0.0, 1.0);
    return (std::exp(-4.0 * x) - kFloor) / (1.0 - kFloor);
}

double envelope_at(const Envelope& env, double t, double duration) {
    double attack = env.attack;
    double release = env.release;
    if (attack + release > duration) {
        const double k = duration / (attack + release);
        attack *= k;
        release *= k;
    }
    double level = env.sustain;
    if (t < attack) {
        level = 0.5 - 0.5 * std::cos(kPi * t / attack);
    } else if (t < attack + env.decay) {
        level = env.sustain + (1 - env.sustain) * fall((t - attack) / env.decay);
    }
    const double release_start = duration - release;
    if (t > release_start) level *= fall((t - release_start) / release);
    return std::max(0.0, level);
}

double level_at(const Voice& v, double t) {
    double level = v.gain * envelope_at(v.env, t, v.duration);
    if (v.tremolo.depth > 0)
        level *= 1 - v.tremolo.depth * (0.5 - 0.5 * std::cos(2 * kPi * v.tremolo.rate * t));
    return level;
}

// Pitch of a voice at a time, vibrato included.
class PitchTrack {
public:
    explicit PitchTrack(const Voice& v) : v_(v) {}

    double at(double t) {
        const auto& path = v_.pitch;
        while (next_ < path.size() && path[next_].t <= t) ++next_;
        double hz;
        if (next_ == 0) {
            hz = path.front().hz;
        } else if (next_ == path.size()) {
            hz = path.back().hz;
        } else {
            const PitchPoint& a = path[next_ - 1];
            const PitchPoint& b = path[next_];
            const double x = (t - a.t) / (b.t - a.t);
            hz = v_.exp_sweep ? a.hz * std::pow(b.hz / a.hz, x) : a.hz + (b.hz - a.hz) * x;
        }
        if (v_.vibrato.depth > 0)
            hz *= std::exp2(v_.vibrato.depth / 12.0 * std::sin(2 * kPi * v_.vibrato.rate * t));
        return hz;
    }

private:
    const Voice& v_;
    std::size_t next_ = 0;
};

// Second-order filter (the usual cookbook forms), run in double for stability at low cutoffs.
class Biquad {
public:
    enum class Kind { lowpass, highpass, bandpass };

    void set(Kind kind, double hz, double q, int rate) {
        const double w = 2 * kPi * std::min(hz, 0.45 * rate) / rate;
        const double cosw = std::cos(w);
        const double alpha = std::sin(w) / (2 * q);
        double b0 = 0, b1 = 0, b2 = 0;
        switch (kind) {
            case Kind::lowpass:
                b0 = b2 = (1 - cosw) / 2;
                b1 = 1 - cosw;
                break;
            case Kind::highpass:
                b0 = b2 = (1 + cosw) / 2;
                b1 = -(1 + cosw);
                break;
            case Kind::bandpass:
                b0 = alpha;
                b2 = -alpha;
                break;
        }
        const double a0 = 1 + alpha;
        b0_ = b0 / a0;
        b1_ = b1 / a0;
        b2_ = b2 / a0;
        a1_ = -2 * cosw / a0;
        a2_ = (1 - alpha) / a0;
    }

    void run(float* data, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            const double x = data[i];
            const double y = b0_ * x + s1_;
            s1_ = b1_ * x - a1_ * y + s2_;
            s2_ = b2_ * x - a2_ * y;
            data[i] = static_cast<float>(y);
        }
    }

private:
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double s1_ = 0, s2_ = 0;
};

const std::array<float, 1025>& sine_table() {
    static const std::array<float, 1025> table = [] {
        std::array<float, 1025> t{};
        for (std::size_t i = 0; i < t.size(); ++i)
            t[i] = static_cast<float>(std::sin(2 * kPi * static_cast<double>(i) / 1024.0));
        return t;
    }();
    return table;
}

// Softens the steps of square and saw waves so high notes do not alias into harshness.
double poly_blep(double phase, double dt) {
    if (phase < dt) {
        const double x = phase / dt;
        return x + x - x * x - 1;
    }
    if (phase > 1 - dt) {
        const double x = (phase - 1) / dt;
        return x * x + x + x + 1;
    }
    return 0;
}

// Oscillator phase as a 32-bit fraction of a cycle: it wraps by itself and keeps the
// per-sample loop to integer adds and a table lookup.
using Phase = std::uint32_t;
constexpr double kPhaseUnit = 4294967296.0;  // one cycle

double unit_phase(Phase p) { return p * (1.0 / kPhaseUnit); }

struct SineShape {
    const std::array<float, 1025>& table = sine_table();
    float operator()(Phase phase, Phase) const {
        const Phase i = phase >> 22;  // 1024 table steps per cycle
        const float x = static_cast<float>(phase & 0x3FFFFFU) * (1.0f / 4194304.0f);
        return table[i] + (table[i + 1] - table[i]) * x;
    }
};

struct TriangleShape {
    float operator()(Phase phase, Phase) const {
        const Phase q = phase + 0x40000000U;  // a quarter cycle on, so it starts at 0
        const float x = static_cast<float>(q >> 8) * (1.0f / 16777216.0f);
        return 1 - 4 * std::abs(x - 0.5f);
    }
};

struct SawShape {
    float operator()(Phase phase, Phase step) const {
        const double p = unit_phase(phase);
        return static_cast<float>(2 * p - 1 - poly_blep(p, unit_phase(step)));
    }
};

struct SquareShape {
    float operator()(Phase phase, Phase step) const {
        const double p = unit_phase(phase);
        const double dt = unit_phase(step);
        return static_cast<float>((p < 0.5 ? 1.0 : -1.0) + poly_blep(p, dt) -
                                  poly_blep(unit_phase(phase + 0x80000000U), dt));
    }
};

// Level and pitch are updated once per block and glided linearly in between, which keeps
// pow, exp and sin out of the per-sample loops.
class BlockClock {
public:
    BlockClock(const Voice& v, int rate) : v_(v), rate_(rate), next_level_(level_at(v, 0)) {}

    // Level at the start of the block [b, e) and its change per sample.
    std::pair<double, double> level(std::size_t b, std::size_t e) {
        const double start = next_level_;
        next_level_ = level_at(v_, static_cast<double>(e) / rate_);
        return {start, (next_level_ - start) / static_cast<double>(e - b)};
    }

    double seconds(std::size_t i) const { return static_cast<double>(i) / rate_; }

private:
    const Voice& v_;
    int rate_;
    double next_level_;
};

template <class Shape>
void fill_tone(const Voice& v, int rate, Shape shape, std::vector<float>& out) {
    constexpr double kAliasLimit = 0.45;  // cycles per sample; partials above would alias
    const std::vector<Partial> partials =
        v.partials.empty() ? std::vector<Partial>{{1, 1}} : v.partials;
    std::vector<Phase> phases(partials.size(), 0);
    BlockClock clock(v, rate);
    PitchTrack track(v);
    double f1 = track.at(0);
    for (std::size_t b = 0; b < out.size(); b += kBlock) {
        const std::size_t e = std::min(out.size(), b + kBlock);
        const std::size_t n = e - b;
        const double f0 = f1;
        f1 = track.at(clock.seconds(e));
        std::array<float, kBlock> sum{};
        for (std::size_t k = 0; k < partials.size(); ++k) {
            if (std::max(f0, f1) * partials[k].ratio / rate >= kAliasLimit) continue;
            // The step glides linearly over the block, in whole phase units.
            const double scale = partials[k].ratio / rate * kPhaseUnit;
            auto step = static_cast<std::int64_t>(f0 * scale);
            const auto glide = static_cast<std::int64_t>((f1 - f0) * scale / static_cast<double>(n));
            const auto gain = static_cast<float>(partials[k].gain);
            Phase phase = phases[k];
            for (std::size_t i = 0; i < n; ++i, step += glide) {
                sum[i] += gain * shape(phase, static_cast<Phase>(step));
                phase += static_cast<Phase>(step);
            }
            phases[k] = phase;
        }
        const auto [level, slope] = clock.level(b, e);
        for (std::size_t i = 0; i < n; ++i)
            out[b + i] = sum[i] * static_cast<float>(level + slope * static_cast<double>(i));
    }
}

// White noise; each sample is a hash of its index, so no sample waits on the one before.
float noise_at(std::uint32_t seed, std::size_t i) {
    const std::uint32_t bits = mix_bits(seed + static_cast<std::uint32_t>(i) * 0x9E3779B9U);
    return static_cast<float>(bits >> 8) * (2.0f / 16777216.0f) - 1.0f;
}

void fill_noise(const Voice& v, int rate, std::vector<float>& out) {
    BlockClock clock(v, rate);
    // A band that follows the pitch path colours the noise (whooshes, hisses, squeaks).
    std::optional<PitchTrack> track;
    if (!v.pitch.empty()) track.emplace(v);
    Biquad band;
    for (std::size_t b = 0; b < out.size(); b += kBlock) {
        const std::size_t e = std::min(out.size(), b + kBlock);
        for (std::size_t i = b; i < e; ++i) out[i] = noise_at(v.seed, i);
        if (track) {
            band.set(Biquad::Kind::bandpass, track->at(clock.seconds(b)), v.q, rate);
            band.run(out.data() + b, e - b);
        }
        const auto [level, slope] = clock.level(b, e);
        for (std::size_t i = b; i < e; ++i)
            out[i] = static_cast<float>(out[i] * (level + slope * static_cast<double>(i - b)));
    }
}

void apply_fixed_filters(const Voice& v, int rate, std::vector<float>& out) {
    const std::pair<Biquad::Kind, double> filters[] = {{Biquad::Kind::highpass, v.highpass},
                                                        {Biquad::Kind::lowpass, v.lowpass},
                                                        {Biquad::Kind::bandpass, v.bandpass}};
    for (const auto& [kind, hz] : filters) {
        if (hz <= 0) continue;
        Biquad filter;
        filter.set(kind, hz, kind == Biquad::Kind::bandpass ? v.q : std::sqrt(0.5), rate);
        filter.run(out.data(), out.size());
    }
}

// Samples worth rendering: a voice whose envelope has died away is silent for the rest.
std::size_t audible_samples(const Voice& v, int rate) {
    const std::size_t all = sample_count(v.duration, rate);
    if (v.env.sustain > 0) return all;
    const double heard = v.env.attack + v.env.decay;
    return std::min(all, static_cast<std::size_t>(std::ceil(heard * rate)) + 1);
}

// The voice's samples from its start, enveloped and filtered (filters run after the
// envelope, so they never ring in from a hard edge).
void render_voice(const Voice& v, int rate, std::vector<float>& out) {
    out.assign(audible_samples(v, rate), 0.0f);
    switch (v.wave) {
        case Wave::sine: fill_tone(v, rate, SineShape{}, out); break;
        case Wave::triangle: fill_tone(v, rate, TriangleShape{}, out); break;
        case Wave::saw: fill_tone(v, rate, SawShape{}, out); break;
        case Wave::square: fill_tone(v, rate, SquareShape{}, out); break;
        case Wave::noise: fill_noise(v, rate, out); break;
    }
    apply_fixed_filters(v, rate, out);
}

void mix_into(std::vector<float>& mix, const std::vector<float>& voice, std::size_t at, bool loop) {
    const std::size_t n = mix.size();
    if (at >= n && !loop) return;
    std::size_t from = 0;
    at %= n;
    while (from < voice.size()) {
        const std::size_t count = std::min(voice.size() - from, n - at);
        for (std::size_t i = 0; i < count; ++i) mix[at + i] += voice[from + i];
        from += count;
        at = 0;  // the tail of a loop wraps to its start, so the seam is seamless
        if (!loop) break;
    }
}

void normalise(std::vector<float>& samples, double peak) {
    float loudest = 0;
    for (float s : samples) loudest = std::max(loudest, std::abs(s));
    if (loudest <= 0) return;
    const auto scale = static_cast<float>(peak / loudest);
    for (float& s : samples) s *= scale;
}

}  // namespace

double Clip::seconds() const {
    if (rate <= 0 || channels <= 0) return 0;
    return static_cast<double>(samples.size()) / channels / rate;
}

double length_seconds(const nlohmann::json& recipe, int rate) {
    check_rate(rate);
    return static_cast<double>(sample_count(plan_of(recipe).seconds, rate)) / rate;
}

void validate(const nlohmann::json& recipe) { plan_of(recipe); }

bool ducks(const nlohmann::json& recipe) {
    if (!recipe.is_object()) return false;
    const auto it = recipe.find("duck");
    return it != recipe.end() && it->is_boolean() && it->get<bool>();
}

struct ClipMaker::State {
    Plan plan;
    Clip clip;
    std::size_t next = 0;       // the next voice to render
    std::vector<float> voice;   // reused between voices
};

ClipMaker::ClipMaker(const nlohmann::json& recipe, int rate) : state_(std::make_unique<State>()) {
    check_rate(rate);
    State& s = *state_;
    s.plan = plan_of(recipe);
    s.clip.rate = rate;
    s.clip.loop = s.plan.loop;
    s.clip.duck = s.plan.duck;
    s.clip.samples.assign(sample_count(s.plan.seconds, rate), 0.0f);
}

ClipMaker::~ClipMaker() = default;
ClipMaker::ClipMaker(ClipMaker&&) noexcept = default;
ClipMaker& ClipMaker::operator=(ClipMaker&&) noexcept = default;

bool ClipMaker::done() const { return !state_ || state_->next >= state_->plan.voices.size(); }

bool ClipMaker::make(std::size_t samples) {
    if (!state_) return true;
    State& s = *state_;
    const int rate = s.clip.rate;
    for (std::size_t made = 0; s.next < s.plan.voices.size() && (made == 0 || made < samples);) {
        const Voice& v = s.plan.voices[s.next++];
        render_voice(v, rate, s.voice);
        mix_into(s.clip.samples, s.voice, static_cast<std::size_t>(std::llround(v.start * rate)), s.plan.loop);
        made += s.voice.size() + 1;  // a voice with nothing audible still counts
    }
    return done();
}

Clip ClipMaker::take() {
    if (!state_) return {};
    make(static_cast<std::size_t>(-1));
    Clip clip = std::move(state_->clip);
    normalise(clip.samples, state_->plan.peak);
    state_.reset();
    return clip;
}

Clip render(const nlohmann::json& recipe, int rate) { return ClipMaker(recipe, rate).take(); }

}  // namespace eng::synth
