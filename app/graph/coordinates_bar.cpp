/*
 * A toolbar widget that shows and edits two cursor positions, their differences and a slope for
 * one graph target. All state lives in model_, and ShowModel copies it into the widgets after
 * every action. Typing goes to the model through Edit, Apply or Enter commits through the ui, and
 * the tool buttons toggle tracing or run a search. The showing_ flag tells ShowModel's own writes
 * apart from typing. A context menu switches between the full form and the short form.
 */
#include "app/graph/coordinates_bar.h"

#include <QAction>
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>

#include "ntl/messages.h"
#include "results/measure_messages.h"

namespace nodra::app {

namespace {

QString M(int id) { return QString::fromStdString(Msg(id)); }

using results::TCoordField;
using results::TSearchMode;

// Small drawn icons: a cross hair, a peak, a valley and a slope.
QIcon ButtonIcon(int which) {
  // Draws on a transparent 16x16 pixmap. Indexes 0, 1 and 2 give the cross hair, peak and valley,
  // and any other index gives the slope.
  QPixmap pix(16, 16);
  pix.fill(Qt::transparent);
  QPainter p(&pix);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0, 0, 128), 1.5));
  switch (which) {
    case 0:
      p.drawLine(8, 1, 8, 15);
      p.drawLine(1, 8, 15, 8);
      p.drawEllipse(QPointF(8, 8), 3, 3);
      break;
    case 1: p.drawPolyline(QPolygonF({{1, 14}, {8, 3}, {15, 14}})); break;
    case 2: p.drawPolyline(QPolygonF({{1, 2}, {8, 13}, {15, 2}})); break;
    default: p.drawPolyline(QPolygonF({{1, 14}, {5, 14}, {11, 2}, {15, 2}})); break;
  }
  return QIcon(pix);
}

}  // namespace

TCoordinates::TCoordinates(IUserInterface& ui, QWidget* parent)
    : QWidget(parent),
      ui_(ui),
      tracing_(new QToolButton(this)),
      maximum_(new QToolButton(this)),
      minimum_(new QToolButton(this)),
      slope_(new QToolButton(this)),
      apply_(new QPushButton(M(results::kMsgApply), this)),
      slopePanel_(new QWidget(this)),
      slopeValue_(new QLabel(QStringLiteral("?"), slopePanel_)),
      full_(new QAction(M(results::kMsgFullForm), this)),
      short_(new QAction(M(results::kMsgShortForm), this)) {
  setObjectName(QStringLiteral("Coordinates"));
  setWindowTitle(M(results::kMsgCoordinatesCaption));
  const std::pair<QToolButton*, int> buttons[] = {{tracing_, results::kMsgTracing},
                                                  {maximum_, results::kMsgMaximum},
                                                  {minimum_, results::kMsgMinimum},
                                                  {slope_, results::kMsgSlope}};
  // icon counts in the order of buttons, so tracing, maximum, minimum and slope get icons 0 to 3.
  int icon = 0;
  for (auto [b, msg] : buttons) {
    b->setToolTip(M(msg));
    b->setIcon(ButtonIcon(icon++));
    b->setAutoRaise(true);
  }
  tracing_->setObjectName(QStringLiteral("ToggleCursorButton"));
  maximum_->setObjectName(QStringLiteral("MaximumButton"));
  minimum_->setObjectName(QStringLiteral("MinimumButton"));
  slope_->setObjectName(QStringLiteral("SlopeButton"));
  tracing_->setCheckable(true);

  // kNames is indexed by the same i that is cast to TCoordField, so its order must match the field
  // enum and kCoordFieldCount must not exceed its six entries.
  static const char* const kNames[] = {"X1", "Y1", "X2", "Y2", "DeltaX", "DeltaY"};
  for (int i = 0; i < results::kCoordFieldCount; ++i) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QLatin1String(kNames[i]));
    // The fixed width fits a sample text of the widest expected value.
    e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("-888.888mW")));
    fields_[static_cast<std::size_t>(i)] = e;
    const auto field = static_cast<TCoordField>(i);
    // textChanged also fires on setText. showing_ skips those calls, so ShowModel's writes are not
    // fed back into the model as edits.
    connect(e, &QLineEdit::textChanged, this, [this, field](const QString& text) {
      if (!showing_) model_.Edit(field, text.toStdString());
    });
    // Enter in a field applies, as the default button would in a dialog.
    connect(e, &QLineEdit::returnPressed, this, &TCoordinates::Apply);
  }
  apply_->setObjectName(QStringLiteral("ApplyButton"));
  apply_->setDefault(true);

  auto* slopeLayout = new QHBoxLayout(slopePanel_);
  slopeLayout->setContentsMargins(4, 0, 4, 0);
  slopeLayout->addWidget(new QLabel(M(results::kMsgDyDx), slopePanel_));
  slopeLayout->addWidget(slopeValue_);
  slopeValue_->setObjectName(QStringLiteral("SlopeValue"));
  slopeValue_->setMinimumWidth(slopeValue_->fontMetrics().horizontalAdvance(QStringLiteral("-8.888m")));

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 0, 2, 0);
  layout->setSpacing(3);
  for (QToolButton* b : {tracing_, maximum_, minimum_, slope_}) layout->addWidget(b);
  layout->addWidget(new QLabel(M(results::kMsgXY1), this));
  layout->addWidget(Field(TCoordField::X1));
  layout->addWidget(Field(TCoordField::Y1));
  auto* xy2 = new QLabel(M(results::kMsgXY2), this);
  auto* delta = new QLabel(M(results::kMsgDelta), this);
  layout->addWidget(xy2);
  layout->addWidget(Field(TCoordField::X2));
  layout->addWidget(Field(TCoordField::Y2));
  layout->addWidget(delta);
  layout->addWidget(Field(TCoordField::DeltaX));
  layout->addWidget(Field(TCoordField::DeltaY));
  layout->addWidget(slopePanel_);
  layout->addWidget(apply_);
  // The second cursor, the delta fields and their labels are hidden in the short form.
  fullOnly_ = {xy2, delta, Field(TCoordField::X2), Field(TCoordField::Y2), Field(TCoordField::DeltaX),
               Field(TCoordField::DeltaY)};

  // The action group makes the full and short forms exclusive.
  auto* forms = new QActionGroup(this);
  for (QAction* a : {full_, short_}) {
    a->setCheckable(true);
    forms->addAction(a);
  }
  full_->setChecked(true);
  connect(full_, &QAction::triggered, this, [this] { SetFull(true); });
  connect(short_, &QAction::triggered, this, [this] { SetFull(false); });

  connect(apply_, &QPushButton::clicked, this, &TCoordinates::Apply);
  connect(tracing_, &QToolButton::clicked, this, [this] {
    model_.ToggleTracing();
    ShowModel();
  });
  const std::pair<QToolButton*, TSearchMode> searches[] = {
      {maximum_, TSearchMode::Maximum}, {minimum_, TSearchMode::Minimum}, {slope_, TSearchMode::Slope}};
  // mode = mode captures a copy because a structured binding cannot be captured directly before
  // C++20.
  for (auto [b, mode] : searches)
    connect(b, &QToolButton::clicked, this, [this, mode = mode] {
      model_.Search(mode);
      ShowModel();
    });
  // The first ShowModel sets fields and enabled states from the model before any target is set.
  ShowModel();
}

