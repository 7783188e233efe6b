// A content folder of a test's own under the temp directory, made of copies of parts of the
// real content and files of the test's own, removed when the test is done. Copies, not links:
// the loader refuses links that lead out of the content folder, as it must.
#pragma once
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <set>
#include <string>

namespace testing_support {

class ScratchContent {
 public:
  explicit ScratchContent(const std::string& tag)
      : dir_(std::filesystem::temp_directory_path() / ("bw_" + tag + "_" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  ~ScratchContent() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  ScratchContent(const ScratchContent&) = delete;
  ScratchContent& operator=(const ScratchContent&) = delete;

  const std::filesystem::path& dir() const { return dir_; }
  std::string root() const { return dir_.string(); }

  // Copies these files or folders of the real content (those it has).
  void copy_real(std::initializer_list<const char*> parts) {
    for (const char* part : parts)
      if (std::filesystem::exists(real() / part))
        std::filesystem::copy(real() / part, dir_ / part, std::filesystem::copy_options::recursive);
  }
  // Copies the whole real content but the files given (paths below the content folder).
  void copy_real_but(const std::set<std::string>& left_out) {
    for (auto& e : std::filesystem::recursive_directory_iterator(real())) {
      const std::filesystem::path rel = std::filesystem::relative(e.path(), real());
      if (e.is_directory()) std::filesystem::create_directories(dir_ / rel);
      else if (!left_out.count(rel.string())) std::filesystem::copy_file(e.path(), dir_ / rel);
    }
  }
  // Writes a file of the test's own, making its folder.
  void write(const std::string& rel, const std::string& text) {
    std::filesystem::create_directories((dir_ / rel).parent_path());
    std::ofstream(dir_ / rel, std::ios::binary | std::ios::trunc) << text;
  }
  static std::filesystem::path real() { return BW_CONTENT_DIR; }

 private:
  std::filesystem::path dir_;
};

}  // namespace testing_support
