// Where a link out of the game may lead: the store's pages over https, and nowhere else.
//
// This is the one rule, and the gatekeeper (the parental gate) asks it of every link: a store
// button's, an ad's landing page, anything content or settings could name. Settings choose the
// pages' ids, never the host.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace game {

inline constexpr const char* kStoreHost = "play.google.com";

// True for an https link to the store: "https://", then the store's host (any case) and nothing
// else before the path, query or fragment. A user name, a password, a port, a look-alike host
// or any other scheme is refused.
bool link_allowed(std::string_view url);

// True for exactly "https://play.google.com": the store's address as settings give it.
bool is_store_base(std::string_view base);

// The text with every byte but ASCII letters, digits and "-._~" written as %XX.
std::string percent_encode(std::string_view text);

// base + fixed path + encoded id, or nothing when the base is not the store's address.
std::optional<std::string> store_url(std::string_view base, const char* path, std::string_view id);

}  // namespace game
