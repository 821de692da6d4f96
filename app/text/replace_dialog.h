#pragma once
// TReplaceDialog: "Znajdź i zamień", the find dialog with the replacement
// text and the choice of being asked at each occurrence. It always replaces
// every occurrence in its scope.

#include "app/text/find_dialog.h"

namespace nodra::app {

class TReplaceDialog : public TFindDialog {
  Q_OBJECT

 public:
  explicit TReplaceDialog(QWidget* parent = nullptr);

  QString Replacement() const;
  void SetReplacement(const QString& text);
  TSearchOptions Options() const override;
  void SetOptions(const TSearchOptions& options) override;

  QLineEdit* edReplace;
  QCheckBox* cbPrompt;
};

}  // namespace nodra::app
