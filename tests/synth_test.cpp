// The sound synthesiser and the clip catalogue in content/sounds.json.
#include "engine/synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#ifndef BW_CONTENT_DIR
#define BW_CONTENT_DIR "content"
#endif

namespace {

using nlohmann::json;
namespace synth = eng::synth;
namespace fs = std::filesystem;

// The checks below turn sample counts into seconds with this rate, so it has to equal the rate
// render and length_seconds use when none is passed.
constexpr int kRate = 44100;

// Every clip of the catalogue: sounds.json and its part files in sounds/.
std::map<std::string, json> catalogue_recipes() {
    std::vector<fs::path> files = {fs::path(BW_CONTENT_DIR) / "sounds.json"};
    const fs::path parts = fs::path(BW_CONTENT_DIR) / "sounds";
    // directory_iterator throws on a missing folder, so the part files are looked for only when
    // the folder exists.
    if (fs::is_directory(parts))
        for (const auto& entry : fs::directory_iterator(parts))
            if (entry.path().extension() == ".json") files.push_back(entry.path());
    std::map<std::string, json> recipes;
    for (const fs::path& file : files) {
        // A file that cannot be opened leaves a failed stream, on which json::parse throws, so a
        // wrong BW_CONTENT_DIR stops the set-up instead of giving an empty catalogue.
        std::ifstream in(file);
        const json j = json::parse(in);
        // j is const, and operator[] on a const object must not be asked for a missing key, hence
        // the check first. A name met twice keeps the recipe read last.
        if (j.contains("clips"))
            for (const auto& [name, recipe] : j["clips"].items()) recipes[name] = recipe;
    }
    return recipes;
}

float peak_of(const std::vector<float>& samples) {
    float peak = 0;
    for (float s : samples) peak = std::max(peak, std::abs(s));
    return peak;
}

// Frequency of a steady tone from its upward zero crossings in [from, to) seconds.
double measured_hz(const synth::Clip& clip, double from, double to) {
    const auto a = static_cast<std::size_t>(from * clip.rate);
    const auto b = static_cast<std::size_t>(to * clip.rate);
    int crossings = 0;
    // Starting at a + 1 keeps i - 1 inside the window. With < on one side and >= on the other, a
    // sample of exactly zero on the way up counts once, not twice.
    for (std::size_t i = a + 1; i < b; ++i)
        if (clip.samples[i - 1] < 0 && clip.samples[i] >= 0) ++crossings;
    return crossings / (to - from);
}

// Renders the whole catalogue once and shares it among the tests of the suite, since rendering
// every clip again for each test would be slow. The accessors give const references, so no test
// can change what the next one sees.
class SoundCatalogue : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        recipes_ = new std::map<std::string, json>(catalogue_recipes());
        clips_ = new std::map<std::string, synth::Clip>();
        // The recipes must be loaded before this loop, and every clip is stored under its recipe's
        // name. That is why the tests can call recipes().at(name) for any name found in clips().
        for (const auto& [name, recipe] : *recipes_) (*clips_)[name] = synth::render(recipe);
    }
    static void TearDownTestSuite() {
        delete recipes_;
        delete clips_;
    }
    static const std::map<std::string, json>& recipes() { return *recipes_; }
    static const std::map<std::string, synth::Clip>& clips() { return *clips_; }

private:
    // Pointers, filled in SetUpTestSuite, keep file reading and rendering out of static
    // initialisation, where an exception would end the program before any test ran.
    static inline std::map<std::string, json>* recipes_ = nullptr;
    static inline std::map<std::string, synth::Clip>* clips_ = nullptr;
};

TEST_F(SoundCatalogue, HasEveryClipTheGamePlays) {
    // A map holds a name at most once, so a count of 1 means present. Clips beyond this list are
    // allowed.
    for (const char* name :
         {"click", "pop", "chime1", "chime2", "chime3", "chime4", "chime5", "chime6", "goodjob", "soap",
          "water", "cloth", "wiper", "hammer", "hammer_loop", "drill", "wrench", "cutter", "glue",
          "spray", "scrub", "engine", "truck", "crash", "glass", "whoosh", "open", "children", "spark",
          "drop", "horn", "music"})
        EXPECT_EQ(clips().count(name), 1u) << name;
}

TEST_F(SoundCatalogue, LengthWithoutRenderingIsTheRenderedLength) {
    for (const auto& [name, clip] : clips()) {
        // The comparison is exact on purpose: length_seconds has to round to whole samples just as
        // render does, and not merely come close.
        EXPECT_EQ(synth::length_seconds(recipes().at(name)),
                  static_cast<double>(clip.samples.size()) / kRate)
            << name;
        EXPECT_EQ(clip.seconds(), static_cast<double>(clip.samples.size()) / kRate) << name;
    }
}

