// The English interface has no Polish left: every message of the table has
// an English text, every command of the action registry an English caption,
// and every window and dialog built with the English module loaded shows only
// English texts. A failure names the text and where it came from.
//
// A new dialog joins the check with one line in Dialogs() below.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>

#include "app/graph/coordinates_bar.h"
#include "app/graph/analysis_dialogs.h"
#include "app/graph/export_dialog.h"
#include "app/graph/watch_dialogs.h"
#include "app/main/about_box.h"
#include "app/main/action_registry.h"
#include "app/main/analysis_info_dialog.h"
#include "app/main/help_window.h"
#include "app/main/language_module.h"
#include "app/main/library_commands.h"
#include "app/main/main_form.h"
#include "app/main/main_settings.h"
#include "app/main/status_line.h"
#include "app/schematic/add_to_library_dialog.h"
#include "app/settings/algorithm_setup.h"
#include "app/settings/color_table_dialog.h"
#include "app/settings/graph_setup.h"
#include "app/settings/libraries_dialog.h"
#include "app/settings/paths_setup.h"
#include "app/settings/schematic_setup.h"
#include "app/settings/text_editor_setup.h"
#include "app/startup/startup_form.h"
#include "app/text/find_dialog.h"
#include "app/text/replace_dialog.h"
#include "app/text/replace_prompt.h"
#include "app/text/text_commands.h"
#include "ntl/messages.h"
#include "ntl/user_interface.h"
#include "tests/app/app_test_support.h"

