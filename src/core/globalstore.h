#pragma once

#include <QStringList>

#include "platform/base/value.h"

namespace vz {

// The program-wide store of named values (paths, program constants, a few run-time values and
// the shared drawing objects). Keys are symbols, so they match without regard to case. The store
// lives for one run; it is used from the GUI thread only and has no lock.
//
// Objects (fonts, brushes, help displays …) are kept as ObjectRef: the store holds one reference
// and lets go of it when the entry is killed or the store released, so an object nobody else
// holds is destroyed then.

// The value under the key; nil when the key is absent.
Value getGlobal(const Symbol& key);
// Stores the value; returns the previous value, or the new value when the key was appended.
Value setGlobal(const Symbol& key, Value value);
// Exactly as setGlobal.
Value addGlobal(const Symbol& key, Value value);
// Releases the store: every value is dropped; the next use starts an empty store.
void axitGlobal();

// The engine behind the four: action GET, ADD, SET, KILL (removes the entry and returns the
// removed value) or AXIT. Any other action only reads.
Value funGlobal(const Symbol& key, Value value, const Symbol& action);

// Names of the keys in the order they were first added (for diagnostics and tests).
QStringList globalKeys();

// The store value of a key given as text.
Value globalValue(const char* key);

// The text of a store value: a string as it is, nil as an empty text, anything else as shown.
QString globalText(const char* key);

// The data directory from the store (CDATPFAD), ending with "/"; empty when none is set.
QString dataDirectory();

}  // namespace vz
