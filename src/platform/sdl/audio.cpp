#include "audio.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace sdl {

namespace {
constexpr int kRate = 44100;
constexpr int kChannels = 32;
}  // namespace

std::vector<Sint16> to_s16(const eng::synth::Clip& clip, int out_channels) {
  const int in_channels = std::max(1, clip.channels);
  const size_t frames = clip.samples.size() / in_channels;
  std::vector<Sint16> out(frames * out_channels);
  for (size_t f = 0; f < frames; ++f)
    for (int c = 0; c < out_channels; ++c) {
      const float v = clip.samples[f * in_channels + std::min(c, in_channels - 1)];
      out[f * out_channels + c] = static_cast<Sint16>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
    }
  return out;
}

Audio::Audio(const eng::SoundCatalog& sounds) {
  // Mono: every clip is mono, and mono chunks take half the memory.
  if (!subsystem_.ok() || Mix_OpenAudio(kRate, AUDIO_S16SYS, 1, 1024) != 0) {
    std::fprintf(stderr, "busworkshop: no sound: %s\n", SDL_GetError());
    return;
  }
  open_ = true;
  int rate = kRate, channels = 1;
  Uint16 format = AUDIO_S16SYS;
  Mix_QuerySpec(&rate, &format, &channels);
  Mix_AllocateChannels(kChannels);
  owner_.assign(kChannels, 0);
  level_.assign(kChannels, {});
  // The recipes are copied: the worker must not share the catalogue with the game thread.
  std::map<std::string, nlohmann::json> recipes;
  for (const auto& [name, def] : sounds.all()) recipes.emplace(name, def.recipe);
  rendering_ = std::async(std::launch::async, [recipes = std::move(recipes), rate, channels] {
    Samples out;
    for (const auto& [name, recipe] : recipes) {
      try {
        out.emplace(name, to_s16(eng::synth::render(recipe, rate), channels));
      } catch (const std::exception& e) {
        std::fprintf(stderr, "busworkshop: the sound %s: %s\n", name.c_str(), e.what());
      }
    }
    return out;
  });
}

Audio::~Audio() {
  if (!open_) return;
  if (rendering_.valid()) rendering_.wait();
  Mix_HaltChannel(-1);
  clips_.clear();  // chunks go before the device closes
  Mix_CloseAudio();
}

bool Audio::take_rendered_clips(bool wait) {
  if (!rendering_.valid()) return true;
  if (!wait && rendering_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
  for (auto& [name, samples] : rendering_.get()) {
    Clip clip;
    clip.samples = std::move(samples);
    clip.chunk.reset(Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(clip.samples.data()),
                                       static_cast<Uint32>(clip.samples.size() * sizeof(Sint16))));
    if (clip.chunk) clips_.emplace(name, std::move(clip));
  }
  return true;
}

void Audio::wait_until_ready() {
  if (open_) take_rendered_clips(true);
}

void Audio::play(std::vector<eng::SoundEvent> events) {
  if (!open_) return;
  if (waiting_.empty()) {
    waiting_ = std::move(events);
  } else {
    waiting_.insert(waiting_.end(), std::make_move_iterator(events.begin()), std::make_move_iterator(events.end()));
  }
  if (waiting_.empty() || !take_rendered_clips(false)) return;
  for (const eng::SoundEvent& e : waiting_) {
    switch (e.kind) {
      case eng::SoundEvent::Play: start(e); break;
      case eng::SoundEvent::Stop: stop(e.source); break;
      case eng::SoundEvent::Mix: set_mix(e.mix); break;
    }
  }
  waiting_.clear();
}

int Audio::channel_for(unsigned long long source) const {
  // A source plays one clip at a time: playing again restarts it on its own channel.
  if (auto it = channel_of_.find(source); it != channel_of_.end() && owner_[it->second] == source) return it->second;
  for (size_t c = 0; c < owner_.size(); ++c)
    if (!Mix_Playing(static_cast<int>(c))) return static_cast<int>(c);
  return -1;
}

void Audio::start(const eng::SoundEvent& e) {
  auto clip = clips_.find(e.clip);
  if (clip == clips_.end()) return;
  const int channel = channel_for(e.source);
  if (channel < 0) return;  // every channel busy: a gentle game loses one sound, not the mix
  level_[channel] = {e.volume, e.music};
  Mix_Volume(channel, volume_of(channel));
  if (Mix_PlayChannel(channel, clip->second.chunk.get(), e.loop ? -1 : 0) < 0) return;
  if (owner_[channel] != 0 && owner_[channel] != e.source) channel_of_.erase(owner_[channel]);
  owner_[channel] = e.source;
  channel_of_[e.source] = channel;
}

int Audio::volume_of(int channel) const {
  const Level& l = level_[channel];
  if (!(l.music ? mix_.music : mix_.effects)) return 0;
  return static_cast<int>(std::lround(std::clamp(l.volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

void Audio::set_mix(const eng::SoundMix& mix) {
  mix_ = mix;
  for (int c = 0; c < static_cast<int>(owner_.size()); ++c)
    if (owner_[c] != 0) Mix_Volume(c, volume_of(c));
}

void Audio::stop(unsigned long long source) {
  auto it = channel_of_.find(source);
  if (it == channel_of_.end()) return;
  if (owner_[it->second] == source) {
    Mix_HaltChannel(it->second);
    owner_[it->second] = 0;
  }
  channel_of_.erase(it);
}

}  // namespace sdl
