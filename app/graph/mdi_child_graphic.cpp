/*
 * A graph window: a paint box showing an off-screen image of the plot and legend, a row of view
 * buttons with a run chooser, and a context menu for the formulas. Redraw is the main path.
 * Collect holds the run, evaluates each formula on each run of the window's task through a cache,
 * and keeps the results in plotted_. FitView then fits the model to the chosen run unless the user
 * keeps the view. Compose paints the image through PaintGraph. Mouse events from the paint box
 * drive legend selection and the zoom rectangle, and formula edits report through FormulasChanged
 * before a full redraw.
 */
#include "app/graph/mdi_child_graphic.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "app/graph/graph_messages.h"
#include "app/graph/watch_dialogs.h"
#include "ntl/scaled.h"
#include "project/desktop.h"

namespace nodra::app {

// The plot area: shows the window's image and the zoom rectangle, and hands
// mouse events to the window.
class TGraphPaintBox : public QWidget {
 public:
  explicit TGraphPaintBox(TMDIChildGraphic& owner) : QWidget(&owner), owner_(owner) {
    setMinimumSize(120, 60);
    // Tracking gives move events with no button held, so the rectangle follows the pointer between
    // two separate clicks.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setToolTip(GMsg(kMsgGraphHint));
  }
  // The zoom rectangle in paint box coordinates; empty when none is shown.
  std::optional<QRect> Band;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawImage(0, 0, owner_.Image());
    if (Band) {
      // Difference composition with a white pen inverts what lies under the frame, so it shows on
      // light and dark backgrounds alike.
      p.setCompositionMode(QPainter::CompositionMode_Difference);
      p.setPen(QPen(Qt::white, 1, Qt::DotLine));
      p.drawRect(*Band);
    }
  }
  void resizeEvent(QResizeEvent*) override { owner_.PlotResized(); }
  void mousePressEvent(QMouseEvent* e) override { owner_.PlotMousePress(e); }
  void mouseMoveEvent(QMouseEvent* e) override { owner_.PlotMouseMove(e); }
  void mouseReleaseEvent(QMouseEvent* e) override { owner_.PlotMouseRelease(e); }
  void mouseDoubleClickEvent(QMouseEvent* e) override { owner_.PlotDoubleClick(e); }

 private:
  TMDIChildGraphic& owner_;
};

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

bool BufferComplete(const engine::TDataBuffer& b) {
  // A stopped buffer counts as complete. A Fourier buffer compares two of its data fields.
  if (b.Stopped) return true;
  if (b.Kind == engine::kKindFourier) return b.Data.Int(3) >= b.Data.Int(4);
  // A DC task whose start equals its stop yields one point, so any point completes it; others are
  // complete once the last x has reached the stop value.
  if (b.Kind == engine::kKindDC && b.StartX == b.StopX) return b.Count() > 0;
  return b.Count() > 0 && b.LastX() >= b.StopX;
}

}  // namespace

TMDIChildGraphic::TMDIChildGraphic(project::TDesktop& desktop, project::TPlotWindow& window, TAddWatchDialog& editor,
                                   QWidget* parent)
    : QMdiSubWindow(parent), desktop_(desktop), window_(&window), editor_(editor), model_(window) {
  // Closing does not delete the window; TGraphWindows deletes it after Closed reports the close.
  setAttribute(Qt::WA_DeleteOnClose, false);
  auto* body = new QWidget(this);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  box_ = new TGraphPaintBox(*this);
  box_->setObjectName(QStringLiteral("PaintBox"));
  // The paint box takes all spare height and the button panel sits below it.
  column->addWidget(box_, 1);
  auto* panel = new QWidget(body);
  BuildPanel(panel);
  column->addWidget(panel);
  setWidget(body);
  BuildPopup();
  // Runs a dialog modally; it can be replaced.
  Exec = [](QDialog& d) { return d.exec() == QDialog::Accepted; };
  project::TGraphWindowSettings& s = window.Settings;
  // A window without formulas starts from the project's list of its kind.
  if (s.VarNames.empty()) {
    s.VarNames = AcKind() ? desktop.Run.ACDefaultVarList : desktop.Run.DCDefaultVarList;
    s.VarLabels = s.VarNames;
  }
  // Labels are made as long as the formula list and empty ones take the formula text, so the
  // legend has one label per formula.
  s.VarLabels.resize(s.VarNames.size());
  for (size_t i = 0; i < s.VarNames.size(); ++i)
    if (s.VarLabels[i].empty()) s.VarLabels[i] = s.VarNames[i];
  const project::TRect& r = s.Coord;
  // The stored rectangle is grown to at least 200 by 150.
  setGeometry(r.Left, r.Top, std::max(r.Width, 200), std::max(r.Height, 150));
  model_.Record();
}

