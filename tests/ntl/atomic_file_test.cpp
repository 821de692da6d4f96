/*
 * Tests WriteFileAtomically. It must write a sequence of string pieces in order, replace an
 * existing file while keeping its permission bits, and, on failure, throw a runtime_error naming
 * the path without leaving a temporary file behind. Each test works in its own directory named
 * with the process id, and FilesInDir counts that directory's entries to detect leftover
 * temporaries.
 */
#include "ntl/atomic_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace nodra::ntl {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("nodra_atomic_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  static std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  size_t FilesInDir() const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }

  fs::path dir_;
};

TEST_F(AtomicFileTest, PiecesAreWrittenInOrderAcrossManyBatches) {
  // More pieces than one system call takes, empty ones among them.
  std::vector<std::string> lines;
  std::string expected;
  for (int i = 0; i < 5000; ++i) {
    lines.push_back(i % 7 == 0 ? "" : "line " + std::to_string(i));
    expected += lines.back() + "\n";
  }
  std::vector<std::string_view> pieces;
  for (const std::string& line : lines) {
    // The views point into lines, which is complete before any view is taken, so no reallocation
    // can invalidate them.
    pieces.push_back(line);
    pieces.push_back("\n");
  }
  const fs::path file = dir_ / "table.txt";
  WriteFileAtomically(file.string(), pieces);
  EXPECT_EQ(Read(file), expected);
  EXPECT_EQ(FilesInDir(), 1u);  // no temporary left
}

TEST_F(AtomicFileTest, ReplacesAFileKeepingItsPermissions) {
  const fs::path file = dir_ / "kept.txt";
  // The first text is longer than the second, so a stale tail would show if the old contents
  // survived the replacement.
  WriteFileAtomically(file.string(), std::string_view("old text that is longer"));
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  WriteFileAtomically(file.string(), std::string_view("new"));
  EXPECT_EQ(Read(file), "new");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The 07777 mask keeps the permission, setuid, setgid and sticky bits and drops the file-type
  // bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(AtomicFileTest, AFailureNamesTheFileAndLeavesNothingBehind) {
  // The parent directory does not exist, so the write must fail.
  const fs::path file = dir_ / "missing" / "out.txt";
  try {
    WriteFileAtomically(file.string(), std::string_view("x"));
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
  }
  EXPECT_EQ(FilesInDir(), 0u);
}

}  // namespace
}  // namespace nodra::ntl
