/*
 * Computes single-sided spectra of recorded results. Each DC unknown is resampled at n evenly
 * spaced times by interpolation, put through a radix-2 transform, and its first n/2 bins are
 * written into the real and imaginary columns that BuildFourierMaps pairs with it by watch name.
 * The record's state lives in target.Data: Int(2) is n, Ext(1) and Ext(2) bound the interval, and
 * Int(3) is the next unknown to transform. FourierPrepare sizes the target once, then each
 * FourierTransformUnknown handles one unknown and advances Int(3) until Done is returned.
 */
#include "engine/fft.h"

#include <cmath>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace nodra::engine {

namespace {

constexpr Extended kPi = 3.141592653589793238462643383279502884L;

TComplexSample Mul(const TComplexSample& x, const TComplexSample& y) {
  return {x.Re * y.Re - x.Im * y.Im, x.Re * y.Im + x.Im * y.Re};
}

// Beyond a positive width, the reciprocal must be finite too, since it becomes the bin spacing f0.
bool UsableInterval(Extended a, Extended b) {
  Extended t = b - a;
  return std::isfinite(t) && t > 0 && std::isfinite(1 / t);
}

}  // namespace

// A power of two has a single bit set, so n & (n - 1) is zero: 1024 & 1023 == 0.
bool IsFourierSampleCount(int32_t n) {
  return n >= kMinFourierSamples && n <= kMaxFourierSamples && (n & (n - 1)) == 0;
}

bool FastFourierTransform(std::vector<TComplexSample>& data, int m) {
  // The bound on m keeps 1 << m inside size_t and int64_t; the length must be exactly 2^m.
  if (m < 0 || m > 30 || data.size() != (std::size_t{1} << m)) return false;
  const int64_t n = static_cast<int64_t>(data.size());
  // 1-based access keeps the loops in the usual textbook form.
  auto at = [&data](int64_t i) -> TComplexSample& { return data[static_cast<std::size_t>(i - 1)]; };

  // Bit-reversal permutation: for n = 8, i = 2 swaps with j = 5 (0-based 1 and 4, binary 001 and
  // 100). The i < j test makes each pair swap once.
  int64_t j = 1;
  for (int64_t i = 1; i <= n - 1; ++i) {
    if (i < j) std::swap(at(i), at(j));
    int64_t c = n / 2;
    while (c < j) {
      j -= c;
      c /= 2;
    }
    j += c;
  }

  // Stage s merges blocks of span l from halves of h, with u advancing by w once per offset q. The
  // twiddle uses +sin, a positive exponent.
  for (int s = 1; s <= m; ++s) {
    const int64_t l = int64_t{1} << s;
    const int64_t h = l / 2;
    TComplexSample u{1, 0};
    const TComplexSample w{std::cos(kPi / h), std::sin(kPi / h)};
    for (int64_t q = 1; q <= h; ++q) {
      for (int64_t p = q; p <= n; p += l) {
        TComplexSample t = Mul(at(p + h), u);
        at(p + h) = {at(p).Re - t.Re, at(p).Im - t.Im};
        at(p) = {at(p).Re + t.Re, at(p).Im + t.Im};
      }
      u = Mul(u, w);
    }
  }

  // Scales to single-sided amplitudes: bin 0 (the mean) is divided by n, every other bin by n/2.
  const Extended count = static_cast<Extended>(n);
  data[0] = {data[0].Re / count, data[0].Im / count};
  for (std::size_t i = 1; i < data.size(); ++i) data[i] = {2 * data[i].Re / count, 2 * data[i].Im / count};
  return true;
}

std::vector<TComplexSample> ResampleUnknown(const TDataBuffer& source, int32_t k, int32_t n, Extended a,
                                            Extended b) {
  std::vector<TComplexSample> samples(static_cast<std::size_t>(std::max(n, 0)));
  const Extended t = b - a;
  // The sample times are a + t*i/n, so b itself is never sampled; n <= 0 gives an empty vector.
  for (int32_t i = 0; i < n; ++i) samples[static_cast<std::size_t>(i)] = {source.Interpolate(k, a + t * i / n), 0};
  return samples;
}

