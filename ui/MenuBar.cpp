/*
 * Builds the main window's menu bar with three menus and wires each action to its handler: the
 * readings log, the journal export and folder, the reason setting, exit, the records' windows and
 * the about box. Each action gets an object name, so it can be found by name. The bar is placed as
 * the form layout's menu bar. The readings log's Failed signal unticks the log action and shows an
 * error box, so the tick stays in step with whether the log is on.
 */
#include "MenuBar.h"

#include "ChangeReason.h"
#include "CsvFormat.h"
#include "FilePrompt.h"
#include "FolderOpener.h"
#include "FormRecords.h"
#include "GasTrend.h"
#include "InterfaceLanguage.h"
#include "JournalExport.h"
#include "JournalRecorder.h"
#include "JournalTable.h"
#include "JournalView.h"
#include "LineView.h"
#include "MForm.h"
#include "MsgBox.h"
#include "OrvikVersion.h"
#include "ReadingsLog.h"
#include "RecordsDb.h"
#include "TrafficMonitor.h"

#include <QFileInfo>
#include <QLayout>

namespace {

// Marked with QT_TRANSLATE_NOOP under the "TMenuBar" context, so that tr(kLicence) in ShowAbout
// finds its translation at run time.
const char* const kLicence =
    QT_TRANSLATE_NOOP("TMenuBar", "Copyright (C) 2026 the ORVIK service utility developers.\n"
                                  "Qt распространяется на условиях GNU LGPL v3.");

// The object name is taken from Name, so each action can be looked up by the same name it is
// stored under.
QAction* NewAction(QMenu* Menu, const QString& Text, const char* Name) {
    QAction* Action = Menu->addAction(Text);
    Action->setObjectName(QLatin1String(Name));
    return Action;
}

// Raising and activating as well as showing brings a window that is already open in front of the
// main window, instead of leaving it behind.
void ShowOnTop(QWidget* Window) {
    Window->show();
    Window->raise();
    Window->activateWindow();
}

} // namespace

TMenuBar::TMenuBar(TMForm* Form, TFormRecords* Records)
    : QMenuBar(Form), FForm(Form), FRecords(Records) {
    setObjectName(QStringLiteral("MenuBar"));
    QMenu* File = addMenu(tr("Файл"));
    ActLog = NewAction(File, tr("Записывать показания…"), "ActLog");
    ActLog->setCheckable(true);
    ActExportJournal = NewAction(File, tr("Экспорт журнала…"), "ActExportJournal");
    ActJournalFolder = NewAction(File, tr("Открыть папку журнала"), "ActJournalFolder");
    ActRequireReason = NewAction(File, tr("Требовать причину изменений"), "ActRequireReason");
    ActRequireReason->setCheckable(true);
    // The tick starts from the stored setting; any later change of tick reaches SetReasonRequired
    // through the toggled connection below.
    ActRequireReason->setChecked(IsReasonRequired());
    File->addSeparator();
    ActExit = NewAction(File, tr("Выход"), "ActExit");
    QMenu* View = addMenu(tr("Вид"));
    ActTraffic = NewAction(View, tr("Обмен по линии…"), "ActTraffic");
    ActTraffic->setShortcut(QKeySequence(QStringLiteral("Ctrl+T")));
    ActTrend = NewAction(View, tr("График…"), "ActTrend");
    ActTrend->setShortcut(QKeySequence(QStringLiteral("Ctrl+G")));
    ActJournal = NewAction(View, tr("Журнал…"), "ActJournal");
    ActJournal->setShortcut(QKeySequence(QStringLiteral("Ctrl+J")));
    ActLine = NewAction(View, tr("Линия…"), "ActLine");
    ActLine->setShortcut(QKeySequence(QStringLiteral("Ctrl+L")));
    QMenu* Help = addMenu(tr("Справка"));
    ActAbout = NewAction(Help, tr("О программе"), "ActAbout");

    // Above the controls, which keep their places.
    Form->layout()->setMenuBar(this);

    connect(ActLog, &QAction::triggered, this, &TMenuBar::SwitchLog);
    connect(ActExportJournal, &QAction::triggered, this, &TMenuBar::ExportJournalFile);
    connect(ActJournalFolder, &QAction::triggered, this, &TMenuBar::OpenJournalFolder);
    // Connected to toggled rather than triggered, so every change of check state stores the
    // setting.
    connect(ActRequireReason, &QAction::toggled, this, &SetReasonRequired);
    connect(ActExit, &QAction::triggered, Form, &QWidget::close);
    connect(ActTraffic, &QAction::triggered, this, [this] { ShowOnTop(FRecords->Monitor); });
    connect(ActTrend, &QAction::triggered, this, [this] { ShowOnTop(FRecords->Trend); });
    connect(ActJournal, &QAction::triggered, this, [this] { ShowOnTop(FRecords->JournalView); });
    connect(ActLine, &QAction::triggered, this, [this] { ShowOnTop(FRecords->Line); });
    connect(ActAbout, &QAction::triggered, this, &TMenuBar::ShowAbout);
    // The log has already stopped itself when this fires. setChecked emits toggled, not triggered,
    // so unticking here does not call SwitchLog again.
    connect(Records->Log, &TReadingsLog::Failed, this, [this](const QString& Error) {
        ActLog->setChecked(false);
        MsgBox::Show({FForm, QMessageBox::Critical, FForm->windowTitle(),
                      tr("Запись показаний остановлена: файл не записан."), Error});
    });
}

