#include "data/records.h"

#include "platform/db/dbserver.h"

namespace vz {

namespace {

QString text(const db::DbServer& s, QStringView field) { return s.fieldGet(field).toString(); }
double number(const db::DbServer& s, QStringView field) { return s.fieldGet(field).toNumber(); }

}  // namespace

QStringList fieldNames(std::initializer_list<QStringView> names) {
  QStringList out;
  for (QStringView n : names) out << n.toString();
  return out;
}

KontoRecord KontoRecord::read(const db::DbServer& s) {
  return {.konto = text(s, KONTO),
          .vBetr = number(s, V_BETR),
          .bBetr = number(s, B_BETR),
          .rBetr = number(s, R_BETR),
          .lBuch = text(s, L_BUCH)};
}

FieldValues KontoRecord::values(const db::DbServer& s) const {
  return {{s.fieldPos(KONTO), konto},
          {s.fieldPos(V_BETR), vBetr},
          {s.fieldPos(B_BETR), bBetr},
          {s.fieldPos(R_BETR), rBetr},
          {s.fieldPos(L_BUCH), lBuch}};
}

BuchungRecord BuchungRecord::read(const db::DbServer& s) {
  return {.konto = text(s, KONTO),
          .empf = text(s, EMPF),
          .leistung = text(s, LEISTUNG),
          .betrag = number(s, BETRAG),
          .bDatum = text(s, B_DATUM),
          .iDatum = text(s, I_DATUM),
          .rDatum = text(s, R_DATUM),
          .rechnNr = text(s, RECHN_NR),
          .kaeufer = text(s, KAEUFER)};
}

FieldValues BuchungRecord::values(const db::DbServer& s) const {
  return {{s.fieldPos(KONTO), konto},    {s.fieldPos(EMPF), empf},        {s.fieldPos(LEISTUNG), leistung},
          {s.fieldPos(BETRAG), betrag},  {s.fieldPos(B_DATUM), bDatum},   {s.fieldPos(I_DATUM), iDatum},
          {s.fieldPos(R_DATUM), rDatum}, {s.fieldPos(RECHN_NR), rechnNr}, {s.fieldPos(KAEUFER), kaeufer}};
}

LieferantRecord LieferantRecord::read(const db::DbServer& s) {
  return {.kuerzel = text(s, KUERZEL),
          .lieferer = text(s, LIEFERER),
          .ort = text(s, ORT),
          .telefon = text(s, TELEFON),
          .fax = text(s, FAX),
          .zeichen = number(s, ZEICHEN),
          .plz = text(s, PLZ),
          .strasse = text(s, STRASSE),
          .kundenNr = text(s, KUNDEN_NR)};
}

FieldValues LieferantRecord::values(const db::DbServer& s) const {
  return {{s.fieldPos(KUERZEL), kuerzel}, {s.fieldPos(LIEFERER), lieferer}, {s.fieldPos(ORT), ort},
          {s.fieldPos(TELEFON), telefon}, {s.fieldPos(FAX), fax},           {s.fieldPos(ZEICHEN), zeichen},
          {s.fieldPos(PLZ), plz},         {s.fieldPos(STRASSE), strasse},   {s.fieldPos(KUNDEN_NR), kundenNr}};
}

QStringList LieferantRecord::dialogTexts() const {
  return {kuerzel, lieferer, strasse, plz, ort, telefon, fax, kundenNr};
}

void LieferantRecord::setDialogTexts(const QStringList& texts) {
  QString* const fields[] = {&kuerzel, &lieferer, &strasse, &plz, &ort, &telefon, &fax, &kundenNr};
  for (int i = 0; i < 8 && i < texts.size(); ++i) *fields[i] = texts[i];
}

StandardRecord StandardRecord::read(const db::DbServer& s) {
  return {.konto = text(s, KONTO),
          .empf = text(s, EMPF),
          .leistung = text(s, LEISTUNG),
          .betrag = number(s, BETRAG),
          .kaeufer = text(s, KAEUFER)};
}

FieldValues StandardRecord::values(const db::DbServer& s) const {
  return {{s.fieldPos(KONTO), konto},
          {s.fieldPos(EMPF), empf},
          {s.fieldPos(LEISTUNG), leistung},
          {s.fieldPos(BETRAG), betrag},
          {s.fieldPos(KAEUFER), kaeufer}};
}

InventarRecord InventarRecord::read(const db::DbServer& s) {
  return {.fach = text(s, FACH),
          .archNr = text(s, ARCH_NR),
          .lpBer = text(s, LP_BER),
          .titel = text(s, TITEL),
          .autor = text(s, AUTOR),
          .klSt = text(s, KL_ST),
          .art = text(s, ART),
          .ort = text(s, ORT),
          .wann = text(s, WANN),
          .wo = text(s, WO),
          .preis = number(s, PREIS),
          .wert = number(s, WERT),
          .menge = number(s, MENGE),
          .raus = text(s, RAUS),
          .preisEu = number(s, PREIS_EU),
          .wertEu = number(s, WERT_EU)};
}

FieldValues InventarRecord::values(const db::DbServer& s) const {
  return {{s.fieldPos(FACH), fach},     {s.fieldPos(ARCH_NR), archNr}, {s.fieldPos(LP_BER), lpBer},
          {s.fieldPos(TITEL), titel},   {s.fieldPos(AUTOR), autor},    {s.fieldPos(KL_ST), klSt},
          {s.fieldPos(ART), art},       {s.fieldPos(ORT), ort},        {s.fieldPos(WANN), wann},
          {s.fieldPos(WO), wo},         {s.fieldPos(PREIS), preis},    {s.fieldPos(WERT), wert},
          {s.fieldPos(MENGE), menge},   {s.fieldPos(RAUS), raus},      {s.fieldPos(PREIS_EU), preisEu},
          {s.fieldPos(WERT_EU), wertEu}};
}

FachRecord FachRecord::read(const db::DbServer& s) {
  return {.fach = text(s, FACH),
          .bezeichn = text(s, BEZEICHN),
          .lastNum = text(s, LAST_NUM),
          .nrLaenge = number(s, NR_LAENGE)};
}

FieldValues FachRecord::values(const db::DbServer& s) const {
  return {{s.fieldPos(FACH), fach},
          {s.fieldPos(BEZEICHN), bezeichn},
          {s.fieldPos(LAST_NUM), lastNum},
          {s.fieldPos(NR_LAENGE), nrLaenge}};
}

}  // namespace vz
