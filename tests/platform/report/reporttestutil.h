#pragma once

#include <QString>
#include <QStringList>

namespace vz::report::test {

// Writes the bookings table BUCH.DBF (KONTO, EMPF, BETRAG, DATUM) with `count` records and the
// orders KONTO (account, then date) and EMPF, and the accounts table KONTEN.DBF (KONTO, BEZ) with
// the order KONTO, into dir. Record i (from 1): account 4711, 4712 or 4713 by i % 3, payee
// "Firma NN" (NN = i % 10), amount i × 1.5, date 01.01.2014 + i days.
void writeBookings(const QString& dir, int count);
QString bookingAccount(int i);
double bookingAmount(int i);

// The text of a PDF file through pdftotext -layout, runs of blanks made one; pages split at
// form feeds.
QStringList pdfPages(const QString& pdf);
// The lines of a page with their blanks collapsed.
QStringList pageLines(const QString& page);

}  // namespace vz::report::test
