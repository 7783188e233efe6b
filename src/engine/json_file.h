// Content's JSON, read strictly: comments are allowed (the files explain themselves), but a key
// given twice, a number beyond what a double holds and nesting past 64 levels are errors, and
// every error names the line and column and says what is wrong in words.
#pragma once
#include <string>

#include <nlohmann/json.hpp>

namespace eng {

// How deep lists and objects may nest in a content file: scenes nest objects a few levels, and
// the loaders walk them recursively, so an absurd depth must stop here, not on the stack.
inline constexpr int kDeepestNesting = 64;

// Parses the text of `file`; throws ContentError naming the file, line and column.
nlohmann::json parse_content_json(const std::string& text, const std::string& file);

}  // namespace eng
