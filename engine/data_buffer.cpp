/*
 * Holds the points of one task buffer in appending order and derives completion, progress, step
 * and rate statistics, interpolated values at any X, and saved copies of single cells from them.
 * The statistics count from the last ResetStatistics. IsComplete also records changes of
 * completion in flags as a side effect, so every caller that polls it feeds the display.
 */
#include "engine/data_buffer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

namespace nodra::engine {

// Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -0.5 gives 0; infinities and NaN
// come back unchanged.
Extended RoundHalfEven(Extended x) {
  if (!std::isfinite(x)) return x;
  Extended f = std::floor(x);
  Extended diff = x - f;
  if (diff > 0.5L) return f + 1;
  if (diff < 0.5L) return f;
  return std::fmod(f, 2.0L) == 0 ? f : f + 1;
}

namespace {

// Rounds and converts, mapping what does not fit (NaN, huge) to 0.
int32_t RoundToInt(Extended x) {
  Extended r = RoundHalfEven(x);
  // The negated test also sends NaN to 0.
  if (!(r >= INT32_MIN && r <= INT32_MAX)) return 0;
  return static_cast<int32_t>(r);
}

}  // namespace

TDataBuffer::TDataBuffer() : CreationText(NowText()), Tick(TickCount()) {}

uint32_t TDataBuffer::TickCount() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  return static_cast<uint32_t>(ms.count());
}

std::string TDataBuffer::NowText() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[64];
  std::strftime(buf, sizeof buf, "%Y-%m-%d / %H:%M:%S", &local);
  return buf;
}

Extended TDataBuffer::LastX() const { return points_.empty() ? StartX : points_.back()->X; }

int32_t TDataBuffer::Count() const { return static_cast<int32_t>(points_.size()); }

bool TDataBuffer::IsComplete() {
  bool complete;
  if (Kind == kKindFourier)
    complete = Data.Int(3) >= Data.Int(4);
  else if (Kind == kKindDC && StartX == StopX)
    complete = Count() > 0;
  else
    complete = LastX() >= StopX;
  // The flag is set when completion first appears, or when a buffer that has been complete is no
  // longer complete; it is never cleared here.
  if (complete == !HasBeenComplete) CompletionChanged = true;
  if (complete) HasBeenComplete = true;
  return complete;
}

Extended TDataBuffer::Progress() const {
  Extended p;
  if (Kind == kKindFourier) {
    p = Data.Int(4) > 0 ? static_cast<Extended>(Data.Int(3)) / Data.Int(4) * 100 : 100;
  } else if (Kind == kKindDC && StartX == StopX) {
    p = Count() > 0 ? 100 : 0;
  } else if (Data.LogXAxis) {
    Extended ratio = StopX / StartX;
    Extended done = LastX() / StartX;
    // On a log axis from 1 to 1000 with the last X at 10, progress is log10(10)/log10(1000)*100,
    // about 33.3.
    p = (ratio > 0 && ratio != 1 && done > 0) ? std::log10(done) / std::log10(ratio) * 100 : 0;
  } else {
    p = StopX != StartX ? (LastX() - StartX) / (StopX - StartX) * 100 : 0;
  }
  if (!(p >= 0)) return 0;  // also NaN
  return std::min<Extended>(p, 100);
}

int32_t TDataBuffer::StepIndicator() const {
  if (Kind == kKindDC) return 0;
  int32_t n = Count() - CountAtReset;
  if (n == 0 || StopX == StartX) return 0;
  // The mean X advance per point since the reset, relative to the range, times 50, then
  // square-rooted and times 100: ten points covering 0.2 of a 0 to 1 range give sqrt(1)*100 = 100.
  Extended ratio = ((LastX() - XAtReset) / n) / (StopX - StartX) * 50;
  if (!(ratio >= 0)) return 0;
  return RoundToInt(std::sqrt(ratio) * 100);
}

int32_t TDataBuffer::PointsPer100Iterations() const {
  if (IterationTotal == IterationsAtReset) return 0;
  // Thirty points over sixty iterations since the reset give 50.
  return RoundToInt(static_cast<Extended>(Count() - CountAtReset) / (IterationTotal - IterationsAtReset) * 100);
}

Extended TDataBuffer::PointRate() { return PointRateAt(TickCount()); }

