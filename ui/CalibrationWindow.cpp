/*
 * Runs a guided calibration on the instrument selected in the main window, across three pages: a
 * preparation form, a step page that follows the procedure's phases, and a result page. Далее on
 * the preparation page checks the entries, saves the figures and session entries, and creates the
 * procedure. From then on the procedure's Changed, Reading, Finished, Withdrawn and Refused
 * signals drive the pages, and the buttons only forward to it. FProcedure is the shared state:
 * null on the preparation page, set from the start of a procedure until the window goes.
 * CalibrationsLetClose asks before the main window closes while any procedure runs, and Finished
 * closes that window again once an abort for close has ended.
 */
#include "CalibrationWindow.h"

#include "BusService.h"
#include "CalibrationCertificate.h"
#include "CalibrationFigures.h"
#include "CalibrationTable.h"
#include "CertificateText.h"
#include "DevKinds.h"
#include "FolderOpener.h"
#include "MForm.h"
#include "MsgBox.h"
#include "PrintPrompt.h"
#include "RecordsDb.h"
#include "SlaveAddress.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <optional>
#include <utility>

namespace {

// Indices into Pages, in the order the constructor adds the pages; reordering the addWidget calls
// means changing these too.
constexpr int kPreparationPage = 0;
constexpr int kStepPage = 1;
constexpr int kResultPage = 2;

// The range is set before the value because setValue clamps to the current range: set first,
// 655.35 would be cut to the default top of 99.99.
QDoubleSpinBox* NewFigure(double Max, double Value, int Decimals = 2) {
    auto* Box = new QDoubleSpinBox;
    Box->setDecimals(Decimals);
    Box->setRange(0, Max);
    Box->setValue(Value);
    return Box;
}

// What the engineer typed for the last procedure, offered for the next instrument until the
// program ends: a run of instruments shares them.
struct TSessionEntries {
    QString Engineer;
    QString Site;
    double Gas = 0;
    QString Cylinder;
    QString Balance;
    QDate Expiry;
    QString Accuracy;
};

// A function-local static, so it lives until the program ends and stays empty until the first
// procedure starts; NextClicked replaces it and CreatePreparation reads it.
std::optional<TSessionEntries>& Session() {
    static std::optional<TSessionEntries> Entries;
    return Entries;
}

// Shown in place of a figure the record leaves empty.
QString OrDash(const QString& Text) {
    return Text.isEmpty() ? QStringLiteral("—") : Text;
}

// As with NewFigure, the range goes first so a value above the default top of 99 (600 for Window,
// say) is not clamped.
QSpinBox* NewCount(int Min, int Max, int Value) {
    auto* Box = new QSpinBox;
    Box->setRange(Min, Max);
    Box->setValue(Value);
    return Box;
}

} // namespace

TCalibrationWindow::TCalibrationWindow(TMForm* Form, const QString& DatabasePath,
                                       const QString& CertificateFolder)
    : QDialog(Form), FForm(Form), FDatabasePath(DatabasePath), FFolder(CertificateFolder) {
    setWindowTitle(tr("Калибровка"));
    // Pages are added in the order of kPreparationPage, kStepPage and kResultPage.
    Pages = new QStackedWidget;
    Pages->addWidget(CreatePreparation());
    Pages->addWidget(CreateStep());
    Pages->addWidget(CreateResult());
    Back = new QPushButton(tr("Назад"));
    Next = new QPushButton(tr("Далее"));
    Abort = new QPushButton(tr("Прервать"));
    connect(Back, &QPushButton::clicked, this, &TCalibrationWindow::BackClicked);
    connect(Next, &QPushButton::clicked, this, &TCalibrationWindow::NextClicked);
    // Прервать goes through reject, which aborts a running procedure instead of closing the
    // dialog.
    connect(Abort, &QPushButton::clicked, this, &TCalibrationWindow::reject);
    auto* Buttons = new QHBoxLayout;
    Buttons->addStretch();
    Buttons->addWidget(Back);
    Buttons->addWidget(Next);
    Buttons->addWidget(Abort);
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(Pages);
    Layout->addLayout(Buttons);
    // Enter is "Далее" on every page, never "Прервать": no button takes it by having the focus.
    for (QPushButton* Button : {Back, Next, Abort})
        Button->setAutoDefault(false);
    Next->setDefault(true);
    // Nothing to go back to on the preparation page; ShowStep enables it once a procedure runs.
    Back->setEnabled(false);
    // Filled once now, then again on each change of the main window's selection connected below.
    ShowInstrument();
    // Queued: the main window takes a choice in its own handlers first.
    connect(Form->CBPortNum, &QComboBox::currentIndexChanged, this,
            &TCalibrationWindow::ShowInstrument, Qt::QueuedConnection);
    connect(Form->CBAddr, &QComboBox::currentTextChanged, this, &TCalibrationWindow::ShowInstrument,
            Qt::QueuedConnection);
    connect(Form->CBDev, &QComboBox::currentIndexChanged, this, &TCalibrationWindow::ShowInstrument,
            Qt::QueuedConnection);
    connect(Form, &TMForm::InstrumentFound, this, &TCalibrationWindow::ShowInstrument,
            Qt::QueuedConnection);
    connect(Form, &TMForm::ReadShown, this, &TCalibrationWindow::ShowInstrument,
            Qt::QueuedConnection);
}

