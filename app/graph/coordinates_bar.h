#pragma once
// TCoordinates: the coordinates bar docked in the "Współrzędne" tool bar. It
// shows and edits the two cursors of one graph window and starts the curve
// searches; its rules live in results::TCoordinatesModel, this widget only
// mirrors them.

#include <QWidget>
#include <array>
#include <functional>

#include "results/coordinates_model.h"

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace nodra {
class IUserInterface;
}

namespace nodra::app {

class TCoordinates : public QWidget {
  Q_OBJECT

 public:
  TCoordinates(IUserInterface& ui, QWidget* parent = nullptr);

  results::TCoordinatesModel& Model() { return model_; }
  // A new target (null: none): fields, buttons and states follow.
  void SetTarget(results::ICursorTarget* target);
  results::ICursorTarget* Target() const { return model_.Target(); }
  // The target's cursors changed: fields and buttons again.
  void Refresh();
  // "Pełny" or "Skrócony".
  void SetFull(bool full);

  QLineEdit* Field(results::TCoordField f) const { return fields_[static_cast<std::size_t>(f)]; }
  QToolButton* TracingButton() const { return tracing_; }
  QToolButton* SearchButton(results::TSearchMode mode) const;
  QPushButton* ApplyButton() const { return apply_; }
  QLabel* SlopeValue() const { return slopeValue_; }
  QWidget* SlopePanel() const { return slopePanel_; }
  QAction* FullAction() const { return full_; }
  QAction* ShortAction() const { return short_; }

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void Apply();
  void ShowModel();

  IUserInterface& ui_;
  results::TCoordinatesModel model_;
  std::array<QLineEdit*, results::kCoordFieldCount> fields_{};
  QToolButton* tracing_;
  QToolButton* maximum_;
  QToolButton* minimum_;
  QToolButton* slope_;
  QPushButton* apply_;
  QWidget* slopePanel_;
  QLabel* slopeValue_;
  QAction* full_;
  QAction* short_;
  std::vector<QWidget*> fullOnly_;  // hidden in the shortened form
  bool showing_ = false;            // fields being filled, not typed
};

}  // namespace nodra::app
