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

// Every address on every port makes a list of about 25 KB; a file larger than this is no list
// and is refused unread, rather than read whole into memory.
constexpr qint64 kLineListMaxBytes = 1024 * 1024;

QString LineListText(const std::vector<TLineEntry>& Entries);
// Nothing, with the cause in Error, unless the whole text is a list.
std::optional<std::vector<TLineEntry>> ParseLineList(const QString& Text, QString* Error);

// On disk when it returns; false with the cause in Error.
bool SaveLineList(const QString& Path, const std::vector<TLineEntry>& Entries, QString* Error);
// Nothing, with the cause in Error, also for a file larger than kLineListMaxBytes.
std::optional<std::vector<TLineEntry>> LoadLineList(const QString& Path, QString* Error);
