// Bad scene files are refused before anything runs, with the file, object and field named.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>

#include "app/app.h"
#include "core/game_manager.h"
#include "scratch_content.h"

namespace fs = std::filesystem;

namespace {

// A content folder with the real catalogues and art but one scene file of our own.
struct ScratchScene : testing_support::ScratchContent {
  explicit ScratchScene(const std::string& scene_json) : ScratchContent("content") {
    copy_real({"settings.json", "sprites.json", "sounds.json", "sprites", "sounds", "art", "prefabs"});
    write("scenes/04-bad.json", scene_json);
  }
};

std::string error_for(const std::string& scene_json) {
  ScratchScene c(scene_json);
  eng::Registry r;
  app::register_components(r);
  try {
    eng::Content content(c.root(), r);
  } catch (const eng::ContentError& e) {
    EXPECT_NE(e.file().find("04-bad.json"), std::string::npos) << e.what();
    return std::string(e.what());
  }
  return "";
}

std::string wash_with(const std::string& from, const std::string& to) {
  std::ifstream in(fs::path(BW_CONTENT_DIR) / "scenes" / "04-wash.json");
  std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto at = s.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return s.replace(at, from.size(), to);
}

struct BadCase {
  const char* what;
  std::string from, to;
  std::vector<std::string> mentions;  // object and field the message must name
};

TEST(Content, BadSceneFilesNameFileObjectAndField) {
  const std::vector<BadCase> cases{
      {"a field naming a missing object", "\"Bus1\": \"Bus1\"", "\"Bus1\": \"Bus9\"", {"WashSecne", "Wash.Bus1", "Bus9"}},
      {"a button bound to an unknown routine", "\"routine\": \"Nextbttn\"", "\"routine\": \"Nextbutton\"",
       {"NextButton", "button.routine", "Nextbutton"}},
      {"a wrong type", "\"name\": \"Rect\", \"position\": [-0.5, -0.45, 0]", "\"name\": \"Rect\", \"position\": \"left\"",
       {"Rect", "position"}},
      {"an unknown component", "\"components\": [\"ButtonEffect\"]", "\"components\": [\"WobbleEffect\"]",
       {"NextButton", "components", "WobbleEffect"}},
      {"an unknown sprite", "\"sprite\": \"wash/soap\"", "\"sprite\": \"wash/soup\"", {"Sapunch", "sprite", "soup"}},
      {"a field of the wrong kind of object", "\"bttnsound\": \"ButtonSound\"", "\"bttnsound\": \"Rect\"",
       {"Wash.bttnsound", "sound"}},
      {"a missing class-wide object", "\"name\": \"Khapra\"", "\"name\": \"Cloth\"", {"Wash.Khapra", "Khapra"}},
  };
  for (const BadCase& c : cases) {
    const std::string msg = error_for(wash_with(c.from, c.to));
    ASSERT_FALSE(msg.empty()) << c.what << " was accepted";
    for (const std::string& m : c.mentions) EXPECT_NE(msg.find(m), std::string::npos) << c.what << ": " << msg;
  }
  EXPECT_NE(error_for("{ \"objects\": [ ").find("not valid JSON"), std::string::npos);
}

TEST(Content, TheShippedSceneIsAcceptedAndMissingScenesAreAClearErrorWhenLoaded) {
  eng::Registry r;
  app::register_components(r);
  eng::Content content(BW_CONTENT_DIR, r);
  EXPECT_TRUE(content.has_scene(4));
  eng::World w;
  try {
    content.build(w, 14);
    FAIL() << "scene 14 does not exist";
  } catch (const eng::ContentError& e) {
    EXPECT_NE(std::string(e.what()).find("scene 14"), std::string::npos);
  }
}

}  // namespace

namespace {

TEST(Content, PaintedVariantsReplaceEachColourOnceIgnoringCase) {
  const std::vector<std::pair<std::string, std::string>> paint{{"#ffc62e", "#e8453c"}, {"#e8453c", "#000000"}};
  struct Case {
    const char* svg;
    const char* want;
  } cases[] = {
      {"fill=\"#FFC62E\"", "fill=\"#e8453c\""},  // upper case in the drawing
      {"#ffc62e;#e8453c", "#e8453c;#000000"},   // a colour put in is not replaced again
      {"#ffc62", "#ffc62"},                     // a cut-off colour at the end stays
      {"no colours", "no colours"},
  };
  for (const Case& c : cases) EXPECT_EQ(eng::substitute_colours(c.svg, paint), c.want) << c.svg;
  EXPECT_EQ(eng::substitute_colours("#ffc62e", {}), "#ffc62e");
}

}  // namespace

