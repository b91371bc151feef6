#include "host/cli/output_checks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace vesk {
namespace {

// What a name comes to once written: its folder, as a file, and its last
// name in it; and the file already there, if any.
struct OutputIdentity {
  const char* option = "";
  dev_t folder_dev = 0;
  ino_t folder_ino = 0;
  std::string name;
  bool exists = false;
  dev_t file_dev = 0;
  ino_t file_ino = 0;
};

bool same_output(const OutputIdentity& a, const OutputIdentity& b) {
  if (a.exists && b.exists && a.file_dev == b.file_dev && a.file_ino == b.file_ino) return true;
  return a.folder_dev == b.folder_dev && a.folder_ino == b.folder_ino && a.name == b.name;
}

}  // namespace

std::string output_problem(const std::vector<NamedOutput>& outputs) {
  std::vector<OutputIdentity> seen;
  for (const NamedOutput& out : outputs) {
    if (out.path.empty()) continue;  // refused by the option's own check
    std::filesystem::path folder = std::filesystem::path(out.path).parent_path();
    if (folder.empty()) folder = ".";
    std::error_code ec;
    struct stat folder_stat;
    if (!std::filesystem::is_directory(folder, ec) || ::stat(folder.c_str(), &folder_stat) != 0) {
      return std::string(out.option) + ": no folder '" + folder.string() + "' to write '" + out.path + "' in";
    }
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
      return std::string(out.option) + ": the folder '" + folder.string() + "' cannot be written";
    }
    OutputIdentity id;
    id.option = out.option;
    id.folder_dev = folder_stat.st_dev;
    id.folder_ino = folder_stat.st_ino;
    id.name = std::filesystem::path(out.path).filename().string();
    struct stat file_stat;
    if (::lstat(out.path.c_str(), &file_stat) == 0) {
      id.exists = true;
      id.file_dev = file_stat.st_dev;
      id.file_ino = file_stat.st_ino;
    }
    for (const OutputIdentity& other : seen) {
      if (same_output(other, id)) {
        return std::string(out.option) + ": '" + out.path + "' is the file " + other.option +
               " writes; each output needs a file of its own";
      }
    }
    seen.push_back(id);
  }
  return "";
}

}  // namespace vesk
