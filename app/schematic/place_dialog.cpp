/*
 * Provides the widgets of the insert-object dialog over TPlaceDialogCore, which holds the classes,
 * library, kind and selection; the widgets only mirror it. User actions go to the core, then Show
 * redraws everything, or ShowSelection redraws the current class, its texts and the preview.
 * filling_ stops the signals fired by those redraws from flowing back into the core. Insert and
 * ChooseClass open the core on a desktop, run the dialog modally and close the core before acting
 * on the result.
 */
#include "app/schematic/place_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/schematic/qt_canvas.h"
#include "ntl/messages.h"
#include "project/desktop.h"
#include "project/place_dialog_messages.h"

namespace nodra::app {

using namespace nodra::project;

namespace {

QString M(int id) { return QString::fromStdString(Msg(id)); }
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Fitting the preview: a fifth of the symbol's size spare on each side, and
// small symbols not blown up past 50 pixels per unit.
constexpr Extended kPreviewMargin = 0.2L;
constexpr Extended kPreviewMaxPixelsPerUnit = 50;

// The preview picture as a window of the drawing code.
class TPreviewView : public schematic::IEditorView {
 public:
  // The canvas draws into the given image, which must outlive the view. X and Y share one
  // division, so symbols keep their proportions.
  TPreviewView(QImage& image, const TPictureFit& fit) : canvas_(image), fit_(fit), w_(image.width()), h_(image.height()) {}
  schematic::ICanvas& Canvas() override { return canvas_; }
  long double XDiv() const override { return fit_.Div; }
  long double YDiv() const override { return fit_.Div; }
  long double XPos() const override { return fit_.XPos; }
  long double YPos() const override { return fit_.YPos; }
  int Width() const override { return w_; }
  int Height() const override { return h_; }
  // Gives access to the concrete canvas for BackgroundIndex, Fill and Flush, which the drawing
  // interface does not offer.
  TQtCanvas& Surface() { return canvas_; }

