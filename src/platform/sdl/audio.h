// Sound: every clip synthesised into a mixer chunk at start, played per sound source.
#pragma once
#include <atomic>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/content.h"
#include "engine/mixdown.h"
#include "engine/synth.h"
#include "engine/world.h"
#include "sdl_handles.h"

namespace sdl {

// Float samples (-1..1, any channel count) as the device's float frames; the clip's own samples,
// clamped where they lie, when the channel counts match.
std::vector<float> to_device(eng::synth::Clip clip, int out_channels);

class Audio {
 public:
  // When the clips are made: from the start, or from the first make_clips() (the player asks
  // once its first frame is on the screen, so making them does not slow that frame down).
  enum class Clips { at_once, when_asked };
  // Opens the audio device; every clip is rendered on a worker thread, so no frame waits for the
  // music. Without a device the game runs silently.
  explicit Audio(const eng::SoundCatalog& sounds, Clips clips = Clips::at_once);
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  // Starts making the clips, if that has not begun.
  void make_clips();
  // Plays a frame's sound events; events wait while the clips are still being made.
  void play(std::vector<eng::SoundEvent> events);
  // Blocks until every clip is ready (tools and benchmarks).
  void wait_until_ready();

 private:
  struct Clip {
    std::vector<float> samples;  // owned here: the chunk points into it
    Chunk chunk;
    long long frames = 0;
    bool duck = false;
  };
  struct Rendered {
    std::vector<float> samples;
    bool duck = false;
  };
  using Samples = std::map<std::string, Rendered>;
  // What the sound thread needs of a channel; the levels are set by the game thread.
  struct Channel {
    explicit Channel(int rate) : ducker(rate) {}
    std::atomic<float> level{0};     // volume, 0 while its group is switched off
    std::atomic<bool> music{false};  // dips under cheers
    std::atomic<bool> fresh{false};  // a new clip: start at its level instead of gliding there
    eng::mixdown::Glide glide{0};    // sound thread only, like the ducker
    eng::mixdown::Ducker ducker;
  };
  bool take_rendered_clips(bool wait);
  int channel_for(unsigned long long source) const;
  void start(const eng::SoundEvent& e);
  void stop(unsigned long long source);
  // The parents' switches: playing channels of a group that is off go silent, not away, so
  // switching back on brings the tune back where it is now.
  void set_mix(const eng::SoundMix& mix);
  float volume_of(int channel) const;
  void set_duck_end(int channel, long long end);
  // Run by SDL_mixer on its sound thread.
  static void channel_effect(int channel, void* stream, int bytes, void* self);
  static void output_stage(void* self, Uint8* stream, int bytes);

  SubsystemGuard subsystem_{SDL_INIT_AUDIO};
  bool open_ = false;
  int rate_ = 0;
  int device_channels_ = 1;
  std::map<std::string, nlohmann::json> recipes_;  // copied: the worker does not share the catalogue
  bool making_ = false;                            // the worker has been started
  std::future<Samples> rendering_;
  std::map<std::string, Clip> clips_;
  std::vector<eng::SoundEvent> waiting_;
  std::map<unsigned long long, int> channel_of_;  // source id -> channel it last played on
  std::vector<unsigned long long> owner_;         // channel -> source id (0: none)
  struct Level {
    float volume = 1;
    bool music = false;
  };
  std::vector<Level> level_;  // channel -> what its sound asked for
  std::vector<std::unique_ptr<Channel>> channels_;
  std::vector<long long> duck_end_;         // channel -> output frame its cheer ends at (0: none)
  std::atomic<long long> frames_out_{0};    // frames the output stage has passed to the device
  std::atomic<long long> duck_until_{0};    // the music is down before this output frame
  eng::SoundMix mix_;
};

}  // namespace sdl
