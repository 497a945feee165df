/*
 * Reads uncompressed DIB blocks held in byte arrays, with either a 40-byte info header or a
 * 12-byte core header: palette, offset of the pixels, conversion to an RGB32 QImage and painting.
 * Each free function parses the header again and answers an empty list, 0, -1 or a null image when
 * the block is too short or the format is not supported. The Utl classes hold a QImage, a QIcon or
 * a DIB block and ignore a null or empty replacement.
 */
#include "util/utlimage.h"

#include <QPainter>
#include <optional>

namespace vz {

namespace {

// Little-endian read; the caller must make sure bytes at to at+3 exist. Bytes 28 00 00 00 give 40.
quint32 u32(const QByteArray& b, qsizetype at) {
  quint32 v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<quint8>(b[at + i]);
  return v;
}
quint16 u16(const QByteArray& b, qsizetype at) {
  return static_cast<quint16>(static_cast<quint8>(b[at]) | static_cast<quint8>(b[at + 1]) << 8);
}

struct DibHeader {
  bool win3 = false;
  qint64 headerSize = 0;
  qint64 width = 0;
  qint64 height = 0;  // negative: top-down rows
  int bitCount = 0;
  quint32 compression = 0;
  quint32 colorsUsed = 0;
};

// The header, when the block holds all of it.
std::optional<DibHeader> header(const QByteArray& dib) {
  if (dib.size() < 4) return std::nullopt;
  DibHeader h;
  // Any size word other than 40 is read as the 12-byte core header.
  h.win3 = u32(dib, 0) == 40;
  h.headerSize = h.win3 ? 40 : 12;
  if (dib.size() < h.headerSize) return std::nullopt;
  if (h.win3) {
    // The 40-byte header has signed 32-bit sizes, while the core header's are unsigned 16-bit.
    h.width = static_cast<qint32>(u32(dib, 4));
    h.height = static_cast<qint32>(u32(dib, 8));
    h.bitCount = u16(dib, 14);
    h.compression = u32(dib, 16);
    h.colorsUsed = u32(dib, 32);
  } else {
    h.width = u16(dib, 4);
    h.height = u16(dib, 6);
    h.bitCount = u16(dib, 10);
  }
  return h;
}

int colorsOf(const DibHeader& h) {
  // colorsUsed wins when set, capped at 65536; otherwise 1, 4 and 8 bits give 2, 16 and 256
  // colours, and other depths have no table.
  if (h.win3 && h.colorsUsed != 0) return static_cast<int>(std::min<quint32>(h.colorsUsed, 1u << 16));
  switch (h.bitCount) {
    case 1:
      return 2;
    case 4:
      return 16;
    case 8:
      return 256;
    default:
      return 0;
  }
}

}  // namespace

UtlBitmap& UtlBitmap::setHandle(const QImage& image) {
  // A null image leaves the old one in place instead of destroying it.
  if (image.isNull()) return *this;
  destroy();
  m_image = image;
  return *this;
}

UtlIcon& UtlIcon::setHandle(const QIcon& icon) {
  if (icon.isNull()) return *this;
  destroy();
  m_icon = icon;
  return *this;
}

UtlVoBitmap& UtlVoBitmap::setHandle(const QImage& image) {
  if (image.isNull()) return *this;
  QPixmap::operator=(QPixmap::fromImage(image));
  return *this;
}

UtlVoIcon& UtlVoIcon::setHandle(const QIcon& icon) {
  if (icon.isNull()) return *this;
  QIcon::operator=(icon);
  return *this;
}

QSize UtlIcon::size() const {
  if (!hasHandle()) return {0, 0};
  QSize best(0, 0);
  // The largest size by area wins, the first one on a tie; an icon with no listed sizes gives 0x0.
  for (const QSize& s : m_icon.availableSizes())
    if (s.width() * s.height() > best.width() * best.height()) best = s;
  return best;
}

UtlDib& UtlDib::setHandle(const QByteArray& block) {
  if (block.isEmpty()) return *this;
  destroy();
  m_block = block;
  return *this;
}

QSize UtlDib::size() const {
  const auto h = header(m_block);
  if (!h) return {0, 0};
  // A top-down DIB reports its height as a negative number here.
  return {static_cast<int>(h->width), static_cast<int>(h->height)};
}

bool utlDibIsWin3(const QByteArray& dib) { return dib.size() >= 4 && u32(dib, 0) == 40; }

int utlDibNumColors(const QByteArray& dib) {
  const auto h = header(dib);
  return h ? colorsOf(*h) : 0;
}

int utlDibColorTableSize(const QByteArray& dib) {
  const auto h = header(dib);
  // Entries take 4 bytes after a 40-byte header and 3 after a core header; an 8-bit DIB with a
  // 40-byte header has 256 * 4 = 1024 bytes.
  return h ? colorsOf(*h) * (h->win3 ? 4 : 3) : 0;
}

qint64 utlDibBits(const QByteArray& dib) {
  const auto h = header(dib);
  if (!h) return -1;
  // The pixels follow the header and the table, e.g. at 40 + 1024 = 1064; -1 when that lies past
  // the block.
  const qint64 at = h->headerSize + utlDibColorTableSize(dib);
  return at <= dib.size() ? at : -1;
}

QList<QRgb> utlDibPalette(const QByteArray& dib) {
  QList<QRgb> colors;
  const auto h = header(dib);
  if (!h) return colors;
  const int n = colorsOf(*h);
  const int entry = h->win3 ? 4 : 3;
  // The whole table must lie inside the block, else no colours are returned.
  if (h->headerSize + qint64(n) * entry > dib.size()) return colors;
  for (int i = 0; i < n; ++i) {
    const qsizetype at = h->headerSize + qsizetype(i) * entry;
    colors.append(
        qRgb(static_cast<quint8>(dib[at + 2]), static_cast<quint8>(dib[at + 1]), static_cast<quint8>(dib[at])));
  }
  return colors;
}

QImage utlDibToImage(const QByteArray& dib) {
  const auto h = header(dib);
  if (!h) return {};
  const int bpp = h->bitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return {};
  if (h->compression != 0) return {};
  const qint64 width = h->width;
  const qint64 height = h->height < 0 ? -h->height : h->height;
  // Sizes up to 32767 keep the int casts and stride * height small.
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return {};
  const QList<QRgb> palette = utlDibPalette(dib);
  if (bpp <= 8 && palette.isEmpty()) return {};
  const qint64 bits = utlDibBits(dib);
  // Rows are padded to 4 bytes: a width of 10 at 24 bits gives (240 + 31) / 32 * 4 = 32 bytes.
  const qint64 stride = (width * bpp + 31) / 32 * 4;
  if (bits < 0 || stride * height > dib.size() - bits) return {};

  QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
  const auto* data = reinterpret_cast<const quint8*>(dib.constData() + bits);
  for (qint64 row = 0; row < height; ++row) {
    const quint8* line = data + row * stride;
    // Bottom-up rows are stored last row first, so with height 3 stored row 0 lands on y 2.
    const int y = static_cast<int>(h->height < 0 ? row : height - 1 - row);
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (qint64 x = 0; x < width; ++x) {
      QRgb c = 0;
      switch (bpp) {
        case 1:
        case 4:
        case 8: {
          const qint64 bit = x * bpp;
          // Pixels are packed from the high bits down: at 4 bits, x = 3 is bit 12, so byte 1
          // shifted by 8 - 4 - 4 = 0, its low nibble.
          const int index = (line[bit / 8] >> (8 - bpp - bit % 8)) & ((1 << bpp) - 1);
          // An index past the palette is drawn black.
          c = index < palette.size() ? palette[index] : qRgb(0, 0, 0);
          break;
        }
        case 16: {
          const quint16 v = static_cast<quint16>(line[x * 2] | line[x * 2 + 1] << 8);
          // Five bits each of red, green and blue, the top bit ignored; 31 scales to 255.
          c = qRgb((v >> 10 & 31) * 255 / 31, (v >> 5 & 31) * 255 / 31, (v & 31) * 255 / 31);
          break;
        }
        default: {
          const quint8* p = line + x * (bpp / 8);
          // Blue, green, red order; a 32-bit pixel's fourth byte is ignored.
          c = qRgb(p[2], p[1], p[0]);
        }
      }
      out[x] = c;
    }
  }
  return image;
}

bool utlDibPaint(QPainter& painter, const QByteArray& dib, int x, int y, int width, int height) {
  const QImage image = utlDibToImage(dib);
  if (image.isNull()) return false;
  // A zero width or height draws the image at its own size; otherwise it is scaled into the
  // rectangle.
  if (width != 0 && height != 0)
    painter.drawImage(QRect(x, y, width, height), image);
  else
    painter.drawImage(QPoint(x, y), image);
  return true;
}

UtlDibObject::UtlDibObject(QPoint origin, std::optional<QSize> size, std::shared_ptr<UtlDib> dib)
    : m_origin(origin), m_dib(std::move(dib)) {
  // An explicit size wins, then the DIB's own size, else 0x0.
  m_size = size ? *size : (m_dib ? m_dib->size() : QSize(0, 0));
}

void UtlDibObject::draw(QPainter& painter) const {
  if (!m_dib) return;
  utlDibPaint(painter, m_dib->handle(), m_origin.x(), m_origin.y(), m_size.width(), m_size.height());
}

void UtlDibObject::destroy() {
  if (m_dib) m_dib->destroy();
  m_dib.reset();
}

}  // namespace vz
