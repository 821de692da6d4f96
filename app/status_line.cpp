/*
 * Splits a status bar into three panels: a hint, an activity text and a fixed-width, centred
 * progress text. Each setter repaints its label at once, so the text shows even while the event
 * loop is busy.
 */
#include "app/status_line.h"

#include <QLabel>
#include <QStatusBar>

namespace nodra::app {

TStatusLine::TStatusLine(QStatusBar& bar)
    : bar_(bar), help_(new QLabel(&bar)), activity_(new QLabel(&bar)), extra_(new QLabel(&bar)) {
  // Panel widths follow the window: 60 % for the hint, the rest minus a
  // fixed 80 pixels for the activity.
  bar_.addWidget(help_, 6);
  bar_.addWidget(activity_, 4);
  // Only this panel is fixed at 80 pixels; the other two share what is left in the ratio 6 to 4
  // given as stretch factors.
  extra_->setFixedWidth(80);
  extra_->setAlignment(Qt::AlignCenter);
  bar_.addWidget(extra_, 0);
}

void TStatusLine::SetHelp(const QString& text) {
  help_->setText(text);
  help_->repaint();
}

void TStatusLine::SetActivity(const QString& text) {
  // A new activity resets the stored progress to 0 but leaves the progress text as it is.
  progress_ = 0;
  activity_->setText(text);
  activity_->repaint();
}

// Clear goes through SetActivity, so it also resets the progress to 0.
void TStatusLine::Clear() { SetActivity(QStringLiteral(" ")); }

void TStatusLine::SetProgress(const QString& text, int value) {
  // Clamps the value to 0..1000: -5 becomes 0 and 1200 becomes 1000.
  progress_ = value < 0 ? 0 : value > 1000 ? 1000 : value;
  extra_->setText(text);
  extra_->repaint();
}

QString TStatusLine::ProgressText() const { return extra_->text(); }

QString TStatusLine::Help() const { return help_->text(); }
QString TStatusLine::Activity() const { return activity_->text(); }

}  // namespace nodra::app
