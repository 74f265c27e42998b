/*
 * Prints rows of results as a padded table, as JSON lines or as CSV. Columns must be called before
 * any Row, because the keys and titles it keeps decide which fields each row prints. JSON and CSV
 * rows go out as they arrive, while table rows wait in FHeld until Flush lays them out. The
 * destructor calls Flush, so rows still held are printed when the object goes away.
 */
#include "CliOutput.h"

#include "CsvFormat.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <algorithm>

namespace {

constexpr int kGap = 2;

// A list (registers, words) as one field: its items apart by spaces.
QString FieldText(const QVariant& Value) {
    if (Value.typeId() != QMetaType::QVariantList)
        return Value.toString();
    QStringList Items;
    for (const QVariant& Item : Value.toList())
        Items << Item.toString();
    return Items.join(u' ');
}

QStringList FieldsOf(const QVariantList& Values) {
    QStringList Fields;
    for (const QVariant& Value : Values)
        Fields << FieldText(Value);
    return Fields;
}

} // namespace

void TCliOutput::Columns(const QStringList& Keys, const QStringList& Titles) {
    FKeys = Keys;
    FTitles = Titles;
}

void TCliOutput::Row(const QVariantList& Values) {
    switch (FFormat) {
    case TCliFormat::Json: {
        QJsonObject Object;
        // A row prints only as many fields as there are both keys and values; a null QVariant
        // becomes JSON null.
        for (int I = 0; I < FKeys.size() && I < Values.size(); ++I)
            Object.insert(FKeys[I], QJsonValue::fromVariant(Values[I]));
        FOut << QJsonDocument(Object).toJson(QJsonDocument::Compact) << '\n';
        break;
    }
    case TCliFormat::Csv: {
        // The header line goes out once, before this object's first CSV row.
        if (!FHeaderOut)
            FOut << CsvLine(FKeys, u',');
        FHeaderOut = true;
        FOut << CsvLine(FieldsOf(Values), u',');
        break;
    }
    case TCliFormat::Table:
        FHeld << FieldsOf(Values);
        return;
    }
    FOut.flush();
}

void TCliOutput::Flush() {
    if (FFormat != TCliFormat::Table || FHeld.isEmpty())
        return;
    QList<QStringList> Lines = FHeld;
    if (!FHeaderOut)
        Lines.prepend(FTitles);
    // Widths come from this batch and, on the first flush, the titles. For example, titles STEP
    // and LINE with a row 1, 12 give widths of 4 and 4, and the header line "STEP  LINE". The last
    // field is not padded, trailing spaces are cut, and fields beyond the titles are dropped.
    std::vector<qsizetype> Widths(std::size_t(FTitles.size()), 0);
    for (const QStringList& Line : Lines)
        for (int I = 0; I < Line.size() && I < FTitles.size(); ++I)
            Widths[std::size_t(I)] = std::max(Widths[std::size_t(I)], Line[I].size());
    for (const QStringList& Line : Lines) {
        QString Text;
        for (int I = 0; I < Line.size() && I < FTitles.size(); ++I)
            Text += I + 1 < Line.size() ? Line[I].leftJustified(Widths[std::size_t(I)] + kGap)
                                        : Line[I];
        while (Text.endsWith(u' '))
            Text.chop(1);
        FOut << Text << '\n';
    }
    FHeaderOut = true;
    FHeld.clear();
    FOut.flush();
}

QString TCliOutput::Now() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}
