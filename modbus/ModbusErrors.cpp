/*
 * Operator texts of the master's error codes. Each entry sits at the index equal to its
 * ModbusError value, so ModbusErrorMsg[FLastError] gives the text of the last error.
 */
#include "ModbusErrors.h"

// The order must follow the ModbusError enum.
const QString ModbusErrorMsg[ModbusErrorCount] = {
    QStringLiteral(" 00-No Hay Error"),
    QStringLiteral(" 01-Función ilegal"),
    QStringLiteral(" 02-Dirección ilegal"),
    QStringLiteral("  "),
    QStringLiteral(" 04-Error de trabajo del esclavo"),
    QStringLiteral(" 05-El esclavo requiere más tiempo"),
    QStringLiteral(" 06-El esclavo está ocupado y no atiende al query"),
    QStringLiteral(" 07-Time out"),
    QStringLiteral(" 08-Error de acceso a memoria del esclavo"),
    QStringLiteral(" 09-Error de comunicación"),
    QStringLiteral(" 10-Controlador ocupado"),
    QStringLiteral(" 11-Puerto no iniciado"),
};
