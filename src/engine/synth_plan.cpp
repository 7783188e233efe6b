// Reading a clip's recipe: every key checked, notes and repeats spelled out into voices.
#include "synth_plan.h"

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

namespace eng::synth::detail {
namespace {

using nlohmann::json;

// envelope_of raises smaller values to this instead of refusing them, so an attack of 0 in a
// recipe becomes 2 ms.
constexpr double kMinRamp = 0.002;   // shortest attack or release that does not click
constexpr double kMaxSeconds = 60.0;
constexpr double kMaxHz = 20000.0;
// Counted over all layers of a clip together, after notes, chords and repeats are multiplied out.
constexpr std::size_t kMaxVoices = 20000;
constexpr double kMaxSoundingSeconds = 600.0;  // far more than any clip of the game needs

// ---------------------------------------------------------------- errors and reading values

[[noreturn]] void fail(const std::string& where, const std::string& what) {
    // The prefix is the path of the offending key, as in "layers[2].repeat.count: missing". Being
    // noreturn lets functions that return a value, such as pitch_of, end in a call to it.
    throw std::invalid_argument(where + ": " + what);
}

// Stream formatting keeps bounds short in messages: 0.1 prints as "0.1", where std::to_string
// would give "0.100000".
std::string show(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// One JSON object whose keys are checked against a list, so a misspelt key is an error
// instead of a silently ignored setting.
class Fields {
public:
    // Keeps a reference to j, so the JSON must outlive this object. An empty path stands for the
    // recipe itself, whose keys are then reported without a prefix.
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
    // Throws the JSON library's own exception when the key is absent, not the invalid_argument of
    // fail, so check has() first unless the key is known to be there.
    const json& get(const char* key) const { return j_.at(key); }
    std::string at(const std::string& key) const { return path_.empty() ? key : path_ + "." + key; }

    // A number in [lo, hi], or (lo, hi] when above_lo is set.
    double number(const char* key, double fallback, double lo, double hi,
                  bool above_lo = false) const {
        // The fallback skips the range check, so it may lie outside it. The filter keys use this:
        // they accept only values above 0, and their fallback of 0 means no filter.
        if (!has(key)) return fallback;
        const json& v = get(key);
        // is_number() has to come first: get<double>() throws the library's type error on a string
        // or an object, and the message naming the key would be lost.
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
        // The 0 is only there to fill the parameter; the key is known to exist by now.
        return number(key, 0, lo, hi, above_lo);
    }

    bool flag(const char* key) const {
        if (!has(key)) return false;
        if (!get(key).is_boolean()) fail(at(key), "must be true or false, got " + get(key).dump());
        return get(key).get<bool>();
    }

    // Has no fallback: callers make sure the key is present before asking.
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
    // Indexed by letter from A, but counted in semitones above C, because octave numbers change at
    // C. That is why A is 9 and C is 0.
    static constexpr std::array<int, 7> kSemitone = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    // The length check covers both name[0] here and name[1] below.
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return std::nullopt;
    int semitone = kSemitone[static_cast<std::size_t>(name[0] - 'A')];
    std::size_t i = 1;
    if (name[i] == '#') {
        ++semitone;
        ++i;
    } else if (name[i] == 'b') {
        // May go to -1, which is still right: Cb4 gives 5 * 12 - 1 = 59, the same key as B3. In
        // the same way B#4 gives 72, which is C5.
        --semitone;
        ++i;
    }
    // Exactly one character, the octave digit, must be left. The length is compared first, so "A#"
    // is turned down before name[i] would read past its end.
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '9') return std::nullopt;
    // A4 gives (4 + 1) * 12 + 9 = 69, hence 440 Hz below; C4 gives 60, hence about 261.6 Hz. The
    // highest name, B#9, is 132 or about 16744 Hz, so note names stay under kMaxHz without a
    // check.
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

// Small, fast and identical on every platform.
class Rng {
public:
    // Setting the low bit keeps the state from being zero, a value the xorshift steps in next()
    // would map to itself for good.
    explicit Rng(std::uint32_t seed) : state_(mix_bits(seed) | 1U) {}
    std::uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // Uses the top 24 bits, so the largest result is 16777215 / 16777216, just below 1.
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

// Without the key the result is a default Wobble; with it, both rate and depth must be given. The
// caller's max_depth sets the unit: 12 semitones for vibrato, 1 for tremolo, which keeps the
// tremolo factor in level_at from going below 0.
Wobble wobble_of(const Fields& layer, const char* key, double max_depth) {
    if (!layer.has(key)) return {};
    const Fields f(layer.get(key), layer.at(key), {"rate", "depth"});
    return {f.required_number("rate", 0, 50, true), f.required_number("depth", 0, max_depth)};
}

Envelope envelope_of(const Fields& f) {
    Envelope env;
    env.attack = std::max(kMinRamp, f.number("attack", env.attack, 0, kMaxSeconds));
    env.decay = f.number("decay", env.decay, 0, kMaxSeconds);
    // The default depends on whether the decay key is present, not on its value: "decay": 0 also
    // makes sustain default to 0.
    env.sustain = f.number("sustain", f.has("decay") ? 0.0 : 1.0, 0, 1);
    env.release = std::max(kMinRamp, f.number("release", env.release, 0, kMaxSeconds));
    return env;
}

// Point times count from the start of each voice, not of the clip. The duration serves only to
// place the end point of "to", so a caller that has ruled out "to" can pass 0.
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
        // Equal times are allowed and make a jump: in [[0, 100], [1, 100], [1, 200]] the pitch
        // holds 100 Hz and is 200 from 1 s on. PitchTrack steps past both points at once, so it
        // does not divide by their zero gap.
        if (t < 0 || (!path.empty() && t < path.back().t))
            fail(point, "times must start at 0 or later and never go back");
        path.push_back({t, pitch_of(p[1], point)});
    }
    return path;
}

// An empty result means a single plain wave: fill_tone then uses one partial of ratio 1 and level
// 1. Noise is refused because fill_noise does not read partials.
std::vector<Partial> partials_of(const Fields& f, Wave wave) {
    if (!f.has("partials")) return {};
    const json& v = f.get("partials");
    const std::string where = f.at("partials");
    if (wave == Wave::noise) fail(where, "not allowed on noise");
    if (!v.is_array() || v.empty()) fail(where, "must be a list of [ratio, level] pairs");
    std::vector<Partial> partials;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const json& p = v[i];
        // The order of the tests matters: the size and types are settled before the elements are
        // read as numbers.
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
    // Counted from the start of the layer; add_layer turns it into seconds with 60 / tempo.
    double at_beats = 0;
    double beats = 1;
    std::vector<double> hz;  // empty: a rest; 0: an unpitched hit
};

// The whole text must be consumed, so "2x" fails. Writing !(beats > 0) also turns down the "nan"
// that strtod accepts, and the upper bound stops "inf".
double beats_of(const std::string& text, const std::string& where) {
    char* end = nullptr;
    const double beats = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || !(beats > 0) || beats > 64)
        fail(where, "beats must be a number above 0 up to 64");
    return beats;
}

// Sets total_beats to the length of the whole melody, trailing rests included, which add_layer
// needs for the layer's nominal end.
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
        // With no colon this is substr(0, npos), the whole token.
        const std::string pitches = token.substr(0, colon);
        // A rest leaves hz empty, so it makes no voice but still moves total_beats on.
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
            // Catches a token such as ":2", which would otherwise pass for a rest.
            if (note.hz.empty()) fail(here, "needs a pitch, \"-\" or \"x\"");
        }
        // Once per token, so the notes of a chord share one start and the next token begins after
        // the chord's beats.
        total_beats += note.beats;
        notes.push_back(std::move(note));
    }
    if (notes.empty()) fail(where, "needs at least one note");
    return notes;
}

