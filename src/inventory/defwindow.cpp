/*
 * Gives the definitions windows their shared grid look, keys, rename messages and delete step.
 * finishRename() turns a DefResult into its message after the open inventory windows have read
 * their items again. deleteDefinition() holds the record lock from before the question until after
 * the delete.
 */
#include "inventory/defwindow.h"

#include <QShortcut>

#include "core/messageboxes.h"
#include "inventory/definitionen.h"
#include "inventory/dtainventar.h"
#include "platform/db/dbserver.h"
#include "platform/grid/databrowser.h"
#include "platform/gui/fonts.h"

namespace vz::inventory {

namespace {
const QString kHinweis = QStringLiteral("Hinweis");
}

void styleDefinitionGrid(grid::DataBrowser& browser) {
  browser.setCellMode(false);
  // Codes and names change only through the buttons, which carry them into the items.
  browser.setReadOnly(true);
  browser.setRecordSelector(true);
  browser.setCaptionFont(gui::makeFont(u"Arial", 8, true));
  browser.setCaptionHeight(30);
  browser.setAlternatingBackgrounds({QBrush(Qt::cyan)});
}

void addDefinitionKeys(QWidget* window, std::function<void()> close, std::function<void()> help) {
  // Both shortcuts belong to the window and fire whichever of its children has the focus.
  new QShortcut(QKeySequence(Qt::Key_Escape), window, window, std::move(close), Qt::WidgetWithChildrenShortcut);
  new QShortcut(QKeySequence(Qt::Key_F1), window, window, std::move(help), Qt::WidgetWithChildrenShortcut);
}

void finishRename(const DefResult& result) {
  // The windows are read again before the message box, so they already show the renamed items
  // while it waits, also after a partial failure.
  rereadInventoryWindows();
  switch (result.status) {
    case DefStatus::Done:
      utlMessageInfo(QStringLiteral("Änderungen wurden durchgeführt!"), kHinweis);
      break;
    case DefStatus::Blank:
      utlMessageInfo(QStringLiteral("Leerdefinition nicht möglich!"), kHinweis);
      break;
    case DefStatus::Duplicate:
      utlMessageInfo(QStringLiteral("Definition bereits vorhanden!"), kHinweis);
      break;
    case DefStatus::Locked:
      utlMessageInfo(QStringLiteral("Änderung in Inventardaten im Moment nicht möglich!"), kHinweis);
      break;
    case DefStatus::Failed:
      utlMessageAlert(QStringLiteral("Die Änderung konnte nicht vollständig geschrieben werden!\r\nBitte die "
                                     "Tabellen prüfen lassen."),
                      kHinweis);
      break;
  }
}

void deleteDefinition(db::DbServer& server, const QString& question) {
  // The record lock comes before the question, so a record held elsewhere is refused without
  // asking.
  if (!server.rLock()) {
    utlMessageInfo(QStringLiteral("Löschen im Moment nicht möglich!"), kHinweis);
    return;
  }
  if (utlMessageYesNo(question, QStringLiteral("Abfrage"), 2)) {
    const bool ok = server.deleteRecord() && server.commit();
    // After a delete, successful or not, the server moves to the first record; the lock is
    // released whatever the answer.
    server.goTop();
    if (!ok) utlMessageInfo(QStringLiteral("Löschen im Moment nicht möglich!"), kHinweis);
  }
  server.unlock();
}

}  // namespace vz::inventory
