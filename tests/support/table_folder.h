// A throw-away drive-C folder with a MOBRAVIK subfolder, for table fixtures
// written by the tests themselves.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/scratch.h"

namespace vesk::testing {

inline std::vector<unsigned char> table_bytes(const std::vector<double>& values) {
  std::vector<unsigned char> bytes;
  for (double value : values) {
    uint64_t bits = std::bit_cast<uint64_t>(value);
    for (int i = 0; i < 8; ++i, bits >>= 8) bytes.push_back(static_cast<unsigned char>(bits & 0xFF));
  }
  return bytes;
}

class TableFolder {
 public:
  TableFolder() { std::filesystem::create_directory(folder()); }

  const std::filesystem::path& drive_c() const { return scratch_.path(); }
  std::filesystem::path folder() const { return drive_c() / "MOBRAVIK"; }

  void write_bytes(const std::string& name, const std::vector<unsigned char>& bytes) const {
    std::ofstream out(folder() / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good());
  }
  void write(const std::string& name, const std::vector<double>& values) const {
    write_bytes(name, table_bytes(values));
  }
  // The same table in all three files, so the tolerance does not matter.
  void write_all(const std::vector<double>& values) const {
    for (const char* name : {"1RESARY.DAT", "5RESARY.DAT", "10RESARY.DAT"}) write(name, values);
  }

 private:
  ScratchDir scratch_;
};

}  // namespace vesk::testing
