/*
 * Keeps one table that ties each register column to its name, its certificate title and the record
 * field that holds it, so the header and a record's fields come out in the same order. The
 * register stores fixed words such as modes, verdicts and yes/no in their untranslated source
 * text. ShownRecordWord turns a stored word into the interface's language only for display. Titles
 * are marked with QT_TRANSLATE_NOOP, so the table holds the source text and translation happens
 * where a title is shown.
 */
#include "CalibrationRecord.h"

#include "DevKinds.h"

#include <QCoreApplication>

#include <optional>

// Built once on first use. With kFirstCalibrationColumns at 34, the entries up to "certificate"
// are the first version's and "os_user" and "host" came later, so moving an entry changes which
// columns that constant covers.
const QList<TCalibrationColumn>& CalibrationColumns() {
    using R = TCalibrationRecord;
    static const QList<TCalibrationColumn> Columns{
        {"time", QT_TRANSLATE_NOOP("CalibrationColumns", "Дата и время"), &R::Time},
        {"port", QT_TRANSLATE_NOOP("CalibrationColumns", "Порт"), &R::Port},
        {"port_path", QT_TRANSLATE_NOOP("CalibrationColumns", "Устройство порта"), &R::PortPath},
        {"address", QT_TRANSLATE_NOOP("CalibrationColumns", "Адрес"), &R::Address},
        {"kind", QT_TRANSLATE_NOOP("CalibrationColumns", "Тип прибора"), &R::Kind},
        {"serial", QT_TRANSLATE_NOOP("CalibrationColumns", "Заводской номер"), &R::Serial},
        {"version", QT_TRANSLATE_NOOP("CalibrationColumns", "Версия ПО"), &R::Version},
        {"engineer", QT_TRANSLATE_NOOP("CalibrationColumns", "Исполнитель"), &R::Engineer},
        {"site", QT_TRANSLATE_NOOP("CalibrationColumns", "Объект"), &R::Site},
        {"tag", QT_TRANSLATE_NOOP("CalibrationColumns", "Позиция"), &R::Tag},
        {"mode", QT_TRANSLATE_NOOP("CalibrationColumns", "Вид работ"), &R::Mode},
        {"gas", QT_TRANSLATE_NOOP("CalibrationColumns", "ПГС, %об"), &R::Gas},
        {"cylinder", QT_TRANSLATE_NOOP("CalibrationColumns", "Баллон (партия)"), &R::Cylinder},
        {"balance", QT_TRANSLATE_NOOP("CalibrationColumns", "Газ-разбавитель"), &R::Balance},
        {"expiry", QT_TRANSLATE_NOOP("CalibrationColumns", "Годен до"), &R::Expiry},
        {"accuracy", QT_TRANSLATE_NOOP("CalibrationColumns", "Погрешность ПГС"), &R::Accuracy},
        {"inhibited", QT_TRANSLATE_NOOP("CalibrationColumns", "Выход зафиксирован"), &R::Inhibited},
        {"thresholds", QT_TRANSLATE_NOOP("CalibrationColumns", "Пороги"), &R::Thresholds},
        {"stable_band", QT_TRANSLATE_NOOP("CalibrationColumns", "Полоса стабильности, %об"),
         &R::Band},
        {"stable_window", QT_TRANSLATE_NOOP("CalibrationColumns", "Окно стабильности, с"),
         &R::Window},
        {"wait_limit", QT_TRANSLATE_NOOP("CalibrationColumns", "Предел ожидания, с"), &R::Limit},
        {"tolerance", QT_TRANSLATE_NOOP("CalibrationColumns", "Допуск проверки, %"), &R::Tolerance},
        {"loop_tolerance", QT_TRANSLATE_NOOP("CalibrationColumns", "Допуск токового выхода, мА"),
         &R::LoopTolerance},
        {"zero_found", QT_TRANSLATE_NOOP("CalibrationColumns", "Ноль до"), &R::ZeroFound},
        {"zero_left", QT_TRANSLATE_NOOP("CalibrationColumns", "Ноль после"), &R::ZeroLeft},
        {"span_found", QT_TRANSLATE_NOOP("CalibrationColumns", "Показание на ПГС до"),
         &R::SpanFound},
        {"span_left", QT_TRANSLATE_NOOP("CalibrationColumns", "Показание на ПГС после"),
         &R::SpanLeft},
        {"t90", QT_TRANSLATE_NOOP("CalibrationColumns", "T90, с"), &R::T90},
        {"loop_4", QT_TRANSLATE_NOOP("CalibrationColumns", "Токовый выход 4 мА"), &R::Loop4},
        {"loop_20", QT_TRANSLATE_NOOP("CalibrationColumns", "Токовый выход 20 мА"), &R::Loop20},
        {"verdict", QT_TRANSLATE_NOOP("CalibrationColumns", "Заключение"), &R::Verdict},
        {"reason", QT_TRANSLATE_NOOP("CalibrationColumns", "Причина"), &R::Reason},
        {"due", QT_TRANSLATE_NOOP("CalibrationColumns", "Следующая проверка"), &R::Due},
        {"certificate", QT_TRANSLATE_NOOP("CalibrationColumns", "Протокол"), &R::Certificate},
        {"os_user", QT_TRANSLATE_NOOP("CalibrationColumns", "Пользователь"), &R::SystemUser},
        {"host", QT_TRANSLATE_NOOP("CalibrationColumns", "Компьютер"), &R::Host},
    };
    return Columns;
}

