/*
 * Checks the main-window command table returned by MainActions: each command appears once with a
 * caption in the message catalogue, only Ctrl+D and Ctrl+F are claimed by more than one command,
 * and ResolveShortcuts leaves each key with at most one enabled command. IsEnabled turns an enable
 * rule and the flags of a TWindowState into on or off. EnabledFor applies it across the table in
 * table order, so its flags line up index by index with the definitions passed to
 * ResolveShortcuts. The symbol-placing commands are checked against a fixed set of classes and
 * must be enabled in graphics mode only.
 */
#include "app/main/action_registry.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "ntl/messages.h"

namespace nodra::app {
namespace {

std::vector<bool> EnabledFor(const TWindowState& state) {
  std::vector<bool> enabled;
  for (const auto& def : MainActions()) enabled.push_back(IsEnabled(def.Rule, state));
  return enabled;
}

TEST(ActionRegistry, EveryCommandOnceWithACaption) {
  std::set<TCmd> seen;
  for (const auto& def : MainActions()) {
    EXPECT_TRUE(seen.insert(def.Cmd).second) << "command listed twice, caption " << def.CaptionMsg;
    EXPECT_TRUE(HasMsg(def.CaptionMsg)) << def.CaptionMsg;
  }
  // Captions are looked up by id for each language, and the ampersand marks the menu accelerator
  // letter, as in "S&ave".
  EXPECT_EQ(MsgIn(70012, TLanguage::Polish), "Z&apisz");
  EXPECT_EQ(MsgIn(70012, TLanguage::English), "S&ave");
  EXPECT_EQ(MsgIn(70081, TLanguage::English), "&Check project");
}

TEST(ActionRegistry, OnlyTheTwoKnownKeysAreShared) {
  std::map<std::string, int> uses;
  // Shortcut is a C string; an empty one, found by testing its first character, means the command
  // has no key and is not counted.
  for (const auto& def : MainActions())
    if (*def.Shortcut) ++uses[def.Shortcut];
  std::set<std::string> shared;
  for (const auto& [key, n] : uses)
    if (n > 1) shared.insert(key);
  EXPECT_EQ(shared, (std::set<std::string>{"Ctrl+D", "Ctrl+F"}));
  EXPECT_EQ(uses["Alt+F9"], 1);
}

// Whatever set of commands is enabled, ResolveShortcuts must hand each key to at most one enabled
// command; the case with every command on forces both shared keys into conflict.
TEST(ActionRegistry, NoKeyMeansTwoEnabledCommands) {
  struct TCase {
    const char* name;
    TWindowState state;
    std::vector<bool> enabled;  // empty: from the rules
  };
  TWindowState text;
  text.Child = text.Desktop = text.Text = text.Selection = text.CanUndo = text.CanRedo = text.CanPaste = true;
  const std::vector<bool> all(MainActions().size(), true);
  const TCase cases[] = {
      {"no window", {}, {}},
      {"text window with everything possible", text, {}},
      {"every command enabled", text, all},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty list in the case means the flags are derived from the rules for that window state.
    std::vector<bool> enabled = c.enabled.empty() ? EnabledFor(c.state) : c.enabled;
    auto keys = ResolveShortcuts(MainActions(), enabled);
    std::map<std::string, int> owners;
    for (size_t i = 0; i < keys.size(); ++i) {
      // Only enabled commands are counted, since a disabled command may still carry its key's
      // text, as the next test shows.
      if (enabled[i] && !keys[i].empty()) {
        EXPECT_EQ(++owners[keys[i]], 1) << keys[i];
      }
    }
  }
}

// Ctrl+D is shared by InsertText and AnalysisDc: with both enabled, InsertText gets the key and
// AnalysisDc gets an empty string.
TEST(ActionRegistry, SharedKeyGoesToTheFirstEnabledCommand) {
  const auto defs = MainActions();
  auto index = [&](TCmd cmd) {
    for (size_t i = 0; i < defs.size(); ++i)
      if (defs[i].Cmd == cmd) return i;
    return defs.size();
  };
  std::vector<bool> enabled(defs.size(), false);
  enabled[index(TCmd::InsertText)] = enabled[index(TCmd::AnalysisDc)] = true;
  auto keys = ResolveShortcuts(defs, enabled);
  EXPECT_EQ(keys[index(TCmd::InsertText)], "Ctrl+D");
  EXPECT_EQ(keys[index(TCmd::AnalysisDc)], "");

  // Once InsertText is off, AnalysisDc takes Ctrl+D, while InsertText still shows the same key
  // string because no enabled command competes with it.
  enabled[index(TCmd::InsertText)] = false;  // text mode: the analysis takes the key
  keys = ResolveShortcuts(defs, enabled);
  EXPECT_EQ(keys[index(TCmd::AnalysisDc)], "Ctrl+D");
  EXPECT_EQ(keys[index(TCmd::InsertText)], "Ctrl+D");  // shown, but disabled
}

// Always holds even with no window, Desktop needs a desktop, TextSelection also needs a selection,
// and NotYet stays off even in a text window.
TEST(ActionRegistry, EnablingRules) {
  TWindowState none;
  TWindowState text;
  text.Child = text.Desktop = text.Text = true;
  EXPECT_TRUE(IsEnabled(TEnableRule::Always, none));
  EXPECT_FALSE(IsEnabled(TEnableRule::Desktop, none));
  EXPECT_TRUE(IsEnabled(TEnableRule::Desktop, text));
  EXPECT_FALSE(IsEnabled(TEnableRule::TextSelection, text));
  text.Selection = true;
  EXPECT_TRUE(IsEnabled(TEnableRule::TextSelection, text));
  EXPECT_FALSE(IsEnabled(TEnableRule::NotYet, text));
}

}  // namespace
}  // namespace nodra::app