Extended TDataBuffer::PointRateAt(uint32_t nowTick) {
  // A second call in the same millisecond returns the cached rate and avoids dividing by zero.
  if (nowTick == Tick) return Rate;
  uint32_t elapsed = nowTick - Tick;  // wraps like the tick itself
  // Points stored since the reset per second of the time since the previous call.
  Rate = static_cast<Extended>(Count() - CountAtReset) / elapsed * 1000;
  Tick = nowTick;
  return Rate;
}

void TDataBuffer::ResetStatistics() {
  IterationsAtReset = IterationTotal;
  CountAtReset = Count();
  XAtReset = LastX();
}

void TDataBuffer::AppendPoint(Extended x, std::span<const Extended> values) {
  TDataPoint p;
  p.X = x;
  p.Values.assign(values.begin(), values.end());
  AppendPoint(std::move(p));
}

void TDataBuffer::AppendPoint(TDataPoint point) {
  StoredFlag = true;
  UnstoredFlag = false;
  // When fewer than 16 free slots remain, capacity grows by 20 while under 50 points are stored,
  // and by 2000 after that.
  if (points_.capacity() - points_.size() < 16)
    points_.reserve(points_.capacity() + (points_.size() < 50 ? 20 : 2000));
  points_.push_back(std::make_unique<TDataPoint>(std::move(point)));
}

void TDataBuffer::SetCapacity(std::size_t capacity) {
  // A capacity below the stored count is ignored.
  if (capacity < points_.size()) return;
  if (capacity > points_.capacity()) {
    points_.reserve(capacity);
  } else if (capacity < points_.capacity()) {
    // Shrinking moves the point pointers into a vector reserved to the requested size.
    std::vector<std::unique_ptr<TDataPoint>> smaller;
    smaller.reserve(capacity);
    for (auto& p : points_) smaller.push_back(std::move(p));
    points_.swap(smaller);
  }
}

void TDataBuffer::ClearPoints() { points_.clear(); }

int32_t TDataBuffer::FindIndex(Extended x) const {
  const int32_t count = Count();
  auto X = [this](int32_t k) { return points_[static_cast<std::size_t>(k)]->X; };
  // The search starts in the middle with a step of a quarter of the count and halves the step on
  // every pass; the +0.1 keeps a step of 1 from rounding down to 0.
  int32_t i = RoundToInt(count / 2.0L);
  int32_t d = RoundToInt(count / 4.0L);
  // With repeated X values the halving search can swing between two points
  // for ever; a converging search never needs more than count + 64 steps.
  int64_t guard = static_cast<int64_t>(count) + 64;
  // The loop ends when x lies in [X(i), X(i+1)), i leaves 0..count-3, or the guard runs out.
  while (i >= 0 && i < count - 2 && !(X(i) <= x && x < X(i + 1)) && guard-- > 0) {
    if (x > X(i))
      i += d;
    else
      i -= d;
    d = RoundToInt(d / 2.0L + 0.1L);
  }
  if (i < 1) i = 1;
  if (i >= count - 1) i = count - 2;
  // After clamping to 1..count-2, i steps back one when x is not above X(i), so an x equal to a
  // stored X selects the interval that ends at it.
  if (i >= 0 && !(x > X(i))) --i;
  if (i < 0) i = 0;
  // Transients never return index 0; with a single point this returns 1, one past the last point.
  if (Kind == kKindTransient && i == 0) i = 1;
  return i;
}

Extended TDataBuffer::Interpolate(int32_t k, Extended x) const {
  const int32_t count = Count();
  if (count == 0 || k < 0) return 0;
  // A short transient can point one past its last point.
  int32_t i = std::min(FindIndex(x), count - 1);
  const TDataPoint& a = Point(i);
  if (k >= a.N()) return 0;
  if (i >= count - 1) return a.Values[k];
  const TDataPoint& b = Point(i + 1);
  // Equal X values would divide by zero, so the left value is returned.
  if (k >= b.N() || a.X == b.X) return a.Values[k];
  // With points (0, 1) and (2, 5), x = 1 gives 1 + 4*1/2 = 3.
  return a.Values[k] + (b.Values[k] - a.Values[k]) * (x - a.X) / (b.X - a.X);
}

void TDataBuffer::SaveState(const Extended* cell) {
  // States are keyed by cell address, and a later save overwrites an earlier one.
  if (cell) states_[cell] = *cell;
}

Extended TDataBuffer::LoadState(const Extended* cell) const {
  if (!cell) return 0;
  auto it = states_.find(cell);
  // A cell that was never saved reads its present value.
  return it != states_.end() ? it->second : *cell;
}

}  // namespace nodra::engine