QToolButton* TCoordinates::SearchButton(TSearchMode mode) const {
  switch (mode) {
    case TSearchMode::Maximum: return maximum_;
    case TSearchMode::Minimum: return minimum_;
    default: return slope_;
  }
}

void TCoordinates::SetTarget(results::ICursorTarget* target) {
  model_.SetTarget(target);
  ShowModel();
}

void TCoordinates::Refresh() {
  model_.Fill();
  ShowModel();
}

void TCoordinates::SetFull(bool full) {
  // The matching action is checked as well, so a call that does not come from the menu keeps the
  // menu's mark right. adjustSize refits the bar after widgets are hidden or shown.
  model_.Full = full;
  (full ? full_ : short_)->setChecked(true);
  ShowModel();
  adjustSize();
}

void TCoordinates::Apply() {
  model_.Apply(ui_);
  ShowModel();
}

void TCoordinates::ShowModel() {
  // Only fields whose text differs are set, which keeps the caret in the field being typed in.
  showing_ = true;
  for (int i = 0; i < results::kCoordFieldCount; ++i) {
    QLineEdit* e = fields_[static_cast<std::size_t>(i)];
    const QString text = QString::fromStdString(model_.Fields[static_cast<std::size_t>(i)]);
    if (e->text() != text) e->setText(text);
  }
  slopeValue_->setText(QString::fromStdString(model_.SlopeText));
  showing_ = false;

  // Tracing and the searches need ControlsEnabled plus their own flag. The checked state of the
  // tracing button follows TracingDown even while the button is disabled.
  const results::TCoordButtons b = model_.Buttons();
  for (QLineEdit* e : fields_) e->setEnabled(b.ControlsEnabled);
  apply_->setEnabled(b.ControlsEnabled);
  tracing_->setEnabled(b.ControlsEnabled && b.TracingEnabled);
  tracing_->setChecked(b.TracingDown);
  for (QToolButton* s : {maximum_, minimum_, slope_}) s->setEnabled(b.ControlsEnabled && b.SearchEnabled);
  slopePanel_->setVisible(b.SlopeVisible);
  for (QWidget* w : fullOnly_) w->setVisible(model_.Full);
}

void TCoordinates::contextMenuEvent(QContextMenuEvent* event) {
  // The menu shows the same actions, so their check marks show the current form.
  QMenu menu(this);
  menu.addAction(full_);
  menu.addAction(short_);
  menu.exec(event->globalPos());
}

}  // namespace nodra::app
