#include "app/schematic/schematic_cursors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <array>

namespace nodra::app {

namespace {

using schematic::TCursorKind;

constexpr int kSide = 32;

// The small cross the wire and line cursors point with, at (c, c).
void Cross(QPainterPath& path, int c, int arm) {
  path.moveTo(c, c - arm), path.lineTo(c, c + arm);
  path.moveTo(c - arm, c), path.lineTo(c + arm, c);
}

// Strokes the path in black over a white outline; filled adds the inside in black.
QPixmap Outlined(const QPainterPath& path, bool filled, qreal width = 1) {
  QPixmap pixmap(kSide, kSide);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.translate(0.5, 0.5);  // one-pixel lines land on pixel centres
  p.setPen(QPen(Qt::white, width + 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.setBrush(filled ? QBrush(Qt::white) : Qt::NoBrush);
  p.drawPath(path);
  p.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.setBrush(filled ? QBrush(Qt::black) : Qt::NoBrush);
  p.drawPath(path);
  return pixmap;
}

QCursor Make(TCursorKind kind) {
  QPainterPath path;
  switch (kind) {
    case TCursorKind::Normal: {
      // A cross with an open centre, so the point under it stays visible.
      path.moveTo(15, 3), path.lineTo(15, 12);
      path.moveTo(15, 18), path.lineTo(15, 27);
      path.moveTo(3, 15), path.lineTo(12, 15);
      path.moveTo(18, 15), path.lineTo(27, 15);
      return QCursor(Outlined(path, false), 15, 15);
    }
    case TCursorKind::Arrow: {
      path.moveTo(1, 1);
      path.lineTo(1, 16), path.lineTo(5, 12), path.lineTo(8, 19), path.lineTo(10, 18), path.lineTo(7, 11);
      path.lineTo(12, 11);
      path.closeSubpath();
      return QCursor(Outlined(path, true), 1, 1);
    }
    case TCursorKind::Wire: {
      // The cross, and a wire turning a corner between two junction dots.
      Cross(path, 7, 6);
      path.moveTo(14, 26), path.lineTo(26, 26), path.lineTo(26, 14);
      path.addEllipse(QRectF(12, 24, 4, 4));
      path.addEllipse(QRectF(24, 12, 4, 4));
      return QCursor(Outlined(path, false, 2), 7, 7);
    }
    case TCursorKind::Line: {
      // The cross, and a slanted line with square ends.
      Cross(path, 7, 6);
      path.moveTo(15, 27), path.lineTo(27, 15);
      path.addRect(QRectF(13, 25, 4, 4));
      path.addRect(QRectF(25, 13, 4, 4));
      return QCursor(Outlined(path, false), 7, 7);
    }
    case TCursorKind::Zoom: {
      // A magnifying glass; it points with the centre of its lens.
      path.addEllipse(QRectF(4, 4, 16, 16));
      path.moveTo(8, 12), path.lineTo(16, 12);
      path.moveTo(12, 8), path.lineTo(12, 16);
      path.moveTo(18, 18), path.lineTo(27, 27);
      return QCursor(Outlined(path, false, 2), 12, 12);
    }
  }
  return QCursor(Qt::ArrowCursor);
}

}  // namespace

const QCursor& SchematicCursor(TCursorKind kind) {
  // Made on first use: a pixmap needs the application object.
  static const std::array<QCursor, 5> cursors = {Make(TCursorKind::Normal), Make(TCursorKind::Arrow),
                                                 Make(TCursorKind::Wire), Make(TCursorKind::Line),
                                                 Make(TCursorKind::Zoom)};
  return cursors[static_cast<size_t>(kind)];
}

bool IsSchematicCursor(const QCursor& cursor, TCursorKind kind) {
  const QCursor& own = SchematicCursor(kind);
  if (cursor.shape() != Qt::BitmapCursor || cursor.hotSpot() != own.hotSpot()) return false;
  return cursor.pixmap().toImage() == own.pixmap().toImage();
}

}  // namespace nodra::app
