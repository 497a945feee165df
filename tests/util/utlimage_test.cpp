/*
 * Checks the packed-DIB helpers, the image wrappers and the toolbar glyph strip against blocks
 * built byte by byte in memory. infoDib and the put helpers lay out a little-endian information
 * header. Each test can then change single fields with put32 or put16 to make a header odd or
 * damaged. The DIB tests go from header facts through decoding and painting to the refusal of
 * damaged input. The last tests cover how bitmaps and icons replace or drop their handles.
 */
#include <gtest/gtest.h>

#include <QPainter>

#include "util/utlimage.h"
#include "util/utltoolsbar1.h"

using namespace vz;

namespace {

// Writes v little-endian, lowest byte first, as DIB headers store it; b must already hold at + 4
// bytes.
void put32(QByteArray& b, int at, quint32 v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i) & 0xFF);
}
void put16(QByteArray& b, int at, quint16 v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}

// A packed DIB with the information header: colour table of `colors` entries, zero bits.
QByteArray infoDib(int width, int height, int bpp, quint32 colorsUsed, int colors, qsizetype bitsBytes) {
  QByteArray b(40 + colors * 4 + bitsBytes, '\0');
  put32(b, 0, 40);
  put32(b, 4, static_cast<quint32>(width));
  put32(b, 8, static_cast<quint32>(height));
  put16(b, 12, 1);
  put16(b, 14, static_cast<quint16>(bpp));
  put32(b, 32, colorsUsed);
  return b;
}

}  // namespace

TEST(UtlDib, HeaderFacts) {
  // A 24-bit row of 100 pixels takes 300 bytes, already a multiple of four, so 50 rows need 300 *
  // 50 bytes.
  const QByteArray rgb = infoDib(100, 50, 24, 0, 0, 300 * 50);
  EXPECT_EQ(UtlDib(rgb).size(), QSize(100, 50));
  EXPECT_TRUE(utlDibIsWin3(rgb));
  EXPECT_EQ(utlDibNumColors(rgb), 0);
  // There is no colour table at 24 bits, so the pixel bits start right after the 40-byte header.
  EXPECT_EQ(utlDibBits(rgb), 40);
  EXPECT_TRUE(utlDibPalette(rgb).isEmpty());

  const QByteArray eight = infoDib(4, 1, 8, 20, 20, 4);
  EXPECT_EQ(utlDibNumColors(eight), 20);
  EXPECT_EQ(utlDibColorTableSize(eight), 80);
  // Colours used is 20, so the table takes 20 * 4 = 80 bytes and the bits start at 40 + 80 = 120.
  EXPECT_EQ(utlDibBits(eight), 120);

  // A core header is 12 bytes with 16-bit fields. It is followed by 16 three-byte entries (48
  // bytes), then 16 rows of 32 four-bit pixels at 16 bytes each.
  QByteArray core(12 + 48 + 16 * 16, '\0');
  put32(core, 0, 12);
  put16(core, 4, 32);
  put16(core, 6, 16);
  put16(core, 8, 1);
  put16(core, 10, 4);
  core[12 + 3 * 5 + 2] = static_cast<char>(200);  // entry 5: red 200 (blue, green, red)
  EXPECT_EQ(UtlDib(core).size(), QSize(32, 16));
  EXPECT_EQ(utlDibNumColors(core), 16);
  EXPECT_EQ(utlDibColorTableSize(core), 48);
  // The bits start at 12 + 48 = 60.
  EXPECT_EQ(utlDibBits(core), 60);
  EXPECT_EQ(utlDibPalette(core).at(5), qRgb(200, 0, 0));
  EXPECT_FALSE(utlDibToImage(core).isNull());
}

TEST(UtlDib, PixelsAndPainting) {
  // 2 x 2, 24 bits, bottom-up: the first row in the block is the lower one.
  QByteArray dib = infoDib(2, 2, 24, 0, 0, 16);
  // Each row of two 3-byte pixels is padded from 6 to 8 bytes, so the two rows fill the 16 bytes
  // of bits.
  const char rows[16] = {0,         0, char(255), 0,         char(255), 0,         0, 0,
                         char(255), 0, 0,         char(255), char(255), char(255), 0, 0};
  dib.replace(40, 16, QByteArray(rows, 16));
  const QImage image = utlDibToImage(dib);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.pixel(0, 1), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(1, 1), qRgb(0, 255, 0));
  EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 255));
  EXPECT_EQ(image.pixel(1, 0), qRgb(255, 255, 255));

  QImage canvas(10, 10, QImage::Format_RGB32);
  canvas.fill(Qt::black);
  {
    QPainter p(&canvas);
    auto holder = std::make_shared<UtlDib>(dib);
    UtlDibObject object(QPoint(4, 4), std::nullopt, holder);
    EXPECT_EQ(object.size(), QSize(2, 2));
    object.draw(p);
    EXPECT_TRUE(utlDibPaint(p, dib, 0, 0, 0, 7)) << "a width of 0 paints unscaled";
  }
  // The object draws at its point (4, 4), so image pixel (0, 1) lands on canvas pixel (4, 5).
  EXPECT_EQ(canvas.pixel(4, 5), qRgb(255, 0, 0));
  EXPECT_EQ(canvas.pixel(1, 0), qRgb(255, 255, 255));
  // Nothing is painted at (0, 3), so it keeps the black fill.
  EXPECT_EQ(canvas.pixel(0, 3), qRgb(0, 0, 0));
}

