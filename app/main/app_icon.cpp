#include "app/main/app_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>

namespace nodra::app {

namespace {

// Drawn on a 64 x 64 grid: a dark rounded square, a sine wave across it and
// a resistor's zigzag under it, both ending in node dots.
QPixmap Paint(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 64.0, size / 64.0);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x1b, 0x2a, 0x49));
  p.drawRoundedRect(QRectF(2, 2, 60, 60), 10, 10);

  QPainterPath wave;
  wave.moveTo(10, 26);
  for (int i = 1; i <= 44; ++i) wave.lineTo(10 + i, 26 - 12 * std::sin(i * 2 * M_PI / 44));
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(0xff, 0xd2, 0x3f), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(wave);

  QPainterPath zigzag;
  zigzag.moveTo(10, 48);
  zigzag.lineTo(20, 48);
  const double xs[] = {23, 29, 35, 41, 44};
  const double ys[] = {42, 54, 42, 54, 48};
  for (int i = 0; i < 5; ++i) zigzag.lineTo(xs[i], ys[i]);
  zigzag.lineTo(54, 48);
  p.setPen(QPen(QColor(0x7f, 0xe0, 0xff), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(zigzag);

  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  for (QPointF c : {QPointF(10, 48), QPointF(54, 48)}) p.drawEllipse(c, 3.5, 3.5);
  return pixmap;
}

}  // namespace

QIcon NodraIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(Paint(size));
  return icon;
}

}  // namespace nodra::app
