/*
 * Each test gets a scratch folder, named after the process id and a counter, which TearDown
 * removes. Run calls RunCli in process with English forced, captures stdout, stderr and the exit
 * code, then sets Polish again for the tests that follow. SetUp skips the test when Partica.so has
 * not been built.
 */
#pragma once
// A scratch folder and an in-process nodra-cli run in English, shared by the
// command-line tests over the real model library.

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "ntl/messages.h"

namespace nodra::cli {

class TCliFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> counter{0};
    dir_ = std::filesystem::temp_directory_path() /
           ("nodra_cli_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::create_directories(dir_);
    // The folder is created before the skip check, so a skipped test still has a folder for
    // TearDown to remove.
    if (!std::filesystem::exists(std::filesystem::path(NODRA_BIN_DIR) / "Partica.so"))
      GTEST_SKIP() << "the model library is not built";
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing during TearDown.
    std::filesystem::remove_all(dir_, ec);
  }

  std::string Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return (dir_ / name).string();
  }

  struct TRun {
    int code;
    std::string out, err;
  };
  TRun Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--lang", "en"});
    TCliEnvironment env{"C", NODRA_BIN_DIR, dir_.string()};
    std::ostringstream out, err;
    int code = RunCli(args, env, out, err);
    SetLanguage(TLanguage::Polish);
    return {code, out.str(), err.str()};
  }

  std::filesystem::path dir_;
};

}  // namespace nodra::cli