namespace nodra::app {
namespace {

// Each command with a PlaceClass must name a class no other command names, sit in the Insert menu,
// agree with PlaceClassOf, and be on in a graphics-mode desktop but off in text mode; commands
// without one get a null PlaceClassOf.
TEST(ActionRegistry, PlaceCommandsCoverTheSymbolClassesInGraphicsModeOnly) {
  TWindowState graphics;
  graphics.Child = graphics.Desktop = graphics.Project = graphics.Graphics = true;
  TWindowState text;
  text.Child = text.Desktop = text.Project = text.Text = true;
  std::set<std::string> placed;
  int never = 0;
  for (const auto& def : MainActions()) {
    if (def.PlaceClass) {
      EXPECT_TRUE(placed.insert(def.PlaceClass).second) << def.PlaceClass << " placed twice";
      EXPECT_EQ(PlaceClassOf(def.Cmd), std::string(def.PlaceClass));
      EXPECT_EQ(def.Menu, TMenu::Insert);
      EXPECT_TRUE(IsEnabled(def.Rule, graphics)) << def.PlaceClass;
      EXPECT_FALSE(IsEnabled(def.Rule, text)) << def.PlaceClass;
    } else {
      EXPECT_EQ(PlaceClassOf(def.Cmd), nullptr);
    }
    // The Never rule stays off even in graphics mode, where every placing command is on.
    if (def.Rule == TEnableRule::Never) {
      ++never;
      EXPECT_FALSE(IsEnabled(def.Rule, graphics));
    }
  }
  EXPECT_EQ(placed, (std::set<std::string>{"R",      "C",        "L",     "D",     "Dz",          "V",
                                           "I",      "VSin",     "ISin",  "Vrect", "Vv",          "Vi",
                                           "Iv",     "Ii",       "Ground", "Voltage", "OpAmp",    "OpAmpLim",
                                           "BJTn",   "BJTp",     "JFETn", "JFETp", "SWv",         "SWi",
                                           "NOT",    "AND",      "NAND",  "OR",    "NOR",         "XOR",
                                           "NXOR",   "VMarker",  "IMarker", "ElementName", "ModelName", "Text",
                                           "FramedText", "Arc", "Pin"}));
  // Capacitance and tunnel diodes, the two MOSFETs and three flip-flops: listed, never enabled.
  EXPECT_EQ(never, 7);
}

}  // namespace
}  // namespace nodra::app