// The defaults describe a layer without "repeat": one copy, not shifted or varied.
struct Repeat {
    int count = 1;
    double every = 0;
    double jitter = 0;
    double vary = 0;
    double gain_vary = 0;
};

// default_every is set only for a layer with notes; other layers have to give "every" themselves.
Repeat repeat_of(const Fields& layer, std::optional<double> default_every) {
    Repeat r;
    if (!layer.has("repeat")) return r;
    const Fields f(layer.get("repeat"), layer.at("repeat"),
                   {"count", "every", "jitter", "vary", "gain_vary"});
    const double count = f.required_number("count", 1, 1000);
    // A value written as 4.0 passes; 2.5 does not, rather than being cut to 2 by the cast below.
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
    // A template for the layer: every note copies it, then sets its own start, duration and pitch.
    // Its own start is added only when the repeats are laid out.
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
    // By default layers get seeds 1, 2, 3 and so on, so their noise and variation differ. The
    // upper bound is the largest 32-bit value, which keeps the cast below in range; a fraction is
    // dropped.
    const double seed = f.number("seed", static_cast<double>(index) + 1, 0, 4294967295.0);
    base.seed = mix_bits(static_cast<std::uint32_t>(seed));
    if (f.has("sweep")) {
        const std::string sweep = f.text("sweep");
        if (sweep != "exp" && sweep != "linear")
            fail(f.at("sweep"), "must be \"exp\" or \"linear\", got \"" + sweep + "\"");
        base.exp_sweep = sweep == "exp";
    }
    // With sustain 0 but no decay there is no length to derive, so such a layer must give a
    // duration.
    const bool ends_by_itself = base.env.sustain == 0 && base.env.decay > 0;
    const bool has_duration = f.has("duration");
    // The derived value is meaningful only if ends_by_itself holds. A plain layer is checked for
    // that further down, and notes use this value only when the duration was given.
    const double duration = has_duration ? f.required_number("duration", 0, kMaxSeconds, true)
                                         : base.env.attack + base.env.decay;

    // The layer's notes (one plain note when it has none), at seconds from the layer start.
    std::vector<Voice> notes;
    // Length of one pass of the layer in seconds, before its start and repeats are added.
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
                // At tempo 120 a beat is 0.5 s, so 2 beats with legato 0.9 sound for 0.9 s while
                // the next note still starts 1 s after this one.
                v.duration = has_duration ? duration : note.beats * beat * legato;
                // An hz of 0 marks an unpitched hit. It takes the layer's band, or an empty path,
                // which fill_noise renders as white noise.
                v.pitch = hz > 0 ? std::vector<PitchPoint>{{0, hz}} : hit_band;
                notes.push_back(std::move(v));
            }
        }
        // Legato is left out, so a melody repeats and loops on the beat however short its notes
        // sound.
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
    // Seeded by the layer alone, so two layers with the same seed and repeat settings draw the
    // same variations.
    Rng rng(base.seed);
    for (int copy = 0; copy < repeat.count; ++copy) {
        // Each copy draws three numbers in this order, even for settings that are 0, so adding
        // "vary" does not shift the jitter. They are drawn per copy, not per note, so a chord or
        // melody moves as one. The first copy is varied too.
        const double offset = copy * repeat.every + repeat.jitter * rng.unit();
        // The draw becomes -1 up to 1, so a vary of 12 scales the pitch by 0.5 up to 2, an octave
        // either way.
        const double pitch_scale = std::exp2(repeat.vary * (2 * rng.unit() - 1) / 12.0);
        const double gain_scale = 1 - repeat.gain_vary * rng.unit();
        for (std::size_t n = 0; n < notes.size(); ++n) {
            Voice v = notes[n];
            v.start += base.start + offset;
            // Variation can push a valid pitch past the limit: 15000 Hz an octave up would be
            // 30000, and is held at 20000.
            for (PitchPoint& p : v.pitch) p.hz = std::min(kMaxHz, p.hz * pitch_scale);
            v.gain *= gain_scale;
            // Gives copies and notes their own noise, while layers sharing a seed still match copy
            // by copy and note by note. The sums may wrap, which is well defined for unsigned
            // values.
            v.seed = mix_bits(base.seed + static_cast<std::uint32_t>(copy) * 7919U +
                              static_cast<std::uint32_t>(n) * 104729U);
            if (plan.voices.size() >= kMaxVoices) fail(path, "too many notes and repeats");
            plan.voices.push_back(std::move(v));
        }
    }
    // Jitter is left out so that a loop's period stays exact: start 0, 4 copies every 0.25 s and a
    // duration of 0.3 give 0.75 + 0.3 = 1.05 s.
    return base.start + (repeat.count - 1) * repeat.every + nominal_length;
}

}  // namespace

