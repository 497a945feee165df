/*
 * Builds the glyph strip once by painting symbol characters onto a 752 x 16 image and reducing it
 * to the 16-colour palette; glyph() cuts one 16 x 16 cell out of that strip.
 */
#include "util/utltoolsbar1.h"

#include <QFont>
#include <QPainter>

namespace vz {

const QVector<QRgb>& UtlToolsBar1::colors() {
  static const QVector<QRgb> table = {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
                                      qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
                                      qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
                                      qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
  return table;
}

const QImage& UtlToolsBar1::image() {
  // Built on first use only, as a function-local static shared by every later call.
  static const QImage strip = [] {
    // One mark per glyph, in the order of the class comment.
    static const char16_t kMarks[kGlyphs] = {
        u'\u25A4', u'\u2715', u'\u2702', u'\u2750', u'\u2398', u'\u2795', u'\u2716', u'\u270E', u'\u2315', u'\u23EE',
        u'\u23ED', u'\u25C0', u'\u25B6', u'\u2399', u'\u2211', u'\u2637', u'\u2B73', u'\u2714', u'\u2718', u'?',
        u'\u25A6', u'+',      u'-',      u'\u2672', u'\u2190', u'\u2191', u'\u2192', u'\u2193', u'\u2692', u'\u2605',
        u'\u2691', u'\u2690', u'\u2709', u'\u260E', u'\u2302', u'\u2630', u'\u2261', u'\u25CF', u'\u25A0', u'\u25B2',
        u'\u25BC', u'\u2666', u'\u2663', u'\u2660', u'\u2665', u'\u00A7', u'\u00B6'};
    // Indexes into colors(); the pen cycles through these eight entries, so glyph i takes entry i
    // % 8.
    static const int kInk[] = {4, 1, 2, 12, 5, 6, 9, 3};
    QImage argb(kGlyphs * kGlyphSize, kGlyphSize, QImage::Format_ARGB32);
    // The background is palette entry 7, an exact palette colour, so it stays the same through the
    // reduction to indexed colours.
    argb.fill(colors()[7]);
    QPainter p(&argb);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    p.setFont(font);
    for (int i = 0; i < kGlyphs; ++i) {
      p.setPen(QColor(colors()[kInk[i % 8]]));
      p.drawText(QRect(i * kGlyphSize, 0, kGlyphSize, kGlyphSize), Qt::AlignCenter, QString(QChar(kMarks[i])));
    }
    p.end();
    // With threshold and avoid-dither, each pixel maps to one palette colour without dither
    // patterns across the small cells.
    return argb.convertToFormat(QImage::Format_Indexed8, colors(), Qt::ThresholdDither | Qt::AvoidDither);
  }();
  return strip;
}

QPixmap UtlToolsBar1::glyph(int number) {
  if (number < 1 || number > kGlyphs) return {};
  // Cell n starts at x = (n - 1) * 16, so glyph 3 is the square from x 32 to 47.
  return QPixmap::fromImage(image().copy((number - 1) * kGlyphSize, 0, kGlyphSize, kGlyphSize));
}

}  // namespace vz
