#pragma once
// Circuits shared by the benchmarks, so that their figures compare the same deck.

namespace nodra::bench {

// A diode bridge rectifier in the circuit syntax over the standard library.
inline constexpr const char* kRectifier = R"(include StdLibrary;
circuit Bridge;
node Gnd = 0, a, b, p;
{
  V1 = Vsin { #1 = a, #2 = b, DC = 0, AC = 10, FREQ = 50 }
  D1 = D { #A = a, #K = p }
  D2 = D { #A = b, #K = p }
  D3 = D { #A = Gnd, #K = a }
  D4 = D { #A = Gnd, #K = b }
  C1 = C { #1 = p, #2 = Gnd, C = 100u }
  R1 = R { #1 = p, #2 = Gnd, R = 1k }
}
)";

}  // namespace nodra::bench
