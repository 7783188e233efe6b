// The plan of a clip: a recipe of content/sounds.json read, checked and spelled out into the
// voices that sound (synth_plan.cpp); synth.cpp renders them. The recipe format is in synth.h.
// Only the synthesiser's two files include this.
#pragma once
#include <cstdint>
#include <cstddef>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng::synth::detail {

constexpr double kPi = 3.14159265358979323846;
constexpr double kEffectPeak = 0.5;  // gentle for small ears
constexpr double kMusicPeak = 0.35;  // music sits under the effects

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

inline std::uint32_t mix_bits(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// The recipe read and checked; a fault throws std::invalid_argument naming the key.
Plan plan_of(const nlohmann::json& recipe);
std::size_t sample_count(double seconds, int rate);
void check_rate(int rate);

}  // namespace eng::synth::detail
