#pragma once

#include <QDateTime>
#include <QString>

// The moment a "since" option names: a day YYYY-MM-DD from local midnight, or a local moment
// YYYY-MM-DDTHH:MM:SS; invalid for anything else.
QDateTime SinceDate(const QString& Text);
