// busworkshop_monkey: random play, as a small child plays, to find crashes, sanitizer reports,
// hangs and exceptions. Every run starts a scene (each of the chain in turn) with a bus, ads on or off and a
// screen shape, and lets a random hand tap, drag and hold anywhere (ways out included) for a
// bounded number of pointer events, game time and wall time. Each run is a child process, so a
// crash or a sanitizer's abort is caught by the parent, which keeps the run's script and options
// as a reproducer.
//
//   busworkshop_monkey [--events N] [--seed S] [--jobs J] [--findings DIR]
//                      [--run-events K] [--run-seconds G] [--wall-seconds W]
//   busworkshop_monkey --replay DIR/run-K.txt     plays a reproducer again
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "app/autoplay.h"
#include "core/game_manager.h"
#include "core/scene_table.h"

namespace fs = std::filesystem;

namespace {

struct Settings {
  long long events = 100000;
  unsigned long long seed = 1;
  int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  fs::path findings = "monkey-findings";
  long long run_events = 2000;
  double run_seconds = 600;   // game time a run may take at most
  int wall_seconds = 120;     // wall time before a run counts as hung
  std::string replay;
};

struct Shape {
  int w, h;
};
constexpr Shape kShapes[] = {{1024, 768}, {1280, 720}, {1560, 720}, {1680, 720}};

// What run k plays: every scene in turn, then every bus, then ads on and off.
app::Options options_of(unsigned long long seed, long long k) {
  app::Options o;
  o.scene = static_cast<int>(k % game::kSceneCount);
  o.bus = 1 + static_cast<int>((k / 13) % 3);
  o.ads = (k / 39) % 2 == 0;
  o.width = kShapes[k % 4].w;
  o.height = kShapes[k % 4].h;
  o.headless = true;
  o.seed = seed + static_cast<unsigned long long>(k);
  return o;
}

std::string command_line(const app::Options& o, const fs::path& script) {
  std::ostringstream s;
  s << "--headless --scene " << o.scene << " --bus " << o.bus << " --ads " << (o.ads ? "on" : "off") << " --seed "
    << *o.seed << " --width " << o.width << " --height " << o.height << " --script " << script.string();
  return s.str();
}

// The child's run: random gestures until the run's share is played; the script grows on disk as
// it goes, so it is there whatever happens.
int child_run(const Settings& s, const app::Options& options, const fs::path& script, const fs::path& counted) {
  alarm(static_cast<unsigned>(s.wall_seconds));  // a hang ends in SIGALRM, which the parent reports
  try {
    app::Options o = options;
    o.seconds = s.run_seconds;
    app::Game game(o);
    game.begin();
    app::Hand hand(game);
    app::RandomHand child(hand, *o.seed * 2654435761u);
    child.leave_scenes(true);
    size_t written = 0;
    std::ofstream out(script);
    while (hand.events() < s.run_events && !game.finished()) {
      child.act();
      out << hand.script().substr(written);
      out.flush();
      written = hand.script().size();
    }
    std::ofstream(counted) << hand.events() << " " << game.world().time() << "\n";
    if (game.exit_code() != 0 && game.exit_code() != 3) {
      std::fprintf(stderr, "the run ended with status %d: %s\n", game.exit_code(), game.error().c_str());
      return 4;
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "an exception escaped the frame loop: %s\n", e.what());
    return 4;
  }
}

std::string why(int status) {
  if (WIFSIGNALED(status)) {
    const int sig = WTERMSIG(status);
    if (sig == SIGALRM) return "hang: the run did not end in its wall time";
    return std::string("crash: signal ") + std::to_string(sig) + " (" + strsignal(sig) + ")";
  }
  const int code = WEXITSTATUS(status);
  if (code == 4) return "an exception escaped, or the run failed (see its output)";
  return "exit status " + std::to_string(code) + " (a sanitizer report ends a run this way)";
}

int replay(const std::string& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  std::vector<std::string> words{"busworkshop"};
  std::istringstream ws(line);
  for (std::string w; ws >> w;) words.push_back(w);
  std::vector<const char*> argv;
  for (auto& w : words) argv.push_back(w.c_str());
  app::Frontends none;
  return app::run_command_line(static_cast<int>(argv.size()), argv.data(), none, stdout, stderr);
}

bool parse(int argc, char** argv, Settings& s) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (a == "--events" && (v = next())) s.events = std::atoll(v);
    else if (a == "--seed" && (v = next())) s.seed = std::strtoull(v, nullptr, 10);
    else if (a == "--jobs" && (v = next())) s.jobs = std::max(1, std::atoi(v));
    else if (a == "--findings" && (v = next())) s.findings = v;
    else if (a == "--run-events" && (v = next())) s.run_events = std::max(1LL, std::atoll(v));
    else if (a == "--run-seconds" && (v = next())) s.run_seconds = std::atof(v);
    else if (a == "--wall-seconds" && (v = next())) s.wall_seconds = std::max(1, std::atoi(v));
    else if (a == "--replay" && (v = next())) s.replay = v;
    else return false;
  }
  return s.events > 0;
}

}  // namespace

