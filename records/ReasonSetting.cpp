#include "ReasonSetting.h"

#include <QSettings>

namespace {

const QString kRequired = QStringLiteral("records/reasonRequired");

} // namespace

bool IsReasonRequired() {
    return QSettings().value(kRequired, false).toBool();
}

void SetReasonRequired(bool Required) {
    QSettings().setValue(kRequired, Required);
}
