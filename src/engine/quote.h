// Text from outside (content files, the command line) as it may appear in a message: in quotes,
// with control characters escaped and long texts cut short, so that a name holding an ESC or a
// hundred thousand characters cannot drive the terminal or bury the message.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace eng {

// "text" with \", \\ and \xNN for control characters and bytes that are not UTF-8; a text over
// `longest` bytes is cut there and ends in "…" with its whole length.
std::string in_quotes(std::string_view text, size_t longest = 60);
// The same escapes without quotes, for a file's path; cut like in_quotes() past `longest`.
std::string escaped(std::string_view text, size_t longest = std::string_view::npos);

// Whether a name (an object, a sprite, a clip) is made of printable characters: no control
// characters, no bytes that are not UTF-8. Names reach traces, messages and terminals.
bool printable(std::string_view text);

}  // namespace eng