TMDIChildGraphic::~TMDIChildGraphic() = default;

bool TMDIChildGraphic::AcKind() const {
  const int32_t k = window_->Kind;
  return k == engine::kKindFrequency || k == engine::kKindAcParametric || k == engine::kKindFourier;
}

const engine::TWatchList* TMDIChildGraphic::Watches() const {
  engine::TCircuit* c = desktop_.Run.Circuit.get();
  if (!c) return nullptr;
  return AcKind() ? &c->ACWatches : &c->DCWatches;
}

void TMDIChildGraphic::BuildPanel(QWidget* panel) {
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(2, 2, 2, 2);
  row->setSpacing(2);
  struct TButton {
    QStyle::StandardPixmap Icon;
    const char* Text;
    int Hint;
    std::function<void()> Act;
  };
  // SP_CustomBase marks a button with text instead of an icon. Hints follow kMsgPanLeft in table
  // order. Pan steps are (dx, dy), with positive dy upwards.
  const TButton buttons[] = {
      {QStyle::SP_ArrowLeft, "", kMsgPanLeft, [this] { model_.Pan(-1, 0), Compose(); }},
      {QStyle::SP_ArrowUp, "", kMsgPanLeft + 1, [this] { model_.Pan(0, 1), Compose(); }},
      {QStyle::SP_ArrowDown, "", kMsgPanLeft + 2, [this] { model_.Pan(0, -1), Compose(); }},
      {QStyle::SP_ArrowRight, "", kMsgPanLeft + 3, [this] { model_.Pan(1, 0), Compose(); }},
      {QStyle::SP_CustomBase, "Y+", kMsgPanLeft + 4, [this] { model_.ZoomIn(false), Compose(); }},
      {QStyle::SP_CustomBase, "X+", kMsgPanLeft + 5, [this] { model_.ZoomIn(true), Compose(); }},
      {QStyle::SP_CustomBase, "Y-", kMsgPanLeft + 6, [this] { model_.ZoomOut(false), Compose(); }},
      {QStyle::SP_CustomBase, "X-", kMsgPanLeft + 7, [this] { model_.ZoomOut(true), Compose(); }},
      {QStyle::SP_CustomBase, "[ ]", kMsgZoomAll, [this] {
         ZoomAll();
         // The fit button toggles whether the view is the user's own.
         window_->Settings.IsOldWindow = !window_->Settings.IsOldWindow;
       }},
      {QStyle::SP_CustomBase, "[+]", kMsgZoomWindow, nullptr},
      {QStyle::SP_CustomBase, "<<", kMsgZoomPrevious, [this] { ZoomPrevious(); }},
  };
  for (const TButton& b : buttons) {
    auto* button = new QPushButton(panel);
    if (b.Icon != QStyle::SP_CustomBase)
      button->setIcon(style()->standardIcon(b.Icon));
    else
      button->setText(QString::fromLatin1(b.Text));
    button->setToolTip(GMsg(b.Hint));
    button->setFixedHeight(22);
    button->setMaximumWidth(32);
    button->setFocusPolicy(Qt::NoFocus);
    // The zoom-window button has no action: it is checkable and its state switches the mode,
    // dropping any half-set corner.
    if (b.Hint == kMsgZoomWindow) {
      button->setCheckable(true);
      zoomWindowButton_ = button;
      connect(button, &QPushButton::toggled, this, [this](bool on) { zoomWindow_ = on, corner_.reset(); });
    } else {
      auto act = b.Act;
      // The view buttons act when pressed, not when released.
      connect(button, &QPushButton::pressed, this, [this, act] {
        // Any other button first leaves zoom-window mode, so a pending corner is not applied to
        // the changed view.
        ZoomWindowMode(false);
        act();
      });
    }
    row->addWidget(button);
  }
  secParameter_ = new QLabel(panel);
  runs_ = new QComboBox(panel);
  runs_->setMinimumWidth(80);
  // Both stay hidden until PrepareRunList finds repeated runs.
  secParameter_->hide();
  runs_->hide();
  row->addSpacing(6);
  row->addWidget(secParameter_);
  row->addWidget(runs_);
  row->addStretch();
  // Choosing a run redraws so its curves are painted last and the view can be fitted to it.
  connect(runs_, &QComboBox::activated, this, [this] { Redraw(); });
}

