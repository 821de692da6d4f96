/*
 * Implements a schematic MDI child window: a TSchematicView above a bar of pan, zoom, zoom-window,
 * previous-view and redraw buttons. A right-click menu sends editing commands to the view's edit
 * session. Geometry and view divisions and position are written to, and read from, a key/value
 * record whose keys match case-insensitively, and unknown keys are kept. Closing first asks
 * CloseQuery, then emits Closed; because of WA_DeleteOnClose, an accepted close deletes the
 * window.
 */
#include "app/schematic/mdi_child_schematic.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/main/normal_geometry.h"
#include "app/schematic/schematic_messages.h"
#include "app/schematic/schematic_view.h"
#include "engine/simulation_data.h"
#include "ntl/messages.h"
#include "ntl/same_text.h"

namespace nodra::app {

namespace {

QString M(int id) { return QString::fromStdString(Msg(id)); }

// The view keys of a window section, in the order they are written.
constexpr const char* kViewKeys[] = {"XDiv", "YDiv", "XPos", "YPos", "BkColor"};

// Linear search, case-insensitive through SameText; returns the first matching value, or nullptr
// when the key is absent.
std::string* FindKey(project::TSchematicWindowSettings& record, const std::string& key) {
  for (auto& [k, v] : record.Keys)
    if (ntl::SameText(k, key)) return &v;
  return nullptr;
}

const std::string* FindKey(const project::TSchematicWindowSettings& record, const std::string& key) {
  // Reuses the mutable overload, which only reads the record.
  return FindKey(const_cast<project::TSchematicWindowSettings&>(record), key);
}

// Replaces the value under whichever spelling of the key is already stored, otherwise appends.
// Other keys keep their order and values.
void Put(project::TSchematicWindowSettings& record, const std::string& key, const std::string& value) {
  if (std::string* v = FindKey(record, key))
    *v = value;
  else
    record.Keys.emplace_back(key, value);
}

}  // namespace

TMDIChildSchematic::TMDIChildSchematic(const TSchematicSettings& settings, QWidget* parent)
    : QMdiSubWindow(parent), settings_(settings), view_(new TSchematicView(settings)) {
  // The window deletes itself after an accepted close, so holders of a pointer must drop it on
  // Closed.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* body = new QWidget(this);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(view_, 1);
  auto* bar = new QWidget(body);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(2, 2, 2, 2);
  row->setSpacing(1);
  TSchematicView* v = view_;
  // Each toolbar button is connected straight to a view slot; v is just a shorter alias of view_.
  connect(AddButton(bar, QStringLiteral("\u2190"), QString()), &QToolButton::clicked, v, &TSchematicView::PanLeft);
  connect(AddButton(bar, QStringLiteral("\u2191"), QString()), &QToolButton::clicked, v, &TSchematicView::PanUp);
  connect(AddButton(bar, QStringLiteral("\u2193"), QString()), &QToolButton::clicked, v, &TSchematicView::PanDown);
  connect(AddButton(bar, QStringLiteral("\u2192"), QString()), &QToolButton::clicked, v, &TSchematicView::PanRight);
  connect(AddButton(bar, QStringLiteral("+"), QString()), &QToolButton::clicked, v, &TSchematicView::ZoomIn);
  connect(AddButton(bar, QStringLiteral("\u2212"), QString()), &QToolButton::clicked, v, &TSchematicView::ZoomOut);
  connect(AddButton(bar, QStringLiteral("[ ]"), M(kMsgZoomFitHint)), &QToolButton::clicked, v,
          &TSchematicView::ZoomToFit);
  QToolButton* zoomWindow = AddButton(bar, QStringLiteral("[+]"), M(kMsgZoomWindowHint));
  zoomWindow->setCheckable(true);
  connect(zoomWindow, &QToolButton::toggled, v, &TSchematicView::ArmZoomWindow);
  // When the view finishes a zoom window, the armed button is released. Unchecking emits
  // toggled(false), which reaches ArmZoomWindow as well.
  connect(v, &TSchematicView::ZoomWindowDone, zoomWindow, [zoomWindow] { zoomWindow->setChecked(false); });
  connect(AddButton(bar, QStringLiteral("\u21b6"), M(kMsgPreviousViewHint)), &QToolButton::clicked, v,
          &TSchematicView::PreviousView);
  connect(AddButton(bar, QStringLiteral("\u21bb"), M(kMsgRedrawHint)), &QToolButton::clicked, v,
          &TSchematicView::ClearAndRedraw);
  row->addStretch(1);
  column->addWidget(bar, 0);
  setWidget(body);
  // Only a starting size; ReadSettings later sets the stored geometry.
  resize(460, 300);
  BuildContextMenu();
}

void TMDIChildSchematic::BuildContextMenu() {
  contextMenu_ = new QMenu(this);
  QAction* wire = contextMenu_->addAction(M(kMsgDrawWire));
  wire->setShortcut(QKeySequence(Qt::Key_Shift));
  contextMenu_->addSeparator();
  QAction* rotate = contextMenu_->addAction(M(kMsgRotate));
  rotate->setShortcut(QKeySequence(QStringLiteral("Ctrl+R")));
  QAction* flip = contextMenu_->addAction(M(kMsgFlip));
  flip->setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));
  QAction* remove = contextMenu_->addAction(M(kMsgDelete));
  remove->setShortcut(QKeySequence(Qt::Key_Delete));
  // The items follow the editing state each time the menu opens; a view
  // without a session only looks.
  connect(contextMenu_, &QMenu::aboutToShow, this, [this, wire, rotate, flip, remove] {
    // Without a session every editing item is disabled. Delete needs both a non-busy session and a
    // transformable selection.
    schematic::TEditSession* s = view_->Session();
    wire->setEnabled(s && !s->IsBusy());
    rotate->setEnabled(s && s->CanTransform());
    flip->setEnabled(s && s->CanTransform());
    remove->setEnabled(s && !s->IsBusy() && s->CanTransform());
  });
  connect(wire, &QAction::triggered, this, [this] {
    // The session is fetched again at trigger time, since it may be gone by then.
    if (auto* s = view_->Session()) s->StartDrawWire();
  });
  connect(rotate, &QAction::triggered, this, [this] {
    if (auto* s = view_->Session()) s->Rotate();
  });
  connect(flip, &QAction::triggered, this, [this] {
    if (auto* s = view_->Session()) s->Flip();
  });
  connect(remove, &QAction::triggered, this, [this] {
    if (auto* s = view_->Session()) s->DeleteSelection();
  });
  contextMenu_->addSeparator();
  connect(contextMenu_->addAction(M(kMsgNewWindow)), &QAction::triggered, this,
          &TMDIChildSchematic::NewWindowRequested);
  view_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(view_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) {
            // The menu opens only when the view's RightButton() is true; other requests are
            // ignored.
            if (view_->RightButton()) contextMenu_->popup(view_->mapToGlobal(at));
          });
}

