#include "MForm.h"

#include "SlaveAddress.h"

#include <QComboBox>

// The register image belongs to the instrument whose reply filled it. For any other address
// or kind the commands see no words at all, as before the first reply.

const TRegImage& TMForm::ImageOf(quint8 Address) const {
    static const TRegImage Empty;
    if (Address == 0)
        Address = ParseSlaveAddress(CBAddr->currentText()).value_or(0);
    return RegImage.BelongsTo(Address, FDevKind) ? RegImage : Empty;
}

// A reply of the instrument that the address field and the kind name.
bool TMForm::ReplyReceived() const {
    return &ImageOf(0) == &RegImage;
}
