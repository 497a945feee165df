#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <utility>

#include "data/dbetat1.h"
#include "data/dbetat2.h"
#include "data/dbetat3.h"
#include "data/dbinv_art.h"
#include "data/dbinv_fach.h"
#include "data/dbinv_raum.h"
#include "data/dbinventar.h"
#include "data/dbstandard.h"
#include "platform/base/value.h"

namespace vz {

namespace db {
class DbServer;
}

// The records the windows read and write, one type per table. Each names its table's fields
// (generated from the table class's field list, so a name is written once) and reads and writes
// a whole record through one function each: read() takes the current record of a server, values()
// gives every field as (position, value) for DbServer::putFields and DbServer::appendRecord.
using FieldValues = QList<std::pair<int, Value>>;

#define VZ_RECORD_FIELD_NAME(Cls, Prop, Stored, Type, Len, Dec, Caption, Help) \
  static constexpr QStringView Prop = u"" #Stored;

// An account of "Etat1.dbf".
struct KontoRecord {
  VZ_DBETAT1_FIELDS(VZ_RECORD_FIELD_NAME)
  QString konto{};
  double vBetr = 0;  // allotted
  double bBetr = 0;  // spent: the sum of the account's bookings
  double rBetr = 0;  // left: vBetr - bBetr
  QString lBuch{};   // day of the last booking, "DD.MM.YYYY"

  static KontoRecord read(const db::DbServer& s);
  FieldValues values(const db::DbServer& s) const;
};

// A booking of "Etat2.dbf".
struct BuchungRecord {
  VZ_DBETAT2_FIELDS(VZ_RECORD_FIELD_NAME)
  QString konto{};
  QString empf{};      // payee
  QString leistung{};  // service
  double betrag = 0;
  QString bDatum{};   // booking date "DD.MM.YYYY"
  QString iDatum{};   // the booking date as YYYYMMDD, for sorting
  QString rDatum{};   // invoice date
  QString rechnNr{};  // invoice number
  QString kaeufer{};  // buyer

  // The tags of the orders of "Etat2.cdx" that the windows choose.
  struct Order {
    static constexpr QStringView DATUM = u"DATUM";
    static constexpr QStringView RDATUM = u"RDATUM";
    static constexpr QStringView BETRAG = u"BETRAG";
    static constexpr QStringView LEISTUNG = u"LEISTUNG";
    static constexpr QStringView EMPF = u"EMPF";
    static constexpr QStringView HHST = u"HHST";
    static constexpr QStringView KONTOBEZ = u"KONTOBEZ";
  };

  static BuchungRecord read(const db::DbServer& s);
  FieldValues values(const db::DbServer& s) const;
};

// A supplier of "Etat3.dbf".
struct LieferantRecord {
  VZ_DBETAT3_FIELDS(VZ_RECORD_FIELD_NAME)
  QString kuerzel{}, lieferer{}, ort{}, telefon{}, fax{};
  double zeichen = 0;
  QString plz{}, strasse{}, kundenNr{};

  static LieferantRecord read(const db::DbServer& s);
  FieldValues values(const db::DbServer& s) const;
  // The eight texts the supplier dialogs show, in their order (short name, name, street,
  // postcode, town, phone, fax, customer number), and back.
  QStringList dialogTexts() const;
  void setDialogTexts(const QStringList& texts);
};

// A standard booking of "STANDARD.DBF": a booking to be, kept for an account.
struct StandardRecord {
  VZ_DBSTANDARD_FIELDS(VZ_RECORD_FIELD_NAME)
  QString konto{}, empf{}, leistung{};
  double betrag = 0;
  QString kaeufer{};

  static StandardRecord read(const db::DbServer& s);
  FieldValues values(const db::DbServer& s) const;
};

// An item of "Inventar.dbf".
struct InventarRecord {
  VZ_DBINVENTAR_FIELDS(VZ_RECORD_FIELD_NAME)
  QString fach{}, archNr{}, lpBer{}, titel{}, autor{}, klSt{}, art{}, ort{}, wann{}, wo{};
  double preis = 0;  // unit price in DM
  double wert = 0;   // value in DM
  double menge = 0;
  QString raus{};  // retired on "DD.MM.YYYY"
  double preisEu = 0;
  double wertEu = 0;

  static InventarRecord read(const db::DbServer& s);
  FieldValues values(const db::DbServer& s) const;
};

// A subject of "Inv_Fach.dbf", the definition that carries the archive numbering.
struct FachRecord {
  VZ_DBINV_FACH_FIELDS(VZ_RECORD_FIELD_NAME)
  QString fach{}, bezeichn{}, lastNum{};
  double nrLaenge = 0;

  static FachRecord read(const db::DbServer& s);
  FieldValues values(const db::DbServer& s) const;
};

// A room of "Inv_Raum.dbf" and a kind of "Inv_Art.dbf": definitions of one name each.
struct RaumRecord {
  VZ_DBINV_RAUM_FIELDS(VZ_RECORD_FIELD_NAME)
};
struct ArtRecord {
  VZ_DBINV_ART_FIELDS(VZ_RECORD_FIELD_NAME)
};

#undef VZ_RECORD_FIELD_NAME

// The names as a list, for the grids' columns.
QStringList fieldNames(std::initializer_list<QStringView> names);

}  // namespace vz
