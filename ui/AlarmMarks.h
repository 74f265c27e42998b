#pragma once

#include "LineTexts.h"

#include <QColor>
#include <QString>

// How the window's tables mark an alarm of a reading: a colour and a word, so that an alarm
// does not hang on colour alone. Both are empty for a reading below its thresholds.
QString AlarmWord(TLineAlarm Alarm);
QColor AlarmColour(TLineAlarm Alarm);