// By the port's name, never its device path; the serial number as the last read showed it.
void TCalibrationWindow::ShowInstrument() {
    const std::optional<quint8> Address = ParseSlaveAddress(FForm->CBAddr->currentText());
    // An address that does not parse finds nothing, and the serial then shows as "неизвестен", as
    // it does for an instrument found with no serial.
    const TInstrument* Found =
        Address ? FForm->Instruments.Find(FForm->PortDevice(), *Address) : nullptr;
    const QString Serial = Found && !Found->Serial.isEmpty() ? Found->Serial : tr("неизвестен");
    Instrument->setText(tr("Прибор: %1, зав. № %2, адрес %3, %4")
                            .arg(ShownKindName(FForm->FDevKind), Serial,
                                 FForm->CBAddr->currentText(), FForm->CBPortNum->currentText()));
}

QWidget* TCalibrationWindow::CreatePreparation() {
    // Defaults only gives the Inhibit box its starting state; Kept holds the figures saved when
    // the last procedure started.
    const TCalibrationSetup Defaults;
    const TCalibrationFigures Kept = TCalibrationFigures::Load();
    Engineer = new QLineEdit;
    Site = new QLineEdit;
    Tag = new QLineEdit;
    Mode = new QComboBox;
    Mode->addItems({ShownCalibrationModeText(TCalibrationMode::Bump),
                    ShownCalibrationModeText(TCalibrationMode::Calibration)});
    // Setup turns this into hundredths, so the top of 655.35 becomes 65535.
    Gas = NewFigure(655.35, 0);
    Cylinder = new QLineEdit;
    Balance = new QLineEdit(tr("воздух"));
    Expiry = new QDateEdit(QDate::currentDate().addYears(1));
    Expiry->setCalendarPopup(true);
    Accuracy = new QLineEdit;
    Inhibit = new QCheckBox(tr("Фиксировать токовый выход на время подачи газа"));
    Inhibit->setChecked(Defaults.Inhibit);
    Band = NewFigure(655.35, Kept.Band);
    // At its minimum of 0 the box shows "по диапазону" instead of the number.
    Band->setSpecialValueText(tr("по диапазону"));
    Window = NewCount(1, 600, Kept.WindowSeconds);
    Limit = NewCount(1, 3600, Kept.LimitSeconds);
    Tolerance = NewFigure(100, Kept.Tolerance, 1);
    Interval = NewCount(1, 3650, Kept.IntervalDays);
    LoopTolerance = NewFigure(4, Kept.LoopTolerance);
    Instrument = new QLabel;
    auto* Page = new QWidget;
    auto* Form = new QFormLayout(Page);
    Form->addRow(Instrument);
    Form->addRow(tr("Исполнитель"), Engineer);
    Form->addRow(tr("Объект"), Site);
    Form->addRow(tr("Позиция"), Tag);
    Form->addRow(tr("Вид работ"), Mode);
    Form->addRow(tr("ПГС, %об"), Gas);
    Form->addRow(tr("Баллон (партия)"), Cylinder);
    Form->addRow(tr("Газ-разбавитель"), Balance);
    Form->addRow(tr("Годен до"), Expiry);
    Form->addRow(tr("Погрешность ПГС"), Accuracy);
    Form->addRow(Inhibit);
    Form->addRow(tr("Полоса стабильности, %об"), Band);
    Form->addRow(tr("Окно стабильности, с"), Window);
    Form->addRow(tr("Предел ожидания, с"), Limit);
    Form->addRow(tr("Допуск, %"), Tolerance);
    Form->addRow(tr("Интервал проверок, сут"), Interval);
    Form->addRow(tr("Допуск токового выхода, мА"), LoopTolerance);
    // This Kept shadows the figures above: the entries of the last started procedure replace the
    // blank or default fields; Tag, Mode, Inhibit and the figures are not among them.
    if (const std::optional<TSessionEntries>& Kept = Session()) {
        Engineer->setText(Kept->Engineer);
        Site->setText(Kept->Site);
        Gas->setValue(Kept->Gas);
        Cylinder->setText(Kept->Cylinder);
        Balance->setText(Kept->Balance);
        Expiry->setDate(Kept->Expiry);
        Accuracy->setText(Kept->Accuracy);
    }
    return Page;
}

