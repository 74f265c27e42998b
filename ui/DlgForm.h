#pragma once

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// Whom a value goes to and what it may be, as the dialog shows them.
struct TEntryTarget {
    QString Instrument;
    QString Range;
};

// The instrument a value goes to, fixed when the dialog opens: its port's device, its address
// (0 when the address field held none) and the kind selected.
struct TEntryTo {
    QString Device;
    quint8 Address = 0;
    int Kind = 0;
};

// Where the value dialog goes over the main window. The first show centres it and keeps it on
// the screen; later shows use the halves of each size, which may come out one pixel apart.
QPoint DlgPlace(const QRect& MainFrame, const QSize& DlgFrame, bool FirstShow);

// The small window in which the operator types a new value for one register of one instrument.
// Created once, hidden between uses, shown non-modally over the main window, which may turn to
// other instruments meanwhile: the value goes only to the one the dialog names.
class TDlgForm : public QDialog {
    Q_OBJECT
public:
    // The main window's write to To, returning a TRequestResult.
    using TWriteRegister = std::function<int(const TEntryTo& To, quint8 Register, qint32 Value)>;

    // The main window's description of the instrument and register a value goes to.
    using TDescribe = std::function<TEntryTarget(const TEntryTo& To, int Register)>;

    TDlgForm(QWidget* MainForm, TWriteRegister WriteRegister, TDescribe Describe = nullptr);

    // Fills caption, text and target and shows the dialog; an open dialog keeps its place.
    void ShowFor(const QString& Caption, const QString& Text, int NewTag, const TEntryTo& To = {});

    void FormShow();
    // Receives a typed character and may replace it.
    void MEditKeyPress(QString& Key);
    void OKBtnClick();
    void CancelBtnClick();

    QLineEdit* MEdit;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QLabel* LabelTarget; // the instrument written to
    QLabel* LabelRange;  // the values the register takes
    QLabel* LabelReason; // why the last entry was refused; empty otherwise
    double FValue = 0;
    int Tag = 0;
    TEntryTo To;

protected:
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void ShowTarget();
    // Leaves the typed text selected for correction, with the reason beside it.
    void RefuseEntry(const QString& Reason);

    QWidget* FMainForm;
    TWriteRegister FWriteRegister;
    TDescribe FDescribe;
    bool FShownBefore = false;
};