QToolButton* TMDIChildSchematic::AddButton(QWidget* bar, const QString& text, const QString& hint) {
  auto* button = new QToolButton(bar);
  button->setAutoRaise(true);
  button->setText(text);
  button->setToolTip(hint);
  button->setFocusPolicy(Qt::NoFocus);
  // The bar must already have its layout, which the constructor gives it through QHBoxLayout(bar).
  // NoFocus keeps keyboard focus on the view when a button is clicked.
  bar->layout()->addWidget(button);
  return button;
}

void TMDIChildSchematic::SetDrawing(schematic::TDrawing* drawing) { view_->SetDrawing(drawing); }

QString TMDIChildSchematic::Caption(const QString& projectFile, int number) {
  // Example: "C:/p/amp.ntl" with number 2 gives "amp.ntl (2)".
  return QFileInfo(projectFile).fileName() + QStringLiteral(" (%1)").arg(number);
}

void TMDIChildSchematic::SetCaption(const QString& projectFile, int number) {
  setWindowTitle(Caption(projectFile, number));
}

TViewState TMDIChildSchematic::ViewOf(const project::TSchematicWindowSettings& record) {
  TViewState view;
  // A missing key, or text ParseIniDouble rejects, leaves that field at its TViewState default.
  // BkColor is written but never read here.
  const auto read = [&record](const char* key, Extended& target) {
    if (const std::string* text = FindKey(record, key))
      if (auto value = engine::ParseIniDouble(*text)) target = *value;
  };
  read("XDiv", view.XDiv);
  read("YDiv", view.YDiv);
  read("XPos", view.XPos);
  read("YPos", view.YPos);
  return view;
}

void TMDIChildSchematic::ReadSettings(const project::TSchematicWindowSettings& record) {
  const project::TRect& r = record.Coord;
  // Tiny stored sizes are raised to a minimum, e.g. width 0 and height 40 become 120 by 60.
  setGeometry(r.Left, r.Top, std::max(r.Width, 120), std::max(r.Height, 60));
  view_->SetInitialView(ViewOf(record));
}

void TMDIChildSchematic::WriteSettings(project::TSchematicWindowSettings& record) {
  // A maximised window stores its normal place, and stays maximised.
  const QRect g = NormalGeometry(*this);
  record.Coord = project::TRect{g.x(), g.y(), g.width(), g.height()};
  const TViewState& v = view_->View();
  // Written in kViewKeys order. Values come from the view's current state, not from what was read.
  Put(record, kViewKeys[0], engine::FormatIniDouble(v.XDiv));
  Put(record, kViewKeys[1], engine::FormatIniDouble(v.YDiv));
  Put(record, kViewKeys[2], engine::FormatIniDouble(v.XPos));
  Put(record, kViewKeys[3], engine::FormatIniDouble(v.YPos));
  // The background colour comes from the program settings, not from the view.
  Put(record, kViewKeys[4], std::to_string(settings_.Switches.BackgroundColor));
}

void TMDIChildSchematic::closeEvent(QCloseEvent* event) {
  // An unset CloseQuery lets the window close. A false answer ignores the event, and Closed is not
  // emitted.
  if (CloseQuery && !CloseQuery(*this)) {
    event->ignore();
    return;
  }
  // Emitted before the base handler, while the window is still whole.
  emit Closed(this);
  QMdiSubWindow::closeEvent(event);
}

}  // namespace nodra::app
