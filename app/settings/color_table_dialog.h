#pragma once
// "Tablica kolorów": edits the program's colour table in place. Cancel puts
// back the table as it was when the dialog was shown; OK applies it to the
// windows.

#include <QDialog>
#include <QStyledItemDelegate>
#include <functional>
#include <optional>

#include "results/color_table.h"

class QListWidget;
class QPushButton;
class QSettings;

namespace nodra::app {

// A table colour (00BBGGRR) as Qt's colour, and back.
QColor ToQColor(results::TColor color);
results::TColor FromQColor(const QColor& color);

// The table under "ColorTbl" of the program settings: "Color0" to "Color255".
void LoadColorTable(QSettings& settings, results::TColorTable& table);
void SaveColorTable(QSettings& settings, const results::TColorTable& table);

class TdlgColorTbl : public QDialog {
  Q_OBJECT

 public:
  explicit TdlgColorTbl(results::TColorTable& table, QWidget* parent = nullptr);

  // Copies the table aside; showing the dialog does it.
  void TakeSnapshot();
  // "&Modyfikuj..." and a double click: the colour dialog on the selected entry.
  void ModifyClick();
  // "&Odwróć": every entry inverted.
  void InvertClick();

  // Runs the colour dialog on a colour; nothing when it was cancelled. Tests replace it.
  std::function<std::optional<results::TColor>(results::TColor current)> ChooseColor;

  QListWidget* lbColors;
  QPushButton* btnOk;
  QPushButton* btnCancel;
  QPushButton* btnInvert;
  QPushButton* btnModify;

 signals:
  // OK: the windows are to be drawn with the table again.
  void Applied();

 public slots:
  void accept() override;
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  results::TColorTable& table_;
  results::TColorTable snapshot_;
};

}  // namespace nodra::app