int main(int argc, char** argv) {
  Settings s;
  if (!parse(argc, argv, s)) {
    std::fprintf(stderr, "usage: busworkshop_monkey [--events N] [--seed S] [--jobs J] [--findings DIR] "
                         "[--run-events K] [--run-seconds G] [--wall-seconds W] | --replay FILE\n");
    return 2;
  }
  if (!s.replay.empty()) return replay(s.replay);

  const fs::path work = s.findings / "running";
  fs::create_directories(work);
  struct Running {
    long long k;
    app::Options options;
    fs::path script, counted;
  };
  std::map<pid_t, Running> running;
  long long next_run = 0, events = 0, runs = 0, failures = 0;
  double game_seconds = 0;
  const auto started = std::chrono::steady_clock::now();

  auto finish = [&](pid_t pid, int status) {
    Running r = running.at(pid);
    running.erase(pid);
    ++runs;
    long long e = 0;
    double t = 0;
    if (std::ifstream in(r.counted); in >> e >> t) events += e, game_seconds += t;
    const bool failed = !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const fs::path log = work / ("run-" + std::to_string(r.k) + ".log");
    if (failed) {
      ++failures;
      const fs::path kept = s.findings / ("run-" + std::to_string(r.k) + ".script");
      fs::rename(r.script, kept);
      fs::rename(log, s.findings / ("run-" + std::to_string(r.k) + ".log"));
      std::ofstream(s.findings / ("run-" + std::to_string(r.k) + ".txt"))
          << command_line(r.options, kept) << "\n"
          << why(status) << "\n"
          << "replay: busworkshop_monkey --replay " << (s.findings / ("run-" + std::to_string(r.k) + ".txt")).string()
          << "\n";
      std::fprintf(stderr, "monkey: run %lld failed (%s); reproducer in %s\n", r.k, why(status).c_str(),
                   kept.string().c_str());
    } else {
      fs::remove(r.script);
      fs::remove(log);
    }
    fs::remove(r.counted);
  };

  // Runs are started until their shares add up to the events asked for; a failed run's share
  // counts too, so a run of failures still ends.
  long long planned = 0;
  while (planned < s.events || !running.empty()) {
    if (static_cast<int>(running.size()) < s.jobs && planned < s.events) {
      const long long k = next_run++;
      planned += s.run_events;
      Running r{k, options_of(s.seed, k), work / ("run-" + std::to_string(k) + ".script"),
                work / ("run-" + std::to_string(k) + ".count")};
      std::fflush(nullptr);
      const pid_t pid = fork();
      if (pid == 0) {
        // The game's own log and any sanitizer report go to the run's log, kept with a failure.
        const std::string log = (work / ("run-" + std::to_string(k) + ".log")).string();
        if (!std::freopen(log.c_str(), "w", stderr) || !std::freopen("/dev/null", "w", stdout)) _exit(5);
        _exit(child_run(s, r.options, r.script, r.counted));
      }
      running.emplace(pid, std::move(r));
      continue;
    }
    int status = 0;
    const pid_t pid = wait(&status);
    if (pid > 0 && running.count(pid)) finish(pid, status);
  }
  fs::remove_all(work);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("monkey: %lld pointer events in %lld runs (%.0f s of game time, %.1f s of wall time, %d jobs): "
              "%lld failures%s\n",
              events, runs, game_seconds, wall, s.jobs, failures,
              failures ? (", reproducers in " + s.findings.string()).c_str() : "");
  if (failures == 0) fs::remove_all(s.findings);
  return failures ? 1 : 0;
}
