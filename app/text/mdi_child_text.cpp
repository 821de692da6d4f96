/*
 * Hosts one text-mode editor in an MDI child: a Scintilla editor styled by the NTL lexer and
 * seeded with a circuit template until Load replaces it. Load and SaveAs record the absolute file
 * name and clear the modified flag, and the editor's text-change signal sets that flag again. Each
 * such change and each selection change is reported through StateChanged, and closing asks
 * CloseQuery first when one is set.
 */
#include "app/text/mdi_child_text.h"

#include <Qsci/qsciscintilla.h>

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <exception>

#include "app/text/kwo_nodra2_syn.h"
#include "ntl/atomic_file.h"

namespace nodra::app {

namespace {

// What a window shows before a file is loaded: a circuit to start from.
const char* const kCircuitTemplate =
    "circuit NowyUklad;\n"
    "\n"
    "//deklaracje węzłów:\n"
    "node Gnd = 0;\n"
    "node Vcc = 10;\n"
    "\n"
    "{\n"
    "//elementy układu:\n"
    "\n"
    "}\n"
    "\n"
    "//podukłady i modele (opcjonalnie):";

}  // namespace

// The lexer is parented to the editor, so Qt deletes it with the editor, which is a child of this
// window; WA_DeleteOnClose makes an accepted close delete the whole window.
TMDIChildText::TMDIChildText(QWidget* parent)
    : QMdiSubWindow(parent), editor_(new QsciScintilla(this)), lexer_(new TKwoNodra2Syn(editor_)) {
  setAttribute(Qt::WA_DeleteOnClose);
  editor_->setUtf8(true);
  editor_->setLexer(lexer_);
  // Width zero hides the first two margins, so no line numbers or symbol column show.
  editor_->setMarginWidth(0, 0);
  editor_->setMarginWidth(1, 0);
  editor_->setAutoIndent(true);
  editor_->setIndentationsUseTabs(false);
  editor_->setTabIndents(true);
  editor_->setCaretForegroundColor(Qt::white);
  editor_->setSelectionBackgroundColor(QColor(0x00, 0x00, 0x80));
  editor_->setSelectionForegroundColor(Qt::white);
  editor_->SendScintilla(QsciScintilla::SCI_SETUNDOCOLLECTION, 1L);
  // The horizontal scroll bar follows the longest line shown, from nothing:
  // a text that fits shows none.
  editor_->SendScintilla(QsciScintilla::SCI_SETSCROLLWIDTH, 1L);
  editor_->SendScintilla(QsciScintilla::SCI_SETSCROLLWIDTHTRACKING, 1L);
  // The template is set before the textChanged connection below, so it does not mark a new window
  // modified.
  editor_->setText(QString::fromUtf8(kCircuitTemplate));
  setWidget(editor_);
  connect(editor_, &QsciScintilla::textChanged, this, [this] {
    modified_ = true;
    setWindowModified(true);
    emit StateChanged();
  });
  connect(editor_, &QsciScintilla::selectionChanged, this, &TMDIChildText::StateChanged);
  UpdateCaption();
}

bool TMDIChildText::Load(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.readAll();
  // Offsets of errors are bytes of the file, so the editor holds the bytes
  // as they are (UTF-8 texts show their letters).
  editor_->SendScintilla(QsciScintilla::SCI_SETTEXT, bytes.constData());
  // Emptying the undo buffer keeps undo from stepping back to the template or the previous file.
  editor_->SendScintilla(QsciScintilla::SCI_EMPTYUNDOBUFFER);
  editor_->SendScintilla(QsciScintilla::SCI_GOTOPOS, 0L);
  fileName_ = QFileInfo(fileName).absoluteFilePath();
  // Cleared only after the text is in place, so the load itself leaves the window unmodified.
  modified_ = false;
  UpdateCaption();
  emit StateChanged();
  return true;
}

QByteArray TMDIChildText::Text() const {
  const long length = editor_->SendScintilla(QsciScintilla::SCI_GETLENGTH);
  // SCI_GETLENGTH counts bytes; left(length) trims whatever bytes() returns to exactly that count.
  return editor_->bytes(0, static_cast<int>(length)).left(length);
}

QString TMDIChildText::SaveAs(const QString& fileName) {
  const QByteArray bytes = Text();
  try {
    ntl::WriteFileAtomically(fileName.toStdString(), std::string_view(bytes.constData(), bytes.size()));
  } catch (const std::exception& e) {
    // On failure the file name and modified flag stay as they were, so the window still shows
    // unsaved changes.
    return QString::fromUtf8(e.what());
  }
  fileName_ = QFileInfo(fileName).absoluteFilePath();
  modified_ = false;
  UpdateCaption();
  emit StateChanged();
  return {};
}

void TMDIChildText::SelectRange(int start, int end) {
  const long length = editor_->SendScintilla(QsciScintilla::SCI_GETLENGTH);
  // Example with a 10-byte text: start -5 and end 3 select 0..3, while start 8 and end 4 give from
  // 8 and to 8, an empty selection.
  const long from = std::clamp<long>(start, 0, length);
  const long to = std::clamp<long>(end, from, length);
  // The red background is not reset afterwards, so later selections in this editor are red too.
  editor_->setSelectionBackgroundColor(Qt::red);
  editor_->SendScintilla(QsciScintilla::SCI_SETSEL, static_cast<unsigned long>(from), to);
  editor_->SendScintilla(QsciScintilla::SCI_SCROLLCARET);
  editor_->setFocus();
}

void TMDIChildText::closeEvent(QCloseEvent* event) {
  // Without a CloseQuery the close goes ahead; with one, false ignores the event and keeps the
  // window open.
  if (CloseQuery && !CloseQuery(*this)) {
    event->ignore();
    return;
  }
  QMdiSubWindow::closeEvent(event);
}

void TMDIChildText::UpdateCaption() {
  // "[*]" shows the modified marker where the style puts it.
  setWindowTitle(fileName_.isEmpty() ? QString() : QFileInfo(fileName_).fileName() + QStringLiteral("[*]"));
  setWindowModified(modified_);
}

// Only the flag and the title's modified marker change; StateChanged is not emitted.
void TMDIChildText::SetModified(bool modified) {
  modified_ = modified;
  setWindowModified(modified);
}

}  // namespace nodra::app