namespace {

// A phone held sideways shows the design area's height in about 390 points; a finger needs 48.
constexpr float kPhonePointsPerUnit = 390.0f / (2 * eng::kDesignHalfHeight);
constexpr float kSmallestTouch = 48.0f / kPhonePointsPerUnit;

// A scene with bus 2, started headless without ads and left running.
std::unique_ptr<app::Game> started(int scene) {
  app::Options o;
  o.scene = scene;
  o.bus = 2;
  o.headless = true;
  o.seed = 1;
  o.ads = false;
  o.seconds = 1e6;
  auto game = std::make_unique<app::Game>(o);
  game->begin();
  return game;
}

}  // namespace

// Everything a child can press is big enough for a small finger on a phone: every button and
// every object that can be carried, in every scene, as the scene starts.
TEST(Content, EveryTouchAreaTakesAFingerOnAPhone) {
  for (int scene = 0; scene <= 12; ++scene) {
    const auto started_game = started(scene);
    app::Game& game = *started_game;
    // As the scene starts, and once what grows in (the title's buttons) has grown.
    for (double at : {1.0 / 60, 25.0}) {
      while (game.world().time() + 1e-9 < at) game.frame(1.0 / 60);
      for (eng::Object* obj : game.world().objects()) {
        if (!obj->hit_area || !obj->active()) continue;
        auto box = obj->hit_box();
        // A hit area of no size is a button that is not ready yet; it is never hit.
        if (!box || box->width() <= 0 || box->height() <= 0) continue;
        EXPECT_GE(std::min(box->width(), box->height()), kSmallestTouch - 1e-3f)
            << "scene " << game.world().scene_index() << " at " << at << " s: \"" << obj->name << "\" is "
            << box->width() * kPhonePointsPerUnit << " x " << box->height() * kPhonePointsPerUnit << " points on a phone";
      }
    }
  }
}

// Back is for a grown-up who wants it, never a child's slip: plainly smaller than the way on and
// well away from it, wherever the two stand together (the selection and the panels that come at
// the end of the hands-on scenes).
TEST(Content, BackIsSmallerThanNextAndWellAwayFromIt) {
  for (int scene : {1, 4, 5, 6, 8, 9, 10}) {
    const auto game = started(scene);
    const eng::Object* back = game->world().find_any("BackButton");
    const eng::Object* next = game->world().find_any("NextButton");
    ASSERT_TRUE(back && next) << "scene " << scene;
    const eng::Box b = *back->drawn_bounds(), n = *next->drawn_bounds();
    EXPECT_LE(b.width(), 0.8f * n.width()) << "scene " << scene << ": Back is not plainly smaller";
    const eng::Box bt = *back->hit_box(), nt = *next->hit_box();
    const float gap = std::max(nt.min_x - bt.max_x, bt.min_x - nt.max_x);
    EXPECT_GE(gap, 1.15f) << "scene " << scene << ": a finger meant for Next finds Back";
  }
}

