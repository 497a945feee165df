#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QRgb>
#include <QSize>
#include <memory>

class QPainter;

namespace vz {

// Image objects that own what they hold and let it go when they are destroyed or given
// something new. The base holds nothing of its own.
class UtlImage {
 public:
  virtual ~UtlImage() = default;
  virtual bool hasHandle() const { return false; }
  virtual QSize size() const { return {0, 0}; }
  virtual void destroy() {}
};

class UtlBitmap : public UtlImage {
 public:
  explicit UtlBitmap(QImage image = {}) : m_image(std::move(image)) {}
  const QImage& handle() const { return m_image; }
  // A null image changes nothing; otherwise the held bitmap is let go and the new one taken.
  UtlBitmap& setHandle(const QImage& image);
  bool hasHandle() const override { return !m_image.isNull(); }
  QSize size() const override { return hasHandle() ? m_image.size() : QSize(0, 0); }
  void destroy() override { m_image = QImage(); }

 private:
  QImage m_image;
};

class UtlIcon : public UtlImage {
 public:
  explicit UtlIcon(QIcon icon = {}) : m_icon(std::move(icon)) {}
  const QIcon& handle() const { return m_icon; }
  UtlIcon& setHandle(const QIcon& icon);
  bool hasHandle() const override { return !m_icon.isNull(); }
  // The largest size the icon has.
  QSize size() const override;
  void destroy() override { m_icon = QIcon(); }

 private:
  QIcon m_icon;
};

// The GUI's own bitmap and icon objects, able to take over a handle: a null one changes nothing;
// otherwise the picture they held is let go and the new one becomes theirs.
class UtlVoBitmap : public QPixmap {
 public:
  using QPixmap::QPixmap;
  UtlVoBitmap& setHandle(const QImage& image);
};

class UtlVoIcon : public QIcon {
 public:
  using QIcon::QIcon;
  UtlVoIcon& setHandle(const QIcon& icon);
};

// A device-independent bitmap in its packed form: the header (40-byte information header or
// 12-byte core header), the colour table and the pixel bits, without the file header. Every read
// stays inside the block: a header, table or bits that the block does not hold give no size,
// no colours and no picture.
class UtlDib : public UtlImage {
 public:
  explicit UtlDib(QByteArray block = {}) : m_block(std::move(block)) {}
  const QByteArray& handle() const { return m_block; }
  // An empty block changes nothing.
  UtlDib& setHandle(const QByteArray& block);
  bool hasHandle() const override { return !m_block.isEmpty(); }
  QSize size() const override;
  void destroy() override { m_block.clear(); }

 private:
  QByteArray m_block;
};

bool utlDibIsWin3(const QByteArray& dib);
int utlDibNumColors(const QByteArray& dib);
int utlDibColorTableSize(const QByteArray& dib);
// Offset of the pixel bits in the block; -1 when the block does not reach them.
qint64 utlDibBits(const QByteArray& dib);
// The colour table as colours, empty when the DIB has none (or the block does not hold it).
QList<QRgb> utlDibPalette(const QByteArray& dib);
// The picture, or a null image when the block is damaged or of a kind not read here
// (compressed bits).
QImage utlDibToImage(const QByteArray& dib);
// Paints the DIB at (x, y), stretched to width x height when both are not 0; false when nothing
// could be painted.
bool utlDibPaint(QPainter& painter, const QByteArray& dib, int x, int y, int width = 0, int height = 0);

// A DIB placed in a window: drawn at its origin, stretched to its size.
class UtlDibObject {
 public:
  // Without a size the DIB's own size.
  UtlDibObject(QPoint origin, std::optional<QSize> size, std::shared_ptr<UtlDib> dib);
  QPoint origin() const { return m_origin; }
  QSize size() const { return m_size; }
  void draw(QPainter& painter) const;
  void destroy();

 private:
  QPoint m_origin;
  QSize m_size;
  std::shared_ptr<UtlDib> m_dib;
};

}  // namespace vz
