// Whole path from NTL text to a solved circuit: the class loader with the
// engine's hooks over the standard library and Partica.so.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/circuit.h"
#include "engine/element.h"
#include "engine/engine_hooks.h"
#include "ntl/compiler.h"
#include "ntl/library_list.h"
#include "ntl/property_list.h"

namespace nodra::engine {
namespace {

namespace fs = std::filesystem;

// Each test compiles NTL text into a property tree with the engine's hooks installed, then builds
// a TCircuit from it. The result is checked against hand-computed node voltages.
class CompileBuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the directory name keeps concurrent test processes apart, and TearDown
    // removes the directory.
    dir_ = fs::temp_directory_path() / ("nodra_compile_build_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    auto& known = ntl::KnownLibraries();
    // The known-library registry outlives a single test, so StdLibrary is added only when it is
    // not already listed.
    if (!known.FileOfName("StdLibrary")) known.Add(std::string(NODRA_BIN_DIR) + "/StdLibrary.ntl", "StdLibrary");
    hooks_.ProgramDir = NODRA_BIN_DIR;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Compiles text as project P.ntl and builds its circuit; nullptr on error.
  std::unique_ptr<TCircuit> Build(const std::string& text) {
    auto root = std::make_unique<ntl::TPropertyList>();
    // The hooks go onto the root before compiling so that the compiler's loader resolves models
    // through the engine.
    ntl::SetHooks(*root, &hooks_);
    std::string file = (dir_ / "P.ntl").string();
    // error_ is kept so that a failed ASSERT can print its code, token and position.
    error_ = ntl::CompileProject(file, text, *root, ui_);
    if (error_.Failed()) return nullptr;
    auto c = std::make_unique<TCircuit>(std::move(root));
    c->BuildDatabase();
    return c;
  }

  Extended Volts(TCircuit& c, const char* net) {
    auto* node = dynamic_cast<TNode*>(c.Root().FindResolved(net)->Element());
    // It returns -1 when the resolved element is not a TNode.
    return node ? *node->V : -1;
  }

  fs::path dir_;
  TRecordingUserInterface ui_;
  // hooks_ is initialised with ui_, which is declared before it and so already built.
  TEngineCompileHooks hooks_{{}, ui_};
  ntl::TErrorInfo error_;
};

TEST_F(CompileBuildTest, ClassSyntaxDividerSolves) {
  auto c = Build(R"(include StdLibrary;
model Main = {
  node Gnd = 0; node in, out;
  obj V1 = V { #1 = .in; #2 = .Gnd; DC = 5; };
  obj R1 = R { #1 = .in; #2 = .out; R = 1k; };
  obj R2 = R { #1 = .out; #2 = .Gnd; R = 2k; };
};
)");
  ASSERT_NE(c, nullptr) << error_.Code << " " << error_.Token << " @" << error_.Start;
  ASSERT_EQ(c->Status, kStatusOk);
  EXPECT_EQ(c->ElementCount, 3);
  c->BuildSystem(kKindDC);
  c->MaxIterations = 100;
  c->Solve();
  ASSERT_EQ(c->Status, kStatusOk);
  EXPECT_NEAR(static_cast<double>(Volts(*c, "out")), 10.0 / 3.0, 1e-15);
}

// With k = 2 the formula gives R2 = k*1k = 2k, so out = 6 * 2000 / 3000 = 4 V.
TEST_F(CompileBuildTest, CircuitSyntaxWithExternalModelsAndFormula) {
  auto c = Build(R"(include StdLibrary;
circuit Divider;
node Gnd = 0, in, out;
float k = 2;
{
  V1 = V { #1 = in, #2 = Gnd, DC = 6 }
  R1 = R { #1 = in, #2 = out, R = 1k }
  R2 = R { #1 = out, #2 = Gnd, R = k*1k }
}
)");
  ASSERT_NE(c, nullptr) << error_.Code << " " << error_.Token << " @" << error_.Start;
  ASSERT_EQ(c->Status, kStatusOk);
  c->BuildSystem(kKindDC);
  c->MaxIterations = 100;
  c->Solve();
  ASSERT_EQ(c->Status, kStatusOk);
  EXPECT_NEAR(static_cast<double>(Volts(*c, "out")), 4.0, 1e-15);
}

// Each Half instance puts 1k between the parent nets it is bound to. Two in series from 1 V to Gnd
// give mid = 0.5 V, which shows both instances share the parent's nets.
TEST_F(CompileBuildTest, SubcircuitInstancesShareTheParentNets) {
  auto c = Build(R"(include StdLibrary;
model Half = { node a, b; obj R1 = R { #1 = .a; #2 = .b; R = 1k; }; };
model Main = {
  node Gnd = 0; node top, mid;
  obj V1 = V { #1 = .top; #2 = .Gnd; DC = 1; };
  obj X1 = Half { a = .top; b = .mid; };
  obj X2 = Half { a = .mid; b = .Gnd; };
};
)");
  ASSERT_NE(c, nullptr) << error_.Code << " " << error_.Token << " @" << error_.Start;
  ASSERT_EQ(c->Status, kStatusOk);
  c->BuildSystem(kKindDC);
  c->MaxIterations = 100;
  c->Solve();
  ASSERT_EQ(c->Status, kStatusOk);
  EXPECT_NEAR(static_cast<double>(Volts(*c, "mid")), 0.5, 1e-15);
}

}  // namespace
}  // namespace nodra::engine
