#pragma once
// TTextCommands: the text window's commands of the main menu: find, find
// next, replace (with the replace prompt) and printing the netlist. It owns
// the single find, replace and prompt dialogs, which keep their last values.

#include <QString>
#include <functional>
#include <memory>

#include "app/text/text_search.h"

class QPrinter;
class QWidget;

namespace nodra {
class IUserInterface;
}

namespace nodra::app {

class TFindDialog;
class TReplaceDialog;
class TReplacePrompt;
class TMDIChildText;

class TTextCommands {
 public:
  TTextCommands(QWidget* parent, IUserInterface& ui);
  ~TTextCommands();

  // The menu commands: the dialog, then the search.
  void Find(TMDIChildText& window);
  void FindNext(TMDIChildText& window);
  void Replace(TMDIChildText& window);
  void PrintNetlist(TMDIChildText& window);

  // What the dialogs' OK does: remember the search in the window and run it.
  void FindFromDialog(TMDIChildText& window);
  void ReplaceFromDialog(TMDIChildText& window);
  // Prints the window's text with its title; false when nothing was printed.
  static bool PrintTo(TMDIChildText& window, QPrinter& printer);

  TFindDialog& FindDialog() { return *find_; }
  TReplaceDialog& ReplaceDialog() { return *replace_; }
  TReplacePrompt& Prompt() { return *prompt_; }
  // Asked at each occurrence while prompting; the prompt dialog by default.
  std::function<TReplaceAnswer()> AskReplace;

 private:
  void NotFound(const QByteArray& text);

  QWidget* parent_;
  IUserInterface& ui_;
  std::unique_ptr<TFindDialog> find_;
  std::unique_ptr<TReplaceDialog> replace_;
  std::unique_ptr<TReplacePrompt> prompt_;
};

}  // namespace nodra::app
