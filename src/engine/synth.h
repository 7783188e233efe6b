#pragma once
// Sound synthesiser: turns the short recipes of content/sounds.json into clips when the game
// starts, so the repository holds no recordings.
//
// Recipe format
// -------------
// A clip is an object; its layers are mixed together and the mix is peak-normalised.
//
//   { "layers": [ layer, ... ],   required, at least one
//     "gain":   0.8,              the clip peaks at gain x 0.5 full scale (0 < gain <= 1, default 1)
//     "music":  true,             music peaks at gain x 0.35 instead (default false)
//     "loop":   true,             made to loop seamlessly: sound past the end wraps to the start
//     "length": 20.0,             seconds; a loop's period, or padding after a one-shot clip
//     "tempo":  120,              beats per minute for every layer with notes (default 120)
//     "duck":   true,             the music dips (-6 dB) while this clip plays: for cheers and
//                                 success chimes, so they stand out without being loud (not on
//                                 music; default false)
//     "about":  "text" }          a note for authors, ignored
//
// Without "length" a one-shot clip ends where its last layer ends and a loop ends where its
// last layer nominally ends (a layer with notes ends after its last beat; ringing tails wrap).
// A one-shot clip's "length" may not cut a layer short.
//
// A layer is one sound source with an envelope:
//
//   { "wave":     "sine" | "square" | "triangle" | "saw" | "noise",   required
//     "start":    0.0,        seconds from the clip's start (default 0)
//     "duration": 0.3,        seconds; may be left out when the envelope ends by itself
//                             (sustain 0): then it is attack + decay
//     "freq":     440 | "A4" | [[0, "C4"], [0.2, "G4"], ...]
//                             pitch in Hz or as a note name (C4 = middle C, A4 = 440 Hz, sharps
//                             "F#4", flats "Bb3"), or a path of [seconds, pitch] points.
//                             Required for tones. On noise it is the centre of a band-pass
//                             filter that follows the path (white noise without it).
//     "to":       880,        sweep from freq to this pitch over the whole duration
//     "sweep":    "exp",      how paths and sweeps glide: "exp" (default, even in pitch) or "linear"
//     "vibrato":  { "rate": 5, "depth": 0.3 },   Hz, semitones either way
//     "tremolo":  { "rate": 8, "depth": 0.5 },   Hz, 0..1 of the level taken away at the dips
//     "attack": 0.01, "decay": 0.2, "sustain": 0.6, "release": 0.05
//                             ADSR in seconds (sustain is a level 0..1). Attack is a soft S
//                             curve; decay and release fall exponentially. Release ends the
//                             layer at its duration. Defaults: attack 0.005, decay 0, release
//                             0.01; sustain 0 if a decay is given, else 1. Attack and release
//                             are at least 2 ms so no layer clicks, and shrink to fit short layers.
//     "gain":     1.0,        level relative to the other layers (0..4)
//     "partials": [[1, 1], [2, 0.3], [3, 0.1]],  [frequency ratio, level] pairs summed
//                             instead of the single wave (bells, organ-like tones)
//     "lowpass":  2000, "highpass": 300, "bandpass": 1200, "q": 2
//                             fixed second-order filters in Hz; q narrows band-passes (default 1)
//     "seed":     7,          noise and random variation seed (default: from the layer's place);
//                             layers with the same seed and repeat get the same jitter, so a
//                             noise consonant can stay with its sung syllable
//     "repeat":   { "count": 4, "every": 0.25, "jitter": 0.02, "vary": 1, "gain_vary": 0.3 },
//                             copies of the layer: every seconds apart (a layer with notes
//                             repeats after its last beat by default), each copy later by a
//                             random 0..jitter seconds, its pitch off by up to +-vary semitones
//                             and its level lower by up to gain_vary (0..1)
//     "notes":    "C5:0.5 E5:0.5 G5 -:1 C5+E5+G5:2",
//                             a melody instead of freq: space-separated pitch:beats tokens
//                             (beats default 1), "-" a rest, "A+B" a chord, "x" an unpitched hit
//                             for noise (in the layer's freq band if it has one). Each note is a
//                             copy of the layer lasting its beats times "legato" (default 1), or
//                             "duration" seconds when given.
//     "tempo":    140,        beats per minute for these notes (default: the clip's tempo)
//     "legato":   0.9,
//     "about":    "text" }
//
// Clips are mono. Rendering is deterministic: noise and variation come from seeded generators.

#include <nlohmann/json.hpp>

#include <memory>
#include <vector>

namespace eng::synth {

struct Clip {
    std::vector<float> samples;
    int rate = 44100;
    int channels = 1;
    bool loop = false;  // the clip is made to loop seamlessly
    bool duck = false;  // the music dips while it plays
    double seconds() const;
};

// Exact length of the clip a recipe makes, without rendering it (used by headless runs):
// equals render(recipe, rate).samples.size() / rate.
double length_seconds(const nlohmann::json& recipe, int rate = 44100);

// Renders a recipe; throws std::invalid_argument with a clear message naming the bad key.
Clip render(const nlohmann::json& recipe, int rate = 44100);

// Renders a recipe a few notes at a time, so that making a long clip (the music: hundreds of
// notes, a good part of a second on a slow phone) never holds up a frame. The clip it makes is
// exactly render()'s.
class ClipMaker {
 public:
  // Plans the clip; throws like render().
  explicit ClipMaker(const nlohmann::json& recipe, int rate = 44100);
  ~ClipMaker();
  ClipMaker(ClipMaker&&) noexcept;
  ClipMaker& operator=(ClipMaker&&) noexcept;
  // Renders the next notes, stopping once about `samples` samples of them are made (always at
  // least one note); true when the clip is whole.
  bool make(std::size_t samples);
  bool done() const;
  // The whole clip, once done(); the maker is empty after.
  Clip take();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Validates a recipe (same errors as render) cheaply.
void validate(const nlohmann::json& recipe);

// Whether the music dips under the clip of a valid recipe (its "duck"), without rendering it.
bool ducks(const nlohmann::json& recipe);

}  // namespace eng::synth
