#pragma once
// The schematic clipboard of the program: copied elements as NTL text,
// graphic and model side by side, shared by every open project so that
// elements can be pasted into another one. It never uses the system clipboard.

#include <memory>
#include <string>
#include <vector>

namespace nodra::ntl {
class TPropertyList;
}

namespace nodra::schematic {

class TDrawing;
class TUndoBuffer;

inline constexpr int kClipModel = 1;
inline constexpr int kClipGraphic = 2;

struct TGrClipboardObject {
  std::string InstanceName;
  std::string ClassName;
  int Kind = kClipGraphic;
  std::vector<std::string> Text;  // the element's body as NTL assignments
};

// Where pasted elements go: the project's placement of new elements, which
// makes them follow the cursor and generates a name when the wanted one is taken.
class IElementPlacer {
 public:
  virtual ~IElementPlacer() = default;
  // Any operation under way in the project's first window ends first.
  virtual void CancelOperation() {}
  virtual void PlaceElement(const std::string& graphicClass, const std::string& modelClass,
                            const std::vector<std::string>& graphicText, const std::vector<std::string>& modelText,
                            const std::string& wantedName) = 0;
};

class TGrClipboard {
 public:
  // The selected elements of the drawing, each followed by its model element
  // of the same name when the model Main has one. undo (may be null) records
  // nothing meanwhile. False when an element's text could not be written.
  bool Copy(TDrawing& drawing, TUndoBuffer* undo);
  // Places every copied graphic element with its model element.
  void Paste(IElementPlacer& placer) const;
  void Clear() { Objects.clear(); }

  std::vector<std::unique_ptr<TGrClipboardObject>> Objects;

 private:
  bool Add(TDrawing& drawing, ntl::TPropertyList& list, const std::string& name, int kind);
};

// The one clipboard of the program, made on first use.
TGrClipboard& GrClipboard();

}  // namespace nodra::schematic
