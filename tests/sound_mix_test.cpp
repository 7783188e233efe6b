// Gentle sound: the output stage both front ends share (the music's dip under cheers, the soft
// limiter), the catalogue's levels and hiss, the length and variety of the music, and the busiest
// moment of the game's mix, measured as busworkshop_soundcheck measures it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../tools/soundcheck.h"
#include "engine/content.h"
#include "engine/mixdown.h"
#include "engine/synth.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;
namespace mixdown = eng::mixdown;
namespace synth = eng::synth;

constexpr int kRate = 44100;

// ---------------------------------------------------------------- the limiter

TEST(SoundLimiter, LeavesEverythingUpToMinus3DbfsAlone) {
  for (float x : {0.0f, 1e-6f, 0.1f, 0.5f, 0.7f, mixdown::kLimitFrom}) {
    EXPECT_EQ(mixdown::soft_limit(x), x) << x;
    EXPECT_EQ(mixdown::soft_limit(-x), -x) << x;
  }
  std::vector<float> buffer = {0.25f, -0.7f, 0.0f};
  mixdown::soft_limit(buffer.data(), buffer.size());
  EXPECT_EQ(buffer, (std::vector<float>{0.25f, -0.7f, 0.0f}));
}

TEST(SoundLimiter, BendsLouderSumsSmoothlyUnderFullScale) {
  // Up to 16 times full scale: never past full scale, never turning back, odd, and nowhere steeper
  // than the straight part (a corner or a jump would be heard as a crackle).
  const float step = 1e-4f;
  float previous = mixdown::soft_limit(-16.0f);
  for (float x = -16.0f + step; x <= 16.0f; x += step) {
    const float y = mixdown::soft_limit(x);
    ASSERT_LE(std::abs(y), 1.0f) << x;
    ASSERT_GE(y, previous) << x;
    ASSERT_LE(y - previous, step * 1.001f) << x;
    ASSERT_EQ(mixdown::soft_limit(-x), -y) << x;
    previous = y;
  }
  struct Case {
    float in, least, most;
  };
  const Case cases[] = {
      {0.75f, 0.745f, 0.75f},  // just past the knee: hardly touched
      {1.0f, 0.90f, 0.95f},    // full scale in: about -0.6 dBFS out
      {2.0f, 0.99f, 1.0f},     // twice full scale: just under it
  };
  for (const Case& c : cases) {
    EXPECT_GE(mixdown::soft_limit(c.in), c.least) << c.in;
    EXPECT_LE(mixdown::soft_limit(c.in), c.most) << c.in;
  }
}

// ---------------------------------------------------------------- gliding levels and the dip

// The level a glide or ducker gives each frame, read from a buffer of ones.
std::vector<float> levels_of(std::size_t frames, const std::function<void(float*, std::size_t)>& apply) {
  std::vector<float> ones(frames, 1.0f);
  apply(ones.data(), frames);
  return ones;
}

float largest_step(const std::vector<float>& v) {
  float step = 0;
  for (std::size_t i = 1; i < v.size(); ++i) step = std::max(step, std::abs(v[i] - v[i - 1]));
  return step;
}

TEST(SoundDuck, TheMusicGlidesDown6DbUnderACheerAndBackAfter) {
  const long long cheer = kRate * 3 / 2;  // a 1.5 s cheer from the first frame
  const auto down = static_cast<std::size_t>(mixdown::kDuckDownSeconds * kRate);
  const auto up = static_cast<std::size_t>(mixdown::kDuckUpSeconds * kRate);
  mixdown::Ducker ducker(kRate);
  const std::vector<float> g = levels_of(static_cast<std::size_t>(cheer) + up + kRate, [&](float* s, std::size_t n) {
    ducker.apply(s, n, 1, 0, cheer);
  });
  EXPECT_NEAR(20 * std::log10(g[down + 1]), -6.0, 0.1) << "down within its glide";
  EXPECT_NEAR(20 * std::log10(g[static_cast<std::size_t>(cheer) - 1]), -6.0, 0.1) << "down while the cheer lasts";
  EXPECT_LT(g[static_cast<std::size_t>(cheer) + up / 2], 0.95f) << "coming back slowly";
  EXPECT_EQ(g[static_cast<std::size_t>(cheer) + up + kRate / 100], 1.0f) << "back within its glide";
  EXPECT_EQ(g.back(), 1.0f);
  // No jump: the fastest change is the glide down, half the level over its length.
  EXPECT_LE(largest_step(g), 0.5f / static_cast<float>(down) * 1.01f);
}

