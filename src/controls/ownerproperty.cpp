/*
 * Looks up a Q_PROPERTY of an owner object by name, ignoring case, and reads or writes it; a null
 * owner or an unknown name gives no value or false.
 */
#include "controls/ownerproperty.h"

#include <QMetaProperty>

namespace vz {

namespace {
int propertyIndex(const QMetaObject* meta, QStringView name) {
  // Searching from the end finds a subclass's property before a base class's one of the same name.
  for (int i = meta->propertyCount() - 1; i >= 0; --i)
    if (name.compare(QLatin1StringView(meta->property(i).name()), Qt::CaseInsensitive) == 0) return i;
  return -1;
}
}  // namespace

std::optional<QVariant> ownerProperty(const QObject* owner, QStringView name) {
  if (!owner) return std::nullopt;
  const int i = propertyIndex(owner->metaObject(), name);
  if (i < 0) return std::nullopt;
  return owner->metaObject()->property(i).read(owner);
}

bool setOwnerProperty(QObject* owner, QStringView name, const QVariant& value) {
  if (!owner) return false;
  const int i = propertyIndex(owner->metaObject(), name);
  return i >= 0 && owner->metaObject()->property(i).write(owner, value);
}

}  // namespace vz
