/*
 * Draws one graphic class as a picture. FitPicture gives the centre and units per pixel that fit a
 * box into a w by h area. TSymbolPicture builds a drawing whose element list either prescans
 * library files or shares an existing compilation, hides pins, names and values, and instantiates
 * the class through Load. Load keeps a non-owning pointer to the element the drawing holds;
 * Bounds, Properties and Paint give empty results while that pointer is null.
 */
#include "project/symbol_picture.h"

#include <algorithm>

#include "ntl/class_loader.h"
#include "ntl/compile_hooks.h"
#include "ntl/writer.h"
#include "project/instantiate.h"
#include "schematic/graph_element.h"

namespace nodra::project {

// An empty box or a non-positive size returns the default fit; otherwise Div is units per pixel.
TPictureFit FitPicture(const schematic::TRect& box, int w, int h, Extended margin, Extended maxPixelsPerUnit) {
  TPictureFit fit;
  if (box.IsEmpty() || w <= 0 || h <= 0) return fit;
  fit.XPos = box.CentreX();
  fit.YPos = box.CentreY();
  const Extended width = (box.X2 - box.X1) * (1 + 2 * margin);
  const Extended height = (box.Y2 - box.Y1) * (1 + 2 * margin);
  // Div is the largest need: a box 100 units wide with margin 0.1 spans 120 units, which in 60
  // pixels gives 2; a maxPixelsPerUnit of 4 keeps Div at least 0.25, and 0 sets no such limit.
  fit.Div = std::max({width / w, height / h, maxPixelsPerUnit > 0 ? 1 / maxPixelsPerUnit : 0.0L});
  if (fit.Div <= 0) fit.Div = 1;
  return fit;
}

TSymbolPicture::TSymbolPicture(ntl::ICompileHooks& hooks, const std::vector<std::string>& libraryFiles,
                               const std::string& className) {
  auto root = std::make_unique<ntl::TPropertyList>();
  ntl::SetHooks(*root, &hooks);
  root->Libraries = nullptr;  // shapes only: no model library is loaded
  root->ClassKind = 2;
  // The prescan stops at the first file that fails; that error is kept and Load is skipped.
  for (const std::string& file : libraryFiles) {
    ntl::Prescan(*root, file, false);
    if (root->Error.Failed()) break;
  }
  drawing_.Switches.PinsVisible = drawing_.Switches.ElementNamesVisible = drawing_.Switches.ModelNamesVisible =
      drawing_.Switches.ElementValuesVisible = false;
  const bool failed = root->Error.Failed();
  error_ = root->Error;
  drawing_.SetElements(std::move(root));
  if (!failed) Load(className);
}

TSymbolPicture::TSymbolPicture(ntl::TPropertyList& classes, const std::string& className) {
  ntl::TPropertyList& source = *classes.Root();
  auto root = std::make_unique<ntl::TPropertyList>();
  // The new root shares the given compilation and its hooks instead of prescanning files.
  root->ShareCompilation(source);
  ntl::SetHooks(*root, &ntl::HooksOf(source));
  root->ClassKind = 2;
  root->ProjectFile = source.ProjectFile;
  drawing_.Switches.PinsVisible = drawing_.Switches.ElementNamesVisible = drawing_.Switches.ModelNamesVisible =
      drawing_.Switches.ElementValuesVisible = false;
  drawing_.SetElements(std::move(root));
  Load(className);
}

void TSymbolPicture::Load(const std::string& className) {
  ntl::TPropertyList& scope = *drawing_.Elements;
  std::unique_ptr<ntl::TCustomElement> element = Instantiate(className, scope, className);
  auto* graphic = dynamic_cast<schematic::TGraphElement*>(element.get());
  // When the class does not make a graphic element, the scope's error moves into error_, the
  // scope's own copy is cleared and element_ stays null.
  if (!graphic) {
    error_ = scope.Error;
    scope.Error.Clear();
    ntl::FreeLibraryCache(scope);
    return;
  }
  // Ownership passes from the unique pointer to the drawing; element_ only points at it.
  element.release();
  drawing_.Insert(className, std::unique_ptr<schematic::TGraphElement>(graphic));
  // Bounds reads the box that UpdateBounds leaves after the element is expanded and reloaded.
  graphic->Expand();
  graphic->StoreFields();
  graphic->Reload();
  graphic->UpdateBounds();
  ntl::FreeLibraryCache(scope);
  element_ = graphic;
}

TSymbolPicture::~TSymbolPicture() = default;

schematic::TRect TSymbolPicture::Bounds() const { return element_ ? element_->Bounds : schematic::TRect{}; }

ntl::TPropertyList* TSymbolPicture::Properties() const {
  return element_ ? element_->Properties.get() : nullptr;
}

void TSymbolPicture::Paint(schematic::IEditorView& view) {
  if (element_) element_->Draw(view);
}

}  // namespace nodra::project