TEST(SoundDuck, BuffersOfAnySizeGiveTheSameDip) {
  // The desktop's sound thread ducks one device buffer at a time, its frames counted from the
  // start of the output; the dip must not depend on where the buffers fall.
  const long long start = 10000, until = start + kRate;
  const std::size_t frames = kRate * 2;
  mixdown::Ducker whole(kRate);
  const std::vector<float> once = levels_of(frames, [&](float* s, std::size_t n) { whole.apply(s, n, 1, start, until); });
  for (std::size_t block : {1u, 64u, 1024u, 1000u}) {
    mixdown::Ducker pieces(kRate);
    const std::vector<float> blocks = levels_of(frames, [&](float* s, std::size_t n) {
      for (std::size_t at = 0; at < n; at += block)
        pieces.apply(s + at, std::min(block, n - at), 1, start + static_cast<long long>(at), until);
    });
    EXPECT_EQ(blocks, once) << "blocks of " << block;
  }
}

TEST(SoundDuck, AGlideMovesEveryChannelOfAFrameAlikeAndStopsAtItsTarget) {
  mixdown::Glide glide(1);
  std::vector<float> stereo(2 * 200, 1.0f);
  glide.apply(stereo.data(), 200, 2, 0.25f, 0.01f);
  for (std::size_t f = 0; f < 200; ++f) ASSERT_EQ(stereo[2 * f], stereo[2 * f + 1]) << f;
  EXPECT_FLOAT_EQ(stereo[0], 0.99f);
  EXPECT_NEAR(stereo[2 * 74], 0.25f, 1e-5f) << "0.75 down in 75 steps";
  EXPECT_EQ(stereo.back(), 0.25f) << "and no further";
  EXPECT_EQ(glide.level(), 0.25f);
}

// ---------------------------------------------------------------- the catalogue

class SoundFigures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    catalog_ = new eng::SoundCatalog();
    catalog_->load(BW_CONTENT_DIR, "sounds.json");
    eng::load_catalog_parts(*catalog_, eng::ContentFolder(BW_CONTENT_DIR), "sounds");
    clips_ = new std::map<std::string, synth::Clip>();
    for (const auto& [name, def] : catalog_->all()) (*clips_)[name] = synth::render(def.recipe, kRate);
  }
  static void TearDownTestSuite() {
    delete clips_;
    delete catalog_;
  }
  static const eng::SoundCatalog& catalog() { return *catalog_; }
  static const std::map<std::string, synth::Clip>& clips() { return *clips_; }
  static const synth::Clip& clip(const std::string& name) { return clips_->at(name); }

 private:
  static inline eng::SoundCatalog* catalog_ = nullptr;
  static inline std::map<std::string, synth::Clip>* clips_ = nullptr;
};

TEST_F(SoundFigures, NoClipIsLoudOrMostlyHiss) {
  for (const auto& [name, c] : clips()) {
    const soundcheck::Figures f = soundcheck::measure(c.samples, kRate);
    EXPECT_LE(f.peak_db, -3.0) << name;
    EXPECT_LT(f.spectrum.share_above_4k, 0.5) << name;
  }
  // The brushes, sprays, sparks and hoses that were mostly hiss keep well clear of it.
  for (const char* name : {"scrub", "spray", "spark", "water"})
    EXPECT_LT(soundcheck::spectrum_of(clip(name).samples, kRate).share_above_4k, 0.3) << name;
}

TEST_F(SoundFigures, TheFrontEndsAgreeOnWhatDucks) {
  // The desktop reads the flag from the rendered clip, the browser from the recipe.
  for (const auto& [name, def] : catalog().all()) EXPECT_EQ(synth::ducks(def.recipe), clip(name).duck) << name;
  for (const char* cheer : {"chime1", "chime2", "chime3", "chime4", "chime5", "chime6", "goodjob", "children"})
    EXPECT_TRUE(clip(cheer).duck) << cheer;
}

