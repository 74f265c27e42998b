/*
 * Parses the gateway's KEY = VALUE settings file into TGatewaySettings, stopping at the first
 * problem with a message naming the file and line, plus an exit code. Each line is checked for
 * form, known key and repetition, then handed to ReadValue, which parses or loads the value at
 * once (broker URL, certificate and password files, site lists). CheckWhole then applies the rules
 * that need the whole file, such as required keys and TLS pairings. Relative paths are taken from
 * the settings file's folder.
 */
#include "GatewaySettings.h"

#include "LineSettingText.h"
#include "PortNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <map>
#include <sys/stat.h>

namespace {

// A settings file is a few dozen lines; anything far larger is no settings file.
constexpr qint64 kMaxSettingsBytes = 64 * 1024;
// Ports used when the broker URL names none, the standard MQTT ports without and with TLS.
constexpr int kMqttPort = 1883;
constexpr int kMqttsPort = 8883;

// A key outside this list fails the file, so ReadValue only ever sees these.
const QStringList kKeys = {"broker",        "ca-file",   "cert-file", "key-file",    "user",
                           "password-file", "client-id", "site",      "poll-period", "profile",
                           "port",          "line",      "list"};
// Keys that may be given on many lines.
const QStringList kRepeatable = {"port", "line", "list"};

// Reading one file: where the reader is, and the first failure met.
class TReader {
public:
    // Error and Code must point somewhere: Fail writes both.
    TReader(const QString& File, QString* Error, int* Code)
        : FFile(File), FError(Error), FCode(Code) {}

    bool Fail(int Line, int Code, const QString& Why) {
        *FError = Line > 0 ? QStringLiteral("%1:%2: %3").arg(FFile).arg(Line).arg(Why)
                           : QStringLiteral("%1: %2").arg(FFile, Why);
        *FCode = Code;
        return false;
    }
    // A path relative to the settings file's folder.
    QString Beside(const QString& Path) const {
        // An absolute Path comes back unchanged.
        return QDir(QFileInfo(FFile).absolutePath()).absoluteFilePath(Path);
    }

private:
    QString FFile;
    QString* FError;
    int* FCode;
};

bool ReadBroker(TReader& R, int Line, const QString& Value, TMqttEndpoint& Broker) {
    const QUrl Url(Value, QUrl::StrictMode);
    const QString Scheme = Url.scheme();
    if (!Url.isValid() || (Scheme != QLatin1String("mqtt") && Scheme != QLatin1String("mqtts")) ||
        Url.host().isEmpty() || (!Url.path().isEmpty() && Url.path() != QLatin1String("/")))
        return R.Fail(Line, kGatewaySettings,
                      QStringLiteral("broker takes mqtt://HOST[:PORT] or mqtts://HOST[:PORT], not "
                                     "'%1'")
                          .arg(Value));
    Broker.Tls = Scheme == QLatin1String("mqtts");
    Broker.Host = Url.host();
    Broker.Port = Url.port(Broker.Tls ? kMqttsPort : kMqttPort);
    return true;
}

bool ReadPassword(TReader& R, int Line, const QString& Path, QByteArray& Password) {
    const QByteArray Local = Path.toLocal8Bit();
    struct stat Info {};
    // stat comes first so a folder or a missing path is told as such, and the mode can be checked
    // before the file is opened.
    if (::stat(Local.constData(), &Info) != 0 || !S_ISREG(Info.st_mode))
        return R.Fail(Line, kGatewayFileNamed,
                      QStringLiteral("the password file %1 is not there").arg(Path));
    // Any group or other read bit fails: mode 640 is refused, 600 and 400 pass.
    if (Info.st_mode & (S_IRGRP | S_IROTH))
        return R.Fail(Line, kGatewayPasswordOpen,
                      QStringLiteral("the password file %1 is readable by others than its owner; "
                                     "chmod 600 it")
                          .arg(Path));
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly))
        return R.Fail(Line, kGatewayFileNamed,
                      QStringLiteral("the password file %1 cannot be read: %2")
                          .arg(Path, File.errorString()));
    // Only the first line is the password; trailing CR and LF are cut so a file saved with CRLF
    // still works, while other spaces stay part of it.
    Password = File.readLine(4096);
    while (Password.endsWith('\n') || Password.endsWith('\r'))
        Password.chop(1);
    return true;
}

bool ReadPeriod(TReader& R, int Line, const QString& Value, int& PeriodMs) {
    bool Ok = false;
    const double Seconds = Value.toDouble(&Ok);
    if (!Ok || Seconds < 0.1 || Seconds > 3600)
        return R.Fail(Line, kGatewaySettings,
                      QStringLiteral("poll-period takes 0.1..3600 seconds, not '%1'").arg(Value));
    PeriodMs = qRound(Seconds * 1000);
    return true;
}

