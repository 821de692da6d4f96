#include "app/main/normal_geometry.h"

#include <QEvent>
#include <QMdiSubWindow>
#include <QVariant>

namespace nodra::app {

namespace {

constexpr const char* kNormalGeometry = "nodraNormalGeometry";

void RememberNormal(QMdiSubWindow& window) {
  if (!(window.windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)))
    window.setProperty(kNormalGeometry, window.geometry());
}

// Maximising changes the state before the geometry, restoring the other way
// round, so a move or resize seen in the normal state is the normal place.
class TNormalGeometryKeeper : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
      if (auto* w = qobject_cast<QMdiSubWindow*>(watched)) RememberNormal(*w);
    return false;
  }
};

}  // namespace

void TrackNormalGeometry(QMdiSubWindow& window) {
  RememberNormal(window);
  if (!window.findChild<TNormalGeometryKeeper*>(QString(), Qt::FindDirectChildrenOnly))
    window.installEventFilter(new TNormalGeometryKeeper(&window));
}

QRect NormalGeometry(const QMdiSubWindow& window) {
  const QVariant normal = window.property(kNormalGeometry);
  if ((window.windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)) && normal.isValid())
    return normal.toRect();
  return window.geometry();
}

}  // namespace nodra::app
