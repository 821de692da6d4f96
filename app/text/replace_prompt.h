#pragma once
// TReplacePrompt: "Pytanie", asked at each occurrence while replacing with
// prompting on. Its four buttons answer Yes (the default), No, Cancel and
// All.

#include <QDialog>

#include "app/text/text_search.h"

class QPushButton;

namespace nodra::app {

class TReplacePrompt : public QDialog {
  Q_OBJECT

 public:
  explicit TReplacePrompt(QWidget* parent = nullptr);

  // Shows the question modally; closing the window counts as Cancel.
  TReplaceAnswer Ask();
  TReplaceAnswer Answer() const { return answer_; }

  QPushButton* btnYes;
  QPushButton* btnNo;
  QPushButton* btnCancel;
  QPushButton* btnAll;

 private:
  TReplaceAnswer answer_ = TReplaceAnswer::Cancel;
};

}  // namespace nodra::app