void TMDIChildGraphic::BuildPopup() {
  popup_ = new QMenu(this);
  auto add = [this](int message, const char* key, std::function<void()> act) {
    QAction* a = popup_->addAction(GMsg(message));
    if (*key) a->setShortcut(QKeySequence(QString::fromLatin1(key)));
    // Shown in the menu only: the keys are handled by the window and the main menu.
    a->setShortcutContext(Qt::WidgetShortcut);
    if (act)
      connect(a, &QAction::triggered, this, act);
    else
      a->setEnabled(false);  // printing, export and the clipboard come with the plot tools
    actions_.emplace_back(message, a);
  };
  add(kMsgAddFormula, "Ins", [this] { AddFormula(); });
  add(kMsgDeleteFormula, "Del", [this] { DeleteFormula(); });
  popup_->addSeparator();
  add(kMsgRedoAnalysis, "Ctrl+F9", [this] {
    if (RepeatRequested) RepeatRequested();
  });
  add(kMsgExtendAnalysis, "", [this] {
    if (ExtendRequested) ExtendRequested();
  });
  popup_->addSeparator();
  add(kMsgPrintGraph, "", nullptr);
  add(kMsgExportGraph, "", nullptr);
  add(kMsgCopyGraph, "Ctrl+C", nullptr);
  connect(popup_, &QMenu::aboutToShow, this, [this] {
    // Delete is enabled only with a formula selected, checked each time the menu opens.
    PopupAction(kMsgDeleteFormula)->setEnabled(window_->Settings.SelectedGraph >= 0);
  });
}

// Returns null for a message that was never added.
QAction* TMDIChildGraphic::PopupAction(int message) const {
  for (const auto& [m, a] : actions_)
    if (m == message) return a;
  return nullptr;
}

void TMDIChildGraphic::PrepareRunList(const std::vector<const engine::TDataBuffer*>& runs) {
  // Example: a record with a secondary parameter and three runs shows three entries. A fourth run
  // rebuilds the list and resets the choice to the first. An unchanged count keeps the user's
  // choice across progress redraws. runCount_ is zero while hidden, so a later repeat rebuilds.
  const bool repeated = !window_->Record.SecParameter.empty() && runs.size() >= 2;
  secParameter_->setVisible(repeated);
  runs_->setVisible(repeated);
  if (!repeated) {
    runCount_ = 0;
    return;
  }
  if (runs.size() == runCount_) return;
  runCount_ = runs.size();
  runs_->clear();
  for (const std::string& entry : results::RunListEntries(runs)) runs_->addItem(Q(entry));
  runs_->setCurrentIndex(0);
  secParameter_->setText(Q(window_->Record.SecParameter).trimmed() + QStringLiteral(": "));
}

