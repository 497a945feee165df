/*
 * Draws a report definition as a page of stacked bands and turns mouse, key and drag-and-drop
 * input into edits of a DesignDocument. The document keeps all geometry in millimetres, and
 * m_scale converts it to widget pixels. bandRect stacks the bands from the top, and elementRect,
 * bandAt, hitElement and paintEvent all build on it. Nothing is written during a drag: m_drag and
 * m_dragDelta only shift the painted preview, and the release sends one millimetre delta to the
 * document. The document's changed signal then prunes the selection and relayouts the widget.
 */
#include "platform/report/designer/designcanvas.h"

#include <QDragEnterEvent>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeData>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <algorithm>

#include "platform/report/designer/designdocument.h"

namespace vz::report {

namespace {
constexpr int kCaptionStrip = 18;  // caption strip of a band, pixels
constexpr int kLeft = 12;          // space left of the page, pixels
constexpr int kHandle = 6;         // resize handle, pixels
constexpr int kNote = 40;          // the cross-tab's note under the bands, pixels

double num(const QJsonObject& o, const char* key, double fallback = 0) {
  return o.value(QLatin1String(key)).toDouble(fallback);
}
}  // namespace

DesignCanvas::DesignCanvas(DesignDocument* doc, QWidget* parent) : QWidget(parent), m_doc(doc) {
  setAcceptDrops(true);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0xa0, 0xa0, 0xa0));
  setPalette(pal);
  // Runs after every edit, undo and redo. The element count is read before m_band may be cleared.
  // Once the band is gone, every index is dropped because m_band is empty.
  connect(m_doc, &DesignDocument::changed, this, [this] {
    // Keep the selection only where it still points at elements.
    const int count = int(m_doc->elements(m_band).size());
    if (!m_doc->bandKeys().contains(m_band)) m_band.clear();
    QList<int> kept;
    for (int i : m_selection)
      if (!m_band.isEmpty() && i < count) kept << i;
    // selectionChanged is emitted only when indexes were dropped, so an ordinary edit does not
    // notify listeners again.
    const bool lost = kept != m_selection;
    m_selection = kept;
    // Band heights may have changed, so the widget size is recomputed.
    relayout();
    if (lost) emit selectionChanged();
  });
  relayout();
}

void DesignCanvas::setScale(double pixelsPerMm) {
  // Limited to 1–10 pixels per millimetre. relayout follows because every rectangle and the widget
  // size scale with it.
  m_scale = std::clamp(pixelsPerMm, 1.0, 10.0);
  relayout();
}

void DesignCanvas::setGrid(double mm) {
  // Negative spacing becomes 0, which means no snapping. A repaint is enough because the grid only
  // affects the dots, not the layout.
  m_grid = std::max(0.0, mm);
  update();
}

void DesignCanvas::select(const QString& band, const QList<int>& elements) {
  m_band = band;
  m_selection = elements;
  update();
  // Emits even when band and selection are unchanged.
  emit selectionChanged();
}

double DesignCanvas::pageWidth() const {
  const QJsonObject root = m_doc->root();
  // A label definition is laid out one label wide, 70 mm when the width is missing.
  if (m_doc->kind() == DesignDocument::Kind::Label)
    return num(root.value(QStringLiteral("label")).toObject(), "width", 70);
  const QJsonObject page = root.value(QStringLiteral("page")).toObject();
  const QString paper = page.value(QStringLiteral("paper")).toString(QStringLiteral("A4"));
  // Missing or unrecognised paper names fall back to A4, and the comparisons ignore case.
  QPageSize::PageSizeId id = QPageSize::A4;
  if (paper.compare(QLatin1String("A3"), Qt::CaseInsensitive) == 0) id = QPageSize::A3;
  if (paper.compare(QLatin1String("A5"), Qt::CaseInsensitive) == 0) id = QPageSize::A5;
  if (paper.compare(QLatin1String("Letter"), Qt::CaseInsensitive) == 0) id = QPageSize::Letter;
  if (paper.compare(QLatin1String("Legal"), Qt::CaseInsensitive) == 0) id = QPageSize::Legal;
  QSizeF size = QPageSize(id).size(QPageSize::Millimeter);
  // Landscape swaps width and height, so A4 becomes 297 × 210 mm.
  if (page.value(QStringLiteral("orientation")).toString() == QLatin1String("landscape")) size.transpose();
  const QJsonObject margins = page.value(QStringLiteral("margins")).toObject();
  // Printable width is paper width minus the side margins (defaults 20 and 15 mm), at least 10 mm.
  // A4 portrait with the defaults gives 210 − 20 − 15 = 175 mm.
  return std::max(10.0, size.width() - num(margins, "left", 20) - num(margins, "right", 15));
}

