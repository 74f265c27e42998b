#pragma once

#include <QString>

#include <functional>
#include <vector>

class QSqlQuery;

// A step of the database's schema from version N (its index) to N + 1, run inside the
// transaction that opens the file; Folder is the database's. A released step never changes:
// a change is a new step.
using TMigration = std::function<bool(QSqlQuery& Query, const QString& Folder)>;

// Every step in order; their count is the current version (PRAGMA user_version).
const std::vector<TMigration>& Migrations();