// A broken drawing, one too big to draw, or one the desktop's rasteriser would draw differently
// from the browser is refused when the catalogue loads, naming the file and what is wrong: never
// a sprite that silently does not show, or one that takes minutes to rasterise.
TEST(Content, BrokenOrUnsuitableArtIsAClearError) {
  const fs::path dir = fs::temp_directory_path() / ("bw_art_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "art");
  std::ofstream(dir / "settings.json") << "{}";
  std::ofstream(dir / "sounds.json") << R"({"clips": {}})";
  std::ofstream(dir / "sprites.json") << R"({"collections": {"c": {"ok": {"svg": "art/ok.svg", "size": [1, 1]},
                                                                   "bad": {"svg": "art/bad.svg", "size": [1, 1]}}}})";
  std::ofstream(dir / "art" / "ok.svg") << R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect width="10" height="10"/></svg>)";
  const std::string open = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\">";
  std::string many_segments = open + "<path d=\"M0 0";
  for (int i = 0; i < 25000; ++i) many_segments += " L1 1";
  many_segments += "\"/></svg>";
  const std::pair<std::string, const char*> kBad[] = {
      {open + "<clipPath id=\"c\"><rect/></clipPath></svg>", "<clipPath>"},
      {open + "<mask id=\"m\"/></svg>", "<mask>"},
      {open + "<text>Hi</text></svg>", "<text>"},
      {open + "<g filter=\"url(#f)\"/></svg>", "filter="},
      {open + "<defs><linearGradient id=\"g\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\"/></defs></svg>", "percentages"},
      {"", "is empty"},
      {open + "<rect width=\"10\" height=\"1", "cut short"},
      {open + "<g><rect/></svg>", "closes <svg> where <g> is open"},
      {"<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 0 10\"><rect/></svg>", "unusable viewBox"},
      {"<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 nan 10\"><rect/></svg>", "unusable viewBox"},
      {"<svg xmlns=\"http://www.w3.org/2000/svg\"><rect/></svg>", "neither a viewBox nor a width and height"},
      {"<html></html>", "does not start with <svg>"},
      // found by fuzzing: each loaded and then drew nothing
      {open + "<circle`cx=\"8\" r=\"6\"/></svg>", "name is not a name"},
      {open + "<rect width=10 height=\"10\"/></svg>", "malformed attribute"},
      {"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1e39\" height=\"10\"><rect/></svg>", "neither a viewBox"},
      {"<svg xmlns=\"http>://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"><rect/></svg>", "inside an attribute value"},
      {open + "<!-- <rect width=\"10\" height=\"10\"/> --></svg>", "comment"},
      {"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"-100\" viewBox=\"0 0 10 10\"><rect/></svg>", "unusable width"},
      {"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"50%\" height=\"50%\"><rect/></svg>", "neither a viewBox"},
      {"<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\" viewBox=\"0 0 10 0\"><rect/></svg>", "viewBox= twice"},
      {many_segments, "too much to draw"},
      {open + std::string(300 * 1024, ' ') + "</svg>", "KB, more than"},
      // numbers the desktop's rasteriser cannot take: a read out of bounds, or dashes for ever
      {open + "<linearGradient id=\"g\" x1=\"0%\" x2=\"1e999%\"/></svg>", "x2=\"1e999%\", whose number 1e999 is beyond"},
      {open + "<linearGradient id=\"g\" y1=\"-1e38%\"/><rect fill=\"url(#g)\" width=\"9\" height=\"9\"/></svg>", "beyond"},
      {open + "<line x2=\"1e38\" stroke=\"#000\" stroke-dasharray=\"5 5\"/></svg>", "x2=\"1e38\""},
      {open + "<line x1=\"1e5\" x2=\"100001\" stroke=\"#000\" stroke-dasharray=\"0.001 0.001\"/></svg>", "too fine"},
      {open + "<g style=\"stroke-dasharray: 0.0001\"><rect width=\"9\" height=\"9\" stroke=\"#000\"/></g></svg>", "too fine"},
      {open + "<rect width=\"9e5\" height=\"9e5\" stroke=\"#000\" stroke-dasharray=\"100 100\"/></svg>", "dashes on one shape"},
      {open + "<path d=\"M0 0 L NaN 0\"/></svg>", "not numbers"},
      {open + "<path d=\"M0 0 L 5 Infinity\"/></svg>", "not numbers"},
      {open + "<rect x=\"nan\" width=\"9\" height=\"9\"/></svg>", "x=\"nan\", which is not a number"},
      {open + "<g transform=\"scale(1e5)\"><rect transform=\"scale(1e5)\" width=\"9\" height=\"9\"/></g></svg>",
       "scales or moves"},
      {open + "<path d=\"M0 0 L9 9\" stroke=\"#000\" stroke-width=\"1e5\"/></svg>", "stroke more than 10 times"},
      {open + "<line x2=\"9\" stroke=\"#000\" stroke-dasharray=\"1 2 3 4 5 6 7 8 9\"/></svg>", "more than 8 dash"},
      {open + "<line x2=\"9\" stroke=\"#000\" stroke-dasharray=\"-1 2\"/></svg>", "below zero"},
      {"<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1e-30 1e-30\"><rect/></svg>", "smaller than one unit"},
      // read past or left unwritten by the rasteriser, as valgrind showed
      {open + "<radialGradient id=\"g\"><stop offset=\"1\" stop-color=\"#fff\"/></radialGradient></svg>", "a single stop"},
      {open + "<linearGradient id=\"g\"><stop offset=\"0\"/><stop offset=\"1\"/></linearGradient>"
              "<g fill=\"url(#g)\"><rect width=\"9\" height=\"9\" transform=\"scale(0.0009)\"/></g></svg>", "flatten"},
  };
  for (const auto& [drawing, says] : kBad) {
    std::ofstream(dir / "art" / "bad.svg", std::ios::trunc) << drawing;
    eng::Registry r;
    try {
      eng::Content content(dir.string(), r);
      ADD_FAILURE() << says << ": accepted";
    } catch (const eng::ContentError& e) {
      EXPECT_NE(e.file().find("bad.svg"), std::string::npos) << e.what();
      EXPECT_EQ(e.object(), "c/bad");
      EXPECT_NE(std::string(e.what()).find(says), std::string::npos) << e.what();
    }
  }
  fs::remove_all(dir);
}