// Ticking asks for the file; cancelling leaves the log off.
void TMenuBar::SwitchLog(bool On) {
    TReadingsLog* Log = FRecords->Log;
    if (!On) {
        Log->Stop();
        return;
    }
    // An empty path is taken as the operator cancelling the file prompt.
    const QString Path =
        FilePrompt::AskSavePath(FForm, tr("Записывать показания"), QStringLiteral("CSV (*.csv)"));
    QString Error;
    if (!Path.isEmpty() && Log->Start(Path, &Error))
        return;
    // Reached on a cancel or on a failed start: the tick is taken back, and an error box is shown
    // only when a path had been given.
    ActLog->setChecked(false);
    if (!Path.isEmpty())
        MsgBox::Show({FForm, QMessageBox::Critical, FForm->windowTitle(),
                      tr("Не могу записать файл показаний."), Error});
}

// Every record, oldest first.
void TMenuBar::ExportJournalFile() {
    const QString Path =
        FilePrompt::AskSavePath(FForm, tr("Экспорт журнала"), QStringLiteral("CSV (*.csv)"));
    if (Path.isEmpty())
        return;
    // The export opens its own database object on the journal's file and uses the separator of the
    // current locale.
    TRecordsDb Db(FRecords->Journal->Path());
    QString Error;
    if (!ExportJournal(Db, {}, Path, CsvSeparator(), &Error))
        MsgBox::Show({FForm, QMessageBox::Critical, FForm->windowTitle(),
                      tr("Журнал не экспортирован."), Error});
}

// Through the desktop's opener; where it is missing, or finds no file manager, the operator
// gets the path to open by hand.
void TMenuBar::OpenJournalFolder() {
    OpenFolder(FForm, QFileInfo(FRecords->Journal->Path()).path(),
               tr("Файловый менеджер не открылся. Папка журнала:\n%1"));
}

void TMenuBar::ShowAbout() {
    // The English product name is used only when the interface language is English; any other
    // language gets the Russian name.
    const QString Product = TranslatedLanguage() == QLocale::English
                                ? QStringLiteral(ORVIK_PRODUCT)
                                : QStringLiteral(ORVIK_PRODUCT_RU);
    MsgBox::Show({FForm, QMessageBox::Information, tr("О программе"),
                  VersionText(Product, tr("%1 %2\nQt %3 (собрана с Qt %4)\n")) + QLatin1Char('\n') +
                      tr(kLicence),
                  QString()});
}