// Names are plain ASCII, so reading them as Latin-1 is exact.
QStringList CalibrationHeader() {
    QStringList Names;
    for (const TCalibrationColumn& C : CalibrationColumns())
        Names << QLatin1String(C.Name);
    return Names;
}

// Each column's pointer to member reads its field, so the list has exactly one entry per column,
// in header order.
QStringList CalibrationFields(const TCalibrationRecord& Record) {
    QStringList Fields;
    for (const TCalibrationColumn& C : CalibrationColumns())
        Fields << Record.*C.Field;
    return Fields;
}

namespace {

// In the order of TCalibrationMode.
const char* const kModes[] = {QT_TRANSLATE_NOOP("CalibrationMode", "Проверка"),
                              QT_TRANSLATE_NOOP("CalibrationMode", "Градуировка")};
// In the order of TVerdict.
const char* const kVerdicts[] = {QT_TRANSLATE_NOOP("CalibrationVerdict", "Годен"),
                                 QT_TRANSLATE_NOOP("CalibrationVerdict", "Не годен"),
                                 QT_TRANSLATE_NOOP("CalibrationVerdict", "Прервано")};
// Of the output fixed during gas.
const char* const kAnswers[] = {QT_TRANSLATE_NOOP("CalibrationAnswer", "да"),
                                QT_TRANSLATE_NOOP("CalibrationAnswer", "нет")};

// Word translated in Context when it is one of Words.
template <std::size_t N>
std::optional<QString> ShownWord(const char* Context, const char* const (&Words)[N],
                                 const QString& Word) {
    // Compares against the untranslated source word as the register stores it, and gives its
    // translation. No match gives nullopt, so the caller can try the next table.
    for (const char* Fixed : Words)
        if (Word == QString::fromUtf8(Fixed))
            return QCoreApplication::translate(Context, Fixed);
    return std::nullopt;
}

} // namespace

// The enum's value indexes kModes directly, so the array's order must follow TCalibrationMode.
QString CalibrationModeText(TCalibrationMode Mode) {
    return QString::fromUtf8(kModes[int(Mode)]);
}

QString ShownCalibrationModeText(TCalibrationMode Mode) {
    return QCoreApplication::translate("CalibrationMode", kModes[int(Mode)]);
}

// This untranslated text is what the register stores and what CountsForDue compares against.
QString VerdictText(TVerdict Verdict) {
    return QString::fromUtf8(kVerdicts[int(Verdict)]);
}

// Kind names are tried first, then modes, verdicts and yes/no; the first match wins. Text that
// matches none of them, such as a serial number, comes back unchanged.
QString ShownRecordWord(const QString& Word) {
    for (int Kind = 0; Kind < kDevKindCount; ++Kind)
        if (Word == DevKind(Kind).Item)
            return ShownKindName(Kind);
    if (const std::optional<QString> Shown = ShownWord("CalibrationMode", kModes, Word))
        return *Shown;
    if (const std::optional<QString> Shown = ShownWord("CalibrationVerdict", kVerdicts, Word))
        return *Shown;
    return ShownWord("CalibrationAnswer", kAnswers, Word).value_or(Word);
}
