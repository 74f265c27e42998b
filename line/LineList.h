#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

// A site's list of instruments, as the line view saves it: a text file in UTF-8 whose first
// line is "orvik-line 1", then one line "COMn ADDRESS" per instrument (n 1..10, address
// 1..247), each instrument once. Anything else is refused, naming the line.
struct TLineEntry {
    int Port;
    quint8 Address;
    bool operator==(const TLineEntry& Other) const {
        return Port == Other.Port && Address == Other.Address;
    }
};

QString LineListText(const std::vector<TLineEntry>& Entries);
// Nothing, with the cause in Error, unless the whole text is a list.
std::optional<std::vector<TLineEntry>> ParseLineList(const QString& Text, QString* Error);

// On disk when it returns; false with the cause in Error.
bool SaveLineList(const QString& Path, const std::vector<TLineEntry>& Entries, QString* Error);
std::optional<std::vector<TLineEntry>> LoadLineList(const QString& Path, QString* Error);
