#pragma once
// The schematic surface's own cursors: the normal editing cross, the arrow
// over an element, the wire, line and zoom cursors. Drawn once per process
// as 32 x 32 bitmaps (black with a white outline, so they show on any
// background colour) and shared by every schematic window.

#include <QCursor>

#include "schematic/graph_editor_core.h"

namespace nodra::app {

const QCursor& SchematicCursor(schematic::TCursorKind kind);

// Which of the five a cursor is (same picture and hot spot); false for any other cursor.
bool IsSchematicCursor(const QCursor& cursor, schematic::TCursorKind kind);

}  // namespace nodra::app
