#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QString>
#include <optional>
#include <variant>

class QPainter;

namespace vz::gui {

// A window's background painter: a vertical colour gradient and/or a bitmap (centred or tiled)
// behind the window's contents, with shadowed texts on top. Window::setPaint attaches one.

// Edges of a text's rectangle; an edge without a number leaves the target's value.
struct WinRect {
  std::optional<int> left, top, right, bottom;
};

// The Windows DrawText format bits a text item understands.
namespace dt {
inline constexpr quint32 Center = 0x01;
inline constexpr quint32 Right = 0x02;
inline constexpr quint32 VCenter = 0x04;
inline constexpr quint32 Bottom = 0x08;
inline constexpr quint32 SingleLine = 0x20;
}  // namespace dt

// One text drawn over the background, with a shadow below and to the right of it.
class WinText {
 public:
  // The font is made bold. The colours given are not used: the item always draws light blue
  // over a grey shadow (the two callers pass the same pair anyway).
  explicit WinText(QString text, QFont font = QFont(), const QColor& color = {}, const QColor& shadow = {},
                   const std::optional<WinRect>& rect = std::nullopt, std::optional<quint32> format = std::nullopt);

  // The four edges as given (not a QRect: right and bottom may be negative offsets).
  struct Edges {
    int left = 0, top = 0, right = 0, bottom = 0;
  };

  QString cText;
  QFont oFont;
  Edges struRect;
  QColor oColor{168, 204, 248};
  QColor oShadow{120, 113, 114};
  bool lShadow = true;
  quint32 dwFormat = dt::Center | dt::VCenter | dt::SingleLine;  // 37

  // Where the text goes in a client rectangle: a negative left or top counts from the right or
  // bottom edge, a positive right or bottom from the left or top edge, every other value from its
  // own edge (all zeros: the whole client area).
  QRect textRect(const QRect& client) const;
  // The shadow's offset: the font's height in pixels / 19, at least 1.
  int shadowOffset() const;
  Qt::Alignment alignment() const;
  void winDrawText(QPainter& painter, const QRect& client) const;
};

class WinPaint : public QObject {
  Q_OBJECT
 public:
  // Mode bits.
  static constexpr quint32 kCentred = 1;
  static constexpr quint32 kGradient = 2;
  static constexpr quint32 kTiled = 4;

  explicit WinPaint(QObject* parent = nullptr);
  ~WinPaint() override;

  quint32 mode = 0;
  QList<WinText> aTexts;
  QPixmap hBitmap;
  int liR = 128, liG = 128, liB = 128;

  QWidget* hwnd() const { return m_surface; }
  // Paints `surface` from now on, in place of its own background.
  void attach(QWidget* surface);
  void detach();

  void rgb(int red, int green, int blue);
  WinText& addText(const WinText& text);
  void deleteBitmap() { hBitmap = QPixmap(); }
  // Repaints the whole surface.
  void refresh();

  // Everything the painter draws into a client rectangle.
  void paint(QPainter& painter, const QRect& client) const;

  // The steps of paint(), for tests and other painters.
  // Top-left corners of the tiles: columns outer, x and y up to and including the client's size.
  static QList<QPoint> tilePositions(const QSize& client, const QSize& bitmap);
  // Where a centred bitmap goes; the whole client rectangle when it is larger than the client.
  static QRect centredTarget(const QRect& client, const QSize& bitmap);
  // One colour component of the gradient's strip y (1 … h) for the parameter k, as the colour
  // packing keeps it (its low eight bits).
  static int gradientComponent(int k, int y, int h);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void drawBitmap(QPainter& painter, const QRect& client) const;
  void drawGradient(QPainter& painter, const QRect& client) const;
  QPointer<QWidget> m_surface;
};

// What Window::setPaint takes as texts: none (the list stays), a plain text (a new item in
// 40-point "Arial"), one item, or a whole list.
using WinPaintTexts = std::variant<std::monostate, QString, WinText, QList<WinText>>;

}  // namespace vz::gui
