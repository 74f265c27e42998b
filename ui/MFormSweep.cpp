/*
 * Moves line settings and the address list between the window's controls and the master. UseLine
 * sets the master directly, while TakeLine sets the speed and parity boxes and runs their change
 * handlers. Either way, what the port's instruments answered is forgotten. The address list is
 * saved and restored with every role of each item and the typed text.
 */
#include "MForm.h"

#include "Modbusm.h"
#include "PortChoices.h"

#include <QAbstractItemModel>
#include <QComboBox>

TLineSetting TMForm::LineInUse() const {
    return {MB->ComPortSpeed(), MB->ComPortParity(), MB->ComPortStopBits()};
}

TLineSetting TMForm::ChosenLine() const {
    return {SpeedOfItem(CBPortSpeed->currentIndex()), ParityOfItem(CBParity->currentIndex()),
            TLineSetting().StopBits};
}

void TMForm::UseLine(const TLineSetting& Line) {
    Instruments.ForgetLine(PortDevice());
    MB->SetComPortBaudRate(Line.Speed);
    MB->SetComPortParity(Line.Parity);
    MB->SetComPortStopBits(Line.StopBits);
}

// The window's stop bits stay: an instrument's receiver checks only the first one.
void TMForm::TakeLine(const TLineSetting& Line) {
    CBPortSpeed->setCurrentIndex(CBPortSpeed->findText(QString::number(BaudRateTable[Line.Speed])));
    // Called directly so the master takes the new speed and the line's stored replies are dropped.
    CBPortSpeedChange(CBPortSpeed);
    // The parity items follow the enum's order, so its value is the index.
    CBParity->setCurrentIndex(int(Line.Parity));
    CBParityChange(CBParity);
}

TMForm::TAddressList TMForm::AddressList() const {
    TAddressList List{{}, CBAddr->currentText()};
    for (int Index = 0; Index < CBAddr->count(); ++Index)
        List.Items.push_back(CBAddr->model()->itemData(CBAddr->model()->index(Index, 0)));
    return List;
}

void TMForm::PutAddressList(const TAddressList& List) {
    CBAddr->clear();
    for (const QMap<int, QVariant>& Item : List.Items) {
        CBAddr->addItem(QString());
        CBAddr->model()->setItemData(CBAddr->model()->index(CBAddr->count() - 1, 0), Item);
    }
    // Set last, because clear and addItem change the field's text.
    CBAddr->setEditText(List.Text);
}

void TMForm::SelectFound(quint8 Address) {
    const int Index = CBAddr->findText(QString::number(Address));
    // An address missing from the list leaves the selection unchanged.
    if (Index < 0)
        return;
    CBAddr->setCurrentIndex(Index);
    FoundAddressChosen(Index);
}
