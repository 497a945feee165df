#pragma once

#include <QString>
#include <sys/types.h>

class QWidget;

// The interface of the update plug-in "InetUpdate.so": the library exports
//   extern "C" VzUpdatePlugin* LoadPlugin(void* application);
// and the program then sets the plug-in's values by name ("CUPDATEPATH", "CPRGPFAD", "CURL",
// "CVERSION"; UTF-8) and runs it. The program never frees what LoadPlugin returned.
extern "C" {
struct VzUpdatePlugin {
  void* object;
  void (*setValue)(void* object, const char* name, const char* value);
  void (*run)(void* object);
};
using VzLoadPlugin = VzUpdatePlugin* (*)(void* application);
}

namespace vz {

// The plug-in's file name in the program directory.
inline constexpr const char* kUpdatePluginName = "InetUpdate.so";

// Why a plug-in file may not be loaded: empty when it may. Only a plain file (no link) that
// belongs to `trustedOwner` (the administrator, root) and that no one else may change, in a
// directory of that owner that no one else may change, is loaded. `fd` receives the file opened
// for loading (-1 on refusal; the caller closes it).
QString updatePluginRefusal(const QString& path, uid_t trustedOwner, int* fd);

// The plug-in command: prepares the update directory, checks the plug-in in the program directory
// (CPRGPFAD), loads it and hands it the update directory, the program directory, the update base
// address and the version. Every refusal and failure is told in a box; nothing else is run.
void inetUpdateAlt(QWidget* owner, uid_t trustedOwner = 0);

}  // namespace vz
