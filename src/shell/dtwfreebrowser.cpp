/*
 * Builds the free table browser: an editable cell-mode grid with a record selector and alternating
 * row backgrounds, plus a help display that pshHilfe later finds by its object name. use() hands
 * the table to the grid, makes the window its parent when it has none, and shows logical columns
 * as check boxes. postInit restores the placement and pshClose saves it.
 */
#include "shell/dtwfreebrowser.h"

#include "core/calltrace.h"
#include "core/programfacts.h"
#include "controls/widgetplacement.h"
#include "platform/gui/fonts.h"
#include "platform/gui/helpdisplay.h"
#include "platform/grid/databrowser.h"

namespace vz {

namespace {
const QString kBrowserSection = QStringLiteral("FreierZugriff");
}

DtwFreeBrowser::DtwFreeBrowser(QWidget* owner)
    : FormWindow(owner, u"DTWFREEBROWSER_VO"), m_browser(new grid::DataBrowser(this, 100)) {
  m_browser->setDataFont(gui::makeFont(u"MS Sans Serif", 9));
  m_browser->setCellMode(true);
  // The one list made for changing a table straight in its cells.
  m_browser->setReadOnly(false);
  m_browser->setRecordSelector(true);
  m_browser->setAlternatingBackgrounds({QBrush(brNormal()), QBrush(Qt::white)});
  auto* help = new gui::HelpDisplay(globalText("CPRGPFAD") + QStringLiteral("vuzire.chm"), this);
  help->setObjectName(QStringLiteral("help"));
}

void DtwFreeBrowser::use(db::DbServer* server) {
  VZ_TRACE();
  // With the window as its parent, Qt deletes the server together with the window.
  if (server && !server->parent()) server->setParent(this);
  m_browser->use(server);
  // Columns count from 1, and type 'L' marks a logical field.
  for (int n = 1; n <= m_browser->columnCount(); ++n)
    if (m_browser->column(n).type == u'L') m_browser->column(n).checkBox = true;
  m_browser->setRecordSelector(true);
}

void DtwFreeBrowser::postInit() {
  // The design size is the minimum, so a restored placement cannot shrink the window below it.
  setMinimumSize(designSize());
  restoreFenster(kBrowserSection, this);
}

void DtwFreeBrowser::pshClose() {
  saveFenster(kBrowserSection, this);
  endWindow();
}

void DtwFreeBrowser::pshHilfe() {
  if (auto* help = findChild<gui::HelpDisplay*>(QStringLiteral("help"))) help->show(helpTopic());
}

}  // namespace vz
