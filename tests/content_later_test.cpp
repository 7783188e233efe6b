// Content read for a quick start (the browser's): the settings and catalogues at once, the
// drawings and scene files afterwards a piece at a time, and a scene file when its scene is
// first built. What the later checks find must be what the whole read finds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "app/app.h"
#include "engine/content_later.h"
#include "scratch_content.h"

namespace fs = std::filesystem;

namespace {

constexpr eng::ContentOptions kQuickStart{.check_drawings = false, .scenes_at_once = false};

using testing_support::ScratchContent;

// The real content, with the wash's scene file changed.
void wash_changed(ScratchContent& c, const std::string& from, const std::string& to) {
  c.copy_real_but({"scenes/04-wash.json"});
  std::ifstream in(ScratchContent::real() / "scenes" / "04-wash.json");
  std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  c.write("scenes/04-wash.json", s.replace(s.find(from), from.size(), to));
}

// One good drawing and one that the checks refuse.
void bad_drawing(ScratchContent& c) {
  c.write("settings.json", "{}");
  c.write("sounds.json", R"({"clips": {}})");
  c.write("sprites.json", R"({"collections": {"c": {"ok": {"svg": "art/ok.svg", "size": [1, 1]},
                                                       "bad": {"svg": "art/bad.svg", "size": [1, 1]}}}})");
  const std::string open = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\">";
  c.write("art/ok.svg", open + "<rect width=\"10\" height=\"10\"/></svg>");
  c.write("art/bad.svg", open + "<text>Hi</text></svg>");
}

std::string read_at_once(const fs::path& dir, const eng::Registry& r) {
  try {
    eng::Content content(dir.string(), r);
  } catch (const eng::ContentError& e) {
    return e.what();
  }
  return "";
}

// The quick read, then its later checks to the end: the first fault's message (empty if none),
// and how many steps came before it.
std::pair<std::string, int> read_quickly(const fs::path& dir, const eng::Registry& r) {
  eng::Content content(dir.string(), r, {}, kQuickStart);
  eng::LaterChecks later(content, kQuickStart);
  int steps = 0;
  try {
    while (later.step()) ++steps;
  } catch (const eng::ContentError& e) {
    return {e.what(), steps};
  }
  return {"", steps};
}

TEST(ContentLater, TheLaterChecksFindWhatTheWholeReadFinds) {
  eng::Registry r;
  app::register_components(r);
  const std::vector<std::pair<const char*, std::function<void(ScratchContent&)>>> cases{
      {"a scene field naming a missing object", [](ScratchContent& c) { wash_changed(c, "\"Bus1\": \"Bus1\"", "\"Bus1\": \"Bus9\""); }},
      {"a scene file that is not JSON", [](ScratchContent& c) { wash_changed(c, "{", "{ ["); }},
      {"a drawing with text in it", bad_drawing},
  };
  for (const auto& [what, fill] : cases) {
    ScratchContent folder("later");
    fill(folder);
    const std::string whole = read_at_once(folder.dir(), r);
    ASSERT_FALSE(whole.empty()) << what << ": accepted by the whole read";
    EXPECT_EQ(read_quickly(folder.dir(), r).first, whole) << what;
  }
}

TEST(ContentLater, TheShippedContentPassesAndASceneIsBuiltBeforeItsCheck) {
  eng::Registry r;
  app::register_components(r);
  eng::Content quick(BW_CONTENT_DIR, r, {}, kQuickStart), whole(BW_CONTENT_DIR, r);
  // Built first, the wash reads its own file; the checks then go through everything else. (One
  // world at a time: the ad controller and the music keep one copy of themselves alive.)
  size_t built = 0;
  {
    eng::World w;
    quick.build(w, 4);
    built = w.objects().size();
  }
  eng::World w;
  whole.build(w, 4);
  EXPECT_EQ(built, w.objects().size());
  eng::LaterChecks later(quick, kQuickStart);
  int steps = 0;
  while (later.step()) ++steps;
  int drawings = 0, scenes = 0;
  for (const auto& [collection, sprites] : quick.sprites().all()) drawings += static_cast<int>(sprites.size());
  for (int i = 0; i < 100; ++i) scenes += quick.has_scene(i) ? 1 : 0;
  EXPECT_EQ(steps, drawings + scenes - 1) << "every drawing and every scene file but the wash's";
}

}  // namespace
