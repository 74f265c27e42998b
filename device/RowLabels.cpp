/*
 * Defines each kind's row labels, in their source language, and derives the shown label and the
 * threshold words from them; an empty label marks a row the kind lacks and makes both lookups give
 * nothing.
 */
#include "RowLabels.h"

#include <QCoreApplication>

namespace {

// Each label is also the message its translation is found by.
constexpr QStringView kSerial = u"" QT_TRANSLATE_NOOP("RowLabels", "Сер. номер");
constexpr QStringView kGas = u"" QT_TRANSLATE_NOOP("RowLabels", "Газ, %об.");
constexpr QStringView kTemp = u"" QT_TRANSLATE_NOOP("RowLabels", "t, С");
constexpr QStringView kStatus = u"" QT_TRANSLATE_NOOP("RowLabels", "Статус");
constexpr QStringView kRange = u"" QT_TRANSLATE_NOOP("RowLabels", "Диапазон, %об");
constexpr QStringView kLimit1 = u"" QT_TRANSLATE_NOOP("RowLabels", "Порог №1, %об");
constexpr QStringView kLimit2 = u"" QT_TRANSLATE_NOOP("RowLabels", "Порог №2, %об");
constexpr QStringView kMagnet = u"" QT_TRANSLATE_NOOP("RowLabels", "Газ магн. град-ки, %об");
constexpr QStringView kCurrent = u"" QT_TRANSLATE_NOOP("RowLabels", "Ток, мА");
constexpr QStringView kWorkTime = u"" QT_TRANSLATE_NOOP("RowLabels", "Время работы, с");
constexpr QStringView kVersion = u"" QT_TRANSLATE_NOOP("RowLabels", "Версия ПО");
constexpr QStringView kInterval = u"" QT_TRANSLATE_NOOP("RowLabels", "Интервал опросов, с");
constexpr QStringView kDate = u"" QT_TRANSLATE_NOOP("RowLabels", "Дата");
constexpr QStringView kTime = u"" QT_TRANSLATE_NOOP("RowLabels", "Время");
// The empty label every lookup tests with isEmpty to tell a row the kind does not have.
constexpr QStringView kNone = u"";

} // namespace

// Indexed by kind, then row; each kind's unused rows are padded with kNone up to kRowCount, and a
// label may sit at different rows in different kinds, such as kVersion at row 4 for kind 4.
const std::array<std::array<QStringView, kRowCount>, kDevKindCount> RowLabels = {{
    {kSerial, kGas, kTemp, kStatus, kRange, kNone, kNone, kNone, kNone, kNone, kNone},
    {kSerial, kGas, kTemp, kStatus, kRange, kLimit1, kLimit2, kMagnet, kNone, kNone, kNone},
    {kSerial, kGas, kTemp, kStatus, kRange, kLimit1, kLimit2, kMagnet, kCurrent, kWorkTime, kNone},
    {kSerial, kGas, kTemp, kStatus, kRange, kLimit1, kLimit2, kMagnet, kCurrent, kWorkTime,
     kVersion},
    {kSerial, kGas, kTemp, kStatus, kVersion, kLimit1, kNone, kNone, kNone, kNone, kNone},
    {kSerial, kGas, kTemp, kStatus, kInterval, kLimit1, kLimit2, kDate, kTime, kNone, kNone},
}};

QString ShownRowLabel(int Kind, int Row) {
    const QStringView Label = RowLabels[Kind][Row];
    // An empty label gives a null string without calling translate; any other is looked up by its
    // UTF-8 text under the RowLabels context, the same one QT_TRANSLATE_NOOP marks it with.
    return Label.isEmpty() ? QString()
                           : QCoreApplication::translate("RowLabels", Label.toUtf8().constData());
}

std::optional<quint16> ThresholdWord(int Kind, const TRegImage& Image, int Row) {
    // A kind whose label at Row is empty gives nothing, so no register is read for a threshold it
    // lacks.
    if (RowLabels[Kind][Row].isEmpty())
        return std::nullopt;
    const TWriteTargets& Tags = DevKind(Kind).Tags;
    // Any row other than kThreshold1Row reads the second limit's register.
    return Image[Row == kThreshold1Row ? Tags.SBtWrLimit1 : Tags.SBtWrLimit2];
}