// Damaged blocks are refused, never read beyond their end.
TEST(UtlDib, DamagedBlocksAreRefused) {
  // A colours-used count far beyond the block, so the table can't fit.
  QByteArray hugeColors = infoDib(4, 4, 8, 0xFFFFFFF0u, 0, 16);
  QByteArray compressed = infoDib(4, 4, 8, 0, 256, 16);
  put32(compressed, 16, 1);
  QByteArray hugeSize = infoDib(4, 4, 24, 0, 0, 48);
  // Width and height near the int maximum need far more pixels than the 48 bytes hold.
  put32(hugeSize, 4, 0x7FFFFFFF);
  put32(hugeSize, 8, 0x7FFFFFFF);
  struct Case {
    const char* what;
    QByteArray dib;
  } cases[] = {
      {"empty", {}},
      {"three bytes", QByteArray(3, '\x28')},
      {"header cut short", infoDib(4, 4, 24, 0, 0, 48).left(30)},
      {"bits cut short", infoDib(4, 4, 24, 0, 0, 48).left(60)},
      {"colour table beyond the block", hugeColors},
      {"palette cut short", infoDib(4, 4, 8, 0, 256, 16).left(200)},
      {"compressed", compressed},
      {"odd bit count", infoDib(4, 4, 7, 0, 0, 64)},
      {"zero width", infoDib(0, 4, 24, 0, 0, 48)},
      {"size far beyond the block", hugeSize},
  };
  // Each damaged block must fail both ways: as a null image and as a refused paint.
  for (const Case& c : cases) {
    EXPECT_TRUE(utlDibToImage(c.dib).isNull()) << c.what;
    QImage canvas(4, 4, QImage::Format_RGB32);
    QPainter p(&canvas);
    EXPECT_FALSE(utlDibPaint(p, c.dib, 0, 0)) << c.what;
  }
  // 20 bytes are too few for the 40-byte header, so the size reads as empty.
  EXPECT_EQ(UtlDib(infoDib(4, 4, 24, 0, 0, 0).left(20)).size(), QSize(0, 0));
  // The reported count is 65536 here, but the table still lies beyond the block. So the bits
  // offset is -1 and no palette comes back.
  EXPECT_EQ(utlDibNumColors(hugeColors), 65536);
  EXPECT_EQ(utlDibBits(hugeColors), -1);
  EXPECT_TRUE(utlDibPalette(hugeColors).isEmpty());
}

TEST(UtlImage, HandlesAreReplacedAndFreed) {
  UtlBitmap bitmap(QImage(3, 2, QImage::Format_RGB32));
  EXPECT_EQ(bitmap.size(), QSize(3, 2));
  bitmap.setHandle(QImage());
  EXPECT_EQ(bitmap.size(), QSize(3, 2)) << "a null handle keeps the bitmap";
  bitmap.setHandle(QImage(5, 5, QImage::Format_RGB32));
  EXPECT_EQ(bitmap.size(), QSize(5, 5));
  // After destroy the bitmap holds no image and reports a 0 x 0 size.
  bitmap.destroy();
  EXPECT_EQ(bitmap.size(), QSize(0, 0));
  EXPECT_EQ(UtlImage().size(), QSize(0, 0));
  QPixmap pm(24, 24);
  pm.fill(Qt::red);
  EXPECT_EQ(UtlIcon(QIcon(pm)).size(), QSize(24, 24));
}

// The GUI's own bitmap and icon take over a handle; a null one changes nothing.
TEST(UtlImage, GuiObjectsTakeOverAHandle) {
  UtlVoBitmap bitmap(4, 4);
  bitmap.fill(Qt::blue);
  bitmap.setHandle(QImage());
  EXPECT_EQ(bitmap.size(), QSize(4, 4));
  QImage red(6, 2, QImage::Format_RGB32);
  red.fill(Qt::red);
  const UtlBitmap held(red);
  // The 6 x 2 red image replaces the blue 4 x 4 content.
  bitmap.setHandle(held.handle());
  EXPECT_EQ(bitmap.size(), QSize(6, 2));
  EXPECT_EQ(bitmap.toImage().pixelColor(5, 1), QColor(Qt::red));

  QPixmap pm(16, 16);
  pm.fill(Qt::green);
  UtlVoIcon icon(pm);
  icon.setHandle(QIcon());
  EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(16, 16)});
  QPixmap big(32, 32);
  big.fill(Qt::yellow);
  icon.setHandle(QIcon(big));
  EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(32, 32)});
}

TEST(UtlToolsBar1, StripGeometry) {
  const QImage& strip = UtlToolsBar1::image();
  // The width is 752 = 47 glyphs of 16 pixels, side by side.
  EXPECT_EQ(strip.size(), QSize(752, 16));
  EXPECT_EQ(strip.colorCount(), 16);
  EXPECT_EQ(UtlToolsBar1::glyph(47).size(), QSize(16, 16));
  // Glyphs are numbered 1 to 47, so both 0 and 48 give null images.
  EXPECT_TRUE(UtlToolsBar1::glyph(48).isNull());
  EXPECT_TRUE(UtlToolsBar1::glyph(0).isNull());
}
