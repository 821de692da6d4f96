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
    // Semiconductors. Bias spans forward, reverse and the linear continuations.
    // The junction exponentials magnify the rounding of the bias differences
    // (about 1E-19 V against a step of 1E-8 V), hence the looser 1E-10; a
    // wrong or missing slope term shows orders of magnitude above it.
    {.name = "D_lev1", .model = "D_lev1", .kinds = {1, 2, 3, 4}, .voltageScale = 0.8L,
     .tolerance = 1E-10L, .step = 1E-8L},
    {.name = "D_lev1_zener", .model = "D_lev1", .kinds = {1, 2, 3, 4},
     .prepare = [](TFakeHost& h) {
       h.SetVoltage("#A", -45);
       h.Model().BiasPointDone();
     },
     .tolerance = 1E-10L, .step = 1E-8L},
    // "D" holds its capacitance constant within an iteration although it is
    // taken at the mean of the present and previous junction voltage; with
    // M = 0 and Tt = 0 (set in prepare, so the default-parameter run has them
    // too) it is truly constant, Cj, and the check stays exact.
    {.name = "D", .model = "D", .kinds = {1, 2}, .parameters = {{"T", 80}, {"N", 1.3L}},
     .prepare = [](TFakeHost& h) {
       h.SetParameter("M", 0);
       h.SetParameter("Tt", 0);
       h.SetParameter("Cj", 1E-9L);
     },
     .voltageScale = 0.4L, .tolerance = 1E-10L, .step = 1E-8L},
    {.name = "D_small_signal", .model = "D", .kinds = {3, 4},
     .parameters = {{"Cj", 1E-9L}, {"T", 80}}, .voltageScale = 0.4L, .tolerance = 1E-10L, .step = 1E-8L},
    {.name = "D_forward_linear", .model = "D", .kinds = {1, 2},
     .prepare = [](TFakeHost& h) {
       h.SetParameter("M", 0);
       h.SetParameter("Tt", 0);
       h.SetVoltage("#A", 1.2L);
     },
     .tolerance = 1E-10L, .step = 1E-8L},
    {.name = "D_breakdown", .model = "D", .kinds = {1, 2, 3, 4}, .parameters = {{"Bv", 5}},
     .prepare = [](TFakeHost& h) {
       h.SetParameter("M", 0);
       h.SetParameter("Tt", 0);
       h.SetVoltage("#A", -5.05L);
       h.Model().BiasPointDone();
     },
     .tolerance = 1E-10L, .step = 1E-8L},
    {.name = "D_below_breakdown", .model = "D", .kinds = {1, 2}, .parameters = {{"Bv", 5}},
     .prepare = [](TFakeHost& h) {
       h.SetParameter("M", 0);
       h.SetParameter("Tt", 0);
       h.SetVoltage("#A", -7);
     },
     .tolerance = 1E-10L, .step = 1E-8L},
    {.name = "BJTn_lev1", .model = "BJTn_lev1", .kinds = {1, 2, 3, 4}, .voltageScale = 0.8L,
     .tolerance = 1E-10L, .step = 1E-8L},
    {.name = "BJTp_lev1", .model = "BJTp_lev1", .kinds = {1, 2, 3, 4}, .voltageScale = 0.8L,
     .tolerance = 1E-10L, .step = 1E-8L},
    {.name = "JFETn", .model = "JFETn", .kinds = {1, 2, 3, 4}, .voltageScale = 3, .tolerance = 1E-10L, .step = 1E-8L},
    {.name = "JFETp", .model = "JFETp", .kinds = {1, 2, 3, 4}, .voltageScale = 3, .tolerance = 1E-10L, .step = 1E-8L},
    // Charge-storage bipolar: every resistance and capacitance present, away
    // from the nominal temperature. Xtf = 0 keeps the transit time constant,
    // as Newton holds it; the diffusion capacitances still vary. The
    // resistances are large enough that a current step moves the internal
    // voltages well above their rounding. The small-signal kinds take a
    // forward-active operating point, where every slope is visible.
    {.name = "BJTn", .model = "BJTn", .kinds = {1, 2, 3, 4},
     .parameters = {{"Rb", 500}, {"Re", 100}, {"Rc", 200}, {"Cje", 1E-12L}, {"Cjc", 5E-13L},
                    {"Xcjc", 0.6L}, {"Tf", 1E-10L}, {"Tr", 1E-9L}, {"T", 60}, {"Area", 2}},
     .prepare = [](TFakeHost& h) {
       if (!IsComplexKind(h.Model().AnalysisKind())) return;
       h.SetVoltage("#B", 0.7L);
       h.SetVoltage("#C", 3);
       h.SetVoltage("#E", 0);
       h.Model().BiasPointDone();
     },
     .voltageScale = 0.5L, .currentScale = 1E-4L, .tolerance = 1E-10L, .step = 1E-7L},
    {.name = "BJTp", .model = "BJTp", .kinds = {1, 2, 3, 4},
     .parameters = {{"Rb", 500}, {"Re", 100}, {"Rc", 200}, {"Cje", 1E-12L}, {"Cjc", 5E-13L},
                    {"Xcjc", 0.6L}, {"Tf", 1E-10L}, {"Tr", 1E-9L}, {"T", 60}, {"Area", 2}},
     .prepare = [](TFakeHost& h) {
       if (!IsComplexKind(h.Model().AnalysisKind())) return;
       h.SetVoltage("#B", -0.7L);
       h.SetVoltage("#C", -3);
       h.SetVoltage("#E", 0);
       h.Model().BiasPointDone();
     },
     .voltageScale = 0.5L, .currentScale = 1E-4L, .tolerance = 1E-10L, .step = 1E-7L},
    // MOSFETs with the channel on (gate 2 V beyond the source, so the random
    // drain gives both orientations, linear and saturated) and the
    // bulk diodes reverse biased (a forward bulk current of kiloamperes would
    // drown the channel's slopes in rounding) at a random drain and source;
    // the cut-off rows leave the bulk random. Small-signal kinds take a saturated operating point with the
    // bulk reverse biased.
    {.name = "MOSn", .model = "MOSn", .kinds = {1, 2, 3, 4},
     .parameters = {{"Vt0", 0.5L}, {"Gamma", 0.4L}, {"Lambda", 0.02L}, {"L", 1E-5L},
                    {"Rd", 200}, {"Rs", 300}, {"Rg", 700}, {"Rb", 1100}, {"Cbd", 1E-12L},
                    {"Cbs", 1.5E-12L}, {"Pb", 0.8L}, {"Cgso", 1E-9L}, {"Cgdo", 2E-9L},
                    {"Cgbo", 3E-9L}, {"Cjsw", 1E-10L}, {"Pd", 1E-5L}, {"Ps", 2E-5L},
                    {"Rds", 1E5L}, {"T", 50}},
     .prepare = [](TFakeHost& h) {
       if (IsComplexKind(h.Model().AnalysisKind())) {
         h.SetVoltage("#G", 2);
         h.SetVoltage("#D", 3);
         h.SetVoltage("#S", 0);
         h.SetVoltage("#B", -1);
         h.Model().BiasPointDone();
       } else {
         h.SetVoltage("#G", h.Voltage("#S") + 2);
         h.SetVoltage("#B", std::min(h.Voltage("#D"), h.Voltage("#S")) - 1);
       }
     },
     .voltageScale = 3, .tolerance = 1E-10L, .step = 1E-7L},
    {.name = "MOSp", .model = "MOSp", .kinds = {1, 2, 3, 4},
     .parameters = {{"Vt0", 0.5L}, {"Gamma", 0.4L}, {"Lambda", 0.02L}, {"L", 1E-5L},
                    {"Rd", 200}, {"Rs", 300}, {"Rg", 700}, {"Rb", 1100}, {"Cbd", 1E-12L},
                    {"Cbs", 1.5E-12L}, {"Pb", 0.8L}, {"Cgso", 1E-9L}, {"Cgdo", 2E-9L},
                    {"Cgbo", 3E-9L}, {"Cjsw", 1E-10L}, {"Pd", 1E-5L}, {"Ps", 2E-5L},
                    {"Rds", 1E5L}, {"T", 50}},
     .prepare = [](TFakeHost& h) {
       if (IsComplexKind(h.Model().AnalysisKind())) {
         h.SetVoltage("#G", -2);
         h.SetVoltage("#D", -3);
         h.SetVoltage("#S", 0);
         h.SetVoltage("#B", 1);
         h.Model().BiasPointDone();
       } else {
         h.SetVoltage("#G", h.Voltage("#S") - 2);
         h.SetVoltage("#B", std::max(h.Voltage("#D"), h.Voltage("#S")) + 1);
       }
     },
     .voltageScale = 3, .tolerance = 1E-10L, .step = 1E-7L},
    {.name = "MOSn_cutoff", .model = "MOSn", .kinds = {1, 2},
     .parameters = {{"Vt0", 0.5L}, {"Gamma", 0.4L}, {"Rd", 200}, {"Rs", 300}, {"Rb", 1100},
                    {"Cbd", 1E-12L}, {"Cbs", 1.5E-12L}, {"Cgso", 1E-9L}},
     .prepare = [](TFakeHost& h) {
       h.SetVoltage("#G", std::min(h.Voltage("#D"), h.Voltage("#S")) - 1);
     },
     .voltageScale = 3, .tolerance = 1E-10L, .step = 1E-7L, .strictPresence = false},
    {.name = "MOSp_cutoff", .model = "MOSp", .kinds = {1, 2},
     .parameters = {{"Vt0", 0.5L}, {"Gamma", 0.4L}, {"Rd", 200}, {"Rs", 300}, {"Rb", 1100},
                    {"Cbd", 1E-12L}, {"Cbs", 1.5E-12L}, {"Cgso", 1E-9L}},
     .prepare = [](TFakeHost& h) {
       h.SetVoltage("#G", std::max(h.Voltage("#D"), h.Voltage("#S")) + 1);
     },
     .voltageScale = 3, .tolerance = 1E-10L, .step = 1E-7L, .strictPresence = false},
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
