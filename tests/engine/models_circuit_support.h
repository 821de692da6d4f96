#pragma once
// Circuits compiled from NTL text over the standard library and Partica.so,
// prepared as a run would, with the analyses the model tests drive.

#include <gtest/gtest.h>

#include <unistd.h>

#include <complex>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/circuit.h"
#include "engine/engine_hooks.h"
#include "engine/result_adapters.h"
#include "engine/run_pipeline.h"
#include "ntl/library_list.h"
#include "ntl/user_interface.h"

namespace nodra::engine::testing {

class ModelsCircuitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("nodra_models_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    auto& known = ntl::KnownLibraries();
    if (!known.FileOfName("StdLibrary")) known.Add(std::string(NODRA_BIN_DIR) + "/StdLibrary.ntl", "StdLibrary");
    hooks_.ProgramDir = NODRA_BIN_DIR;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Compiles text as project P.ntl through to the operating point; null (and
  // a failure) when it does not get there.
  std::unique_ptr<TCircuit> Prepare(const std::string& text) {
    const std::string file = (dir_ / "P.ntl").string();
    std::ofstream(file, std::ios::binary) << text;
    auto root = std::make_unique<ntl::TPropertyList>();
    ntl::SetHooks(*root, &hooks_);
    TRunPreparation run = CompileAndPrepare(file, std::move(root), TConfiguration{}, ui_, TRunDepth::OperatingPoint);
    EXPECT_EQ(run.Stage, TRunStage::Ready) << "status " << int(run.Status) << " error " << run.Error.Code << " "
                                           << run.Error.Token << " @" << run.Error.Start;
    EXPECT_FALSE(run.OperatingPointFailed);
    if (run.Stage != TRunStage::Ready || run.OperatingPointFailed) return nullptr;
    return std::move(run.Circuit);
  }

  // A DC sweep of a parameter of the netlist, run to its end.
  static TDataBuffer* Sweep(TCircuit& c, const char* parameter, Extended start, Extended stop, float samples) {
    TSimulationData record;
    record.MinSampleCount = samples;
    record.Parameter = parameter;
    TDataBuffer* b = c.FindOrCreateTask(kKindDC, start, stop, 3.0L, false, record, -1, false);
    RunAll(c);
    return b;
  }

  // A transient from zero initial state (not from the operating point).
  static TDataBuffer* Transient(TCircuit& c, Extended start, Extended stop, float samples) {
    TSimulationData record;
    record.MinSampleCount = samples;
    record.BiasPtStart = false;
    TDataBuffer* b = c.FindOrCreateTask(kKindTransient, start, stop, 3.0L, false, record, -1, false);
    RunAll(c);
    return b;
  }

  static TDataBuffer* Frequency(TCircuit& c, Extended start, Extended stop, float samples) {
    TSimulationData record;
    record.MinSampleCount = samples;
    record.LogXAxis = true;
    TDataBuffer* b = c.FindOrCreateTask(kKindFrequency, start, stop, 3.0L, false, record, -1, false);
    RunAll(c);
    return b;
  }

  static void RunAll(TCircuit& c, int limit = 200000) {
    int slices = 0;
    for (; slices < limit && c.CurrentBuffer; ++slices) c.RunSlice();
    EXPECT_LT(slices, limit) << "the task never ended";
  }

  // A result formula over every point of a DC or transient buffer.
  static std::vector<Extended> Column(const TCircuit& c, const TDataBuffer& b, const char* formula) {
    TFormulaColumn column = EvaluateFormula(formula, b, c.DCWatches);
    EXPECT_EQ(column.ErrorCode, 0) << formula;
    for (size_t i = 0; i < column.Valid.size(); ++i) EXPECT_TRUE(column.Valid[i]) << formula << " at " << i;
    column.Values.resize(b.Count());
    return column.Values;
  }

  // The formula at the operating point the preparation computed.
  static Extended AtOperatingPoint(const TCircuit& c, const char* formula) {
    EXPECT_FALSE(c.Buffers->empty());
    if (c.Buffers->empty()) return 0;
    return Column(c, *c.Buffers->front(), formula).back();
  }

  static std::complex<long double> Phasor(const TCircuit& c, const TDataPoint& p, const char* watch) {
    for (const TWatch& w : c.ACWatches)
      if (w.Name == watch) {
        auto v = w.ValueAt(p);
        EXPECT_TRUE(v.has_value()) << watch;
        return v ? std::complex<long double>(v->Re, v->Im) : std::complex<long double>();
      }
    ADD_FAILURE() << "no watch " << watch;
    return {};
  }

  std::filesystem::path dir_;
  TRecordingUserInterface ui_;
  TEngineCompileHooks hooks_{{}, ui_};
};

}  // namespace nodra::engine::testing