// What notes sound, 20 times a second: the energy of each of the 12 pitch classes between 80 Hz
// and 2 kHz (so drums and ticks hardly count), as a unit vector (zero in silence).
using Chroma = std::array<double, 12>;
std::vector<Chroma> chroma_of(const std::vector<float>& s) {
  constexpr std::size_t n = 4096, hop = kRate / 20;
  std::vector<Chroma> frames;
  std::vector<std::complex<double>> a(n);
  for (std::size_t at = 0; at + n <= s.size(); at += hop) {
    for (std::size_t i = 0; i < n; ++i) a[i] = (0.5 - 0.5 * std::cos(2 * soundcheck::kPi * static_cast<double>(i) / n)) * s[at + i];
    soundcheck::fft(a);
    Chroma c{};
    for (std::size_t b = 1; b < n / 2; ++b) {
      const double hz = static_cast<double>(b) * kRate / n;
      if (hz < 80 || hz > 2000) continue;
      c[static_cast<std::size_t>(std::lround(12 * std::log2(hz / 16.3516))) % 12] += std::norm(a[b]);
    }
    double length = 0;
    for (double x : c) length += x * x;
    if (length > 0)
      for (double& x : c) x /= std::sqrt(length);
    frames.push_back(c);
  }
  return frames;
}

// How alike the notes of `count` frames from `a` and from `b` are: 1 for the same notes.
double alike(const std::vector<Chroma>& c, std::size_t a, std::size_t b, std::size_t count) {
  double sum = 0;
  for (std::size_t i = 0; i < count; ++i)
    for (std::size_t k = 0; k < 12; ++k) sum += c[a + i][k] * c[b + i][k];
  return sum / static_cast<double>(count);
}

// The most the opening ten seconds are heard again later in the clip.
double opening_heard_again(const std::vector<float>& s) {
  const std::vector<Chroma> c = chroma_of(s);
  const std::size_t window = 200;  // 10 s
  double most = 0;
  for (std::size_t at = 20; at + window <= c.size(); ++at) most = std::max(most, alike(c, 0, at, window));
  return most;
}

TEST_F(SoundFigures, TheMusicIsNotOneShortLoopOverAndOver) {
  const synth::Clip& music = clip("music");
  ASSERT_TRUE(music.loop);
  ASSERT_GE(music.seconds(), 40.0);
  EXPECT_LT(opening_heard_again(music.samples), 0.7) << "its opening tune comes back before the loop does";
  // The check itself: the opening 20 s twice over (the second time a little off the 50 ms grid)
  // is heard as a repeat.
  std::vector<float> twice(music.samples.begin(), music.samples.begin() + 20 * kRate);
  twice.insert(twice.end(), kRate * 17 / 1000, 0.0f);
  twice.insert(twice.end(), music.samples.begin(), music.samples.begin() + 20 * kRate);
  EXPECT_GT(opening_heard_again(twice), 0.85);
  // And every part of the loop is about as loud as the whole.
  const std::size_t n = music.samples.size();
  const double whole = soundcheck::loudness(music.samples, kRate);
  for (std::size_t at = 0; at + 8 * kRate <= n; at += 8 * kRate) {
    const std::vector<float> part(music.samples.begin() + static_cast<long>(at),
                                  music.samples.begin() + static_cast<long>(at + 8 * kRate));
    EXPECT_NEAR(soundcheck::loudness(part, kRate), whole, 2.0) << "from " << at / kRate << " s";
  }
}

// ---------------------------------------------------------------- the busiest moment

soundcheck::Source source_in(const std::string& file, const std::string& object) {
  const auto s = soundcheck::find_source(eng::read_json_file(std::string(BW_CONTENT_DIR) + "/" + file), object);
  if (!s) throw std::runtime_error(file + " has no sound object " + object);
  return *s;
}