QWidget* TCalibrationWindow::CreateStep() {
    Prompt = new QLabel;
    Prompt->setWordWrap(true);
    Live = new QLabel;
    // The meter and the controller check stay hidden until ShowStep shows them in the phases that
    // use them.
    Meter = NewFigure(25, 0);
    Meter->setSuffix(tr(" мА"));
    Meter->setVisible(false);
    ControllerInhibited = new QCheckBox(tr("Сигнализация на контроллере заблокирована"));
    ControllerInhibited->setVisible(false);
    // Ticking the box re-runs ShowStep, which enables Далее in a Confirm phase that asks for it.
    connect(ControllerInhibited, &QCheckBox::toggled, this, &TCalibrationWindow::ShowStep);
    ReleaseReason = new QLineEdit;
    ReleaseReason->setPlaceholderText(tr("Причина освобождения выхода до снятия газа"));
    ReleaseNow = new QPushButton(tr("Освободить выход"));
    ReleaseNow->setAutoDefault(false);
    // Each edit re-runs ShowStep, so ReleaseNow is enabled only while the trimmed reason is not
    // blank.
    connect(ReleaseReason, &QLineEdit::textChanged, this, &TCalibrationWindow::ShowStep);
    // Hands the typed reason to the procedure, the other way the clear-down ends besides the gas
    // going.
    connect(ReleaseNow, &QPushButton::clicked, this,
            [this] { FProcedure->ReleaseAnyway(ReleaseReason->text()); });
    auto* Release = new QHBoxLayout;
    Release->addWidget(ReleaseReason);
    Release->addWidget(ReleaseNow);
    auto* Page = new QWidget;
    auto* Layout = new QVBoxLayout(Page);
    Layout->addWidget(Prompt);
    Layout->addWidget(Live);
    Layout->addWidget(Meter);
    Layout->addWidget(ControllerInhibited);
    Layout->addLayout(Release);
    Layout->addStretch();
    return Page;
}

QWidget* TCalibrationWindow::CreateResult() {
    Result = new QLabel;
    Result->setWordWrap(true);
    OpenFolder = new QPushButton(tr("Открыть папку"));
    // The leading :: calls the free function; inside the class the bare name is the button.
    connect(OpenFolder, &QPushButton::clicked, this, [this] {
        ::OpenFolder(this, FFolder, tr("Файловый менеджер не открылся. Папка сертификатов:\n%1"));
    });
    Print = new QPushButton(tr("Печать…"));
    OpenFolder->setAutoDefault(false);
    Print->setAutoDefault(false);
    connect(Print, &QPushButton::clicked, this, &TCalibrationWindow::PrintClicked);
    auto* Buttons = new QHBoxLayout;
    Buttons->addWidget(OpenFolder);
    Buttons->addWidget(Print);
    Buttons->addStretch();
    auto* Page = new QWidget;
    auto* Layout = new QVBoxLayout(Page);
    Layout->addWidget(Result);
    Layout->addLayout(Buttons);
    Layout->addStretch();
    return Page;
}

