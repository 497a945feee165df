/*
 * Builds the inventory window's menu with a toolbar of four record moves (first, previous, next
 * and last), each with its tooltip and the style's standard media icon.
 */
#include "inventory/mendata2.h"

#include <QApplication>
#include <QStyle>

namespace vz::inventory {

MenData2::MenData2(QObject* parent) : gui::Menu(u"menData2_vo", parent) {
  auto* bar = new gui::ToolBar;
  bar->setObjectName(QStringLiteral("menData2ToolBar"));
  struct Button {
    int id;
    QStyle::StandardPixmap picture;
    const char* tip;
  };
  const Button buttons[] = {
      {21461, QStyle::SP_MediaSkipBackward, "Zum ersten Datensatz"},
      {21462, QStyle::SP_MediaSeekBackward, "Zum vorherigen Datensatz"},
      {21463, QStyle::SP_MediaSeekForward, "Zum nächsten Datensatz"},
      {21464, QStyle::SP_MediaSkipForward, "Zum letzten Datensatz"},
  };
  // Each button is added with picture index 0 under its menu id, 21461 to 21464.
  for (const Button& b : buttons) bar->appendItem(0, b.id, QString::fromUtf8(b.tip));
  setToolBar(bar);
  // The style's own arrows (the bar has no picture strip).
  for (const Button& b : buttons)
    if (QAction* a = bar->button(b.id)) a->setIcon(QApplication::style()->standardIcon(b.picture));
}

void MenData2::enableAll(bool on) {
  // Every registered item is switched by its id.
  for (const Registration& r : items()) enableItem(r.id, on);
}

}  // namespace vz::inventory