QRectF DesignCanvas::elementMm(const QJsonObject& e) const {
  const double x = num(e, "x"), y = num(e, "y");
  double w = num(e, "width"), h = num(e, "height");
  const QString type = e.value(QStringLiteral("type")).toString();
  // Lines keep their raw width and height as an offset from the start point; elementRect
  // normalizes the rectangle.
  if (type == QLatin1String("line")) return QRectF(x, y, w, h);
  // A width of 0 or less stretches to the right edge, at least 5 mm. With a 175 mm page, x 160
  // gives 15 mm and x 172 gives 5 mm.
  if (w <= 0) w = std::max(5.0, pageWidth() - x);
  if (h <= 0) {
    const QJsonObject font = e.value(QStringLiteral("font")).toObject();
    const double pt =
        font.value(QStringLiteral("size"))
            .toDouble(m_doc->root().value(QStringLiteral("font")).toObject().value(QStringLiteral("size")).toDouble(9));
    // One text line: the size in points (element font, else root font, else 9) × 0.3528 mm per
    // point × 1.25. For 9 pt that is about 3.97 mm.
    h = pt * 0.3528 * 1.25;
  }
  return QRectF(x, y, w, h);
}

// Placeholder text painted inside an element. Fields appear in brackets, variables in angle
// brackets and aggregates by name; types without text, such as line and box, get an empty string.
QString DesignCanvas::elementLabel(const QJsonObject& e) {
  const QString type = e.value(QStringLiteral("type")).toString();
  const QString expr = e.value(QStringLiteral("expression")).toString();
  const QString text = e.value(QStringLiteral("text")).toString();
  if (type == QLatin1String("text")) return text;
  if (type == QLatin1String("field")) return QStringLiteral("[%1]").arg(expr);
  if (type == QLatin1String("variable")) return QStringLiteral("<%1>").arg(e.value(QStringLiteral("name")).toString());
  if (type == QLatin1String("sum")) return QStringLiteral("Summe(%1)").arg(expr);
  if (type == QLatin1String("count")) return QStringLiteral("Anzahl");
  if (type == QLatin1String("avg")) return QStringLiteral("Mittel(%1)").arg(expr);
  if (type == QLatin1String("min")) return QStringLiteral("Min(%1)").arg(expr);
  if (type == QLatin1String("max")) return QStringLiteral("Max(%1)").arg(expr);
  // The page number's %1 and %2 are shown as n and m, so the default reads "Seite n von m".
  if (type == QLatin1String("pageNumber"))
    return QString(text.isEmpty() ? QStringLiteral("Seite %1 von %2") : text)
        .replace(QLatin1String("%1"), QLatin1String("n"))
        .replace(QLatin1String("%2"), QLatin1String("m"));
  // The date placeholder %1 is shown as a date pattern, and an empty text shows just the pattern.
  if (type == QLatin1String("date"))
    return QString(text.isEmpty() ? QStringLiteral("%1") : text)
        .replace(QLatin1String("%1"), QLatin1String("TT.MM.JJJJ"));
  return {};
}

QRectF DesignCanvas::bandRect(const QString& band) const {
  // Bands stack down from y 8, each under its 18 px caption and at least 3 px high. At scale 3, a
  // first band of 10 mm spans y 26–56, and the next band starts at 74. An unknown key returns an
  // empty rectangle.
  double top = 8;
  for (const QString& key : m_doc->bandKeys()) {
    top += kCaptionStrip;
    const double h = std::max(3.0, num(m_doc->band(key), "height") * m_scale);
    if (key == band) return QRectF(kLeft, top, pageWidth() * m_scale, h);
    top += h;
  }
  return {};
}

