/*
 * Shows every entry of a colour table, from 0 to TColorTable::kSize - 1, as a list row drawn by a
 * delegate that reads the table live, and edits the table in place. A snapshot taken when the
 * dialog is shown lets reject put the table back, while accept keeps the edits and emits Applied.
 * Free functions convert between the table's packed colour and QColor, and read or write the table
 * under the colour table settings group.
 */
#include "app/settings/color_table_dialog.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/settings/library_messages.h"
#include "ntl/messages.h"

namespace nodra::app {

namespace {

QString M(int id) { return QString::fromStdString(Msg(id)); }

// Fixed row height, used by the delegate's sizeHint and for the list's minimum height of 20 rows.
constexpr int kRowHeight = 16;

// One row: the index at the left, a swatch of its colour at the right,
// outlined in black (white on the selected row).
class TColorRowDelegate : public QStyledItemDelegate {
 public:
  TColorRowDelegate(const results::TColorTable& table, QObject* parent)
      : QStyledItemDelegate(parent), table_(table) {}

  // Reads the colour from table_ at paint time rather than from item data, so an edit needs only a
  // viewport repaint to show.
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QRect r = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    p->save();
    p->fillRect(r, selected ? option.palette.highlight() : QBrush(Qt::white));
    p->setPen(selected ? option.palette.highlightedText().color() : QColor(Qt::black));
    p->drawText(r.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, QString::number(index.row()));
    // The swatch runs from 30 to 4 pixels left of the right edge and 2 pixels inside the top and
    // bottom, about 26 by 12 pixels in a 16-pixel row.
    const QRect swatch(QPoint(r.right() - 30, r.top() + 2), QPoint(r.right() - 4, r.bottom() - 2));
    p->setPen(selected ? Qt::white : Qt::black);
    p->setBrush(ToQColor(table_.ColorOf(index.row())));
    p->drawRect(swatch);
    p->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight};
  }

 private:
  const results::TColorTable& table_;
};

}  // namespace

// Red is the low byte, green the next and blue the third: 0x00332211 gives red 0x11, green 0x22,
// blue 0x33. The top byte is ignored.
QColor ToQColor(results::TColor color) {
  return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// Packs the channels back the same way with the top byte zero; alpha is dropped.
results::TColor FromQColor(const QColor& color) {
  return static_cast<results::TColor>(color.red()) | static_cast<results::TColor>(color.green()) << 8 |
         static_cast<results::TColor>(color.blue()) << 16;
}

void LoadColorTable(QSettings& settings, results::TColorTable& table) {
  settings.beginGroup(QString::fromLatin1(results::kColorTableGroup));
  // A missing key, or a value that does not convert to a number, yields nullopt and leaves that
  // entry to the table's Load.
  table.Load([&](const std::string& name) -> std::optional<int64_t> {
    const QVariant v = settings.value(QString::fromStdString(name));
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    return v.isValid() && ok ? std::optional<int64_t>(n) : std::nullopt;
  });
  settings.endGroup();
}

void SaveColorTable(QSettings& settings, const results::TColorTable& table) {
  settings.beginGroup(QString::fromLatin1(results::kColorTableGroup));
  table.Save([&](const std::string& name, int64_t value) {
    // Each value is written as an int.
    settings.setValue(QString::fromStdString(name), static_cast<int>(value));
  });
  settings.endGroup();
}

TdlgColorTbl::TdlgColorTbl(results::TColorTable& table, QWidget* parent)
    : QDialog(parent), table_(table), snapshot_(table) {
  setWindowTitle(M(kMsgColorTableTitle));
  lbColors = new QListWidget(this);
  lbColors->setItemDelegate(new TColorRowDelegate(table_, lbColors));
  lbColors->setUniformItemSizes(true);
  for (int i = 0; i < results::TColorTable::kSize; ++i) lbColors->addItem(QString::number(i));
  lbColors->setMinimumSize(160, 20 * kRowHeight);
  btnOk = new QPushButton(M(kMsgLibOk), this);
  btnCancel = new QPushButton(M(kMsgLibCancel), this);
  btnInvert = new QPushButton(M(kMsgColorInvert), this);
  btnModify = new QPushButton(M(kMsgColorModify), this);
  btnOk->setDefault(true);

  auto* buttons = new QVBoxLayout;
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  buttons->addSpacing(12);
  buttons->addWidget(btnInvert);
  buttons->addWidget(btnModify);
  buttons->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(lbColors, 1);
  layout->addLayout(buttons);

  // Replaceable hook; a cancelled QColorDialog returns an invalid colour, which becomes nullopt.
  ChooseColor = [this](results::TColor current) -> std::optional<results::TColor> {
    const QColor chosen = QColorDialog::getColor(ToQColor(current), this);
    return chosen.isValid() ? std::optional<results::TColor>(FromQColor(chosen)) : std::nullopt;
  };
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnInvert, &QPushButton::clicked, this, &TdlgColorTbl::InvertClick);
  connect(btnModify, &QPushButton::clicked, this, &TdlgColorTbl::ModifyClick);
  connect(lbColors, &QListWidget::itemDoubleClicked, this, &TdlgColorTbl::ModifyClick);
}

void TdlgColorTbl::TakeSnapshot() { snapshot_ = table_; }

void TdlgColorTbl::showEvent(QShowEvent* event) {
  // Only a non-spontaneous show, from show() or exec(), refreshes the snapshot. A show sent by the
  // window system, such as on restoring the window, keeps it, so Cancel still undoes every edit
  // since the dialog was opened.
  if (!event->spontaneous()) TakeSnapshot();
  QDialog::showEvent(event);
}

void TdlgColorTbl::ModifyClick() {
  QListWidgetItem* row = lbColors->currentItem();
  if (!row || !row->isSelected()) return;
  const int index = lbColors->row(row);
  if (auto chosen = ChooseColor(table_.Colors[index])) {
    // Masked with kWhite, so only bits that are set in kWhite are kept.
    table_.Colors[index] = *chosen & results::TColorTable::kWhite;
    // The items' text does not change, so the view is repainted explicitly for the delegate to
    // redraw the swatches.
    lbColors->viewport()->update();
  }
}

void TdlgColorTbl::InvertClick() {
  table_.Invert();
  lbColors->viewport()->update();
}

void TdlgColorTbl::accept() {
  QDialog::accept();
  // The edits are already in the table; Applied is emitted after the dialog has closed.
  emit Applied();
}

void TdlgColorTbl::reject() {
  // Restores the snapshot before the dialog closes.
  table_ = snapshot_;
  QDialog::reject();
}

}  // namespace nodra::app
