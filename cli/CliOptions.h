#pragma once

#include "JournalTable.h"
#include "LineSweepPlan.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// How the results are printed: a table for people, JSON lines or CSV for programs.
enum class TCliFormat { Table, Json, Csv };

// The command line of orvik-cli: the command, its arguments and the common options.
struct TCliOptions {
    QString Command;
    QStringList Args; // after the command
    std::vector<quint8> Addresses;
    int Com = 1;
    TLineSetting Line;
    std::optional<int> Kind; // --kind: checked against the instrument's answer
    int TimeoutMs = 500;
    bool TimeoutGiven = false;
    TCliFormat Format = TCliFormat::Table;
    bool Yes = false;
    QString Operator;
    QString Reason;                            // --reason: why the change, for its journal record
    std::optional<QLocale::Language> Language; // --lang
    bool Continue = false;                     // run: past a failed step
    bool KeepFixed = false; // run: outputs the script fixed stay fixed at its end
    QStringList Common;     // the options a script's commands take from the run's command line
    // calibrate and bump: the cylinder and the stability window.
    QDate Expiry;
    QString Cylinder;
    QString Site;
    int StableSeconds = 15;
    bool AllSpeeds = false;   // scan: at every line setting until any instrument answers
    std::optional<int> Count; // poll: rounds; none polls until stopped
    int IntervalMs = 1000;
    TJournalFilter Filter;
    bool Help = false;
    bool Version = false;
};

// Reads Args (Args[0] is the program), sets the port mappings and echoing ports given; nothing
// with the cause in Error for a wrong command line.
std::optional<TCliOptions> ReadCliOptions(const QStringList& Args, QString* Error);

// The kind that Text names: its number 0..5, its name or the end of it ("MB4", "X-22").
std::optional<int> KindNamed(const QString& Text);

QString CliHelp();
