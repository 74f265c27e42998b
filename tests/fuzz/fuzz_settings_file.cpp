// A settings backup file of any content: refused with a reason, or taken with exactly the
// setting registers of its kind, and then written out and read again unchanged.
#include "FuzzBytes.h"
#include "SettingsBackup.h"

#include <QRegularExpression>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QString Error;
    const std::optional<TSettingsBackup> Backup =
        ParseSettingsFile(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), &Error);
    if (!Backup) {
        FUZZ_CHECK(!Error.isEmpty());
        return 0;
    }
    std::vector<quint8> Registers;
    for (const auto& Word : Backup->Words)
        Registers.push_back(Word.first);
    FUZZ_CHECK(Registers == SettingRegisters(Backup->Kind));
    FUZZ_CHECK(QRegularExpression(QStringLiteral("^[0-9]+$")).match(Backup->Serial).hasMatch());
    const std::optional<TSettingsBackup> Again =
        ParseSettingsFile(SettingsFileText(*Backup), nullptr);
    FUZZ_CHECK(Again && Again->Kind == Backup->Kind && Again->Serial == Backup->Serial &&
               Again->Words == Backup->Words &&
               Again->Saved.toSecsSinceEpoch() == Backup->Saved.toSecsSinceEpoch());
    return 0;
}
