#pragma once
// A child window's normal rectangle, kept while the window is maximised or
// minimised, so that its place can be stored without taking it out of that
// state.

#include <QRect>

class QMdiSubWindow;

namespace nodra::app {

// Starts keeping window's normal rectangle (from now on, as it moves).
void TrackNormalGeometry(QMdiSubWindow& window);
// The rectangle the window has when it is neither maximised nor minimised.
QRect NormalGeometry(const QMdiSubWindow& window);

}  // namespace nodra::app