// The six procedure figures as the form shows them; Setup uses them, and NextClicked saves them
// for the next preparation page.
TCalibrationFigures TCalibrationWindow::Figures() const {
    TCalibrationFigures F;
    F.Band = Band->value();
    F.WindowSeconds = Window->value();
    F.LimitSeconds = Limit->value();
    F.Tolerance = Tolerance->value();
    F.IntervalDays = Interval->value();
    F.LoopTolerance = LoopTolerance->value();
    return F;
}

// Gas and Band go into whole hundredths, rounded: 2.5 %об becomes 250. Mode index 1 is
// Calibration, as addItems ordered them; any other index is Bump.
TCalibrationSetup TCalibrationWindow::Setup() const {
    TCalibrationSetup S;
    S.Engineer = Engineer->text();
    S.Site = Site->text();
    S.Tag = Tag->text();
    S.Mode = Mode->currentIndex() == 1 ? TCalibrationMode::Calibration : TCalibrationMode::Bump;
    S.Gas = qint32(std::lround(Gas->value() * 100));
    S.Cylinder = Cylinder->text();
    S.Balance = Balance->text();
    S.Expiry = Expiry->date();
    S.Accuracy = Accuracy->text();
    S.Inhibit = Inhibit->isChecked();
    const TCalibrationFigures F = Figures();
    S.Rule.Band = qint32(std::lround(F.Band * 100));
    S.Rule.WindowSeconds = F.WindowSeconds;
    S.Rule.LimitSeconds = F.LimitSeconds;
    S.Tolerance = F.Tolerance;
    S.IntervalDays = F.IntervalDays;
    S.LoopTolerance = F.LoopTolerance;
    // PollMs comes from the public field, not from the form.
    S.PollMs = PollMs;
    return S;
}

void TCalibrationWindow::NextClicked() {
    // With a procedure under way, Далее hands over the meter value and the controller
    // confirmation, then moves the procedure on.
    if (FProcedure) {
        // Each point of the loop check is read afresh, never offered the one before.
        const bool Loop = FProcedure->Phase() == TCalibrationProcedure::TPhase::LoopShown;
        FProcedure->SetMeter(Meter->value());
        if (ControllerInhibited->isChecked())
            FProcedure->ConfirmControllerInhibited();
        FProcedure->Next();
        // After the 4 mA point the box starts again from 0 for the 20 mA point.
        if (Loop)
            Meter->setValue(0);
        return;
    }
    // With no procedure, Далее starts one.
    const TCalibrationSetup S = Setup();
    const std::optional<quint8> Address = ParseSlaveAddress(FForm->CBAddr->currentText());
    // The main window's image is offered to Refusal only when it belongs to this address and kind;
    // otherwise Refusal gets null.
    const TRegImage* Known =
        Address && FForm->ImageOf(*Address).BelongsTo(*Address, FForm->FDevKind)
            ? &FForm->ImageOf(*Address)
            : nullptr;
    const QString Refused =
        TCalibrationProcedure::Refusal(S, FForm->FDevKind, QDate::currentDate(), Known);
    // A refusal text wins; only when Refusal passes does a missing address give its own message.
    if (!Refused.isEmpty() || !Address) {
        MsgBox::Show({this, QMessageBox::Warning, windowTitle(),
                      Refused.isEmpty() ? tr("Не указан адрес прибора") : Refused, QString()});
        return;
    }
    // Figures and session entries are kept only once the checks have passed, so a refused start
    // leaves them as they were.
    Figures().Save();
    Session() = TSessionEntries{Engineer->text(), Site->text(),   Gas->value(),    Cylinder->text(),
                                Balance->text(),  Expiry->date(), Accuracy->text()};
    // Parented to the window, so it goes with it; BackToPreparation deletes it sooner.
    FProcedure =
        new TCalibrationProcedure(TInstrumentHandle(*FForm->Bus, FForm->PortDevice(), *Address),
                                  FForm->FDevKind, FForm->CBPortNum->currentText(), S, this);
    // Connected before Start, so no signal from the start is missed.
    connect(FProcedure, &TCalibrationProcedure::Changed, this, &TCalibrationWindow::ShowStep);
    connect(FProcedure, &TCalibrationProcedure::Reading, this, &TCalibrationWindow::ShowReading);
    connect(FProcedure, &TCalibrationProcedure::Finished, this, &TCalibrationWindow::Finished);
    connect(FProcedure, &TCalibrationProcedure::Withdrawn, this,
            &TCalibrationWindow::BackToPreparation);
    connect(FProcedure, &TCalibrationProcedure::Refused, this, [this](const QString& Why) {
        BackToPreparation();
        MsgBox::Show({this, QMessageBox::Warning, windowTitle(), Why, QString()});
    });
    Pages->setCurrentIndex(kStepPage);
    // The step page is cleared of the last procedure's reading, confirmation and reason.
    Live->clear();
    ControllerInhibited->setChecked(false);
    ReleaseReason->clear();
    FProcedure->Start();
}

