/*
 * Implements the core's user interface with Qt message boxes and the status line. Every box,
 * whether a message or a question, is built by MakeMessageBox, which feeds its text through
 * BreakLongRuns and widens the box to its caption.
 */
#include "app/main/qt_user_interface.h"

#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

#include "app/main/app_messages.h"
#include "app/main/status_line.h"
#include "ntl/messages.h"

namespace nodra::app {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

QString BreakLongRuns(const QString& text, int run) {
  QString out;
  int inRun = 0;
  for (QChar c : text) {
    out += c;
    // A blank restarts the count. With run 40, a 95-character name without blanks gets a break
    // after characters 40 and 80. A run of 0 or less adds nothing.
    inRun = c.isSpace() ? 0 : inRun + 1;
    if (run > 0 && inRun == run) {
      out += QChar(0x200B);
      inRun = 0;
    }
  }
  return out;
}

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                                            const QString& text, QMessageBox::StandardButtons buttons) {
  auto box = std::make_unique<QMessageBox>(icon, caption, BreakLongRuns(text), buttons, parent);
  // Plain text, so characters in a file name that look like markup show as typed.
  box->setTextFormat(Qt::PlainText);
  // The window manager cuts a caption wider than the box; the box grows to hold it.
  const int captionWidth = box->fontMetrics().horizontalAdvance(caption) + 160;
  // A zero-height spacer across all columns in a new last row sets the box's minimum width without
  // moving its contents; a box whose layout is no grid keeps its own width.
  if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
    grid->addItem(new QSpacerItem(captionWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0,
                  1, grid->columnCount());
  return box;
}

void TQtUserInterface::ShowMessage(const std::string& text, TMsgKind kind) {
  QMessageBox::Icon icon = QMessageBox::Information;
  int caption = kMsgInformationCaption;
  switch (kind) {
    case TMsgKind::Error: icon = QMessageBox::Critical, caption = kMsgErrorCaption; break;
    case TMsgKind::Warning: icon = QMessageBox::Warning, caption = kMsgWarningCaption; break;
    case TMsgKind::Info: break;
  }
  MakeMessageBox(parent_, icon, Q(Msg(caption)), Q(text), QMessageBox::Ok)->exec();
}

TAnswer TQtUserInterface::Ask(const std::string& text, TButtons buttons) {
  QMessageBox::StandardButtons set;
  switch (buttons) {
    case TButtons::Ok: set = QMessageBox::Ok; break;
    case TButtons::OkCancel: set = QMessageBox::Ok | QMessageBox::Cancel; break;
    case TButtons::YesNo: set = QMessageBox::Yes | QMessageBox::No; break;
    case TButtons::YesNoCancel: set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
  }
  // Questions always carry the warning caption. Any result other than Ok, Yes or No, including the
  // Cancel button, is read as Cancel.
  switch (MakeMessageBox(parent_, QMessageBox::Question, Q(Msg(kMsgWarningCaption)), Q(text), set)->exec()) {
    case QMessageBox::Ok: return TAnswer::Ok;
    case QMessageBox::Yes: return TAnswer::Yes;
    case QMessageBox::No: return TAnswer::No;
    default: return TAnswer::Cancel;
  }
}

void TQtUserInterface::SetStatus(const std::string& text) { status_.SetActivity(Q(text)); }

}  // namespace nodra::app
