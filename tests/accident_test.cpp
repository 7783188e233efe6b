// Scene 3, the accident, played headless.
#include "cleaning_support.h"
#include "scratch_content.h"

namespace {

// ---------------------------------------------------------------- scene 3, the accident

namespace accident {

// Scene object names for one bus. The first crack has a special part: the script takes it once
// while the dust is up and again with the rest.
struct BusNames {
  const char* bus;
  const char* wheel;
  std::vector<const char*> cracks;
};

// Takes 1 to 3 and does not check it. The table is static, so the returned reference stays valid
// for the whole run.
const BusNames& names(int bus) {
  static const BusNames all[3] = {
      {"Bus", "tyre1", {"Crack1", "Crack12", "Crack13", "Crack14", "Crack15", "Crack16", "Crack17", "Crack18", "Crack19"}},
      {"Bus2", "tyre21", {"Crack21", "Crack22", "Crack23", "Crack24", "Crack25", "Crack26", "Crack27", "Crack28"}},
      {"Bus3", "tyre3", {"Crack31", "Crack32", "Crack33", "Crack34", "Crack35", "Crack36", "Crack37"}},
  };
  return all[bus - 1];
}

// The waits add up to snapshots at 3.75, 4.25, 5.75 and 8.75 s. The test picks snapshots of an
// object by position, so a line added or moved here shifts its indices.
std::string watch_script(int bus) {
  const BusNames& n = names(bus);
  std::ostringstream s;
  s << "wait 3.75\nsnapshot Duzz\nsnapshot " << n.cracks.front() << "\nwait 0.5\nsnapshot Duzz\n";
  s << "wait 1.5\nsnapshot " << n.bus << "\nsnapshot " << n.wheel << "\nsnapshot Truck\n";
  s << "wait 3\nsnapshot " << n.bus << "\nsnapshot " << n.wheel << "\nsnapshot Truck\n";
  for (const char* c : n.cracks) s << "snapshot " << c << "\n";
  s << "until-scene 4 13\n";
  return s.str();
}

// Gives -1 when no event matches. That fails any comparison with an expected time, and lets a test
// assert that something never happened.
double first_time(const Run& r, const std::string& kind, const std::string& key, const std::string& value) {
  for (auto& e : r.of(kind))
    if (e[key] == value) return e["t"];
  return -1;
}

double scene_time(const Run& r, int index) {
  for (auto& e : r.of("scene"))
    if (e["index"] == index) return e["t"];
  return -1;
}

// A content folder with the real catalogues and scene 4 and our own scene 3.
struct ScratchContent : testing_support::ScratchContent {
  // The given scene is stored under the name 03-accident.json whatever its own name is. Scene 4
  // has to be there too, because the run goes on into it.
  explicit ScratchContent(const fs::path& scene3) : testing_support::ScratchContent("cleaning") {
    copy_real({"settings.json", "sprites.json", "sounds.json", "sprites", "sounds", "art", "prefabs"});
    for (auto& e : fs::directory_iterator(real() / "scenes"))
      if (e.path().filename().string().rfind("04-", 0) == 0) copy_real_scene(e.path().filename().string());
    fs::copy_file(scene3, dir() / "scenes" / "03-accident.json");
  }
  // Creating the folder again does no harm, so the calls can come in any number.
  void copy_real_scene(const std::string& name) {
    fs::create_directories(dir() / "scenes");
    fs::copy_file(real() / "scenes" / name, dir() / "scenes" / name);
  }
};

}  // namespace accident

class Accident : public ::testing::TestWithParam<int> {};

// The crash sound and the contact are measured separately: the sound against the clock, the
// contact against the sound. Without a contact its time is -1 and the comparison fails.
TEST_P(Accident, TheTruckMeetsTheBusWhenTheCrashSoundsAndTheWashFollowsAt12s) {
  const int bus = GetParam();
  const auto& n = accident::names(bus);
  const auto r = play_script(3, bus, accident::watch_script(bus));
  ASSERT_EQ(r.exit_code, 0);

  const double crash_sound = accident::first_time(r, "sound", "object", "AccientSound");
  const double contact = accident::first_time(r, "log", "text", "Truck");
  EXPECT_NEAR(crash_sound, 3.5, 2 * kFrame);
  EXPECT_NEAR(contact, crash_sound, 3 * kFrame) << "the crash sounds as the vehicles meet";

  const auto dust = snapshots(r, "Duzz");
  // Taken at 3.75 s, a quarter of a second after the crash sound is due; the next one is at 4.25
  // s.
  EXPECT_EQ(alpha_of(dust[0]), 1.0) << "dust right after the contact";
  EXPECT_EQ(alpha_of(dust[1]), 0.0) << "and gone half a second later";
  EXPECT_EQ(alpha_of(r.snapshot(n.cracks.front())), 0.0) << "no cracks while the dust is up";

  // Pairs from 5.75 and 8.75 s. Exactly equal values over those 3 s mean a standstill, while the
  // truck must have gone more than 4 units to the left.
  const auto body = snapshots(r, n.bus), wheel = snapshots(r, n.wheel), truck = snapshots(r, "Truck");
  EXPECT_EQ(body[0]["position"], body[1]["position"]) << "the bus has stopped";
  EXPECT_EQ(wheel[0]["rotation"], wheel[1]["rotation"]) << "and so have its wheels";
  EXPECT_LT(truck[1]["position"][0].get<double>(), truck[0]["position"][0].get<double>() - 4) << "the truck drives on";
  // back() matters for the first crack, which also has a snapshot from 3.75 s where it is still
  // invisible.
  for (const char* c : n.cracks) EXPECT_EQ(alpha_of(snapshots(r, c).back()), 1.0) << c;

  EXPECT_NEAR(r.time_of("Next"), 12.0, 2 * kFrame);
  EXPECT_NEAR(accident::scene_time(r, 4), 12.0, 2 * kFrame);
}

INSTANTIATE_TEST_SUITE_P(EachBus, Accident, ::testing::Values(1, 2, 3));

// Shows that the sound and the change of scene follow the clock, while the dust and the bus's stop
// depend on the contact.
TEST(Accident, EndsAt12sEvenWhenTheVehiclesNeverTouch) {
  accident::ScratchContent content(fs::path(BW_TEST_FIXTURES) / "cleaning" / "03-never-touch.json");
  app::Options o;
  o.content = content.root();
  const auto r = play_script(3, 1, "wait 5\nsnapshot Duzz\nsnapshot Bus\nuntil-scene 4 13\n", o);
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_EQ(accident::first_time(r, "log", "text", "Truck"), -1);
  EXPECT_NEAR(accident::first_time(r, "sound", "object", "AccientSound"), 3.5, 2 * kFrame) << "the crash sound keeps time";
  EXPECT_EQ(alpha_of(r.snapshot("Duzz")), 0.0);
  EXPECT_GT(r.snapshot("Bus")["position"][0].get<double>(), -2.0) << "the bus drove on";
  EXPECT_NEAR(accident::scene_time(r, 4), 12.0, 2 * kFrame);
}


}  // namespace
