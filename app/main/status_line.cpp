#include "app/main/status_line.h"

#include <QLabel>
#include <QPainter>
#include <QStatusBar>

namespace nodra::app {

namespace {

// Panel 1: the activity text on silver with the progress as a white XOR bar
// over its left part, so the text stays readable under the bar.
class TActivityPanel : public QLabel {
 public:
  TActivityPanel(QWidget* parent, const int& progress) : QLabel(parent), progress_(progress) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(0xC0, 0xC0, 0xC0));
    p.setPen(Qt::black);
    p.drawText(rect().adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
    const int width = static_cast<int>(static_cast<long long>(rect().width()) * progress_ / 1000);
    if (width <= 0) return;
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.fillRect(QRect(0, 0, width, rect().height()), Qt::white);
  }

 private:
  const int& progress_;
};

}  // namespace

TStatusLine::TStatusLine(QStatusBar& bar)
    : bar_(bar), help_(new QLabel(&bar)), activity_(new TActivityPanel(&bar, progress_)), extra_(new QLabel(&bar)) {
  // Panel widths follow the window: 60 % for the hint, the rest minus a
  // fixed 80 pixels for the activity.
  bar_.addWidget(help_, 6);
  bar_.addWidget(activity_, 4);
  extra_->setFixedWidth(80);
  extra_->setAlignment(Qt::AlignCenter);
  bar_.addWidget(extra_, 0);
}

void TStatusLine::SetHelp(const QString& text) {
  help_->setText(text);
  help_->repaint();
}

void TStatusLine::SetActivity(const QString& text) {
  progress_ = 0;
  activity_->setText(text);
  activity_->repaint();
}

void TStatusLine::Clear() { SetActivity(QStringLiteral(" ")); }

void TStatusLine::SetProgress(const QString& text, int value) {
  const int clamped = value < 0 ? 0 : value > 1000 ? 1000 : value;
  if (clamped != progress_) {
    progress_ = clamped;
    activity_->update();
  }
  extra_->setText(text);
  extra_->repaint();
}

QString TStatusLine::ProgressText() const { return extra_->text(); }

QString TStatusLine::Help() const { return help_->text(); }
QString TStatusLine::Activity() const { return activity_->text(); }

}  // namespace nodra::app