void TMDIChildGraphic::Collect(bool full) {
  // A full pass empties the cache so every formula is evaluated anew; otherwise cached series are
  // reused.
  if (full) cache_.Clear();
  plotted_.clear();
  project::TGraphWindowSettings& s = window_->Settings;
  if (s.VarLabels.size() < s.VarNames.size()) s.VarLabels.resize(s.VarNames.size());
  for (size_t i = 0; i < s.VarNames.size(); ++i)
    if (s.VarLabels[i].empty()) s.VarLabels[i] = s.VarNames[i];
  failed_.assign(s.VarNames.size(), false);
  // Reset before the early returns, so a window without circuit, buffers or watches shows nothing
  // and counts as incomplete.
  pointsDrawn_ = 0;
  allComplete_ = false;
  engine::TCircuit* c = desktop_.Run.Circuit.get();
  const engine::TWatchList* watches = Watches();
  if (!c || !c->Buffers || !watches) return;
  // The worker must not append while the buffers are read.
  if (!desktop_.Run.Hold()) {
    desktop_.Run.Wake();
    return;
  }
  const std::vector<const engine::TDataBuffer*> runs = results::TaskRuns(*c->Buffers, window_->TaskId);
  PrepareRunList(runs);
  const int chosen = runs_->isVisible() ? std::max(0, runs_->currentIndex()) : 0;
  // The chosen run goes last so its curves are painted over the others. Example: three runs with
  // run 1 chosen give the order 0, 2, 1.
  std::vector<int> order;
  for (int i = 0; i < static_cast<int>(runs.size()); ++i)
    if (i != chosen) order.push_back(i);
  // Guards an empty run list, where the chosen index 0 has no run.
  if (chosen < static_cast<int>(runs.size())) order.push_back(chosen);
  // Starts true only when runs exist, then is ANDed over every run.
  allComplete_ = !runs.empty();
  std::string firstError;
  const int selected = s.SelectedGraph;
  for (int r : order) {
    const engine::TDataBuffer& b = *runs[static_cast<size_t>(r)];
    pointsDrawn_ += b.Count();
    allComplete_ = allComplete_ && BufferComplete(b);
    std::vector<size_t> formulas;
    for (size_t f = 0; f < s.VarNames.size(); ++f)
      if (static_cast<int>(f) != selected) formulas.push_back(f);
    if (selected >= 0 && selected < static_cast<int>(s.VarNames.size())) formulas.push_back(static_cast<size_t>(selected));
    for (size_t f : formulas) {
      const results::TSeries& series = cache_.Get(s.VarNames[f], b, *watches, window_->LogXAxis, window_->Start);
      std::string& label = s.VarLabels[f];
      if (series.ErrorCode != 0) {
        failed_[f] = true;
        // A failing formula's label gets one leading "!", which the legend hides; the mark is
        // removed once the formula evaluates again. The status line names only the first failure.
        if (label.empty() || label[0] != '!') label = "!" + label;
        if (firstError.empty()) firstError = s.VarNames[f];
      } else if (!label.empty() && label[0] == '!') {
        label.erase(0, 1);
      }
      plotted_.push_back({f, r, &b, &series});
    }
  }
  // The worker resumes before the status callback runs.
  desktop_.Run.Wake();
  if (!firstError.empty() && StatusText)
    StatusText(GMsg(kMsgFormulaErrors) + QStringLiteral(" (") + Q(firstError) + QStringLiteral(")"));
}

