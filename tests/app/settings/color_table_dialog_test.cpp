// The colour table dialog: modifying and inverting in place, cancel restoring
// the table as shown, OK applying it; the table stored under ColorTbl.

#include "app/settings/color_table_dialog.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>

#include "ntl/messages.h"
#include "tests/app/app_test_support.h"

namespace nodra::app {
namespace {

using results::TColor;
using results::TColorTable;
using test::App;

class ColorTableDialogTest : public ::testing::Test {
 protected:
  // The language is set before the dialog is built, so its captions come out in Polish.
  void SetUp() override {
    App();
    SetLanguage(TLanguage::Polish);
    owned_ = std::make_unique<TdlgColorTbl>(table_);
    // Replaces the colour chooser: each call records the colour offered and returns answer_, where
    // nullopt plays a cancelled choice.
    owned_->ChooseColor = [this](TColor current) -> std::optional<TColor> {
      offered_.push_back(current);
      return answer_;
    };
  }
  void Select(int row) { Dialog().lbColors->setCurrentRow(row); }

  // Declared before owned_, so the dialog, which edits table_ in place, is destroyed first.
  TColorTable table_;
  std::unique_ptr<TdlgColorTbl> owned_;
  TdlgColorTbl& Dialog() { return *owned_; }
  std::optional<TColor> answer_;
  std::vector<TColor> offered_;
};

TEST_F(ColorTableDialogTest, ControlsAndRows) {
  EXPECT_EQ(Dialog().windowTitle(), QString::fromUtf8("Tablica kolorów"));
  // One row for each of the 256 table entries, each 16 pixels high.
  EXPECT_EQ(Dialog().lbColors->count(), 256);
  EXPECT_TRUE(Dialog().btnOk->isDefault());
  EXPECT_EQ(Dialog().btnCancel->text(), "&Anuluj");
  EXPECT_EQ(Dialog().btnInvert->text(), QString::fromUtf8("&Odwróć"));
  EXPECT_EQ(Dialog().btnModify->text(), "&Modyfikuj...");
  EXPECT_EQ(Dialog().lbColors->visualItemRect(Dialog().lbColors->item(0)).height(), 16);
}

TEST_F(ColorTableDialogTest, RowShowsItsColourAtTheRightOnWhite) {
  // Set before show, so the first paint already has it.
  table_.Colors[1] = 0x00FF00;  // green
  Dialog().resize(300, 400);
  Dialog().show();
  const QImage image = Dialog().lbColors->viewport()->grab().toImage();
  const QRect row = Dialog().lbColors->visualItemRect(Dialog().lbColors->item(1));
  const int y = row.center().y();
  // The swatch sits near the right edge: 15 pixels in is the colour, 30 is the black outline, and
  // 2 and 40 are white.
  EXPECT_EQ(QColor(image.pixel(row.right() - 15, y)), QColor(0, 255, 0));
  EXPECT_EQ(QColor(image.pixel(row.right() - 30, y)), QColor(Qt::black));  // outline
  EXPECT_EQ(QColor(image.pixel(row.right() - 2, y)), QColor(Qt::white));
  EXPECT_EQ(QColor(image.pixel(row.right() - 40, y)), QColor(Qt::white));
  Dialog().reject();
}

TEST_F(ColorTableDialogTest, ModifyChangesTheSelectedEntryAtOnce) {
  Dialog().show();
  answer_ = 0x00FF7F;
  // With no row selected, Modify neither offers a colour nor touches the table.
  Dialog().btnModify->click();  // no row selected
  EXPECT_TRUE(offered_.empty());
  EXPECT_EQ(table_, TColorTable());

  Select(12);
  Dialog().btnModify->click();
  ASSERT_EQ(offered_.size(), 1u);
  // Entry 12's current value in a fresh table is what gets offered.
  EXPECT_EQ(offered_[0], 0x0000FFu);
  EXPECT_EQ(table_.Colors[12], 0x00FF7Fu);

  answer_ = std::nullopt;  // the colour dialog cancelled
  Dialog().btnModify->click();
  // A nullopt answer leaves the entry as it was.
  EXPECT_EQ(table_.Colors[12], 0x00FF7Fu);
  Dialog().reject();
}

TEST_F(ColorTableDialogTest, CancelRestoresWhatWasShownAndOkApplies) {
  struct Row {
    const char* name;
    int inversions;
    bool ok;
  } rows[] = {{"modified then cancelled", 0, false}, {"modified, inverted, cancelled", 1, false},
              {"inverted twice, modified, cancelled", 2, false}, {"modified, inverted, OK", 1, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    table_ = TColorTable();
    // Changed before showing, so cancel must bring back this value, not the default.
    table_.Colors[40] = 0x102030;  // a change from before the dialog was shown
    const TColorTable shown = table_;
    int applied = 0;
    // The same dialog serves every row, so the connection is removed at the end of each.
    auto connection = QObject::connect(&Dialog(), &TdlgColorTbl::Applied, [&] { ++applied; });
    Dialog().show();
    answer_ = 0xABCDEF;
    Select(3);
    Dialog().btnModify->click();
    Select(40);
    Dialog().btnModify->click();
    for (int i = 0; i < row.inversions; ++i) Dialog().btnInvert->click();
    (row.ok ? Dialog().btnOk : Dialog().btnCancel)->click();
    EXPECT_FALSE(Dialog().isVisible());
    // OK keeps both modified entries and one net inversion (two cancel out) and emits Applied
    // once. Cancel restores shown after any inversions and emits nothing.
    if (row.ok) {
      TColorTable expected = shown;
      expected.Colors[3] = expected.Colors[40] = 0xABCDEF;
      expected.Invert();
      EXPECT_EQ(table_, expected);
      EXPECT_EQ(applied, 1);
    } else {
      EXPECT_EQ(table_, shown);
      EXPECT_EQ(applied, 0);
    }
    QObject::disconnect(connection);
  }
}

TEST_F(ColorTableDialogTest, TableRoundTripThroughTheSettings) {
  test::TTempDir dir("color_table");
  const QString file = QString::fromStdString(dir.File("settings.ini"));
  TColorTable saved;
  saved.Colors[5] = 0x0A0B0C;
  saved.Colors[255] = 0xFFFFFF;
  saved.Colors[0] = 0xFFFFFF;
  {
    QSettings s(file, QSettings::IniFormat);
    // Entries are stored as integers under ColorTbl/ColorN; the Other key outside that group must
    // not disturb loading.
    SaveColorTable(s, saved);
    s.setValue(QStringLiteral("Other"), 1);
  }
  {
    QSettings s(file, QSettings::IniFormat);
    EXPECT_EQ(s.value(QStringLiteral("ColorTbl/Color5")).toInt(), 0x0A0B0C);
    TColorTable loaded;
    LoadColorTable(s, loaded);
    EXPECT_EQ(loaded, saved);
    // Entry 6 now holds text that is not a number, and entry 7 is removed.
    s.setValue(QStringLiteral("ColorTbl/Color6"), QStringLiteral("teal"));
    s.remove(QStringLiteral("ColorTbl/Color7"));
  }
  QSettings s(file, QSettings::IniFormat);
  TColorTable partial;
  partial.Colors[6] = partial.Colors[7] = 0x111111;
  LoadColorTable(s, partial);
  EXPECT_EQ(partial.Colors[6], 0x111111u);  // unreadable: kept
  EXPECT_EQ(partial.Colors[7], 0x111111u);  // missing: kept
  EXPECT_EQ(partial.Colors[5], 0x0A0B0Cu);
}

TEST(ColorTableColors, QtColourConversion) {
  // TColor keeps red in the low byte and blue in the third, so 0x800000 is blue 128 and (1, 2, 3)
  // becomes 0x030201.
  EXPECT_EQ(ToQColor(0x0000FF), QColor(255, 0, 0));  // red in the low byte
  EXPECT_EQ(ToQColor(0x800000), QColor(0, 0, 128));
  EXPECT_EQ(FromQColor(QColor(1, 2, 3)), 0x030201u);
}

}  // namespace
}  // namespace nodra::app