TEST_F(SoundCatalogue, LevelsStayGentleButAudible) {
    for (const auto& [name, clip] : clips()) {
        // The flag is optional in a recipe and picks the ceiling: 0.35 for music, 0.5 for the
        // rest, with 1e-6 for float rounding. The floor of 0.1 catches a clip that renders as near
        // silence.
        const bool music = recipes().at(name).value("music", false);
        const float peak = peak_of(clip.samples);
        EXPECT_LE(peak, music ? 0.35f + 1e-6f : 0.5f + 1e-6f) << name;
        EXPECT_GE(peak, 0.1f) << name;
    }
    // Without the flag the music would be held to the looser 0.5 ceiling above and could pass
    // while too loud.
    EXPECT_TRUE(recipes().at("music").value("music", false));
}

TEST_F(SoundCatalogue, OneShotsStartAndEndInSilenceAndLoopsMeetSmoothly) {
    for (const auto& [name, clip] : clips()) {
        const auto& s = clip.samples;
        if (clip.loop) {
            // In a loop the last sample is followed by the first, so their difference is the jump
            // heard at the seam. A one-shot has silence on both sides, so each of its ends must
            // itself be near zero.
            EXPECT_LT(std::abs(s.back() - s.front()), 0.02f) << name;
        } else {
            EXPECT_LT(std::abs(s.front()), 1e-3f) << name;
            EXPECT_LT(std::abs(s.back()), 1e-3f) << name;
        }
    }
    EXPECT_TRUE(clips().at("music").loop);
    // Three tunes in turn, so a long stay in the workshop does not hear one short loop over and over.
    const double music_seconds = clips().at("music").seconds();
    EXPECT_GE(music_seconds, 40.0);
    EXPECT_LE(music_seconds, 60.0);
}

TEST_F(SoundCatalogue, RenderingIsDeterministic) {
    // The clips from the set-up serve as the first rendering. Samples are compared exactly, so
    // noise may depend on nothing but the recipe.
    for (const auto& [name, clip] : clips()) EXPECT_EQ(synth::render(recipes().at(name)).samples, clip.samples) << name;
}

// The browser makes its clips a slice at a time between frames: the same clip, however sliced.
TEST_F(SoundCatalogue, AClipMadeInSlicesIsTheClipMadeWhole) {
    for (const char* name : {"music", "click", "soap"}) {
        synth::ClipMaker maker(recipes().at(name));
        // Counting starts at 1 because the call that returns true ends the loop without being
        // counted. The clip is taken only after make has reported that it is finished.
        int slices = 1;
        while (!maker.make(2048)) ++slices;
        const synth::Clip sliced = maker.take();
        EXPECT_EQ(sliced.samples, clips().at(name).samples) << name;
        EXPECT_EQ(sliced.loop, clips().at(name).loop) << name;
        if (std::string(name) == "music") EXPECT_GT(slices, 100) << "the music is made in many short slices";
    }
}

TEST(Synth, ANoiseSeedChangesTheNoise) {
    const json a = json::parse(R"({"layers": [{"wave": "noise", "duration": 0.1, "seed": 1}]})");
    // b is a full copy, so the seed set on the next line is the only difference between the two
    // recipes.
    json b = a;
    b["layers"][0]["seed"] = 2;
    EXPECT_NE(synth::render(a).samples, synth::render(b).samples);
}