// "COMn SPEED PARITY": the settings of one port's line; the others run at 19200 even.
bool ReadLine(TReader& R, int Line, const QString& Value, TGatewaySettings& Settings) {
    const QStringList Words = Value.split(u' ', Qt::SkipEmptyParts);
    bool Number = false;
    // For COM12, mid(3) is 12; Words.value gives an empty string past the end, so a short line
    // fails the check below rather than indexing out of range.
    const int Com = Words.value(0).mid(3).toInt(&Number);
    const std::optional<TComPortBaudRate> Speed = SpeedNamed(Words.value(1));
    const std::optional<TComPortParity> Parity = ParityNamed(Words.value(2));
    if (Words.size() != 3 || !Words[0].startsWith(QLatin1String("COM")) || !Number || Com < 1 ||
        Com > ComPortNumberMax || !Speed || !Parity)
        return R.Fail(Line, kGatewaySettings,
                      QStringLiteral("line takes 'COMn SPEED PARITY' (a standard speed in bit/s; "
                                     "none, even or odd), not '%1'")
                          .arg(Value));
    TLineSetting Setting;
    Setting.Speed = *Speed;
    // A later line for the same COM port replaces an earlier one.
    Settings.Lines[Com] = WithParity(Setting, *Parity);
    return true;
}

bool ReadList(TReader& R, int Line, const QString& Value, TGatewaySettings& Settings) {
    const QString Path = R.Beside(Value);
    QString Why;
    std::optional<std::vector<TLineEntry>> Entries = LoadLineList(Path, &Why);
    if (!Entries)
        return R.Fail(Line, kGatewayFileNamed,
                      QStringLiteral("the site list %1: %2").arg(Path, Why));
    // The list keeps its path and line so CheckWhole can point at it.
    Settings.Lists.push_back({Path, Line, std::move(*Entries)});
    return true;
}

bool ReadValue(TReader& R, int Line, const QString& Key, const QString& Value,
               TGatewaySettings& S) {
    TMqttEndpoint& B = S.Broker;
    if (Key == QLatin1String("broker"))
        return ReadBroker(R, Line, Value, B);
    if (Key == QLatin1String("ca-file") || Key == QLatin1String("cert-file") ||
        Key == QLatin1String("key-file")) {
        const QString Path = R.Beside(Value);
        QFile File(Path);
        if (!File.open(QIODevice::ReadOnly))
            return R.Fail(
                Line, kGatewayFileNamed,
                QStringLiteral("%1 %2 cannot be read: %3").arg(Key, Path, File.errorString()));
        // Told now rather than as a TLS error at every attempt to connect.
        const QByteArray Pem =
            Key == QLatin1String("key-file") ? "PRIVATE KEY-----" : "-----BEGIN CERTIFICATE-----";
        // At most four times the settings bound is searched. The key marker is a suffix, so BEGIN
        // PRIVATE KEY and its RSA, EC and ENCRYPTED forms all pass.
        if (!File.read(kMaxSettingsBytes * 4).contains(Pem))
            return R.Fail(Line, kGatewayFileNamed,
                          QStringLiteral("%1 %2 holds no %3 in PEM")
                              .arg(Key, Path,
                                   Key == QLatin1String("key-file")
                                       ? QStringLiteral("key")
                                       : QStringLiteral("certificate")));
        (Key == QLatin1String("ca-file")     ? B.CaFile
         : Key == QLatin1String("cert-file") ? B.CertFile
                                             : B.KeyFile) = Path;
        return true;
    }
    if (Key == QLatin1String("user")) {
        B.User = Value;
        return true;
    }
    if (Key == QLatin1String("password-file"))
        return ReadPassword(R, Line, R.Beside(Value), B.Password);
    if (Key == QLatin1String("client-id")) {
        B.ClientId = Value;
        return true;
    }
    if (Key == QLatin1String("site")) {
        // Example: plant-7.north passes; an empty name, a space or a slash fails.
        static const QRegularExpression kName(QStringLiteral("^[A-Za-z0-9_.-]{1,64}$"));
        if (!kName.match(Value).hasMatch())
            return R.Fail(Line, kGatewaySettings,
                          QStringLiteral("site takes 1..64 letters, digits, '_', '.' or '-', not "
                                         "'%1'")
                              .arg(Value));
        S.Site = Value;
        return true;
    }
    if (Key == QLatin1String("poll-period"))
        return ReadPeriod(R, Line, Value, S.PollPeriodMs);
    if (Key == QLatin1String("profile")) {
        // json is the only profile; the value is accepted and nothing is stored.
        if (Value == QLatin1String("json"))
            return true;
        return R.Fail(Line, kGatewaySettings,
                      QStringLiteral("profile takes json, not '%1'").arg(Value));
    }
    if (Key == QLatin1String("port")) {
        QString Why;
        // Port mappings leave S untouched; a failed mapping gives Why as the message, and Fail's
        // false is the result.
        return SetPortMapping(Value, &Why) || R.Fail(Line, kGatewaySettings, Why);
    }
    // Every other key was matched above and kKeys was checked before the call, so what falls past
    // this test is list.
    if (Key == QLatin1String("line"))
        return ReadLine(R, Line, Value, S);
    return ReadList(R, Line, Value, S);
}

