// Content is untrusted: a path in it never leads outside the content folder, a pipe or a device
// never blocks or floods the start, nonsense is refused, and every error says where and what in
// words a person can act on.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>

#include "app/app.h"
#include "scratch_content.h"

namespace fs = std::filesystem;

namespace {

// Builds a small content folder that loads, damages one thing in it, loads it and compares the
// error with the one expected. A table entry's function does the damage to a new SmallContent,
// load() turns the result or the ContentError into an Outcome, and check() or the last test's own
// loop judges it. One Outside folder is shared by the cases of a test, as the place that paths and
// links try to reach. Since the starting content is good, a refusal can be put down to the one
// change, and a few cases that must load guard against refusing too much.
constexpr const char* kDrawing =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><rect width="10" height="10"/></svg>)";

// A scene small enough to load in a blink: a controller, a sprite with particles and an
// animation, and a rubbing trail.
constexpr const char* kScene = R"({
  "controller": "Ctrl",
  "paths": {"Way": [[0, 0], [1, 1]]},
  "objects": [
    {"name": "Ctrl", "components": [{"type": "Rotation", "fields": {"Delay": 0, "Speed": 20}}]},
    {"name": "Dot", "sprite": "c/ok", "tint": [1, 1, 1, 1], "hit": [1, 1],
     "particles": {"count": 3, "speed": 1, "life": 1, "spread": 90, "size": 0.1, "colours": [[1, 0.5, 0]]},
     "animation": {"frames": ["ok"], "fps": 10}},
    {"name": "Trail", "components": [{"type": "RubTrail", "fields": {"Area": "Dot", "Spacing": 0.2}}]}
  ]
})";

// The game's settings and a one-drawing catalogue, with the small scene as scene 4.
struct SmallContent : testing_support::ScratchContent {
  // The tag "safety" ends up in the folder's name, and the thread in the first test rebuilds that
  // path by hand as bw_safety_ and the process id. Change the tag here and the thread would look
  // in the wrong folder, so a loader stuck on a pipe would hang the test.
  SmallContent() : ScratchContent("safety") {
    // The real settings are copied because settings_with() edits their text; the other files are
    // written small to keep each load quick.
    copy_real({"settings.json"});
    write("sprites.json", R"({"collections": {"c": {"ok": {"svg": "art/ok.svg", "size": [1, 1]}}}})");
    write("sounds.json", R"({"clips": {}})");
    write("art/ok.svg", kDrawing);
    write("scenes/04-small.json", kScene);
  }
};

// Replaces the first match only. A text that is not found fails the test at once and comes back
// unchanged; without that check, a case whose pattern no longer fits would load undamaged content
// and blame the loader.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// A file outside every content folder, for paths and links that try to reach it.
struct Outside {
  // The process id keeps test programs running at the same time out of each other's folder.
  fs::path dir = fs::temp_directory_path() / ("bw_outside_" + std::to_string(::getpid()));
  Outside() {
    fs::create_directories(dir);
    // Both files are valid content, so if the loader did follow a path out here it would find
    // nothing to complain about and the case would show up as accepted. Each temporary stream
    // closes at the end of its statement, so the text is on disk before any case runs.
    std::ofstream(dir / "x.svg") << kDrawing;
    std::ofstream(dir / "x.json") << R"({"objects": []})";
  }
  ~Outside() { fs::remove_all(dir); }
  // Works because the content folder and this one are neighbours in the temporary directory: for
  // x.svg it gives something like "../bw_outside_123/x.svg". If either folder moved, the path
  // would point at nothing.
  std::string up_to(const std::string& file) const {  // from the content folder, through ".."
    return "../" + (dir.filename() / file).string();
  }
};

// The result of one load. When loaded is true both strings are empty; otherwise file is what the
// error blames and what is its full message.
struct Outcome {
  bool loaded = false;
  std::string file, what;
};

// Registers the game's components first, since the small scene uses types such as Rotation and
// RubTrail. Only ContentError becomes an Outcome: another exception escapes and fails the test, so
// a library's own error cannot pass for a proper refusal.
Outcome load(const SmallContent& c) {
  eng::Registry r;
  app::register_components(r);
  try {
    eng::Content content(c.root(), r);
    return {true, "", ""};
  } catch (const eng::ContentError& e) {
    return {false, e.file(), e.what()};
  }
}