TFourierMaps BuildFourierMaps(const TWatchList& dcWatches, const TWatchList& acWatches, int32_t dcUnknownCount) {
  TFourierMaps maps;
  const std::size_t size = static_cast<std::size_t>(std::max(dcUnknownCount, 0));
  maps.Real.assign(size, -1);
  maps.Imag.assign(size, -1);
  // Per name the first DC watch of a single term: a large circuit has a watch
  // per node and pin, too many to scan once per AC watch.
  std::unordered_map<std::string_view, const TWatch*> dcByName;
  // try_emplace keeps the first DC watch of each name.
  dcByName.reserve(dcWatches.size());
  for (const TWatch& dc : dcWatches)
    if (dc.Terms.size() == 1) dcByName.try_emplace(dc.Name, &dc);
  for (const TWatch& ac : acWatches) {
    // Only AC watches whose single term is a current watch are mapped.
    if (ac.Terms.size() != 1) continue;
    auto* acTerm = dynamic_cast<const TCurrentWatch*>(ac.Terms[0].get());
    if (!acTerm) continue;
    auto found = dcByName.find(ac.Name);
    if (found == dcByName.end()) continue;
    const TWatch& dc = *found->second;
    int32_t k = -1;
    if (auto* c = dynamic_cast<const TCurrentWatch*>(dc.Terms[0].get()))
      k = c->RealIndex;
    else if (auto* v = dynamic_cast<const TVariableWatch*>(dc.Terms[0].get()))
      k = v->Index;
    // An index outside the DC unknowns leaves that entry at -1, meaning no column.
    if (k >= 0 && static_cast<std::size_t>(k) < size) {
      maps.Real[static_cast<std::size_t>(k)] = acTerm->RealIndex;
      maps.Imag[static_cast<std::size_t>(k)] = acTerm->ImagIndex;
    }
  }
  return maps;
}

TFourierRecordValues FourierRecordValues(Extended start, Extended stop, int32_t n) {
  TFourierRecordValues r;
  // With start 0, stop 0.001 and n 1024: F0 is 1000, StopX is 511500 and PointCount is 512.
  r.F0 = 1 / (stop - start);
  r.StopX = r.F0 * (n - 1) / 2;
  r.PointCount = n / 2;
  return r;
}

std::vector<TComplexSample> UnknownSpectrum(const TDataBuffer& source, int32_t k, int32_t n, Extended a,
                                            Extended b) {
  if (!IsFourierSampleCount(n)) return {};
  std::vector<TComplexSample> samples = ResampleUnknown(source, k, n, a, b);
  // The count passed checks above, so log2 is an exact integer and lround only removes rounding
  // noise.
  FastFourierTransform(samples, static_cast<int>(std::lround(std::log2(static_cast<double>(n)))));
  samples.resize(static_cast<std::size_t>(n / 2));
  return samples;
}

TFourierStep FourierPrepare(TDataBuffer& target, int32_t dcUnknownCount, int32_t acUnknownCount) {
  const TSimulationData& d = target.Data;
  if (d.Int(3) >= dcUnknownCount) return TFourierStep::Done;
  if (!IsFourierSampleCount(d.Int(2)) || !UsableInterval(d.Ext(1), d.Ext(2))) return TFourierStep::BadRecord;
  // Only an empty target is filled, with n/2 zeroed points, so later calls overwrite values in
  // place.
  if (target.Count() == 0) {
    const std::vector<Extended> zeros(static_cast<std::size_t>(std::max(acUnknownCount, 0)), 0);
    target.SetCapacity(static_cast<std::size_t>(d.Int(2) / 2));
    for (int32_t i = 0; i < d.Int(2) / 2; ++i) target.AppendPoint(0, zeros);
  }
  return TFourierStep::NeedsSource;
}

TFourierStep FourierTransformUnknown(TDataBuffer& target, const TDataBuffer& source, const TFourierMaps& maps,
                                     int32_t dcUnknownCount) {
  TSimulationData& d = target.Data;
  const int32_t k = d.Int(3);
  if (k < 0 || k >= dcUnknownCount) return TFourierStep::Done;
  const int32_t n = d.Int(2);
  if (!IsFourierSampleCount(n) || !UsableInterval(d.Ext(1), d.Ext(2))) return TFourierStep::BadRecord;

  std::vector<TComplexSample> bins = UnknownSpectrum(source, k, n, d.Ext(1), d.Ext(2));
  const Extended f0 = 1 / (d.Ext(2) - d.Ext(1));
  const std::size_t kk = static_cast<std::size_t>(k);
  const int32_t re = kk < maps.Real.size() ? maps.Real[kk] : -1;
  const int32_t im = kk < maps.Imag.size() ? maps.Imag[kk] : -1;
  // Capping at n/2 keeps i within bins, which were cut to n/2.
  const int32_t points = std::min(target.Count(), n / 2);
  for (int32_t i = 0; i < points; ++i) {
    TDataPoint& p = target.Point(i);
    p.X = i * f0;
    if (re >= 0 && re < p.N()) p.Values[static_cast<std::size_t>(re)] = bins[static_cast<std::size_t>(i)].Re;
    if (im >= 0 && im < p.N()) p.Values[static_cast<std::size_t>(im)] = bins[static_cast<std::size_t>(i)].Im;
  }
  // The next call moves on to unknown k + 1; once k reaches dcUnknownCount it returns Done.
  d.Int(3) = k + 1;
  return TFourierStep::Transformed;
}

}  // namespace nodra::engine