 private:
  TQtCanvas canvas_;
  TPictureFit fit_;
  int w_, h_;
};

}  // namespace

// Paints the chosen symbol with the schematic's own drawing code.
class TPlacePreview : public QWidget {
 public:
  TPlacePreview(TPlaceDialogCore& core, QWidget* parent) : QWidget(parent), core_(core) {
    setMinimumSize(200, 160);
    setObjectName(QStringLiteral("PlacePreview"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // Cleared and drawn as the project's schematic windows draw: same colours, same code.
    QImage image(size(), QImage::Format_RGB32);
    {
      // The first view, with a default fit, only clears to the background colour. Its own block
      // ends this canvas before the second one draws on the same image.
      TPreviewView view(image, TPictureFit{});
      view.Surface().BackgroundIndex = core_.BackgroundColor();
      view.Surface().Fill(core_.BackgroundColor());
      view.Surface().Flush();
    }
    // With no picture or empty bounds, only the cleared background is shown.
    if (TSymbolPicture* picture = core_.Picture(); picture && !picture->Bounds().IsEmpty()) {
      // Fits the bounds with a 0.2 margin on each side and at most 50 pixels per unit.
      TPreviewView view(image, FitPicture(picture->Bounds(), width(), height(), kPreviewMargin,
                                          kPreviewMaxPixelsPerUnit));
      view.Surface().BackgroundIndex = core_.BackgroundColor();
      picture->Paint(view);
      view.Surface().Flush();
    }
    QPainter painter(this);
    painter.drawImage(0, 0, image);
  }

 private:
  TPlaceDialogCore& core_;
};

TdlgPlaceElement::TdlgPlaceElement(modelapi::TLibrariesSetup& setup, QWidget* parent)
    : QDialog(parent), core_(setup) {
  setWindowTitle(M(kMsgInsertObject));
  setObjectName(QStringLiteral("dlgPlaceElement"));
  name_ = new QLineEdit(this);
  // The filter turns Up and Down in the name box into steps through the class list.
  name_->installEventFilter(this);
  classes_ = new QListWidget(this);
  classes_->setMinimumWidth(170);
  library_ = new QComboBox(this);
  models_ = new QRadioButton(M(kMsgPlaceModels), this);
  graphics_ = new QRadioButton(M(kMsgPlaceGraphics), this);
  graphics_->setObjectName(QStringLiteral("PlaceGraphicsButton"));
  graphicClass_ = new QLabel(this);
  modelClass_ = new QLabel(this);
  for (QLabel* l : {graphicClass_, modelClass_}) {
    QFont bold = l->font();
    bold.setBold(true);
    l->setFont(bold);
  }
  description_ = new QLabel(this);
  description_->setWordWrap(true);
  parameters_ = new QListWidget(this);
  // The parameter list only displays; it takes neither selection nor focus.
  parameters_->setSelectionMode(QAbstractItemView::NoSelection);
  parameters_->setFocusPolicy(Qt::NoFocus);
  preview_ = new TPlacePreview(core_, this);
  auto* noPicture = new QLabel(M(kMsgNoPicture), this);
  noPicture->setAlignment(Qt::AlignCenter);
  noPicture->setFrameShape(QFrame::Panel);
  noPicture->setFrameShadow(QFrame::Sunken);
  noPicture->setObjectName(QStringLiteral("NoPicturePanel"));
  pictureStack_ = new QStackedWidget(this);
  // Index 0 is the preview and index 1 is the no-picture panel. ShowSelection and PictureShown
  // rely on this order.
  pictureStack_->addWidget(preview_);
  pictureStack_->addWidget(noPicture);

  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel(M(kMsgPlaceName), this));
  left->addWidget(name_);
  left->addWidget(classes_, 1);
  left->addWidget(new QLabel(M(kMsgPlaceLibrary), this));
  left->addWidget(library_);
  auto* kind = new QHBoxLayout;
  kind->addWidget(models_);
  kind->addWidget(graphics_);
  kind->addStretch(1);
  left->addLayout(kind);

  auto* right = new QGridLayout;
  right->addWidget(new QLabel(M(kMsgPlaceGraphicLabel), this), 0, 0);
  right->addWidget(graphicClass_, 0, 1);
  right->addWidget(new QLabel(M(kMsgPlaceModelLabel), this), 1, 0);
  right->addWidget(modelClass_, 1, 1);
  right->addWidget(pictureStack_, 2, 0, 1, 2);
  right->addWidget(new QLabel(M(kMsgPlaceDescription), this), 3, 0, 1, 2);
  right->addWidget(description_, 4, 0, 1, 2);
  right->addWidget(new QLabel(M(kMsgPlaceParameters), this), 5, 0, 1, 2);
  right->addWidget(parameters_, 6, 0, 1, 2);
  right->setColumnStretch(1, 1);
  right->setRowStretch(2, 3);
  right->setRowStretch(6, 2);

  auto* columns = new QHBoxLayout;
  columns->addLayout(left, 2);
  columns->addLayout(right, 3);
  auto* buttons = new QDialogButtonBox(this);
  insert_ = buttons->addButton(M(kMsgPlaceInsert), QDialogButtonBox::AcceptRole);
  insert_->setObjectName(QStringLiteral("PlaceInsertButton"));
  buttons->addButton(M(kMsgPlaceCancel), QDialogButtonBox::RejectRole);
  insert_->setDefault(true);
  // Accepting is refused, and the dialog stays open, while the core cannot accept. This applies to
  // Enter as well, since Insert is the default button.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    if (core_.CanAccept()) accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* all = new QVBoxLayout(this);
  all->addLayout(columns, 1);
  all->addWidget(buttons);
  resize(600, 460);

  connect(name_, &QLineEdit::textEdited, this, &TdlgPlaceElement::TypeName);
  connect(classes_, &QListWidget::currentRowChanged, this, [this](int row) {
    // Skips changes made by the dialog itself and rows already selected, so ShowSelection setting
    // the row does not loop back into Select.
    if (filling_ || row == core_.Selected()) return;
    core_.Select(row);
    name_->setText(Q(core_.NameText()));
    ShowSelection();
  });
  connect(classes_, &QListWidget::itemDoubleClicked, this, [this] {
    if (core_.CanAccept()) accept();
  });
  connect(library_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (filling_) return;
    core_.SetLibrary(index);
    // A library change rebuilds everything, because the class list changes with it.
    Show();
  });
  connect(models_, &QRadioButton::toggled, this, [this](bool on) {
    // Both buttons emit toggled on a switch. Only the one turning on acts, so the core is told
    // once.
    if (filling_ || !on) return;
    core_.SetGraphics(false);
    Show();
  });
  connect(graphics_, &QRadioButton::toggled, this, [this](bool on) {
    if (filling_ || !on) return;
    core_.SetGraphics(true);
    Show();
  });
}

TdlgPlaceElement::~TdlgPlaceElement() = default;

void TdlgPlaceElement::TypeName(const QString& text) {
  // The box is set only when the call does not come from typing. setText does not emit textEdited,
  // so this does not recurse.
  if (name_->text() != text) name_->setText(text);
  core_.TypeAhead(text.toStdString());
  ShowSelection();
}

bool TdlgPlaceElement::PictureShown() const { return pictureStack_->currentWidget() == preview_; }
QWidget& TdlgPlaceElement::Preview() const { return *preview_; }

bool TdlgPlaceElement::eventFilter(QObject* watched, QEvent* event) {
  if (watched == name_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      // Up steps -1 and Down +1. Returning true consumes the key, so the cursor does not move.
      core_.Step(key == Qt::Key_Up ? -1 : 1);
      name_->setText(Q(core_.NameText()));
      // Selecting all makes the next typed character replace the stepped name.
      name_->selectAll();
      ShowSelection();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TdlgPlaceElement::Show() {
  // Clearing and refilling the combo and list emits index and row signals; filling_ keeps them
  // away from the core.
  filling_ = true;
  setWindowTitle(Q(core_.Caption()));
  library_->clear();
  for (const std::string& l : core_.Libraries()) library_->addItem(Q(l));
  library_->setCurrentIndex(core_.Library());
  models_->setChecked(!core_.Graphics());
  graphics_->setChecked(core_.Graphics());
  models_->setEnabled(core_.ModelsEnabled());
  graphics_->setEnabled(core_.GraphicsEnabled());
  classes_->clear();
  for (const std::string& c : core_.Classes()) classes_->addItem(Q(c));
  name_->setText(Q(core_.NameText()));
  filling_ = false;
  ShowSelection();
}

void TdlgPlaceElement::ShowSelection() {
  filling_ = true;
  // Set under filling_ so that currentRowChanged does not call Select again.
  classes_->setCurrentRow(core_.Selected());
  // A jump (typing, another list) brings the class to the middle; a step keeps the view.
  if (QListWidgetItem* item = classes_->currentItem())
    if (!classes_->viewport()->rect().contains(classes_->visualItemRect(item)))
      classes_->scrollToItem(item, QAbstractItemView::PositionAtCenter);
  filling_ = false;
  const TPlaceSelection& s = core_.Selection();
  graphicClass_->setText(Q(s.GraphicClass));
  modelClass_->setText(Q(s.ModelClass));
  description_->setText(Q(s.Description));
  parameters_->clear();
  for (const std::string& line : s.Parameters) parameters_->addItem(Q(line));
  // Any picture shows the preview, even one with empty bounds, which paints only the background.
  // No picture shows the panel.
  pictureStack_->setCurrentIndex(core_.Picture() ? 0 : 1);
  preview_->update();
  insert_->setEnabled(core_.CanAccept());
}

bool TdlgPlaceElement::Run() {
  Show();
  name_->setFocus();
  name_->selectAll();
  // Both must hold: the dialog was accepted and the core can still accept.
  return exec() == QDialog::Accepted && core_.CanAccept();
}

void TdlgPlaceElement::Insert(project::TDesktop& desktop,
                              const std::function<void(const std::string&, const std::string&)>& place) {
  core_.Open(desktop);
  const bool ok = Run();
  // Copied before Close, as closing the core may change its selection.
  const TPlaceSelection chosen = core_.Selection();
  // The picture's symbol reads the project's classes: it goes before anything else changes.
  core_.Close();
  // place runs only after the core is closed; an empty function is skipped.
  if (ok && place) place(chosen.GraphicClass, chosen.ModelClass);
}

std::optional<std::string> TdlgPlaceElement::ChooseClass(project::TDesktop& desktop, const std::string& current,
                                                         bool graphic) {
  core_.OpenForClass(desktop, current, graphic);
  const bool ok = Run();
  // Read before Close, for the same reason as in Insert.
  const std::string chosen = core_.ChosenClass();
  core_.Close();
  // Refreshes the title from the core after closing.
  setWindowTitle(Q(core_.Caption()));
  // An empty chosen class counts as a cancel.
  if (!ok || chosen.empty()) return std::nullopt;
  return chosen;
}

}  // namespace nodra::app
