#include "controls/dlgrestore2.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <algorithm>

#include "data/fixedfiles.h"
#include "data/maintenanceui.h"

namespace vz {

QStringList DlgRestore2::getFixedFiles() { return dlgRestore2Lines(); }

DlgRestore2::DlgRestore2(QWidget* owner, const QStringList& lines) : gui::DialogWindow(owner, u"dlgRestore2_vo", true) {
  m_listBox1 = control<gui::ListBox>(u"LISTBOX1");
  m_pshOk = control<gui::PushButton>(u"PSHOK");
  for (const QString& line : lines) m_listBox1->addItem(line);
  setCaption(QString::fromUtf8(kAdjustedTablesCaption));
  fitToLines(lines);
}

void DlgRestore2::fitToLines(const QStringList& lines) {
  // The lines keep a little room to the list's edge.
  constexpr int kPadding = 4;
  m_listBox1->setSpacing(kPadding / 2);
  // The layout's width cuts the caption and the longer lines (they name the kept copies): the
  // dialog grows until both fit.
  const QFontMetrics metrics(m_listBox1->font());
  int text = 0;
  for (const QString& line : lines) text = std::max(text, metrics.horizontalAdvance(line));
  const int scrollBar = m_listBox1->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_listBox1);
  const int listNeeded = text + 2 * kPadding + scrollBar + 2 * m_listBox1->frameWidth();
  // The title bar holds the caption beside the window's icon and buttons.
  const int captionNeeded = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(caption()) +
                            QFontMetrics(font()).averageCharWidth() * 16;
  const int extra = std::max({listNeeded - m_listBox1->width(), captionNeeded - width(), 0});
  if (extra == 0) return;
  setFixedSize(width() + extra, height());
  m_listBox1->resize(m_listBox1->width() + extra, m_listBox1->height());
  m_pshOk->move(m_pshOk->x() + extra / 2, m_pshOk->y());
}

QStringList DlgRestore2::lines() const {
  QStringList out;
  for (int i = 0; i < m_listBox1->itemCount(); ++i) out << m_listBox1->itemText(i);
  return out;
}

}  // namespace vz
