// The one way vesk writes a file it was asked to write (pictures, netlists,
// exports): the whole content goes to a new temporary file in the target's
// folder, which is renamed over the target only after a complete write. A
// failed write leaves the target exactly as it was; nothing is ever removed
// but our own temporary file, which goes on every way out, a signal that
// ends the program included. A symbolic link is never followed at the last
// step of the name, and only plain files are ever replaced.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vesk {

// Why `path` cannot be written (an empty name, a folder, a link, a device or
// pipe), or nothing when it names a plain file or no file yet. For checking a
// command line before anything runs; the writer checks again as it writes.
std::optional<std::string> output_path_problem(const std::filesystem::path& path);

// Replaces or creates `path` with `bytes`. On failure returns false and, when
// `error` is given, one line naming the file and the reason.
bool write_file_safely(const std::filesystem::path& path, std::string_view bytes, std::string* error);

// The same for `name` (one name, no '/') inside the folder open as `dir_fd`,
// so the folder is the one opened, whatever its path names by now. Messages
// call the file `shown`.
bool write_file_safely_at(int dir_fd, const std::string& name, const std::string& shown, std::string_view bytes,
                          std::string* error);

}  // namespace vesk
