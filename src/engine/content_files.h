// The content folder as the loader reads it: a path named in content (a drawing, an include, a
// catalogue part) is used only if it stays inside the folder, both as written and once links
// are followed; only regular files are read (a FIFO would block the start, a device never end),
// and each only up to a size, so that no content can make the game read what is not its own or
// hold more than it should.
//
// NOTE: a file is looked at before it is opened; swapping it for a FIFO in between is not a
// case this guards against (the content folder is the game's own, not a race with an attacker).
#pragma once
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace eng {

// The biggest files content may have: JSON files are a few KB today (the sound catalogue 28 KB),
// drawings under 30 KB.
inline constexpr size_t kLargestJsonFile = 1024 * 1024;
inline constexpr size_t kLargestDrawing = 256 * 1024;

// Who names a path, for the error when it cannot be used: a file, and in it an object and field.
struct Naming {
  std::string file, object, field;
};

class ContentFolder {
 public:
  // Throws ContentError when `root` is not a folder (it may itself be a link to one).
  explicit ContentFolder(std::string root);
  const std::string& root() const { return root_; }

  // The path to open for a path written in content, relative to the folder: root/relative,
  // normalised. Throws ContentError naming `by` when it leaves the folder (as written, or
  // through a link), is missing, or is not a regular file.
  std::string file(const std::string& relative, const Naming& by) const;
  // Whether `relative` names a folder inside this one (sprites/, scenes/); a link out of the
  // content folder is refused like a file's.
  bool has_folder(const std::string& relative) const;
  // The names in a folder inside this one, sorted; throws ContentError when it cannot be listed.
  std::vector<std::string> list(const std::string& relative) const;
  // The whole text of a path from file(), at most `limit` bytes, else a ContentError naming `by`.
  std::string read(const std::string& path, size_t limit, const Naming& by) const;

 private:
  std::filesystem::path inside(const std::string& relative, const Naming& by) const;
  std::string root_;
  std::filesystem::path real_root_;  // every link followed
};

// A file's whole text, at most `limit` bytes; only a regular file is opened. Throws ContentError
// naming `by` (for files named from outside content, such as a tool's own).
std::string read_content_file(const std::string& path, size_t limit, const Naming& by);

}  // namespace eng
