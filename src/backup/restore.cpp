#include "backup/restore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <memory>
#include <optional>
#include <vector>

#include "backup/backup.h"
#include "backup/backupfiles.h"
#include "backup/dlgrestore.h"
#include "backup/drives.h"
#include "backup/tablesnapshot.h"
#include "core/fileswap.h"
#include "core/globalstore.h"
#include "core/inifile.h"
#include "core/messageboxes.h"
#include "core/placement.h"
#include "core/qxuserini.h"
#include "core/schooldata.h"
#include "core/schooltree.h"
#include "platform/gui/shellwindow.h"
#include "data/filecheck.h"
#include "data/maintenancelock.h"
#include "data/maintenanceui.h"
#include "platform/base/error.h"
#include "platform/base/pathresolver.h"
#include "platform/base/privateprofile.h"
#include "platform/db/dbserver.h"
#include "platform/gui/textbox.h"
#include "platform/zipengine/folderzip.h"
#include "users/workstation.h"

namespace vz {

namespace {

const QString kInfo = QStringLiteral("Info");
const QString kRestoreHinweis = QStringLiteral("Hinweis");
const QString kRestoreFehler = QStringLiteral("Fehler");

// The live QXuser.INI keeps who is logged on and how the school runs.
bool keepLiveSections(const QString& staged, const QString& live) {
  IniFile restored(staged);
  const IniFile current(live);
  for (const QString& section : {qxuser::kBenutzer, qxuser::kNetzbetrieb}) {
    restored.deleteSection(section);
    if (restored.failed()) return false;
    for (const QString& key : current.getSection(section)) {
      restored.writeString(section, key, current.getString(section, key));
      if (restored.failed()) return false;
    }
  }
  return true;
}

// The archive's names, before any entry is read: an archive that holds none of the school's tables
// is refused at once, whatever its size. Empty when the restore may go on, else the German reason.
QString refusedByNames(const QString& archive) {
  std::vector<zip::ArchiveEntry> entries;
  const zip::ZipOutcome listed = zip::listArchive(archive, &entries, isSchoolDataFile);
  if (!listed.ok()) return listed.text();
  for (const zip::ArchiveEntry& e : entries)
    if (isSchoolTableFile(e.name)) return {};
  return QStringLiteral("Das Archiv %1 enthält keine Daten von VU-ZIRE.").arg(archive);
}

// A slot of another school is read in only when the user says so, with both schools named.
bool otherSchoolAccepted(const QString& slot) {
  const QString from = slotSchool(slot);
  const QString here = currentSchool();
  if (from.isEmpty() || from == here) return true;
  MessageRequest question;
  question.icon = MsgIcon::Question;
  question.caption = QStringLiteral("Abfrage");
  question.text = QStringLiteral(
                      "Die gewählte Sicherheitskopie gehört zur Schule %1.\r\n"
                      "VU-ZIRE läuft jetzt für die Schule %2.\r\n\r\n"
                      "Sollen die Daten der Schule %1 trotzdem eingelesen werden? Die jetzigen Daten der "
                      "Schule %2 werden dabei ersetzt.")
                      .arg(from, here);
  question.buttons = MsgButtons::YesNo;
  question.defaultButton = MsgAnswer::No;
  return UiService::instance().message(question) == MsgAnswer::Yes;
}

}  // namespace

MsgAnswer utlMessageYesNoCancel(const QString& text, const QString& caption, int defaultButton) {
  MessageRequest r;
  r.icon = MsgIcon::Stop;
  r.caption = caption.isNull() ? QStringLiteral("Choose") : caption;
  r.text = text;
  r.buttons = MsgButtons::YesNoCancel;
  r.defaultButton = defaultButton == 2 ? MsgAnswer::No : defaultButton == 3 ? MsgAnswer::Cancel : MsgAnswer::Yes;
  return UiService::instance().message(r);
}

RestoreOutcome restoreThroughStaging(const QString& dataDirIn, const StageFill& fill, const RestoreHooks& hooks,
                                     const QStringList& dropNames, const QString& job) {
  RestoreOutcome out;
  const QString dataDir = dataDirIn.endsWith(QLatin1Char('/')) ? dataDirIn : dataDirIn + QLatin1Char('/');

  // The live tables, held to the end.
  QuietTableErrors quiet;
  std::vector<std::unique_ptr<db::DbServer>> held;
  for (const QString& name : backupFiles(dataDir)) {
    if (QFileInfo(name).suffix().compare(QLatin1String("dbf"), Qt::CaseInsensitive) != 0) continue;
    // Read-only: holding a table must not change a byte of it.
    auto table = std::make_unique<db::DbServer>(dataDir + name, db::OpenOptions(db::ShareMode::Exclusive, true));
    if (table->used()) {
      held.push_back(std::move(table));
    } else if (table->status() && table->status()->osCode == oscode::kSharingViolation) {
      out.error = QStringLiteral(
          "Datenbanken sind im Moment geöffnet!\r\nEinlesen nicht möglich.\r\n\r\n"
          "Eventuell zuerst alle Fenster schließen.");
      return out;
    }
  }

  // The new files beside the live data, in a folder of their own (what an interrupted run left
  // is tidied by the start).
  SwapStaging stage(dataDir, "einlesen");
  if (!stage.ok()) {
    out.error = QStringLiteral("Im Datenverzeichnis %1 kann nicht geschrieben werden.").arg(dataDir);
    return out;
  }
  const QString staging = stage.path();
  QStringList names;
  if (!fill(staging, names, out.error)) {
    if (out.error.isEmpty()) out.error = QStringLiteral("Die Daten können nicht übernommen werden.");
    return out;
  }
  // Another installation's locks, journal or staging are no data: they would take the place of
  // ours (a log-on lock file replaced under the workstations that hold it).
  names.removeIf([](const QString& name) { return isSideFile(name); });
  // From reading the live log-on marks to the swap, every writer of QXuser.INI waits: a log-on
  // in between would otherwise be lost with the file it was written to.
  std::optional<ProfileLock> liveIniLock;
  for (const QString& name : names)
    if (name.compare(qxuser::kFileName, Qt::CaseInsensitive) == 0) {
      const QString live = qxuser::path(dataDir);
      liveIniLock.emplace(live);
      if (!liveIniLock->locked()) {
        out.error = QStringLiteral("Die Datei %1 kann nicht übernommen werden: ").arg(qxuser::kFileName) +
                    liveIniLock->errorString();
        return out;
      }
      if (QFileInfo::exists(live) && !keepLiveSections(staging + name, live)) {
        out.error = QStringLiteral("Die Datei %1 kann nicht übernommen werden.").arg(qxuser::kFileName);
        return out;
      }
    }

  // Only the program's own files go in, and only tables that open.
  if (const QString refused = admitStagedFiles(staging, names); !refused.isEmpty()) {
    out.error = refused;
    return out;
  }

  // The swap, journalled, so that a run cut off is finished or undone at the next start.
  SwapPlan plan;
  plan.job = job;
  plan.staging = stage.relative();
  plan.safety = stage.safety();
  plan.keepAs = QLatin1String(kSafetyFolder);
  plan.beforePlacing = hooks.beforeSwap;
  for (const QString& name : names) plan.files << SwapFile{name, plan.staging + name};
  // A live file that is a link is replaced by a plain file; the link itself moves with the old files.
  QList<std::pair<QString, QString>> links;  // live name, link target
  for (const QString& name : names) {
    const QFileInfo live(resolvePath(dataDir + name));
    if (live.isSymLink()) links.append({live.fileName(), live.symLinkTarget()});
  }
  // Files that must go with the new ones (stale indexes) wait in the safety copy.
  for (const QString& name : dropNames) plan.files << SwapFile{name, QString()};
  stage.handOver();  // the swap removes it, or keeps it with what it could not put back
  const SwapOutcome swapped = swapFiles(dataDir, plan);
  held.clear();
  if (!swapped.ok) {
    out.error = swapped.error;
    out.left = swapped.left;
    out.keptIn = swapped.keptIn;
    return out;
  }
  out.ok = true;
  out.keptIn = swapped.keptIn;
  out.note = swapped.error;
  out.keptIncomplete = !swapped.keptMissing.isEmpty();
  const QString keptIn = swapped.keptIn.isEmpty() ? dataDir + QLatin1String(kSafetyFolder) : swapped.keptIn;
  for (const auto& [name, target] : links) {
    // A link that did not arrive in the kept copy is named there as missing, not as kept.
    const QString where = swapped.keptMissing.contains(name, Qt::CaseInsensitive)
                              ? QStringLiteral("der Link ist nicht erhalten")
                              : QStringLiteral("der Link liegt in %1").arg(QDir(keptIn).filePath(name));
    out.linked += (out.linked.isEmpty() ? QString() : QStringLiteral("\r\n")) +
                  QStringLiteral(
                      "Die Datei %1 war ein Link auf %2; sie ist jetzt eine eigene Datei im "
                      "Datenverzeichnis, %3.")
                      .arg(name, target, where);
  }
  return out;
}

RestoreOutcome restoreArchive(const QString& archive, const QString& dataDir, const QString& password,
                              const RestoreHooks& hooks) {
  RestoreOutcome out;
  // The names first, then the archive as a whole, before anything else.
  out.error = refusedByNames(archive);
  if (!out.error.isEmpty()) return out;
  std::vector<zip::ArchiveEntry> entries;
  // Only the school's data are read: another file in the archive, however large, is passed over.
  const zip::ZipOutcome tested = zip::testArchive(archive, password, &entries, isSchoolDataFile);
  if (!tested.ok()) {
    out.error = tested.text();
    return out;
  }
  return restoreThroughStaging(
      dataDir,
      [&](const QString& staging, QStringList& names, QString& error) {
        const zip::ZipOutcome unpacked = zip::folderUnzip(archive, staging, password, hooks.progress, isSchoolDataFile);
        if (!unpacked.ok()) {
          error = unpacked.text();
          return false;
        }
        for (const zip::ArchiveEntry& e : entries) names << e.name;
        return true;
      },
      hooks);
}

RestoreOutcome unzippen(const QString& archive, const QString& dataDir, const QString& password,
                        const QString& busyText) {
  std::unique_ptr<BusyBox> busy = showBackupBusy(busyText);
  WaitCursor hourglass;
  RestoreHooks hooks;
  hooks.progress = [](double) { MaintenanceUi::instance().processEvents(); };
  RestoreOutcome out = restoreArchive(archive, dataDir, password, hooks);
  if (busy) busy->endDialog();
  return out;
}

void restore(gui::ShellWindow& shell) {
  setGlobal(Symbol(QStringLiteral("ISBACKUP")), true);
  restoreZip(shell);
}

bool restoreZip(gui::ShellWindow& shell) {
  if (refuseWhileBudgetWindowsOpen("Einlesen")) return false;
  if (activeWorkstationCount() > 1) {
    gui::infoBox(kRestoreHinweis,
                 QStringLiteral("Es sind noch andere Anwender aktiv.\r\nEinlesen einer Sicherung im Moment "
                                "nicht möglich!"));
    return false;
  }
  if (shell.mdiArea() && !shell.mdiArea()->subWindowList().isEmpty()) {
    gui::infoBox(kRestoreHinweis,
                 QStringLiteral("Bei geöffneten Fenstern ist das Einlesen einer Sicherung nicht möglich. "
                                "Bitte schließen Sie zuerst alle Fenster."));
    return false;
  }
  const QString dataDir = dataDirectory();

  DlgRestore dlg(&shell);
  if (dlg.exec() != 1) {
    gui::infoBox(kInfo, QStringLiteral("Es wird nichts eingelesen."));
    return false;
  }
  const QString letter = dlg.laufwerk().left(1).toUpper();
  if (letter == QLatin1String("A")) {
    utlMessageAlert(QStringLiteral("Sicherungen auf Diskette werden nicht mehr unterstützt!"), kRestoreHinweis);
    return false;
  }
  if (!isDiskReady(letter)) {
    utlMessageAlert(QStringLiteral("Laufwerk ") + driveText(letter, true) + QStringLiteral(" nicht gefunden!"),
                    kRestoreFehler);
    return false;
  }
  const QString root = driveRoot(letter);
  QString archive, slot;
  const int tag = dlg.tag().toInt();
  if (tag >= 1 && tag <= 7) {
    slot = slotFolder(root, tag);
    archive = resolvePath(slot + QStringLiteral("Daten/VUZire_Daten.zip"));
  } else {
    FileRequest request;
    request.kind = FileDialogKind::Folder;
    request.caption = QStringLiteral("Ordner der Sicherheitskopie wählen");
    request.directory = root;
    const QStringList chosen = UiService::instance().chooseFiles(request);
    if (chosen.isEmpty() || chosen.first().trimmed().isEmpty()) return false;
    QString path = chosen.first().trimmed();
    if (path.startsWith(QLatin1String("//")) || path.startsWith(QLatin1String("smb:"), Qt::CaseInsensitive)) {
      gui::infoBox(kInfo, QStringLiteral("Ausgewählter Pfad:\r\n") + path +
                              QStringLiteral("\r\nNetzwerkpfade werden nicht unterstützt!\r\nDer Vorgang wird "
                                             "abgebrochen!"));
      return false;
    }
    if (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
    archive = resolvePath(path + QStringLiteral("/VUZire_Daten.zip"));
    slot = QFileInfo(path).absolutePath();
    if (!QFileInfo(archive).isFile()) {
      utlMessageAlert(QStringLiteral("Im gewählten Ordner liegt keine Sicherheitskopie von VU-ZIRE "
                                     "(VUZire_Daten.zip)."),
                      kInfo);
      return false;
    }
  }
  if (!QFileInfo(archive).isFile()) {
    utlMessageAlert(QStringLiteral("Die Sicherheitskopie %1 ist nicht vorhanden!").arg(archive), kRestoreFehler);
    return false;
  }
  if (!otherSchoolAccepted(slot)) {
    gui::infoBox(kInfo, QStringLiteral("Es wird nichts eingelesen."));
    return false;
  }
  if (const QString refused = refusedByNames(archive); !refused.isEmpty()) {
    utlMessageAlert(QStringLiteral("Die Sicherheitskopie kann nicht eingelesen werden.\r\n") + refused +
                        QStringLiteral("\r\nDie Daten sind unverändert."),
                    kRestoreFehler);
    return false;
  }

  // The school's password, else the one the user gives.
  QString key = archivePassword();
  for (;;) {
    const zip::ZipOutcome tested = zip::testArchive(archive, key, nullptr, isSchoolDataFile);
    if (tested.ok()) break;
    if (tested.code != zip::ZipOutcome::Code::NeedsPassword && tested.code != zip::ZipOutcome::Code::WrongPassword) {
      utlMessageAlert(QStringLiteral("Die Sicherheitskopie kann nicht eingelesen werden.\r\n") + tested.text() +
                          QStringLiteral("\r\nDie Daten sind unverändert."),
                      kRestoreFehler);
      return false;
    }
    const QString prompt = tested.code == zip::ZipOutcome::Code::WrongPassword && !key.isEmpty()
                               ? QStringLiteral("Das Kennwort ist falsch. Kennwort der Sicherheitskopie:")
                               : QStringLiteral("Kennwort der Sicherheitskopie:");
    const std::optional<QString> given = UiService::instance().askPassword(QStringLiteral("Sicherheitskopie"), prompt);
    if (!given || given->isEmpty()) {
      gui::infoBox(kInfo, QStringLiteral("Es wird nichts eingelesen."));
      return false;
    }
    key = *given;
  }

  const RestoreOutcome out = unzippen(archive, dataDir, key, QStringLiteral("Daten werden eingelesen."));
  if (!out.ok) {
    utlMessageAlert(
        QStringLiteral("Die Sicherheitskopie konnte nicht eingelesen werden.\r\n") + out.error + out.unchangedLine(),
        kRestoreFehler);
    // Files that could not be put back are on disk all the same: the program works in their year.
    shell.runCommand(u"JAHRABGLEICH");
    return false;
  }
  const QString done = QStringLiteral("Sicherheitskopie wurde eingelesen.") + out.doneLines();
  if (out.keptIncomplete)  // no plain success: the old data are not all kept
    utlMessageAlert(done, kRestoreFehler);
  else
    utlMessageInfo(done);
  // The program works in the year of the restored tables from here on.
  shell.runCommand(u"JAHRABGLEICH");
  const QuietCleanReport oneBox;
  shell.runCommand(u"FILECHECK");
  shell.runCommand(u"REORGANISATION");
  return true;
}

}  // namespace vz