// Before the procedure has sent a command the preparation can still change; after, a step's
// reading is taken again.
void TCalibrationWindow::BackClicked() {
    // On the preparation page Back does nothing.
    if (!FProcedure)
        return;
    // Withdrawn is connected to BackToPreparation, which returns to the form.
    if (FProcedure->CanWithdraw())
        FProcedure->Withdraw();
    else
        FProcedure->Back();
}

void TCalibrationWindow::BackToPreparation() {
    // Reached from the procedure's own signals, so it is deleted later, after its emitter has
    // returned; FProcedure is nulled first so Running and ShowStep see no procedure.
    std::exchange(FProcedure, nullptr)->deleteLater();
    Pages->setCurrentIndex(kPreparationPage);
    Back->setEnabled(false);
    Next->setEnabled(true);
}

// Prints the certificate of the last result from what Finished kept; the document name is the
// certificate file's base name, empty when writing the file failed.
void TCalibrationWindow::PrintClicked() {
    QPrinter Printer(QPrinter::HighResolution);
    Printer.setDocName(QFileInfo(FCertificate).completeBaseName());
    Printer.setPageSize(QPageSize(QPageSize::A4));
    if (PrintPrompt::Ask(this, Printer))
        PrintCertificate(Printer, FResult, FNumber, FLink);
}

void TCalibrationWindow::keyPressEvent(QKeyEvent* Event) {
    // Esc would otherwise reach reject and abort; once the procedure is Done or absent it closes
    // as usual.
    if (Event->key() == Qt::Key_Escape && Running())
        return Event->accept();
    QDialog::keyPressEvent(Event);
}

// Closing the window while the procedure runs aborts it, so that the output is put back; the
// result page stays.
void TCalibrationWindow::reject() {
    // The dialog stays open on an abort; once the phase is Done, or with no procedure, it closes.
    if (FProcedure && FProcedure->Phase() != TCalibrationProcedure::TPhase::Done)
        FProcedure->Abort();
    else
        QDialog::reject();
}

// Rebuilds the step page from the procedure's phase and step; runs on Changed and on edits of the
// controller box and the release reason.
void TCalibrationWindow::ShowStep() {
    using P = TCalibrationProcedure::TPhase;
    if (!FProcedure)
        return;
    const bool Zero = FProcedure->Step() == TCalibrationProcedure::TStep::Zero;
    // The record's Gas is put in as it stands.
    const QString Gas = Zero ? tr("нулевой газ") : tr("ПГС %1 %об").arg(FProcedure->Record().Gas);
    switch (FProcedure->Phase()) {
    case P::Identifying:
        Prompt->setText(tr("Чтение прибора…"));
        break;
    case P::Writing:
        Prompt->setText(tr("Запись в прибор…"));
        break;
    case P::WaitGas:
        Prompt->setText(tr("Подайте %1 и нажмите «Далее».").arg(Gas));
        break;
    case P::Watching:
        Prompt->setText(tr("Подаётся %1; ждём стабильного показания.").arg(Gas));
        break;
    case P::Confirm:
        Prompt->setText(FProcedure->ConfirmationText());
        break;
    case P::LoopShown:
        Prompt->setText(
            tr("Токовый выход задан на %1 мА. Введите показание "
               "миллиамперметра и нажмите «Далее».")
                .arg(FProcedure->Step() == TCalibrationProcedure::TStep::Loop4 ? 4 : 20));
        break;
    case P::ClearDown:
        // ClearLevel is in hundredths: 150 shows as 1.50, with the locale's decimal point.
        Prompt->setText(tr("Снимите газ. Токовый выход будет освобождён, когда показание "
                           "установится ниже порога 1 (%1 %об).")
                            .arg(QLocale().toString(FProcedure->ClearLevel() / 100.0, 'f', 2)));
        break;
    // The prompt is left as it was; Finished switches to the result page.
    case P::Done:
        break;
    }
    const bool Asks = FProcedure->AsksControllerInhibit();
    const bool Clearing = FProcedure->Phase() == P::ClearDown;
    // Далее is enabled only where the operator acts: gas applied, a confirmation (with the
    // controller box ticked when the procedure asks for it), a meter reading. In the other phases
    // the procedure moves on by itself.
    Next->setEnabled(
        FProcedure->Phase() == P::WaitGas ||
        (FProcedure->Phase() == P::Confirm && (!Asks || ControllerInhibited->isChecked())) ||
        FProcedure->Phase() == P::LoopShown);
    Meter->setVisible(FProcedure->Phase() == P::LoopShown);
    ControllerInhibited->setVisible(Asks);
    ReleaseReason->setVisible(Clearing);
    ReleaseNow->setVisible(Clearing);
    ReleaseNow->setEnabled(Clearing && !ReleaseReason->text().trimmed().isEmpty());
    // The clear-down ends by the gas gone or by a reason given, never by an abort.
    Abort->setEnabled(!Clearing);
    // In Confirm, Back reaches the procedure's Back, since BackClicked withdraws only when
    // CanWithdraw holds.
    Back->setEnabled(FProcedure->CanWithdraw() || FProcedure->Phase() == P::Confirm);
}