// One change to the small content and the error it must cause. Both file and says are matched as
// parts of a longer text, so they can be short: "04-" fits whichever of the two files for scene 4
// the loader reports.
struct Case {
  const char* what;
  std::function<void(SmallContent&, const Outside&)> make;
  const char* file;  // the file the error must name; nullptr: the content must load
  const char* says;
};

// A FIFO where a file belongs. A reader that opened it would wait for a writer: one comes after
// a while and writes nothing, so a loader that waited gets an empty file and a different error.
void fifo(SmallContent& c, const std::string& rel) {
  // The old file has to go first, as mkfifo fails when the name is already taken. The folder must
  // exist too.
  fs::remove(c.dir() / rel);
  ASSERT_EQ(::mkfifo((c.dir() / rel).c_str(), 0600), 0);
}

// The fatal assertion leaves this function only, so the caller's loop still goes on to the next
// case.
void check(const Case& k, SmallContent& c, const Outside& out) {
  k.make(c, out);
  const Outcome o = load(c);
  // With no file to blame, success is the whole test, and says is not looked at.
  if (!k.file) {
    EXPECT_TRUE(o.loaded) << k.what << ": " << o.what;
    return;
  }
  ASSERT_FALSE(o.loaded) << k.what << ": accepted";
  EXPECT_NE(o.file.find(k.file), std::string::npos) << k.what << ": " << o.what;
  EXPECT_NE(o.what.find(k.says), std::string::npos) << k.what << ": " << o.what;
}

}  // namespace

