// Rendering clips: the voices of a clip's plan (synth_plan.h) made into samples and mixed.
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

#include "synth_plan.h"

namespace eng::synth {
namespace {

using namespace detail;

constexpr std::size_t kBlock = 32;  // samples between control updates (pitch, level, noise band)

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
