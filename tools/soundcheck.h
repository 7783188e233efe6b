// Measures the synthesised clips and the loudest moment of the game's mix: peaks, loudness,
// how much of a clip's energy is hiss, and what the desktop's output stage makes of several clips
// at once. Shared by busworkshop_soundcheck (tools/soundcheck.cpp) and the sound tests, so the
// figures in the notes and the bounds the tests keep come from the same arithmetic.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/mixdown.h"

namespace soundcheck {

constexpr double kPi = 3.14159265358979323846;

inline double db(double amplitude) { return amplitude > 1e-12 ? 20 * std::log10(amplitude) : -240.0; }

inline double peak_of(const std::vector<float>& s) {
  float p = 0;
  for (float v : s) p = std::max(p, std::abs(v));
  return p;
}

inline double rms_of(const std::vector<float>& s) {
  if (s.empty()) return 0;
  double sum = 0;
  for (float v : s) sum += static_cast<double>(v) * v;
  return std::sqrt(sum / static_cast<double>(s.size()));
}

// ---------------------------------------------------------------- loudness

// Second-order section, direct form I, in double.
struct Section {
  double b0, b1, b2, a1, a2;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  double run(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1, x1 = x, y2 = y1, y1 = y;
    return y;
  }
};

// The K-weighting of broadcast loudness meters (a high shelf of +4 dB above about 1.7 kHz and a
// high-pass at 38 Hz), made for any rate from its analogue description.
inline std::vector<double> k_weighted(const std::vector<float>& s, int rate) {
  const double k1 = std::tan(kPi * 1681.974450955533 / rate);
  const double q1 = 0.7071752369554196;
  const double vh = std::pow(10.0, 3.999843853973347 / 20), vb = std::pow(vh, 0.4996667741545416);
  const double a01 = 1 + k1 / q1 + k1 * k1;
  Section shelf{(vh + vb * k1 / q1 + k1 * k1) / a01, 2 * (k1 * k1 - vh) / a01, (vh - vb * k1 / q1 + k1 * k1) / a01,
                2 * (k1 * k1 - 1) / a01, (1 - k1 / q1 + k1 * k1) / a01};
  const double k2 = std::tan(kPi * 38.13547087602444 / rate);
  const double q2 = 0.5003270373238773;
  const double a02 = 1 + k2 / q2 + k2 * k2;
  Section high{1, -2, 1, 2 * (k2 * k2 - 1) / a02, (1 - k2 / q2 + k2 * k2) / a02};
  std::vector<double> out(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) out[i] = high.run(shelf.run(s[i]));
  return out;
}

// Integrated loudness in the manner of a broadcast meter (K-weighted, 400 ms blocks a quarter
// apart, gated at -70 and 10 below the ungated mean), for one mono signal. A clip shorter than a
// block is one block. Only approximately LUFS: mono, and clips are short.
inline double loudness(const std::vector<float>& s, int rate) {
  const std::vector<double> k = k_weighted(s, rate);
  const std::size_t block = static_cast<std::size_t>(0.4 * rate), hop = block / 4;
  std::vector<double> power;
  auto mean_square = [&](std::size_t from, std::size_t n) {
    double sum = 0;
    for (std::size_t i = from; i < from + n; ++i) sum += k[i] * k[i];
    return sum / static_cast<double>(n);
  };
  if (k.size() <= block) {
    power.push_back(mean_square(0, k.size()));
  } else {
    for (std::size_t at = 0; at + block <= k.size(); at += hop) power.push_back(mean_square(at, block));
  }
  auto lufs = [](double p) { return p > 0 ? -0.691 + 10 * std::log10(p) : -240.0; };
  auto gated_mean = [&](double gate) {
    double sum = 0;
    int n = 0;
    for (double p : power)
      if (lufs(p) > gate) sum += p, ++n;
    return n ? sum / n : 0.0;
  };
  const double relative_gate = lufs(gated_mean(-70)) - 10;
  return lufs(gated_mean(std::max(-70.0, relative_gate)));
}

// ---------------------------------------------------------------- spectrum

inline void fft(std::vector<std::complex<double>>& a) {
  const std::size_t n = a.size();
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> w = std::polar(1.0, -2 * kPi / static_cast<double>(len));
    for (std::size_t i = 0; i < n; i += len) {
      std::complex<double> wk = 1;
      for (std::size_t k = 0; k < len / 2; ++k, wk *= w) {
        const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * wk;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
}

struct Spectrum {
  double share_above_4k = 0;  // of the energy, 0..1
  double centroid_hz = 0;     // energy-weighted mean frequency
};

// Power spectrum summed over Hann windows of 4096 samples, half overlapping.
inline Spectrum spectrum_of(const std::vector<float>& s, int rate) {
  constexpr std::size_t n = 4096;
  std::vector<double> power(n / 2 + 1, 0.0);
  std::vector<std::complex<double>> a(n);
  for (std::size_t at = 0; at < std::max<std::size_t>(s.size(), 1); at += n / 2) {
    for (std::size_t i = 0; i < n; ++i) {
      const double w = 0.5 - 0.5 * std::cos(2 * kPi * static_cast<double>(i) / n);
      a[i] = at + i < s.size() ? w * s[at + i] : 0.0;
    }
    fft(a);
    for (std::size_t b = 0; b <= n / 2; ++b) power[b] += std::norm(a[b]);
    if (at + n >= s.size()) break;
  }
  double total = 0, high = 0, moment = 0;
  for (std::size_t b = 1; b <= n / 2; ++b) {  // DC left out
    const double hz = static_cast<double>(b) * rate / n;
    total += power[b];
    moment += power[b] * hz;
    if (hz > 4000) high += power[b];
  }
  Spectrum out;
  if (total > 0) out.share_above_4k = high / total, out.centroid_hz = moment / total;
  return out;
}

struct Figures {
  double seconds = 0;
  double peak_db = 0;
  double rms_db = 0;      // over the whole clip
  double loudness = 0;    // LUFS-like, see loudness()
  Spectrum spectrum;
};

inline Figures measure(const std::vector<float>& s, int rate) {
  Figures f;
  f.seconds = static_cast<double>(s.size()) / rate;
  f.peak_db = db(peak_of(s));
  f.rms_db = db(rms_of(s));
  f.loudness = loudness(s, rate);
  f.spectrum = spectrum_of(s, rate);
  return f;
}

// ---------------------------------------------------------------- sound sources in content

struct Source {
  std::string object;
  std::string clip;
  float volume = 1;
  bool loop = false;
  bool music = false;
};

// The sound source of the first object with that name in a scene or prefab file (children
// included), if it has one.
inline std::optional<Source> find_source(const nlohmann::json& file, const std::string& name) {
  std::function<std::optional<Source>(const nlohmann::json&)> search = [&](const nlohmann::json& objects) -> std::optional<Source> {
    if (!objects.is_array()) return std::nullopt;
    for (const auto& o : objects) {
      if (!o.is_object()) continue;
      if (o.value("name", "") == name && o.contains("sound")) {
        const auto& s = o["sound"];
        return Source{name, s.value("clip", ""), s.value("volume", 1.0f), s.value("loop", false), s.value("music", false)};
      }
      if (o.contains("children"))
        if (auto found = search(o["children"])) return found;
    }
    return std::nullopt;
  };
  return file.contains("objects") ? search(file["objects"]) : std::nullopt;
}

// ---------------------------------------------------------------- mixing several clips

// One clip playing in a mix: from sample `from` of the clip at the mix's start, at the source's
// volume.
struct Voice {
  const std::vector<float>* clip = nullptr;
  float volume = 1;
  bool loop = false;
  std::size_t from = 0;
  bool music = false;
  bool duck = false;  // a cheer: the music dips under it
  float at(std::size_t i) const {
    const std::vector<float>& s = *clip;
    if (s.empty()) return 0;
    const std::size_t k = from + i;
    if (loop) return s[k % s.size()];
    return k < s.size() ? s[k] : 0.0f;
  }
};

struct MixResult {
  std::vector<float> out;   // what reaches the device, full scale 1
  double sum_peak = 0;      // the plain sum of the voices at their volumes, before any limit
  std::size_t clipped = 0;  // samples where the output stage had to cut the sum flat
};

// The desktop front end as it mixed before it had an output stage of its own: each clip as signed
// 16-bit samples, the channel volume as SDL_mixer's 0..128 steps, the channels added one by one
// into a 16-bit buffer that saturates (voices in the order of their channels).
inline MixResult plain_desktop_mix(const std::vector<Voice>& voices, std::size_t n) {
  MixResult r;
  r.out.assign(n, 0.0f);
  std::vector<int> volume;
  for (const Voice& v : voices) volume.push_back(static_cast<int>(std::lround(std::clamp(v.volume, 0.0f, 1.0f) * 128)));
  for (std::size_t i = 0; i < n; ++i) {
    int acc = 0;
    double sum = 0;
    bool cut = false;
    for (std::size_t k = 0; k < voices.size(); ++k) {
      const float x = voices[k].at(i);
      const int s16 = static_cast<int>(std::lround(std::clamp(x, -1.0f, 1.0f) * 32767.0f));
      sum += static_cast<double>(x) * voices[k].volume;
      acc += s16 * volume[k] / 128;
      if (acc > 32767 || acc < -32768) cut = true;
      acc = std::clamp(acc, -32768, 32767);
    }
    r.out[i] = static_cast<float>(acc) / 32768.0f;
    r.sum_peak = std::max(r.sum_peak, std::abs(sum));
    r.clipped += cut;
  }
  return r;
}

// The desktop's output stage as it is now (src/platform/sdl/audio.cpp): float samples, each
// channel at its volume, the music ducked while a cheer plays, the sum through the soft limiter.
// Its headroom (channels mixed at half level, doubled before the limiter) changes no sample.
inline MixResult output_stage_mix(const std::vector<Voice>& voices, std::size_t n, int rate) {
  long long until = 0;
  for (const Voice& v : voices)
    if (v.duck && !v.music && !v.loop && v.clip->size() > v.from)
      until = std::max(until, static_cast<long long>(v.clip->size() - v.from));
  MixResult r;
  r.out.assign(n, 0.0f);
  std::vector<float> part(n);
  for (const Voice& v : voices) {
    for (std::size_t i = 0; i < n; ++i) part[i] = v.at(i) * std::clamp(v.volume, 0.0f, 1.0f);
    if (v.music) eng::mixdown::Ducker(rate).apply(part.data(), n, 1, 0, until);
    for (std::size_t i = 0; i < n; ++i) r.out[i] += part[i];
  }
  for (float x : r.out) r.sum_peak = std::max(r.sum_peak, static_cast<double>(std::abs(x)));
  eng::mixdown::soft_limit(r.out.data(), n);
  return r;
}

// The lowest level the music reaches under a cheer of `cheer_frames` (1 = not ducked), and how
// many frames after the cheer it is back to full level.
struct Dip {
  double lowest = 1;
  long long back_after = 0;
};
inline Dip music_dip(long long cheer_frames, int rate) {
  const long long n = cheer_frames + 3 * rate;
  std::vector<float> ones(static_cast<std::size_t>(n), 1.0f);
  eng::mixdown::Ducker(rate).apply(ones.data(), ones.size(), 1, 0, cheer_frames);
  Dip d;
  for (long long i = 0; i < n; ++i) {
    d.lowest = std::min(d.lowest, static_cast<double>(ones[static_cast<std::size_t>(i)]));
    if (ones[static_cast<std::size_t>(i)] < 1) d.back_after = i + 1 - cheer_frames;
  }
  return d;
}

}  // namespace soundcheck
