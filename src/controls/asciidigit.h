#pragma once

#include <QChar>

namespace vz {

// '0' to '9' only: the entry fields take no other digits.
inline bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

}  // namespace vz
