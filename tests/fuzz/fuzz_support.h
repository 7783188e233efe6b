// What the fuzz targets share: a private content folder built from the real one, and the rule
// that an input ends in success or in the game's own clear error, never in another exception.
#pragma once
#include <cxxabi.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/object.h"

namespace fuzz {

namespace fs = std::filesystem;

inline const fs::path& real_content() {
  static const fs::path dir = BW_CONTENT_DIR;
  return dir;
}

// A fresh folder under the temp directory, removed when the fuzzer exits normally. A fuzzer that
// dies (a crash, a timeout) cannot: its folder is removed by the next one to start.
inline fs::path private_dir(const char* tag) {
  const fs::path tmp = fs::temp_directory_path();
  std::error_code ec;
  for (auto& entry : fs::directory_iterator(tmp, ec)) {
    // bw_fuzz_<tag>_<pid>_XXXXXX
    const std::string name = entry.path().filename().string();
    if (name.rfind("bw_fuzz_", 0) != 0) continue;
    const auto pid_at = name.find('_', 8);
    if (pid_at == std::string::npos) continue;
    const long pid = std::strtol(name.c_str() + pid_at + 1, nullptr, 10);
    if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) fs::remove_all(entry.path(), ec);
  }
  std::string tmpl = (tmp / ("bw_fuzz_" + std::string(tag) + "_" + std::to_string(getpid()) + "_XXXXXX")).string();
  if (!mkdtemp(tmpl.data())) {
    std::perror("mkdtemp");
    std::abort();
  }
  static std::vector<fs::path> made;
  made.push_back(tmpl);
  static const bool once = [] {
    std::atexit([] {
      std::error_code ec;
      for (auto& d : made) fs::remove_all(d, ec);
    });
    return true;
  }();
  (void)once;
  return tmpl;
}

// Copies the named entries of the real content folder into dir (those it has): copies, since
// the loader refuses links that lead out of the content folder.
inline void copy_real(const fs::path& dir, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (fs::exists(real_content() / n)) fs::copy(real_content() / n, dir / n, fs::copy_options::recursive);
}

inline void write_file(const fs::path& path, const void* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) {
    std::fprintf(stderr, "fuzz: cannot write %s\n", path.string().c_str());
    std::abort();
  }
}

inline void write_file(const fs::path& path, const std::string& text) { write_file(path, text.data(), text.size()); }

[[noreturn]] inline void finding(const std::string& what) {
  std::fprintf(stderr, "==FUZZ FINDING== %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

// The type of the exception being handled, readable.
inline std::string current_exception_type() {
  std::type_info* t = abi::__cxa_current_exception_type();
  if (!t) return "?";
  int status = 0;
  char* name = abi::__cxa_demangle(t->name(), nullptr, nullptr, &status);
  std::string out = status == 0 && name ? name : t->name();
  std::free(name);
  return out;
}

// BW_FUZZ_VERBOSE=1 prints the errors the game answers with, to see what an input hits.
inline bool verbose() {
  static const bool on = [] {
    const char* v = std::getenv("BW_FUZZ_VERBOSE");
    return v && std::string(v) == "1";
  }();
  return on;
}

// The bytes of an input as text.
inline std::string_view as_text(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

// A message a person can act on: one line without the input's control characters, the input
// shortened rather than quoted whole, none of a library's own text, no empty object or field.
// (What the input itself holds may be quoted: libFuzzer learns the words these checks look for.)
inline void check_message(const std::string& m, std::string_view input) {
  constexpr size_t kLongest = 2000;
  for (unsigned char c : m)
    if (c < 0x20 || c == 0x7f) finding("a message carries the control character " + std::to_string(c) + ": " + m.substr(0, 300));
  if (m.size() > kLongest) finding("a message of " + std::to_string(m.size()) + " bytes: " + m.substr(0, 300));
  for (const char* never : {"json.exception", "object \"\"", "field \"\""})
    if (m.find(never) != std::string::npos && input.find(never) == std::string_view::npos)
      finding("a message says " + std::string(never) + ": " + m.substr(0, 300));
}

// Runs fn on the input; a ContentError that names its file, in a message a person can act on, is
// an accepted answer, anything else that escapes is a finding. Returns true when fn finished
// without an error.
template <class Fn>
bool expect_content_error(std::string_view input, Fn&& fn) {
  try {
    fn();
    return true;
  } catch (const eng::ContentError& e) {
    if (verbose()) std::fprintf(stderr, "content error: %s\n", e.what());
    if (e.file().empty()) finding(std::string("a ContentError names no file: ") + e.what());
    check_message(e.what(), input);
    return false;
  } catch (const std::exception& e) {
    finding("uncaught " + current_exception_type() + ": " + e.what());
  } catch (...) {
    finding("uncaught " + current_exception_type());
  }
}

// The game's own content must load before inputs are judged against it: otherwise every input
// would look like a finding.
template <class Fn>
void require_real_content(Fn&& load) {
  try {
    load();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fuzz: the game's own content does not load (%s), so inputs cannot be judged: %s\n",
                 current_exception_type().c_str(), e.what());
    std::exit(1);
  }
}

}  // namespace fuzz
