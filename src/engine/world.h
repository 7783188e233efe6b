// The world: every live object, the frame loop and the services game code uses.
//
// One frame, in order: start calls, contact begins, pointer notifications, updates, tweens,
// timed sequences, end of frame (removals, destroyed objects, a requested scene load).
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <typeindex>
#include <vector>

#include "coro.h"
#include "log.h"
#include "object.h"
#include "tween.h"

namespace eng {

// Things the world tells whoever watches it (the trace, the front end).
class WorldObserver {
 public:
  virtual ~WorldObserver() = default;
  virtual void on_scene(int /*index*/) {}
  virtual void on_call(const Object& /*target*/, const std::string& /*routine*/) {}
  virtual void on_sound(const Object& /*source*/) {}
  virtual void on_log(const std::string& /*line*/) {}
  virtual void on_url(const std::string& /*url*/) {}
  virtual void on_event(const std::string& /*json_line*/) {}  // extra trace events (ads)
};

// What the front ends let through to the speakers. Sounds still start and stop as the game says
// (so traces and timings do not change); a group that is off is played silently.
struct SoundMix {
  bool music = true;
  bool effects = true;
  friend bool operator==(const SoundMix&, const SoundMix&) = default;
};

struct SoundEvent {
  // Mix: the parents' choice of what is heard changed to `mix`; the other fields are unused.
  enum Kind { Play, Stop, Mix } kind = Play;
  unsigned long long source = 0;
  std::string clip;
  bool loop = false;
  float volume = 1;
  bool music = false;  // the source is music, not a sound effect
  SoundMix mix;
};

// Asked for every link out of the game. It may call `open` once, now or later, to open the URL;
// nothing else can open one.
using LinkGuard = std::function<void(const std::string& url, std::function<void()> open)>;

// A press that landed: where, and the object that took it (null when it hit nothing, or when a
// modal root kept it from the scene). Told to press watchers in the pointer phase of the frame
// the press lands in, after the hit object's pointer_down.
struct PressLanded {
  Vec2 point;
  Object* hit = nullptr;
};
using PressWatcher = std::function<void(const PressLanded&)>;

// Asked before every scene load the game requests (not a load made at once, as the start's):
// returns the scene to load instead, the same one to go on, or -1 for none.
using LoadGuard = std::function<int(int index)>;

// Builds a scene's objects into the world; provided by the content loader.
using SceneBuilder = std::function<void(World&, int index)>;

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // --- objects
  Object& create(const std::string& name, Object* parent = nullptr);
  // A child placed at a position relative to its parent (objects built in code).
  Object& create(const std::string& name, Object& parent, Vec3 position);
  // Destroys the object and its children at the end of the frame; from now on it is not found.
  void destroy(Object& o);
  // First active object with exactly that name, in creation order.
  Object* find(const std::string& name) const;
  // Like find, but also inactive objects (used by content checks and tools).
  Object* find_any(const std::string& name) const;
  void keep_across_loads(Object& o);
  std::vector<Object*> objects() const;  // creation order, destroyed ones left out
  ObjRef ref(Object& o) const;

  // --- the screen
  // The part of the world the screen shows (at least the design area); the front end keeps it
  // up to date. Things pinned to the screen's edges (ad banners) read it.
  const Box& view() const { return view_; }
  void set_view(const Box& b) { view_ = b; }

  // --- frame
  void step(double dt);
  double time() const { return time_; }
  // How fast the scene runs against game time: tweens, timed sequences, repeating calls, frame
  // animations and particles go `pace` times as fast (a film a child taps to hurry). Game time,
  // the trace's clock and the sounds keep theirs. Every scene load sets it back to 1.
  double pace() const { return pace_; }
  void set_pace(double pace) { pace_ = pace; }
  unsigned long long frame() const { return frame_; }

