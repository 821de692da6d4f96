#pragma once
// TFindDialog: "Znajdź", the search text and its options for the text
// window. Created once and kept, so it shows the last values again.

#include <QDialog>

#include "app/text/text_search.h"

class QCheckBox;
class QGridLayout;
class QLineEdit;
class QRadioButton;

namespace nodra::app {

class TFindDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TFindDialog(QWidget* parent = nullptr);

  QString Text() const;
  void SetText(const QString& text);
  // The flags of the options shown (never the replace ones).
  virtual TSearchOptions Options() const;
  virtual void SetOptions(const TSearchOptions& options);

  QLineEdit* edText;
  QCheckBox* cbMatchCase;
  QCheckBox* cbWholeWord;
  QRadioButton* rbForward;
  QRadioButton* rbBackward;
  QRadioButton* rbGlobal;
  QRadioButton* rbSelected;
  QRadioButton* rbFromCursor;
  QRadioButton* rbEntireScope;

 protected:
  // Rows below the search text for the replace dialog's own fields.
  QGridLayout* fields_;
};

}  // namespace nodra::app
