// The link policy, the child-safety boundary: which links may leave the game behind the gate,
// and which store address the settings may give.
#include <gtest/gtest.h>

#include <string>

#include "core/link_policy.h"
#include "scenes/title.h"

namespace {

struct Link {
  std::string url;
  bool allowed;
  const char* why;
};

TEST(LinkPolicy, OnlyHttpsLinksToTheStoreLeaveTheGame) {
  const std::string huge(1 << 20, 'a');
  const Link kLinks[] = {
      {"https://play.google.com/store/apps/details?id=com.example.game", true, "a game's page"},
      {"https://play.google.com/store/apps/developer?id=Example%20Studio", true, "the developer's page"},
      {"https://play.google.com", true, "the store itself"},
      {"https://play.google.com?id=x", true, "a query straight after the host"},
      {"https://play.google.com#top", true, "a fragment straight after the host"},
      {"https://PLAY.Google.COM/store", true, "a host is the same in any case"},
      {"https://play.google.com/store/apps/details?id=" + huge, true, "a long page on the store is still the store"},
      // other hosts
      {"https://evil.example/store/apps/details?id=x", false, "another host"},
      {"https://google.com/store", false, "the store's parent domain"},
      {"https://apps.play.google.com/store", false, "a subdomain"},
      {"https://evil.example/?https://play.google.com", false, "the store named in the query"},
      {"https://evil.example/play.google.com", false, "the store named in the path"},
      {"https://" + huge + "/store", false, "a huge host"},
      // look-alike hosts
      {"https://play.google.com.evil.example/store", false, "the store's name as a prefix"},
      {"https://play.google.co/store", false, "one letter short"},
      {"https://play-google.com/store", false, "a hyphen for a dot"},
      {"https://play.google.com./store", false, "a trailing dot"},
      {"https://play.goog1e.com/store", false, "a digit for a letter"},
      {"https://pl\xD0\xB0y.google.com/store", false, "a Cyrillic a"},
      {"https://play%2Egoogle.com/store", false, "a percent-encoded dot"},
      {"https://play.google.com\\@evil.example/", false, "a backslash"},
      {"https://play.google.com\t/store", false, "a tab in the host"},
      {"https://play.google.com\n", false, "a new line after the host"},
      {std::string("https://play.google.com\0.evil.example/", 38), false, "a NUL in the host"},
      // user info and ports
      {"https://play.google.com@evil.example/", false, "the store as a user name"},
      {"https://user:pass@play.google.com/store", false, "a user name and password"},
      {"https://evil.example@play.google.com/store", false, "another host as a user name"},
      {"https://play.google.com:443/store", false, "a port, even the usual one"},
      {"https://play.google.com:8443/store", false, "another port"},
      // other schemes
      {"http://play.google.com/store", false, "plain http"},
      {"HTTPS://play.google.com/store", false, "the scheme in capitals"},
      {"https:play.google.com/store", false, "no slashes"},
      {"https:/play.google.com/store", false, "one slash"},
      {"//play.google.com/store", false, "no scheme"},
      {"market://details?id=x", false, "an app store's own scheme"},
      {"intent://play.google.com/#Intent;end", false, "an intent"},
      {"javascript:alert(1)", false, "script"},
      {"data:text/html,<a href=https://play.google.com>", false, "data"},
      {"file:///etc/passwd", false, "a file"},
      {" https://play.google.com/store", false, "a space before"},
      // empty and huge
      {"", false, "empty"},
      {"https://", false, "a scheme alone"},
      {huge, false, "a megabyte of letters"},
  };
  for (const Link& l : kLinks) EXPECT_EQ(game::link_allowed(l.url), l.allowed) << l.why << ": " << l.url.substr(0, 80);
}

TEST(LinkPolicy, SettingsGiveTheStoreAddressExactlyAndIdsOnlyAsIds) {
  EXPECT_TRUE(game::is_store_base("https://play.google.com"));
  for (const char* bad :
       {"", "https://", "https://evil.example", "https://play.google.com.evil.example", "http://play.google.com",
        "https://play.google.com/", "https://play.google.com/x", "https://PLAY.GOOGLE.COM", "HTTPS://play.google.com",
        "https://play.google.com@evil.example", "https://play.google.com:8443", "https://play.google.com#x",
        "https://play.google.com?x=", " https://play.google.com", "https://play.google.com\n", "javascript:alert(1)"})
    EXPECT_FALSE(game::is_store_base(bad)) << '"' << bad << '"';

  EXPECT_EQ(game::percent_encode("AZaz09-._~"), "AZaz09-._~");
  EXPECT_EQ(game::percent_encode("a b+c&d=e/f?g#h%"), "a%20b%2Bc%26d%3De%2Ff%3Fg%23h%25");
  EXPECT_EQ(game::percent_encode("\xC3\xA9"), "%C3%A9") << "bytes, not characters";
  const auto url = game::store_url("https://play.google.com", game::kGamePagePath, "id&x=1@evil.example/#");
  EXPECT_EQ(url, "https://play.google.com/store/apps/details?id=id%26x%3D1%40evil.example%2F%23");
  EXPECT_TRUE(url && game::link_allowed(*url)) << "what the title builds, the gate lets through";
  EXPECT_FALSE(game::store_url("https://evil.example", game::kGamePagePath, "id"));
  EXPECT_FALSE(game::store_url("https://play.google.com/evil", game::kGamePagePath, "id"));
}

}  // namespace
