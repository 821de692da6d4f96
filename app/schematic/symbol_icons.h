#pragma once
// Icons of the toolbars. A symbol button's icon is its class's own graphic
// from the standard library, painted by the schematic's drawing code, so
// an icon never differs from the symbol it places. Standard commands take
// the desktop theme's icon and fall back to a small drawn one.

#include <QIcon>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace nodra::engine {
class TEngineCompileHooks;
}
namespace nodra {
class TRecordingUserInterface;
}

namespace nodra::app {

// What a drawn fallback icon shows.
enum class TDrawnIcon { Open, Save, Cut, Copy, Paste, Undo, Redo, Repeat, Run, Pause, Line, Arc, Text, NodeName,
                        VoltageMarker, CurrentMarker, Other };

class TSymbolIcons {
 public:
  // libraryFile: the NTL library the symbols come from.
  explicit TSymbolIcons(std::string libraryFile);
  ~TSymbolIcons();
  TSymbolIcons(const TSymbolIcons&) = delete;
  TSymbolIcons& operator=(const TSymbolIcons&) = delete;

  // The class's symbol in black lines on a transparent square (made once);
  // a null icon when the class does not load.
  QIcon Symbol(const std::string& graphicClass);

  static constexpr int kSize = 32;

 private:
  std::string libraryFile_;
  std::unique_ptr<TRecordingUserInterface> ui_;
  std::unique_ptr<engine::TEngineCompileHooks> hooks_;
  std::map<std::string, QIcon> cache_;
};

// The theme's icon of a freedesktop name, else the drawn one.
QIcon ThemeIcon(const char* freedesktopName, TDrawnIcon fallback);
// The drawn icon alone.
QIcon DrawnIcon(TDrawnIcon icon);

}  // namespace nodra::app
