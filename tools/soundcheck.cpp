// busworkshop_soundcheck: figures of every synthesised clip and of the game's busiest mix, as
// Markdown tables.
//
//   busworkshop_soundcheck [--content DIR] [--runs N]
//   busworkshop_soundcheck --clip NAME [--every S] [--wav FILE]
//
// For each clip: length, peak, RMS over the clip, loudness (K-weighted and gated like a
// broadcast meter, roughly LUFS), the share of its energy above 4 kHz, its spectral centroid and
// the time it takes to synthesise (median of N runs). Then the wiring scene's success moment (its
// chime and "good job" started together over the music, at every point of the music) through the
// desktop's output stage. With --clip, the figures of one clip window by window (every S seconds,
// default 2), and with --wav the clip as a 16-bit WAV file to listen to.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "engine/content.h"
#include "engine/synth.h"
#include "soundcheck.h"

#ifndef BW_CONTENT_DIR
// Used when the build defines no folder. It is relative, so it resolves against the directory the
// tool is started from; --content replaces it.
#define BW_CONTENT_DIR "content"
#endif

namespace {

// Clips are rendered and measured at this one rate, so sample positions divide by it to give
// seconds.
constexpr int kRate = 44100;

// Takes a copy because it sorts. An even count gives the upper of the two middle values: 1, 2, 3,
// 4 gives 3.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The recipe is borrowed from the catalogue definition that main walks, so that definition must
// stay in place until busiest_mix has read it.
struct Rendered {
  std::string name;
  const nlohmann::json* recipe = nullptr;
  eng::synth::Clip clip;
  double ms = 0;
};

// A missing object throws here, so the mix is not worked out with a silent voice in its place.
soundcheck::Source source_in(const std::string& content, const std::string& file, const std::string& object) {
  const auto j = eng::read_json_file(content + "/" + file);
  auto s = soundcheck::find_source(j, object);
  if (!s) throw std::runtime_error(file + " has no sound object " + object);
  return *s;
}

// The reference points into the vector, so it holds only while nothing is added; main fills the
// vector before busiest_mix asks for clips.
const Rendered& rendered(const std::vector<Rendered>& all, const std::string& name) {
  for (const Rendered& r : all)
    if (r.name == name) return r;
  throw std::runtime_error("no clip " + name);
}
const eng::synth::Clip& clip_named(const std::vector<Rendered>& all, const std::string& name) { return rendered(all, name).clip; }
const nlohmann::json& catalog_recipe(const std::vector<Rendered>& all, const std::string& name) { return *rendered(all, name).recipe; }

// Needs every clip rendered beforehand. It tries each starting point of the music under both
// output stages and keeps, for each stage, the mix with the highest sum.
void busiest_mix(const std::string& content, const std::vector<Rendered>& all) {
  const soundcheck::Source chime = source_in(content, "scenes/08-wiring.json", "TaskSound");
  const soundcheck::Source cheer = source_in(content, "scenes/08-wiring.json", "goodJob");
  const soundcheck::Source music = source_in(content, "prefabs/music.json", "BackgroundMusic");
  const auto& chime_clip = clip_named(all, chime.clip);
  const auto& cheer_clip = clip_named(all, cheer.clip);
  const auto& music_clip = clip_named(all, music.clip);
  // The mix lasts as long as the longer of the two; the shorter one reads as silence after its
  // end.
  const std::size_t n = std::max(chime_clip.samples.size(), cheer_clip.samples.size());

  std::printf("\n## Busiest mix: the wiring scene's success\n\n");
  std::printf("%s (%s, volume %.2f) and %s (%s, volume %.2f) start together over %s (%s, volume %.2f), "
              "at every 10 ms of the music; the worst point shown.\n\n",
              chime.object.c_str(), chime.clip.c_str(), chime.volume, cheer.object.c_str(), cheer.clip.c_str(),
              cheer.volume, music.object.c_str(), music.clip.c_str(), music.volume);
  std::printf("| output stage | plain sum peak (dBFS) | output peak (dBFS) | samples cut flat | loudness (LUFS*) |\n");
  std::printf("|---|---:|---:|---:|---:|\n");

  const bool chime_ducks = eng::synth::ducks(catalog_recipe(all, chime.clip));
  const bool cheer_ducks = eng::synth::ducks(catalog_recipe(all, cheer.clip));
  // The plain mix needs no rate and the output stage does. A lambda without captures can still use
  // the constant kRate and convert to this function pointer, so both fit one table.
  struct Stage {
    const char* name;
    soundcheck::MixResult (*mix)(const std::vector<soundcheck::Voice>&, std::size_t);
  };
  static const Stage stages[] = {
      {"plain (saturating 16-bit sum, as before)", &soundcheck::plain_desktop_mix},
      {"the output stage (music ducked, soft limiter)",
       [](const std::vector<soundcheck::Voice>& v, std::size_t n) { return soundcheck::output_stage_mix(v, n, kRate); }},
  };
  // Declared outside the loop for the closing line. Both stages write it, so the last stage's
  // point is the one reported.
  std::size_t worst_from = 0;
  for (const Stage& stage : stages) {
    soundcheck::MixResult worst;
    // The step is 441 samples. The music voice loops, so a start near its end runs on into its
    // beginning.
    for (std::size_t from = 0; from < music_clip.samples.size(); from += kRate / 100) {
      // The fields are clip, volume, loop, from, music and duck. Voices only point at the samples,
      // so trying another start copies no clip.
      const std::vector<soundcheck::Voice> voices = {
          {&music_clip.samples, music.volume, true, from, true, false},
          {&chime_clip.samples, chime.volume, false, 0, false, chime_ducks},
          {&cheer_clip.samples, cheer.volume, false, 0, false, cheer_ducks}};
      soundcheck::MixResult r = stage.mix(voices, n);
      // Compared before limiting, because saturated or limited outputs would look nearly alike.
      // The strict comparison keeps the earliest of equal points, and the comma puts both
      // assignments under the condition.
      if (r.sum_peak > worst.sum_peak) worst = std::move(r), worst_from = from;
    }
    std::printf("| %s | %.1f | %.1f | %zu | %.1f |\n", stage.name, soundcheck::db(worst.sum_peak),
                soundcheck::db(soundcheck::peak_of(worst.out)), worst.clipped, soundcheck::loudness(worst.out, kRate));
  }
  if (chime_ducks || cheer_ducks) {
    // Measured on a constant signal of 1, so the samples are the gain itself. A lowest gain of 0.5
    // is -6.0 dB, which the minus sign prints as a dip of 6.0.
    const soundcheck::Dip dip = soundcheck::music_dip(static_cast<long long>(n), kRate);
    std::printf("\nThe music dips by %.1f dB under the cheers and is back %.2f s after they end.\n", -soundcheck::db(dip.lowest),
                static_cast<double>(dip.back_after) / kRate);
  }
  // Adds the peaks wherever they fall in their clips and leaves out ducking, so it bounds the
  // plain sum: 0.4, 0.4 and 0.2 after volume would give 1.0, or 0 dBFS.
  const double peaks = soundcheck::peak_of(chime_clip.samples) * chime.volume +
                       soundcheck::peak_of(cheer_clip.samples) * cheer.volume +
                       soundcheck::peak_of(music_clip.samples) * music.volume;
  std::printf("\nWorst point (the last stage): the music %.2f s into its loop. Were the three peaks to meet: %.1f dBFS.\n",
              static_cast<double>(worst_from) / kRate, soundcheck::db(peaks));
}

// Numbers are written as they lie in memory, which gives the byte order WAV expects on a
// little-endian machine.
void write_wav(const std::string& file, const std::vector<float>& s, int rate) {
  std::ofstream out(file, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  const auto bytes = static_cast<std::uint32_t>(s.size() * 2);
  // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for
  // the data header make 36. The two ones mean PCM and one channel.
  out.write("RIFF", 4), u32(36 + bytes), out.write("WAVEfmt ", 8), u32(16), u16(1), u16(1);
  // Bytes per second, bytes per frame and bits per sample; at 44100 Hz the first is 88200.
  u32(static_cast<std::uint32_t>(rate)), u32(static_cast<std::uint32_t>(rate) * 2), u16(2), u16(16);
  out.write("data", 4), u32(bytes);
  // Clamped before scaling, since a sample beyond full scale would wrap to the opposite sign. Both
  // 1 and -1 map to a magnitude of 32767, and the unsigned cast keeps the bits.
  for (float v : s) u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767))));
  // A failed open or write leaves the stream in a failed state, so one test after the writes
  // covers the earlier ones.
  if (!out) throw std::runtime_error("cannot write " + file);
}

