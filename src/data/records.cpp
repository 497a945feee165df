/*
 * Moves whole records between a table server's current record and the plain record structs. Each
 * read() fetches every field by its stored name through fieldGet, turning text fields with
 * toString and numeric ones with toNumber. Each values() looks up the position of every name on
 * the server it is given and pairs it with the struct's value, so it must be given a server of the
 * record's own table. A field the open file lacks gets position 0 from fieldPos, the same value
 * DbTableClass's constructor treats as an unbound field.
 */
#include "data/records.h"

#include "platform/db/dbserver.h"

namespace vz {

namespace {

// The field's value as text, whatever type it holds in the file.
QString recordText(const db::DbServer& s, QStringView field) { return s.fieldGet(field).toString(); }
// The field's value as a number, for the amount, count and length fields.
double recordNumber(const db::DbServer& s, QStringView field) { return s.fieldGet(field).toNumber(); }

}  // namespace

// Copies each view into an owned QString, keeping the given order; an empty list gives an empty
// result.
QStringList fieldNames(std::initializer_list<QStringView> names) {
  QStringList out;
  for (QStringView n : names) out << n.toString();
  return out;
}

// rBetr is read as stored, not worked out from vBetr and bBetr, so a record whose fields disagree
// keeps its stored remainder.
KontoRecord KontoRecord::read(const db::DbServer& s) {
  return {.konto = recordText(s, KONTO),
          .vBetr = recordNumber(s, V_BETR),
          .bBetr = recordNumber(s, B_BETR),
          .rBetr = recordNumber(s, R_BETR),
          .lBuch = recordText(s, L_BUCH)};
}

// One pair per field, in the struct's order; the positions come from the server passed in, not
// from the server the record was read from.
FieldValues KontoRecord::values(const db::DbServer& s) const {
  return {{s.fieldPos(KONTO), konto},
          {s.fieldPos(V_BETR), vBetr},
          {s.fieldPos(B_BETR), bBetr},
          {s.fieldPos(R_BETR), rBetr},
          {s.fieldPos(L_BUCH), lBuch}};
}

BuchungRecord BuchungRecord::read(const db::DbServer& s) {
  return {.konto = recordText(s, KONTO),
          .empf = recordText(s, EMPF),
          .leistung = recordText(s, LEISTUNG),
          .betrag = recordNumber(s, BETRAG),
          .bDatum = recordText(s, B_DATUM),
          .iDatum = recordText(s, I_DATUM),
          .rDatum = recordText(s, R_DATUM),
          .rechnNr = recordText(s, RECHN_NR),
          .kaeufer = recordText(s, KAEUFER)};
}

// All nine fields are written back, including iDatum, which this function does not derive from
// bDatum.
FieldValues BuchungRecord::values(const db::DbServer& s) const {
  return {{s.fieldPos(KONTO), konto},    {s.fieldPos(EMPF), empf},        {s.fieldPos(LEISTUNG), leistung},
          {s.fieldPos(BETRAG), betrag},  {s.fieldPos(B_DATUM), bDatum},   {s.fieldPos(I_DATUM), iDatum},
          {s.fieldPos(R_DATUM), rDatum}, {s.fieldPos(RECHN_NR), rechnNr}, {s.fieldPos(KAEUFER), kaeufer}};
}

LieferantRecord LieferantRecord::read(const db::DbServer& s) {
  return {.kuerzel = recordText(s, KUERZEL),
          .lieferer = recordText(s, LIEFERER),
          .ort = recordText(s, ORT),
          .telefon = recordText(s, TELEFON),
          .fax = recordText(s, FAX),
          .zeichen = recordNumber(s, ZEICHEN),
          .plz = recordText(s, PLZ),
          .strasse = recordText(s, STRASSE),
          .kundenNr = recordText(s, KUNDEN_NR)};
}

FieldValues LieferantRecord::values(const db::DbServer& s) const {
  return {{s.fieldPos(KUERZEL), kuerzel}, {s.fieldPos(LIEFERER), lieferer}, {s.fieldPos(ORT), ort},
          {s.fieldPos(TELEFON), telefon}, {s.fieldPos(FAX), fax},           {s.fieldPos(ZEICHEN), zeichen},
          {s.fieldPos(PLZ), plz},         {s.fieldPos(STRASSE), strasse},   {s.fieldPos(KUNDEN_NR), kundenNr}};
}

// The dialog order differs from the field order: strasse and plz come before ort, and zeichen is
// left out because it is no text.
QStringList LieferantRecord::dialogTexts() const {
  return {kuerzel, lieferer, strasse, plz, ort, telefon, fax, kundenNr};
}

// Fills fields in dialog order only as far as texts reach: {"AB", "Name"} sets kuerzel and
// lieferer and leaves the other six as they were; texts beyond eight are ignored, and zeichen is
// never touched.
void LieferantRecord::setDialogTexts(const QStringList& texts) {
  QString* const fields[] = {&kuerzel, &lieferer, &strasse, &plz, &ort, &telefon, &fax, &kundenNr};
  for (int i = 0; i < 8 && i < texts.size(); ++i) *fields[i] = texts[i];
}

StandardRecord StandardRecord::read(const db::DbServer& s) {
  return {.konto = recordText(s, KONTO),
          .empf = recordText(s, EMPF),
          .leistung = recordText(s, LEISTUNG),
          .betrag = recordNumber(s, BETRAG),
          .kaeufer = recordText(s, KAEUFER)};
}

FieldValues StandardRecord::values(const db::DbServer& s) const {
  return {{s.fieldPos(KONTO), konto},
          {s.fieldPos(EMPF), empf},
          {s.fieldPos(LEISTUNG), leistung},
          {s.fieldPos(BETRAG), betrag},
          {s.fieldPos(KAEUFER), kaeufer}};
}

// The DM and euro amounts are read as separate fields; nothing here converts one into the other.
InventarRecord InventarRecord::read(const db::DbServer& s) {
  return {.fach = recordText(s, FACH),
          .archNr = recordText(s, ARCH_NR),
          .lpBer = recordText(s, LP_BER),
          .titel = recordText(s, TITEL),
          .autor = recordText(s, AUTOR),
          .klSt = recordText(s, KL_ST),
          .art = recordText(s, ART),
          .ort = recordText(s, ORT),
          .wann = recordText(s, WANN),
          .wo = recordText(s, WO),
          .preis = recordNumber(s, PREIS),
          .wert = recordNumber(s, WERT),
          .menge = recordNumber(s, MENGE),
          .raus = recordText(s, RAUS),
          .preisEu = recordNumber(s, PREIS_EU),
          .wertEu = recordNumber(s, WERT_EU)};
}

FieldValues InventarRecord::values(const db::DbServer& s) const {
  return {{s.fieldPos(FACH), fach},     {s.fieldPos(ARCH_NR), archNr}, {s.fieldPos(LP_BER), lpBer},
          {s.fieldPos(TITEL), titel},   {s.fieldPos(AUTOR), autor},    {s.fieldPos(KL_ST), klSt},
          {s.fieldPos(ART), art},       {s.fieldPos(ORT), ort},        {s.fieldPos(WANN), wann},
          {s.fieldPos(WO), wo},         {s.fieldPos(PREIS), preis},    {s.fieldPos(WERT), wert},
          {s.fieldPos(MENGE), menge},   {s.fieldPos(RAUS), raus},      {s.fieldPos(PREIS_EU), preisEu},
          {s.fieldPos(WERT_EU), wertEu}};
}

// lastNum is kept as text while nrLaenge is read as a number.
FachRecord FachRecord::read(const db::DbServer& s) {
  return {.fach = recordText(s, FACH),
          .bezeichn = recordText(s, BEZEICHN),
          .lastNum = recordText(s, LAST_NUM),
          .nrLaenge = recordNumber(s, NR_LAENGE)};
}

FieldValues FachRecord::values(const db::DbServer& s) const {
  return {{s.fieldPos(FACH), fach},
          {s.fieldPos(BEZEICHN), bezeichn},
          {s.fieldPos(LAST_NUM), lastNum},
          {s.fieldPos(NR_LAENGE), nrLaenge}};
}

}  // namespace vz
