#include "audio.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace sdl {

namespace {
constexpr int kRate = 44100;
constexpr int kChannels = 32;
// Channels are mixed at half their level and the output stage doubles the sum before it limits
// it, so even a mixer that clamped its sums at full scale could not clip them first.
constexpr float kHeadroom = 0.5f;
// A volume or a parent's switch glides to its new level this fast, so it never clicks.
constexpr double kLevelGlideSeconds = 0.01;
}  // namespace

std::vector<float> to_device(eng::synth::Clip clip, int out_channels) {
  const int in_channels = std::max(1, clip.channels);
  if (in_channels == out_channels) {
    for (float& s : clip.samples) s = std::clamp(s, -1.0f, 1.0f);
    return std::move(clip.samples);
  }
  const size_t frames = clip.samples.size() / in_channels;
  std::vector<float> out(frames * out_channels);
  for (size_t f = 0; f < frames; ++f)
    for (int c = 0; c < out_channels; ++c)
      out[f * out_channels + c] = std::clamp(clip.samples[f * in_channels + std::min(c, in_channels - 1)], -1.0f, 1.0f);
  return out;
}

Audio::Audio(const eng::SoundCatalog& sounds, Clips clips) {
  // Mono: every clip is mono. Float, so the output stage works on the true sum.
  if (!subsystem_.ok() || Mix_OpenAudio(kRate, AUDIO_F32SYS, 1, 1024) != 0) {
    std::fprintf(stderr, "busworkshop: no sound: %s\n", SDL_GetError());
    return;
  }
  int rate = kRate, channels = 1;
  Uint16 format = AUDIO_F32SYS;
  Mix_QuerySpec(&rate, &format, &channels);
  if (format != AUDIO_F32SYS) {
    std::fprintf(stderr, "busworkshop: no sound: the device does not take float samples\n");
    Mix_CloseAudio();
    return;
  }
  open_ = true;
  rate_ = rate;
  device_channels_ = channels;
  Mix_AllocateChannels(kChannels);
  owner_.assign(kChannels, 0);
  level_.assign(kChannels, {});
  duck_end_.assign(kChannels, 0);
  for (int c = 0; c < kChannels; ++c) channels_.push_back(std::make_unique<Channel>(rate));
  Mix_SetPostMix(&Audio::output_stage, this);
  for (const auto& [name, def] : sounds.all()) recipes_.emplace(name, def.recipe);
  if (clips == Clips::at_once) make_clips();
}

void Audio::make_clips() {
  if (!open_ || making_) return;
  making_ = true;
  rendering_ = std::async(std::launch::async, [recipes = std::move(recipes_), rate = rate_, channels = device_channels_] {
    Samples out;
    for (const auto& [name, recipe] : recipes) {
      try {
        eng::synth::Clip clip = eng::synth::render(recipe, rate);
        const bool duck = clip.duck;
        out.emplace(name, Rendered{to_device(std::move(clip), channels), duck});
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
  Mix_SetPostMix(nullptr, nullptr);
  clips_.clear();  // chunks go before the device closes
  Mix_CloseAudio();
}

bool Audio::take_rendered_clips(bool wait) {
  if (!making_) {
    if (!wait) return false;
    make_clips();
  }
  if (!rendering_.valid()) return true;
  if (!wait && rendering_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
  for (auto& [name, rendered] : rendering_.get()) {
    Clip clip;
    clip.samples = std::move(rendered.samples);
    clip.frames = static_cast<long long>(clip.samples.size() / device_channels_);
    clip.duck = rendered.duck;
    clip.chunk.reset(Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(clip.samples.data()),
                                       static_cast<Uint32>(clip.samples.size() * sizeof(float))));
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
  Channel& ch = *channels_[channel];
  ch.level = volume_of(channel);
  ch.music = e.music;
  ch.fresh = true;
  // SDL_mixer drops a channel's effects whenever it starts or ends a clip, so the level is
  // registered anew after the start; the channel stays silent until it is, rather than loud.
  Mix_Volume(channel, 0);
  if (Mix_PlayChannel(channel, clip->second.chunk.get(), e.loop ? -1 : 0) < 0) {
    set_duck_end(channel, 0);
    return;
  }
  Mix_RegisterEffect(channel, &Audio::channel_effect, nullptr, this);
  Mix_Volume(channel, MIX_MAX_VOLUME);
  if (owner_[channel] != 0 && owner_[channel] != e.source) channel_of_.erase(owner_[channel]);
  owner_[channel] = e.source;
  channel_of_[e.source] = channel;
  // A cheer the child hears takes the music down while it lasts.
  const bool cheers = clip->second.duck && !e.music && mix_.effects && e.volume > 0;
  set_duck_end(channel, cheers ? frames_out_.load() + clip->second.frames : 0);
}

float Audio::volume_of(int channel) const {
  const Level& l = level_[channel];
  if (!(l.music ? mix_.music : mix_.effects)) return 0;
  return std::clamp(l.volume, 0.0f, 1.0f);
}

void Audio::set_mix(const eng::SoundMix& mix) {
  mix_ = mix;
  for (int c = 0; c < static_cast<int>(owner_.size()); ++c)
    if (owner_[c] != 0) channels_[c]->level = volume_of(c);
}

void Audio::stop(unsigned long long source) {
  auto it = channel_of_.find(source);
  if (it == channel_of_.end()) return;
  if (owner_[it->second] == source) {
    Mix_HaltChannel(it->second);
    owner_[it->second] = 0;
    set_duck_end(it->second, 0);
  }
  channel_of_.erase(it);
}

void Audio::set_duck_end(int channel, long long end) {
  duck_end_[channel] = end;
  duck_until_ = *std::max_element(duck_end_.begin(), duck_end_.end());
}

void Audio::channel_effect(int channel, void* stream, int bytes, void* self) {
  Audio& a = *static_cast<Audio*>(self);
  Channel& ch = *a.channels_[channel];
  auto* samples = static_cast<float*>(stream);
  const auto frames = static_cast<size_t>(bytes) / sizeof(float) / static_cast<size_t>(a.device_channels_);
  const float level = ch.level;
  if (ch.fresh.exchange(false)) ch.glide.jump(level);
  ch.glide.apply(samples, frames, a.device_channels_, level, static_cast<float>(1.0 / (kLevelGlideSeconds * a.rate_)));
  if (ch.music) ch.ducker.apply(samples, frames, a.device_channels_, a.frames_out_, a.duck_until_);
  for (size_t i = 0; i < frames * static_cast<size_t>(a.device_channels_); ++i) samples[i] *= kHeadroom;
}

void Audio::output_stage(void* self, Uint8* stream, int bytes) {
  Audio& a = *static_cast<Audio*>(self);
  auto* samples = reinterpret_cast<float*>(stream);
  const size_t n = static_cast<size_t>(bytes) / sizeof(float);
  for (size_t i = 0; i < n; ++i) samples[i] /= kHeadroom;
  eng::mixdown::soft_limit(samples, n);
  a.frames_out_ += static_cast<long long>(n / static_cast<size_t>(a.device_channels_));
}

}  // namespace sdl
