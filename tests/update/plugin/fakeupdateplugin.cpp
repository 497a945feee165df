// A stand-in update plug-in for the tests: it keeps the values it is given and, when run, writes
// them into "plugin.txt" of the update directory it was given.
#include <fstream>
#include <map>
#include <string>

#include "update/updateplugin.h"

namespace {

std::map<std::string, std::string>& values() {
  static std::map<std::string, std::string> v;
  return v;
}

void setValue(void*, const char* name, const char* value) { values()[name] = value; }

void run(void*) {
  std::ofstream out(values()["CUPDATEPATH"] + "plugin.txt");
  for (const auto& [k, v] : values()) out << k << '=' << v << '\n';
}

VzUpdatePlugin plugin{nullptr, setValue, run};

}  // namespace

extern "C" __attribute__((visibility("default"))) VzUpdatePlugin* LoadPlugin(void*) { return &plugin; }