// Value is in hundredths: 1234 shows as 12.34 %об; Seconds shows rounded to whole seconds.
void TCalibrationWindow::ShowReading(qint32 Value, TStabilityWatch::TState State, double Seconds) {
    const bool Clearing = FProcedure->Phase() == TCalibrationProcedure::TPhase::ClearDown;
    // Any state other than Stable and OffTarget reads as unstable; OffTarget reads as stable, but
    // above threshold 1 while clearing down and outside the gas tolerance otherwise.
    const QString Mark = State == TStabilityWatch::TState::Stable      ? tr("стабильно")
                         : State != TStabilityWatch::TState::OffTarget ? tr("нестабильно")
                         : Clearing ? tr("стабильно, не ниже порога 1")
                                    : tr("стабильно, вне допуска ПГС");
    Live->setText(tr("%1 %об — %2, %3 с")
                      .arg(QLocale().toString(Value / 100.0, 'f', 2), Mark)
                      .arg(QLocale().toString(Seconds, 'f', 0)));
}

// The record and its certificate are kept whatever the verdict, the certificate named by the
// record's number in the register and never over another file. The record goes first, naming
// the certificate's file, so that the certificate can print the record's link in the chain.
void TCalibrationWindow::Finished() {
    // Record is FResult itself, so the certificate path set below stays in the result that
    // printing uses.
    TCalibrationRecord& Record = FResult = FProcedure->Record();
    QString Error;
    TRecordsDb Db(FDatabasePath);
    TCalibrationTable Table(Db);
    // The register's count plus one: with 41 records this one is 42. A failed select counts as
    // empty, giving 1, and leaves its message in Error.
    FNumber = Table.Select(QString(), &Error).value_or(QList<TCalibrationRecord>()).size() + 1;
    QDir().mkpath(FFolder);
    // FreeCertificatePath picks a name that no file in the folder takes yet.
    const QString Path = FreeCertificatePath(FFolder, CertificateName(Record, FNumber));
    Record.Certificate = Path;
    // Add fills FLink, which the certificate then prints.
    const bool Kept = Table.Add(Record, &Error, &FLink);
    // The certificate is written even when Add failed, with FLink as Add left it.
    if (WriteCertificate(Path, Record, &Error, FNumber, FLink))
        FCertificate = Path;
    if (Kept)
        emit Recorded();
    QString Text = QStringLiteral("%1: %2").arg(Record.Mode, Record.Verdict);
    if (!Record.Reason.isEmpty())
        Text += QStringLiteral(" (%1)").arg(Record.Reason);
    Text += ResultFigures(Record);
    if (!Record.Due.isEmpty())
        Text += tr("\nСледующая проверка: %1").arg(Record.Due);
    if (!FCertificate.isEmpty())
        Text += tr("\nПротокол: %1").arg(FCertificate);
    // Both failures write the same Error, so when both fail the second message is shown.
    if (!Kept || FCertificate.isEmpty())
        Text += tr("\nОшибка: %1").arg(Error);
    Result->setText(Text);
    Pages->setCurrentIndex(kResultPage);
    Next->setEnabled(false);
    Back->setEnabled(false);
    Abort->setText(tr("Закрыть"));
    // EndForClose set the flag. The close is queued until this handler and the procedure's signal
    // have returned; CalibrationsLetClose then finds this window Done.
    if (FClosingForm)
        QTimer::singleShot(0, FForm, &QWidget::close);
}

