// The whole game as one script, made of the playthrough's scene scripts
// (tests/fixtures/playthrough/) with one pass's bus and choices filled in.
#pragma once
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

namespace testing_support {

// One trip through the scenes with one bus: two tyre and two colour choices in the tyre bay,
// the second of each being the one the bus drives out with.
struct Pass {
  int bus;
  int tyres[2];
  int colours[2];
};


inline std::string read(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string fixture(int scene) {
  for (auto& e : std::filesystem::directory_iterator(std::filesystem::path(BW_TEST_FIXTURES) / "playthrough")) {
    const std::string file = e.path().filename().string();
    if (e.path().extension() == ".script" && std::stoi(file.substr(0, 2)) == scene) return read(e.path());
  }
  throw std::runtime_error("no playthrough script for scene " + std::to_string(scene));
}

// Each bus's wheels in the drive-out and the school run.
inline const char* const kWheels[3][2] = {{"tyre", "tyre2"}, {"tyre21", "tyre22"}, {"tyre31", "tyre33"}};

// With ads, how the playthrough meets them.
enum class Ads {
  off,
  every_call,  // a full-screen ad whenever a scene asks for one: a tap on the body repair's is scripted
  capped,      // as the networks cap them: when one comes is left to the script's close-ad lines
};

// The parts of the scene scripts that depend on the bus, the choices and the ads.
inline std::map<std::string, std::string> blanks(const Pass& p, const std::string& leave, Ads ads) {
  const int i = p.bus - 1;
  // Selection starts at bus 2 every time; right goes towards bus 1, left towards bus 3.
  const char* select[] = {"tap RightArrow\nwait 2.5", "wait 0.5", "tap LeftArrow\nwait 2.5"};
  const char* panel[] = {"@Bus1Body", "@Bus2body", "@bus3body"};
  return {{"select", select[i]},
          {"panel", panel[i]},
          {"tyre1", std::to_string(p.tyres[0])},
          {"tyre2", std::to_string(p.tyres[1])},
          {"colour1", std::to_string(p.colours[0])},
          {"colour2", std::to_string(p.colours[1])},
          {"body", "Bus" + std::to_string(p.bus)},
          {"wheel1", kWheels[i][0]},
          {"wheel2", kWheels[i][1]},
          {"leave", leave},
          // With ads, a tap on each kind of ad: the gate comes up, a grown-up answers.
          {"native", ads != Ads::off ? "tap NativeAdCallToAction\nparent right" : ""},
          {"adclick", ads == Ads::every_call ? "tap AdCardPicture\nparent close\ntap AdCardPicture\nparent right" : ""}};
}

inline std::string fill(std::string text, const std::map<std::string, std::string>& values) {
  for (auto& [key, value] : values)
    for (size_t at; (at = text.find("{" + key + "}")) != std::string::npos;) text.replace(at, key.size() + 2, value);
  if (text.find('{') != std::string::npos) throw std::runtime_error("a blank left unfilled in:\n" + text);
  return text;
}

inline std::string pass_script(int from, const Pass& p, const std::string& leave, Ads ads) {
  std::string out;
  for (int scene = from; scene <= 12; ++scene) out += fill(fixture(scene), blanks(p, leave, ads)) + "\n";
  return out;
}

}  // namespace testing_support
