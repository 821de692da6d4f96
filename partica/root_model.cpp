#include "partica/root_model.h"

namespace nodra::partica {

void TRootModel::Declare() {
  // Both default to the NTL text of an empty string.
  DefineStringParameter("Description", &Description, "\"\"");
  DefineStringParameter("DefGraphic", &DefGraphic, "\"\"");
}

void T2Node::Declare() {
  TRootModel::Declare();
  DefinePinPair("#1", &V1, &V1Im, &I, &IIm, "#2", &V2, &V2Im);
}

}  // namespace nodra::partica
