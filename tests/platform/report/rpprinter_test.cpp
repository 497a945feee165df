/*
 * Tests RpPrinter, the print device a ReportOwner drives through its start, page header and page
 * body callbacks. They cover unit conversion between millimetres, inches, centimetres, device
 * units and text cells, and the text cell's width for proportional faces. They also cover the
 * cursor and markers left by drawing calls, and how rectangles and ellipses are filled. The
 * fixture installs a ScriptedPrintService at 600 pixels per inch in a temporary directory, so a
 * print run ends in a job whose PDF the tests read back as text or render to pixels with pdftoppm.
 * Printout lets each test plug its own callbacks into that run.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QTemporaryDir>
#include <functional>

#include "platform/report/printservice.h"
#include "platform/report/rpprinter.h"
#include "reporttestutil.h"
#include "support/testsupport.h"

using namespace vz::report;

namespace {

// A printout whose callbacks are given by the test.
struct Printout : ReportOwner {
  // An unset callback is skipped; start and header then just let the run go on.
  std::function<void(RpPrinter&)> start, header;
  std::function<int(RpPrinter&)> body;
  // The cast relies on the device handed to the callbacks being the RpPrinter under test.
  int printStart(PtrDevice& d) override {
    if (start) start(static_cast<RpPrinter&>(d));
    return kGoOn;
  }
  int printPageHeader(PtrDevice& d) override {
    if (header) header(static_cast<RpPrinter&>(d));
    return kGoOn;
  }
  // Without a body the first page ends the run with kDone, so a test that sets none gets exactly
  // one page.
  int printPageBody(PtrDevice& d) override { return body ? body(static_cast<RpPrinter&>(d)) : kDone; }
};

class RpPrinterTest : public ::testing::Test {
 protected:
  // The service is given this directory's path, and the rendering test writes its PNG here too, so
  // an invalid directory stops the test at once.
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QTemporaryDir dir;
  // Members are built in declaration order, so dir exists before the service takes its path, and
  // guard, built after service, is destroyed before it.
  ScriptedPrintService service{dir.path(), 600};
  PrintServiceGuard guard{&service};
  Printout printout;
};

TEST_F(RpPrinterTest, UnitsConvertAtSixHundredPixelsPerInch) {
  RpPrinter device(nullptr, &printout);
  ASSERT_EQ(device.logPixelsPerInchY(), 600);
  device.setUnitOfMeasure(RpPrinter::DeviceUnit);
  // One text-cell height in device units, needed to predict the TextCell row and every nextPRow
  // below.
  const double line = device.avgCharHeight();
  ASSERT_GT(line, 0);
  struct Case {
    int unit;
    double written;
    int stored;  // device units
    double read;
  };
  // Each case writes a row in one unit and expects the stored device value and the value read
  // back. For example 15 mm is 15 / 25.4 × 600 = 354.33, stored as 354 and read back as 354 / 600
  // × 25.4, about 14.99 mm. 1.5 in and 2.54 cm land on whole device units and read back exactly,
  // and two text cells store the truncated device height of two lines.
  const Case cases[] = {
      {RpPrinter::Millimetre, 15, 354, 354 / 600.0 * 25.4},
      {RpPrinter::Inch, 1.5, 900, 1.5},
      {RpPrinter::Centimetre, 2.54, 600, 2.54},
      {RpPrinter::DeviceUnit, 354.5, 355, 355},  // halves away from zero
      {RpPrinter::DeviceUnit, -2.5, -3, -3},
      {RpPrinter::TextCell, 2, int(2 * line), 2},
      {9, 12.4, 12, 12},  // unknown units pass numbers through, rounded
  };
  // nextPRow is expected to be the row plus one text-cell height in whichever unit is current.
  for (const Case& c : cases) {
    device.setUnitOfMeasure(c.unit);
    device.setPRow(c.written);
    EXPECT_EQ(device.rowDevice(), c.stored) << c.unit << " " << c.written;
    EXPECT_NEAR(device.pRow(), c.read, 1e-9) << c.unit;
    EXPECT_NEAR(device.nextPRow(), c.read + device.avgCharHeight(), 1e-9) << c.unit;
  }
  // Margins are kept in inches.
  device.setUnitOfMeasure(RpPrinter::Millimetre);
  device.setTopMargin(10);
  device.setLeftMargin(20);
  EXPECT_NEAR(device.topMarginInches(), 10 / 25.4, 1e-12);
  EXPECT_NEAR(device.topMargin(), 10, 1e-9);
  device.setUnitOfMeasure(RpPrinter::DeviceUnit);
  EXPECT_EQ(device.topMargin(), 236);  // 0.3937 × 600 = 236.2, rounded for device units
  // 20 mm is 0.7874 in, or 472.44 device units, which leftMargin gives back rounded to 472.
  EXPECT_NEAR(device.leftMargin(), 472, 1e-9);
  // In text cells one average character is one unit across and one unit down.
  device.setUnitOfMeasure(RpPrinter::TextCell);
  EXPECT_NEAR(device.avgCharWidth(), 1, 1e-12);
  EXPECT_NEAR(device.avgCharHeight(), 1, 1e-12);
  // Outside a run nothing is measured.
  EXPECT_EQ(device.getTextLength(QStringLiteral("Text")), 0);
  EXPECT_TRUE(device.getTextFace().isEmpty());
}

TEST_F(RpPrinterTest, VariablePitchWidensTheTextCellByHalf) {
  // A 1×1 image at 600 dots per inch gives QFontMetrics the device's resolution, so its average
  // width is comparable to the device's.
  QImage measure(1, 1, QImage::Format_RGB32);
  measure.setDotsPerMeterX(qRound(600 / 0.0254));
  measure.setDotsPerMeterY(qRound(600 / 0.0254));
  RpPrinter device(nullptr, &printout);
  device.setUnitOfMeasure(RpPrinter::DeviceUnit);
  for (const QString& face : {QStringLiteral("Arial"), QStringLiteral("Liberation Mono")}) {
    device.setFont(face, 10);
    QFont font(face);
    // 10 points at 600 pixels per inch is 10 × 600 / 72 = 83.3, truncated to 83 pixels.
    font.setPixelSize(int(10 * 600 / 72.0));
    const int average = QFontMetrics(font, &measure).averageCharWidth();
    const bool fixed = QFontInfo(font).fixedPitch();
    // A fixed-pitch face keeps its average width; any other face gets half of it again by integer
    // division, so an average of 41 becomes 41 + 20 = 61.
    EXPECT_EQ(device.avgCharWidth(), fixed ? average : average + average / 2) << qPrintable(face);
  }
}

TEST_F(RpPrinterTest, CursorFollowsTextAndPagesStartAtTheOrigin) {
  RpPrinter device(nullptr, &printout);
  // Before the run: nothing is drawn, no marker written.
  device.textOut(1, 1, QStringLiteral("vorher"));
  EXPECT_TRUE(device.markers().empty());

  struct Seen {
    int page;
    double row, col;
  };
  std::vector<Seen> pageStarts;
  double rightCol = 0, rightWidth = 0, emptyCol = -1, rowAfterFont = 0, rowBeforeFont = 0;
  QString face;
  // Millimetres are set in the start callback, so every page coordinate in the body is in
  // millimetres.
  printout.start = [](RpPrinter& d) { d.setUnitOfMeasure(RpPrinter::Millimetre); };
  // Recorded in the header callback to show that each page begins with the cursor at row 0, column
  // 0.
  printout.header = [&](RpPrinter& d) { pageStarts.push_back({d.currentPageNumber(), d.pRow(), d.pCol()}); };
  printout.body = [&](RpPrinter& d) {
    if (d.currentPageNumber() == 1) {
      d.textOut(10, 100, QStringLiteral("Betrag"), RpPrinter::Right);
      rightCol = d.pCol();
      rightWidth = d.getTextLength(QStringLiteral("Betrag"));
      // An empty text still moves the cursor and leaves a marker, both checked after the run.
      d.textOut(20, 50, QString());
      emptyCol = d.pCol();
      face = d.getTextFace();
      // Switching to text cells around setFont shows that a new font leaves the stored device row
      // unchanged, even though the cell it is measured in changes size.
      d.setUnitOfMeasure(RpPrinter::TextCell);
      rowBeforeFont = d.rowDevice();
      d.setFont(QStringLiteral("Arial"), 24, true);
      rowAfterFont = d.rowDevice();
      d.setUnitOfMeasure(RpPrinter::Millimetre);
      d.textOut(30, 10, QStringLiteral("Mitte"), RpPrinter::Center);
      d.drawLine(40, 0, 40, 100, 1, 2);
      d.drawRectangle(50, 0, 60, 100, 1, 0, Qt::black, -1, Qt::gray);
      d.drawEllipse(50, 110, 60, 150);
    }
    // Pages 1 and 2 ask for more and page 3 ends the run, so three pages print and only the first
    // carries drawings.
    return d.currentPageNumber() < 3 ? ReportOwner::kMorePages : ReportOwner::kDone;
  };
  ASSERT_TRUE(device.isValid());
  ASSERT_TRUE(device.print(QStringLiteral("Report"), QStringLiteral("PRNT.PRN"), QStringLiteral("Test"),
                           QStringLiteral("Drucken...")));
  ASSERT_EQ(pageStarts.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(pageStarts[i].page, int(i) + 1);
    EXPECT_EQ(pageStarts[i].row, 0);
    EXPECT_EQ(pageStarts[i].col, 0);
  }
  // Right-aligned text ends at the column; the cursor moves on by the text's width all the same.
  EXPECT_GT(rightWidth, 0);
  // The tolerance, 25.4 / 600 mm, is one device unit.
  EXPECT_NEAR(rightCol, 100 + rightWidth, 25.4 / 600);  // the cursor is kept in device units
  // The empty text moves the cursor by next to nothing, so the column stays within 0.1 mm of 50.
  EXPECT_NEAR(emptyCol, 50, 0.1);
  EXPECT_FALSE(face.isEmpty());
  EXPECT_EQ(rowBeforeFont, rowAfterFont);

  const auto& markers = device.markers();
  // Six markers come from page 1's drawing calls; the textOut made before print() left none.
  ASSERT_EQ(markers.size(), 6u);
  EXPECT_EQ(markers[0].kind, 0xFFFEu);
  EXPECT_EQ(markers[1].kind, 0xFFFFu);
  EXPECT_EQ(markers[0].alignment, 2);
  EXPECT_EQ(markers[4].alignment, 6);
  // 10 mm and 100 mm in device units: qRound(236.2) = 236 and qRound(2362.2) = 2362.
  EXPECT_EQ(markers[0].row, qRound(10 * 600 / 25.4));
  EXPECT_EQ(markers[0].column, qRound(100 * 600 / 25.4));
  EXPECT_EQ(markers[2].width, 1);  // the empty text
  EXPECT_EQ(markers[0].page, 1);
  // The marker's byte form is 24 bytes long; the first four carry the kind 0xFFFE low byte first,
  // and the next four the alignment 2.
  const QByteArray bytes = markers[0].bytes();
  ASSERT_EQ(bytes.size(), 24);
  EXPECT_EQ(QByteArray(bytes.constData(), 4), QByteArray("\xFE\xFF\x00\x00", 4));
  EXPECT_EQ(QByteArray(bytes.constData() + 4, 4), QByteArray("\x02\x00\x00\x00", 4));

  // The run hands exactly one Print job to the service, and its PDF has one page per printed page.
  ASSERT_EQ(service.jobs().size(), 1u);
  EXPECT_EQ(service.jobs()[0].kind, PrintJob::Kind::Print);
  const QStringList pages = vz::report::test::pdfPages(service.jobs()[0].pdfPath);
  ASSERT_EQ(pages.size(), 3);
  EXPECT_TRUE(pages[0].contains(QStringLiteral("Betrag")));
  EXPECT_TRUE(pages[0].contains(QStringLiteral("Mitte")));
  EXPECT_FALSE(pages[0].contains(QStringLiteral("vorher")));
}

// When the service reports no printer, the device is invalid from construction onwards, before any
// print() call.
TEST_F(RpPrinterTest, NoPrinterNoRun) {
  service.setPrinterAvailable(false);
  RpPrinter device(nullptr, &printout);
  EXPECT_FALSE(device.isValid());
}

TEST_F(RpPrinterTest, RectanglesAreFilledOnlyWithASolidBrush) {
  printout.start = [](RpPrinter& d) { d.setUnitOfMeasure(RpPrinter::Millimetre); };
  printout.body = [](RpPrinter& d) {
    // The first four numbers are top, left, bottom and right in millimetres, as the centres
    // checked below show. A brush style of -1 fills the shape with the last colour; -2, or no
    // brush at all, leaves the inside white.
    d.drawRectangle(10, 10, 40, 40, 1, 0, Qt::black);                 // no brush
    d.drawRectangle(10, 60, 40, 90, 1, 0, Qt::black, -2, Qt::red);    // hollow
    d.drawRectangle(10, 110, 40, 140, 1, 0, Qt::black, -1, Qt::red);  // solid
    d.drawEllipse(60, 110, 90, 140, 1, 0, Qt::black, -1, Qt::blue);   // solid ellipse
    return ReportOwner::kDone;
  };
  RpPrinter device(nullptr, &printout);
  ASSERT_TRUE(device.print(QStringLiteral("Report"), QStringLiteral("PRNT.PRN"), QStringLiteral("Test"), QString()));
  const QString png = dir.path() + QStringLiteral("/page");
  // pdftoppm renders the single PDF page at 50 dpi into page.png inside the test directory.
  ASSERT_TRUE(vz::test::runProgram(QStringLiteral("pdftoppm"),
                                   {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-png"),
                                    QStringLiteral("-singlefile"), service.jobs()[0].pdfPath, png})
                  .ok);
  const QImage page(png + QStringLiteral(".png"));
  ASSERT_FALSE(page.isNull());
  // Centres in millimetres from the print area's corner (left and top margin 10 mm each).
  auto at = [&](double rowMm, double colMm) {
    // x comes from the column and y from the row. The red rectangle's centre, row 25 and column
    // 125, is pixel (qRound(135 × 50 / 25.4), qRound(35 × 50 / 25.4)) = (266, 69).
    return page.pixelColor(qRound((colMm + 10) * 50 / 25.4), qRound((rowMm + 10) * 50 / 25.4));
  };
  EXPECT_EQ(at(25, 25), QColor(Qt::white));
  EXPECT_EQ(at(25, 75), QColor(Qt::white));
  EXPECT_EQ(at(25, 125), QColor(Qt::red));
  // The ellipse spans rows 60..90 and columns 110..140, so its centre is row 75, column 125.
  EXPECT_EQ(at(75, 125), QColor(Qt::blue));
  EXPECT_EQ(at(62, 112), QColor(Qt::white));  // outside the ellipse, inside its rectangle
}

}  // namespace
