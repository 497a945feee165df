#pragma once

#include <QObject>
#include <QStringView>
#include <QVariant>
#include <optional>

namespace vz {

// Properties of a control's owner window by name, in any case (Q_PROPERTY): what the fields ask of
// their owner (READONLY, VALID, CURRENTCONTROL). An owner without the property answers nothing.
std::optional<QVariant> ownerProperty(const QObject* owner, QStringView name);
bool setOwnerProperty(QObject* owner, QStringView name, const QVariant& value);

}  // namespace vz
