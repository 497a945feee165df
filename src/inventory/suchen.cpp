/*
 * The inventory window's search: inventarSuchen uses DlgSuchWahl to ask which of three searches to
 * run, then searches for a keyword in the title (sucheTitel over titelSuche), a subject (fachSuche
 * after DlgFachWahl) or an archive number (nrSuche behind a progress dialog). Each search moves
 * the caller's table server: a hit is made current with goTo and shown through showField, and a
 * miss ends in an info message. The title search can go on from the item after each hit until the
 * user accepts a hit, cancels, or the end of the view is reached.
 */
#include "inventory/suchen.h"

#include "controls/dlganzeige.h"
#include "controls/dlgprogress.h"
#include "core/messageboxes.h"
#include "data/records.h"
#include "inventory/dlgfachwahl.h"
#include "inventory/inventarliste.h"
#include "inventory/numbering.h"
#include "platform/db/dbserver.h"
#include "platform/gui/controls.h"
#include "platform/gui/helpdisplay.h"
#include "platform/gui/shellwindow.h"

namespace vz::inventory {

DlgSuchWahl::DlgSuchWahl(QWidget* owner)
    : DlgWindow(owner, u"dlgSuchWahl_vo"), m_group(control<gui::RadioButtonGroup>(u"RBGSUCHWAHL")) {
  m_group->fillUsing({{QStringLiteral("RBD1"), QStringLiteral("1")},
                      {QStringLiteral("RBD2"), QStringLiteral("2")},
                      {QStringLiteral("RBD3"), QStringLiteral("3")}});
  // The radio values are the strings inventarSuchen compares against, so a changed value here also
  // needs a change there.
  m_group->setValue(QStringLiteral("1"));
  gui::addHelpKey(this, QStringLiteral("inventarsuche"));
}

QString DlgSuchWahl::suchWahl() const { return m_group->value().toString(); }

DlgInvSuchen::DlgInvSuchen(QWidget* owner)
    : DlgWindow(owner, u"dlgInvSuchen_vo"), m_help(gui::addHelpKey(this, QStringLiteral("inventarsuche"))) {}

QString DlgInvSuchen::suchString() const { return control(u"SLESUCHE")->text(); }
void DlgInvSuchen::pshHilfe() { m_help->show(QStringLiteral("inventarsuche")); }

DlgText::DlgText(QWidget* owner) : DlgWindow(owner, u"dlgText_vo") {
  gui::addHelpKey(this, QStringLiteral("inventarsuche"));
}
void DlgText::setAnzeigeText(const QString& text) { control(u"TXTANZEIGE")->setText(text); }
QString DlgText::cText() const { return control(u"SLETEXT")->text(); }
void DlgText::setCText(const QString& text) { control(u"SLETEXT")->setText(text); }

std::uint32_t titelSuche(db::DbServer& server, const QString& text, const std::function<bool()>& step) {
  for (; !server.eof(); server.skip(1)) {
    // The callback is asked before each record is tested, so after a cancel the scan returns 0
    // even when the record it stands on would have matched.
    if (step && !step()) return 0;
    // Plain case-sensitive substring test: "atlas" finds "Weltatlas" but not "Atlas der Welt".
    if (server.fieldGet(InventarRecord::TITEL).toString().contains(text, Qt::CaseSensitive)) return server.recNo();
  }
  return 0;
}

namespace {

const QString kSuchenHinweis = QStringLiteral("Hinweis");

void sucheTitel(QWidget* owner, db::DbServer& server, const std::function<void(const QString&)>& showField) {
  DlgInvSuchen dlg(owner);
  if (dlg.exec() != 1) return;
  const QString text = dlg.suchString().trimmed();
  server.goTop();
  QString busy = QStringLiteral("Es wird gesucht....");
  while (true) {
    DlgAnzeige box;
    box.setCaption(QStringLiteral("Suche"));
    box.show();
    // The server's notifications are held back while the scan skips through records and are
    // resumed before the result is acted on.
    server.suspendNotification();
    // When anzeige returns true, the step callback returns false and titelSuche stops with 0.
    const std::uint32_t hit = titelSuche(server, text, [&] { return !box.anzeige(busy); });
    // Only an ended box without a hit counts as a cancel, so a hit that was found is still shown.
    const bool cancelled = box.ended() && !hit;
    server.resetNotification();
    box.endDialog(0);
    if (cancelled) return;  // the item reached stays current
    if (!hit) {
      // After a miss the view goes back to its first item.
      server.goTop();
      utlMessageInfo(QString(), QStringLiteral("Nicht gefunden!"));
      return;
    }
    server.goTo(hit);
    if (showField) showField(QStringLiteral("TITEL"));
    if (utlMessageYesNo(QStringLiteral("Ist dies der gesuchte Datensatz?"), QStringLiteral("Abfrage"), 1)) return;
    server.suspendNotification();
    // Skipping past the rejected hit makes the next round start behind it; without the skip,
    // titelSuche would return the same record again at once.
    server.skip(1);
    server.resetNotification();
    busy = QStringLiteral("Es wird weiter gesucht....");
  }
}

}  // namespace

void inventarSuchen(QWidget* owner, db::DbServer& server, const std::function<void(const QString&)>& showField) {
  DlgSuchWahl wahl(owner);
  if (wahl.exec() != 1) return;
  const QString w = wahl.suchWahl();
  if (w == QLatin1String("1")) {
    sucheTitel(owner, server, showField);
  } else if (w == QLatin1String("2")) {
    // getDefFaecher refills the defined-subjects list before the subject picker is built.
    getDefFaecher();
    DlgFachWahl fach(owner, QString());
    // The frame and Escape cancel like "&Abbruch".
    if (fach.exec() != 1) return;
    const std::uint32_t recno = fachSuche(server, fach.auswahl());
    if (recno) {
      server.goTo(recno);
      if (showField) showField(QStringLiteral("FACH"));
    } else
      utlMessageInfo(QStringLiteral("Fach nicht gefunden!"), kSuchenHinweis);
  } else if (w == QLatin1String("3")) {
    DlgText text(owner);
    text.setCaption(QStringLiteral("Suche nach NUMMER"));
    text.setAnzeigeText(QStringLiteral("Bitte die gesuchte Nummer eingeben..."));
    if (text.exec() != 1) return;
    // The scan shows its progress and can be cancelled (then nothing counts as found).
    gui::ShellWindow* shell = gui::ShellWindow::of(owner);
    // The progress dialog is owned by the shell window when the owner has one, else by the owner
    // itself.
    DlgProgress progress(shell ? static_cast<QWidget*>(shell) : owner);
    // The record count of the view sets the range of the progress bar.
    progress.setCount(server.recCount());
    progress.setCaption(QStringLiteral("Es wird gesucht..."));
    progress.show();
    const std::uint32_t recno =
        nrSuche(server, text.cText().trimmed(), [&progress](int n) { return progress.update(n, QString()); });
    progress.endDialog();
    // A record number of 0 means that no item was found.
    if (recno) {
      server.goTo(recno);
      if (showField) showField(QStringLiteral("ARCH_NR"));
    } else
      utlMessageInfo(QStringLiteral("Nummer nicht gefunden!"), kSuchenHinweis);
  }
}

}  // namespace vz::inventory
