/*
 * Maps an alarm level to the word and background colour the tables show: a reddish colour for
 * threshold 2 and a yellowish one for threshold 1, while None gives an empty string and an invalid
 * QColor.
 */
#include "AlarmMarks.h"

#include <QCoreApplication>

QString AlarmWord(TLineAlarm Alarm) {
    switch (Alarm) {
    case TLineAlarm::Threshold2:
        return QCoreApplication::translate("AlarmMarks", "ПОРОГ 2");
    case TLineAlarm::Threshold1:
        return QCoreApplication::translate("AlarmMarks", "ПОРОГ 1");
    case TLineAlarm::None:
        break;
    }
    return {};
}

QColor AlarmColour(TLineAlarm Alarm) {
    switch (Alarm) {
    case TLineAlarm::Threshold2:
        return {255, 140, 140};
    case TLineAlarm::Threshold1:
        return {255, 225, 120};
    case TLineAlarm::None:
        break;
    }
    return {};
}
