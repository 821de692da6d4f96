#pragma once
// Result buffers: the stored samples of one analysis run. A point holds the
// sweep value X and the values of all unknowns in registration order; the
// buffer holds its points in the order they were computed, a copy of the task
// record and the statistics shown while the task runs.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/simulation_data.h"
#include "ntl/extended.h"

namespace nodra::engine {

// Analysis kinds of tasks and buffers.
inline constexpr uint8_t kKindDC = 1;
inline constexpr uint8_t kKindTransient = 2;
inline constexpr uint8_t kKindFrequency = 3;
inline constexpr uint8_t kKindAcParametric = 4;
inline constexpr uint8_t kKindFourier = 6;
// A kind some analysis computes (a damaged file may hold any number).
inline constexpr bool IsTaskKind(int32_t kind) {
  return (kind >= kKindDC && kind <= kKindAcParametric) || kind == kKindFourier;
}

struct TDataPoint {
  Extended X = 0;
  std::vector<Extended> Values;
  int32_t N() const { return static_cast<int32_t>(Values.size()); }
};

// Round to nearest, halves to even, independent of the floating-point environment.
Extended RoundHalfEven(Extended x);

class TDataBuffer {
 public:
  TDataBuffer();
  virtual ~TDataBuffer() = default;
  TDataBuffer(const TDataBuffer&) = delete;
  TDataBuffer& operator=(const TDataBuffer&) = delete;

  int32_t TaskId = 0;            // shared by all runs of one repeated task
  int32_t Ordinal = 0;           // buffers the circuit had when this one was made
  std::string CreationText;      // "date / time" at creation
  bool Stopped = false;          // ended by a failure or a stop; never continued
  Extended StartX = 0;
  Extended StopX = 0;            // lowered to the last X when a failure ends the task
  Extended OriginCode = 0;       // recorded by the creator; nothing reads it
  TSimulationData Data;          // own copy of the task record
  uint8_t Kind = 0;
  bool BiasStart = false;
  int32_t IterationTotal = 0;    // Newton iterations spent on this buffer
  int32_t IterationsAtReset = 0;
  bool StoredFlag = false;       // set whenever a point is stored
  bool UnstoredFlag = false;     // cleared whenever a point is stored
  int32_t CountAtReset = 0;
  Extended XAtReset = 0;
  Extended Rate = 0;             // last computed points per second
  uint32_t Tick = 0;             // ms tick at creation, then at the last rate computation
  bool CompletionChanged = false;  // IsComplete's answer changed; cleared by the display
  bool HasBeenComplete = false;
  int32_t PointsDrawn = 0;       // kept by the plot window

  // X of the last point, or StartX when empty.
  virtual Extended LastX() const;
  virtual int32_t Count() const;
  // Also maintains CompletionChanged and HasBeenComplete.
  virtual bool IsComplete();
  // Percent done, 0 to 100.
  virtual Extended Progress() const;
  virtual int32_t StepIndicator() const;
  virtual int32_t PointsPer100Iterations() const;
  virtual Extended PointRate();
  virtual void ResetStatistics();

  // The rate against an explicit tick (PointRate() reads the clock).
  Extended PointRateAt(uint32_t nowTick);
  // Milliseconds of a steady clock, wrapping like a 32-bit tick count.
  static uint32_t TickCount();
  // Local "date / time" text for CreationText.
  static std::string NowText();

  // Stores one sample. Capacity grows by 20 places below 50 points and by
  // 2000 otherwise whenever fewer than 16 places are free.
  void AppendPoint(Extended x, std::span<const Extended> values);
  void AppendPoint(TDataPoint point);
  const TDataPoint& Point(int32_t i) const { return *points_[static_cast<std::size_t>(i)]; }
  TDataPoint& Point(int32_t i) { return *points_[static_cast<std::size_t>(i)]; }
  std::size_t Capacity() const { return points_.capacity(); }
  void SetCapacity(std::size_t capacity);
  void ClearPoints();

  // Index of the point that starts the interpolation interval for x.
  int32_t FindIndex(Extended x) const;
  // Value of unknown k at X = x, linear between stored points; 0 when the
  // buffer is empty or a point has no value k.
  Extended Interpolate(int32_t k, Extended x) const;

  // Model states kept per buffer, keyed by the address of the model's cell.
  void SaveState(const Extended* cell);
  Extended LoadState(const Extended* cell) const;
  bool HasState(const Extended* cell) const { return states_.count(cell) != 0; }

 private:
  std::vector<std::unique_ptr<TDataPoint>> points_;
  std::map<const Extended*, Extended> states_;
};

using TDataBufferList = std::vector<std::unique_ptr<TDataBuffer>>;

}  // namespace nodra::engine