  // --- scenes
  void set_scene_builder(SceneBuilder b) { builder_ = std::move(b); }
  void request_load(int index) { pending_load_ = index; }
  void set_load_guard(LoadGuard guard) { load_guard_ = std::move(guard); }
  // Loads at once (before the first frame, or from tools); normally scenes load at end of frame.
  void load_now(int index);
  int scene_index() const { return scene_index_; }
  // The object holding the current scene's controller: default target of completion routines.
  Object* controller_object() const { return controller_.get(); }
  void set_controller_object(Object* o) { controller_ = o ? ObjRef(*o) : ObjRef(); }
  // Runs a routine by name on a target object's components; writes a `call` event.
  bool call(Object& target, const std::string& routine);
  // Calls every `created` of components added since the last call (used by scene loading).
  void run_created_calls();

  // --- pointer (world coordinates; the front end maps screen points through the camera)
  void pointer_press(Vec2 p);
  void pointer_move(Vec2 p);
  void pointer_release();
  bool pointer_down() const { return pointer_held_; }
  // A press or a release waiting for the next frame's pointer phase (a front end runs a frame at
  // once, so that a touch is answered in the frame it lands).
  bool touch_waiting() const {
    for (const PointerEvent& e : pointer_queue_)
      if (e.kind != PointerEvent::Move) return true;
    return false;
  }
  Vec2 pointer_position() const { return pointer_pos_; }
  // While a modal root is up, only objects below it can be pressed (a full-screen ad, the
  // parental gate). Modal roots stack: the last one put up that still exists takes the input.
  void push_modal(Object& root);
  void pop_modal(const Object& root);
  Object* modal_root() const;
  Object* hit_test(Vec2 p) const;
  // Calls `fn` for every press from now on, whatever it hits, while `owner` is enabled and
  // active; it goes with its owner. Watching takes nothing from the pressed object and writes
  // nothing to the trace.
  void watch_presses(Component& owner, PressWatcher fn);
  bool cursor_visible() const { return cursor_visible_; }
  void set_cursor_visible(bool on) { cursor_visible_ = on; }

  // --- tweens
  void add_tween(Object& o, TweenSpec params);
  void stop_tweens(Object& o);    // no completions
  void pause_tweens(Object& o);
  void resume_tweens(Object& o);
  std::vector<TweenKind> tweens_of(const Object& o) const;
  // On its way somewhere: a move or path tween that will end (not a ping-pong loop) has begun
  // and is not paused, on the object or one of its parents. One still in its delay stands still.
  bool on_the_move(const Object& o) const;
  void set_path(const std::string& name, std::vector<Vec2> points) { paths_[name] = std::move(points); }
  const std::vector<Vec2>* path(const std::string& name) const;

  // --- timed sequences and repeating calls
  void start_sequence(Component& owner, Sequence seq);
  void repeat(Component& owner, double first_delay, double interval, std::function<void()> fn);
  size_t running_sequences() const { return sequences_.size(); }

  // --- sounds
  void play(Object& o);
  void stop(Object& o);
  bool is_playing(const Object& o) const;
  const SoundMix& sound_mix() const { return mix_; }
  void set_sound_mix(SoundMix mix);
  std::vector<SoundEvent> take_sound_events() { return std::exchange(sound_events_, {}); }

  // --- particles
  void burst(Object& o);
  // A burst thrown with dice of its own: decoration that only a touch brings (a tap's sparkle,
  // praise) leaves the game's random numbers, and so every later random choice, as they were.
  void burst_decoration(Object& o);

