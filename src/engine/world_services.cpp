// The world's services for game code: sounds, particle bursts, random numbers, links out of the
// game and the debug log.
#include <cmath>
#include <thread>

#include "world.h"

namespace eng {

namespace {
// A number in [0, 1], both ends included.
float uniform01(std::mt19937_64& rng) {
  return static_cast<float>(std::uniform_real_distribution<double>(0.0, std::nextafter(1.0, 2.0))(rng));
}
}  // namespace

// A front end takes the sound events every frame; where none does (a headless run, a tool), the
// oldest are dropped rather than kept for ever.
void World::note_sound(SoundEvent e) {
  constexpr size_t kMostKept = 4096;
  if (sound_events_.size() >= kMostKept) sound_events_.erase(sound_events_.begin(), sound_events_.begin() + kMostKept / 2);
  sound_events_.push_back(std::move(e));
}

void World::play(Object& o) {
  if (!o.sound) return;
  o.sound->playing = true;
  o.sound->started_at = time_;
  note_sound({SoundEvent::Play, o.id(), o.sound->clip, o.sound->loop, o.sound->volume, o.sound->music, {}});
  if (observer_) observer_->on_sound(o);
}

void World::stop(Object& o) {
  if (!o.sound || !o.sound->playing) return;
  o.sound->playing = false;
  note_sound({SoundEvent::Stop, o.id(), o.sound->clip, false, 0, o.sound->music, {}});
}

void World::set_sound_mix(SoundMix mix) {
  if (mix == mix_) return;
  mix_ = mix;
  SoundEvent e;
  e.kind = SoundEvent::Mix;
  e.mix = mix;
  note_sound(std::move(e));
}

bool World::is_playing(const Object& o) const {
  if (!o.sound || !o.sound->playing) return false;
  return o.sound->loop || time_ - o.sound->started_at + kTimeSlack < o.sound->length;
}

void World::burst(Object& o) {
  burst_with(o, [this] { return random01(); });
}

void World::burst_decoration(Object& o) {
  burst_with(o, [this] { return uniform01(decoration_rng_); });
}

void World::burst_with(Object& o, const std::function<float()>& random01) {
  if (!o.particles) return;
  ParticleSystem& ps = *o.particles;
  const ParticleSettings& s = ps.settings;
  const Vec3 at = o.world_position();
  constexpr float kDeg = 3.14159265358979f / 180.0f;
  for (int i = 0; i < s.count; ++i) {
    Particle p;
    p.pos = {at.x + (random01() - 0.5f) * s.area_w, at.y + (random01() - 0.5f) * s.area_h, at.z};
    const float angle = (s.direction + (random01() - 0.5f) * s.spread) * kDeg;
    const float speed = s.speed * (0.5f + 0.5f * random01());
    p.vel = {std::cos(angle) * speed, std::sin(angle) * speed};
    p.life = s.life * (0.7f + 0.3f * random01());
    p.size = s.size * (0.7f + 0.6f * random01());
    p.rot = random01() * 360;
    p.spin = (random01() - 0.5f) * 360;
    p.colour = s.colours.empty() ? Color{} : s.colours[static_cast<size_t>(random01() * (s.colours.size() - 1) + 0.5f)];
    ps.live.push_back(p);
  }
}

float World::random01() { return uniform01(rng_); }

void World::open_url(const std::string& url) {
  if (!link_guard_) {
    log("Link not opened: nothing guards the way out of the game");
    return;
  }
  // The guard gets the only way to open it; the trace's `url` event marks the moment it opens.
  link_guard_(url, [this, url] {
    if (observer_) observer_->on_url(url);
    if (url_opener) url_opener(url);
  });
}

void World::log(const std::string& line) {
  log_.write(line);
  if (std::this_thread::get_id() == main_thread_) flush_log();
}

void World::flush_log() {
  for (auto& line : log_.take())
    if (observer_) observer_->on_log(line);
}

}  // namespace eng
