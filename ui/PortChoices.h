#pragma once

#include "ComPortTypes.h"

#include <QStringList>

// Items of the three port selectors of the main window, and the setting each item stands for.

// "COM1".."COM10"; item n is port ordinal n.
QStringList PortItems();
TComPortNumber PortOfItem(int Index);

// "1200".."115200".
QStringList SpeedItems();
TComPortBaudRate SpeedOfItem(int Index);

// "None", "Odd", "Even"; mark and space parity are not offered.
QStringList ParityItems();
TComPortParity ParityOfItem(int Index);
