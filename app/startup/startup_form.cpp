/*
 * Builds the frameless, always-on-top start-up window: a painted banner, then a bold title, a
 * sunken rule, the version and a wrapped information line, all taken from the message texts. The
 * window is centred on the primary screen's available area. The constructor does all the work and
 * leaves the three labels public for callers.
 */
#include "app/startup/startup_form.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include "app/main/app_icon.h"
#include "app/main/language_module.h"
#include "app/startup/startup_messages.h"

namespace nodra::app {

namespace {

// Paints a left-to-right gradient, then the 56-pixel icon at x 12, vertically centred, then the
// program name in bold at half the banner height. For 420 by 80 the icon sits at y 12, and the
// 40-pixel text fills the band from x 80 to 410.
QPixmap Banner(int width, int height) {
  QPixmap banner(width, height);
  QPainter p(&banner);
  QLinearGradient g(0, 0, width, 0);
  g.setColorAt(0, QColor(0x1b, 0x2a, 0x49));
  g.setColorAt(1, QColor(0x2f, 0x5d, 0x8a));
  // The gradient covers the whole pixmap, so its uninitialised contents never show.
  p.fillRect(banner.rect(), g);
  p.drawPixmap(12, (height - 56) / 2, NodraIcon().pixmap(56, 56));
  QFont font = p.font();
  font.setPixelSize(height / 2);
  font.setBold(true);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(QRect(80, 0, width - 90, height), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Nodra"));
  return banner;
}

}  // namespace

TStartupForm::TStartupForm(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  auto* frame = new QFrame(this);
  frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
  frame->setLineWidth(2);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(frame);
  auto* layout = new QVBoxLayout(frame);
  auto* banner = new QLabel();
  banner->setPixmap(Banner(420, 80));
  layout->addWidget(banner);
  lblTitle = new QLabel(AppText(kMsgStartupTitleLine));
  QFont bold = lblTitle->font();
  bold.setBold(true);
  lblTitle->setFont(bold);
  lblTitle->setAlignment(Qt::AlignCenter);
  layout->addWidget(lblTitle);
  auto* line = new QFrame();
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  layout->addWidget(line);
  lblVersion = new QLabel(AppText(kMsgStartupVersion));
  lblVersion->setAlignment(Qt::AlignCenter);
  layout->addWidget(lblVersion);
  lblInfo = new QLabel(AppText(kMsgStartupInfo));
  lblInfo->setAlignment(Qt::AlignCenter);
  lblInfo->setWordWrap(true);
  layout->addWidget(lblInfo);
  // adjustSize runs before centring so that rect() already has the final size.
  adjustSize();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    // The area's centre minus the window's own centre is the top-left corner that centres it. With
    // no primary screen, the window stays where Qt places it.
    move(area.center() - rect().center());
  }
}

}  // namespace nodra::app
