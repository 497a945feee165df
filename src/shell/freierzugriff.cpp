// The free table access: any table file opens in a browser window of its own.
#include <QFileInfo>

#include "core/calltrace.h"
#include "controls/desktop.h"
#include "shell/dtwfreebrowser.h"
#include "core/errorhandler.h"
#include "core/programfacts.h"
#include "shell/winshell.h"
#include "platform/base/pathresolver.h"
#include "platform/base/uiservice.h"
#include "platform/db/dbserver.h"
#include "platform/gui/textbox.h"
#include "platform/grid/databrowser.h"

namespace vz {

namespace {
// Raised by the local error handler: the table could not be opened or shown.
struct OpenFailed {};
}  // namespace

bool WinShell::isBestandTable(const QString& path) {
  // Only the file name is compared, ignoring case, so BESTAND.DBF or bestand.dbf in any directory
  // matches.
  return QFileInfo(path).fileName().compare(QLatin1String("BESTAND.DBF"), Qt::CaseInsensitive) == 0;
}

void WinShell::freierZugriff() {
  VZ_TRACE();
  const QString dataDir = globalText("CDATPFAD");
  FileRequest request;
  request.kind = FileDialogKind::Open;
  request.caption = QStringLiteral("Wählen Sie eine Datenbank aus...");
  request.directory = dataDir;
  request.filters = {QStringLiteral("Datenbanken (*.dbf *.DBF)")};
  const QStringList chosen = UiService::instance().chooseFiles(request);
  // If the dialog was cancelled there is nothing to open; of several chosen files, only the first
  // is used.
  if (chosen.isEmpty()) return;
  const QString file = chosen.first();

  try {
    // While this handler lives, any error reported inside the try becomes OpenFailed instead of
    // reaching the program-wide dialog, and it unwinds to the catch below.
    const LocalErrorHandler local([](ErrorInfo&) -> ErrorOutcome { throw OpenFailed{}; });
    // The unique_ptr frees the table if anything fails before the window takes it over.
    auto server = std::make_unique<db::DbServer>();
    VZ_TRACE_LINE();
    server->open(file);
    // An open that reports no error but leaves no table in use also counts as a failure.
    if (!server->used()) throw OpenFailed{};
    // The stock table's index beside it, found without changing the process's directory.
    if (isBestandTable(file))
      server->setOrder(Value(QStringLiteral("Bereich")),
                       resolvePath(QFileInfo(file).absolutePath() + QStringLiteral("/Bestand.cdx")));
    auto* window = new DtwFreeBrowser(this);
    window->browser()->setRecordSelector(true);
    // Ownership passes only after the window exists, so a failure while building the window still
    // frees the server.
    window->use(server.release());
    window->browser()->server()->goTop();
    // Screens narrower than 1024 pixels get a maximized window; wider ones get a normal one.
    window->showWindow(getScreenX() < 1024 ? gui::FormWindow::ShowState::Maximized
                                           : gui::FormWindow::ShowState::Normal);
    window->setCaption(QStringLiteral("Freier Zugriff: ") + file);
  } catch (const OpenFailed&) {
    gui::infoBox(QStringLiteral("Datenbank öffnen"),
                 QStringLiteral("Die Datenbank\r\n") + file + QStringLiteral("\r\nkonnte nicht geöffnet werden."));
  } catch (const VzError&) {
    gui::infoBox(QStringLiteral("Datenbank öffnen"),
                 QStringLiteral("Die Datenbank\r\n") + file + QStringLiteral("\r\nkonnte nicht geöffnet werden."));
  }
}

}  // namespace vz
