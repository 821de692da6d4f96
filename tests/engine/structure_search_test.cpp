// The circuit names each equation's cells so the structure search asks only
// those: the rows and the working order must be those of asking every
// unknown, for every standard model and every kind of system.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "engine/circuit.h"
#include "engine/element.h"
#include "engine/engine_hooks.h"
#include "modelapi/model_api.h"
#include "ntl/compiler.h"
#include "ntl/library_list.h"
#include "ntl/property_list.h"

namespace nodra::engine {
namespace {

namespace fs = std::filesystem;

// Asks every unknown, as without the cells.
class TFullScanCircuit : public TCircuit {
 public:
  using TCircuit::TCircuit;
  // Leaving the vector untouched and returning false for every equation index gives the search no
  // named cells, so this circuit is the reference the named search is compared against.
  bool CandidateCells(int32_t, std::vector<Extended*>&) override { return false; }
};

// An element that cannot tell its derivatives beyond its own unknown.
class TVagueElement : public TElement {
 public:
  Extended x = 0;
  // The base Attach runs first; only then does the element list x as its only unknown and declare
  // one equation.
  void Attach(TCircuit* circuit) override {
    TElement::Attach(circuit);
    Unknowns = {&x};
    EquationCount = 1;
  }
  // The residual is zero at x = 1.
  Extended Residual(std::int32_t) override { return x - 1; }
  // Any pointer other than &x gets kNoDerivative rather than 0, so the element never rules out an
  // unknown outside its own list; the last case checks that both searches still agree on this.
  Extended Derivative(std::int32_t, Extended* p) override { return p == &x ? 1 : kNoDerivative; }
};

class StructureSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the folder name keeps test processes that run at the same time from
    // sharing one scratch folder.
    dir_ = fs::temp_directory_path() / ("nodra_structure_search_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    auto& known = ntl::KnownLibraries();
    // KnownLibraries is shared by the whole process, so StdLibrary is registered only if no
    // earlier test added it.
    if (!known.FileOfName("StdLibrary")) known.Add(std::string(NODRA_BIN_DIR) + "/StdLibrary.ntl", "StdLibrary");
    hooks_.ProgramDir = NODRA_BIN_DIR;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Compiles the text into a fresh property list, optionally adds the element W, hands the list to
  // a circuit of the requested kind and builds its database. It returns nullptr when compilation
  // fails, which the caller's assertion reports under the case name.
  template <typename TKindOfCircuit>
  std::unique_ptr<TCircuit> Build(const std::string& text, bool vague) {
    auto root = std::make_unique<ntl::TPropertyList>();
    ntl::SetHooks(*root, &hooks_);
    const ntl::TErrorInfo error = ntl::CompileProject((dir_ / "P.ntl").string(), text, *root, ui_);
    if (error.Failed()) return nullptr;
    // W is added after compilation and before the circuit takes ownership of the list, so both
    // circuits of a case get the same extra element.
    if (vague) root->Add(ntl::TProperty::NewElement("W", std::make_unique<TVagueElement>()));
    auto c = std::make_unique<TKindOfCircuit>(std::move(root));
    c->BuildDatabase();
    return c;
  }

  fs::path dir_;
  TRecordingUserInterface ui_;
  // ui_ is declared before hooks_, so it is already constructed when hooks_ is given a reference
  // to it.
  TEngineCompileHooks hooks_{{}, ui_};
};

TEST_F(StructureSearchTest, NamedCellsFindTheRowsAndOrderOfTheFullSearch) {
  struct Case {
    const char* name;
    const char* body;  // the elements of the circuit over the nodes Gnd, Vcc (12 V), a..f
    // Only the last case sets this, so only that case adds the element W.
    bool vague = false;
  } cases[] = {
      {"passive elements and sources",
       "V1 = V { #1 = a, #2 = Gnd, DC = 5 }  R1 = R { #1 = a, #2 = b }  C1 = C { #1 = b, #2 = Gnd }\n"
       "L1 = L { #1 = b, #2 = c }  R2 = R { #1 = c, #2 = Gnd }  I1 = I { #1 = Gnd, #2 = d, DC = 1m }\n"
       "R3 = R { #1 = d, #2 = Gnd }  V2 = Vsin { #1 = e, #2 = Gnd }  R4 = R { #1 = e, #2 = Gnd }"},
      {"coupled inductors and controlled sources",
       "V1 = Vsin { #1 = a, #2 = Gnd }  K1 = LL { #In1 = a, #In2 = Gnd, #Out1 = b, #Out2 = Gnd, Rin = 1 }\n"
       "R1 = R { #1 = b, #2 = Gnd }  E1 = Vv { #Out1 = c, #Out2 = Gnd, #In1 = b, #In2 = Gnd }\n"
       "R2 = R { #1 = c, #2 = d }  H1 = Vi { #Out1 = e, #Out2 = Gnd, #In1 = d, #In2 = Gnd }\n"
       "R3 = R { #1 = e, #2 = Gnd }  G1 = Iv { #Out1 = f, #Out2 = Gnd, #In1 = e, #In2 = Gnd }\n"
       "F1 = Ii { #Out1 = f, #Out2 = Gnd, #In1 = Vcc, #In2 = a }  R4 = R { #1 = f, #2 = Gnd }"},
      {"semiconductors on a supply node",
       "D1 = D { #A = Vcc, #K = a }  R1 = R { #1 = a, #2 = b }  Q1 = BJTn { #B = b, #C = c, #E = Gnd }\n"
       "R2 = R { #1 = Vcc, #2 = c }  M1 = MOSn { #G = c, #D = d, #S = Gnd, #B = Gnd }  R3 = R { #1 = Vcc, #2 = d }\n"
       "J1 = JFETn { #G = Gnd, #S = e, #D = Vcc }  R4 = R { #1 = e, #2 = Gnd }\n"
       "Q2 = BJTp_lev1 { #B = e, #C = Gnd, #E = f }  R5 = R { #1 = Vcc, #2 = f }  R6 = R { #1 = b, #2 = Gnd }"},
      {"op-amps, switches and gates",
       "V1 = Vrect { #1 = a, #2 = Gnd }  U1 = OpAmp { #In1 = a, #In2 = b, #OUT = c }\n"
       "R1 = R { #1 = c, #2 = b }  R2 = R { #1 = b, #2 = Gnd }  U2 = OpAmpLim { #In1 = c, #In2 = Gnd, #OUT = d }\n"
       "S1 = SWv { #Out1 = d, #Out2 = e, #In1 = a, #In2 = Gnd }  R3 = R { #1 = e, #2 = Gnd }\n"
       "N1 = NAND { #In1 = a, #In2 = e, #Out = f }  R4 = R { #1 = f, #2 = Gnd }"},
      {"an element that cannot tell its derivatives", "V1 = V { #1 = a, #2 = Gnd }  R1 = R { #1 = a, #2 = Gnd }",
       true},
  };
  // The same two circuits are reused for each kind, and BuildSystem is called again on them for
  // every kind.
  const uint8_t kinds[] = {kKindDC, kKindTransient, kKindFrequency};
  for (const Case& k : cases) {
    // Gnd is fixed at 0 and Vcc at 12, which matches the comment on the case bodies.
    const std::string text = std::string("include StdLibrary;\ncircuit T;\nnode Gnd = 0, Vcc = 12, a, b, c, d, e, f;\n{\n") +
                             k.body + "\n}\n";
    auto named = Build<TCircuit>(text, k.vague);
    auto full = Build<TFullScanCircuit>(text, k.vague);
    ASSERT_TRUE(named && full) << k.name;
    for (uint8_t kind : kinds) {
      named->BuildSystem(kind);
      full->BuildSystem(kind);
      ASSERT_EQ(named->Status, kStatusOk) << k.name << ", kind " << int(kind);
      ASSERT_EQ(full->Status, kStatusOk) << k.name << ", kind " << int(kind);
      // This is an assertion rather than an expectation because the loop below indexes both
      // circuits up to named->N().
      ASSERT_EQ(named->N(), full->N()) << k.name;
      EXPECT_EQ(named->StructuralEntryCount(), full->StructuralEntryCount()) << k.name << ", kind " << int(kind);
      for (int32_t p = 0; p < named->N(); ++p) {
        // Unknowns are compared by their index and not by pointer, because the two circuits own
        // separate unknowns.
        EXPECT_EQ(named->IndexOfUnknown(named->WorkingUnknown(p)), full->IndexOfUnknown(full->WorkingUnknown(p)))
            << k.name << ", kind " << int(kind) << ", column " << p;
        EXPECT_EQ(named->WorkingEquation(p), full->WorkingEquation(p))
            << k.name << ", kind " << int(kind) << ", row " << p;
      }
    }
  }
}

}  // namespace
}  // namespace nodra::engine
