/*
 * Runs the update wizard as a dialog driven by its Next button. pshNext dispatches on m_step to
 * step1, step2 or the empty step3; moving past step 3 ends the dialog with 1, and a failing step
 * goes through pshCancel and ends it with 0. Step 1 requires an https address, resets the staging
 * area, fetches version.inf, filelist.inf and the manifest, and checks the list against the
 * manifest and the update against the installed version. Step 2 fetches every listed file with its
 * expected size, then checks the staged files and publishes them. Transfers report through tick
 * callbacks that feed both progress bars and pump window events, so Cancel can be clicked
 * mid-transfer; while a step runs, Cancel only sets m_cancel, which the step and the callback
 * check.
 */
#include "update/dlginetupdate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "core/globalstore.h"
#include "core/messageboxes.h"
#include "platform/base/paths.h"
#include "platform/base/pathresolver.h"
#include "platform/base/uiservice.h"
#include "platform/gui/controls.h"
#include "platform/gui/helpdisplay.h"
#include "platform/gui/images.h"
#include "update/mlwizardtitle.h"
#include "update/updatecheck.h"

namespace vz {

// m_info is given a callback that forwards its text to addProtokoll, so it reports on the same
// step line as the wizard.
DlgInetUpdate::DlgInetUpdate(QWidget* owner)
    : DialogWindow(owner, u"dlgInetUpdate_vo"),
      m_info([this](const QString& text) { addProtokoll(text); }),
      m_help(new gui::HelpDisplay(QStringLiteral("vuzire.hlp"), this)) {
  m_title = new MlWizardTitle(this, 110);
  m_title->setCCaption(QStringLiteral("Willkommen zum Update-Assistenten"));
  m_title->setCText(QStringLiteral(
      "Dieser Assistent unterstützt Sie bei der Suche nach neuen Versionen Ihrer Software im Internet. Der "
      "Assistent wird im ersten Schritt eine Internetverbindung herstellen und prüfen ob eine neue Version Ihrer "
      "Software vorliegt. Betätigen Sie jetzt die Schaltfläche START um die Suche zu starten."));
  m_title->setIconSize(QSize(32, 32));
  m_title->setIcon(gui::bitmap(u"ICOWIZ"));
  // Next starts the first step, so it is labelled Start; step 1 relabels it Weiter and step 2
  // relabels it Beenden.
  if (gui::Control* next = control(u"PSHNEXT")) {
    next->setText(QStringLiteral("&Start"));
    next->asWidget()->show();
  }
}

DlgInetUpdate::~DlgInetUpdate() = default;

// Later code appends file names directly to m_cUpdatePath, as in m_cUpdatePath + "version.inf".
void DlgInetUpdate::setCUpdatePath(const QString& path) { m_cUpdatePath = checkPath(path); }

// The download is created on first use rather than in the constructor, because the caller sets the
// settings and update path only after construction.
UpdateDownload& DlgInetUpdate::download() {
  if (!m_download) m_download = std::make_unique<UpdateDownload>(m_settings, m_cUpdatePath);
  return *m_download;
}

void DlgInetUpdate::showControl(QStringView name, bool visible) {
  if (gui::Control* c = control(name)) c->asWidget()->setVisible(visible);
}

void DlgInetUpdate::setTitle(const QString& caption, const QString& text) {
  m_title->setCCaption(caption);
  m_title->setCText(text);
  m_title->refresh();
}

void DlgInetUpdate::box(const QString& caption, MsgIcon icon, const QString& text) {
  MessageRequest request;
  request.caption = caption;
  request.icon = icon;
  request.text = text;
  UiService::instance().message(request);
}

// It always returns false, so a step can end with return untrusted().
bool DlgInetUpdate::untrusted() {
  box(QStringLiteral("Fehler"), MsgIcon::Exclamation,
      QStringLiteral("Die Update-Dateien stimmen nicht mit der signierten Dateiliste des Herstellers überein.\r\n\r\n"
                     "Das Update wird nicht übertragen."));
  return false;
}

// Every other result, Ok included, returns false and is left for the caller to judge.
bool DlgInetUpdate::stopped(UpdateDownload::Result r) {
  if (r == UpdateDownload::Result::Cancelled) {
    addProtokoll(QStringLiteral("Transfer wurde abgebrochen."));
    return true;
  }
  if (r != UpdateDownload::Result::NoConnection) return false;
  addProtokoll(QStringLiteral("Verbindung konnte nicht hergestellt werden"));
  alertUpdateServerUnreachable(m_settings);
  return true;
}

QString DlgInetUpdate::stepText() const {
  const gui::Control* c = control(u"TXTSTEP");
  return c ? c->text() : QString();
}

QString DlgInetUpdate::stateText() const {
  const gui::Control* c = control(u"TXTSTATE");
  return c ? c->text() : QString();
}

gui::ProgressBar* DlgInetUpdate::totalBar() const { return control<gui::ProgressBar>(u"PGBTOTAL"); }

void DlgInetUpdate::addProtokoll(const QString& text) {
  if (gui::Control* c = control(u"TXTSTEP")) c->setText(text);
  QCoreApplication::processEvents();
}

// n is added to the running total, and the total bar shows that share of the list's total size,
// capped at 100. For example, 300,000 of 1,200,000 bytes gives 25. The product is taken in 64
// bits, and the bar is left alone when it is hidden or the total size is 0, which avoids dividing
// by zero.
void DlgInetUpdate::setByteCounter(quint32 n) {
  m_byteCounter += n;
  gui::ProgressBar* bar = totalBar();
  if (bar && !bar->isHidden() && m_info.totalFileSize() > 0)
    bar->setValue(int(std::min<quint64>(100, quint64(m_byteCounter) * 100 / m_info.totalFileSize())));
}

// This resets the per-file count and returns the progress callback for one transfer. received is
// cumulative for the file, so only the growth since the last call goes into the byte counter:
// calls with 4000 and then 10000 add 4000 and then 6000. The file bar is set only for a positive
// expected size, and step 1 passes -1. The callback returns !m_cancel, so the transfer sees false
// once the user has confirmed cancelling.
net::HttpTick DlgInetUpdate::tick(qint64 expectedSize) {
  m_fileCounted = 0;
  return [this, expectedSize](qint64 received, qint64) {
    if (received > m_fileCounted) {
      setByteCounter(quint32(received - m_fileCounted));
      m_fileCounted = received;
    }
    if (auto* bar = control<gui::ProgressBar>(u"PGBPROGRESS"); bar && expectedSize > 0)
      bar->setValue(int(std::min<qint64>(100, received * 100 / expectedSize)));
    if (onTransferTick) onTransferTick();
    QCoreApplication::processEvents();
    return !m_cancel;
  };
}

// m_busy blocks re-entry, because processEvents during a transfer can deliver a second Next click.
// A false step calls pshCancel after m_busy is cleared, and m_transfer is already false, so
// pshCancel ends the dialog with 0 without asking. Any step number except 1 and 2 runs step3; when
// it succeeds m_step becomes 4 and the dialog ends with 1.
void DlgInetUpdate::pshNext() {
  if (m_busy) return;
  bool ok = false;
  m_busy = true;
  switch (m_step) {
    case 1:
      ok = step1();
      break;
    case 2:
      ok = step2();
      break;
    default:
      ok = step3();
      break;
  }
  m_busy = false;
  if (!ok) {
    pshCancel();
    return;
  }
  if (++m_step > 3) endDialog(1);
}

void DlgInetUpdate::pshCancel() {
  // While a step runs (between two files as well) the dialog must not end under it: the step
  // stops at the flag.
  if (m_transfer || m_busy) {
    // Confirming only sets m_cancel; the running step or its tick callback sees the flag, the step
    // returns false, and pshNext then ends the dialog.
    MessageRequest request;
    request.caption = QStringLiteral("Frage");
    request.icon = MsgIcon::Question;
    request.buttons = MsgButtons::YesNo;
    request.defaultButton = MsgAnswer::Yes;
    request.text = QStringLiteral("Möchten Sie die Übertragung der Dateien jetzt wirklich abbrechen ?");
    if (UiService::instance().message(request) == MsgAnswer::Yes) m_cancel = true;
    return;
  }
  // With nothing running, the dialog ends with 0 at once, and inetUpdate then removes the
  // description files and the staging area.
  m_connected = false;
  endDialog(0);
}

void DlgInetUpdate::pshHelp() { m_help->show(QStringLiteral("Update")); }

bool DlgInetUpdate::step1() {
  setTitle(QStringLiteral("Übertragung der Versionsinformationen"),
           QStringLiteral("Der Assistent sucht gerade nach einer neuen Version. Bitte warten Sie bis diese Suche "
                          "abgeschlossen ist."));
  control(u"PSHNEXT")->disable();
  // Any address that isSecureUrl rejects ends the step before any file or directory is touched.
  if (!UpdateSettings::isSecureUrl(m_settings.baseUrl)) {
    box(QStringLiteral("Fehler"), MsgIcon::Exclamation,
        QStringLiteral("Die eingestellte Update-Adresse ist keine sichere https-Adresse:\r\n") + m_settings.baseUrl);
    return false;
  }
  UpdateDownload& dl = download();
  // The old version.inf is removed from the update directory, and the staging area is reset,
  // before anything is fetched.
  QFile::remove(m_cUpdatePath + QStringLiteral("version.inf"));
  if (!QDir().mkpath(m_cUpdatePath) || !dl.resetStaging()) {
    box(QStringLiteral("Fehler"), MsgIcon::Exclamation,
        QStringLiteral("Das Update-Verzeichnis\r\n") + m_cUpdatePath +
            QStringLiteral("\r\nkann nicht beschrieben werden."));
    return false;
  }
  addProtokoll(QStringLiteral("Aktuelles Verzeichnis ist ") + m_settings.folderPart());
  addProtokoll(QStringLiteral("Versionsinformationen werden gelesen"));
  m_transfer = true;
  // tick(-1) leaves the file bar untouched because no expected size is known here; only the total
  // counter grows.
  UpdateDownload::Result r = dl.fetch(QStringLiteral("version.inf"), -1, tick(-1));
  m_transfer = false;
  if (stopped(r)) return false;
  // m_connected is cleared only when pshCancel ends an idle dialog, so "Verbindung hergestellt" is
  // written once.
  if (!m_connected) {
    m_connected = true;
    addProtokoll(QStringLiteral("Verbindung hergestellt"));
  }
  if (r != UpdateDownload::Result::Ok) {
    addProtokoll(QStringLiteral("Versionsinformationen konnten nicht gelesen werden"));
    box(QStringLiteral("Fehler"), MsgIcon::Exclamation,
        QStringLiteral("Versionsinformationen konnten nicht gelesen werden!\r\n\r\nEventuell im SETUP Einstellung zu "
                       "ZEBO-PC überprüfen!\r\nInternet-Zugang überprüfen!"));
    return false;
  }
  addProtokoll(QStringLiteral("Versionsinformationen gelesen"));
  addProtokoll(QStringLiteral("Lesen der Liste der zu übertragenden Dateien"));
  m_transfer = true;
  r = dl.fetch(QStringLiteral("filelist.inf"), -1, tick(-1));
  // The manifest is fetched only after filelist.inf has arrived. Untrusted is tested before
  // stopped so that a signature mismatch gets its own message.
  if (r == UpdateDownload::Result::Ok) r = dl.fetchManifest(tick(-1));
  m_transfer = false;
  if (r == UpdateDownload::Result::Untrusted) return untrusted();
  if (stopped(r)) return false;
  if (r != UpdateDownload::Result::Ok || !m_info.readFileList(dl.stagingDir() + QStringLiteral("filelist.inf"))) {
    addProtokoll(QStringLiteral("Dateiliste konnte nicht gelesen werden"));
    box(QStringLiteral("Fehler"), MsgIcon::Exclamation,
        QStringLiteral("Die Liste der Update-Dateien konnte nicht gelesen werden!\r\n\r\nDas Update wird nicht "
                       "übertragen."));
    return false;
  }
  addProtokoll(QStringLiteral("Dateiliste gelesen"));
  // The list read from filelist.inf must match the signed manifest before any version data from
  // version.inf is used.
  if (!dl.listMatchesManifest(m_info)) return untrusted();
  if (!m_info.readUpdateInfo(dl.stagingDir() + QStringLiteral("version.inf"))) {
    box(QStringLiteral("Fehler"), MsgIcon::Exclamation,
        QStringLiteral("Es konnte kein Update gefunden werden.\r\n\r\nEventuell im SETUP Einstellung zu ZEBO-PC "
                       "überprüfen!\r\nInternet-Zugang überprüfen!"));
    return false;
  }
  // A false result covers both an install that is already current and one too old for this update,
  // and the message names both versions.
  if (!m_info.checkVersion(m_cVersion)) {
    box(QStringLiteral("Hinweis"), MsgIcon::Information,
        QStringLiteral("Die bei Ihnen installierte Version ") + m_cVersion +
            QStringLiteral(" kann mit dem vorliegenden Update nicht aktualisiert werden.\r\nEntweder ist Ihre Version "
                           "bereits aktuell oder das Update erfordert eine höhere Version der Software.\r\n\r\nDas "
                           "Update trägt die Versionsnummer ") +
            m_info.aktVersion() + QStringLiteral(" und erfordert mind. eine Version ") + m_info.needVersion());
    return false;
  }
  // m_cancel can be set even when every fetch returned Ok, for example when Cancel was confirmed
  // during the last tick; the step then stops here.
  if (m_cancel) {
    addProtokoll(QStringLiteral("Transfer wurde abgebrochen."));
    return false;
  }
  if (gui::Control* notes = control(u"MLEVERSINFO")) {
    // CRLF pairs in the release notes become single newlines before they are shown.
    notes->setText(QString(m_info.versionReadme()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    notes->asWidget()->show();
  }
  // The size is shown in kByte by integer division; for example, 2,560,000 bytes shows as 2500.
  setTitle(QStringLiteral("Informationen zur neuen Version"),
           QStringLiteral("Der Assistent hat die Version ") + m_info.aktVersion() +
               QStringLiteral(" gefunden und kann die bei Ihnen derzeit installierte Version ") + m_cVersion +
               QStringLiteral(" auf diese neue Version aktualisieren. Das Update umfasst ") +
               QString::number(m_info.fileCount()) + QStringLiteral(" Dateien mit einer Gesamtgröße von ca. ") +
               QString::number(m_info.totalFileSize() / 1024) +
               QStringLiteral(" kByte. Wenn Sie jetzt mit dem Download des Updates beginnen möchten, betätigen Sie "
                              "bitte die Schaltfläche WEITER."));
  gui::Control* next = control(u"PSHNEXT");
  next->enable();
  next->setText(QStringLiteral("&Weiter"));
  next->asWidget()->show();
  return true;
}

// Files are fetched in list order. The first failure or cancel ends the step with false and leaves
// the remaining files unfetched.
bool DlgInetUpdate::step2() {
  UpdateDownload& dl = download();
  showControl(u"MLEVERSINFO", false);
  control(u"PSHNEXT")->disable();
  setTitle(QStringLiteral("Übertragung von Dateien"),
           QStringLiteral("Bitte warten Sie, während der Assistent die Dateien für das Update auf Ihren Rechner "
                          "übeträgt. Sie können diesen Vorgang jederzeit abbrechen indem Sie die Schaltfläche "
                          "ABBRECHEN betätigen. Das Update wird dann nicht fortgesetzt."));
  m_transfer = false;
  // Both bars get the range 0 to 100 and the byte counter is zeroed, so the total bar measures
  // only this run's files.
  for (const char16_t* name : {u"PGBPROGRESS", u"PGBTOTAL"}) {
    auto* bar = control<gui::ProgressBar>(name);
    bar->setRange(0, 100);
    bar->setValue(0);
  }
  for (const char16_t* name : {u"PGBPROGRESS", u"PGBTOTAL", u"TXTPROGRESS", u"TXTTOTAL", u"TXTSTATE"})
    showControl(name, true);
  m_byteCounter = 0;
  const auto& files = m_info.files();
  const int n = int(files.size());
  for (int i = 0; i < n; ++i) {
    const QString& name = files[size_t(i)].first;
    // The list's size entry becomes the expected byte count, which goes both to fetchChecked and
    // to tick for the file bar.
    const qint64 size = sizeValue(files[size_t(i)].second);
    addProtokoll(QStringLiteral("Datei ") + name + QStringLiteral(" wird übertragen"));
    control(u"TXTSTATE")->setText(QStringLiteral("Übertrage Datei %1 von %2").arg(i + 1).arg(n));
    m_transfer = true;
    const UpdateDownload::Result r = dl.fetchChecked(name, size, tick(size));
    m_transfer = false;
    if (r == UpdateDownload::Result::Ok && !m_cancel) {
      // The last block may arrive after the last tick.
      if (dl.lastResult().bytes > m_fileCounted) setByteCounter(quint32(dl.lastResult().bytes - m_fileCounted));
      addProtokoll(QStringLiteral("Datei ") + name + QStringLiteral(" gelesen"));
      continue;
    }
    // A confirmed Cancel counts even when the fetch itself returned Ok.
    if (r == UpdateDownload::Result::Cancelled || m_cancel) {
      addProtokoll(QStringLiteral("Transfer wurde abgebrochen."));
      return false;
    }
    addProtokoll(QStringLiteral("Datei ") + name + QStringLiteral(" konnte nicht gelesen werden"));
    // A file that fails the manifest check gets a different message from a file that arrived
    // incomplete or not at all.
    if (r == UpdateDownload::Result::Untrusted)
      box(QStringLiteral("Fehler"), MsgIcon::Exclamation,
          QStringLiteral("Die Datei ") + name +
              QStringLiteral(" stimmt nicht mit der signierten Dateiliste des Herstellers überein und wurde "
                             "verworfen.\r\n\r\nDas Update wird nicht fortgesetzt."));
    else
      box(QStringLiteral("Fehler"), MsgIcon::Exclamation,
          QStringLiteral("Die Datei ") + name +
              QStringLiteral(" konnte nicht vollständig übertragen werden.\r\n\r\nDas Update wird nicht fortgesetzt."));
    return false;
  }
  // Left-overs of older updates.
  for (const QString& pck : QDir(m_cUpdatePath).entryList({QStringLiteral("*.pck")}, QDir::Files))
    QFile::remove(m_cUpdatePath + pck);
  // All progress controls, the release notes and the step line are hidden before the closing title
  // is shown.
  for (const char16_t* name :
       {u"PGBPROGRESS", u"PGBTOTAL", u"TXTPROGRESS", u"TXTTOTAL", u"TXTSTATE", u"MLEVERSINFO", u"TXTSTEP"})
    showControl(name, false);
  // This catches a Cancel confirmed after the last file, for example while addProtokoll was
  // pumping events.
  if (m_cancel) {
    setTitle(QStringLiteral("Übertragung abgebrochen"),
             QStringLiteral("Die Übertragung der für das Update erforderlichen Dateien wurde abgebrochen."));
    return false;
  }
  // The staged files are checked against the list before publish runs, and publish runs only if
  // that check passes.
  if (!m_info.checkFiles(dl.stagingDir()) || !dl.publish(m_info)) {
    box(QStringLiteral("Fehler"), MsgIcon::Exclamation,
        QStringLiteral("Die übertragenen Dateien konnten nicht in das Update-Verzeichnis\r\n") + m_cUpdatePath +
            QStringLiteral("\r\nübernommen werden. Das Update wird nicht fortgesetzt."));
    return false;
  }
  const QString done = QStringLiteral(
      "Die Übertragung der für das Update erforderlichen Dateien konnte erfolgreich abgeschlossen "
      "werden. ");
  // The closing text depends only on whether an installer command is set in the settings.
  if (!m_settings.installer.isEmpty())
    setTitle(QStringLiteral("Übertragung abgeschlossen"),
             done + QStringLiteral("Um das Update zu installieren beenden Sie jetzt bitte Ihre Anwendung und starten "
                                   "Sie diese dann neu. Das Update wird dann automatisch installiert."));
  else
    setTitle(QStringLiteral("Übertragung abgeschlossen"),
             done + QStringLiteral("Die geprüften Dateien liegen im Verzeichnis ") + m_cUpdatePath +
                 QStringLiteral(". Für die Installation ist kein Installationsbefehl eingerichtet; bitte geben Sie "
                                "die Dateien an Ihren Administrator weiter."));
  // Cancel is disabled here. Beenden then runs step3, which always returns true, so the dialog
  // ends with 1.
  control(u"PSHCANCEL")->disable();
  gui::Control* next = control(u"PSHNEXT");
  next->setText(QStringLiteral("&Beenden"));
  next->enable();
  next->asWidget()->show();
  return true;
}

// The wizard runs on the stack within this call. On any result except 1, filelist.inf and
// version.inf are removed from the update directory, and the .staging subdirectory is removed with
// all its contents.
void inetUpdate(QWidget* owner, const std::function<void()>& backup) {
  if (backup && utlMessageYesNo(QStringLiteral("Wollen Sie eine Sicherheitskopie vor\r\ndem Updaten anlegen?\r\n"
                                               "Tipp: empfehlenswert!"),
                                QStringLiteral("Abfrage"), 1))
    backup();
  // The result of mkpath is not checked here; step1 creates the directory again and reports a
  // failure in its own box.
  const QString updateDir = resolvePath(checkPath(globalText("CUPDATEPFAD")));
  QDir().mkpath(updateDir);
  DlgInetUpdate wizard(owner);
  wizard.setCUpdatePath(updateDir);
  wizard.setCVersion(globalText("QXVERSION"));
  wizard.setSettings(UpdateSettings::current());
  wizard.center();
  if (wizard.exec() == 1) return;
  QFile::remove(updateDir + QStringLiteral("filelist.inf"));
  QFile::remove(updateDir + QStringLiteral("version.inf"));
  QDir(updateDir + QStringLiteral(".staging")).removeRecursively();
}

}  // namespace vz