QRectF DesignCanvas::elementRect(const QString& band, int index) const {
  const QRectF b = bandRect(band);
  const QRectF mm = elementMm(m_doc->element(band, index));
  QRectF r(b.left() + mm.x() * m_scale, b.top() + mm.y() * m_scale, mm.width() * m_scale, mm.height() * m_scale);
  // Normalized so a line with a negative width or height still yields a positive rectangle for hit
  // tests and the selection frame.
  return r.normalized();
}

QString DesignCanvas::bandAt(const QPointF& p, QPointF* mm) const {
  // Bands are tested top-down. In the 3 px below a band's bottom, which overlaps the next caption,
  // the upper band wins, and mousePressEvent starts a height drag there.
  for (const QString& key : m_doc->bandKeys()) {
    const QRectF r = bandRect(key);
    // The caption above a band belongs to it as well.
    if (p.y() >= r.top() - kCaptionStrip && p.y() < r.bottom() + 3) {
      // Millimetres from the band's top-left corner, clamped at 0, so a point in the caption maps
      // to y 0.
      if (mm) *mm = QPointF(std::max(0.0, (p.x() - r.left()) / m_scale), std::max(0.0, (p.y() - r.top()) / m_scale));
      return key;
    }
  }
  return {};
}

QSize DesignCanvas::sizeHint() const {
  const QStringList keys = m_doc->bandKeys();
  // With no bands, a null rectangle is used, whose bottom is 0.
  const QRectF last = keys.isEmpty() ? QRectF() : bandRect(keys.last());
  // A cross-tab reserves its 40 px note plus the 8 px gap above it.
  const int note = m_doc->kind() == DesignDocument::Kind::CrossTab ? kNote + 8 : 0;
  return QSize(int(kLeft * 2 + pageWidth() * m_scale), int(last.bottom() + 20 + note));
}

QString DesignCanvas::crossTabNote() const {
  const QJsonObject c = m_doc->root().value(QStringLiteral("crosstab")).toObject();
  // Missing or empty settings show as ?.
  auto text = [&](const char* key) {
    const QString v = c.value(QLatin1String(key)).toString();
    return v.isEmpty() ? QStringLiteral("?") : v;
  };
  static const QHash<QString, QString> names = {{QStringLiteral("sum"), QStringLiteral("Summe")},
                                                {QStringLiteral("count"), QStringLiteral("Anzahl")},
                                                {QStringLiteral("avg"), QStringLiteral("Mittelwert")},
                                                {QStringLiteral("min"), QStringLiteral("Minimum")},
                                                {QStringLiteral("max"), QStringLiteral("Maximum")}};
  // An unknown aggregate key shows as Summe, the same as the default.
  return QStringLiteral("Kreuztabelle: Zeilen %1, Spalten %2, Werte %3 (%4); sie steht unter den Kopfbereichen.")
      .arg(text("row"), text("column"), text("value"),
           names.value(c.value(QStringLiteral("aggregate")).toString(QStringLiteral("sum")), QStringLiteral("Summe")));
}

void DesignCanvas::relayout() {
  // Minimum size and actual size both follow sizeHint, so the widget grows and shrinks with band
  // heights and scale. updateGeometry lets an enclosing layout see the new hint.
  setMinimumSize(sizeHint());
  resize(sizeHint());
  updateGeometry();
  update();
}

int DesignCanvas::hitElement(const QString& band, const QPointF& p) const {
  const int count = int(m_doc->elements(band).size());
  // Searches from the last element back, so the one painted on top wins. Rectangles grow 3 px on
  // each side so lines of height 0 can still be hit. Returns -1 when nothing is hit.
  for (int i = count - 1; i >= 0; --i)
    if (elementRect(band, i).adjusted(-3, -3, 3, 3).contains(p)) return i;
  return -1;
}