TEST_F(SoundFigures, TheWiringSceneCheersStandOutAndTheMixNeverClips) {
  // The scene's chime and "good job" start together over the music, wherever the music is.
  const soundcheck::Source chime = source_in("scenes/08-wiring.json", "TaskSound");
  const soundcheck::Source cheer = source_in("scenes/08-wiring.json", "goodJob");
  const soundcheck::Source music = source_in("prefabs/music.json", "BackgroundMusic");
  const synth::Clip& m = clip(music.clip);
  const synth::Clip& c1 = clip(chime.clip);
  const synth::Clip& c2 = clip(cheer.clip);
  ASSERT_TRUE(m.loop);
  ASSERT_TRUE(c1.duck && c2.duck);
  const std::size_t n = std::max(c1.samples.size(), c2.samples.size());
  const std::vector<float> hush(n, 0.0f);
  double loudest = 0, dip = 0;
  for (std::size_t from = 0; from < m.samples.size(); from += kRate / 20) {  // every 50 ms
    const soundcheck::MixResult r = soundcheck::output_stage_mix(
        {{&m.samples, music.volume, true, from, true, false}, {&c1.samples, chime.volume, false, 0, false, true},
         {&c2.samples, cheer.volume, false, 0, false, true}},
        n, kRate);
    loudest = std::max(loudest, r.sum_peak);
    ASSERT_LT(soundcheck::peak_of(r.out), 1.0) << "from " << from;
    if (from % (2 * kRate) != 0) continue;
    // The music alone under cheers that make no sound of their own, against the music alone.
    const auto under = soundcheck::output_stage_mix({{&m.samples, music.volume, true, from, true, false},
                                                     {&hush, 1, false, 0, false, true}}, n, kRate);
    const auto alone = soundcheck::output_stage_mix({{&m.samples, music.volume, true, from, true, false}}, n, kRate);
    const std::size_t settled = kRate / 10;
    const std::vector<float> a(under.out.begin() + settled, under.out.end()), b(alone.out.begin() + settled, alone.out.end());
    dip = std::max(dip, soundcheck::db(soundcheck::rms_of(b)) - soundcheck::db(soundcheck::rms_of(a)));
  }
  // Loud enough to cheer, with room to spare before the limiter bends anything.
  EXPECT_LT(soundcheck::db(loudest), -1.0);
  EXPECT_GT(soundcheck::db(loudest), -12.0);
  EXPECT_NEAR(dip, 6.0, 0.5);
}

// ---------------------------------------------------------------- bad recipes

TEST(SoundDuckRecipes, ABadDuckIsAContentErrorNamingTheFileTheClipAndTheField) {
  struct Case {
    const char* recipe;
    const char* says;
  };
  const Case cases[] = {
      {R"({"duck": "yes", "layers": [{"wave": "sine", "freq": 440, "duration": 0.1}]})", "duck: must be true or false"},
      {R"({"duck": 1, "layers": [{"wave": "sine", "freq": 440, "duration": 0.1}]})", "duck: must be true or false"},
      {R"({"duck": true, "music": true, "loop": true, "layers": [{"wave": "sine", "freq": 440, "duration": 1}]})",
       "duck: music cannot duck under itself"},
  };
  const fs::path dir = fs::temp_directory_path() / ("bw_duck_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (const Case& c : cases) {
    std::ofstream(dir / "sounds.json") << R"({"clips": {"cheer": )" << c.recipe << "}}";
    eng::SoundCatalog catalog;
    try {
      catalog.load(dir.string(), "sounds.json");
      ADD_FAILURE() << "accepted " << c.recipe;
    } catch (const eng::ContentError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("sounds.json"), std::string::npos) << what;
      EXPECT_NE(what.find("\"cheer\""), std::string::npos) << what;
      EXPECT_NE(what.find(c.says), std::string::npos) << what;
    }
  }
  // A well-formed flag is taken.
  std::ofstream(dir / "sounds.json") << R"({"clips": {"cheer": {"duck": true, "layers": [{"wave": "sine", "freq": 440, "duration": 0.1}]}}})";
  eng::SoundCatalog catalog;
  catalog.load(dir.string(), "sounds.json");
  EXPECT_TRUE(synth::ducks(catalog.find("cheer")->recipe));
  EXPECT_TRUE(synth::render(catalog.find("cheer")->recipe).duck);
  fs::remove_all(dir);
}

}  // namespace