void TMDIChildGraphic::Compose() {
  // The model gets the box minus the legend strip, while the image covers the whole box; both are
  // at least one pixel.
  model_.Resize(std::max(1, box_->width()), std::max(1, box_->height() - LegendHeight()));
  image_ = QImage(box_->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  QPainter p(&image_);
  Render(p, false);
  p.end();
  box_->update();
}

TGraphLegend TMDIChildGraphic::Legend() const {
  TGraphLegend legend;
  legend.Labels = window_->Settings.VarLabels;
  legend.Failed = failed_;
  legend.Selected = window_->Settings.SelectedGraph;
  return legend;
}

void TMDIChildGraphic::Render(QPainter& painter, bool print) {
  const int chosen = runs_->isVisible() ? std::max(0, runs_->currentIndex()) : 0;
  std::vector<TCurve> curves;
  // A curve counts as the chosen run's when its run index equals the list's current one (0 when
  // hidden), which picks between the palette's two colour sets.
  for (const TPlotted& p : plotted_) curves.push_back({p.Formula, p.Run == chosen, p.Series});
  const TGraphPalette palette = print ? TGraphPalette::Printer() : TGraphPalette::Screen();
  PaintGraph(painter, model_, curves, Legend(), palette);
  // The overlay paints after the graph, on top of it, and is told whether this is a printout.
  if (PaintOverlay) PaintOverlay(painter, model_, print);
}

// Renders at another size without disturbing the window: W, H and both division counts are saved
// first and put back afterwards.
void TMDIChildGraphic::RenderAt(QPainter& painter, const QSize& size, bool print) {
  const int32_t w = model_.W, h = model_.H;
  const auto xCount = window_->Settings.XDivCount, yCount = window_->Settings.YDivCount;
  model_.W = std::max(1, size.width());
  model_.H = std::max(1, size.height() - LegendHeight());
  Render(painter, print);
  model_.W = w, model_.H = h;
  window_->Settings.XDivCount = xCount, window_->Settings.YDivCount = yCount;
}

void TMDIChildGraphic::Redraw(bool full) {
  Collect(full);
  const project::TGraphWindowSettings& s = window_->Settings;
  // Until the user changes the view, it follows the data.
  if (s.XDiv == 0 || s.YDiv == 0 || !s.IsOldWindow) {
    model_.Resize(std::max(1, box_->width()), std::max(1, box_->height() - LegendHeight()));
    FitView();
  }
  Compose();
}

void TMDIChildGraphic::FitView() {
  // Fitted to the chosen run: every formula that compiles, or the selected one
  // when the user keeps the view.
  const int chosen = runs_->isVisible() ? std::max(0, runs_->currentIndex()) : 0;
  const project::TGraphWindowSettings& s = window_->Settings;
  const bool onlySelected = s.SelectedGraph >= 0 && s.IsOldWindow;
  std::vector<const results::TSeries*> series;
  int32_t count = 0;
  for (const TPlotted& p : plotted_) {
    if (p.Run != chosen) continue;
    // The point count comes from the chosen run's buffer; it stays zero when the chosen run has no
    // curve, and may be set while the series list is empty.
    count = p.Buffer->Count();
    if (onlySelected && static_cast<int>(p.Formula) != s.SelectedGraph) continue;
    series.push_back(p.Series);
  }
  model_.ZoomAll(count, series);
}

void TMDIChildGraphic::ZoomAll() {
  model_.Resize(std::max(1, box_->width()), std::max(1, box_->height() - LegendHeight()));
  FitView();
  model_.Record();
  Compose();
}

void TMDIChildGraphic::ZoomPrevious() {
  // Repaints only when the model had an earlier view to return to.
  if (model_.ZoomPrevious()) Compose();
}

void TMDIChildGraphic::ZoomWindowMode(bool on) {
  zoomWindow_ = on;
  corner_.reset();
  box_->Band.reset();
  if (zoomWindowButton_ && zoomWindowButton_->isChecked() != on) {
    // The blocker stops setChecked from firing toggled, which would run the mode change again.
    QSignalBlocker block(zoomWindowButton_);
    zoomWindowButton_->setChecked(on);
  }
  box_->update();
}

void TMDIChildGraphic::SetDivisionWidths(int x, int y) {
  model_.SetDivisionWidths(x, y);
  Compose();
}

void TMDIChildGraphic::SelectFormula(int i) {
  project::TGraphWindowSettings& s = window_->Settings;
  // Indices out of range become -1, no selection; an unchanged selection skips the redraw, which
  // otherwise repaints the selected curve on top.
  if (i < -1 || i >= static_cast<int>(s.VarNames.size())) i = -1;
  if (s.SelectedGraph == i) return;
  s.SelectedGraph = i;
  Redraw();
}

void TMDIChildGraphic::AddFormula() {
  project::TGraphWindowSettings& s = window_->Settings;
  editor_.PrepareVarNames(Watches());
  // The editor starts from the formula text it last held, with the label cleared.
  editor_.Prepare(editor_.Formula->text().toStdString(), "", AcKind());
  editor_.Label->clear();
  if (!Exec(editor_) || editor_.FormulaText().empty()) return;
  const std::string formula = editor_.FormulaText();
  const std::string label = editor_.LabelText().empty() ? formula : editor_.LabelText();
  // The new formula goes before the selected one. Example: with formula 2 selected, the new one
  // takes index 2 and the selection moves to 3, still on the old formula.
  const int at = s.SelectedGraph;
  if (at >= 0 && at < static_cast<int>(s.VarNames.size())) {
    s.VarNames.insert(s.VarNames.begin() + at, formula);
    s.VarLabels.insert(s.VarLabels.begin() + at, label);
    s.SelectedGraph = at + 1;  // the selection stays on its formula
  } else {
    s.VarNames.push_back(formula);
    s.VarLabels.push_back(label);
  }
  desktop_.Modified = true;
  if (FormulasChanged) FormulasChanged();
  Redraw(true);
}

void TMDIChildGraphic::DeleteFormula() {
  project::TGraphWindowSettings& s = window_->Settings;
  const int at = s.SelectedGraph;
  if (at < 0 || at >= static_cast<int>(s.VarNames.size())) return;
  s.VarNames.erase(s.VarNames.begin() + at);
  if (at < static_cast<int>(s.VarLabels.size())) s.VarLabels.erase(s.VarLabels.begin() + at);
  // Keeps the selection in range: deleting the last of three with index 2 selected selects 1;
  // deleting the only formula leaves -1.
  if (s.SelectedGraph >= static_cast<int>(s.VarNames.size())) s.SelectedGraph = static_cast<int>(s.VarNames.size()) - 1;
  desktop_.Modified = true;
  if (FormulasChanged) FormulasChanged();
  Redraw(true);
}

void TMDIChildGraphic::EditFormula() {
  project::TGraphWindowSettings& s = window_->Settings;
  const int at = s.SelectedGraph;
  if (at < 0 || at >= static_cast<int>(s.VarNames.size())) return;
  const std::string& formula = s.VarNames[static_cast<size_t>(at)];
  const std::string label = s.VarLabels[static_cast<size_t>(at)];
  editor_.PrepareVarNames(Watches());
  // A label equal to the formula, with or without the "!" mark, is passed as empty so the editor
  // shows no custom label.
  editor_.Prepare(formula, label == formula || label == "!" + formula ? "" : label, AcKind());
  if (!Exec(editor_) || editor_.FormulaText().empty()) return;
  s.VarNames[static_cast<size_t>(at)] = editor_.FormulaText();
  s.VarLabels[static_cast<size_t>(at)] = editor_.LabelText().empty() ? editor_.FormulaText() : editor_.LabelText();
  desktop_.Modified = true;
  if (FormulasChanged) FormulasChanged();
  Redraw(true);
}

void TMDIChildGraphic::PlotMousePress(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  if (event->button() == Qt::RightButton) {
    // A right click while picking a zoom rectangle cancels it instead of opening the menu.
    if (zoomWindow_) {
      ZoomWindowMode(false);
      return;
    }
    popup_->exec(event->globalPosition().toPoint());
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  // Below the model's height is the legend strip; a press right of the last label yields -1 and
  // clears the selection.
  if (pos.y() > model_.H) {
    SelectFormula(LegendIndexAt(Legend(), pos.x()));
    return;
  }
  if (zoomWindow_) {
    // The rectangle closes either on release after a drag or on a second click at another point.
    if (!corner_) {
      corner_ = pos;
      dragEnd_ = pos;
    } else if (pos != *corner_) {
      const QPoint a = *corner_;
      ZoomWindowMode(false);
      if (model_.ZoomWindow(a.x(), a.y(), pos.x(), pos.y())) Compose();
    }
  }
}

void TMDIChildGraphic::PlotMouseMove(QMouseEvent* event) {
  if (!corner_) return;
  dragEnd_ = event->position().toPoint();
  box_->Band = QRect(*corner_, dragEnd_).normalized();
  box_->update();
}

void TMDIChildGraphic::PlotMouseRelease(QMouseEvent* event) {
  if (!corner_ || event->button() != Qt::LeftButton) return;
  const QPoint pos = event->position().toPoint();
  if (pos == *corner_) return;  // a click: the next press closes the rectangle
  const QPoint a = *corner_;
  ZoomWindowMode(false);
  if (model_.ZoomWindow(a.x(), a.y(), pos.x(), pos.y())) Compose();
}

void TMDIChildGraphic::PlotDoubleClick(QMouseEvent* event) {
  // Only a double click inside the plot area, with a formula selected, opens the editor.
  if (event->button() == Qt::LeftButton && event->position().y() <= model_.H && window_->Settings.SelectedGraph >= 0)
    EditFormula();
}

void TMDIChildGraphic::PlotResized() {
  model_.Resize(std::max(1, box_->width()), std::max(1, box_->height() - LegendHeight()));
  // A resize refits the view unless the user keeps their own.
  if (!window_->Settings.IsOldWindow) FitView();
  Compose();
}

void TMDIChildGraphic::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape: ZoomWindowMode(false); return;
    case Qt::Key_Insert: AddFormula(); return;
    case Qt::Key_Delete: DeleteFormula(); return;
    default: QMdiSubWindow::keyPressEvent(event);
  }
}

void TMDIChildGraphic::closeEvent(QCloseEvent* event) {
  QMdiSubWindow::closeEvent(event);
  // Closed fires only for an accepted close; the receiver may delete this window afterwards.
  if (event->isAccepted() && Closed) Closed(*this);
}

}  // namespace nodra::app
