/*
 * Implements the text window's menu commands over three dialogs created once and reused, so each
 * keeps what was last entered. Find and Replace run their dialog and, on OK, store the search in
 * the window's Search state and run it through the editor search functions. FindNext repeats that
 * stored search from the caret. Printing goes through a QsciPrinter that reserves room for a title
 * and forces black-on-white output, restoring the editor's print colour mode afterwards.
 */
#include "app/text/text_commands.h"

#include <Qsci/qsciprinter.h>
#include <Qsci/qsciscintilla.h>

#include <QFileInfo>
#include <QPainter>
#include <QPrintDialog>

#include "app/text/find_dialog.h"
#include "app/main/language_module.h"
#include "app/text/mdi_child_text.h"
#include "app/text/replace_dialog.h"
#include "app/text/replace_prompt.h"
#include "app/text/search_messages.h"
#include "ntl/user_interface.h"

namespace nodra::app {

namespace {

// The editor's printing, with the title over every page and dark text on
// white paper whatever the screen colours are.
class TNetlistPrinter : public QsciPrinter {
 public:
  explicit TNetlistPrinter(QString title) : title_(std::move(title)) {}
  // Reserves two line heights at the top of every page whether or not it is drawing, so the page
  // layout matches between measuring and printing; the title sits on the first of those lines.
  void formatPage(QPainter& painter, bool drawing, QRect& area, int pageNumber) override {
    Q_UNUSED(pageNumber);
    const int height = painter.fontMetrics().height();
    if (drawing) painter.drawText(area.left(), area.top() + painter.fontMetrics().ascent(), title_);
    area.setTop(area.top() + height * 2);
  }

 private:
  QString title_;
};

QString PrintTitle(const TMDIChildText& window) {
  return AppText(kMsgPrintTitle) + QStringLiteral(" - ") + window.FileName();
}

bool PrintWith(QsciPrinter& printer, TMDIChildText& window) {
  QsciScintilla* ed = window.Editor();
  // The previous print colour mode is read first and restored after printing, so the editor's own
  // setting survives a print.
  const long mode = ed->SendScintilla(QsciScintilla::SCI_GETPRINTCOLOURMODE);
  ed->SendScintilla(QsciScintilla::SCI_SETPRINTCOLOURMODE, static_cast<unsigned long>(QsciScintilla::SC_PRINT_BLACKONWHITE));
  printer.setMagnification(0);
  const bool printed = printer.printRange(ed) != 0;
  ed->SendScintilla(QsciScintilla::SCI_SETPRINTCOLOURMODE, static_cast<unsigned long>(mode));
  return printed;
}

}  // namespace

TTextCommands::TTextCommands(QWidget* parent, IUserInterface& ui)
    : parent_(parent),
      ui_(ui),
      find_(std::make_unique<TFindDialog>(parent)),
      replace_(std::make_unique<TReplaceDialog>(parent)),
      prompt_(std::make_unique<TReplacePrompt>(parent)) {
  // Default asker; it can be replaced to answer without showing the dialog.
  AskReplace = [this] { return prompt_->Ask(); };
}

TTextCommands::~TTextCommands() = default;

void TTextCommands::NotFound(const QByteArray& text) {
  ui_.ShowMessage((AppText(kMsgNotFound) + QString::fromUtf8(text)).toStdString(), TMsgKind::Info);
}

void TTextCommands::Find(TMDIChildText& window) {
  QsciScintilla* ed = window.Editor();
  // Only a single-line selection seeds the find text; a multi-line one leaves the last text in
  // place.
  if (ed->hasSelectedText() && !ed->selectedText().contains(QLatin1Char('\n')))
    find_->SetText(ed->selectedText());
  if (find_->exec() == QDialog::Accepted) FindFromDialog(window);
}

void TTextCommands::FindFromDialog(TMDIChildText& window) {
  window.Search = {find_->Text().toUtf8(), find_->Options()};
  // The empty text is still stored, so a following FindNext does nothing.
  if (window.Search.Text.isEmpty()) return;
  if (!FindInEditor(*window.Editor(), window.Search.Text, window.Search.Options)) NotFound(window.Search.Text);
}

void TTextCommands::FindNext(TMDIChildText& window) {
  if (window.Search.Text.isEmpty()) return;
  // Find next never replaces or prompts, whatever the last dialog asked.
  TSearchOptions options = window.Search.Options;
  options.EntireScope = false;  // again from the cursor
  options.ReplaceAll = false;
  options.Prompt = false;
  if (!FindInEditor(*window.Editor(), window.Search.Text, options)) NotFound(window.Search.Text);
}

void TTextCommands::Replace(TMDIChildText& window) {
  if (replace_->exec() == QDialog::Accepted) ReplaceFromDialog(window);
}

void TTextCommands::ReplaceFromDialog(TMDIChildText& window) {
  window.Search = {replace_->Text().toUtf8(), replace_->Options()};
  if (window.Search.Text.isEmpty()) return;
  // The replacement text is not kept in the window's Search, so FindNext only finds.
  const TReplaceResult result = ReplaceInEditor(*window.Editor(), window.Search.Text, replace_->Replacement().toUtf8(),
                                                window.Search.Options, AskReplace);
  if (!result.Found) NotFound(window.Search.Text);
}

bool TTextCommands::PrintTo(TMDIChildText& window, QPrinter& printer) {
  auto* qsci = dynamic_cast<QsciPrinter*>(&printer);
  if (qsci) return PrintWith(*qsci, window);
  // A plain printer (from elsewhere): copy its set-up into one of ours.
  TNetlistPrinter own(PrintTitle(window));
  own.setOutputFormat(printer.outputFormat());
  own.setOutputFileName(printer.outputFileName());
  own.setPrinterName(printer.printerName());
  own.setPageLayout(printer.pageLayout());
  own.setDocName(PrintTitle(window));
  return PrintWith(own, window);
}

void TTextCommands::PrintNetlist(TMDIChildText& window) {
  TNetlistPrinter printer(PrintTitle(window));
  printer.setDocName(PrintTitle(window));
  printer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
  QPrintDialog dialog(&printer, parent_);
  // A cancelled dialog prints nothing, and the result of the print itself is not reported.
  if (dialog.exec() != QDialog::Accepted) return;
  PrintWith(printer, window);
}

}  // namespace nodra::app
