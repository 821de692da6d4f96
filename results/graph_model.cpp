/*
 * Turns result buffers into plotted geometry. TSeriesCache evaluates a formula over a buffer's
 * points and, on later calls, only over the points appended since. TGraphModel keeps the view
 * (centre, division size, division counts) in the plot window's settings record through S(),
 * together with W, H and the fit ratios. ZoomAll, the zoom and pan commands, the mapping between
 * world and pixels, the scales and Trace all read that same state. Callers fetch series first, fit
 * with ZoomAll, then trace each series through the local TTracer. TaskRuns and FindWindowBuffer
 * choose the buffer a window shows.
 */
#include "results/graph_model.h"

#include <algorithm>
#include <cmath>

#include "engine/result_adapters.h"
#include "ntl/expression.h"
#include "ntl/scaled.h"

namespace nodra::results {

using engine::TDataBuffer;

// ---- series ----------------------------------------------------------------

struct TSeriesCache::TEntry {
  // Formula, Buffer, Watches, LogX and StartX together form the cache key. The two pointers are
  // matched by address, so an equal buffer at another address gets an entry of its own.
  std::string Formula;
  const TDataBuffer* Buffer = nullptr;
  const engine::TWatchList* Watches = nullptr;
  bool LogX = false;
  Extended StartX = 0;
  TSeries Series;
};

TSeriesCache::TSeriesCache() = default;
TSeriesCache::~TSeriesCache() = default;
void TSeriesCache::Clear() { entries_.clear(); }

const TSeries& TSeriesCache::Get(const std::string& formula, const TDataBuffer& buffer,
                                 const engine::TWatchList& watches, bool logX, Extended startX) {
  TEntry* e = nullptr;
  // Linear search; a hit needs all five key parts equal.
  for (const auto& entry : entries_)
    if (entry->Buffer == &buffer && entry->Watches == &watches && entry->LogX == logX &&
        entry->StartX == startX && entry->Formula == formula) {
      e = entry.get();
      break;
    }
  if (!e) {
    // Entries live on the heap, so the returned TSeries reference stays valid when the vector
    // grows; Clear destroys every entry.
    entries_.push_back(std::make_unique<TEntry>());
    e = entries_.back().get();
    e->Formula = formula, e->Buffer = &buffer, e->Watches = &watches, e->LogX = logX, e->StartX = startX;
  }
  TSeries& s = e->Series;
  const int32_t count = buffer.Count();
  // A buffer that shrank restarts the series from nothing: 50 stored points against 30 in the
  // buffer means all 30 are evaluated again.
  if (static_cast<size_t>(count) < s.Size()) s = TSeries{};
  // A compile error sticks: its series is empty, and a buffer can never be shorter than that, so
  // the formula is not compiled again until Clear.
  if (s.ErrorCode != 0 || static_cast<size_t>(count) == s.Size()) return s;

  engine::TWatchVariables variables(watches);
  engine::TBufferResults results(buffer);
  auto expression = ntl::TExpression::CreateFromText(formula, &results, &variables, nullptr);
  if (expression->Error.Code != 0) {
    s = TSeries{};
    s.ErrorCode = expression->Error.Code;
    return s;
  }
  s.X.reserve(static_cast<size_t>(count));
  s.Y.reserve(static_cast<size_t>(count));
  s.Valid.reserve(static_cast<size_t>(count));
  // Only the appended points are evaluated: with 100 stored and 120 in the buffer, i runs from 100
  // to 119.
  for (int32_t i = static_cast<int32_t>(s.Size()); i < count; ++i) {
    const Extended x = buffer.Point(i).X;
    // Resetting the error per point keeps one failed point from marking every later point invalid.
    expression->Error = {};
    expression->SampleIndex = i;
    Extended y = expression->Evaluate();
    bool valid = expression->Error.Code == 0 && std::isfinite(y) && !ntl::IsUndefined(y) && x >= startX;
    double sx = static_cast<double>(x);
    if (logX) {
      // X must be positive for a logarithmic axis; such a point still stores an X of 0, so X, Y
      // and Valid keep equal lengths.
      valid = valid && x > 0;
      sx = x > 0 ? std::log10(static_cast<double>(x)) : 0;
    }
    s.X.push_back(sx);
    // Invalid points store Y as 0, so readers must check Valid.
    s.Y.push_back(valid ? static_cast<double>(y) : 0);
    s.Valid.push_back(valid ? 1 : 0);
  }
  return s;
}

// ---- history ---------------------------------------------------------------

void TViewHistory::Push(const TView& view) {
  // Newest first; once the vector passes kCapacity, the oldest entry at the end is dropped.
  views_.insert(views_.begin(), view);
  if (views_.size() > kCapacity) views_.pop_back();
}

std::optional<TView> TViewHistory::Back() {
  // With [C, B, A] this leaves [B, A] and returns B, which stays at the front as the current view.
  if (views_.size() < 2) return std::nullopt;
  views_.erase(views_.begin());
  return views_.front();
}

// ---- view ------------------------------------------------------------------

int32_t TGraphModel::XDivCount() const {
  // An explicit count in the settings wins; otherwise W 400 with XDivWidth 50 gives 8.
  const int32_t n = S().XDivCount.value_or(W / std::max(1, XDivWidth));
  return std::max(1, n);
}

int32_t TGraphModel::YDivCount() const {
  const int32_t n = S().YDivCount.value_or(H / std::max(1, YDivWidth));
  return std::max(1, n);
}

void TGraphModel::Resize(int32_t w, int32_t h) {
  W = std::max(1, w);
  H = std::max(1, h);
  const int32_t xs = W / std::max(1, XDivWidth), ys = H / std::max(1, YDivWidth);
  // Ratios left by ZoomAll keep the fitted proportion: xs 8 with xRatio_ 0.75 gives lround(6) = 6
  // divisions.
  S().XDivCount = std::max(1, xRatio_ > 0 ? static_cast<int32_t>(std::lround(xs * xRatio_)) : xs);
  S().YDivCount = std::max(1, yRatio_ > 0 ? static_cast<int32_t>(std::lround(ys * yRatio_)) : ys);
}

void TGraphModel::SetDivisionWidths(int32_t xWidth, int32_t yWidth) {
  XDivWidth = std::max(1, xWidth);
  YDivWidth = std::max(1, yWidth);
  // Zeroed ratios make Resize store the plain counts, W or H divided by the width.
  xRatio_ = yRatio_ = 0;
  Resize(W, H);
}

// Centre minus half the span: XPos 5 with 8 divisions of 1 gives 1. YT adds half the span to YPos
// instead.
Extended TGraphModel::XL() const { return S().XPos - static_cast<Extended>(XDivCount()) / 2 * S().XDiv; }

Extended TGraphModel::YT() const { return static_cast<Extended>(YDivCount()) / 2 * S().YDiv + S().YPos; }

std::optional<double> TGraphModel::ScreenX(Extended x, double limit) const {
  // XPos and XDiv are in log10 units on a logarithmic axis, so x is converted before mapping.
  if (LogX()) {
    if (!(x > 0)) return std::nullopt;
    x = std::log10(x);
  }
  const Extended span = XDivCount() * S().XDiv;
  if (span == 0) return std::nullopt;
  const double v = static_cast<double>((x - XL()) * W / span);
  if (std::isnan(v)) return std::nullopt;
  // Rounded to whole pixels, then clamped to plus or minus limit.
  return std::clamp(std::round(v), -limit, limit);
}

std::optional<double> TGraphModel::ScreenY(Extended y, double limit) const {
  if (ntl::IsUndefined(y)) return std::nullopt;
  const Extended span = YDivCount() * S().YDiv;
  if (span == 0) return std::nullopt;
  // Screen Y grows downwards, hence YT minus y.
  const double v = static_cast<double>((YT() - y) * H / span);
  if (std::isnan(v)) return std::nullopt;
  return std::clamp(std::round(v), -limit, limit);
}

std::pair<Extended, Extended> TGraphModel::ScreenToReal(double x, double y) const {
  Extended rx = XL() + static_cast<Extended>(x) * S().XDiv * XDivCount() / W;
  // Inverse of ScreenX: on a logarithmic axis the axis value is raised back to a power of 10.
  if (LogX()) rx = std::pow(10.0L, rx);
  const Extended ry = YT() - static_cast<Extended>(y) * S().YDiv * YDivCount() / H;
  return {rx, ry};
}

Extended TGraphModel::NormalizeDiv(Extended div, int kFrom) {
  // fabs on the next line makes a negative div give a positive result.
  if (div == 0 || !std::isfinite(div)) div = 1E-15L;
  // The factor 0.9 lets a value just above a step round down to it. For div 2.1 the target is
  // 1.89; k starts at -1, 0.1, 0.2 and 0.5 fall short, 1 falls short, and 2 is returned.
  const Extended target = 0.9L * std::fabs(div);
  // Start one decade below the target's own, never below kFrom.
  int k = kFrom;
  if (target > 0) k = std::max(kFrom, static_cast<int>(std::floor(std::log10(target))) - 1);
  for (; k < 4930; ++k) {
    const Extended p = std::pow(10.0L, static_cast<Extended>(k));
    for (int m : {1, 2, 5})
      if (m * p >= target) return m * p;
  }
  // Reached only when no candidate is found before the loop bound; div then comes back unchanged.
  return div;
}

void TGraphModel::NormalizeDivs() {
  // X divisions may round as small as 10^-30, Y divisions only as small as 10^-15.
  S().XDiv = NormalizeDiv(S().XDiv, -30);
  S().YDiv = NormalizeDiv(S().YDiv, -15);
}

void TGraphModel::ZoomAll(int32_t pointCount, const std::vector<const TSeries*>& series) {
  const int32_t xs = std::max(1, W / std::max(1, XDivWidth)), ys = std::max(1, H / std::max(1, YDivWidth));
  S().XDivCount = xs;
  S().YDivCount = ys;
  xRatio_ = yRatio_ = 0;
  // With 4 points or fewer, only the plain counts and the zeroed ratios change.
  if (pointCount <= 4) return;
  const Extended xs0 = Window->Start, xe = Window->Stop;
  Extended oldDiv;
  if (LogX() && xs0 > 0 && xe > 0) {
    // The X range fills 0.85 of the plain division count.
    S().XDiv = std::log10(xe / xs0) / xs / 0.85L;
    S().XPos = std::log10(xe * xs0) / 2;
  } else {
    S().XDiv = (xe - xs0) / xs / 0.85L;
    S().XPos = (xe + xs0) / 2;
  }
  oldDiv = S().XDiv;
  S().XDiv = NormalizeDiv(S().XDiv, -30);
  // Start 0, Stop 10, xs 8: XDiv is 10/8/0.85 ≈ 1.47, which normalizes to 2, and the count is
  // lround(1.47·8/2) = 6. That is 12 units around 5.
  S().XDivCount = std::max(1, static_cast<int32_t>(std::lround(static_cast<double>(oldDiv * xs / S().XDiv))));

  bool any = false;
  double hi = 0, lo = 0;
  for (const TSeries* s : series) {
    if (!s || s->ErrorCode != 0) continue;
    const size_t n = s->Size();
    // Takes indices 2 through n−2, further limited by pointCount: with n 10 that is 2..8.
    for (size_t i = 2; i + 2 <= n && i + 2 <= static_cast<size_t>(pointCount); ++i) {
      if (!s->Valid[i]) continue;
      const double y = s->Y[i];
      if (!any) hi = lo = y, any = true;
      hi = std::max(hi, y);
      lo = std::min(lo, y);
    }
  }
  // With no valid value, both bounds become 1.
  Extended max = any ? hi : 1, min = any ? lo : 1;
  max = max + 0.1L * std::fabs(max) + 1E-12L;
  min = min - 0.1L * std::fabs(min) - 1E-12L;
  // Each bound first moves out by 10% of its magnitude plus 1E-12, then by 20% of the resulting
  // range. For hi 10 and lo 0 that gives about −2.2..13.2; with ys 8 the division is 1.925,
  // normalized to 2, and the count is 8.
  const Extended d = 0.2L * (max - min);
  max += d;
  min -= d;
  S().YDiv = std::max((max - min) / ys, 1E-15L);
  S().YPos = (max + min) / 2;
  oldDiv = S().YDiv;
  S().YDiv = NormalizeDiv(S().YDiv, -15);
  S().YDivCount = std::max(1, static_cast<int32_t>(std::lround(static_cast<double>(oldDiv * ys / S().YDiv))));
  // Stored so a later Resize scales the counts in the same proportion.
  xRatio_ = static_cast<double>(*S().XDivCount) / xs;
  yRatio_ = static_cast<double>(*S().YDivCount) / ys;
}

TView TGraphModel::CurrentView() const { return {S().XPos, S().YPos, S().XDiv, S().YDiv}; }

// The order matters: normalizing before Record means the history holds the rounded view.
void TGraphModel::AfterViewCommand() {
  S().IsOldWindow = true;
  NormalizeDivs();
  Record();
}

void TGraphModel::ZoomIn(bool xAxis) {
  (xAxis ? S().XDiv : S().YDiv) /= 3;
  AfterViewCommand();
}

void TGraphModel::ZoomOut(bool xAxis) {
  (xAxis ? S().XDiv : S().YDiv) *= 1.8L;
  AfterViewCommand();
}

void TGraphModel::Pan(int dx, int dy) {
  // Division sizes are unchanged, so no normalizing is needed here.
  S().XPos += dx * 2.3L * S().XDiv;
  S().YPos += dy * 2.3L * S().YDiv;
  S().IsOldWindow = true;
  Record();
}

bool TGraphModel::ZoomWindow(double x1, double y1, double x2, double y2) {
  if (x1 == x2 || y1 == y2) return false;
  auto [X1, Y1] = ScreenToReal(x1, y1);
  auto [X2, Y2] = ScreenToReal(x2, y2);
  if (LogX()) {
    // The logarithmic branch takes logs of the corners, so XPos and XDiv stay in axis units. Both
    // division counts stay as they are.
    S().XPos = std::log10(X1 * X2) / 2;
    S().XDiv = std::fabs(std::log10(X1 / X2)) / XDivCount();
  } else {
    S().XPos = (X1 + X2) / 2;
    S().XDiv = std::fabs(X1 - X2) / XDivCount();
  }
  S().YPos = (Y1 + Y2) / 2;
  S().YDiv = std::fabs(Y1 - Y2) / YDivCount();
  AfterViewCommand();
  return true;
}

// Neither records nor sets IsOldWindow; Back has already dropped the view being left.
bool TGraphModel::ZoomPrevious() {
  std::optional<TView> v = History.Back();
  if (!v) return false;
  S().XPos = v->XPos, S().YPos = v->YPos, S().XDiv = v->XDiv, S().YDiv = v->YDiv;
  return true;
}

// ---- scales ----------------------------------------------------------------

int TGraphModel::LabelDigits(Extended a, Extended b) {
  // Compares only the two given values, usually the last two marks of a scale.
  for (int n = 2; n <= 7; ++n)
    if (ntl::FormatScaled(a, n) != ntl::FormatScaled(b, n)) return n + 1;
  return 8;
}

namespace {

// The multiples of div between lo and hi (in axis units), at most a few hundred.
std::vector<Extended> Multiples(Extended lo, Extended hi, Extended div) {
  std::vector<Extended> out;
  // A division that is zero, negative or NaN, or a bound that is not finite, yields no multiples.
  if (!(div > 0) || !std::isfinite(lo) || !std::isfinite(hi)) return out;
  const Extended first = std::ceil(lo / div);
  const Extended last = std::floor(hi / div);
  // The negated test also rejects a NaN difference.
  if (!(last - first < 1000)) return out;
  for (Extended k = first; k <= last; k += 1) out.push_back(k * div);
  return out;
}

std::string Trimmed(std::string s) {
  while (!s.empty() && s.front() == ' ') s.erase(s.begin());
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

std::vector<TScaleMark> TGraphModel::XScale() const {
  std::vector<TScaleMark> marks;
  // lo and hi are in axis units (log10 on a logarithmic axis); pixels are spaced linearly across
  // them.
  const Extended lo = XL(), hi = XL() + XDivCount() * S().XDiv;
  const std::vector<Extended> values = Multiples(lo, hi, S().XDiv);
  if (values.empty()) return marks;
  auto shown = [&](Extended v) { return LogX() ? std::pow(10.0L, v) : v; };
  const int digits = values.size() >= 2 ? LabelDigits(shown(values[values.size() - 2]), shown(values.back())) : 8;
  for (Extended v : values) {
    TScaleMark m;
    m.Value = shown(v);
    m.Pixel = static_cast<int32_t>(std::lround(static_cast<double>((v - lo) * W / (hi - lo))));
    // Only on a linear axis: at a logarithmic axis value of 0 the shown value is 1. The zero label
    // keeps its trailing space.
    if (!LogX() && std::fabs(v) < S().XDiv / 100)
      m.Label = "0 ";
    else
      m.Label = Trimmed(ntl::FormatScaled(m.Value, digits));
    marks.push_back(std::move(m));
  }
  return marks;
}

std::vector<TScaleMark> TGraphModel::YScale() const {
  std::vector<TScaleMark> marks;
  const Extended top = YT(), bottom = YT() - YDivCount() * S().YDiv;
  const std::vector<Extended> values = Multiples(bottom, top, S().YDiv);
  if (values.empty()) return marks;
  const int digits = values.size() >= 2 ? LabelDigits(values[values.size() - 2], values.back()) : 8;
  // Walked from the largest value down, so marks go from the top and their pixels ascend.
  for (auto it = values.rbegin(); it != values.rend(); ++it) {
    TScaleMark m;
    m.Value = *it;
    m.Pixel = static_cast<int32_t>(std::lround(static_cast<double>((top - *it) * H / (top - bottom))));
    m.Label = std::fabs(*it) < S().YDiv / 100 ? "0 " : Trimmed(ntl::FormatScaled(*it, digits));
    marks.push_back(std::move(m));
  }
  return marks;
}

// ---- curves ----------------------------------------------------------------

namespace {

// Builds polylines, collapsing the points of one pixel column into the
// column's entry, lowest, highest and exit point.
class TTracer {
 public:
  explicit TTracer(bool collapse) : collapse_(collapse) {}

  // Closes the current polyline; empty ones are never stored.
  void Break() {
    Flush();
    if (!current_.empty()) lines_.push_back(std::move(current_));
    current_.clear();
  }
  void Add(int32_t x, int32_t y) {
    if (!collapse_) {
      Append({x, y});
      return;
    }
    // A point in the open column only widens it.
    if (open_ && x == col_) {
      lo_ = std::min(lo_, y), hi_ = std::max(hi_, y), last_ = y;
      return;
    }
    Flush();
    open_ = true;
    col_ = x, first_ = lo_ = hi_ = last_ = y;
  }
  std::vector<TPolyline> Finish() {
    Break();
    return std::move(lines_);
  }

 private:
  void Append(TScreenPoint p) {
    // Consecutive duplicates are dropped, so a column whose points share one y gives a single
    // vertex.
    if (current_.empty() || !(current_.back() == p)) current_.push_back(p);
  }
  void Flush() {
    if (!open_) return;
    open_ = false;
    Append({col_, first_});
    // Column y values 5, 9, 1, 4 give the vertices 5, 1, 9, 4: low before high, whatever the
    // direction.
    if (lo_ != first_ && lo_ != last_) Append({col_, lo_});
    if (hi_ != first_ && hi_ != last_) Append({col_, hi_});
    Append({col_, last_});
  }

  bool collapse_;
  bool open_ = false;
  int32_t col_ = 0, first_ = 0, lo_ = 0, hi_ = 0, last_ = 0;
  TPolyline current_;
  std::vector<TPolyline> lines_;
};

}  // namespace

std::vector<TPolyline> TGraphModel::Trace(const TSeries& series) const { return TraceImpl(series, true); }

std::vector<TPolyline> TGraphModel::TracePlain(const TSeries& series) const { return TraceImpl(series, false); }

std::vector<TPolyline> TGraphModel::TraceImpl(const TSeries& series, bool collapse) const {
  TTracer tracer(collapse);
  const size_t n = series.Size();
  // A series of 2 points or fewer draws nothing.
  if (n <= 2) return {};
  const double xl = static_cast<double>(XL());
  const double xspan = static_cast<double>(XDivCount() * S().XDiv);
  const double yt = static_cast<double>(YT());
  const double yspan = static_cast<double>(YDivCount() * S().YDiv);
  if (!(xspan > 0) || !(yspan > 0)) return {};
  const double kx = W / xspan, ky = H / yspan;
  auto fx = [&](double x) { return (x - xl) * kx; };
  auto fy = [&](double y) { return (yt - y) * ky; };
  // Rounding without a library call: this runs once per stored point.
  auto px = [](double v) {
    // Clamps, then rounds half up. The cast truncates towards zero, so a negative non-integer is
    // corrected: −2.7 gives r −2.2, i −2, result −3; 2.5 gives 3.
    v = v < -kCurveLimit ? -kCurveLimit : (v > kCurveLimit ? kCurveLimit : v);
    const double r = v + 0.5;
    const int32_t i = static_cast<int32_t>(r);
    return i - (r < i ? 1 : 0);
  };
  // The first point at or after the left edge (X grows along a sweep), and the one before it.
  size_t i = static_cast<size_t>(std::lower_bound(series.X.begin(), series.X.end(), xl) - series.X.begin());
  // Stepping back one keeps the point left of the edge, so the segment entering the plot can be
  // cut at x 0.
  if (i > 0) --i;
  bool havePrev = false;
  double prevX = 0, prevY = 0;
  for (; i < n; ++i) {
    if (!series.Valid[i]) {
      tracer.Break();
      // Forgetting the previous point stops an edge cut from spanning a break.
      havePrev = false;
      continue;
    }
    const double x = fx(series.X[i]), y = fy(series.Y[i]);
    if (x < 0) {
      // Left of the plot: only its segment into the plot is drawn, cut at the edge.
      havePrev = true, prevX = x, prevY = y;
      continue;
    }
    if (havePrev && prevX < 0 && x > prevX) {
      const double t = (0 - prevX) / (x - prevX);
      // prevX −10, prevY 0 and x 10, y 20 give t 0.5 and an entry at y 10.
      tracer.Add(0, px(prevY + t * (y - prevY)));
    }
    if (x > W) {
      if (havePrev && prevX <= W && x > prevX) {
        const double t = (W - prevX) / (x - prevX);
        tracer.Add(W, px(prevY + t * (y - prevY)));
      }
      // The first point past the right edge ends tracing; later points are ignored.
      break;
    }
    tracer.Add(px(x), px(y));
    havePrev = true, prevX = x, prevY = y;
  }
  return tracer.Finish();
}

// ---- settings --------------------------------------------------------------

void TGraphModel::WriteData(project::TIniFile& ini, const std::string& section) const {
  Window->ToSettings().Save(ini, section);
}

void TGraphModel::ReadData(const project::TIniFile& ini, const std::string& section) {
  project::TGraphWindowSettings s;
  s.Load(ini, section);
  project::TPlotWindow w = project::TPlotWindow::FromSettings(s);
  // Only these fields are copied; any other member of *Window keeps its value.
  Window->Settings = w.Settings;
  Window->Kind = w.Kind;
  Window->Record = w.Record;
  Window->Start = w.Start;
  Window->Stop = w.Stop;
  Window->BiasStart = w.BiasStart;
  Window->TaskId = w.TaskId;
  Window->BufferId = w.BufferId;
  Window->LogXAxis = w.LogXAxis;
}

// ---- runs ------------------------------------------------------------------

std::vector<const TDataBuffer*> TaskRuns(const engine::TDataBufferList& buffers, int32_t taskId) {
  std::vector<const TDataBuffer*> runs;
  // Walks from the back, so later list entries come first. A DC buffer whose StartX equals StopX
  // is skipped.
  for (auto it = buffers.rbegin(); it != buffers.rend(); ++it)
    if ((*it)->TaskId == taskId && !((*it)->Kind == engine::kKindDC && (*it)->StartX == (*it)->StopX))
      runs.push_back(it->get());
  return runs;
}

const TDataBuffer* FindWindowBuffer(const engine::TDataBufferList& buffers, int32_t taskId,
                                    std::optional<int32_t> runIndex) {
  std::vector<const TDataBuffer*> runs = TaskRuns(buffers, taskId);
  if (runs.empty()) return nullptr;
  // The run index counts only when there are two runs or more and it is in range; otherwise the
  // first entry is used.
  if (runs.size() >= 2 && runIndex && *runIndex >= 0 && static_cast<size_t>(*runIndex) < runs.size())
    return runs[static_cast<size_t>(*runIndex)];
  return runs.front();
}

std::vector<std::string> RunListEntries(const std::vector<const TDataBuffer*>& runs) {
  std::vector<std::string> out;
  for (const TDataBuffer* b : runs) out.push_back(Trimmed(ntl::FormatScaled(b->Data.SecParameterValue[0], 8)));
  return out;
}

}  // namespace nodra::results
