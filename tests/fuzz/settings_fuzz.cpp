// The settings file beside a project: whatever it holds, reading, saving and
// reading again settles at once (the second save equals the first) and a
// value never changes on the way.

#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "project/ini_file.h"
#include "project/project_settings.h"

using nodra::project::TIniFile;
using nodra::project::TProjectSettings;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TIniFile ini;
  ini.Parse(text);
  // The file alone: what it reads, it writes, and reads back the same.
  TIniFile again;
  again.Parse(ini.Text());
  NODRA_FUZZ_CHECK(again == ini);

  TProjectSettings settings;
  settings.Load(ini);
  settings.Save(ini);
  const std::string first = ini.Text();

  TIniFile reread;
  reread.Parse(first);
  TProjectSettings second;
  second.Load(reread);
  second.Save(reread);
  NODRA_FUZZ_CHECK(reread.Text() == first);
  return 0;
}
