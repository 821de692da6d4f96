#pragma once
// What the standard models declare: for every entry of the model table its
// terminals and its parameters with their defaults, read by letting each
// model declare itself to a recording host. The help's model page is made
// from it at build time, so it always matches the library.

#include <string>
#include <vector>

namespace nodra::help {

struct TModelParameter {
  std::string Name;
  std::string Default;  // engineering notation, or the default text as declared
  bool Text = false;    // a string parameter
};

struct TModelInfo {
  std::string Name;
  std::vector<std::string> Terminals;
  std::vector<TModelParameter> Parameters;
};

// Every model of the table, in its order.
std::vector<TModelInfo> DescribeModels();

// The HTML page of the standard models, in Polish or English.
std::string ModelsPage(const std::vector<TModelInfo>& models, bool english);

}  // namespace nodra::help
