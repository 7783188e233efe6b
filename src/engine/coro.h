// Timed sequences: C++20 coroutines that wait on game time.
//
// The coroutine plumbing lives here alone, behind one alias, because the browser toolchain
// only has <experimental/coroutine>.
#pragma once

#if __has_include(<coroutine>) && !defined(__EMSCRIPTEN__)
#include <coroutine>
namespace eng::coro_ns {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace eng::coro_ns
#else
#include <experimental/coroutine>
namespace eng::coro_ns {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace eng::coro_ns
#endif

#include <exception>
#include <utility>

namespace eng {

// A running timed sequence. Code before the first wait runs at once; each `co_await wait(s)`
// hands control back to the world, which resumes it on the first frame at or after that much
// game time (wait(0) resumes next frame). A Sequence value owns the coroutine until a component
// hands it to its world (Component::start), which from then on resumes it.
class Sequence {
 public:
  struct promise_type {
    double wait_for = 0;         // the wait asked for, not yet placed on a world's clock
    bool wait_pending = false;   // set by co_await wait(); the world turns it into resume_at
    double resume_at = 0;        // game time at which to resume
    unsigned long long not_before_frame = 0;  // never resume in the frame that waited
    bool waiting = false;
    std::exception_ptr error;
    Sequence get_return_object() { return Sequence{coro_ns::coroutine_handle<promise_type>::from_promise(*this)}; }
    coro_ns::suspend_never initial_suspend() noexcept { return {}; }
    coro_ns::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using handle_type = coro_ns::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(handle_type h) : handle_(h) {}
  Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() { reset(); }

  bool done() const { return !handle_ || handle_.done(); }
  promise_type& promise() { return handle_.promise(); }
  void resume() { handle_.resume(); }
  void rethrow_if_failed() {
    if (handle_ && handle_.promise().error) std::rethrow_exception(handle_.promise().error);
  }

 private:
  void reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  handle_type handle_;
};

// The awaitable behind `co_await wait(seconds)`. It only records the wait: the world that runs
// the sequence places it on its own clock (World::schedule_wait), so a sequence never reads the
// time of another world.
struct WaitAwaiter {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::handle_type h) const noexcept {
    auto& p = h.promise();
    p.wait_for = seconds;
    p.wait_pending = true;
    p.waiting = true;
  }
  void await_resume() const noexcept {}
};

inline WaitAwaiter wait(double seconds) { return WaitAwaiter{seconds}; }

}  // namespace eng
