// busworkshop_soundcheck: figures of every synthesised clip and of the game's busiest mix, as
// Markdown tables.
//
//   busworkshop_soundcheck [--content DIR] [--runs N]
//
// For each clip: length, peak, RMS over the clip, loudness (K-weighted and gated like a
// broadcast meter, roughly LUFS), the share of its energy above 4 kHz, its spectral centroid and
// the time it takes to synthesise (median of N runs). Then the wiring scene's success moment (its
// chime and "good job" started together over the music, at every point of the music) through the
// desktop's output stage.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "engine/content.h"
#include "engine/synth.h"
#include "soundcheck.h"

#ifndef BW_CONTENT_DIR
#define BW_CONTENT_DIR "content"
#endif

namespace {

constexpr int kRate = 44100;

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

struct Rendered {
  std::string name;
  eng::synth::Clip clip;
  double ms = 0;
};

soundcheck::Source source_in(const std::string& content, const std::string& file, const std::string& object) {
  const auto j = eng::read_json_file(content + "/" + file);
  auto s = soundcheck::find_source(j, object);
  if (!s) throw std::runtime_error(file + " has no sound object " + object);
  return *s;
}

const eng::synth::Clip& clip_named(const std::vector<Rendered>& all, const std::string& name) {
  for (const Rendered& r : all)
    if (r.name == name) return r.clip;
  throw std::runtime_error("no clip " + name);
}

void busiest_mix(const std::string& content, const std::vector<Rendered>& all) {
  const soundcheck::Source chime = source_in(content, "scenes/08-wiring.json", "TaskSound");
  const soundcheck::Source cheer = source_in(content, "scenes/08-wiring.json", "goodJob");
  const soundcheck::Source music = source_in(content, "prefabs/music.json", "BackgroundMusic");
  const auto& chime_clip = clip_named(all, chime.clip);
  const auto& cheer_clip = clip_named(all, cheer.clip);
  const auto& music_clip = clip_named(all, music.clip);
  const std::size_t n = std::max(chime_clip.samples.size(), cheer_clip.samples.size());

  std::printf("\n## Busiest mix: the wiring scene's success\n\n");
  std::printf("%s (%s, volume %.2f) and %s (%s, volume %.2f) start together over %s (%s, volume %.2f), "
              "at every 10 ms of the music; the worst point shown.\n\n",
              chime.object.c_str(), chime.clip.c_str(), chime.volume, cheer.object.c_str(), cheer.clip.c_str(),
              cheer.volume, music.object.c_str(), music.clip.c_str(), music.volume);
  std::printf("| output stage | plain sum peak (dBFS) | output peak (dBFS) | samples cut flat | loudness (LUFS*) |\n");
  std::printf("|---|---:|---:|---:|---:|\n");

  soundcheck::MixResult worst;
  std::size_t worst_from = 0;
  for (std::size_t from = 0; from < music_clip.samples.size(); from += kRate / 100) {
    const std::vector<soundcheck::Voice> voices = {{&music_clip.samples, music.volume, true, from},
                                                   {&chime_clip.samples, chime.volume, false, 0},
                                                   {&cheer_clip.samples, cheer.volume, false, 0}};
    soundcheck::MixResult r = soundcheck::plain_desktop_mix(voices, n);
    if (r.sum_peak > worst.sum_peak) worst = std::move(r), worst_from = from;
  }
  std::printf("| plain (saturating 16-bit sum) | %.1f | %.1f | %zu | %.1f |\n", soundcheck::db(worst.sum_peak),
              soundcheck::db(soundcheck::peak_of(worst.out)), worst.clipped, soundcheck::loudness(worst.out, kRate));
  const double peaks = soundcheck::peak_of(chime_clip.samples) * chime.volume +
                       soundcheck::peak_of(cheer_clip.samples) * cheer.volume +
                       soundcheck::peak_of(music_clip.samples) * music.volume;
  std::printf("\nWorst point: the music %.2f s into its loop. Were the three peaks to meet: %.1f dBFS.\n",
              static_cast<double>(worst_from) / kRate, soundcheck::db(peaks));
}

}  // namespace

int main(int argc, char** argv) {
  std::string content = BW_CONTENT_DIR;
  int runs = 5;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--content" && i + 1 < argc) {
      content = argv[++i];
    } else if (a == "--runs" && i + 1 < argc) {
      runs = std::clamp(std::atoi(argv[++i]), 1, 100);
    } else {
      std::fprintf(stderr, "usage: busworkshop_soundcheck [--content DIR] [--runs N]\n");
      return 2;
    }
  }
  try {
    eng::SoundCatalog catalog;
    catalog.load(content, "sounds.json");
    std::vector<Rendered> all;
    for (const auto& [name, def] : catalog.all()) {
      Rendered r{name, {}, 0};
      std::vector<double> times;
      for (int k = 0; k < runs; ++k) {
        const auto t0 = std::chrono::steady_clock::now();
        r.clip = eng::synth::render(def.recipe, kRate);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      }
      r.ms = median(times);
      all.push_back(std::move(r));
    }

    std::printf("## Clips\n\n");
    std::printf("| clip | length (s) | peak (dBFS) | RMS (dBFS) | loudness (LUFS*) | energy > 4 kHz | centroid (Hz) | synthesis (ms) |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|---:|\n");
    double total_ms = 0, total_seconds = 0;
    for (const Rendered& r : all) {
      const soundcheck::Figures f = soundcheck::measure(r.clip.samples, kRate);
      std::printf("| %s | %.2f | %.1f | %.1f | %.1f | %.0f %% | %.0f | %.1f |\n", r.name.c_str(), f.seconds, f.peak_db,
                  f.rms_db, f.loudness, 100 * f.spectrum.share_above_4k, f.spectrum.centroid_hz, r.ms);
      total_ms += r.ms;
      total_seconds += f.seconds;
    }
    std::printf("\n%zu clips, %.1f s of sound, synthesised in %.0f ms in all (median of %d runs each, one thread).\n",
                all.size(), total_seconds, total_ms, runs);
    std::printf("\nLUFS*: K-weighted, 400 ms blocks gated at -70 and -10 like a broadcast meter, mono, a clip shorter\n"
                "than a block taken whole; RMS is over the whole clip, silence included.\n");
    busiest_mix(content, all);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "busworkshop_soundcheck: %s\n", e.what());
    return 2;
  }
  return 0;
}
