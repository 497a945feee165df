/*
 * Implements the printer device for hand-coded printouts. It converts between the current unit of
 * measure and device units along each axis, keeps the current font with its cached cell size, and
 * draws text, lines, rectangles and ellipses. Each conversion goes through a free helper and an
 * Axis that carries the printer, the direction and the text-cell size (average character width
 * horizontally, line height vertically). createFont rebuilds the QFont from the stored settings
 * and measures it on the printer context, opening one briefly if none exists. Drawing does nothing
 * unless a run with a painter is active, and any position left out falls back to the device-unit
 * cursor m_row/m_col.
 */
#include "platform/report/rpprinter.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <cmath>

namespace vz::report {

namespace {
constexpr double kCmPerInch = 2.54;
constexpr double kMmPerInch = 25.4;

// std::lround rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
int roundAway(double v) { return int(std::lround(v)); }

// Codes 1 to 5 select dash, dot, dash-dot, dash-dot-dot and no pen; 0 and every other value draw a
// solid line.
Qt::PenStyle penStyleOf(int style) {
  switch (style) {
    case 1:
      return Qt::DashLine;
    case 2:
      return Qt::DotLine;
    case 3:
      return Qt::DashDotLine;
    case 4:
      return Qt::DashDotDotLine;
    case 5:
      return Qt::NoPen;
    default:
      return Qt::SolidLine;
  }
}

// With no style or -2 the shape stays unfilled, and -1 fills it solid. Styles 0 to 5 index the
// hatch table in its order, and any other value falls back to horizontal hatching.
QBrush brushOf(std::optional<int> style, const QColor& color) {
  if (!style || *style == -2) return Qt::NoBrush;
  if (*style == -1) return QBrush(color, Qt::SolidPattern);
  static const Qt::BrushStyle hatches[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                           Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
  if (*style >= 0 && *style <= 5) return QBrush(color, hatches[*style]);
  return QBrush(color, Qt::HorPattern);
}

// One direction of the page: its device pixels per inch (asked only when needed) and the size of a
// text cell along it.
struct Axis {
  const RpPrinter& printer;
  bool horizontal;
  double cell;
  double perInch() const { return horizontal ? printer.logPixelsPerInchX() : printer.logPixelsPerInchY(); }
};

// Converts a position or length to device units, rounded. Example: 2.5 cm at 600 pixels per inch
// gives 2.5*600/2.54 = 590.55, which rounds to 591. DeviceUnit and unknown units take x as device
// units already.
int unitToLogical(int unit, Axis a, double x) {
  const double p = a.perInch();
  switch (unit) {
    case RpPrinter::Inch:
      return roundAway(x * p);
    case RpPrinter::Centimetre:
      return roundAway(x * p / kCmPerInch);
    case RpPrinter::Millimetre:
      return roundAway(x * p / kMmPerInch);
    case RpPrinter::TextCell:
      return roundAway(x * a.cell);
    default:
      return roundAway(x);
  }
}

// Inverse of unitToLogical, without rounding. A zero text cell, as before any font is measured,
// yields 0 instead of a division by zero.
double logicalToUnit(int unit, Axis a, double d) {
  const double p = a.perInch();
  switch (unit) {
    case RpPrinter::Inch:
      return d / p;
    case RpPrinter::Centimetre:
      return d / p * kCmPerInch;
    case RpPrinter::Millimetre:
      return d / p * kMmPerInch;
    case RpPrinter::TextCell:
      return a.cell ? d / a.cell : 0;
    default:
      return d;
  }
}

// DeviceUnit rounds to whole pixels. TextCell goes through pixels: 1 inch at 600 pixels per inch
// with a 50-pixel cell gives 12 cells.
double inchesToUnit(int unit, Axis a, double i) {
  switch (unit) {
    case RpPrinter::Inch:
      return i;
    case RpPrinter::Centimetre:
      return i * kCmPerInch;
    case RpPrinter::Millimetre:
      return i * kMmPerInch;
    case RpPrinter::TextCell:
      return a.cell ? i * a.perInch() / a.cell : 0;
    case RpPrinter::DeviceUnit:
      return roundAway(i * a.perInch());
    default:
      return i;
  }
}

// Inverse of inchesToUnit, used by the margin setters, which store margins in inches.
double unitToInches(int unit, Axis a, double x) {
  switch (unit) {
    case RpPrinter::Inch:
      return x;
    case RpPrinter::Centimetre:
      return x / kCmPerInch;
    case RpPrinter::Millimetre:
      return x / kMmPerInch;
    case RpPrinter::TextCell:
      return x * a.cell / a.perInch();
    case RpPrinter::DeviceUnit:
      return x / a.perInch();
    default:
      return x;
  }
}
}  // namespace

RpPrinter::RpPrinter(QWidget* windowOwner, ReportOwner* reportOwner) : PtrDevice(windowOwner, reportOwner) {
  setNoSelection(true);
  // Measures the default font now, so conversions in TextCell have a cell size before the first
  // setFont.
  createFont();
}

// The qualified call runs this class's axit directly, as virtual dispatch does not reach further
// derived classes during destruction.
RpPrinter::~RpPrinter() { RpPrinter::axit(); }

void RpPrinter::axit() { PtrDevice::axit(); }

// ---- conversions

int RpPrinter::unitToLogicalH(double x) const { return unitToLogical(m_unit, {*this, true, double(m_charWidth)}, x); }
int RpPrinter::unitToLogicalV(double x) const { return unitToLogical(m_unit, {*this, false, double(m_lineHeight)}, x); }
double RpPrinter::logicalToUnitH(double d) const {
  return logicalToUnit(m_unit, {*this, true, double(m_charWidth)}, d);
}
double RpPrinter::logicalToUnitV(double d) const {
  return logicalToUnit(m_unit, {*this, false, double(m_lineHeight)}, d);
}
double RpPrinter::inchesToUnitH(double i) const { return inchesToUnit(m_unit, {*this, true, double(m_charWidth)}, i); }
double RpPrinter::inchesToUnitV(double i) const {
  return inchesToUnit(m_unit, {*this, false, double(m_lineHeight)}, i);
}
double RpPrinter::unitToInchesH(double x) const { return unitToInches(m_unit, {*this, true, double(m_charWidth)}, x); }
double RpPrinter::unitToInchesV(double x) const {
  return unitToInches(m_unit, {*this, false, double(m_lineHeight)}, x);
}

// ---- font

void RpPrinter::setFont(const QString& face, double pointSize, bool bold, bool italic, bool underline, int orientation,
                        int escapement) {
  m_face = face;
  m_pointSize = pointSize;
  m_bold = bold;
  m_italic = italic;
  m_underline = underline;
  m_orientation = orientation;
  m_escapement = escapement;
  createFont();
}

void RpPrinter::createFont() {
  // made is true only when no printer context existed and one was created here. It is deleted at
  // the end, so the device is left with or without a context as it was found.
  const bool made = printerDeviceContext() == nullptr && createPrinterDC();
  QPaintDevice* dc = printerDeviceContext();
  // Points to pixels at 72 points per inch: 12 pt at 600 pixels per inch gives 100 pixels. The
  // next line keeps the size at least 1.
  const int height = int(m_pointSize * logPixelsPerInchY() / 72.0);
  QFont font(m_face);
  font.setPixelSize(std::max(1, height));
  font.setWeight(m_bold ? QFont::Bold : QFont::Normal);
  font.setItalic(m_italic);
  font.setUnderline(m_underline);
  font.setStyleStrategy(QFont::PreferOutline);
  m_font = font;
  // Without a printer context the previous m_charWidth and m_lineHeight stay in use.
  if (QPainter* painter = deviceContext()) painter->setFont(m_font);
  if (dc) {
    const QFontMetrics metrics(m_font, dc);
    int width = metrics.averageCharWidth();
    // Proportional fonts get a cell 1.5 times the average width, for example 20 pixels becomes 30,
    // so the cell allows for wider letters.
    if (!QFontInfo(m_font).fixedPitch()) width += width / 2;
    m_charWidth = width;
    m_lineHeight = metrics.height() + metrics.leading();
  }
  if (made) deletePrinterDC();
}

// ---- drawing

bool RpPrinter::drawing() const { return inRun() && deviceContext() != nullptr; }

RpPrinter& RpPrinter::textOut(std::optional<double> row, std::optional<double> col, const QString& text, int alignment,
                              const QColor& color, std::optional<QColor> background) {
  if (!drawing()) return *this;
  const double colUnit = col ? *col : pCol();
  const int y = row ? unitToLogicalV(*row) : m_row;
  const int x = unitToLogicalH(colUnit);
  QPainter& painter = *deviceContext();
  painter.setFont(m_font);
  painter.setPen(color);
  // The marker records the alignment as 2 for Right, 6 for Center and 0 otherwise.
  const std::int32_t flags = alignment == Right ? 2 : alignment == Center ? 6 : 0;
  TextMarker marker;
  // The same marker is written with kind 0xFFFE before the text and 0xFFFF after it, so the two
  // bracket the drawn text. Its size is an estimate: average width times character count plus 1,
  // and two line heights plus 1.
  marker.kind = 0xFFFE;
  marker.alignment = flags;
  marker.column = x;
  marker.row = y;
  marker.width = unitToLogicalH(avgCharWidth() * text.size()) + 1;
  marker.height = 2 * unitToLogicalV(avgCharHeight()) + 1;
  writeMarker(marker);

  // The real advance is measured on the printer context. Right-aligned text ends at x and centred
  // text straddles it.
  const QFontMetrics metrics(m_font, printerDeviceContext());
  const int width = metrics.horizontalAdvance(text);
  int left = x;
  if (alignment == Right)
    left = x - width;
  else if (alignment == Center)
    left = x - width / 2;
  painter.save();
  // Escapement is in tenths of a degree, turned about the anchor (x, y): 900 turns the text 90
  // degrees counter-clockwise. save/restore keeps the rotation off later drawing.
  if (m_escapement != 0) {
    painter.translate(x, y);
    painter.rotate(-m_escapement / 10.0);
    painter.translate(-x, -y);
  }
  if (background) painter.fillRect(QRect(left, y, width, metrics.height()), *background);
  // The baseline sits at y plus the ascent, so the row names the top of the text, matching the
  // background rectangle.
  painter.drawText(QPoint(left, y + metrics.ascent()), text);
  painter.restore();

  marker.kind = 0xFFFF;
  writeMarker(marker);
  // Whatever the alignment, the cursor column moves to the anchor column plus the text's length.
  m_row = y;
  setPCol(colUnit + getTextLength(text));
  return *this;
}

RpPrinter& RpPrinter::drawLine(std::optional<double> row1, std::optional<double> col1, std::optional<double> row2,
                               std::optional<double> col2, double penWidth, int penStyle, const QColor& color) {
  if (!drawing()) return *this;
  const int y1 = row1 ? unitToLogicalV(*row1) : m_row;
  const int x1 = col1 ? unitToLogicalH(*col1) : m_col;
  const int y2 = row2 ? unitToLogicalV(*row2) : m_row;
  const int x2 = col2 ? unitToLogicalH(*col2) : m_col;
  QPainter& painter = *deviceContext();
  painter.save();
  // A solid style uses penWidth as given. Other styles with width 1 get width 0, Qt's one-pixel
  // cosmetic pen, so dashes stay visible; for example style 2 with width 1 becomes 0.
  const double width = (penStyle == 0 || penWidth != 1) ? penWidth : 0;
  QPen pen(color, width, penStyleOf(penStyle));
  painter.setPen(pen);
  painter.drawLine(QPoint(x1, y1), QPoint(x2, y2));
  painter.restore();
  return *this;
}

RpPrinter& RpPrinter::drawShape(bool ellipse, std::optional<double> top, std::optional<double> left,
                                std::optional<double> bottom, std::optional<double> right, double penWidth,
                                int penStyle, const QColor& penColor, std::optional<int> brushStyle,
                                const QColor& brushColor) {
  if (!drawing()) return *this;
  const int t = top ? unitToLogicalV(*top) : m_row;
  const int l = left ? unitToLogicalH(*left) : m_col;
  // The +1 here and the -1 below cancel, so the rectangle spans exactly the converted corners.
  const int b = (bottom ? unitToLogicalV(*bottom) : m_row) + 1;
  const int r = (right ? unitToLogicalH(*right) : m_col) + 1;
  QPainter& painter = *deviceContext();
  painter.save();
  const double width = (penStyle == 0 || penWidth != 1) ? penWidth : 0;
  painter.setPen(QPen(penColor, width, penStyleOf(penStyle)));
  painter.setBrush(brushOf(brushStyle, brushColor));
  const QRectF rect(QPointF(l, t), QPointF(r - 1, b - 1));
  if (ellipse)
    painter.drawEllipse(rect);
  else
    painter.drawRect(rect);
  painter.restore();
  return *this;
}

RpPrinter& RpPrinter::drawRectangle(std::optional<double> top, std::optional<double> left, std::optional<double> bottom,
                                    std::optional<double> right, double penWidth, int penStyle, const QColor& penColor,
                                    std::optional<int> brushStyle, const QColor& brushColor) {
  return drawShape(false, top, left, bottom, right, penWidth, penStyle, penColor, brushStyle, brushColor);
}

RpPrinter& RpPrinter::drawEllipse(std::optional<double> top, std::optional<double> left, std::optional<double> bottom,
                                  std::optional<double> right, double penWidth, int penStyle, const QColor& penColor,
                                  std::optional<int> brushStyle, const QColor& brushColor) {
  return drawShape(true, top, left, bottom, right, penWidth, penStyle, penColor, brushStyle, brushColor);
}

double RpPrinter::getTextLength(const QString& text) const {
  // Outside a run or without a printer context the length is 0, which leaves the cursor in place
  // after textOut.
  if (!inRun() || !printerDeviceContext()) return 0;
  const QFontMetrics metrics(m_font, printerDeviceContext());
  return logicalToUnitH(metrics.horizontalAdvance(text));
}

QString RpPrinter::getTextFace() const {
  if (!(inPrint() || inPreview()) || !printerDeviceContext()) return {};
  // Answers only during print or preview, with the resolved family name cut to 79 characters.
  return QFontInfo(m_font).family().left(79);
}

// ---- page steps

int RpPrinter::callPrintSetPage(int page) {
  // Each new page starts with the cursor at the top-left corner and the current font on the
  // painter.
  m_row = 0;
  m_col = 0;
  if (QPainter* painter = deviceContext()) painter->setFont(m_font);
  return PtrDevice::callPrintSetPage(page);
}

int RpPrinter::callPrintPageHeader() {
  // The header starts at the top-left corner too, whatever the previous page left in the cursor.
  m_row = 0;
  m_col = 0;
  return PtrDevice::callPrintPageHeader();
}

}  // namespace vz::report