TEST(Synth, LengthFollowsTheRecipeRules) {
    struct Case {
        const char* what;
        const char* recipe;
        double seconds;
    };
    // At tempo 120 a beat is 0.5 s, so "C4 -:1 E4:2" is 1 + 1 + 2 beats, or 2 s. With legato 0.5
    // the second note starts at 0.5 s and sounds for half a beat, ending at 0.75 s. In the loop
    // case the last note runs from 1 to 2.5 s, but the period stays 2 s. In the last case 0.123456
    // s is 5444.41 samples, which rounds to 5444.
    const Case cases[] = {
        {"start plus duration", R"({"layers": [{"wave": "sine", "freq": 440, "start": 0.25, "duration": 0.5}]})", 0.75},
        {"the longest layer", R"({"layers": [{"wave": "sine", "freq": 440, "duration": 0.5},
                                             {"wave": "noise", "duration": 0.9}]})", 0.9},
        {"a decaying layer lasts attack plus decay",
         R"({"layers": [{"wave": "sine", "freq": 440, "attack": 0.01, "decay": 0.2}]})", 0.21},
        {"notes in beats, rests included",
         R"({"tempo": 120, "layers": [{"wave": "sine", "notes": "C4 -:1 E4:2"}]})", 2.0},
        {"legato shortens the last note",
         R"({"tempo": 120, "layers": [{"wave": "sine", "notes": "C4 D4", "legato": 0.5}]})", 0.75},
        {"a layer's tempo wins over the clip's",
         R"({"tempo": 120, "layers": [{"wave": "sine", "notes": "C4 D4", "tempo": 60}]})", 2.0},
        {"repeats", R"({"layers": [{"wave": "sine", "freq": 440, "duration": 0.05,
                                    "repeat": {"count": 3, "every": 0.1}}]})", 0.25},
        {"notes repeat after their last beat",
         R"({"layers": [{"wave": "sine", "notes": "C4 D4", "tempo": 60, "repeat": {"count": 2}}]})", 4.0},
        {"a loop ends on its last beat, tails wrap",
         R"({"loop": true, "layers": [{"wave": "sine", "notes": "C4 C4", "tempo": 60, "duration": 1.5}]})", 2.0},
        {"length pads a one-shot",
         R"({"length": 1.0, "layers": [{"wave": "sine", "freq": 440, "duration": 0.2}]})", 1.0},
        {"whole samples", R"({"layers": [{"wave": "sine", "freq": 440, "duration": 0.123456}]})",
         std::round(0.123456 * kRate) / kRate},
    };
    for (const Case& c : cases) {
        const json recipe = json::parse(c.recipe);
        EXPECT_DOUBLE_EQ(synth::length_seconds(recipe), c.seconds) << c.what;
        // Rounded, not truncated, because a product such as seconds times rate can land just below
        // the whole number it stands for.
        EXPECT_EQ(synth::render(recipe).samples.size(), static_cast<std::size_t>(std::round(c.seconds * kRate)))
            << c.what;
        // A second rate shows that both functions round at the rate they are given. At 22050 a
        // clip of 0.75 s is 16537.5 samples, so they must also treat a half alike.
        EXPECT_EQ(synth::length_seconds(recipe, 22050), synth::render(recipe, 22050).seconds()) << c.what;
    }
}

TEST(Synth, BadRecipesNameTheKey) {
    struct Case {
        const char* recipe;
        const char* message_start;
    };
    // Each text is valid JSON but a bad recipe. Layers and frequency points are counted from 0 in
    // the messages, notes from 1: "H5:2" in "C4 H5:2" is note 2.
    const Case cases[] = {
        {R"([1, 2])", "recipe: must be an object"},
        {R"({"layers": []})", "layers: must be a list"},
        {R"({"gain": 2, "layers": [{"wave": "noise", "duration": 1}]})", "gain: must be a number"},
        {R"({"layers": [{"wave": "sqare", "freq": 440, "duration": 1}]})", "layers[0].wave: unknown wave"},
        {R"({"layers": [{"wave": "noise", "duration": 1}, {"wave": "sine", "duration": 1}]})",
         "layers[1].freq: missing"},
        {R"({"layers": [{"wave": "sine", "freq": 440, "duration": 1, "atack": 0.1}]})",
         "layers[0].atack: unknown key"},
        {R"({"layers": [{"wave": "sine", "freq": 440, "sustain": 0.5}]})", "layers[0].duration: missing"},
        {R"({"layers": [{"wave": "sine", "freq": "H4", "duration": 1}]})", "layers[0].freq: \"H4\" is not a note"},
        {R"({"layers": [{"wave": "sine", "notes": "C4 H5:2"}]})", "layers[0].notes: note 2 \"H5:2\""},
        {R"({"layers": [{"wave": "sine", "notes": "C4:fast"}]})", "layers[0].notes: note 1 \"C4:fast\": beats"},
        {R"({"layers": [{"wave": "sine", "notes": "x"}]})", "layers[0].notes: note 1 \"x\""},
        {R"({"layers": [{"wave": "sine", "notes": "C4", "to": 880}]})", "layers[0].to: not allowed"},
        {R"({"layers": [{"wave": "sine", "freq": [[0, 440], [0.5, 880], [0.2, 660]], "duration": 1}]})",
         "layers[0].freq[2]: times"},
        {R"({"layers": [{"wave": "noise", "duration": 1, "partials": [[1, 1]]}]})", "layers[0].partials: not allowed"},
        {R"({"layers": [{"wave": "noise", "duration": 1, "vibrato": {"depth": 1}}]})",
         "layers[0].vibrato.rate: missing"},
        {R"({"layers": [{"wave": "noise", "duration": 0.1, "repeat": {"count": 3}}]})",
         "layers[0].repeat.every: missing"},
        {R"({"length": 0.5, "layers": [{"wave": "noise", "duration": 1}]})", "length: cuts a layer short"},
    };
    for (const Case& c : cases) {
        const json recipe = json::parse(c.recipe);
        // All three entry points must refuse a bad recipe with the same message. The unary plus
        // turns each lambda into a plain function pointer, which gives the list one element type.
        for (const auto& check : {+[](const json& r) { synth::validate(r); },
                                  +[](const json& r) { synth::render(r); },
                                  +[](const json& r) { synth::length_seconds(r); }}) {
            try {
                check(recipe);
                ADD_FAILURE() << "accepted " << c.recipe;
            } catch (const std::invalid_argument& e) {
                // rfind with position 0 can match only at the very start, so this tests a prefix
                // and leaves the rest of the message free to change.
                EXPECT_EQ(std::string(e.what()).rfind(c.message_start, 0), 0u)
                    << "got \"" << e.what() << "\", expected it to start with \"" << c.message_start << "\"";
            }
        }
    }
}

