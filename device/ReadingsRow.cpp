/*
 * Builds the header and each data row of a kind's readings log; both skip the kind's empty labels,
 * so the values stay under their columns.
 */
#include "ReadingsRow.h"

#include "JournalRecord.h"
#include "RowLabels.h"

QStringList ReadingsHeader(int Kind) {
    QStringList Header{QStringLiteral("Время"), QStringLiteral("Адрес"), QStringLiteral("Прибор")};
    for (QStringView Label : RowLabels[Kind])
        if (!Label.isEmpty())
            Header << Label.toString();
    return Header;
}

QStringList ReadingsFields(const QDateTime& When, int Address, int Kind,
                           const std::array<QString, kRowCount>& Values) {
    QStringList Fields{LocalTimeText(When), QString::number(Address),
                       DevKind(Kind).Item.toString()};
    // Values at rows with an empty label are dropped, not written as blank columns.
    for (int Row = 0; Row < kRowCount; ++Row)
        if (!RowLabels[Kind][Row].isEmpty())
            Fields << Values[Row];
    return Fields;
}