void DesignCanvas::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QFont captionFont = font();
  for (const QString& key : m_doc->bandKeys()) {
    const QRectF r = bandRect(key);
    const QRectF caption(r.left(), r.top() - kCaptionStrip, r.width(), kCaptionStrip);
    p.fillRect(caption, key == m_band ? QColor(0x9c, 0xc3, 0xe6) : QColor(0xd8, 0xd8, 0xd8));
    p.setPen(Qt::black);
    p.setFont(captionFont);
    p.drawText(caption.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, m_doc->bandCaption(key));
    p.fillRect(r, Qt::white);
    // Dots appear only when one grid step is at least 4 px.
    if (m_grid > 0 && m_grid * m_scale >= 4) {
      p.setPen(QColor(0xc8, 0xc8, 0xc8));
      // The step is the smallest whole multiple of the grid that is at least 8 px. A 1 mm grid at
      // scale 5 is 5 px, ceil(8/5) = 2, so dots fall every 10 px.
      const double step = m_grid * m_scale * std::ceil(8 / (m_grid * m_scale));
      for (double x = r.left(); x < r.right(); x += step)
        for (double y = r.top(); y < r.bottom(); y += step) p.drawPoint(QPointF(x, y));
    }
    const QJsonArray elements = m_doc->elements(key);
    for (int i = 0; i < elements.size(); ++i) {
      const QJsonObject e = elements[i].toObject();
      const bool selected = key == m_band && m_selection.contains(i);
      QRectF er = elementRect(key, i);
      // During a drag, selected elements are painted shifted by the pixel delta; the document
      // stays unchanged until release.
      if (selected && m_drag == Drag::Move) er.translate(m_dragDelta);
      // A resize preview moves only the lower right corner.
      if (selected && m_drag == Drag::Resize) er.setBottomRight(er.bottomRight() + m_dragDelta);
      const QString type = e.value(QStringLiteral("type")).toString();
      const double lineWidth = std::max(1.0, num(e, "lineWidth", 0.2) * m_scale);
      if (type == QLatin1String("line")) {
        // Lines run from their start point to start plus width and height, not along the
        // normalized rectangle, so their direction is kept.
        const QRectF mm = elementMm(e);
        QPointF a(r.left() + mm.x() * m_scale, r.top() + mm.y() * m_scale);
        QPointF b = a + QPointF(mm.width() * m_scale, mm.height() * m_scale);
        if (selected && m_drag == Drag::Move) {
          a += m_dragDelta;
          b += m_dragDelta;
        }
        p.setPen(QPen(Qt::black, lineWidth));
        p.drawLine(a, b);
      } else if (type == QLatin1String("box")) {
        // An empty or unparsable colour name gives an invalid colour, and the box gets no fill.
        const QColor fill(e.value(QStringLiteral("fill")).toString());
        if (fill.isValid()) p.fillRect(er, fill);
        p.setPen(QPen(Qt::black, lineWidth));
        p.drawRect(er);
      } else {
        const QJsonObject f = e.value(QStringLiteral("font")).toObject();
        const QJsonObject base = m_doc->root().value(QStringLiteral("font")).toObject();
        // Face, size and bold fall back to the root font, then to Arial, 9 pt and not bold. Italic
        // and underline come only from the element.
        QFont font(f.value(QStringLiteral("face"))
                       .toString(base.value(QStringLiteral("face")).toString(QStringLiteral("Arial"))));
        const double pt = f.value(QStringLiteral("size")).toDouble(base.value(QStringLiteral("size")).toDouble(9));
        // Points become pixels through 0.3528 mm per point and the scale, with a minimum of 6 px.
        // 9 pt at scale 3 gives int(9.53) = 9 px.
        font.setPixelSize(std::max(6, int(pt * 0.3528 * m_scale)));
        font.setBold(f.value(QStringLiteral("bold")).toBool(base.value(QStringLiteral("bold")).toBool()));
        font.setItalic(f.value(QStringLiteral("italic")).toBool());
        font.setUnderline(f.value(QStringLiteral("underline")).toBool());
        p.setFont(font);
        // Every type except plain text gets a blue dotted frame and blue text, setting computed
        // values apart from fixed text.
        const bool isField = type != QLatin1String("text");
        p.setPen(QPen(isField ? QColor(0x30, 0x60, 0xa0) : QColor(0xb0, 0xb0, 0xb0), 1, Qt::DotLine));
        p.drawRect(er);
        p.setPen(isField ? QColor(0x10, 0x30, 0x80) : Qt::black);
        const QString align = e.value(QStringLiteral("align")).toString();
        const Qt::Alignment a = align == QLatin1String("right")    ? Qt::AlignRight
                                : align == QLatin1String("center") ? Qt::AlignHCenter
                                                                   : Qt::AlignLeft;
        // The clip keeps long labels inside the element, and restore removes it before the next
        // element.
        p.save();
        p.setClipRect(er);
        p.drawText(er.adjusted(1, 0, -1, 0), int(a | Qt::AlignVCenter), elementLabel(e));
        p.restore();
      }
      if (selected) {
        p.setPen(QPen(QColor(0xd0, 0x20, 0x20), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(er.adjusted(-1, -1, 1, 1));
        // The handle square is centred on the lower right corner.
        p.fillRect(QRectF(er.right() - kHandle / 2.0, er.bottom() - kHandle / 2.0, kHandle, kHandle),
                   QColor(0xd0, 0x20, 0x20));
      }
    }
    // Dashed preview of the band's new lower edge while its height is dragged.
    if (key == m_band && m_drag == Drag::BandHeight) {
      p.setPen(QPen(QColor(0xd0, 0x20, 0x20), 1, Qt::DashLine));
      p.drawLine(QPointF(r.left(), r.bottom() + m_dragDelta.y()), QPointF(r.right(), r.bottom() + m_dragDelta.y()));
    }
  }
  if (m_doc->kind() == DesignDocument::Kind::CrossTab) {
    const QStringList keys = m_doc->bandKeys();
    // The note sits 8 px below the last band, matching the room sizeHint reserves.
    const double top = keys.isEmpty() ? 8 : bandRect(keys.last()).bottom() + 8;
    const QRectF note(kLeft, top, pageWidth() * m_scale, kNote);
    p.fillRect(note, QColor(0xf4, 0xf4, 0xe0));
    p.setPen(Qt::black);
    p.setFont(font());
    p.drawText(note.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::TextWordWrap, crossTabNote());
  }
}

void DesignCanvas::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  setFocus();
  const QPointF p = event->position();
  m_pressPos = p;
  m_dragDelta = {};
  const QString band = bandAt(p);
  if (band.isEmpty()) {
    select({}, {});
    return;
  }
  const QRectF r = bandRect(band);
  // Within 3 px of a band's lower edge and not over an element, the press drags the band height
  // instead of selecting.
  if (std::abs(p.y() - r.bottom()) <= 3 && hitElement(band, p) < 0) {
    select(band, {});
    m_drag = Drag::BandHeight;
    return;
  }
  const int hit = hitElement(band, p);
  // Ctrl or Shift toggles the hit element in or out of the selection.
  const bool add = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
  if (hit < 0) {
    select(band, {});
    return;
  }
  // A selection from another band is discarded, since indexes only have meaning within one band.
  QList<int> sel = band == m_band ? m_selection : QList<int>();
  // Without modifiers, an unselected element replaces the selection. A selected one keeps the
  // whole selection, so it can be dragged together.
  if (add) {
    if (sel.contains(hit))
      sel.removeAll(hit);
    else
      sel << hit;
  } else if (!sel.contains(hit)) {
    sel = {hit};
  } else {
    // Keep the clicked element first: it is the reference for aligning.
    sel.removeAll(hit);
    sel.prepend(hit);
  }
  select(band, sel);
  // An element just toggled out starts no drag.
  if (!sel.contains(hit)) return;
  const QRectF er = elementRect(band, hit);
  // The grab zone is 12 px square around the lower right corner, larger than the painted handle.
  // Resizing needs exactly one selected element; anything else moves.
  m_drag = QRectF(er.right() - kHandle, er.bottom() - kHandle, kHandle * 2, kHandle * 2).contains(p) && sel.size() == 1
               ? Drag::Resize
               : Drag::Move;
}

