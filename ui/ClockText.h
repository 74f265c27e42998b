#pragma once

#include <QDateTime>
#include <QString>

// When a reading was received, as the window shows it: the time alone today, with its date
// before.
QString ClockText(const QDateTime& When);
