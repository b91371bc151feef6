// The runner's host: keys from a script, one each time the program reads the
// keyboard (no type-ahead), and a snapshot line at every wait. When the script
// runs out at a read it prints the "script_end" snapshot and ends the run.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/program.h"
#include "console/host.h"

namespace vesk {

class HeadlessHost : public Host {
 public:
  // The PNG folder is opened once, here; every picture goes into that folder.
  HeadlessHost(std::vector<Key> keys, const Program& program, std::optional<std::filesystem::path> png_dir,
               std::FILE* out);
  ~HeadlessHost() override;
  HeadlessHost(const HeadlessHost&) = delete;
  HeadlessHost& operator=(const HeadlessHost&) = delete;

  void waiting(const Console& con, WaitKind kind) override;
  Key read_key(const Console& con) override;

  // The final snapshot after the program has ended with `status`.
  void program_ended(const Console& con, int status);

  bool script_ran_out() const { return script_ran_out_; }
  bool png_failed() const { return png_failed_; }
  // Why a snapshot line could not be written (errno), or 0.
  int output_errno() const { return output_errno_; }

 private:
  void snapshot(const Console& con, std::string_view event, std::optional<int> exit_status);

  std::vector<Key> keys_;
  size_t next_key_ = 0;
  const Program& program_;
  std::optional<std::filesystem::path> png_dir_;
  int png_dir_fd_ = -1;
  std::string png_dir_error_;  // why the folder could not be opened
  std::FILE* out_;
  int seq_ = 0;
  bool script_ran_out_ = false;
  bool png_failed_ = false;
  int output_errno_ = 0;
};

// DIR/NNNN.png for snapshot `seq` (at least four digits).
std::filesystem::path png_name(const std::filesystem::path& dir, int seq);

// The exit status the runner reports when the script ran out at a key wait.
inline constexpr int kScriptEndStatus = 3;

}  // namespace vesk
