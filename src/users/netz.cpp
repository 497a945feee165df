/*
 * Builds the data-directory dialog from two tab pages: one holds a peer path and one a server
 * path. It carries out "OK" through a DataDirSwitch that tests, creates and commits the new
 * directory. The constructor fills the peer field from the Setup section of VUZIRE.INI, or from
 * the directory in use when that entry is blank. pshOk takes the server way first and the peer way
 * only when that gave no directory, then announces a committed switch and runs the shell command
 * JAHRABGLEICH. The tab events only move the highlight from the page being left to the page being
 * entered.
 */
#include "users/netz.h"

#include <QDir>
#include <QMdiArea>
#include <QStandardPaths>

#include "controls/controlmethods.h"
#include "controls/slestandard.h"
#include "core/globalstore.h"
#include "core/inifile.h"
#include "core/messageboxes.h"
#include "platform/base/paths.h"
#include "platform/base/uiservice.h"
#include "platform/gui/helpdisplay.h"
#include "platform/gui/shellwindow.h"
#include "platform/gui/tabcontrol.h"

namespace vz {
namespace {

// The folder picker rooted at the user's desktop; empty when cancelled.
QString chooseFolder() {
  FileRequest request;
  request.kind = FileDialogKind::Folder;
  request.caption = QStringLiteral("Verzeichnis wählen");
  request.directory = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  const QStringList chosen = UiService::instance().chooseFiles(request);
  // An empty list means the picker was cancelled; only the first entry is used, with the blanks
  // around it taken off.
  return chosen.isEmpty() ? QString() : chosen.first().trimmed();
}

}  // namespace

// ---- pages

NetzTabControl_Page1::NetzTabControl_Page1(QWidget* owner)
    : FormWindow(owner, u"NetzTabControl_Page1"), m_path(new SleStandard(this, 100)) {}

QString NetzTabControl_Page1::pfadNetz() const { return m_path->text(); }
void NetzTabControl_Page1::setPfadNetz(const QString& path) { m_path->setText(path); }

void NetzTabControl_Page1::pshPfad() {
  const QString folder = chooseFolder();
  // A cancel empties the field instead of keeping the previous path; a chosen folder passes
  // through checkPath.
  m_path->setText(folder.isEmpty() ? QString() : checkPath(folder));
}

void NetzTabControl_Page1::pshTest() {
  // A default DataDirSwitch is enough for the bare access test; only success gets a message here,
  // and the focus goes back to the field in either case.
  if (DataDirSwitch().checkAccess(m_path->text()))
    utlMessageInfo(QStringLiteral("Datenpfad ist in Ordnung!"), QStringLiteral("Info"));
  m_path->setFocus();
}

NetzTabControl_Page2::NetzTabControl_Page2(QWidget* owner)
    : FormWindow(owner, u"NetzTabControl_Page2"), m_path(new SleStandard(this, 100)) {}

QString NetzTabControl_Page2::pfadServer() const { return m_path->text(); }
void NetzTabControl_Page2::setPfadServer(const QString& path) { m_path->setText(path); }

void NetzTabControl_Page2::pshPfadServer() {
  QString folder = chooseFolder();
  while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
  m_path->setText(folder);
}

// ---- the dialog

Netz::Netz(QWidget* owner)
    : DialogWindow(owner, u"NETZ_VO"),
      m_tabs(control<gui::TabControl>(u"NETZTABCONTROL")),
      m_page1(new NetzTabControl_Page1(this)),
      m_page2(new NetzTabControl_Page2(this)),
      m_help(new gui::HelpDisplay(QStringLiteral("vuzire.chm"), this)) {
  m_tabs->appendTab(QStringLiteral("NETZTABCONTROL_PAGE1"), QStringLiteral("Peer-to-Peer"), m_page1);
  m_tabs->appendTab(QStringLiteral("NETZTABCONTROL_PAGE2"), QStringLiteral("Server"), m_page2);
  m_tabs->selectTab(u"NETZTABCONTROL_PAGE1");
  // The current setting, or the directory in use when the school keeps its data in the default
  // place.
  const QString stored = IniFile(checkPath(globalText("CINIPFAD")) + QStringLiteral("VUZIRE.INI"))
                             .getString(QStringLiteral("Setup"), QStringLiteral("Datenverzeichnis"));
  // A blank stored value falls back to the directory in use, so the field never opens empty.
  m_page1->setPfadNetz(stored.trimmed().isEmpty() ? dataDirectory() : stored);
  setHighlight(*m_tabs, u"NETZTABCONTROL_PAGE1", true);
}

bool Netz::windowsOpen() const {
  auto* shell = qobject_cast<gui::ShellWindow*>(owner());
  // True only when the owner is a ShellWindow whose MDI area has at least one subwindow; any other
  // owner counts as no windows open.
  return shell && shell->mdiArea() && !shell->mdiArea()->subWindowList().isEmpty();
}

void Netz::tabSelectionChanging(const gui::ControlEvent& event) {
  if (event.control == m_tabs && !event.item.isEmpty()) setHighlight(*m_tabs, event.item, false);
}

void Netz::tabSelect(const gui::ControlEvent& event) {
  if (event.control == m_tabs && !event.item.isEmpty()) setHighlight(*m_tabs, event.item, true);
}

void Netz::announce(const QString& directory) {
  utlMessageAlert(QStringLiteral("Ab sofort benutzt VU-ZIRE das\r\nneue Datenverzeichnis:\r\n") + directory,
                  QStringLiteral("ACHTUNG"));
}

void Netz::pshOk() {
  // windowsOpen is passed as a callback so the switch can check open windows when it needs to;
  // m_copier stays empty unless setCopier filled it.
  DataDirSwitch change([this] { return windowsOpen(); }, m_copier);
  const QString typedPeer = m_page1->pfadNetz();
  // A blank peer field stands for the directory in use, while the raw typed text still goes to
  // refuseNetworkForm below.
  const QString peer = typedPeer.trimmed().isEmpty() ? dataDirectory() : DataDirSwitch::normalized(typedPeer);
  const QString server = m_page2->pfadServer();

  // Either refusal returns with the dialog open and nothing changed.
  if (!change.refuseNetworkForm(typedPeer) || !change.checkAccess(peer)) return;
  const bool peerChanged = !DataDirSwitch::samePlace(peer, dataDirectory());
  const bool serverGiven = !server.trimmed().isEmpty();
  // Same directory and no server path: there is nothing to switch, so the dialog closes as
  // accepted.
  if (!peerChanged && !serverGiven) {
    endDialog(1);
    return;
  }
  if (!change.mayLeave()) return;

  // The server way goes first; once it made the new directory, the peer path is not taken, so
  // the stored setting and the running program agree.
  QString target;
  if (serverGiven) {
    // If the commit fails, the directory that was just made is removed again, and the peer way may
    // still be tried below.
    if (const std::optional<QString> made = change.createServerDirectory(server)) {
      if (change.commit(*made))
        target = *made;
      else
        QDir(*made).removeRecursively();
    }
  }
  // The short circuit keeps the order: the peer way only without a server result, and commit only
  // after the peer directory passed its check.
  if (target.isEmpty() && peerChanged && change.checkPeerDirectory(peer) && change.commit(peer)) target = peer;

  if (!target.isEmpty()) {
    utlMessageInfo(QStringLiteral("Einstellungen wurden gespeichert!"), QStringLiteral("Hinweis"));
    endDialog(1);
    announce(target);
    // The tables there are another set: the program works in their year.
    if (auto* shell = qobject_cast<gui::ShellWindow*>(owner())) shell->runCommand(u"JAHRABGLEICH");
    return;
  }
  // With no switch made, an unchanged peer path closes the dialog (only the server way failed); a
  // changed one keeps it open for correction.
  if (!peerChanged) endDialog(1);
}

void Netz::pshCancel() {
  // Cancel closes with result 2, unlike the 1 of OK, and then shows the notice.
  endDialog(2);
  utlMessageInfo(QStringLiteral("Es wurden keine Einstellungen gespeichert!"), QStringLiteral("Hinweis"));
}

void Netz::pshHilfe() { m_help->show(QStringLiteral("Netzwerk")); }

}  // namespace vz