// The figures the verdict stands on, each on a line of its own.
QString TCalibrationWindow::ResultFigures(const TCalibrationRecord& R) {
    QString Text;
    if (!R.ZeroFound.isEmpty())
        Text += tr("\nНоль: до %1 %об, после %2 %об").arg(R.ZeroFound, OrDash(R.ZeroLeft));
    // With no after reading only the reading found is shown; otherwise both, each with its
    // deviation from the gas.
    if (!R.SpanFound.isEmpty() && R.SpanLeft.isEmpty())
        Text += tr("\nПГС %1 %об: показание %2 %об (%3), T90 %4 с")
                    .arg(R.Gas, R.SpanFound, OrDash(DeviationText(R.SpanFound, R.Gas)), R.T90);
    else if (!R.SpanFound.isEmpty())
        Text += tr("\nПГС %1 %об: до %2 %об (%3), после %4 %об (%5), T90 %6 с")
                    .arg(R.Gas, R.SpanFound, OrDash(DeviationText(R.SpanFound, R.Gas)), R.SpanLeft,
                         OrDash(DeviationText(R.SpanLeft, R.Gas)), R.T90);
    if (!R.Loop4.isEmpty())
        Text += tr("\nТоковый выход: 4 мА — %1 мА, 20 мА — %2 мА").arg(R.Loop4, OrDash(R.Loop20));
    return Text;
}

bool TCalibrationWindow::Running() const {
    return FProcedure && FProcedure->Phase() != TCalibrationProcedure::TPhase::Done;
}

// What runs, on which instrument, in the words of the main window's question.
QString TCalibrationWindow::RunningText() const {
    // Needs a procedure; CalibrationsLetClose calls it only for running windows. Mode keeps the
    // text chosen on the preparation page.
    const TCalibrationRecord& R = FProcedure->Record();
    return tr("%1: %2, адрес %3, %4")
        .arg(Mode->currentText(), R.Port, R.Address, ShownKindName(FProcedure->Kind()));
}

// The main window closes once the procedure has put its output back and kept its record.
void TCalibrationWindow::EndForClose() {
    // Set before Abort, so Finished sees it when the procedure ends.
    FClosingForm = true;
    FProcedure->Abort();
}

bool CalibrationsLetClose(TMForm* Form) {
    QList<TCalibrationWindow*> Running;
    for (TCalibrationWindow* Window :
         Form->findChildren<TCalibrationWindow*>(QString(), Qt::FindDirectChildrenOnly)) {
        // A window already ending for close means the operator has answered: the main window waits
        // for it without asking again.
        if (Window->Running() && Window->ClosingForm())
            return false;
        if (Window->Running())
            Running << Window;
    }
    if (Running.isEmpty())
        return true;
    QStringList Procedures;
    for (const TCalibrationWindow* Window : Running)
        Procedures << Window->RunningText();
    TMsgBoxQuestion Question;
    Question.Parent = Form;
    Question.Title = TCalibrationWindow::tr("Калибровка");
    Question.Text = TCalibrationWindow::tr("Идёт процедура:\n%1\n\nВыйти, прервав её? Токовый "
                                           "выход будет возвращён, в реестр калибровок "
                                           "запишется «Прервано».")
                        .arg(Procedures.join(u'\n'));
    Question.Buttons = {TCalibrationWindow::tr("Прервать и выйти"),
                        TCalibrationWindow::tr("Отмена")};
    // Anything other than the first button keeps the main window open and the procedures running.
    if (MsgBox::Ask(Question) != 0)
        return false;
    for (TCalibrationWindow* Window : Running)
        Window->EndForClose();
    // False even when the operator agrees: each window's Finished closes the main window again,
    // and the last to end lets it through.
    return false;
}
