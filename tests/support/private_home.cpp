// Every run of the test program gets a home of its own: HOME and the XDG
// folders point into a fresh folder under the temporary folder, removed when
// the run ends. What the tests start (a browser, a sound client, KiCad,
// ngspice) then writes its settings, caches and runtime sockets there, never
// into the user's home, and a sound client finds its runtime folder in
// XDG_RUNTIME_DIR instead of making one in the temporary folder.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// The variable and the folder under the private home it points to.
struct HomeVariable {
  const char* name;
  const char* folder;
};
constexpr HomeVariable kHomeVariables[] = {
    {"HOME", "home"},
    {"XDG_CONFIG_HOME", "home/.config"},
    {"XDG_CACHE_HOME", "home/.cache"},
    {"XDG_DATA_HOME", "home/.local/share"},
    {"XDG_STATE_HOME", "home/.local/state"},
    {"XDG_RUNTIME_DIR", "runtime"},
};

class PrivateHome : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string pattern = (fs::path(::testing::TempDir()) / "vesk_home_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << "no private home: mkdtemp failed";
    root_ = pattern;
    owner_ = ::getpid();
    for (const HomeVariable& v : kHomeVariables) {
      const fs::path dir = root_ / v.folder;
      fs::create_directories(dir);
      // A runtime folder must be the user's alone, or clients refuse it.
      fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace);
      ::setenv(v.name, dir.c_str(), 1);
    }
  }
  void TearDown() override {
    // A forked child that runs the test program's exit path must not take the
    // home away from the parent still using it.
    if (root_.empty() || ::getpid() != owner_) return;
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

 private:
  fs::path root_;
  pid_t owner_ = 0;
};

[[maybe_unused]] ::testing::Environment* const kPrivateHome = ::testing::AddGlobalTestEnvironment(new PrivateHome);

}  // namespace