void DesignCanvas::mouseMoveEvent(QMouseEvent* event) {
  if (m_drag == Drag::None) return;
  // Measured from the press, not from the last move, so the delta is the whole offset so far.
  m_dragDelta = event->position() - m_pressPos;
  update();
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (m_drag == Drag::None) return;
  const Drag drag = m_drag;
  // Drag state is reset before the document edit, so the repaint it triggers shows stored
  // positions without a preview offset.
  m_drag = Drag::None;
  const QPointF delta = event->position() - m_pressPos;
  m_dragDelta = {};
  // Under 2 px of travel counts as a click and changes nothing.
  if (delta.manhattanLength() < 2) {
    update();
    return;
  }
  // Pixels to millimetres: 15 px at scale 3 is 5 mm.
  const double dx = delta.x() / m_scale, dy = delta.y() / m_scale;
  if (drag == Drag::Move) {
    // moveElements snaps each resulting position, not the delta, to the grid.
    m_doc->moveElements(m_band, m_selection, dx, dy, m_grid);
  } else if (drag == Drag::Resize && m_selection.size() == 1) {
    QJsonObject e = m_doc->element(m_band, m_selection.first());
    const QRectF mm = elementMm(e);
    const bool line = e.value(QStringLiteral("type")).toString() == QLatin1String("line");
    // Lines may shrink to 0 because snapToGrid clamps at 0. Other elements keep at least one grid
    // step, or 1 mm without a grid. A 20 mm width dragged 5 mm on a 1 mm grid becomes 25.
    const double w = line ? snapToGrid(mm.width() + dx, m_grid)
                          : std::max(m_grid > 0 ? m_grid : 1.0, snapToGrid(mm.width() + dx, m_grid));
    const double h = line ? snapToGrid(mm.height() + dy, m_grid)
                          : std::max(m_grid > 0 ? m_grid : 1.0, snapToGrid(mm.height() + dy, m_grid));
    e.insert(QStringLiteral("width"), w);
    e.insert(QStringLiteral("height"), h);
    // The whole element is replaced in one undo step.
    m_doc->setElement(m_band, m_selection.first(), e, QStringLiteral("Größe ändern"));
  } else if (drag == Drag::BandHeight) {
    // New height is the stored height plus the vertical drag, snapped and never below 0.
    m_doc->setBandHeight(m_band, snapToGrid(num(m_doc->band(m_band), "height") + dy, m_grid));
  }
  update();
}