// What only the whole file tells: what is missing, and what goes together.
bool CheckWhole(TReader& R, const std::map<QString, int>& Given, TGatewaySettings& S) {
    // 0 stands both for a key never given and, in Fail, for no line number.
    const auto LineOf = [&](const char* Key) {
        const auto Found = Given.find(QLatin1String(Key));
        return Found == Given.end() ? 0 : Found->second;
    };
    if (!LineOf("broker"))
        return R.Fail(0, kGatewaySettings,
                      QStringLiteral("no broker: give 'broker = mqtt://HOST:PORT'"));
    if (!LineOf("site"))
        return R.Fail(0, kGatewaySettings, QStringLiteral("no site: give 'site = NAME'"));
    if (S.Lists.empty())
        return R.Fail(0, kGatewaySettings, QStringLiteral("no site list: give 'list = PATH'"));
    if (S.Broker.Tls && S.Broker.CaFile.isEmpty())
        return R.Fail(LineOf("broker"), kGatewaySettings,
                      QStringLiteral("mqtts needs the broker's CA: give 'ca-file = PATH'"));
    if (!S.Broker.Tls && (LineOf("ca-file") || LineOf("cert-file") || LineOf("key-file")))
        return R.Fail(LineOf("broker"), kGatewaySettings,
                      QStringLiteral("certificates go with mqtts://, not mqtt://"));
    // Of cert and key, the one given is named: only a cert-file points at its line.
    if (S.Broker.CertFile.isEmpty() != S.Broker.KeyFile.isEmpty())
        return R.Fail(LineOf(S.Broker.CertFile.isEmpty() ? "key-file" : "cert-file"),
                      kGatewaySettings, QStringLiteral("cert-file and key-file go together"));
    if (LineOf("password-file") && !LineOf("user"))
        return R.Fail(LineOf("password-file"), kGatewaySettings,
                      QStringLiteral("a password goes with a user: give 'user = NAME'"));
    // Deferred to here so port lines may come after the lists that use them.
    for (const TGatewayList& List : S.Lists)
        for (const TLineEntry& Entry : List.Entries)
            if (PortPath(Entry.Port).isEmpty())
                return R.Fail(List.Line, kGatewaySettings,
                              QStringLiteral("COM%1 of %2 stands for no device: give 'port = "
                                             "COM%1=PATH'")
                                  .arg(Entry.Port)
                                  .arg(List.Path));
    if (S.Broker.ClientId.isEmpty())
        S.Broker.ClientId = QStringLiteral("orvik-gateway-") + S.Site;
    return true;
}

} // namespace

std::optional<TGatewaySettings> ReadGatewaySettings(const QString& Path, QString* Error,
                                                    int* Code) {
    TReader R(Path, Error, Code);
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly)) {
        R.Fail(0, kGatewaySettings, QStringLiteral("cannot be read: %1").arg(File.errorString()));
        return std::nullopt;
    }
    // Checked before readAll so an oversize file is never loaded.
    if (File.size() > kMaxSettingsBytes) {
        R.Fail(0, kGatewaySettings, QStringLiteral("larger than a settings file can be"));
        return std::nullopt;
    }
    TGatewaySettings Settings;
    Settings.File = Path;
    std::map<QString, int> Given; // key, line it was first given on
    // Lines split on LF alone; trimmed below also removes a CR, so CRLF files read the same.
    const QStringList Lines = QString::fromUtf8(File.readAll()).split(u'\n');
    for (int Index = 0; Index < Lines.size(); ++Index) {
        const int Line = Index + 1;
        const QString Text = Lines[Index].trimmed();
        if (Text.isEmpty() || Text.startsWith(u'#'))
            continue;
        const int Equals = int(Text.indexOf(u'='));
        // The first = splits, so COM3=PATH in a port value keeps its own =; with no = at all,
        // Equals is -1 and the line fails below.
        const QString Key = Text.left(Equals).trimmed();
        const QString Value = Text.mid(Equals + 1).trimmed();
        if (Equals < 0 || Value.isEmpty()) {
            R.Fail(Line, kGatewaySettings, QStringLiteral("expected 'KEY = VALUE'"));
            return std::nullopt;
        }
        if (!kKeys.contains(Key)) {
            R.Fail(Line, kGatewaySettings, QStringLiteral("unknown setting '%1'").arg(Key));
            return std::nullopt;
        }
        // Given keeps the first line of a repeatable key; a second line of any other key fails.
        const auto [First, New] = Given.emplace(Key, Line);
        if (!New && !kRepeatable.contains(Key)) {
            R.Fail(Line, kGatewaySettings,
                   QStringLiteral("%1 given twice (first on line %2)").arg(Key).arg(First->second));
            return std::nullopt;
        }
        // A failing value ends the read with Error and Code already set by Fail.
        if (!ReadValue(R, Line, Key, Value, Settings))
            return std::nullopt;
    }
    if (!CheckWhole(R, Given, Settings))
        return std::nullopt;
    return Settings;
}
