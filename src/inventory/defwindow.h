#pragma once

#include <functional>

#include <QString>

class QWidget;

namespace vz::db {
class DbServer;
}
namespace vz::grid {
class DataBrowser;
}

namespace vz::inventory {

struct DefResult;

// The pieces the definitions windows (subjects, rooms, kinds) share.

// Read-only rows with a record selector, bold captions and cyan bands.
void styleDefinitionGrid(grid::DataBrowser& browser);

// Escape runs `close`, F1 runs `help`, anywhere in the window.
void addDefinitionKeys(QWidget* window, std::function<void()> close, std::function<void()> help);

// After a rename: every open inventory window shows its items anew (the rename may have changed
// them all), then the user is told how it went.
void finishRename(const DefResult& result);

// Deletes the current record after the user confirmed `question`; says so when the record is locked.
void deleteDefinition(db::DbServer& server, const QString& question);

}  // namespace vz::inventory
