#pragma once
// One graphic class alone in a drawing of its own, painted by the same code
// as a schematic: the toolbars' icons and previews of a class. Names,
// values and pin marks are left out, so only the symbol's shape shows.

#include <memory>
#include <string>
#include <vector>

#include "ntl/error_info.h"
#include "ntl/property_list.h"
#include "schematic/canvas.h"
#include "schematic/drawing.h"
#include "schematic/geometry.h"

namespace nodra::ntl {
class ICompileHooks;
}

namespace nodra::project {

// Where a picture of w x h pixels shows a world rectangle whole, centred,
// with a margin (a fraction of the rectangle's size on each side), at most
// maxPixelsPerUnit pixels per world unit.
struct TPictureFit {
  Extended XPos = 0, YPos = 0, Div = 1;  // centre and world units per pixel
};
TPictureFit FitPicture(const schematic::TRect& box, int w, int h, Extended margin, Extended maxPixelsPerUnit);

class TSymbolPicture {
 public:
  // Loads className from the NTL library files; hooks must create the
  // graphic classes (InstallGraphicHooks).
  TSymbolPicture(ntl::ICompileHooks& hooks, const std::vector<std::string>& libraryFiles,
                 const std::string& className);
  // Loads className from the classes a project's drawing already reads
  // (its own and its libraries'); classes must outlive the picture.
  TSymbolPicture(ntl::TPropertyList& classes, const std::string& className);
  ~TSymbolPicture();
  TSymbolPicture(const TSymbolPicture&) = delete;
  TSymbolPicture& operator=(const TSymbolPicture&) = delete;

  bool Loaded() const { return element_ != nullptr; }
  // Why it did not load.
  const ntl::TErrorInfo& Error() const { return error_; }
  // The world rectangle the shape covers (empty when not loaded).
  schematic::TRect Bounds() const;
  // Paints the shape through view's mapping and canvas.
  void Paint(schematic::IEditorView& view);
  // The loaded symbol's properties (DefModel, DefName...); null when not loaded.
  ntl::TPropertyList* Properties() const;

 private:
  schematic::TDrawing drawing_;
  schematic::TGraphElement* element_ = nullptr;
  ntl::TErrorInfo error_;

  // Instantiates className into the drawing's root scope.
  void Load(const std::string& className);
};

}  // namespace nodra::project
