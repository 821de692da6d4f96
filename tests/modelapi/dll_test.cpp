// Loading model libraries: the entry points, the error boxes, the ".so"
// stand-in for ".dll" names, and one entry per loaded module.

#include "modelapi/dll.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ntl/messages.h"

namespace nodra::modelapi {
namespace {

namespace fs = std::filesystem;

// Both folders come from build-time macros: the program's binaries and the test libraries.
const std::string kBin = NODRA_BIN_DIR;
const std::string kLibs = MODELAPI_TEST_LIB_DIR;

// A scratch folder removed at the end of the test.
class TScratch {
 public:
  // The process id plus a counter gives each scratch folder in a process its own name.
  TScratch() {
    path_ = fs::temp_directory_path() /
            ("nodra_dll_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
    fs::create_directories(path_);
  }
  ~TScratch() {
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  // Writes the text to a file in the scratch folder and returns its path; the default content is
  // not a loadable library.
  std::string File(const std::string& name, const std::string& text = "not a library\n") const {
    std::string p = (path_ / name).string();
    std::ofstream(p) << text;
    return p;
  }
  std::string Path(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
  static inline int counter_ = 0;
};

TEST(ModelLibrary, LoadsPartica) {
  TRecordingUserInterface ui;
  // Partica.so loads without any message, exports all three entry points and reports one model
  // named ExternalModel.
  TDLL dll(kBin + "/Partica.so", ui);
  ASSERT_NE(dll.Handle, nullptr);
  EXPECT_TRUE(ui.entries.empty());
  ASSERT_TRUE(dll.CreateElement && dll.GetModelCount && dll.GetModelName);
  EXPECT_EQ(dll.GetModelCount(), 1);
  EXPECT_STREQ(dll.GetModelName(0), "ExternalModel");
  std::unique_ptr<TModelObject> model(dll.CreateElement("R"));
  EXPECT_NE(model, nullptr);
}

TEST(ModelLibrary, DllNameFallsBackToSo) {
  TRecordingUserInterface ui;
  TDLL dll(kBin + "/Partica.dll", ui);
  EXPECT_NE(dll.Handle, nullptr);
  // FileName records the .so path that was actually loaded, not the .dll name that was given.
  EXPECT_EQ(dll.FileName, kBin + "/Partica.so");
  EXPECT_TRUE(ui.entries.empty());
}

TEST(ModelLibrary, ResolvesLibraryPaths) {
  TScratch dir;
  // both.dll and both.so both exist, but upper has only a .so file; the cases below rely on these
  // two setups.
  std::string both = dir.File("both.dll");
  dir.File("both.so");
  std::string onlySo = dir.File("upper.so");
  struct TCase {
    const char* name;
    std::string given;
    std::string expected;
  };
  const TCase cases[] = {
      {"an existing .dll is kept", both, both},
      {"a missing .dll becomes .so", dir.Path("upper.dll"), onlySo},
      {"the extension is compared in any case", dir.Path("upper.DLL"), onlySo},
      {"no .so either: the name stays", dir.Path("none.dll"), dir.Path("none.dll")},
      {"other extensions stay", dir.Path("upper.lib"), dir.Path("upper.lib")},
      {"a bare .dll", ".dll", ".dll"},
      {"empty", "", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ResolveLibraryPath(c.given), c.expected);
  }
}

struct TRefusedCase {
  const char* name;
  std::string path;  // empty: made in the scratch folder by `file`
  const char* file;  // scratch file name
  int message;
};

// Each unusable path must leave Handle and CreateElement null and produce exactly one error
// message carrying the path.
TEST(ModelLibrary, RefusesWhatIsNoModelLibraryWithOneErrorBox) {
  TScratch dir;
  const TRefusedCase cases[] = {
      {"missing file", dir.Path("nosuch.dll"), nullptr, kMsgInvalidLibrary},
      {"text file", "", "text.so", kMsgInvalidLibrary},
      {"empty file", "", "empty.dll", kMsgInvalidLibrary},
      {"folder", dir.Path(""), nullptr, kMsgInvalidLibrary},
      {"empty name", "", nullptr, kMsgInvalidLibrary},
      {"missing GetModelName", kLibs + "/incomplete_library.so", nullptr, kMsgMissingEntryPoint},
  };
  for (const TRefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Named scratch files are written with "x\n", except empty.dll, which is written with no
    // content.
    std::string path = c.file ? dir.File(c.file, std::string(c.file) == "empty.dll" ? "" : "x\n") : c.path;
    TRecordingUserInterface ui;
    TDLL dll(path, ui);
    EXPECT_EQ(dll.Handle, nullptr);
    EXPECT_EQ(dll.CreateElement, nullptr);
    ASSERT_EQ(ui.entries.size(), 1u);
    EXPECT_EQ(ui.entries[0].type, TRecordingUserInterface::Entry::Message);
    EXPECT_EQ(ui.entries[0].kind, TMsgKind::Error);
    std::string expected = Msg(c.message);
    // The expected text is the message template with its %s placeholder replaced by the path that
    // was given.
    expected.replace(expected.find("%s"), 2, path);
    EXPECT_EQ(ui.entries[0].text, expected);
  }
  // The Polish message table is checked directly through MsgIn.
  EXPECT_EQ(MsgIn(kMsgInvalidLibrary, TLanguage::Polish), "Nieprawidłowa biblioteka: %s.");
  EXPECT_EQ(MsgIn(kMsgErrorCaption, TLanguage::Polish), "Błąd");
}

// AppendLibrary adds a library only when it loaded and is not already in the list; the list must
// end with two entries.
TEST(ModelLibrary, ListKeepsOneEntryPerModule) {
  TRecordingUserInterface ui;
  std::vector<std::unique_ptr<TDLL>> list;
  EXPECT_EQ(AppendLibrary(list, std::make_unique<TDLL>(kBin + "/Partica.so", ui)),
            TAppendResult::Appended);
  // The same file again, also under its ".dll" name: the same module.
  EXPECT_EQ(AppendLibrary(list, std::make_unique<TDLL>(kBin + "/Partica.so", ui)),
            TAppendResult::Duplicate);
  // The .dll name resolves to the same .so, so it counts as the module already in the list.
  EXPECT_EQ(AppendLibrary(list, std::make_unique<TDLL>(kBin + "/Partica.dll", ui)),
            TAppendResult::Duplicate);
  EXPECT_EQ(AppendLibrary(list, std::make_unique<TDLL>(kLibs + "/complete_library.so", ui)),
            TAppendResult::Appended);
  EXPECT_EQ(AppendLibrary(list, std::make_unique<TDLL>(kLibs + "/incomplete_library.so", ui)),
            TAppendResult::Failed);
  // A null library counts as Failed.
  EXPECT_EQ(AppendLibrary(list, nullptr), TAppendResult::Failed);
  ASSERT_EQ(list.size(), 2u);
  // The single message comes from loading incomplete_library in the TDLL constructor; the
  // duplicates and the null library add none.
  EXPECT_EQ(ui.entries.size(), 1u);  // only the incomplete library complained
  // The refused duplicates released their references: the kept one still works.
  std::unique_ptr<TModelObject> model(list[0]->CreateElement("C"));
  EXPECT_NE(model, nullptr);
}

}  // namespace
}  // namespace nodra::modelapi
