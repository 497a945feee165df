#pragma once

#include <QImage>
#include <QPixmap>
#include <QVector>

namespace vz {

// The library's strip of toolbar glyphs: 47 glyphs of 16 x 16 pixels in one row (752 x 16),
// 16 colours. Glyphs are counted from 1, in this order: open, exit, cut, copy, paste, new,
// delete, edit, find, first, last, previous, next record, print, calculator, calendar, save,
// confirm, cancel, help, arrange, zoom in, zoom out, waste bin, four arrows, tools and further
// marks.
class UtlToolsBar1 {
 public:
  static constexpr int kGlyphs = 47;
  static constexpr int kGlyphSize = 16;

  // The whole strip, an indexed image with the 16 colours.
  static const QImage& image();
  // One glyph (1 to 47); a null pixmap outside that range.
  static QPixmap glyph(int number);
  static const QVector<QRgb>& colors();
};

}  // namespace vz
