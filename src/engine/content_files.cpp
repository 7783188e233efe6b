/*
 * Turns paths written in content into files below one root folder and reads them whole, reporting
 * each failure as a ContentError that carries the caller's Naming. The root is resolved once,
 * links followed, when the folder object is made. A path is then tested twice: as text by
 * inside(), and by comparing its resolved form with that root. list() and read() do no such test,
 * so a path must go through has_folder() or file() before it reaches them.
 */
#include "content_files.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <system_error>

#include "object.h"
#include "quote.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

// Paths in content are short: "art/buses/bus1.svg".
constexpr size_t kLongestPath = 1024;

[[noreturn]] void fail(const Naming& by, const std::string& problem) {
  throw ContentError(by.file, by.object, by.field, problem);
}

// A problem said of the file itself when it is the one that names the path (settings.json, a
// scene file found in its folder), else of the path as its file writes it.
[[noreturn]] void fail_path(const Naming& by, const std::string& joined, const std::string& relative,
                            const std::string& what) {
  // With by.file "content/settings.json" and the same joined path, the message is "is missing";
  // when a catalogue names "art/a.svg", it is "names "art/a.svg", which is missing".
  if (by.object.empty() && by.field.empty() && fs::path(by.file).lexically_normal() == fs::path(joined))
    fail(by, "is " + what);
  fail(by, "names " + in_quotes(relative, 200) + ", which is " + what);
}

// Closes the file on every way out, including the throws in fail(). unique_ptr does not call it
// for null, so a failed open is fine.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

ContentFolder::ContentFolder(std::string root) : root_(std::move(root)) {
  std::error_code ec;
  if (root_.empty() || !fs::is_directory(root_, ec)) throw ContentError(root_, "", "", "is not a content folder");
  // Resolved paths are compared with this one. If the root is itself a link, comparing with
  // `root_` would make its own files seem to lie outside.
  real_root_ = fs::canonical(root_, ec);
  if (ec) throw ContentError(root_, "", "", "cannot be read: " + ec.message());
}

fs::path ContentFolder::inside(const std::string& relative, const Naming& by) const {
  if (relative.empty()) fail(by, "is empty: it must name a file below the content folder");
  // An embedded zero byte is refused because C file calls would stop reading the path there. A
  // path of exactly 1024 characters still passes.
  if (relative.size() > kLongestPath || !printable(relative) || relative.find('\0') != std::string::npos)
    fail(by, "names " + in_quotes(relative) + ", which is not a path (control characters, or over " +
                 std::to_string(kLongestPath) + " characters)");
  const fs::path written(relative);
  // Joining an absolute path to the root would replace the root altogether. The test for a leading
  // '/' is separate because Windows does not count "/x" as absolute.
  if (written.is_absolute() || relative.front() == '/')
    fail(by, "names " + in_quotes(relative, 200) + ", a path from the disk's root: paths in content are below the "
                                               "content folder");
  // Works on the text alone: "art/../b.svg" becomes "b.svg" and passes, while "art/../../x"
  // becomes "../x" and is refused.
  const fs::path normal = written.lexically_normal();
  if (normal.empty() || normal == "." || *normal.begin() == "..")
    fail(by, "names " + in_quotes(relative, 200) + ", which leads out of the content folder");
  return normal;
}

std::string ContentFolder::file(const std::string& relative, const Naming& by) const {
  const fs::path joined = fs::path(root_) / inside(relative, by);
  std::error_code ec;
  const fs::path real = fs::canonical(joined, ec);
  if (ec) fail_path(by, joined.string(), relative, "missing");
  // Compared element by element, so a shared beginning is not enough: from "/srv/c", "/srv/c2/a"
  // gives "../c2/a" and is refused. Empty means no relative path exists.
  const fs::path below = real.lexically_relative(real_root_);
  if (below.empty() || below == "." || *below.begin() == "..")
    fail_path(by, joined.string(), relative, "a link that leads out of the content folder");
  if (!fs::is_regular_file(real, ec)) fail_path(by, joined.string(), relative, "not a regular file (a folder, a device or a pipe)");
  // The joined path is returned, not the resolved one, so messages and the loaded-file sets use
  // the name as content spells it.
  return joined.string();
}

bool ContentFolder::has_folder(const std::string& relative) const {
  const Naming by{root_ + "/" + relative, "", ""};
  const fs::path joined = fs::path(root_) / inside(relative, by);
  std::error_code ec;
  const fs::path real = fs::canonical(joined, ec);
  // Absence is an answer here and not an error, unlike in file().
  if (ec) return false;
  const fs::path below = real.lexically_relative(real_root_);
  if (below.empty() || *below.begin() == "..") fail(by, "is a link that leads out of the content folder");
  return fs::is_directory(real, ec);
}

std::vector<std::string> ContentFolder::list(const std::string& relative) const {
  const fs::path folder = fs::path(root_) / relative;
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string());
  if (ec) throw ContentError(folder.string(), "", "", "cannot be listed: " + ec.message());
  // Directory order is unspecified, so sorting is what makes the load order the same everywhere.
  std::sort(names.begin(), names.end());
  return names;
}

std::string ContentFolder::read(const std::string& path, size_t limit, const Naming& by) const {
  return read_content_file(path, limit, by);
}

std::string read_content_file(const std::string& path, size_t limit, const Naming& by) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) fail(by, ec ? "cannot be read: " + ec.message() : "is not a regular file (a folder, a device or a pipe)");
  const auto size = fs::file_size(path, ec);
  const auto too_big = [&](uintmax_t bytes) {
    fail(by, "is " + std::to_string(bytes / 1024) + " KB, more than the " + std::to_string(limit / 1024) +
                 " KB a file of its kind may be");
  };
  if (ec) fail(by, "cannot be read: " + ec.message());
  if (size > limit) too_big(size);
  const std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "rb"));
  if (!f) fail(by, "cannot be read");
  std::string text;
  char buffer[16384];
  // Goes on while the text is at or below the limit, so a file that grew is noticed, yet at most
  // one buffer beyond the limit is held.
  for (size_t n; text.size() <= limit && (n = std::fread(buffer, 1, sizeof buffer, f.get())) > 0;) text.append(buffer, n);
  // fread returns 0 both at the end and on an error; without this a half-read file would pass as
  // whole.
  if (std::ferror(f.get())) fail(by, "cannot be read");
  if (text.size() > limit) too_big(text.size());  // it grew since it was looked at
  return text;
}

}  // namespace eng
