// Sound: every clip synthesised into a mixer chunk at start, played per sound source.
#pragma once
#include <future>
#include <map>
#include <string>
#include <vector>

#include "engine/content.h"
#include "engine/synth.h"
#include "engine/world.h"
#include "sdl_handles.h"

namespace sdl {

// Float samples (-1..1, any channel count) to the mixer's signed 16-bit frames.
std::vector<Sint16> to_s16(const eng::synth::Clip& clip, int out_channels);

class Audio {
 public:
  // Opens the audio device and renders every clip on a worker thread, so the first frame does
  // not wait for the music; without a device the game runs silently.
  explicit Audio(const eng::SoundCatalog& sounds);
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  bool available() const { return open_; }
  // Plays a frame's sound events; events wait while the clips are still being made.
  void play(std::vector<eng::SoundEvent> events);
  // Blocks until every clip is ready (tools and benchmarks).
  void wait_until_ready();

 private:
  struct Clip {
    std::vector<Sint16> samples;  // owned here: the chunk points into it
    Chunk chunk;
  };
  using Samples = std::map<std::string, std::vector<Sint16>>;
  bool take_rendered_clips(bool wait);
  int channel_for(unsigned long long source) const;
  void start(const eng::SoundEvent& e);
  void stop(unsigned long long source);
  // The parents' switches: playing channels of a group that is off go silent, not away, so
  // switching back on brings the tune back where it is now.
  void set_mix(const eng::SoundMix& mix);
  int volume_of(int channel) const;

  SubsystemGuard subsystem_{SDL_INIT_AUDIO};
  bool open_ = false;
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
  eng::SoundMix mix_;
};

}  // namespace sdl
