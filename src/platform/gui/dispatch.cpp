/*
 * Finds and calls methods by case-insensitive name through Qt's meta-object system, and keeps a
 * table of window factories by lower-cased name. findMethod caches each lookup per meta-object,
 * lower-cased name and argument count; misses are cached too, as -1. invokeByName uses findMethod,
 * converts the QVariant arguments to the parameter types and calls the method directly.
 */
#include "platform/gui/dispatch.h"

#include <QHash>
#include <QMetaMethod>
#include <QMetaType>
#include <array>

namespace vz::gui {

namespace {
// The meta-object pointer stands for the class, so a base class and a derived class keep separate
// entries.
struct Key {
  const QMetaObject* meta;
  QString name;
  int argc;
  bool operator==(const Key&) const = default;
};
size_t qHash(const Key& k, size_t seed = 0) { return qHashMulti(seed, k.meta, k.name, k.argc); }

QHash<Key, int>& methodCache() {
  static QHash<Key, int> cache;
  return cache;
}

QHash<QString, WindowFactory>& windowClasses() {
  static QHash<QString, WindowFactory> classes;
  return classes;
}
}  // namespace

int findMethod(const QMetaObject* meta, QStringView name, int argc) {
  if (!meta || name.isEmpty()) return -1;
  const Key key{meta, name.toString().toLower(), argc};
  auto it = methodCache().constFind(key);
  if (it != methodCache().constEnd()) return *it;
  int found = -1;
  // From the most derived class down, so that a subclass's method is found first.
  for (int i = meta->methodCount() - 1; i >= 0; --i) {
    const QMetaMethod m = meta->method(i);
    // Signals are never commands, and the parameter count must equal argc exactly.
    if (m.methodType() == QMetaMethod::Signal || m.parameterCount() != argc) continue;
    // Only the program's own methods are commands: a button named "UPDATE" must not reach Qt's
    // slot of that name.
    if (m.enclosingMetaObject()->className()[0] == 'Q') continue;
    if (QLatin1StringView(m.name()).compare(key.name, Qt::CaseInsensitive) == 0) {
      found = i;
      break;
    }
  }
  methodCache().insert(key, found);
  return found;
}

bool invokeByName(QObject* target, QStringView name, const QVariantList& args) {
  // QMetaMethod::invoke takes at most ten arguments, so longer lists are refused.
  if (!target || args.size() > 10) return false;
  const int index = findMethod(target->metaObject(), name, int(args.size()));
  if (index < 0) return false;
  const QMetaMethod method = target->metaObject()->method(index);
  // The arguments are copied so converting them leaves the caller's list alone; the copies live
  // until invoke, because QGenericArgument only points at their data.
  QVariantList converted = args;
  std::array<QGenericArgument, 10> a{};
  for (int i = 0; i < converted.size(); ++i) {
    const QMetaType want = method.parameterMetaType(i);
    // For example, a QString "5" for an int parameter becomes 5; an argument that cannot convert
    // stops before anything is called.
    if (converted[i].metaType() != want && !converted[i].convert(want)) return false;
    a[size_t(i)] = QGenericArgument(want.name(), converted[i].constData());
  }
  return method.invoke(target, Qt::DirectConnection, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9]);
}

void WindowClasses::add(const QString& name, WindowFactory factory) {
  // Adding under a name that already exists replaces the earlier factory.
  windowClasses().insert(name.toLower(), std::move(factory));
}

void WindowClasses::remove(const QString& name) { windowClasses().remove(name.toLower()); }

bool WindowClasses::contains(QStringView name) { return windowClasses().contains(name.toString().toLower()); }

QWidget* WindowClasses::create(QStringView name, QWidget* owner) {
  auto it = windowClasses().constFind(name.toString().toLower());
  return it == windowClasses().constEnd() ? nullptr : (*it)(owner);
}

}  // namespace vz::gui