namespace nodra::app {
namespace {

using test::App;
using test::TTempDir;

struct TEntry {
  int id;
  const char* polish;
  const char* english;  // null: the table gives no English text
};

#define NODRA_MSG(id, pl, en) {id, pl, en},
#define NODRA_MSG_PL(id, pl) {id, pl, nullptr},
constexpr TEntry kTable[] = {
#include "resources/messages.inc"
};
#undef NODRA_MSG
#undef NODRA_MSG_PL

// Texts that may be shown as they are in both languages although they
// would look Polish to the rules below (names).
const std::set<QString> kAllowed = {QStringLiteral("Nodra")};

// Polish words without diacritics that a forgotten text is likely to hold.
const char* const kPolishWords[] = {
    "nowy", "zapisz", "otwórz", "zamknij", "anuluj", "tak", "nie", "dodaj", "usun", "plik", "pliki", "okno",
    "pomoc", "edycja", "widok", "analiza", "opcje", "wstaw", "tekst", "projekt", "kolor", "kolory", "czcionka",
    "rozmiar", "wykresy", "biblioteki", "informacje", "wykonaj", "zakres", "kierunek", "globalny", "podaj",
    "nazwa", "nazwy", "linia", "elementy", "wersja", "symulacja", "dzielnik", "opornik", "uklad",
    "wszystkie", "katalog", "sciezka", "wyniki", "wartosc", "liczba", "przewod", "schemat", "symuluj",
};

// Why text looks Polish, or empty when it does not.
QString PolishIn(const QString& text) {
  if (text.isEmpty() || kAllowed.count(text)) return {};
  static const QString kLetters = QString::fromUtf8("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
  for (QChar c : text)
    if (kLetters.contains(c)) return QStringLiteral("the letter ") + c;
  QString plain = text;
  plain.remove(QLatin1Char('&'));
  for (const QString& word : plain.toLower().split(QRegularExpression(QStringLiteral("[^\\p{L}]+")), Qt::SkipEmptyParts))
    for (const char* polish : kPolishWords)
      if (word == QString::fromUtf8(polish)) return QStringLiteral("the word ") + word;
  return {};
}

void ExpectEnglish(const QString& text, const std::string& where) {
  const QString why = PolishIn(text);
  EXPECT_TRUE(why.isEmpty()) << "\"" << text.toStdString() << "\" (" << where << ") looks Polish: " << why.toStdString();
}

TEST(EnglishInterface, EveryMessageHasAnEnglishText) {
  int english = 0;
  for (const TEntry& e : kTable) {
    const std::string where = "message " + std::to_string(e.id) + " of resources/messages.inc";
    if (!e.english) {
      ADD_FAILURE() << "\"" << e.polish << "\" (" << where << ") has no English text: give it one with NODRA_MSG";
      continue;
    }
    ++english;
    ExpectEnglish(QString::fromUtf8(e.english), where);
  }
  EXPECT_GT(english, 300);
  // The rule itself.
  for (const char* polish : {"Błąd składni.", "Tekst", "Projekt1", "&Wykonaj", "Elementy cyfrowe"})
    EXPECT_FALSE(PolishIn(QString::fromUtf8(polish)).isEmpty()) << polish;
  for (const char* english : {"Other element... (Nodra)", "&Run", "Nodra", "Project1"})
    EXPECT_TRUE(PolishIn(QString::fromUtf8(english)).isEmpty()) << english;
}

// Every visible text of a widget and of the actions it holds, with a path
// to where it is: "Text editor settings > QLabel".
void CheckWidgetTree(QWidget& root, const std::string& name) {
  QList<QWidget*> widgets = root.findChildren<QWidget*>();
  widgets.prepend(&root);
  auto where = [&](const QObject& o, const char* what) {
    std::string path = name + " > ";
    // The window it sits in, by its class and title.
    const QObject* owner = &o;
    while (owner && !(owner->isWidgetType() && static_cast<const QWidget*>(owner)->isWindow())) owner = owner->parent();
    if (owner && owner != &root)
      path += std::string(owner->metaObject()->className()) + " \"" +
              static_cast<const QWidget*>(owner)->windowTitle().toStdString() + "\" > ";
    path += o.metaObject()->className();
    if (!o.objectName().isEmpty()) path += " \"" + o.objectName().toStdString() + "\"";
    return path + " " + what;
  };
  std::set<const QAction*> actions;
  for (QWidget* w : widgets) {
    // Texts the program does not write: the user's file names, numbers and the editors' contents.
    if (qobject_cast<QLineEdit*>(w) || w->inherits("QsciScintilla") || w->inherits("QAbstractSpinBox")) continue;
    // Toolbars show their titles in the main window's context menu.
    if (w->isWindow() || qobject_cast<QMdiSubWindow*>(w) || qobject_cast<QToolBar*>(w))
      ExpectEnglish(w->windowTitle(), where(*w, "title"));
    ExpectEnglish(w->toolTip(), where(*w, "tool tip"));
    ExpectEnglish(w->statusTip(), where(*w, "status tip"));
    if (auto* l = qobject_cast<QLabel*>(w)) ExpectEnglish(l->text(), where(*w, "text"));
    if (auto* b = qobject_cast<QAbstractButton*>(w)) ExpectEnglish(b->text(), where(*w, "text"));
    if (auto* g = qobject_cast<QGroupBox*>(w)) ExpectEnglish(g->title(), where(*w, "title"));
    if (auto* m = qobject_cast<QMenu*>(w)) ExpectEnglish(m->title(), where(*w, "title"));
    if (auto* c = qobject_cast<QComboBox*>(w); c && !c->inherits("QFontComboBox"))
      for (int i = 0; i < c->count(); ++i) ExpectEnglish(c->itemText(i), where(*w, "item"));
    if (auto* t = qobject_cast<QTabWidget*>(w))
      for (int i = 0; i < t->count(); ++i) ExpectEnglish(t->tabText(i), where(*w, "tab"));
    if (auto* t = qobject_cast<QTreeWidget*>(w); t && t->headerItem())
      for (int i = 0; i < t->columnCount(); ++i) ExpectEnglish(t->headerItem()->text(i), where(*w, "column"));
    for (QAction* a : w->actions()) actions.insert(a);
  }
  for (QAction* a : root.findChildren<QAction*>()) actions.insert(a);
  for (const QAction* a : actions) {
    ExpectEnglish(a->text(), where(*a, ("action \"" + a->text().toStdString() + "\"").c_str()));
    ExpectEnglish(a->toolTip(), where(*a, "action tool tip"));
    ExpectEnglish(a->statusTip(), where(*a, "action status tip"));
  }
}

class EnglishInterfaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    ASSERT_FALSE(ReInit(QStringLiteral(NODRA_BIN_DIR "/Nodra")).isEmpty()) << "the English module Nodra.ENG";
  }
  void TearDown() override { UnloadLanguageModule(); }
  TRecordingUserInterface ui{TAnswer::No};
};

TEST_F(EnglishInterfaceTest, EveryCommandHasAnEnglishCaption) {
  for (const TActionDef& def : MainActions()) {
    const std::string where = "command " + std::to_string(static_cast<int>(def.Cmd)) + ", caption message " +
                              std::to_string(def.CaptionMsg);
    EXPECT_TRUE(HasMsg(def.CaptionMsg)) << where;
    const QString caption = AppText(def.CaptionMsg);
    ExpectEnglish(caption, where);
    EXPECT_NE(caption.toStdString(), MsgIn(def.CaptionMsg, TLanguage::Polish))
        << where << ": the English caption is the Polish one";
  }
}

// Windows and dialogs as the program builds them, with a project in each
// editing mode open, so that every kind of child window is there.
TEST_F(EnglishInterfaceTest, EveryWindowAndDialogShowsEnglish) {
  TTempDir dir("english");
  for (const char* name : {"divider.ntl", "rc_lowpass_drawn.ntl", "rc_lowpass_drawn.ini"})
    std::filesystem::copy_file(std::string(NODRA_SOURCE_DIR "/examples/") + name, dir.File(name));
  TMainForm form(&ui, NODRA_BIN_DIR);
  form.resize(900, 600);
  ASSERT_TRUE(form.OpenProject(QString::fromStdString(dir.File("divider.ntl"))));
  ASSERT_TRUE(form.OpenProject(QString::fromStdString(dir.File("rc_lowpass_drawn.ntl"))));
  // The dialogs the main window makes when they are first asked for.
  form.Settings().TextEditorDialog();
  form.Settings().AlgorithmDialog();
  form.Settings().GraphDialog();
  form.Settings().PathsDialog();
  form.Settings().SchematicDialog();
  form.LibraryCommands().LibrariesDialog();
  form.LibraryCommands().ColorsDialog();
  form.AboutBox();
  form.PlaceDialog();
  form.Help();
  form.UpdateMenuItems();
  CheckWidgetTree(form, "main window");
  ExpectEnglish(form.StatusLine().Help(), "status bar hint");
  ExpectEnglish(form.StatusLine().Activity(), "status bar activity");
  ExpectEnglish(form.LibraryCommands().LibrariesDialog().AddDialog().windowTitle(), "add library dialog");

  // Dialogs made on their own.
  const std::vector<std::pair<std::string, std::function<QWidget*()>>> dialogs = {
      {"start-up window", [] { return new TStartupForm(); }},
      {"analysis information", [] { return new TAnalysisInfoDialog(project::TAnalysisInfo{}); }},
      {"export of results", [] { return new TdlgExportResults(); }},
      {"coordinates bar", [this] { return new TCoordinates(ui); }},
      {"repeat analysis", [this] { return new TRepeatDialog(ui); }},
      {"Fourier transform", [this] { return new TFourierSetup(ui); }},
      {"extend range", [] { return new TExtendRangeDialog(); }},
      {"formula editor", [] { return new TAddWatchDialog(); }},
      {"save project as class", [] { return new TdlgAddToLibrary(); }},
  };
  for (const auto& [name, make] : dialogs) {
    std::unique_ptr<QWidget> w(make());
    CheckWidgetTree(*w, name);
  }
  // The sweep dialog shows other controls for each kind of analysis.
  for (uint8_t kind = 1; kind <= 4; ++kind) {
    TSweepSetup sweep(ui);
    sweep.Fill(kind, nullptr, engine::TSimulationData{}, "0", "1", {"R1.R"});
    CheckWidgetTree(sweep, "sweep dialog of kind " + std::to_string(kind));
  }
}

}  // namespace
}  // namespace nodra::app