// One clip, window by window.
void one_clip(const eng::SoundCatalog& catalog, const std::string& name, double every, const std::string& wav) {
  const eng::ClipDef* def = catalog.find(name);
  if (!def) throw std::runtime_error("no clip " + name);
  const eng::synth::Clip clip = eng::synth::render(def->recipe, kRate);
  std::printf("| %s from (s) | peak (dBFS) | RMS (dBFS) | loudness (LUFS*) | energy > 4 kHz | centroid (Hz) |\n", name.c_str());
  std::printf("|---:|---:|---:|---:|---:|---:|\n");
  // Must not be zero, or the loop below would never advance; main's lower limit of 0.05 s gives
  // 2205 samples.
  const auto step = static_cast<std::size_t>(every * kRate);
  for (std::size_t at = 0; at < clip.samples.size(); at += step) {
    // The end is capped at the clip's length, so the last window may be shorter: 5 s in steps of 2
    // gives windows of 2, 2 and 1 s.
    const std::vector<float> part(clip.samples.begin() + static_cast<long>(at),
                                  clip.samples.begin() + static_cast<long>(std::min(clip.samples.size(), at + step)));
    // Each window is measured as a clip of its own, with the loudness filters starting from rest.
    const soundcheck::Figures f = soundcheck::measure(part, kRate);
    std::printf("| %.1f | %.1f | %.1f | %.1f | %.0f %% | %.0f |\n", static_cast<double>(at) / kRate, f.peak_db, f.rms_db,
                f.loudness, 100 * f.spectrum.share_above_4k, f.spectrum.centroid_hz);
  }
  if (!wav.empty()) write_wav(wav, clip.samples, kRate);
}

}  // namespace