// Layers are expanded before the length is settled, because both the default length and the check
// on a given one need the finished voices.
Plan plan_of(const json& recipe) {
    const Fields f(recipe, "", {"layers", "gain", "music", "loop", "length", "tempo", "duck", "about"});
    Plan plan;
    plan.loop = f.flag("loop");
    plan.duck = f.flag("duck");
    if (plan.duck && f.flag("music")) fail("duck", "music cannot duck under itself");
    // normalise scales the loudest sample of the mix to this value, so layer gains set only the
    // balance between layers, not the loudness of the clip.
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
    // The real end of the last voice, jitter included. It can differ from nominal_end either way:
    // a closing rest or short legato ends earlier, a long fixed duration later.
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
        // The slack absorbs rounding: a start of 0.1 plus a duration of 0.2 comes out slightly
        // above 0.3 and must still fit a length of 0.3. Loops are exempt, since mix_into wraps
        // what runs past the end.
        if (!plan.loop && plan.seconds + 1e-9 < content_end)
            fail("length", "cuts a layer short: the last one ends at " + show(content_end) + " s");
    } else {
        plan.seconds = plan.loop ? nominal_end : content_end;
    }
    if (plan.seconds > kMaxSeconds) fail("length", "clips are at most 60 s, this one is " + show(plan.seconds) + " s");
    // Reached by a one-shot clip made of rests alone: it has no voices, so content_end stays 0.
    if (plan.seconds <= 0) fail("length", "the clip has no length");
    return plan;
}

// Rounds to the nearest sample, with at least one, since mix_into takes a remainder by the clip's
// size. length_seconds and ClipMaker both go through here, which is what keeps their lengths
// equal.
std::size_t sample_count(double seconds, int rate) {
    return static_cast<std::size_t>(std::max(1LL, std::llround(seconds * rate)));
}

// length_seconds and ClipMaker call this before they use the rate, as later steps divide by it.
void check_rate(int rate) {
    if (rate < 8000 || rate > 192000)
        throw std::invalid_argument("rate: must be 8000 to 192000 Hz, got " + std::to_string(rate));
}

}  // namespace eng::synth::detail
