#pragma once

#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QWidget>

namespace vz::report {

class DesignDocument;

// The page of a definition as the designer shows it: each band a strip under its caption, the
// elements in place. Elements are selected with the mouse (Ctrl or Shift adds), moved by
// dragging, resized at their lower right corner, moved by the arrow keys; a band's height is
// dragged at its lower edge; fields and palette entries are dropped onto a band. Every change
// goes to the document as one undo step, snapped to the grid.
class DesignCanvas : public QWidget {
  Q_OBJECT
 public:
  static constexpr const char* kMimeType = "application/x-vz-report-element";

  explicit DesignCanvas(DesignDocument* doc, QWidget* parent = nullptr);

  double scale() const { return m_scale; }  // pixels per millimetre
  void setScale(double pixelsPerMm);
  double grid() const { return m_grid; }  // millimetres; 0: no snapping
  void setGrid(double mm);

  QString currentBand() const { return m_band; }
  const QList<int>& selection() const { return m_selection; }
  void select(const QString& band, const QList<int>& elements);

  // Where things are (widget pixels), for the mouse and for tests.
  QRectF bandRect(const QString& band) const;
  QRectF elementRect(const QString& band, int index) const;
  // Band and position in millimetres under a widget point; empty band when none.
  QString bandAt(const QPointF& p, QPointF* mm = nullptr) const;
  // Width of the printable area (or one label) in millimetres.
  double pageWidth() const;
  // Element geometry in millimetres with the defaults filled in (width 0: to the right edge).
  QRectF elementMm(const QJsonObject& e) const;
  static QString elementLabel(const QJsonObject& e);
  // What a cross-tab definition lays out between its bands, in words.
  QString crossTabNote() const;

  QSize sizeHint() const override;

 signals:
  void selectionChanged();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void dragEnterEvent(QDragEnterEvent*) override;
  void dragMoveEvent(QDragMoveEvent*) override;
  void dropEvent(QDropEvent*) override;

 private:
  enum class Drag { None, Move, Resize, BandHeight };
  void relayout();
  int hitElement(const QString& band, const QPointF& p) const;

  DesignDocument* m_doc;
  double m_scale = 3.0;
  double m_grid = 1.0;
  QString m_band;
  QList<int> m_selection;
  Drag m_drag = Drag::None;
  QPointF m_pressPos;
  QPointF m_dragDelta;  // pixels
};

}  // namespace vz::report
