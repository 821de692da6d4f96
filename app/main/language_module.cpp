#include "app/main/language_module.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTranslator>
#include <memory>

#include "ntl/messages.h"

namespace nodra::app {

namespace {

// The translation context every message of the module is filed under; the
// message number tells texts with the same Polish wording apart.
constexpr const char* kContext = "Nodra";

// The module is data held for the whole run, as the translator reads it in place.
struct TLoadedModule {
  QByteArray Data;
  QTranslator Translator;
};
std::unique_ptr<TLoadedModule> gModule;

bool LoadInto(TLoadedModule& module, const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return false;
  module.Data = f.readAll();
  if (module.Data.isEmpty()) return false;
  return module.Translator.load(reinterpret_cast<const uchar*>(module.Data.constData()),
                                static_cast<int>(module.Data.size()));
}

}  // namespace

QString LanguageModuleFile(const QString& programFile, const QString& abbreviation) {
  if (abbreviation.isEmpty() || programFile.isEmpty()) return {};
  const int slash = programFile.lastIndexOf(QLatin1Char('/'));
  const int dot = programFile.lastIndexOf(QLatin1Char('.'));
  if (dot > slash) return programFile.left(dot + 1) + abbreviation;
  return programFile + QLatin1Char('.') + abbreviation;
}

QString ReInit(const QString& programFile, const QString& abbreviation) {
  auto module = std::make_unique<TLoadedModule>();
  QString file = LanguageModuleFile(programFile, abbreviation);
  if (file.isEmpty()) return {};
  if (!LoadInto(*module, file)) {
    file = LanguageModuleFile(programFile, abbreviation.left(2));
    if (!LoadInto(*module, file)) return {};
  }
  UnloadLanguageModule();
  gModule = std::move(module);
  if (QCoreApplication::instance()) QCoreApplication::installTranslator(&gModule->Translator);
  // Texts the core composes itself (error messages, engine reports) follow.
  SetLanguage(TLanguage::English);
  return QFileInfo(file).absoluteFilePath();
}

void UnloadLanguageModule() {
  if (!gModule) return;
  if (QCoreApplication::instance()) QCoreApplication::removeTranslator(&gModule->Translator);
  gModule.reset();
  SetLanguage(TLanguage::Polish);
}

bool LanguageModuleLoaded() { return gModule != nullptr; }

QString AppText(int id) {
  if (!gModule) return QString::fromStdString(Msg(id));
  const std::string polish = MsgIn(id, TLanguage::Polish);
  const QByteArray number = QByteArray::number(id);
  const QString text = gModule->Translator.translate(kContext, polish.c_str(), number.constData());
  return text.isEmpty() ? QString::fromStdString(polish) : text;
}

}  // namespace nodra::app