TEST(Synth, NotesAndSweepsSoundAtTheirPitch) {
    struct Case {
        const char* layer;
        double from, to;  // seconds measured
        double hz;
    };
    // The windows keep clear of note starts and ends: "- C4:2" at tempo 60 rests for 1 s and
    // sounds until 3 s, so 1.1 to 2.9 is measured. Halfway from 200 to 800 Hz the default sweep is
    // at the geometric mean, sqrt(200 * 800) = 400, and the linear one at 500.
    const Case cases[] = {
        {R"({"wave": "sine", "notes": "A4", "tempo": 60})", 0.1, 0.9, 440.0},
        {R"({"wave": "sine", "notes": "C5", "tempo": 60})", 0.1, 0.9, 523.25},
        {R"({"wave": "triangle", "notes": "F#3", "tempo": 60})", 0.1, 0.9, 185.0},
        {R"({"wave": "saw", "notes": "Bb2", "tempo": 60, "lowpass": 150})", 0.1, 0.9, 116.5},
        {R"({"wave": "sine", "notes": "- C4:2", "tempo": 60})", 1.1, 2.9, 261.6},
        {R"({"wave": "sine", "freq": 200, "to": 800, "duration": 1})", 0.45, 0.55, 400.0},
        {R"({"wave": "sine", "freq": 200, "to": 800, "duration": 1, "sweep": "linear"})", 0.45, 0.55, 500.0},
        {R"({"wave": "sine", "freq": [[0, "A4"], [0.5, "A5"]], "duration": 1})", 0.6, 0.95, 880.0},
        {R"({"wave": "square", "freq": 300, "duration": 1})", 0.1, 0.9, 300.0},
    };
    for (const Case& c : cases) {
        const json recipe = {{"layers", json::array({json::parse(c.layer)})}};
        const synth::Clip clip = synth::render(recipe);
        // The slack is 3% for pitch plus one and a half miscounted crossings. For A4 over 0.8 s
        // that is 13.2 + 1.9 = 15.1 Hz, less than the roughly 26 Hz to the next semitone. For the
        // 0.1 s sweep window it is 12 + 15 = 27 Hz, still enough to tell 400 from 500.
        EXPECT_NEAR(measured_hz(clip, c.from, c.to), c.hz, c.hz * 0.03 + 1.5 / (c.to - c.from)) << c.layer;
    }
}

TEST(Synth, TonesNeverClick) {
    // A sine moves by at most 2 pi f / rate times its amplitude per sample; a cut or a jump in
    // level moves further.
    struct Case {
        const char* layer;
        double top_hz;
    };
    // top_hz is the highest pitch a layer reaches: the end of the sweep, the G5 of the three
    // notes, or 500 Hz raised 13% by the vibrato. Zero attack and zero release are included
    // because they invite a jump in level.
    const Case cases[] = {
        {R"({"wave": "sine", "freq": 440, "attack": 0.002, "decay": 0.3})", 440},
        {R"({"wave": "sine", "freq": 440, "duration": 0.3, "decay": 0.05, "sustain": 0.5, "release": 0})", 440},
        {R"({"wave": "sine", "notes": "C5:0.25 E5:0.25 G5:0.5", "tempo": 120, "attack": 0, "decay": 0.5})", 784},
        {R"({"wave": "sine", "freq": 300, "to": 900, "duration": 0.4, "tremolo": {"rate": 9, "depth": 1}})", 900},
        {R"({"wave": "sine", "freq": 500, "duration": 0.3, "vibrato": {"rate": 6, "depth": 2}})", 500 * 1.13},
    };
    for (const Case& c : cases) {
        const json recipe = {{"layers", json::array({json::parse(c.layer)})}};
        const synth::Clip clip = synth::render(recipe);
        const auto& s = clip.samples;
        float step = 0;
        for (std::size_t i = 1; i < s.size(); ++i) step = std::max(step, std::abs(s[i] - s[i - 1]));
        // 0.5 is the highest amplitude a clip may have and 1.05 leaves 5% slack. At 440 Hz the
        // limit comes to about 0.033 per sample.
        EXPECT_LT(step, 2 * 3.14159265 * c.top_hz / kRate * 0.5 * 1.05) << c.layer;
        // The loop compares samples only with each other, so a cut from the last sample to silence
        // has to be checked separately.
        EXPECT_LT(std::abs(s.back()), 1e-3f) << c.layer;
    }
}

TEST(Synth, ADecayFadesAllTheWayOut) {
    const json recipe = json::parse(R"({"layers": [{"wave": "sine", "freq": 440, "attack": 0.002, "decay": 0.3}]})");
    const auto s = synth::render(recipe).samples;
    // 441 samples, or 10 ms, hold more than four cycles of 440 Hz, so the peak of a window follows
    // the envelope and not the phase of the wave.
    const std::size_t window = kRate / 100;
    float previous = 1;
    // The first window is skipped because the 2 ms attack is still rising in it. The loop stops at
    // 0.28 s, before the decay ends at about 0.302 s, so each window must be quieter than the last
    // yet not silent.
    for (std::size_t at = window; at + window <= kRate * 28 / 100; at += window) {
        const float peak = peak_of({s.begin() + static_cast<long>(at), s.begin() + static_cast<long>(at + window)});
        EXPECT_LE(peak, previous) << "at " << at;
        EXPECT_GT(peak, 1e-4f) << "at " << at;
        previous = peak;
    }
}

TEST(Synth, PeaksAreCappedForSmallEars) {
    struct Case {
        const char* recipe;
        float peak;
    };
    const Case cases[] = {
        {R"({"layers": [{"wave": "square", "freq": 220, "duration": 0.5, "gain": 4}]})", 0.5f},
        {R"({"gain": 0.5, "layers": [{"wave": "square", "freq": 220, "duration": 0.5}]})", 0.25f},
        {R"({"music": true, "layers": [{"wave": "saw", "freq": 220, "duration": 0.5, "gain": 4},
                                       {"wave": "noise", "duration": 0.5, "gain": 4}]})", 0.35f},
    };
    // Near, not just below: loud layers must come out exactly at the ceiling, and a clip gain of
    // 0.5 must give half of it, 0.25.
    for (const Case& c : cases) EXPECT_NEAR(peak_of(synth::render(json::parse(c.recipe)).samples), c.peak, 1e-5f) << c.recipe;
}

