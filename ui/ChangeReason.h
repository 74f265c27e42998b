#pragma once

#include "MsgBox.h"

#include <QString>

#include <optional>

// Why a safety setting (a threshold, the calibration gas, zero, a reset, the output, a restore)
// is changed: asked in the change's confirmation and kept in its journal record. A site may
// require one (the user's settings; off by default): then the change is not sent without it.
bool IsReasonRequired();
void SetReasonRequired(bool Required);

// Asks Question with a "Причина" field: the reason typed when the operator goes ahead (the first
// button), trimmed; nothing when they do not, or when the site requires a reason and none was
// given.
std::optional<QString> AskWithReason(TMsgBoxQuestion Question);