// The expected file shows who gets the blame: a drawing or prefab that is out of bounds or not a
// regular file is reported against the file that names it, while one that is too big is reported
// under its own name.
TEST(ContentSafety, EveryPathStaysInsideTheFolderAndOnlyRegularFilesOfABoundedSizeAreRead) {
  // Gives back a function that rewrites the catalogue so that its one sprite uses this path. The
  // path is captured by value because the function runs long after the argument is gone, and it is
  // pasted into the JSON as it stands, so it must not hold a quote or a backslash.
  const auto sprite_svg = [](const std::string& svg) {
    return [svg](SmallContent& c, const Outside&) {
      c.write("sprites.json", R"({"collections": {"c": {"ok": {"svg": ")" + svg + R"(", "size": [1, 1]}}}})");
    };
  };
  // Puts an include list in front of the scene's first key, "controller", leaving the rest of the
  // small scene as it was.
  const auto include = [](const std::string& prefab) {
    return [prefab](SmallContent& c, const Outside&) {
      c.write("scenes/04-small.json", replaced(kScene, "\"controller\"", "\"include\": [\"" + prefab + "\"], \"controller\""));
    };
  };
  const std::vector<Case> cases{
      {"a drawing up and out", [&](SmallContent& c, const Outside& o) { sprite_svg(o.up_to("x.svg"))(c, o); },
       "sprites.json", "leads out of the content folder"},
      {"a drawing from the disk's root", sprite_svg("/tmp/x.svg"), "sprites.json", "from the disk's root"},
      {"a drawing through a folder and back out", sprite_svg("art/../../x.svg"), "sprites.json", "leads out"},
      {"a link to a drawing outside", [&](SmallContent& c, const Outside& o) {
         // The link gets a name of its own beside the good drawing, since create_symlink throws if
         // the name exists.
         fs::create_symlink(o.dir / "x.svg", c.dir() / "art" / "ok.svg.out");
         sprite_svg("art/ok.svg.out")(c, o);
       }, "sprites.json", "a link that leads out of the content folder"},
      {"a link inside the folder is fine", [&](SmallContent& c, const Outside& o) {
         // A relative link is resolved from the folder it lies in, so "ok.svg" here means
         // art/ok.svg.
         fs::create_symlink("ok.svg", c.dir() / "art" / "alias.svg");
         sprite_svg("art/alias.svg")(c, o);
       }, nullptr, ""},
      {"a prefab up and out", [&](SmallContent& c, const Outside& o) { include(o.up_to("x.json"))(c, o); },
       "04-small.json", "leads out"},
      {"a prefab that is a device", include("/dev/zero"), "04-small.json", "from the disk's root"},
      {"a link to a device", [&](SmallContent& c, const Outside& o) {
         fs::create_directories(c.dir() / "prefabs");
         fs::create_symlink("/dev/zero", c.dir() / "prefabs" / "zero.json");
         include("prefabs/zero.json")(c, o);
       }, "04-small.json", "a link that leads out"},
      {"a folder where a drawing belongs", [&](SmallContent& c, const Outside& o) {
         fs::create_directories(c.dir() / "art" / "dir.svg");
         sprite_svg("art/dir.svg")(c, o);
       }, "sprites.json", "not a regular file"},
      {"a catalogue part that is a link out", [](SmallContent& c, const Outside& o) {
         fs::create_directories(c.dir() / "sprites");
         // The error must name the link, more.json, and not the x.json it points to.
         fs::create_symlink(o.dir / "x.json", c.dir() / "sprites" / "more.json");
       }, "more.json", "a link that leads out"},
      {"the scenes folder is a link out", [](SmallContent& c, const Outside& o) {
         // The real folder is removed to free its name for the link.
         fs::remove_all(c.dir() / "scenes");
         fs::create_directory_symlink(o.dir, c.dir() / "scenes");
       }, "scenes", "a link that leads out"},
      {"sprites.json is a pipe", [](SmallContent& c, const Outside&) { fifo(c, "sprites.json"); }, "sprites.json",
       "not a regular file"},
      {"settings.json is a pipe", [](SmallContent& c, const Outside&) { fifo(c, "settings.json"); }, "settings.json",
       "not a regular file"},
      {"a drawing is a pipe", [](SmallContent& c, const Outside&) { fifo(c, "art/ok.svg"); }, "sprites.json",
       "not a regular file"},
      {"a scene file is a pipe", [](SmallContent& c, const Outside&) { fifo(c, "scenes/04-small.json"); },
       "04-small.json", "not a regular file"},
      {"a catalogue part is a pipe", [](SmallContent& c, const Outside&) {
         // Written as a plain file first so that the sprites folder exists; fifo() then swaps the
         // file for a pipe.
         c.write("sprites/more.json", "{}");
         fifo(c, "sprites/more.json");
       }, "more.json", "not a regular file"},
      {"a catalogue of 2 MB", [](SmallContent& c, const Outside&) {
         // Trailing spaces keep the JSON valid, so only the size, a little over 2048 KB, can be
         // the reason for refusal.
         c.write("sounds.json", "{\"clips\": {}}" + std::string(2 << 20, ' '));
       }, "sounds.json", "KB, more than the 1024 KB"},
      {"settings of 10 GB, never read", [](SmallContent& c, const Outside&) {
         // Growing the file writes no data, so the case costs little time and, where the file
         // system keeps holes, little disk. The ull matters: 10 << 30 does not fit in a 32-bit
         // int.
         fs::resize_file(c.dir() / "settings.json", 10ull << 30);
       }, "settings.json", "KB, more than the 1024 KB"},
      {"a drawing of 300 KB", [](SmallContent& c, const Outside&) {
         // About 300 KB lies between the two limits: too much for a drawing, yet it would pass the
         // 1024 KB allowed to a catalogue.
         c.write("art/ok.svg", std::string(kDrawing) + std::string(300 << 10, ' '));
       }, "ok.svg", "KB, more than the 256 KB"},
  };
  // Any loader that waits on a pipe is let go after a while (see fifo()).
  std::atomic<bool> done{false};
  // Has to be running before the first case, because a stuck loader would keep the main thread
  // from starting it. It makes up to 100 rounds with a pause of 100 ms before each, so it helps
  // for about ten seconds or until done is set.
  std::thread unblocker([&] {
    for (int i = 0; i < 100 && !done; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      for (const char* rel : {"sprites.json", "settings.json", "art/ok.svg", "scenes/04-small.json", "sprites/more.json"}) {
        const fs::path p = fs::temp_directory_path() / ("bw_safety_" + std::to_string(::getpid())) / rel;
        // With O_NONBLOCK, opening a pipe for writing fails at once when nobody is reading, so
        // this thread cannot get stuck itself. When a loader is waiting, the open succeeds and the
        // close gives it an end of file. A regular file is merely opened and closed; without
        // O_TRUNC its content stays.
        const int fd = ::open(p.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
      }
    }
  });
  const Outside outside;
  for (const Case& k : cases) {
    // A new folder for each case, so that damage from one does not reach the next.
    SmallContent c;
    check(k, c, outside);
  }
  // Lets the thread leave its loop early; it must be joined, since destroying a running
  // std::thread ends the program.
  done = true;
  unblocker.join();
}

namespace {

// The small scene with one piece replaced.
std::function<void(SmallContent&, const Outside&)> scene_with(const std::string& from, const std::string& to) {
  // The replacement is made when the case runs, not when the table is built, so a pattern that no
  // longer fits is reported then. Both strings are copied into the function, which outlives them.
  return [from, to](SmallContent& c, const Outside&) { c.write("scenes/04-small.json", replaced(kScene, from, to)); };
}

std::function<void(SmallContent&, const Outside&)> settings_with(const std::string& from, const std::string& to) {
  return [from, to](SmallContent& c, const Outside&) {
    // Edits the copy in the scratch folder, leaving the real settings alone. The patterns must
    // match that file's spelling and spacing exactly, so reformatting the shipped settings can
    // break these cases.
    std::ifstream in(c.dir() / "settings.json");
    const std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    c.write("settings.json", replaced(s, from, to));
  };
}

std::function<void(SmallContent&, const Outside&)> sprites_named(const std::string& collection, const std::string& sprite) {
  return [collection, sprite](SmallContent& c, const Outside&) {
    c.write("sprites.json", R"({"collections": {")" + collection + R"(": {")" + sprite +
                                R"(": {"svg": "art/ok.svg", "size": [1, 1]}}}})");
  };
}