TEST(Synth, ALoopWrapsItsTailToTheStartSoTheSeamIsSmooth) {
    // The tone is still sounding at the end of the 1 s period.
    const json recipe = json::parse(R"({"loop": true, "length": 1.0, "layers": [
        {"wave": "sine", "freq": 220, "start": 0.6, "duration": 0.8, "attack": 0.05, "release": 0.05}]})");
    // The tone runs from 0.6 to 1.4 s in a period of 1 s, so its last 0.4 s belongs at the start.
    // That leaves 0.4 to 0.6 s silent, of which 0.42 to 0.58 is checked.
    const synth::Clip clip = synth::render(recipe);
    const auto& s = clip.samples;
    ASSERT_EQ(s.size(), static_cast<std::size_t>(kRate));
    EXPECT_TRUE(clip.loop);
    // About 0.016. The seam may be one and a half times that, since the wave simply carries on
    // from the last sample to the first.
    const float one_step = static_cast<float>(2 * 3.14159265 * 220 / kRate * 0.5);  // the sine's largest step
    EXPECT_LT(std::abs(s.front() - s.back()), 1.5f * one_step);
    EXPECT_GT(peak_of({s.begin(), s.begin() + kRate / 10}), 0.3f);  // the tail plays at the start
    EXPECT_LT(peak_of({s.begin() + kRate * 42 / 100, s.begin() + kRate * 58 / 100}), 1e-6f);  // then silence
}

}  // namespace
