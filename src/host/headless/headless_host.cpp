#include "host/headless/headless_host.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/file_writer.h"
#include "host/headless/snapshot.h"
#include "host/outside_text.h"
#include "host/png_encoder.h"

namespace vesk {

std::filesystem::path png_name(const std::filesystem::path& dir, int seq) {
  char name[32];
  std::snprintf(name, sizeof name, "%04d.png", seq);
  return dir / name;
}

HeadlessHost::HeadlessHost(std::vector<Key> keys, const Program& program,
                           std::optional<std::filesystem::path> png_dir, std::FILE* out)
    : keys_(std::move(keys)), program_(program), png_dir_(std::move(png_dir)), out_(out) {
  if (png_dir_) {
    png_dir_fd_ = open(png_dir_->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (png_dir_fd_ < 0) png_dir_error_ = png_dir_->string() + ": " + std::strerror(errno);
  }
}

HeadlessHost::~HeadlessHost() {
  if (png_dir_fd_ >= 0) close(png_dir_fd_);
}

void HeadlessHost::waiting(const Console& con, WaitKind kind) {
  snapshot(con, kind == WaitKind::ReadLine ? "read_line" : "wait_key", std::nullopt);
}

Key HeadlessHost::read_key(const Console& con) {
  if (next_key_ < keys_.size()) return keys_[next_key_++];
  script_ran_out_ = true;
  snapshot(con, "script_end", kScriptEndStatus);
  throw ProgramExit{kScriptEndStatus};
}

void HeadlessHost::program_ended(const Console& con, int status) { snapshot(con, "exit", status); }

void HeadlessHost::snapshot(const Console& con, std::string_view event, std::optional<int> exit_status) {
  SnapshotTag tag{++seq_, event, std::nullopt, exit_status};
  if (png_dir_ && con.mode == ScreenMode::Graphics) {
    const std::filesystem::path file = png_name(*png_dir_, tag.seq);
    // Only plain files of our own names are ever replaced: never a folder,
    // and never whatever a symbolic link of that name points at.
    std::string error;
    if (png_dir_fd_ < 0) {
      error = png_dir_error_;
    } else if (const std::vector<uint8_t> png = encode_surface_png(con, &error); png.empty()) {
      error = file.string() + ": " + error;
    } else if (write_file_safely_at(png_dir_fd_, file.filename().string(), file.string(),
                                    {reinterpret_cast<const char*>(png.data()), png.size()}, &error)) {
      tag.png = file.string();
    }
    if (!tag.png) {
      std::fprintf(stderr, "vesk-headless: %s\n", escape_controls(error).c_str());
      png_failed_ = true;
    }
  }
  const std::string line = snapshot_json(con, program_, tag) + "\n";
  const bool written = std::fwrite(line.data(), 1, line.size(), out_) == line.size() && std::fflush(out_) == 0;
  if (!written && output_errno_ == 0) output_errno_ = errno;
}

}  // namespace vesk
