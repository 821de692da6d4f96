/*
 * Drives the status-bar progress and the plot refreshes from a 100 ms timer. Each Round pulls a
 * snapshot from ProgressSource, rewrites the status text only when the progress rounded to tenths
 * of a percent has changed, then hands the snapshot to RefreshPlots with the long-round flag.
 */
#include "app/main/display_refresh.h"

#include <cmath>

#include "app/main/status_line.h"

namespace nodra::app {

TDisplayRefresh::TDisplayRefresh(TStatusLine& status, QObject* parent) : QObject(parent), status_(status) {
  timer_.setInterval(kIntervalMs);
  connect(&timer_, &QTimer::timeout, this, &TDisplayRefresh::Round);
}

void TDisplayRefresh::Start() { timer_.start(); }

void TDisplayRefresh::Stop() { timer_.stop(); }

QString TDisplayRefresh::ProgressText(Extended percent) {
  // A non-finite percentage shows as 0.000.
  if (!std::isfinite(static_cast<double>(percent))) percent = 0;
  return QString::number(static_cast<double>(percent), 'f', 3) + QStringLiteral(" % ");
}

void TDisplayRefresh::Round() {
  // The counter wraps at 30, so the long round is the one that reaches it.
  const bool longTick = ticks_ >= kLongTick;
  std::optional<engine::TSimProgress> progress;
  if (ProgressSource) progress = ProgressSource();
  if (progress && progress->HasTask) {
    // Compared in tenths of a percent: 12.34 % gives 123.4, rounded to 123, so equal rounded
    // values leave the status bar alone.
    const Extended scaled = progress->Percent * 10;
    const int shown = std::isfinite(static_cast<double>(scaled)) ? static_cast<int>(std::lround(scaled)) : 0;
    if (shown != lastShown_) {
      status_.SetProgress(ProgressText(progress->Percent), shown);
      lastShown_ = shown;
    }
  }
  // Plots refresh whenever there is a snapshot, also when no task is running.
  if (progress && RefreshPlots) RefreshPlots(*progress, longTick);
  // The round that finds the counter at kLongTick is the long one and restarts the count at 0.
  ticks_ = longTick ? 0 : ticks_ + 1;
}

}  // namespace nodra::app
