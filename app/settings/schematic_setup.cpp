/*
 * Builds the schematic editor setup dialog: group boxes for grid, wiring, selection and view, made
 * of check boxes and narrow line edits, plus OK and Cancel buttons. SetValues copies a
 * TSchematicSetupValues into the widgets through TextsOf. accept reads the widgets back and runs
 * ParseSchematicSetup; it stores the result and closes only when the check passes, and otherwise
 * shows an error through IUserInterface and leaves the dialog open. Each colour field has a swatch
 * label that is repainted on every text change.
 */
#include "app/settings/schematic_setup.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/schematic/qt_canvas.h"
#include "app/settings/settings_messages.h"
#include "ntl/messages.h"
#include "ntl/user_interface.h"

namespace nodra::app {

namespace {

// Looks up a message text by its number and converts it for Qt.
QString M(int id) { return QString::fromStdString(Msg(id)); }
std::string S(const QLineEdit* e) { return e->text().toStdString(); }

// Message numbers of the dialog's caption, group titles and labels, shown through M.
constexpr int kCaption = 72010;
constexpr int kGrid = 72011, kVisible = 72012, kActive = 72013, kSpacing = 72014, kUnits = 72015, kColour = 72016;
constexpr int kWiring = 72017, kOrtho = 72018, kPinSnap = 72019, kStretch = 72020, kRadius = 72021, kPixels = 72022;
constexpr int kSelection = 72023, kSelColour = 72024;
constexpr int kView = 72025, kMove = 72026, kZoom = 72027, kBackground = 72028, kAutoRefresh = 72029;

// The swatch shows the table colour of the index typed (0 for unreadable text).
void ShowSwatch(QLabel* swatch, const QString& text) {
  bool ok = false;
  int index = text.trimmed().toInt(&ok);
  if (!ok) index = 0;
  const QColor c = ProgramColor(index);
  swatch->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid gray;").arg(c.name()));
}

// The edit is parented, so Qt deletes it with the dialog; its width is limited to 70 pixels.
QLineEdit* Field(QWidget* parent) {
  auto* e = new QLineEdit(parent);
  e->setMaximumWidth(70);
  return e;
}

}  // namespace

// All widgets and swatches are created before the closing SetValues call, which fills them from
// the default-constructed values_.
TSchematicSetup::TSchematicSetup(IUserInterface& ui, QWidget* parent) : QDialog(parent), ui_(ui) {
  setWindowTitle(M(kCaption));
  auto* layout = new QVBoxLayout(this);

  auto* grid = new QGroupBox(M(kGrid), this);
  auto* g = new QGridLayout(grid);
  gridVisible_ = new QCheckBox(M(kVisible), grid);
  gridActive_ = new QCheckBox(M(kActive), grid);
  gridDiv_ = Field(grid);
  g->addWidget(gridVisible_, 0, 0);
  g->addWidget(gridActive_, 0, 1);
  g->addWidget(new QLabel(M(kSpacing), grid), 1, 0);
  auto* spacing = new QHBoxLayout();
  spacing->addWidget(gridDiv_);
  spacing->addWidget(new QLabel(M(kUnits), grid));
  g->addLayout(spacing, 1, 1);
  g->addWidget(new QLabel(M(kColour), grid), 2, 0);
  auto* gridColorRow = new QHBoxLayout();
  // ColorRow stores the new label through the reference into gridSwatch_, which SetValues needs
  // later.
  gridColor_ = ColorRow(gridColorRow, 0, gridSwatch_);
  g->addLayout(gridColorRow, 2, 1);
  layout->addWidget(grid);

  auto* wiring = new QGroupBox(M(kWiring), this);
  auto* w = new QGridLayout(wiring);
  ortho_ = new QCheckBox(M(kOrtho), wiring);
  pinSnap_ = new QCheckBox(M(kPinSnap), wiring);
  stretch_ = new QCheckBox(M(kStretch), wiring);
  // The box is always shown checked and cannot be changed.
  stretch_->setChecked(true);
  stretch_->setEnabled(false);  // wires always follow what they are attached to
  pinRadius_ = Field(wiring);
  w->addWidget(ortho_, 0, 0, 1, 2);
  w->addWidget(pinSnap_, 1, 0, 1, 2);
  w->addWidget(stretch_, 2, 0, 1, 2);
  w->addWidget(new QLabel(M(kRadius), wiring), 3, 0);
  auto* radius = new QHBoxLayout();
  radius->addWidget(pinRadius_);
  radius->addWidget(new QLabel(M(kPixels), wiring));
  w->addLayout(radius, 3, 1);
  layout->addWidget(wiring);

  auto* selection = new QGroupBox(M(kSelection), this);
  auto* s = new QGridLayout(selection);
  selRadius_ = Field(selection);
  s->addWidget(new QLabel(M(kRadius), selection), 0, 0);
  auto* selRadius = new QHBoxLayout();
  selRadius->addWidget(selRadius_);
  selRadius->addWidget(new QLabel(M(kPixels), selection));
  s->addLayout(selRadius, 0, 1);
  s->addWidget(new QLabel(M(kSelColour), selection), 1, 0);
  auto* selColorRow = new QHBoxLayout();
  selColor_ = ColorRow(selColorRow, 0, selSwatch_);
  s->addLayout(selColorRow, 1, 1);
  layout->addWidget(selection);

  auto* view = new QGroupBox(M(kView), this);
  auto* v = new QGridLayout(view);
  move_ = Field(view);
  zoom_ = Field(view);
  v->addWidget(new QLabel(M(kMove), view), 0, 0);
  auto* moveRow = new QHBoxLayout();
  moveRow->addWidget(move_);
  moveRow->addWidget(new QLabel(QStringLiteral("%"), view));
  v->addLayout(moveRow, 0, 1);
  v->addWidget(new QLabel(M(kZoom), view), 1, 0);
  auto* zoomRow = new QHBoxLayout();
  zoomRow->addWidget(zoom_);
  zoomRow->addWidget(new QLabel(QStringLiteral("%"), view));
  v->addLayout(zoomRow, 1, 1);
  v->addWidget(new QLabel(M(kBackground), view), 2, 0);
  auto* backRow = new QHBoxLayout();
  background_ = ColorRow(backRow, 0, backSwatch_);
  v->addLayout(backRow, 2, 1);
  autoRefresh_ = new QCheckBox(M(kAutoRefresh), view);
  v->addWidget(autoRefresh_, 3, 0, 1, 2);
  layout->addWidget(view);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(M(kMsgDialogOk));
  // Being the default button, OK also runs accept when Enter is pressed.
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  buttons->button(QDialogButtonBox::Cancel)->setText(M(kMsgDialogCancel));
  connect(buttons, &QDialogButtonBox::accepted, this, &TSchematicSetup::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TSchematicSetup::reject);
  layout->addWidget(buttons);
  SetValues(values_);
}

// The lambda captures the label pointer itself, so each edit repaints only its own swatch.
QLineEdit* TSchematicSetup::ColorRow(QLayout* row, int, QLabel*& swatch) {
  auto* edit = Field(this);
  swatch = new QLabel(this);
  swatch->setFixedSize(32, 16);
  row->addWidget(edit);
  row->addWidget(swatch);
  QLabel* target = swatch;
  connect(edit, &QLineEdit::textChanged, this, [target](const QString& text) { ShowSwatch(target, text); });
  return edit;
}

void TSchematicSetup::SetValues(const TSchematicSetupValues& values) {
  // Kept whole, so accept can start from it and read only the fields the dialog shows.
  values_ = values;
  const TSchematicSetupTexts t = TextsOf(values);
  const auto q = [](const std::string& s) { return QString::fromStdString(s); };
  gridVisible_->setChecked(values.GridVisible);
  gridActive_->setChecked(values.GridActive);
  gridDiv_->setText(q(t.GridDiv));
  gridColor_->setText(q(t.GridColor));
  ortho_->setChecked(values.Ortho);
  pinSnap_->setChecked(values.PinSnap);
  pinRadius_->setText(q(t.PinSnapRadius));
  selRadius_->setText(q(t.ElementSelRadius));
  selColor_->setText(q(t.ElementSelColor));
  move_->setText(q(t.ViewMoveCoeff));
  zoom_->setText(q(t.ViewZoomCoeff));
  background_->setText(q(t.BackgroundColor));
  autoRefresh_->setChecked(values.ViewAutoRefresh);
  // setText emits textChanged only when the text changes, so the swatches are repainted here
  // explicitly.
  ShowSwatch(gridSwatch_, gridColor_->text());
  ShowSwatch(selSwatch_, selColor_->text());
  ShowSwatch(backSwatch_, background_->text());
}

void TSchematicSetup::accept() {
  // Starts from the stored values and overwrites the switches with the box states.
  TSchematicSetupValues switches = values_;
  switches.GridVisible = gridVisible_->isChecked();
  switches.GridActive = gridActive_->isChecked();
  switches.Ortho = ortho_->isChecked();
  switches.PinSnap = pinSnap_->isChecked();
  switches.ViewAutoRefresh = autoRefresh_->isChecked();
  // Aggregate initialisation: the order must match the members of TSchematicSetupTexts, from
  // GridDiv to BackgroundColor.
  TSchematicSetupTexts t{S(gridDiv_), S(gridColor_), S(pinRadius_), S(selRadius_),
                         S(selColor_), S(move_),     S(zoom_),      S(background_)};
  std::optional<TSchematicSetupValues> parsed = ParseSchematicSetup(t, switches);
  if (!parsed) {
    ui_.ShowMessage(Msg(kMsgDataIncorrect), TMsgKind::Error);
    return;  // the dialog stays open
  }
  // Only a checked result replaces values_, so Values() after a refused OK still returns the
  // earlier values.
  values_ = *parsed;
  QDialog::accept();
}

}  // namespace nodra::app
