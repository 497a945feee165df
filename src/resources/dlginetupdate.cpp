/*
 * Lays out the update wizard and paints its icon. Several hidden controls share one area from y 70
 * down: a read-only version-notes field, and progress lines for the current file and for all
 * files. Below them are a step line, a one-unit sunken separator and three buttons. A file-local
 * object, initialised with this file's statics, passes the painting function to gui::registerImage
 * under ICOWIZ.
 */
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include "platform/gui/dialogtemplate.h"
#include "platform/gui/images.h"

namespace vz::resources {
using namespace vz::gui::dlg;

// The update wizard: the title bar on top, then either the release notes or the two progress
// bars with their lines; the buttons below the separator.
const gui::DialogTemplate dlgInetUpdate_vo{
    "dlgInetUpdate_vo",
    {0, 0, 356, 209},
    "Update",
    {"MS Shell Dlg", 8},
    NoSysMenu,
    {
        {110, CustomControl, "CUSTITEL", "", {0, 0, 356, 64}},
        {108, MultiLineEdit, "MLEVERSINFO", "", {6, 70, 343, 106}, ReadOnly | VScroll | Border | Hidden},
        {105, FixedText, "TXTPROGRESS", "aktuelle Datei", {6, 70, 54, 11}, Hidden},
        {103, ProgressBar, "PGBPROGRESS", "", {6, 81, 344, 13}, Hidden},
        {106, FixedText, "TXTTOTAL", "alle Dateien", {6, 96, 54, 10}, Hidden},
        {107, ProgressBar, "PGBTOTAL", "", {6, 107, 344, 12}, Hidden},
        {109, FixedText, "TXTSTATE", "", {6, 121, 344, 12}, Hidden},
        {104, FixedText, "TXTSTEP", "", {6, 134, 344, 20}},
        {100, FixedText, "TXTBAR", "", {0, 181, 356, 1}, Sunken},
        {111, PushButton, "PSHHELP", "&Hilfe", {6, 188, 53, 15}},
        {101, PushButton, "PSHNEXT", "&Weiter", {240, 188, 53, 15}, DefaultButton},
        {102, PushButton, "PSHCANCEL", "&Abbrechen", {300, 188, 54, 15}},
    }};
VZ_REGISTER_TEMPLATE(dlgInetUpdate_vo);

namespace {

// The wizard's icon: a globe with an arrow down into a tray.
QPixmap icoWiz() {
  // Premultiplied ARGB on a transparent fill lets the antialiased edges blend when the image
  // becomes a pixmap.
  QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(20, 60, 140), 1.2));
  p.setBrush(QColor(90, 150, 230));
  // The globe is a 20-unit circle at 2.5, 2.5, centred at 12.5, 12.5. The half-unit offsets keep
  // the thin outline near pixel centres.
  p.drawEllipse(QRectF(2.5, 2.5, 20, 20));
  p.setBrush(Qt::NoBrush);
  // This 8-wide ellipse at x 8.5 has the same centre x, 12.5, and forms the meridian. The next
  // line is the equator at y 12.5.
  p.drawEllipse(QRectF(8.5, 2.5, 8, 20));
  p.drawLine(QPointF(2.5, 12.5), QPointF(22.5, 12.5));
  // The green, round-capped arrow runs down from y 12 to 27 at x 24. The polyline draws its head,
  // each wing reaching 4.5 units across and up from the tip.
  p.setPen(QPen(QColor(20, 130, 40), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawLine(QPointF(24, 12), QPointF(24, 27));
  p.drawPolyline(QPolygonF({QPointF(19.5, 22.5), QPointF(24, 27), QPointF(28.5, 22.5)}));
  // The tray is an open-topped U from y 25.5 down to 29.5 and across x 16.5 to 30.5, around the
  // arrow tip at 24, 27.
  p.setPen(QPen(QColor(60, 60, 70), 1.5));
  p.drawPolyline(QPolygonF({QPointF(16.5, 25.5), QPointF(16.5, 29.5), QPointF(30.5, 29.5), QPointF(30.5, 25.5)}));
  return QPixmap::fromImage(img);
}

// Its constructor runs once, when registerIcon is initialised.
struct RegisterWizardIcon {
  // It passes icoWiz itself, not a pixmap, so the painting runs only when the registry calls the
  // function.
  RegisterWizardIcon() { gui::registerImage(QStringLiteral("ICOWIZ"), icoWiz); }
} registerIcon;

}  // namespace
}  // namespace vz::resources
