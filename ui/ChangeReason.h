#pragma once

#include "MsgBox.h"
#include "ReasonSetting.h"

#include <QString>

#include <optional>

// Why a safety setting is changed: asked in the change's confirmation and kept in its journal
// record; a site may require one (ReasonSetting.h).
// Asks Question with a "Причина" field: the reason typed when the operator goes ahead (the first
// button), trimmed; nothing when they do not, or when the site requires a reason and none was
// given.
std::optional<QString> AskWithReason(TMsgBoxQuestion Question);
