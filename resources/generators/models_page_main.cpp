// Writes the standard models pages of the help: models_page POLISH ENGLISH.
#include <fstream>
#include <iostream>

#include "resources/generators/model_catalog.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: models_page POLISH.html ENGLISH.html\n";
    return 2;
  }
  const auto models = nodra::help::DescribeModels();
  for (int i = 1; i <= 2; ++i) {
    std::ofstream out(argv[i], std::ios::binary);
    out << nodra::help::ModelsPage(models, i == 2);
    if (!out) {
      std::cerr << "cannot write " << argv[i] << "\n";
      return 1;
    }
  }
  return 0;
}
