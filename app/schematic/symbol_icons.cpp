/*
 * Makes the toolbar icons. TSymbolIcons sets up compile hooks with the graphic hooks once in its
 * constructor. For each graphic class asked for, it loads the picture from the library file and
 * paints it with the schematic drawing code into a 32-pixel transparent image. TIconView presents
 * that image as an editor window, whose scale and centre come from FitPicture. Each class's result
 * is cached, null icons included. DrawnIcon paints fixed pictures on a 32x32 pixmap with QPainter,
 * and ThemeIcon uses one of them when the desktop theme lacks the named icon.
 */
#include "app/schematic/symbol_icons.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "app/schematic/qt_canvas.h"
#include "engine/engine_hooks.h"
#include "ntl/user_interface.h"
#include "project/symbol_picture.h"
#include "schematic/graphic_factory.h"

namespace nodra::app {

namespace {

// The icon's square as a window of the drawing code.
class TIconView : public schematic::IEditorView {
 public:
  // The canvas paints into the caller's image, and the size is read only here, so the image must
  // keep its size while the view lives.
  explicit TIconView(QImage& image) : canvas_(image), w_(image.width()), h_(image.height()) {}
  schematic::ICanvas& Canvas() override { return canvas_; }
  long double XDiv() const override { return Fit.Div; }
  long double YDiv() const override { return Fit.Div; }
  long double XPos() const override { return Fit.XPos; }
  long double YPos() const override { return Fit.YPos; }
  int Width() const override { return w_; }
  int Height() const override { return h_; }
  // Symbol calls this after Paint and before the image becomes a pixmap, so that what the canvas
  // holds reaches the image.
  void Finish() { canvas_.Flush(); }

  TQtCanvas& Surface() { return canvas_; }
  // Set by the caller before painting. X and Y read the same Div, so a symbol keeps its
  // proportions.
  project::TPictureFit Fit;

 private:
  TQtCanvas canvas_;
  int w_, h_;
};

// Shared by symbol icons and drawn icons, so both kinds look alike on a toolbar.
const QColor kInk(30, 30, 30);

}  // namespace

TSymbolIcons::TSymbolIcons(std::string libraryFile)
    : libraryFile_(std::move(libraryFile)),
      ui_(std::make_unique<TRecordingUserInterface>()),
      hooks_(std::make_unique<engine::TEngineCompileHooks>(std::vector<modelapi::TDLL*>{}, *ui_)) {
  // Installed here, before any Symbol call loads a picture through these hooks.
  schematic::InstallGraphicHooks(*hooks_);
}

TSymbolIcons::~TSymbolIcons() = default;

QIcon TSymbolIcons::Symbol(const std::string& graphicClass) {
  // A class that failed to load was cached as a null icon, so it is not loaded again.
  if (auto it = cache_.find(graphicClass); it != cache_.end()) return it->second;
  QIcon icon;
  project::TSymbolPicture picture(*hooks_, {libraryFile_}, graphicClass);
  // With empty bounds there is nothing to fit, and the icon stays null.
  if (picture.Loaded() && !picture.Bounds().IsEmpty()) {
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
      TIconView view(image);
      // One ink for every colour of the symbol, readable on a toolbar.
      view.Surface().ColorTable = [](int) { return kInk; };
      // The fit uses kSize - 2 = 30 pixels each way, leaving a margin inside the 32-pixel square.
      view.Fit = project::FitPicture(picture.Bounds(), kSize - 2, kSize - 2, 0.02L, 8);
      picture.Paint(view);
      view.Finish();
    }
    icon = QIcon(QPixmap::fromImage(image));
  }
  cache_[graphicClass] = icon;
  return icon;
}

