#pragma once

#include "ModbusErrors.h"

#include <QStringView>

#include <array>

// The operator's words for each error code of the master (FLastError 0..11).
inline constexpr std::array<QStringView, ModbusErrorCount> ErrText{
    u"00",
    u"Ошибка 01 (неверный адрес регистра) ",
    u"Ошибка 02 (неверное значение)",
    u"Ошибка 03",
    u"Ошибка 04",
    u"Ошибка 05",
    u"Ошибка 06",
    u"Нет связи",
    u"Ошибка 08",
    u"Ошибка 09 (CRC)",
    u"Ошибка 10 (прибор занят)",
    u"Ошибка 11 (порт не инициирован)",
};