  // --- services
  float random01();
  void seed(unsigned long long s) {
    rng_.seed(s);
    decoration_rng_.seed(s ^ 0x9e3779b97f4a7c15ull);
  }
  // Asks the link guard to open a URL; without a guard no link leaves the game.
  void open_url(const std::string& url);
  void set_link_guard(LinkGuard guard) { link_guard_ = std::move(guard); }
  void log(const std::string& line);
  void set_observer(WorldObserver* o) { observer_ = o; }
  WorldObserver* observer() const { return observer_; }
  void emit_event(const std::string& json_line) { if (observer_) observer_->on_event(json_line); }
  std::function<void(const std::string&)> url_opener;  // set by the front end; called by the guard's `open` only
  // Services the app sets up for game code to reach (the grown-ups' gate, the parents' corner),
  // one of each type, looked up by type; null when the app provides none. The app owns them and
  // takes each away before it goes.
  template <class T>
  void provide(T* service) {
    services_[std::type_index(typeid(T))] = service;
  }
  template <class T>
  T* service() const {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second);
  }

  // Components added while a scene is being built wait for the builder's created pass.
  bool building() const { return building_; }
  void set_building(bool on) { building_ = on; }

 private:
  friend class Object;
  friend class Component;
  struct Tween;  // one running tween: world_tween.h
  // Game time is a sum of frame steps; compare with a little slack so that 60 steps of 1/60 s
  // count as one second.
  static constexpr double kTimeSlack = 1e-6;
  void schedule_wait(Sequence::promise_type& p) const;
  struct RunningSequence {
    Component* owner;
    Object* object;
    std::weak_ptr<Object> alive;
    Sequence seq;
  };
  struct Repeating {
    Component* owner;
    std::weak_ptr<Object> alive;
    double next, interval;
    std::function<void()> fn;
  };
  struct PressWatch {
    Component* owner;
    PressWatcher fn;
  };

  void component_added(Component& c);
  void note_sound(SoundEvent e);
  void run_starts();
  void run_contacts();
  void run_pointer();
  void tell_press_watchers(const PressLanded& press);
  void run_updates();
  void run_tweens();
  void run_sequences();
  void end_of_frame();
  void advance_parts(Object& o);
  void flush_log();
  void destroy_now(Object& o);
  void forget(Component& gone);
  void unload_scene();
  void advance_tween(Tween& t);
  void burst_with(Object& o, const std::function<float()>& random);
  void finish_component_removals();
  bool deliverable(const Component& c) const;

  std::vector<std::shared_ptr<Object>> objects_;
  std::vector<Component*> created_pending_;
  std::vector<Component*> start_pending_;
  std::vector<std::unique_ptr<Tween>> tweens_;
  std::vector<RunningSequence> sequences_;
  std::vector<Repeating> repeating_;
  std::vector<PressWatch> press_watchers_;
  std::map<std::string, std::vector<Vec2>> paths_;
  std::vector<std::pair<unsigned long long, unsigned long long>> touching_;
  std::vector<SoundEvent> sound_events_;
  std::map<unsigned long long, double> playing_since_;

  unsigned long long next_id_ = 1;
  double time_ = 0;
  double clock_ = 0;  // the scene's clock: time_ at its pace
  double pace_ = 1;
  double dt_ = 0;     // this frame's step of the scene's clock
  unsigned long long frame_ = 0;
  int scene_index_ = -1;
  int pending_load_ = -1;
  bool building_ = false;
  SceneBuilder builder_;
  ObjRef controller_;

  // pointer state: events queue until the pointer phase of the frame
  struct PointerEvent { enum Kind { Press, Move, Release } kind; Vec2 p; };
  std::vector<PointerEvent> pointer_queue_;
  bool pointer_held_ = false;
  Vec2 pointer_pos_;
  ObjRef pressed_;
  std::vector<ObjRef> modals_;
  SoundMix mix_;
  LinkGuard link_guard_;
  LoadGuard load_guard_;
  std::map<std::type_index, void*> services_;
  Box view_{-kDesignHalfWidth, -kDesignHalfHeight, kDesignHalfWidth, kDesignHalfHeight};
  bool cursor_visible_ = true;

  std::mt19937_64 rng_{12345};
  std::mt19937_64 decoration_rng_{54321};
  DebugLog log_;
  std::thread::id main_thread_;
  WorldObserver* observer_ = nullptr;
};

}  // namespace eng
