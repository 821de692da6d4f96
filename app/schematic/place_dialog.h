#pragma once
// TdlgPlaceElement: the insert dialog "Wstaw obiekt" over TPlaceDialogCore.
// A name box with type-ahead above the sorted class list, the library box,
// the kind (models or graphics), the chosen class's symbol and model, a
// preview of the symbol and the model's parameters and description. The
// property editor's browse button uses it in class-change mode.

#include <QDialog>
#include <functional>
#include <optional>
#include <string>

#include "project/place_dialog_core.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace nodra::app {

class TPlacePreview;

class TdlgPlaceElement : public QDialog {
  Q_OBJECT

 public:
  explicit TdlgPlaceElement(modelapi::TLibrariesSetup& setup, QWidget* parent = nullptr);
  ~TdlgPlaceElement() override;

  // Insert mode; on OK place(graphic class, model class) is called.
  void Insert(project::TDesktop& desktop,
              const std::function<void(const std::string& graphic, const std::string& model)>& place);
  // Class-change mode: the class chosen, or nullopt when cancelled.
  std::optional<std::string> ChooseClass(project::TDesktop& desktop, const std::string& current, bool graphic);

  project::TPlaceDialogCore& Core() { return core_; }
  QLineEdit& NameBox() const { return *name_; }
  QListWidget& ClassList() const { return *classes_; }
  QComboBox& LibraryBox() const { return *library_; }
  QRadioButton& ModelsButton() const { return *models_; }
  QRadioButton& GraphicsButton() const { return *graphics_; }
  QLabel& GraphicLabel() const { return *graphicClass_; }
  QLabel& ModelLabel() const { return *modelClass_; }
  QLabel& DescriptionLabel() const { return *description_; }
  QListWidget& ParameterList() const { return *parameters_; }
  QPushButton& InsertButton() const { return *insert_; }
  // As if text were typed into the name box.
  void TypeName(const QString& text);
  // The preview when a symbol shows, else the panel "[Nie można wyświetlić grafiki]".
  bool PictureShown() const;
  QWidget& Preview() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Everything from the core again.
  void Show();
  void ShowSelection();
  bool Run();

  project::TPlaceDialogCore core_;
  QLineEdit* name_;
  QListWidget* classes_;
  QComboBox* library_;
  QRadioButton* models_;
  QRadioButton* graphics_;
  QLabel* graphicClass_;
  QLabel* modelClass_;
  QLabel* description_;
  QListWidget* parameters_;
  QStackedWidget* pictureStack_;
  TPlacePreview* preview_;
  QPushButton* insert_;
  bool filling_ = false;
};

}  // namespace nodra::app
