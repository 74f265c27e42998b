#include "WindowSettings.h"

#include "LineView.h"
#include "MForm.h"
#include "PortChoices.h"
#include "PortNames.h"
#include "SlaveAddress.h"
#include "StartOptions.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QSettings>

namespace {

const QString kPort = QStringLiteral("window/port");
const QString kDevice = QStringLiteral("window/device");
const QString kSpeed = QStringLiteral("window/speed");
const QString kParity = QStringLiteral("window/parity");
const QString kKind = QStringLiteral("window/kind");
const QString kAddress = QStringLiteral("window/address");
const QString kScanTimeout = QStringLiteral("window/scan-timeout");
const QString kGeometry = QStringLiteral("window/geometry");

QString ViewKey(const QWidget* View, const char* What) {
    return QStringLiteral("views/%1/%2").arg(View->objectName(), QLatin1String(What));
}

// Selects the item of List with the text remembered under Key; false when there is none.
bool SelectRemembered(QComboBox* List, const QSettings& Settings, const QString& Key) {
    const int Index = List->findText(Settings.value(Key).toString());
    if (Index < 0)
        return false;
    List->setCurrentIndex(Index);
    return true;
}

QString DeviceOfItem(int Index) {
    return PortPath(PortOfItem(Index) + 1);
}

} // namespace

TWindowSettings::TWindowSettings(TMForm* Form, const QList<QWidget*>& Views)
    : QObject(Form), FForm(Form), FViews(Views) {
    Form->installEventFilter(this);
}

void TWindowSettings::Restore(const TStartOptions& Options) {
    if (Options.ResetSettings)
        QSettings().clear();
    const QSettings Settings;
    RestoreLine(Settings);
    RestoreInstrument(Settings);
    const std::optional<quint16> Remembered =
        ScanTimeoutValue(Settings.value(kScanTimeout).toString());
    FForm->FScanTimeout = Options.ScanTimeout.value_or(Remembered.value_or(FForm->FScanTimeout));
    FForm->restoreGeometry(Settings.value(kGeometry).toByteArray());
    RestoreViews(Settings);
}

// The speed and parity belong to the line they were set for: without it, they stay too.
void TWindowSettings::RestoreLine(const QSettings& Settings) {
    const int Item = RememberedPortItem(Settings);
    if (Item < 0)
        return;
    FForm->CBPortNum->setCurrentIndex(Item);
    FForm->CBPortNumChange(FForm->CBPortNum);
    if (SelectRemembered(FForm->CBPortSpeed, Settings, kSpeed))
        FForm->CBPortSpeedChange(FForm->CBPortSpeed);
    if (SelectRemembered(FForm->CBParity, Settings, kParity))
        FForm->CBParityChange(FForm->CBParity);
}

// The port that stands for the remembered device now, the one remembered first: adapters may
// come in another order. -1 when none does.
int TWindowSettings::RememberedPortItem(const QSettings& Settings) const {
    const QString Device = Settings.value(kDevice).toString();
    if (Device.isEmpty())
        return -1;
    const int Remembered = FForm->CBPortNum->findText(Settings.value(kPort).toString());
    if (Remembered >= 0 && DeviceOfItem(Remembered) == Device)
        return Remembered;
    for (int Item = 0; Item < FForm->CBPortNum->count(); ++Item)
        if (DeviceOfItem(Item) == Device)
            return Item;
    return -1;
}

void TWindowSettings::RestoreInstrument(const QSettings& Settings) {
    bool Ok = false;
    const int Kind = Settings.value(kKind).toInt(&Ok);
    if (Ok && Kind >= 0 && Kind < FForm->CBDev->count()) {
        FForm->CBDev->setCurrentIndex(Kind);
        FForm->CBDevChange(FForm->CBDev);
    }
    if (const auto Address = ParseSlaveAddress(Settings.value(kAddress).toString()))
        FForm->CBAddr->setEditText(QString::number(*Address));
}

void TWindowSettings::RestoreViews(const QSettings& Settings) {
    for (QWidget* View : FViews) {
        if (auto* Line = qobject_cast<TLineView*>(View))
            RestoreLineList(Line, Settings.value(ViewKey(View, "list")).toString());
        View->restoreGeometry(Settings.value(ViewKey(View, "geometry")).toByteArray());
        if (Settings.value(ViewKey(View, "open")).toBool())
            View->show();
    }
}

// The line view's list comes back from its file, before the view polls it; a file gone or
// spoilt meanwhile leaves the list empty and says why in the view's status line.
void TWindowSettings::RestoreLineList(TLineView* Line, const QString& Path) {
    QString Error;
    if (!Path.isEmpty() && !Line->LoadList(Path, &Error))
        Line->Status->setText(tr("Список %1 не открыт: %2").arg(Path, Error));
}

void TWindowSettings::Save() const {
    QSettings Settings;
    Settings.setValue(kPort, FForm->CBPortNum->currentText());
    Settings.setValue(kDevice, DeviceOfItem(FForm->CBPortNum->currentIndex()));
    Settings.setValue(kSpeed, FForm->CBPortSpeed->currentText());
    Settings.setValue(kParity, FForm->CBParity->currentText());
    Settings.setValue(kKind, FForm->CBDev->currentIndex());
    if (const auto Address = ParseSlaveAddress(FForm->CBAddr->currentText()))
        Settings.setValue(kAddress, *Address);
    Settings.setValue(kScanTimeout, FForm->FScanTimeout);
    Settings.setValue(kGeometry, FForm->saveGeometry());
    for (const QWidget* View : FViews) {
        // A view never shown in this run has no place of its own: the remembered one stays.
        if (View->windowHandle())
            Settings.setValue(ViewKey(View, "geometry"), View->saveGeometry());
        Settings.setValue(ViewKey(View, "open"), View->isVisible());
        if (const auto* Line = qobject_cast<const TLineView*>(View))
            Settings.setValue(ViewKey(View, "list"), Line->ListFile);
    }
}

bool TWindowSettings::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == FForm && Event->type() == QEvent::Close)
        Save();
    return false;
}
