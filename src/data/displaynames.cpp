/*
 * Maps a table and a field name or order tag to a German caption by scanning two fixed arrays.
 * Each table name is first reduced to an upper-case key. Names are trimmed and compared without
 * regard to case, and anything not listed yields an empty string.
 */
#include "data/displaynames.h"

namespace vz {

namespace {

// Captions are UTF-8 literals and are decoded on lookup, because some of them hold non-ASCII
// letters.
struct Name {
  const char* table;
  const char* name;
  const char* caption;
};

constexpr Name kFields[] = {
    {"INVENTAR", "FACH", "Fach"},
    {"INVENTAR", "ARCH_NR", "Nummer"},
    {"INVENTAR", "LP_BER", "Lehrplan-Bereich"},
    {"INVENTAR", "TITEL", "Titel"},
    {"INVENTAR", "AUTOR", "Autor"},
    {"INVENTAR", "KL_ST", "Klassen"},
    {"INVENTAR", "ART", "Art des Lehrmittels"},
    {"INVENTAR", "ORT", "Standort"},
    {"INVENTAR", "WANN", "Kauf-Datum"},
    {"INVENTAR", "WO", "Bezugs-Quelle"},
    {"INVENTAR", "PREIS", "Kaufpreis DM"},
    {"INVENTAR", "WERT", "Wert DM"},
    {"INVENTAR", "MENGE", "Anzahl"},
    {"INVENTAR", "RAUS", "Ausgeschieden"},
    {"INVENTAR", "PREIS_EU", "Kaufpreis €"},
    {"INVENTAR", "WERT_EU", "Wert €"},
    {"ETAT1", "KONTO", "Konto"},
    {"ETAT1", "V_BETR", "Verfügungsbetrag"},
    {"ETAT1", "B_BETR", "Verbraucht"},
    {"ETAT1", "R_BETR", "Restmittel"},
    {"ETAT1", "L_BUCH", "Letzte Buchung"},
    {"ETAT2", "KONTO", "Konto"},
    {"ETAT2", "EMPF", "Empfänger"},
    {"ETAT2", "LEISTUNG", "Leistung"},
    {"ETAT2", "BETRAG", "Rechnungsbetrag"},
    {"ETAT2", "B_DATUM", "Buchungs-Datum"},
    {"ETAT2", "I_DATUM", "Buchungs-Datum (JJJJMMTT)"},
    {"ETAT2", "R_DATUM", "Rechnungs-Datum"},
    {"ETAT2", "RECHN_NR", "Rechnungs-Nr"},
    {"ETAT2", "KAEUFER", "Einkäufer"},
    {"ETAT3", "KUERZEL", "Kürzel"},
    {"ETAT3", "LIEFERER", "Lieferant"},
    {"ETAT3", "ORT", "Ort"},
    {"ETAT3", "TELEFON", "Telefon"},
    {"ETAT3", "FAX", "FAX"},
    {"ETAT3", "ZEICHEN", "Zeichen"},
    {"ETAT3", "PLZ", "PLZ"},
    {"ETAT3", "STRASSE", "Straße"},
    {"ETAT3", "KUNDEN_NR", "Kunden-Nr."},
};

// Keyed by order tag, the same tags the tables' index descriptions use.
constexpr Name kOrders[] = {
    {"INVENTAR", "INVENT1", "Fach+Art+Ort+Titel"},
    {"INVENTAR", "INVENT2", "Ort+Fach+Art"},
    {"INVENTAR", "INVENT3", "Fach+Nummer"},
    {"INVENTAR", "INVENT4", "Nummer"},
    {"INVENTAR", "INVENT5", "Kaufdatum"},
    {"ETAT1", "ETAT1", "Konto"},
    {"ETAT2", "DATUM", "Buchungsdatum"},
    {"ETAT2", "HHST", "Haushaltsstelle"},
    {"ETAT2", "KONTOBEZ", "Kontobezeichnung"},
    {"ETAT2", "EMPF", "Empfänger"},
    {"ETAT2", "LEISTUNG", "Leistung"},
    {"ETAT2", "BETRAG", "Betrag"},
    {"ETAT2", "RDATUM", "Rechnungsdatum"},
    {"ETAT3", "ETAT3", "Lieferant"},
};

// "Inventar.dbf", "/data/INVENTAR.DBF" and "inventar" all name the table "INVENTAR".
QString tableKey(QStringView table) {
  QStringView t = table;
  // Keeps only the part after the last slash, then the part before the first dot, so "Inv_Art.dbf"
  // gives "INV_ART".
  if (const qsizetype slash = t.lastIndexOf(u'/'); slash >= 0) t = t.mid(slash + 1);
  if (const qsizetype dot = t.indexOf(u'.'); dot >= 0) t = t.left(dot);
  return t.toString().toUpper();
}

// Takes the array by reference so that N is deduced and the loop needs no separate count.
template <std::size_t N>
QString lookUp(const Name (&names)[N], QStringView table, QStringView name) {
  const QString key = tableKey(table);
  // A linear scan in which the first row wins if its table equals the key exactly and its name
  // matches the trimmed name without regard to case.
  for (const Name& n : names)
    if (key == QLatin1String(n.table) && name.trimmed().compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0)
      return QString::fromUtf8(n.caption);
  // An empty result means there is no caption, which also covers tables absent from both arrays.
  return {};
}

}  // namespace

// For example, ("inventar", " arch_nr ") gives "Nummer".
QString fieldCaption(QStringView table, QStringView field) { return lookUp(kFields, table, field); }

// Order tags use the same lookup; ("Etat2.dbf", "hhst") gives "Haushaltsstelle".
QString orderCaption(QStringView table, QStringView tag) { return lookUp(kOrders, table, tag); }

}  // namespace vz
