#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <optional>

#include "platform/report/ptrdevice.h"

namespace vz::report {

// The printer device of hand-coded printouts: positions and lengths in a unit of measure, a print
// cursor, one current font with cached metrics, and text, lines, rectangles and ellipses.
//
//   RpPrinter device(owner, &printout);          // printout: a ReportOwner
//   if (device.isValid()) device.print("Report", "PRNT.PRN", title, "Drucken...");
//   // in the callbacks: device.setUnitOfMeasure(RpPrinter::Millimetre);
//   //                   device.textOut(0, 0, "Titel");  device.setPRow(device.nextPRow());
//
// Cursor, print area and font metrics are kept in device units and converted on the way in and
// out, so a change of unit or font never moves the cursor. Outside a run the drawing operations
// do nothing and measuring answers 0.
class RpPrinter : public PtrDevice {
 public:
  enum Unit { Inch = 1, Centimetre = 2, Millimetre = 3, TextCell = 4, DeviceUnit = 5 };
  enum Align { Left = 0, Center = 1, Right = 2 };

  RpPrinter(QWidget* windowOwner, ReportOwner* reportOwner);
  ~RpPrinter() override;

  void setUnitOfMeasure(int unit) { m_unit = unit; }

  double pRow() const { return logicalToUnitV(m_row); }
  double pCol() const { return logicalToUnitH(m_col); }
  void setPRow(double row) { m_row = unitToLogicalV(row); }
  void setPCol(double col) { m_col = unitToLogicalH(col); }
  double nextPRow() const { return pRow() + avgCharHeight(); }
  double avgCharWidth() const { return logicalToUnitH(m_charWidth); }
  double avgCharHeight() const { return logicalToUnitV(m_lineHeight); }
  // The cursor in device units.
  int rowDevice() const { return m_row; }
  int colDevice() const { return m_col; }

  double topMargin() const { return inchesToUnitV(topMarginInches()); }
  double bottomMargin() const { return inchesToUnitV(bottomMarginInches()); }
  double leftMargin() const { return inchesToUnitH(leftMarginInches()); }
  double rightMargin() const { return inchesToUnitH(rightMarginInches()); }
  void setTopMargin(double v) { setTopMarginInches(unitToInchesV(v)); }
  void setBottomMargin(double v) { setBottomMarginInches(unitToInchesV(v)); }
  void setLeftMargin(double v) { setLeftMarginInches(unitToInchesH(v)); }
  void setRightMargin(double v) { setRightMarginInches(unitToInchesH(v)); }
  double printAreaWidth() const { return logicalToUnitH(logPrintAreaWidth()); }
  double printAreaLength() const { return logicalToUnitV(logPrintAreaLength()); }

  void setFont(const QString& face, double pointSize, bool bold = false, bool italic = false, bool underline = false,
               int orientation = 0, int escapement = 0);
  const QFont& font() const { return m_font; }

  RpPrinter& textOut(std::optional<double> row, std::optional<double> col, const QString& text, int alignment = Left,
                     const QColor& color = Qt::black, std::optional<QColor> background = std::nullopt);
  RpPrinter& drawLine(std::optional<double> row1, std::optional<double> col1, std::optional<double> row2,
                      std::optional<double> col2, double penWidth = 1, int penStyle = 0,
                      const QColor& color = Qt::black);
  // brushStyle: none = no fill, -2 hollow, -1 solid, 0..5 hatched.
  RpPrinter& drawRectangle(std::optional<double> top, std::optional<double> left, std::optional<double> bottom,
                           std::optional<double> right, double penWidth = 1, int penStyle = 0,
                           const QColor& penColor = Qt::black, std::optional<int> brushStyle = std::nullopt,
                           const QColor& brushColor = Qt::white);
  RpPrinter& drawEllipse(std::optional<double> top, std::optional<double> left, std::optional<double> bottom,
                         std::optional<double> right, double penWidth = 1, int penStyle = 0,
                         const QColor& penColor = Qt::black, std::optional<int> brushStyle = std::nullopt,
                         const QColor& brushColor = Qt::white);
  double getTextLength(const QString& text) const;
  QString getTextFace() const;

  int callPrintSetPage(int page) override;
  int callPrintPageHeader() override;
  void axit() override;

  // The eight conversions (H horizontal, V vertical).
  int unitToLogicalH(double x) const;
  int unitToLogicalV(double x) const;
  double logicalToUnitH(double d) const;
  double logicalToUnitV(double d) const;
  double inchesToUnitH(double i) const;
  double inchesToUnitV(double i) const;
  double unitToInchesH(double x) const;
  double unitToInchesV(double x) const;

 protected:
  void contextsChanged() override { createFont(); }

 private:
  void createFont();
  bool drawing() const;
  RpPrinter& drawShape(bool ellipse, std::optional<double> top, std::optional<double> left,
                       std::optional<double> bottom, std::optional<double> right, double penWidth, int penStyle,
                       const QColor& penColor, std::optional<int> brushStyle, const QColor& brushColor);

  int m_unit = Inch;
  QString m_face = QStringLiteral("Arial");
  double m_pointSize = 12;
  bool m_bold = false;
  bool m_italic = false;
  bool m_underline = false;
  int m_escapement = 0;
  int m_orientation = 0;
  QFont m_font;
  int m_charWidth = 0;
  int m_lineHeight = 0;
  int m_row = 0;
  int m_col = 0;
};

}  // namespace vz::report
