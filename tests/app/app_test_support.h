#pragma once
// One application object for every window test, on the offscreen platform
// when no other is asked for.

#include <QApplication>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace nodra::app::test {

inline QApplication& App() {
  static int argc = 1;
  static char name[] = "app_tests";
  static char* argv[] = {name, nullptr};
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Never destroyed: shown windows make Qt create the primary pointing device
  // as the application's child, and freeing it among the exit-time statics
  // crashes once the lists it leaves are gone.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// A fresh folder under the system's temporary folder, removed on destruction.
struct TTempDir {
  std::filesystem::path path;
  explicit TTempDir(const std::string& name) {
    path = std::filesystem::temp_directory_path() / ("nodra_app_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~TTempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string File(const std::string& name) const { return (path / name).string(); }
};

// A window's title as shown: the "[*]" place holds "*" while the window is modified.
inline QString ShownTitle(const QWidget& window) {
  QString title = window.windowTitle();
  return title.replace(QStringLiteral("[*]"), window.isWindowModified() ? QStringLiteral("*") : QString());
}

}  // namespace nodra::app::test
