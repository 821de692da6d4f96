// Partica's entry points and the forwarding of its model base class.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "partica/abstract_element.h"
#include "tests/partica/fake_host.h"

namespace nodra::partica::test {
namespace {

// Opens the library once per test process and keeps the handle in a function-local static.
// RTLD_NOW resolves every symbol at load time, and RTLD_LOCAL keeps the library's symbols out of
// the global namespace. If dlopen fails, the static keeps null and later calls do not retry.
void* Partica() {
  static void* handle = dlopen(NODRA_BIN_DIR "/Partica.so", RTLD_NOW | RTLD_LOCAL);
  return handle;
}

// The library lists exactly one model name through its two exported procedures, yet the create
// entry point returns null for that very name.
TEST(ParticaLibrary, ListsOneNameItsCreateElementRefuses) {
  // On a null handle, dlerror() supplies the loader's message for the failure report.
  ASSERT_TRUE(Partica()) << dlerror();
  auto count = reinterpret_cast<TGetModelCountProc>(dlsym(Partica(), kGetModelCountName));
  auto name = reinterpret_cast<TGetModelNameProc>(dlsym(Partica(), kGetModelNameName));
  ASSERT_TRUE(count && name);
  EXPECT_EQ(count(), 1);
  EXPECT_STREQ(name(0), "ExternalModel");
  EXPECT_EQ(ParticaCreateElement()("ExternalModel"), nullptr);
}

// Only ASCII letters fold: any case mix of a known name creates a model. An empty name, a trailing
// space, a prefix, a longer name, an unlisted name and a name holding non-ASCII bytes are all
// refused.
TEST(ParticaLibrary, CreateElementFoldsAsciiCaseOnly) {
  struct TCase {
    const char* name;
    bool created;
  };
  const TCase cases[] = {
      {"Vsin", true},  {"vsin", true},   {"VSIN", true},  {"vSiN", true}, {"r", true},
      {"ll", true},    {"", false},      {"Vsin ", false}, {"Vsi", false}, {"Vsinx", false},
      {"Resistor", false}, {"V\xC4\xB0sin", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TModelObject* object = ParticaCreateElement()(c.name);
    EXPECT_EQ(object != nullptr, c.created);
    // Deleting a null pointer does nothing, so refused names need no separate branch.
    delete object;
  }
  // A null name gives null instead of being dereferenced.
  EXPECT_EQ(ParticaCreateElement()(nullptr), nullptr);
}

// "vsin" and "VSIN" make the same class as "Vsin": the square-wave child
// answers differently, the sine does not.
TEST(ParticaLibrary, CaseVariantsCreateTheSameClass) {
  // Builds a fresh host per name with AC 2 in a transient at 0.1 ms, and returns the residual of
  // equation 1. The results are compared exactly, so two spellings of one class must give
  // identical values.
  auto level = [](const char* name) {
    auto host = MakeHost(name);
    host->SetParameter("AC", 2);
    host->Connect();
    host->SetKind(kKindTransient);
    host->SetX(0.1E-3L);
    return host->Model().Residual(1);
  };
  Extended sine = level("Vsin");
  EXPECT_EQ(level("vsin"), sine);
  EXPECT_EQ(level("VSIN"), sine);
  EXPECT_NE(level("VRECT"), sine);
}

// Records the slot each call reaches and the arguments it carries.
class TRecordingHost : public TFakeHost {
 public:
  // Hands a plain TAbstractElement to the fake host. Each override logs its slot name with its
  // arguments and returns a distinct value, so the test can tell which host slot answered.
  TRecordingHost() : TFakeHost(new TAbstractElement) {}
  bool StartsFromBiasPoint() override { return Log("StartsFromBiasPoint"), true; }
  int AnalysisKind() override { return Log("AnalysisKind"), 4; }
  std::int32_t PointCount() override { return Log("PointCount"), 17; }
  std::int32_t IntegrationOrder() override { return Log("IntegrationOrder"), 2; }
  Extended HistoryX(std::int32_t k) override { return Log("HistoryX " + std::to_string(k)), 1.5L; }
  Extended HistoryValue(Extended* p, std::int32_t k) override {
    // Cell 3 with k = 3 gives 6, which proves that both the pointer and the index arrived.
    return Log("HistoryValue " + std::to_string(k)), *p + k;
  }
  // Doubling the cell (3 → 6) shows the pointer reached the host, not a copy of a default.
  Extended LoadState(Extended* p) override { return Log("LoadState"), *p * 2; }
  void SaveState(Extended*) override { Log("SaveState"); }
  Extended CurrentX() override { return Log("CurrentX"), 0.25L; }
  Extended CurrentFrequency() override { return Log("CurrentFrequency"), 50; }
  bool RemoveParameter(const char* name) override { return Log(std::string("Remove ") + name), true; }
  std::int32_t RenameProperty(const char* a, const char* b) override {
    return Log(std::string("Rename ") + a + " " + b), 0;
  }
  void SetDefaultGraphic(const char* name) override { Log(std::string("Graphic ") + name); }
  void SetEquationCount(std::int32_t n) override { Log("Equations " + std::to_string(n)); }
  void AddUnknown(Extended*) override { Log("AddUnknown"); }
  void Attach(engine::TCircuit*) override { Log("Attach"); }

  void Log(const std::string& call) { calls.push_back(call); }
  std::vector<std::string> calls;
};

TEST(ParticaLibrary, BaseForwardsEveryServiceToItsHost) {
  TRecordingHost host;
  // The cast holds only because Model() returns the TAbstractElement given to the constructor.
  auto& model = static_cast<TAbstractElement&>(host.Model());
  EXPECT_EQ(model.Host, &host);
  Extended cell = 3;
  EXPECT_TRUE(model.StartsFromBiasPoint());
  EXPECT_EQ(model.AnalysisKind(), 4);
  EXPECT_EQ(model.PointCount(), 17);
  EXPECT_EQ(model.IntegrationOrder(), 2);
  EXPECT_EQ(model.HistoryX(2), 1.5L);
  EXPECT_EQ(model.HistoryValue(&cell, 3), 6);
  EXPECT_EQ(model.LoadState(&cell), 6);
  model.SaveState(&cell);
  EXPECT_EQ(model.CurrentX(), 0.25L);
  EXPECT_EQ(model.CurrentFrequency(), 50);
  EXPECT_TRUE(model.RemoveParameter("GAIN"));
  EXPECT_EQ(model.RenameProperty("#1", "#A"), 0);
  model.SetDefaultGraphic("Sym");
  model.SetEquationCount(3);
  model.AddUnknown(&cell);
  model.Attach(nullptr);  // the engine's own preparation is not passed on
  const std::vector<std::string> expected = {
      "StartsFromBiasPoint", "AnalysisKind", "PointCount", "IntegrationOrder", "HistoryX 2",
      "HistoryValue 3",      "LoadState",    "SaveState",  "CurrentX",         "CurrentFrequency",
      "Remove GAIN",         "Rename #1 #A", "Graphic Sym", "Equations 3",      "AddUnknown"};
  // The log must equal the list element by element, so every forwarded call appears exactly once
  // and in call order.
  EXPECT_EQ(host.calls, expected);
}

// Pins, parameters and string parameters are declared on the host's behalf, a plain base element
// has no equations, and a "DefGraphic" string parameter does not take the model's default.
TEST(ParticaLibrary, BaseDeclaresThroughItsHostAndDefaultsToNoEquations) {
  TFakeHost host(new TAbstractElement);
  auto& model = static_cast<TAbstractElement&>(host.Model());
  Extended* v = nullptr;
  Extended* vIm = nullptr;
  Extended* i = nullptr;
  Extended* iIm = nullptr;
  Extended* p = nullptr;
  std::string text;
  // The out-pointers stay null until Connect binds them to the host's cells.
  model.DefinePin("#A", &v, &vIm, &i, &iIm);
  model.DefineParameter("P", &p, 2.5L);
  model.DefineStringParameter("S", &text, "\"x\"");
  model.DefineStringParameter("DefGraphic", &text, "\"ignored\"");
  host.Connect();
  EXPECT_EQ(v, host.VoltageCell("#A"));
  EXPECT_EQ(i, host.CurrentCell("#A"));
  EXPECT_EQ(p, host.ParameterCell("P"));
  EXPECT_EQ(*p, 2.5L);
  EXPECT_EQ(text, "\"x\"");
  // The host's own empty quoted default stays, so the "\"ignored\"" value passed above is not
  // applied.
  EXPECT_EQ(host.StringProperty("DefGraphic"), "\"\"");
  // With no equations, the derivative of equation 1 is a structural zero rather than a present 0,
  // and the residual is 0.
  EXPECT_TRUE(IsStructuralZero(model.Derivative(1, v)));
  EXPECT_EQ(model.Residual(1), 0);
}

// A model used before it has a host answers like an engine without a
// circuit instead of crashing.
TEST(ParticaLibrary, BaseWithoutHostAnswersNeutrally) {
  TAbstractElement model;
  Extended cell = 7;
  Extended* p = nullptr;
  model.DefineParameter("P", &p, 1);
  // Without a host no cell is bound, so the pointer stays null.
  EXPECT_EQ(p, nullptr);
  // The neutral answers: the history value is the cell itself (7), the history time is 0, the
  // frequency is 1 and removal reports false.
  EXPECT_EQ(model.HistoryValue(&cell, 1), 7);
  EXPECT_EQ(model.HistoryX(1), 0);
  EXPECT_EQ(model.CurrentFrequency(), 1);
  EXPECT_FALSE(model.RemoveParameter("P"));
}

}  // namespace
}  // namespace nodra::partica::test