QIcon DrawnIcon(TDrawnIcon kind) {
  constexpr int s = TSymbolIcons::kSize;
  QPixmap pixmap(s, s);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  QPen pen(kInk, 2);
  pen.setJoinStyle(Qt::RoundJoin);
  pen.setCapStyle(Qt::RoundCap);
  p.setPen(pen);
  const auto page = [&](int x, int y, int w, int h) {
    p.setBrush(Qt::white);
    p.drawRect(x, y, w, h);
    p.setBrush(Qt::NoBrush);
  };
  const auto arrowArc = [&](bool clockwise) {
    // Qt angles are sixteenths of a degree. The circle has centre (16,17) and radius 9. Undo
    // starts at 20°, at about (24.5,13.9), and Redo starts at 160°, at about (7.5,13.9), so each
    // tip sits on its arc's start point.
    p.drawArc(7, 8, 18, 18, clockwise ? 160 * 16 : 20 * 16, clockwise ? -250 * 16 : 250 * 16);
    const QPointF tip = clockwise ? QPointF(8, 14) : QPointF(24, 14);
    p.drawLine(tip, tip + QPointF(clockwise ? -1 : 1, -6));
    p.drawLine(tip, tip + QPointF(clockwise ? 6 : -6, -2));
  };
  // A 24x16 frame with one bold 13-pixel letter centred in it, shared by the three marker icons.
  const auto framed = [&](const QString& text) {
    p.drawRect(4, 8, 24, 16);
    QFont font = p.font();
    font.setPixelSize(13);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(4, 8, 24, 16), Qt::AlignCenter, text);
  };
  switch (kind) {
    case TDrawnIcon::Open:
      p.drawPolyline(QPolygon({QPoint(3, 26), QPoint(3, 7), QPoint(12, 7), QPoint(15, 10), QPoint(26, 10), QPoint(26, 14)}));
      p.drawPolygon(QPolygon({QPoint(3, 26), QPoint(8, 14), QPoint(30, 14), QPoint(25, 26)}));
      break;
    case TDrawnIcon::Save:
      p.drawRect(5, 5, 22, 22);
      p.drawRect(10, 5, 12, 8);
      p.drawRect(9, 17, 14, 10);
      break;
    case TDrawnIcon::Cut:
      p.drawEllipse(QPointF(10, 23), 4, 4);
      p.drawEllipse(QPointF(22, 23), 4, 4);
      p.drawLine(12, 20, 22, 4);
      p.drawLine(20, 20, 10, 4);
      break;
    case TDrawnIcon::Copy:
      page(5, 4, 15, 19);
      page(12, 10, 15, 19);
      break;
    case TDrawnIcon::Paste:
      page(6, 6, 20, 23);
      p.drawRect(11, 3, 10, 6);
      p.drawLine(11, 16, 21, 16);
      p.drawLine(11, 21, 21, 21);
      break;
    case TDrawnIcon::Undo: arrowArc(false); break;
    case TDrawnIcon::Redo: arrowArc(true); break;
    case TDrawnIcon::Repeat:
      // The arc has centre (16,16) and radius 10. It starts at 60°, at about (21,7.3), where the
      // arrowhead lines meet, and the 60° gap is left at the upper right.
      p.drawArc(6, 6, 20, 20, 60 * 16, 300 * 16);
      p.drawLine(QPointF(21, 7), QPointF(22, 1));
      p.drawLine(QPointF(21, 7), QPointF(15, 6));
      break;
    case TDrawnIcon::Run:
      p.setBrush(QColor(40, 150, 40));
      p.drawPolygon(QPolygon({QPoint(9, 5), QPoint(26, 16), QPoint(9, 27)}));
      break;
    case TDrawnIcon::Pause:
      p.setBrush(kInk);
      p.drawRect(8, 6, 5, 20);
      p.drawRect(19, 6, 5, 20);
      break;
    case TDrawnIcon::Line: p.drawLine(5, 27, 27, 5); break;
    case TDrawnIcon::Arc:
      p.drawArc(5, 5, 22, 22, 30 * 16, 240 * 16);
      break;
    case TDrawnIcon::Text: {
      QFont font = p.font();
      font.setPixelSize(22);
      font.setBold(true);
      p.setFont(font);
      p.drawText(QRect(0, 0, s, s), Qt::AlignCenter, QStringLiteral("T"));
      break;
    }
    case TDrawnIcon::NodeName: framed(QStringLiteral("N")); break;
    case TDrawnIcon::VoltageMarker: framed(QStringLiteral("V")); break;
    case TDrawnIcon::CurrentMarker: framed(QStringLiteral("I")); break;
    case TDrawnIcon::Other:
      p.drawRect(6, 9, 20, 14);
      p.drawLine(1, 16, 6, 16);
      p.drawLine(26, 16, 31, 16);
      p.setBrush(kInk);
      // Three small filled dots inside the box.
      for (int x : {11, 16, 21}) p.drawEllipse(QPointF(x, 16), 1.2, 1.2);
      break;
  }
  return QIcon(pixmap);
}

QIcon ThemeIcon(const char* freedesktopName, TDrawnIcon fallback) {
  // DrawnIcon is painted on every call, even when the theme supplies the icon, because it is
  // evaluated as an argument.
  return QIcon::fromTheme(QString::fromLatin1(freedesktopName), DrawnIcon(fallback));
}

}  // namespace nodra::app
