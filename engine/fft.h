#pragma once
// Spectra of transient results: the radix-2 transform in extended precision,
// the resampling of one unknown's waveform, the maps from DC unknowns to the
// complex positions of the frequency-analysis layout, and the Fourier task's
// per-unknown step.

#include <cstdint>
#include <vector>

#include "engine/data_buffer.h"
#include "engine/watch.h"
#include "ntl/extended.h"

namespace nodra::engine {

struct TComplexSample {
  Extended Re = 0;
  Extended Im = 0;
};

inline constexpr int32_t kMinFourierSamples = 64;
inline constexpr int32_t kMaxFourierSamples = 32768;

// True for the sample counts a Fourier task accepts: powers of two, 64 to 32768.
bool IsFourierSampleCount(int32_t n);

// In-place transform of 2^m samples with the kernel e^(+j*2*pi*n*i/N), then
// scaled so that bin 0 is the mean and every other bin the amplitude: a
// sampled a*cos(2*pi*i*f0*t + phi) gives a*e^(-j*phi) in bin i. False, with
// the data untouched, when the size is not 2^m.
bool FastFourierTransform(std::vector<TComplexSample>& data, int m);

// n samples of unknown k of `source` at times a + (b - a) * i / n, each
// interpolated between stored points.
std::vector<TComplexSample> ResampleUnknown(const TDataBuffer& source, int32_t k, int32_t n, Extended a,
                                            Extended b);

// For every DC unknown, the indices of the real and imaginary unknowns of the
// same quantity in the complex system; -1 where none was found.
struct TFourierMaps {
  std::vector<int32_t> Real;
  std::vector<int32_t> Imag;
};
TFourierMaps BuildFourierMaps(const TWatchList& dcWatches, const TWatchList& acWatches, int32_t dcUnknownCount);

// What a Fourier task record holds for an interval and a sample count.
struct TFourierRecordValues {
  Extended F0 = 0;     // 1 / (stop - start)
  Extended StopX = 0;  // f0 * (n - 1) / 2
  int32_t PointCount = 0;  // n / 2
};
TFourierRecordValues FourierRecordValues(Extended start, Extended stop, int32_t n);

// Spectrum of unknown k of `source`: n/2 bins over [a, b].
std::vector<TComplexSample> UnknownSpectrum(const TDataBuffer& source, int32_t k, int32_t n, Extended a, Extended b);

// What one part of a Fourier step found or did.
enum class TFourierStep {
  Done,         // every DC unknown has been transformed
  NeedsSource,  // ready: find the source and, once it is complete, transform
  Transformed,  // one more unknown's spectrum stored, integer 3 advanced
  BadRecord,    // sample count or interval unusable; the task cannot progress
};

// The first part of a step, before the source is looked for. Creates the n/2
// empty points of `target` (acUnknownCount values each) on the first call.
TFourierStep FourierPrepare(TDataBuffer& target, int32_t dcUnknownCount, int32_t acUnknownCount);

// The rest of a step, for a complete source: transforms unknown integer 3 of
// `target`'s record over [extended 1, extended 2] with integer 2 samples,
// stores its bins through `maps` and advances integer 3.
TFourierStep FourierTransformUnknown(TDataBuffer& target, const TDataBuffer& source, const TFourierMaps& maps,
                                     int32_t dcUnknownCount);

}  // namespace nodra::engine
