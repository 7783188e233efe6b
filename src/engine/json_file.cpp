#include "json_file.h"

#include <cstddef>
#include <iterator>
#include <optional>
#include <set>
#include <vector>

#include "object.h"
#include "quote.h"

namespace eng {

using nlohmann::json;

namespace {

// A character iterator that tells how far the parser has read, so that a key given twice can
// be placed in the file (the parser tells positions only for its own errors).
class CountingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;
  CountingIterator(const char* at, const char** furthest) : at_(at), furthest_(furthest) {}
  reference operator*() const { return *at_; }
  CountingIterator& operator++() {
    *furthest_ = ++at_;
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const CountingIterator& o) const { return at_ == o.at_; }
  bool operator!=(const CountingIterator& o) const { return at_ != o.at_; }

 private:
  const char* at_;
  const char** furthest_;
};

struct Failure {
  size_t offset;
  std::string problem;
  bool syntax = false;  // not JSON at all, rather than JSON the game refuses
};

// Builds the document as the library's own reader would, refusing what it lets through.
class StrictReader {
 public:
  StrictReader(json& root, const char* begin, const char* const* read) : root_(root), begin_(begin), read_(read) {}

  bool null() { return value(nullptr); }
  bool boolean(bool v) { return value(v); }
  bool number_integer(json::number_integer_t v) { return value(v); }
  bool number_unsigned(json::number_unsigned_t v) { return value(v); }
  bool number_float(json::number_float_t v, const std::string&) { return value(v); }
  bool string(std::string& v) { return value(std::move(v)); }
  bool binary(json::binary_t& v) { return value(std::move(v)); }

  bool start_object(size_t) { return open(json::object()); }
  bool start_array(size_t) { return open(json::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool key(std::string& k) {
    if (!keys_.back().insert(k).second) {
      // The parser has read the key's closing quote and the character after it.
      const size_t read = static_cast<size_t>(*read_ - begin_), span = k.size() + 3;
      return fail(read >= span ? read - span : 0, "the key " + in_quotes(k) + " is given twice in one object");
    }
    key_ = std::move(k);
    return true;
  }

  bool parse_error(size_t position, const std::string& last_token, const nlohmann::detail::exception& e) {
    // position is just past what was read: the error is at the start of that token.
    const size_t at = position > last_token.size() ? position - last_token.size() : 0;
    fail(at, in_words(e, last_token));
    failure_->syntax = true;
    return false;
  }

  const std::optional<Failure>& failure() const { return failure_; }

 private:
  // The library's error, said for a person writing the file.
  static std::string shown(const std::string& token) {
    if (token.size() >= 2 && token.front() == '"' && token.back() == '"')
      return "text " + in_quotes(token.substr(1, token.size() - 2), 30);
    return in_quotes(token, 30);
  }
  static std::string in_words(const nlohmann::detail::exception& e, const std::string& token) {
    const std::string what = e.what();
    const auto has = [&](const char* s) { return what.find(s) != std::string::npos; };
    if (e.id == 406) return "the number " + in_quotes(token, 30) + " is beyond what the game can hold";
    if (has("unexpected end of input") || has("end of input")) return "the file ends before it is complete (a } or ] missing?)";
    if (has("control character")) return "a text holds a control character (write it as \\u00XX)";
    if (has("UTF-8")) return "a text holds bytes that are not UTF-8";
    if (has("surrogate")) return "a text holds a broken \\u escape";
    if (has("invalid number") || has("invalid literal")) return "unexpected " + shown(token) + " (not a number, text, true, false or null)";
    if (has("comment")) return "a comment is not closed";
    return "unexpected " + shown(token) + " (a comma, colon, quote or bracket missing?)";
  }

  bool fail(size_t offset, std::string problem) {
    failure_ = Failure{offset, std::move(problem)};
    return false;
  }

  template <class T>
  bool value(T&& v) {
    if (stack_.empty()) {
      root_ = json(std::forward<T>(v));
      return true;
    }
    json& parent = *stack_.back();
    if (parent.is_array()) parent.push_back(json(std::forward<T>(v)));
    else parent[key_] = json(std::forward<T>(v));
    return true;
  }

  bool open(json empty) {
    if (static_cast<int>(stack_.size()) >= kDeepestNesting)
      return fail(static_cast<size_t>(*read_ - begin_) - 1,
                  "nests lists and objects more than " + std::to_string(kDeepestNesting) + " deep");
    json* made = nullptr;
    if (stack_.empty()) {
      root_ = std::move(empty);
      made = &root_;
    } else if (stack_.back()->is_array()) {
      stack_.back()->push_back(std::move(empty));
      made = &stack_.back()->back();
    } else {
      made = &((*stack_.back())[key_] = std::move(empty));
    }
    stack_.push_back(made);
    keys_.emplace_back();
    return true;
  }

  bool close() {
    stack_.pop_back();
    keys_.pop_back();
    return true;
  }

  json& root_;
  const char* begin_;
  const char* const* read_;
  std::vector<json*> stack_;
  std::vector<std::set<std::string>> keys_;  // of each open object (arrays keep an empty set)
  std::string key_;
  std::optional<Failure> failure_;
};

// Line and column (from 1) of a byte offset, columns counted in characters.
std::pair<int, int> line_and_column(const std::string& text, size_t offset) {
  int line = 1, column = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') ++line, column = 1;
    else if ((static_cast<unsigned char>(text[i]) & 0xc0) != 0x80) ++column;
  }
  return {line, column};
}

}  // namespace

json parse_content_json(const std::string& text, const std::string& file) {
  json root;
  const char* begin = text.data();
  const char* read = begin;
  StrictReader reader(root, begin, &read);
  const bool ok = json::sax_parse(CountingIterator(begin, &read), CountingIterator(begin + text.size(), &read), &reader,
                                  json::input_format_t::json, /*strict=*/true, /*ignore_comments=*/true);
  if (ok && !reader.failure()) return root;
  const Failure f = reader.failure() ? *reader.failure() : Failure{text.size(), "it cannot be read", true};
  const auto [line, column] = line_and_column(text, f.offset);
  throw ContentError(file, "", "", (f.syntax ? "is not valid JSON: " : "") + f.problem, line, column);
}

}  // namespace eng
