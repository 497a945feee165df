#pragma once

#include <QObject>
#include <QString>
#include <QStringView>
#include <QVariantList>
#include <QWidget>
#include <functional>

namespace vz::gui {

// Dispatch by name, the one mechanism of the program: a push button calls the method of its window
// that bears the button's name ("PSHOK" → pshOk), a menu command the shell's method of the
// command's name ("ETAT" → etat). Methods are found through Qt's meta-object system in any case;
// declare them `Q_INVOKABLE` (or as slots) in a class with `Q_OBJECT`. A derived class's method
// wins over a base class's method of the same name. Methods of Qt's own classes (close, update …)
// are never found.

// Index of the method `name` (any case) of `meta` taking `argc` arguments, or -1.
int findMethod(const QMetaObject* meta, QStringView name, int argc = 0);
inline bool hasMethod(const QObject* target, QStringView name, int argc = 0) {
  return target && findMethod(target->metaObject(), name, argc) >= 0;
}
// Calls the method; false when `target` has no such method or the arguments do not convert.
bool invokeByName(QObject* target, QStringView name, const QVariantList& args = {});

// Window classes that can be created by name: a menu command for which the shell has no method,
// and a tab control's pages by their tab name. The factory gets the owner window.
using WindowFactory = std::function<QWidget*(QWidget* owner)>;

class WindowClasses {
 public:
  static void add(const QString& name, WindowFactory factory);
  template <class T>
  static void add(const QString& name) {
    add(name, [](QWidget* owner) -> QWidget* { return new T(owner); });
  }
  static void remove(const QString& name);
  static bool contains(QStringView name);
  // nullptr when no class bears the name.
  static QWidget* create(QStringView name, QWidget* owner);
};

}  // namespace vz::gui
