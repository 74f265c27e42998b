#pragma once

#include <QStringList>

// Statements that take a database of this version back to the one before the journal named its
// records' author and read-back (and the reason that came after): the columns go, with the
// triggers that name them; the reviews' table, later still, goes whole.
inline const QStringList kBeforeAuthorStep{"DROP TABLE IF EXISTS reviews",
                                           "DROP TRIGGER IF EXISTS journal_fixed",
                                           "DROP TRIGGER IF EXISTS journal_read_back",
                                           "ALTER TABLE journal DROP COLUMN engineer",
                                           "ALTER TABLE journal DROP COLUMN os_user",
                                           "ALTER TABLE journal DROP COLUMN host",
                                           "ALTER TABLE journal DROP COLUMN readback",
                                           "ALTER TABLE journal DROP COLUMN readback_same",
                                           "ALTER TABLE journal DROP COLUMN reason"};

// And the calibration register's, where the table is kept.
inline const QStringList kBeforeCalibrationAuthorStep{
    "ALTER TABLE calibrations DROP COLUMN os_user", "ALTER TABLE calibrations DROP COLUMN host"};