namespace {

// The real content, with some of its files replaced by texts of our own.
struct ContentWith : testing_support::ScratchContent {
  explicit ContentWith(const std::map<std::string, std::string>& replaced) : ScratchContent("with") {
    std::set<std::string> left_out;
    for (auto& [rel, text] : replaced) left_out.insert(rel);
    copy_real_but(left_out);
    for (auto& [rel, text] : replaced) write(rel, text);
  }
};

std::string read_real(const std::string& rel) {
  std::ifstream in(fs::path(BW_CONTENT_DIR) / rel);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

struct Fault {
  const char* what;
  std::map<std::string, std::string> files;
  const char* file;   // the file the error must name
  const char* says;
};

}  // namespace

// Every content file is checked alike, and each fault is blamed on the file that has it.
TEST(Content, FaultsInAnyFileAreClearErrorsNamingThatFile) {
  const std::string deep = std::string(10000, '[') + std::string(10000, ']');
  const std::string settings = read_real("settings.json"), sounds = read_real("sounds.json");
  const std::string ads = read_real("prefabs/ads.json"), wash = read_real("scenes/04-wash.json");
  const std::vector<Fault> kFaults = {
      {"a number beyond a double", {{"scenes/04-wash.json", replaced(wash, "\"order\": 6", "\"order\": 1e400")}},
       "04-wash.json", "is not valid JSON"},
      {"a number beyond a double in a catalogue", {{"sounds.json", replaced(sounds, "\"gain\": 0.7", "\"gain\": 1e400")}},
       "sounds.json", "is not valid JSON"},
      {"lists nested ten thousand deep", {{"sprites.json", deep}}, "sprites.json", "nests lists and objects"},
      {"a key the sound catalogue does not know", {{"sounds.json", replaced(sounds, "\"clips\"", "\"sparkles\": 1, \"clips\"")}},
       "sounds.json", "is not a known key"},
      {"a bad field in a prefab is the prefab's",
       {{"prefabs/ads.json", replaced(ads, "\"${ads.BannerId}\"", "42")}}, "prefabs/ads.json", "must be a text"},
      {"a setting of the wrong kind is settings.json's",
       {{"settings.json", replaced(settings, "\"IsSecondaryTestAds\": true", "\"IsSecondaryTestAds\": \"yes\"")}},
       "settings.json", "must be true or false"},
      {"a burst of a billion particles", {{"scenes/04-wash.json", replaced(wash, "\"count\": 3,", "\"count\": 1000000000,")}},
       "04-wash.json", "particles.count"},
      {"a sorting order too large for a whole number", {{"scenes/04-wash.json", replaced(wash, "\"order\": 6", "\"order\": 1e10")}},
       "04-wash.json", "must be a number from"},
  };
  for (const Fault& f : kFaults) {
    ContentWith c(f.files);
    eng::Registry r;
    app::register_components(r);
    try {
      eng::Content content(c.root(), r);
      ADD_FAILURE() << f.what << ": accepted";
    } catch (const eng::ContentError& e) {
      EXPECT_NE(e.file().find(f.file), std::string::npos) << f.what << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(f.says), std::string::npos) << f.what << ": " << e.what();
    }
  }
}
