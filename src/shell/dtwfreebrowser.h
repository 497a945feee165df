#pragma once

#include "platform/gui/formwindow.h"

namespace vz {

namespace db {
class DbServer;
}
namespace grid {
class DataBrowser;
}

// The free table browser: a grid over every field of one table, with a record selector and the
// program's row backgrounds. It takes over the table it is given and closes it when it goes.
// "Schließen" keeps its placement under "FreierZugriff"; it opens there again.
class DtwFreeBrowser : public gui::FormWindow {
  Q_OBJECT
 public:
  explicit DtwFreeBrowser(QWidget* owner);

  grid::DataBrowser* browser() const { return m_browser; }
  void use(db::DbServer* server);

  Q_INVOKABLE void pshClose();
  Q_INVOKABLE void pshHilfe();
  void postInit() override;

  // The grid's row background of the program's list windows.
  static QColor brNormal() { return QColor(197, 240, 255); }

 private:
  grid::DataBrowser* m_browser;
};

}  // namespace vz
