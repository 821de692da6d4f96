#pragma once
// The program's icon, painted in code (the same picture as
// resources/nodra.svg, which the desktop entry uses), so that it needs no
// image plug-in.

#include <QIcon>

namespace nodra::app {

QIcon NodraIcon();

}  // namespace nodra::app