void DesignCanvas::keyPressEvent(QKeyEvent* event) {
  if (m_band.isEmpty() || m_selection.isEmpty()) return QWidget::keyPressEvent(event);
  // One grid step, or 0.5 mm without a grid. moveElements snaps the result, so elements stay on
  // grid points.
  const double step = m_grid > 0 ? m_grid : 0.5;
  switch (event->key()) {
    case Qt::Key_Delete:
      // The document's changed signal then drops the deleted indexes from the selection.
      m_doc->removeElements(m_band, m_selection);
      return;
    case Qt::Key_Left:
      m_doc->moveElements(m_band, m_selection, -step, 0, m_grid);
      return;
    case Qt::Key_Right:
      m_doc->moveElements(m_band, m_selection, step, 0, m_grid);
      return;
    case Qt::Key_Up:
      m_doc->moveElements(m_band, m_selection, 0, -step, m_grid);
      return;
    case Qt::Key_Down:
      m_doc->moveElements(m_band, m_selection, 0, step, m_grid);
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

void DesignCanvas::dragEnterEvent(QDragEnterEvent* event) {
  // Only payloads in the element MIME format are accepted.
  if (event->mimeData()->hasFormat(QLatin1String(kMimeType))) event->acceptProposedAction();
}

void DesignCanvas::dragMoveEvent(QDragMoveEvent* event) {
  // Accepted only over a band or its caption, so the cursor shows whether a drop will land.
  if (event->mimeData()->hasFormat(QLatin1String(kMimeType)) && !bandAt(event->position()).isEmpty())
    event->acceptProposedAction();
  else
    event->ignore();
}

void DesignCanvas::dropEvent(QDropEvent* event) {
  QPointF mm;
  // mm receives the drop point relative to the band, clamped at 0.
  const QString band = bandAt(event->position(), &mm);
  if (band.isEmpty()) return;
  // The payload must be a JSON object. Invalid JSON or a non-object gives an empty object, and the
  // drop is ignored.
  QJsonObject e = QJsonDocument::fromJson(event->mimeData()->data(QLatin1String(kMimeType))).object();
  if (e.isEmpty()) return;
  // The snapped drop point overrides any x and y in the payload.
  e.insert(QStringLiteral("x"), snapToGrid(mm.x(), m_grid));
  e.insert(QStringLiteral("y"), snapToGrid(mm.y(), m_grid));
  const int index = m_doc->addElement(band, e);
  event->acceptProposedAction();
  // The new element becomes the only selection.
  select(band, {index});
}

}  // namespace vz::report
