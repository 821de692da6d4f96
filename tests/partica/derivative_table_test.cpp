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
};

INSTANTIATE_TEST_SUITE_P(Models, DerivativeTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nodra::partica::test
