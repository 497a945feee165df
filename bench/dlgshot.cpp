// Screenshots of template-built dialogs beside their dialog-unit geometry, and the layout check
// for each: vuzire-dlgshot OUTDIR [TEMPLATE …]. Run it under Xvfb (tools/dlgshots.sh) at 96 and
// 144 dpi; each PNG shows the dialog on the left and its template's rectangles on the right.
#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QScreen>
#include <cstdio>
#include <memory>

#include "platform/base/clocale.h"
#include "platform/gui/control.h"
#include "platform/gui/dialogwindow.h"
#include "platform/gui/formwindow.h"
#include "platform/gui/layoutcheck.h"

using namespace vz::gui;

namespace {
// Draws the template in pixels: the image is size×dpr with that device pixel ratio, so logical
// coordinates match the widget's. Each control rectangle is mapped by the window's own unit
// conversion, and its label shows the name with the unconverted template numbers, e.g. "SLEBETRAG
// 72,26 70×12".
QImage wireframe(const Window& window, QSize size, qreal dpr) {
  QImage img(size * dpr, QImage::Format_ARGB32);
  img.setDevicePixelRatio(dpr);
  img.fill(Qt::white);
  QPainter p(&img);
  QFont small = window.widget()->font();
  // The labels use 80% of the dialog font so they fit in small control rectangles.
  small.setPointSizeF(small.pointSizeF() * 0.8);
  p.setFont(small);
  const DialogTemplate* t = window.dialogTemplate();
  p.setPen(QPen(Qt::gray, 0, Qt::DashLine));
  // The -1 adjustments keep the one-pixel outline inside the image; without them the right and
  // bottom edges fall outside.
  p.drawRect(QRect(QPoint(0, 0), size).adjusted(0, 0, -1, -1));
  for (const ControlTemplate& c : t->controls) {
    const QRect r = window.units().rect(c.rect);
    const bool frame = c.kind == ControlKind::GroupBox || c.kind == ControlKind::RadioButtonGroup;
    p.setPen(QPen(frame ? Qt::darkGreen : Qt::blue, 0));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.setPen(Qt::darkGray);
    p.drawText(r.adjusted(2, 1, -1, -1), Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere,
               QString::fromUtf8(*c.name ? c.name : "") +
                   QStringLiteral(" %1,%2 %3×%4").arg(c.rect.x).arg(c.rect.y).arg(c.rect.width).arg(c.rect.height));
  }
  return img;
}
}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  vz::useCNumberFormat();
  if (argc < 2) {
    std::fprintf(stderr, "usage: vuzire-dlgshot OUTDIR [TEMPLATE ...]\n");
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(out);
  // Named templates that are not found are skipped without a message; only with no names at all
  // are all templates taken, so a run with nothing but unknown names writes nothing and exits 0.
  QList<const DialogTemplate*> chosen;
  for (int i = 2; i < argc; ++i)
    if (const DialogTemplate* t = findTemplate(QString::fromLocal8Bit(argv[i]))) chosen << t;
  if (argc == 2) chosen = allTemplates();
  const qreal dpr = app.primaryScreen()->devicePixelRatio();
  std::printf("scale %.2f, logical dpi %.0f\n", dpr, app.primaryScreen()->logicalDotsPerInch());
  int problems = 0;
  for (const DialogTemplate* t : chosen) {
    std::unique_ptr<QWidget> w;
    Window* window = nullptr;
    // Templates with the Page style are built as forms, all others as dialogs; the unique_ptr owns
    // either, so each window is destroyed at the end of its iteration.
    if (t->style & dlg::Page) {
      auto* f = new FormWindow(nullptr, *t);
      window = f;
      w.reset(f);
    } else {
      auto* d = new DialogWindow(nullptr, *t, false);
      window = d;
      w.reset(d);
    }
    w->show();
    QApplication::processEvents();
    const QPixmap shot = w->grab();
    const QSize size = w->size();
    // Width holds margin, shot, gap, wireframe and margin (8 + w + 8 + w + 8); e.g. a 300×200
    // dialog makes a 624×216 sheet in logical pixels.
    QImage sheet(QSize(size.width() * 2 + 24, size.height() + 16) * dpr, QImage::Format_ARGB32);
    sheet.setDevicePixelRatio(dpr);
    sheet.fill(QColor(230, 230, 230));
    {
      QPainter p(&sheet);
      p.drawPixmap(QPoint(8, 8), shot);
      p.drawImage(QPoint(size.width() + 16, 8), wireframe(*window, size, dpr));
    }
    const QString file = QDir(out).filePath(QString::fromUtf8(t->name) + QStringLiteral(".png"));
    sheet.save(file);
    // Every reported layout problem counts toward the exit code: 1 if any template had one.
    const QStringList found = checkLayout(*window);
    problems += int(found.size());
    std::printf("%s: %d×%d px (%d×%d dialog units, base %d/%d) %s\n", t->name, size.width(), size.height(),
                t->rect.width, t->rect.height, window->units().baseX(), window->units().baseY(),
                found.isEmpty() ? "ok" : "PROBLEMS");
    for (const QString& f : found) std::printf("  %s\n", qPrintable(f));
    w->hide();
  }
  return problems ? 1 : 0;
}
