// Every model's analytic derivatives against central differences of its
// residuals, in every analysis kind it models. One row per model (and per
// parameter set that changes which terms vanish).

#include "tests/partica/derivative_check.h"

namespace nodra::partica::test {
namespace {

class DerivativeTable : public ::testing::TestWithParam<TDerivativeCase> {};

TEST_P(DerivativeTable, AnalyticMatchesNumeric) { EXPECT_TRUE(CheckDerivatives(GetParam())); }

const TDerivativeCase kCases[] = {
    {.name = "R", .model = "R", .kinds = {1, 2, 3, 4}},
    {.name = "R_zero", .model = "R", .kinds = {1, 3}, .parameters = {{"R", 0}}},
    // Kind 1 multiplies the current by 1E20: keep currents of the size that flows.
    {.name = "C_dc", .model = "C", .kinds = {1}, .currentScale = 1E-29L},
    {.name = "C", .model = "C", .kinds = {2, 3, 4}},
    {.name = "C_transient", .model = "C", .kinds = {2}, .parameters = {{"C", 1E-6L}, {"V0", 2}}},
    {.name = "L", .model = "L", .kinds = {1, 2, 3, 4}},
    {.name = "LL", .model = "LL", .kinds = {1, 2, 3, 4},
     .parameters = {{"Lin", 0.2L}, {"Lout", 0.05L}, {"Rin", 3}, {"Rout", 7}, {"K", 0.7L}}},
    {.name = "LL_uncoupled", .model = "LL", .kinds = {1, 2, 3}, .parameters = {{"K", 0}, {"Rin", 2}, {"Rout", 3}}},
    {.name = "V", .model = "V", .kinds = {1, 2, 3, 4}},
    {.name = "I", .model = "I", .kinds = {1, 2, 3, 4}},
    {.name = "Vsin", .model = "Vsin", .kinds = {1, 2, 3, 4},
     .parameters = {{"DC", 1}, {"AC", 2}, {"FREQ", 1E5L}, {"PHASE", 30}}},
    {.name = "Vrect", .model = "Vrect", .kinds = {1, 2, 3, 4},
     .parameters = {{"DC", 1}, {"AC", 2}, {"FREQ", 1E5L}}},
    {.name = "Isin", .model = "Isin", .kinds = {1, 2, 3, 4},
     .parameters = {{"DC", 1}, {"AC", 2}, {"FREQ", 1E5L}, {"PHASE", 45}}},
    {.name = "Iv", .model = "Iv", .kinds = {1, 2, 3, 4}, .parameters = {{"GAIN", 2.5L}}},
    {.name = "Vv", .model = "Vv", .kinds = {1, 2, 3, 4}, .parameters = {{"GAIN", -4}}},
    {.name = "Vi", .model = "Vi", .kinds = {1, 2, 3, 4}, .parameters = {{"GAIN", 50}}},
    {.name = "Ii", .model = "Ii", .kinds = {1, 2, 3, 4}, .parameters = {{"GAIN", 0.5L}}},
    // Op-amps. The rail rows put the output beyond a rail with a target
    // beyond it too: the clamped target keeps zero-valued input entries, so
    // those rows do not ask every present entry to move.
    {.name = "OpAmp", .model = "OpAmp", .kinds = {1, 2, 3, 4}},
    {.name = "OpAmp_low_gain", .model = "OpAmp", .kinds = {1, 3}, .parameters = {{"GAIN", 20}}},
    {.name = "OpAmpLim_inside_rails", .model = "OpAmpLim", .kinds = {1, 2, 3, 4}},
    {.name = "OpAmpLim_upper_rail", .model = "OpAmpLim", .kinds = {1, 2},
     .prepare = [](TFakeHost& h) {
       h.SetVoltage("#OUT", 16);
       h.SetVoltage("#In1", 1);
     },
     .strictPresence = false},
    {.name = "OpAmpLim_lower_rail", .model = "OpAmpLim", .kinds = {1, 2},
     .prepare = [](TFakeHost& h) {
       h.SetVoltage("#OUT", -16);
       h.SetVoltage("#In2", 1);
     },
     .strictPresence = false},
    // At a rail with a target between the rails: not clamped, full gain.
    {.name = "OpAmpLim_at_rail_unclamped", .model = "OpAmpLim", .kinds = {1, 2},
     .prepare = [](TFakeHost& h) {
       h.SetParameter("GAIN", 10);
       h.SetVoltage("#OUT", 15.5L);
       h.SetVoltage("#In1", 0.1L);
       h.SetVoltage("#In2", 0.1L);
     }},
    {.name = "OpAmpLim_saturated_small_signal", .model = "OpAmpLim", .kinds = {3, 4},
     .prepare = [](TFakeHost& h) {
       Extended* out = h.VoltageCell("#OUT");
       Extended keep = *out;
       *out = 16;
       h.Model().BiasPointDone();
       *out = keep;
     },
     .strictPresence = false},
    // Switches in both states; the control is set (and taken as the
    // operating point) after the random bias.
    {.name = "SWv_closed", .model = "SWv", .kinds = {1, 2, 3, 4},
     .parameters = {{"Ron", 1000}, {"Roff", 10}, {"HIST", 0.2L}},
     .prepare = [](TFakeHost& h) {
       h.SetVoltage("#In1", 1);
       h.SetVoltage("#In2", 0);
       h.Model().BiasPointDone();
     }},
    {.name = "SWv_open", .model = "SWv", .kinds = {1, 2, 3, 4},
     .parameters = {{"Ron", 1000}, {"Roff", 10}, {"HIST", 0.2L}},
     .prepare = [](TFakeHost& h) {
       h.SetVoltage("#In1", -1);
       h.SetVoltage("#In2", 0);
       h.Model().BiasPointDone();
     }},
    {.name = "SWi_closed", .model = "SWi", .kinds = {1, 2, 3, 4},
     .parameters = {{"Ron", 1000}, {"Roff", 10}},
     .prepare = [](TFakeHost& h) {
       *h.CurrentCell("#In1") = 1E-3L;
       h.Model().BiasPointDone();
     }},
    {.name = "SWi_open", .model = "SWi", .kinds = {1, 2, 3, 4},
     .parameters = {{"Ron", 1000}, {"Roff", 10}},
     .prepare = [](TFakeHost& h) {
       *h.CurrentCell("#In1") = -1E-3L;
       h.Model().BiasPointDone();
     }},
    // Gates with random inputs on both sides of Vbreak (the transient reads
    // them from the stored points). The output current's entry exists only
    // with Rout != 0, so Rout is set in prepare: the default-parameter run
    // must have the same structure.
    {.name = "NOT", .model = "NOT", .kinds = {1, 2, 3, 4}, .voltageScale = 5},
    {.name = "AND", .model = "AND", .kinds = {1, 2, 3, 4}, .voltageScale = 5},
    {.name = "NAND", .model = "NAND", .kinds = {1, 2, 3, 4}, .voltageScale = 5},
    {.name = "OR", .model = "OR", .kinds = {1, 2, 3, 4}, .voltageScale = 5},
    {.name = "NOR", .model = "NOR", .kinds = {1, 2, 3, 4}, .voltageScale = 5},
    {.name = "XOR", .model = "XOR", .kinds = {1, 2, 3, 4}, .voltageScale = 5},
    {.name = "NXOR", .model = "NXOR", .kinds = {1, 2, 3, 4}, .voltageScale = 5},
    {.name = "NAND_with_Rout", .model = "NAND", .kinds = {1, 2},
     .prepare = [](TFakeHost& h) { h.SetParameter("Rout", 50); }, .voltageScale = 5},
};

INSTANTIATE_TEST_SUITE_P(Models, DerivativeTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nodra::partica::test