int main(int argc, char** argv) {
  std::string content = BW_CONTENT_DIR;
  int runs = 5;
  std::string clip, wav;
  double every = 2;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // An option given last without its value fails this test and ends in the usage message.
    if (a == "--content" && i + 1 < argc) {
      content = argv[++i];
    } else if (a == "--clip" && i + 1 < argc) {
      clip = argv[++i];
    } else if (a == "--wav" && i + 1 < argc) {
      wav = argv[++i];
    } else if (a == "--every" && i + 1 < argc) {
      // Text that is not a number reads as 0 and becomes 0.05; for --runs it becomes 1.
      every = std::clamp(std::atof(argv[++i]), 0.05, 60.0);
    } else if (a == "--runs" && i + 1 < argc) {
      runs = std::clamp(std::atoi(argv[++i]), 1, 100);
    } else {
      std::fprintf(stderr, "usage: busworkshop_soundcheck [--content DIR] [--runs N]\n"
                           "       busworkshop_soundcheck [--content DIR] --clip NAME [--every S] [--wav FILE]\n");
      return 2;
    }
  }
  try {
    eng::SoundCatalog catalog;
    catalog.load(content, "sounds.json");
    eng::load_catalog_parts(catalog, eng::ContentFolder(content), "sounds");
    // Leaves before the full rendering, so --runs has no effect here, just as --every and --wav
    // have none without --clip.
    if (!clip.empty()) {
      one_clip(catalog, clip, every, wav);
      return 0;
    }
    std::vector<Rendered> all;
    for (const auto& [name, def] : catalog.all()) {
      Rendered r{name, &def.recipe, {}, 0};
      std::vector<double> times;
      // At least one run is certain, so the clip is always filled; the last run's result is the
      // one kept.
      for (int k = 0; k < runs; ++k) {
        const auto t0 = std::chrono::steady_clock::now();
        r.clip = eng::synth::render(def.recipe, kRate);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      }
      // One slow run hardly matters: 10, 10, 11, 12 and 90 ms give 11.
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
      // Adds medians, so the total stands for synthesising each clip once, not for the time all
      // the runs took.
      total_ms += r.ms;
      total_seconds += f.seconds;
    }
    std::printf("\n%zu clips, %.1f s of sound, synthesised in %.0f ms in all (median of %d runs each, one thread).\n",
                all.size(), total_seconds, total_ms, runs);
    std::printf("\nLUFS*: K-weighted, 400 ms blocks gated at -70 and -10 like a broadcast meter, mono, a clip shorter\n"
                "than a block taken whole; RMS is over the whole clip, silence included.\n");
    busiest_mix(content, all);
  } catch (const std::exception& e) {
    // Goes to standard error to stay out of the Markdown, though tables printed before the failure
    // remain on standard output.
    std::fprintf(stderr, "busworkshop_soundcheck: %s\n", e.what());
    return 2;
  }
  return 0;
}
