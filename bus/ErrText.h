#pragma once

#include "ModbusErrors.h"

#include <QCoreApplication>
#include <QStringView>

#include <array>

// The words for each error code of the master (FLastError 0..11), as the journal keeps them.
inline constexpr std::array<QStringView, ModbusErrorCount> ErrText{
    u"00",
    u"" QT_TRANSLATE_NOOP("ErrText", "Ошибка 01 (неверный адрес регистра) "),
    u"" QT_TRANSLATE_NOOP("ErrText", "Ошибка 02 (неверное значение)"),
    u"" QT_TRANSLATE_NOOP("ErrText", "Ошибка 03"),
    u"" QT_TRANSLATE_NOOP("ErrText", "Ошибка 04"),
    u"" QT_TRANSLATE_NOOP("ErrText", "Ошибка 05"),
    u"" QT_TRANSLATE_NOOP("ErrText", "Ошибка 06"),
    u"" QT_TRANSLATE_NOOP("ErrText", "Нет связи"),
    u"" QT_TRANSLATE_NOOP("ErrText", "Ошибка 08"),
    u"" QT_TRANSLATE_NOOP("ErrText", "Ошибка 09 (CRC)"),
    u"" QT_TRANSLATE_NOOP("ErrText", "Ошибка 10 (прибор занят)"),
    u"" QT_TRANSLATE_NOOP("ErrText", "Ошибка 11 (порт не инициирован)"),
};

// The words of Code in the interface's language.
inline QString ShownErrText(int Code) {
    return QCoreApplication::translate("ErrText", ErrText.at(Code).toUtf8().constData());
}
