#pragma once

#include <QStringList>
#include <QStringView>

namespace vz {

// Compares texts as a German reader orders them (DIN 5007, the dictionary order): ä, ö, ü sort
// as a, o, u, ß as ss, accents and case count only between texts otherwise equal. It does not
// depend on the process locale. Negative, zero or positive like QString::compare.
int germanCompare(QStringView a, QStringView b);

// Sorts a list for a reader; stable for texts that compare equal.
void germanSort(QStringList& list);

}  // namespace vz
