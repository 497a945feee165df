#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace vz::db {
class DbServer;
}

namespace vz::inventory {

// The largest values the item fields take: PREIS_EU N 8.2, MENGE N 3, WERT_EU N 9.2.
inline constexpr double kMaxPreisEu = 99999.99;
inline constexpr int kMaxMenge = 999;
inline constexpr double kMaxWertEu = 999999.99;

// A retired item has a removal date: RAUS neither blank nor the empty date "  .  .    ".
bool isRetired(const QString& raus);

// QXuser.INI [Inventar] NummerLaenge of the data directory; when that is missing or not a number,
// the length every subject of INV_FACH carries if they all agree; else 0 (not set).
int nummerLaenge();

// The Euro price as the user types it, read as a German number: "12,50", "1.234,50", "1234";
// a single point that does not group thousands is taken as the decimal point ("12.50").
// Empty text is 0; nullopt for anything else.
std::optional<double> readPreis(const QString& text);

// Sort orders of the window: display text of a tag, and the tag that follows it in the cycle.
QString orderText(const QString& tag);
QString nextOrder(const QString& tag);

// Deletes the retired items of the server's view (its order and filter) under the table's file
// lock. The view is listed first and then exactly those records are deleted, each checked again;
// `step` (visited, total) returns false to stop. Returns the number deleted, or nullopt when the
// file lock was refused (nothing deleted). The server is left on the first item of the view.
std::optional<int> bulkDeleteRetired(db::DbServer& server, const std::function<bool(int, int)>& step = {});

// The record number of the first item of the view whose trimmed ARCH_NR equals `number`
// (case-sensitive), or 0; `step` (visited) returns false to stop. The server goes back to the
// record it stood on.
std::uint32_t nrSuche(db::DbServer& server, const QString& number, const std::function<bool(int)>& step = {});

// The first item of the view whose FACH equals the 5-character key, whatever the order: a seek
// where the order's key begins with FACH, else a scan. 0 when there is none; the server is left
// where it stood.
std::uint32_t fachSuche(db::DbServer& server, const QString& fach);

}  // namespace vz::inventory
