#pragma once

#include "RegImage.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <map>
#include <optional>
#include <vector>

// An instrument's settings as kept in a file: its kind, serial number, when they were read,
// and the word of each register the operator sets on that kind (thresholds, magnetic
// calibration gas). The calibration is never among them.
struct TSettingsBackup {
    int Kind = 0;
    QString Serial;
    QDateTime Saved;
    std::map<quint8, quint16> Words; // by register
};

// The registers a kind's settings are in: those its value buttons write, but neither the gas
// register (calibration) nor the output current (a trim of the loop at its range limits,
// which on a replacement unit would be wrong); none on a kind without settings.
std::vector<quint8> SettingRegisters(int Kind);

// The settings of the instrument whose words, read under Kind, are Image.
TSettingsBackup BackupOf(int Kind, const QString& Serial, const QDateTime& Saved,
                         const TRegImage& Image);

// The file's text: UTF-8 lines "key=value", comments from "#" naming each setting.
QByteArray SettingsFileText(const TSettingsBackup& Backup);

// Files larger than this are no backup of ours.
constexpr qint64 kSettingsFileMaxSize = 4096;

// Every line must be a comment, empty, or one of the keys, each once, with the registers of
// the kind named and no other; otherwise nothing, with the reason in Error.
std::optional<TSettingsBackup> ParseSettingsFile(const QByteArray& Text, QString* Error);
// The same of the file at Path, of which only as much as a settings file can hold is read: a
// large file is refused unread.
std::optional<TSettingsBackup> ReadSettingsFile(const QString& Path, QString* Error);

// The next register to write in restoring Backup onto an instrument of its kind whose words
// are Now: one that differs and whose saved word the entry rules accept against Now, so that
// thresholds that must stay in order are written in an order that keeps them so. Nothing when
// none is left; Skip holds those already written.
std::optional<quint8> NextSettingWrite(const TSettingsBackup& Backup, const TRegImage& Now,
                                       const std::vector<quint8>& Skip);