// The scene inside is good, so only the file's name can be at fault. 04-small.json stays beside
// it, which is what makes 04-again.json a second file for scene 4.
std::function<void(SmallContent&, const Outside&)> scene_file_named(const std::string& name) {
  return [name](SmallContent& c, const Outside&) { c.write("scenes/" + name, kScene); };
}

}  // namespace

TEST(ContentSafety, NonsenseIsRefusedNamingTheFileObjectAndField) {
  const std::string particles = "\"particles\": {\"count\": 3, \"speed\": 1, \"life\": 1";
  // The unchanged scene comes first as the baseline: if it stopped loading, the refusals after it
  // would prove little.
  const std::vector<Case> cases{
      {"the small scene itself", [](SmallContent&, const Outside&) {}, nullptr, ""},
      {"a particle's life below zero", scene_with("\"life\": 1", "\"life\": -1"), "04-small.json", "particles.life"},
      {"a particle's life of zero", scene_with("\"life\": 1", "\"life\": 0"), "04-small.json", "above 0"},
      {"a particle speed below zero", scene_with("\"speed\": 1", "\"speed\": -1"), "04-small.json", "particles.speed"},
      {"a spread past a full turn", scene_with("\"spread\": 90", "\"spread\": 400"), "04-small.json", "from 0 to 360"},
      {"a particle size below zero", scene_with("\"size\": 0.1", "\"size\": -0.1"), "04-small.json", "particles.size"},
      {"a particle colour past 1", scene_with("[[1, 0.5, 0]]", "[[1, 2.5, 0]]"), "04-small.json", "from 0 to 1"},
      {"a tint below 0", scene_with("\"tint\": [1, 1, 1, 1]", "\"tint\": [1, -1, 1, 1]"), "04-small.json", "tint"},
      {"a tint's alpha past 1", scene_with("\"tint\": [1, 1, 1, 1]", "\"tint\": [1, 1, 1, 7]"), "04-small.json", "from 0 to 1"},
      {"an animation running backwards", scene_with("\"fps\": 10", "\"fps\": -10"), "04-small.json", "animation.fps"},
      {"an animation that never moves", scene_with("\"fps\": 10", "\"fps\": 0"), "04-small.json", "animation.fps"},
      {"a hit area of negative size", scene_with("\"hit\": [1, 1]", "\"hit\": [1, -1]"), "04-small.json", "hit"},
      {"a delay below zero", scene_with("\"Delay\": 0", "\"Delay\": -2"), "04-small.json", "Rotation.Delay"},
      {"a speed below zero", scene_with("\"Speed\": 20", "\"Speed\": -20"), "04-small.json", "Rotation.Speed"},
      {"a spacing of zero", scene_with("\"Spacing\": 0.2", "\"Spacing\": 0"), "04-small.json", "RubTrail.Spacing"},
      {"two objects of one name", scene_with("\"name\": \"Trail\"", "\"name\": \"Dot\""), "04-small.json",
       "names must be unique"},
      {"a name with an escape", scene_with("\"name\": \"Trail\"", "\"name\": \"Tr\\u001b[31mail\""), "04-small.json",
       "printable"},
      {"a name with a NUL", scene_with("\"name\": \"Trail\"", "\"name\": \"Tr\\u0000ail\""), "04-small.json", "printable"},
      {"an empty name", scene_with("\"name\": \"Trail\"", "\"name\": \"\""), "04-small.json", "1 to 64"},
      {"a name of 100000 characters", scene_with("\"name\": \"Trail\"", "\"name\": \"" + std::string(100000, 'T') + "\""),
       "04-small.json", "1 to 64"},
      {"a collection's name with an escape", sprites_named("c\\u001b[2J", "ok"), "sprites.json", "printable"},
      {"a sprite's name with a NUL", sprites_named("c", "o\\u0000k"), "sprites.json", "a sprite's name must be"},
      {"a sprite's name of 100000 characters", sprites_named("c", std::string(100000, 'k')), "sprites.json", "1 to 64"},
      {"a clip's name with an escape", [](SmallContent& c, const Outside&) {
         c.write("sounds.json", R"({"clips": {"po\u001bp": {"tone": 440, "seconds": 0.1}}})");
       }, "sounds.json", "a clip's name must be"},
      {"a sprite asked for by a name with an escape", scene_with("\"c/ok\"", "\"c/o\\u001bk\""), "04-small.json",
       "\\x1bk"},
      {"a rate below zero", [](SmallContent& c, const Outside& o) {
         // The clip is defined so that the sound on Puffs has something to play and the negative
         // rate is the only fault.
         c.write("sounds.json", R"({"clips": {"click": {"length": 0.05, "layers": [{"wave": "sine", "freq": 900, "decay": 0.04}]}}})");
         // Slips a whole object in before Trail: the replacement ends with the same opening text
         // it took away, so Trail's remaining fields still follow it.
         scene_with("{\"name\": \"Trail\"", R"({"name": "Puffs", "sound": {"clip": "click"}, "components": )"
                    R"([{"type": "EmitWhileSounding", "fields": {"Sound": "Puffs", "Rate": -6}}]},
    {"name": "Trail")")(c, o);
       }, "04-small.json", "EmitWhileSounding.Rate"},
      {"a path with an escape in its name", scene_with("\"Way\"", "\"W\\u001bay\""), "04-small.json", "path's name"},
      {"a key given twice", scene_with("\"count\": 3,", "\"count\": 3, \"count\": 4,"), "04-small.json",
       "\"count\" is given twice"},
      {"a key nobody knows", scene_with("\"count\": 3,", "\"amount\": 3,"), "04-small.json", "is not a known key"},
      {"a scene past the last", scene_file_named("14-extra.json"), "14-extra.json", "from 00 to 13"},
      {"a scene number of one digit", scene_file_named("4-wash.json"), "4-wash.json", "NN-name.json"},
      {"a scene file that is not JSON", scene_file_named("05-notes.txt"), "05-notes.txt", "NN-name.json"},
      {"a second file for one scene", scene_file_named("04-again.json"), "04-", "a second file for scene 4"},
      {"an editor's hidden file is passed over", scene_file_named(".04-small.json.swp"), nullptr, ""},
      {"a setting misspelt in a group", settings_with("\"BannerId\"", "\"BanerId\""), "settings.json", "ads.BanerId"},
      {"a setting nobody reads", settings_with("\"links\"", "\"naptime\": 5, \"links\""), "settings.json",
       "is not one of the game's settings"},
      {"a setting given twice", settings_with("\"music\": \"on\"", "\"music\": \"on\", \"music\": \"off\""),
       "settings.json", "given twice"},
  };
  const Outside outside;
  for (const Case& k : cases) {
    SmallContent c;
    check(k, c, outside);
  }
}

// What a message shows: where (line and column when the JSON reader knows them) and what, in
// words; names from the content escaped and cut short; no empty object or field, and none of a
// library's own text.
TEST(ContentSafety, MessagesSayWhereAndWhatInWords) {
  // Every text in says must appear in the message and no text in never may.
  struct Message {
    const char* what;
    std::function<void(SmallContent&, const Outside&)> make;
    std::vector<std::string> says, never;
  };
  const std::vector<Message> cases{
      {"a number beyond a double", scene_with("\"count\": 3", "\"count\": 1e400"),
       {"04-small.json, line 7, column 29: is not valid JSON: the number \"1e400\" is beyond"}, {"json.exception", "object \"\""}},
      {"a key given twice", scene_with("\"count\": 3,", "\"count\": 3, \"count\": 4,"),
       {"line 7, column 31", "the key \"count\" is given twice"}, {"json.exception"}},
      {"a missing comma", scene_with("\"count\": 3,", "\"count\": 3"), {"line 7, column", "not valid JSON"},
       {"json.exception", "parse_error"}},
      {"a file cut short", [](SmallContent& c, const Outside&) { c.write("scenes/04-small.json", "{\"objects\": ["); },
       {"ends before it is complete"}, {"json.exception"}},
      {"a name with an escape", scene_with("\"name\": \"Trail\"", "\"name\": \"Tr\\u001b[31mail\""),
       {"\\x1b[31mail"}, {"\x1b"}},
      {"a name of 100000 characters", scene_with("\"name\": \"Trail\"", "\"name\": \"" + std::string(100000, 'T') + "\""),
       {"… (100000 bytes)"}, {std::string(100, 'T')}},
      {"a setting nobody reads", settings_with("\"links\"", "\"naptime\": 5, \"links\""),
       {"settings.json: field \"naptime\": is not one of the game's settings"}, {"object \"\""}},
      {"a drawing's viewBox with an escape, long", [](SmallContent& c, const Outside&) {
         // Here the escape character is a raw byte in the file, and the message must spell it out
         // as the four characters \x1b. The run of 100 x's that must not appear shows that the
         // 3000 were cut short.
         c.write("art/ok.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 \x1b[2J" + std::string(3000, 'x') +
                                   "\"><rect/></svg>");
       }, {"unusable viewBox \"0 0 \\x1b[2Jxx"}, {"\x1b", std::string(100, 'x')}},
      {"a drawing's tag with a control character", [](SmallContent& c, const Outside&) {
         // The literal is split after \x0f because a hex escape takes in every hex digit that
         // follows, and d, e and f are hex digits too.
         c.write("art/ok.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"><\x0f" "defs/></svg>");
       }, {"whose name is not a name: <\\x0fdefs>"}, {"\x0f"}},
      {"a prefab outside that is not JSON", [](SmallContent& c, const Outside& o) {
         // A reader that opened this file might quote its text in a syntax error. The path has to
         // be refused before anything is read, so none of that text can reach the message.
         std::ofstream(o.dir / "notes.txt") << "password=hunter2";
         c.write("scenes/04-small.json", replaced(kScene, "\"controller\"", "\"include\": [\"" + o.up_to("notes.txt") +
                                                                             "\"], \"controller\""));
       }, {"leads out of the content folder"}, {"hunter2"}},
  };
  const Outside outside;
  for (const Message& m : cases) {
    SmallContent c;
    m.make(c, outside);
    const Outcome o = load(c);
    // Unlike in check(), a fatal failure here ends the whole test, and the messages after it are
    // not tried.
    ASSERT_FALSE(o.loaded) << m.what;
    for (const std::string& s : m.says) EXPECT_NE(o.what.find(s), std::string::npos) << m.what << ": " << o.what;
    for (const std::string& s : m.never) EXPECT_EQ(o.what.find(s), std::string::npos) << m.what << ": " << o.what;
    // Bounds the message as a whole, paths included, so even the name of 100000 characters must
    // come out short.
    EXPECT_LT(o.what.size(), 600u) << m.what;
  }
}
