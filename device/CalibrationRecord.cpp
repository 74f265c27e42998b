#include "CalibrationRecord.h"

const QList<TCalibrationColumn>& CalibrationColumns() {
    using R = TCalibrationRecord;
    static const QList<TCalibrationColumn> Columns{
        {"time", "Дата и время", &R::Time},
        {"port", "Порт", &R::Port},
        {"port_path", "Устройство порта", &R::PortPath},
        {"address", "Адрес", &R::Address},
        {"kind", "Тип прибора", &R::Kind},
        {"serial", "Заводской номер", &R::Serial},
        {"version", "Версия ПО", &R::Version},
        {"engineer", "Исполнитель", &R::Engineer},
        {"site", "Объект", &R::Site},
        {"tag", "Позиция", &R::Tag},
        {"mode", "Вид работ", &R::Mode},
        {"gas", "ПГС, %об", &R::Gas},
        {"cylinder", "Баллон (партия)", &R::Cylinder},
        {"balance", "Газ-разбавитель", &R::Balance},
        {"expiry", "Годен до", &R::Expiry},
        {"accuracy", "Погрешность ПГС", &R::Accuracy},
        {"inhibited", "Выход зафиксирован", &R::Inhibited},
        {"thresholds", "Пороги", &R::Thresholds},
        {"stable_band", "Полоса стабильности, %об", &R::Band},
        {"stable_window", "Окно стабильности, с", &R::Window},
        {"wait_limit", "Предел ожидания, с", &R::Limit},
        {"tolerance", "Допуск проверки, %", &R::Tolerance},
        {"loop_tolerance", "Допуск токового выхода, мА", &R::LoopTolerance},
        {"zero_found", "Ноль до", &R::ZeroFound},
        {"zero_left", "Ноль после", &R::ZeroLeft},
        {"span_found", "Показание на ПГС до", &R::SpanFound},
        {"span_left", "Показание на ПГС после", &R::SpanLeft},
        {"t90", "T90, с", &R::T90},
        {"loop_4", "Токовый выход 4 мА", &R::Loop4},
        {"loop_20", "Токовый выход 20 мА", &R::Loop20},
        {"verdict", "Заключение", &R::Verdict},
        {"reason", "Причина", &R::Reason},
        {"due", "Следующая проверка", &R::Due},
        {"certificate", "Протокол", &R::Certificate},
    };
    return Columns;
}

QStringList CalibrationHeader() {
    QStringList Names;
    for (const TCalibrationColumn& C : CalibrationColumns())
        Names << QLatin1String(C.Name);
    return Names;
}

QStringList CalibrationFields(const TCalibrationRecord& Record) {
    QStringList Fields;
    for (const TCalibrationColumn& C : CalibrationColumns())
        Fields << Record.*C.Field;
    return Fields;
}

QString CalibrationModeText(TCalibrationMode Mode) {
    return Mode == TCalibrationMode::Bump ? QStringLiteral("Проверка")
                                          : QStringLiteral("Градуировка");
}

QString VerdictText(TVerdict Verdict) {
    switch (Verdict) {
    case TVerdict::Passed:
        return QStringLiteral("Годен");
    case TVerdict::Failed:
        return QStringLiteral("Не годен");
    case TVerdict::Aborted:
        return QStringLiteral("Прервано");
    }
    return {};
}
