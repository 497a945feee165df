#pragma once

#include <QString>

#include "platform/base/uiservice.h"

namespace vz {

// The four standard message boxes, shown modal without owner through the UI service. A null
// caption (not given) takes the English default; a given caption, even an empty one, is used.

// Exclamation, OK; default caption "Attention".
MsgAnswer utlMessageAlert(const QString& text = QString(), const QString& caption = QString());
// Information, OK; default caption "Information".
MsgAnswer utlMessageInfo(const QString& text = QString(), const QString& caption = QString());
// Stop, OK; default caption "Stop !".
MsgAnswer utlMessageStop(const QString& text = QString(), const QString& caption = QString());
// Question, Yes and No; default caption "Choose". defaultButton 1 pre-selects Yes, 2 No.
// True when the user chose Yes.
bool utlMessageYesNo(const QString& text = QString(), const QString& caption = QString(), int defaultButton = 1);

}  // namespace vz
