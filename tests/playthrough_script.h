// The whole game as one script, made of the playthrough's scene scripts
// (tests/fixtures/playthrough/) with one pass's bus and choices filled in from the description
// every runner of the playthrough reads (tests/fixtures/playthrough/blanks.json).
#pragma once
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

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

// What fills the blanks, read once.
inline const nlohmann::json& blank_texts() {
  static const nlohmann::json description =
      nlohmann::json::parse(read(std::filesystem::path(BW_TEST_FIXTURES) / "playthrough" / "blanks.json"));
  return description;
}

// A blank's text: its lines joined by new lines.
inline std::string lines(const nlohmann::json& list) {
  std::string out;
  for (auto& line : list) out += (out.empty() ? "" : "\n") + line.get<std::string>();
  return out;
}

// The school run's way out at the end of a pass: "home" (to the title) or "replay" (to the selection).
inline std::string leave(const char* way) { return lines(blank_texts()["leave"][way]); }

// Each bus's wheels in the drive-out and the school run.
inline std::vector<std::string> wheels(int bus) {
  const nlohmann::json& b = blank_texts()["buses"][std::to_string(bus)];
  return {lines(b["wheel1"]), lines(b["wheel2"])};
}

// The pass the browser tests, tools/soak and the benchmark play.
inline Pass one_pass() {
  const nlohmann::json& p = blank_texts()["one_pass"];
  return {p["bus"].get<int>(), {p["tyres"][0].get<int>(), p["tyres"][1].get<int>()},
          {p["colours"][0].get<int>(), p["colours"][1].get<int>()}};
}

// With ads, how the playthrough meets them.
enum class Ads {
  off,
  every_call,  // a full-screen ad whenever a scene asks for one: a tap on the body repair's is scripted
  capped,      // as the networks cap them: when one comes is left to the script's close-ad lines
};

// The parts of the scene scripts that depend on the bus, the choices and the ads.
inline std::map<std::string, std::string> blanks(const Pass& p, const std::string& leave, Ads ads) {
  const nlohmann::json& d = blank_texts();
  std::map<std::string, std::string> out;
  for (auto& [key, text] : d["buses"][std::to_string(p.bus)].items()) out[key] = lines(text);
  out["tyre1"] = std::to_string(p.tyres[0]);
  out["tyre2"] = std::to_string(p.tyres[1]);
  out["colour1"] = std::to_string(p.colours[0]);
  out["colour2"] = std::to_string(p.colours[1]);
  out["leave"] = leave;
  out["native"] = ads != Ads::off ? lines(d["ads"]["native"]) : "";
  out["adclick"] = ads == Ads::every_call ? lines(d["ads"]["adclick_every_call"]) : "";
  return out;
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
