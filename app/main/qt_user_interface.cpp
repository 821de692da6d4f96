#include "app/main/qt_user_interface.h"

#include <QMessageBox>

#include "app/main/app_messages.h"
#include "app/main/status_line.h"
#include "ntl/messages.h"

namespace nodra::app {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

void TQtUserInterface::ShowMessage(const std::string& text, TMsgKind kind) {
  switch (kind) {
    case TMsgKind::Error:
      QMessageBox::critical(parent_, Q(Msg(kMsgErrorCaption)), Q(text));
      break;
    case TMsgKind::Warning:
      QMessageBox::warning(parent_, Q(Msg(kMsgWarningCaption)), Q(text));
      break;
    case TMsgKind::Info:
      QMessageBox::information(parent_, Q(Msg(kMsgInformationCaption)), Q(text));
      break;
  }
}

TAnswer TQtUserInterface::Ask(const std::string& text, TButtons buttons) {
  QMessageBox::StandardButtons set;
  switch (buttons) {
    case TButtons::Ok: set = QMessageBox::Ok; break;
    case TButtons::OkCancel: set = QMessageBox::Ok | QMessageBox::Cancel; break;
    case TButtons::YesNo: set = QMessageBox::Yes | QMessageBox::No; break;
    case TButtons::YesNoCancel: set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
  }
  switch (QMessageBox::question(parent_, Q(Msg(kMsgWarningCaption)), Q(text), set)) {
    case QMessageBox::Ok: return TAnswer::Ok;
    case QMessageBox::Yes: return TAnswer::Yes;
    case QMessageBox::No: return TAnswer::No;
    default: return TAnswer::Cancel;
  }
}

void TQtUserInterface::SetStatus(const std::string& text) { status_.SetActivity(Q(text)); }

}  // namespace nodra::app
