#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

#include "platform/db/predicate.h"
#include "printouts/printprotocol.h"

namespace vz::db {
class DbServer;
}

namespace vz::inventory {

// The filter of a standard inventory printout, from the window's filter, the chosen printout
// and its answers and the subject of the current item.
struct InventarDruckFilter {
  db::Predicate filter;
  bool fachHinweis = false;  // "1"/"2" without filter and range: the current subject only
};

// Every value is bound; the text reads as the report shows it ("fach='PH   '", "ctod(wann)>=…").
InventarDruckFilter inventarDruckFilter(const db::Predicate& windowFilter, const InventoryChoice& choice,
                                        const QString& currentFach);

// The threshold of the value printout as filter and heading name it: "0" when empty, points for
// commas ("12,50" → "12.50").
QString inventarWert(const QString& wert);

// The filter of an own printout: the window's, or every item.
db::Predicate inventarEigenFilter(const db::Predicate& windowFilter);

// The records of INVENTAR.DBF the filter passes (deleted ones left out).
QList<std::uint32_t> inventarAuswahl(const db::Predicate& filter);

// Deletes those of `records` that are still retired, under the inventory's file lock; nullopt
// when the lock was refused (nothing deleted), else the number deleted.
std::optional<int> loescheAusgeschiedene(const QList<std::uint32_t>& records);

// The window's print button: the standard/own question, the printout's questions, the report,
// and after the retired items' printout the offer to delete exactly the printed ones. `server`
// is the window's table (order, filter, current item); `filterAnzeige` names its filter for the
// printout's head (empty: every item).
void inventarDrucken(QWidget* owner, db::DbServer& server, const QString& filterAnzeige = {});

}  // namespace vz::inventory
