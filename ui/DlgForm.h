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

// Where the value dialog goes over the main window. The first show centres it and keeps it on
// the screen; later shows use the halves of each size, which may come out one pixel apart.
QPoint DlgPlace(const QRect& MainFrame, const QSize& DlgFrame, bool FirstShow);

// The small window in which the operator types a new value for one register. Created once,
// hidden between uses, shown non-modally over the main window.
class TDlgForm : public QDialog {
    Q_OBJECT
public:
    // The main window's WriteRegister, returning a TRequestResult.
    using TWriteRegister = std::function<int(quint8 Address, quint8 Register, qint32 Value)>;

    // The main window's description of the instrument and register a value goes to.
    using TDescribe = std::function<TEntryTarget(int Register)>;

    TDlgForm(QWidget* MainForm, TWriteRegister WriteRegister, TDescribe Describe = nullptr);

    // Fills caption, text and target and shows the dialog; an open dialog keeps its place.
    void ShowFor(const QString& Caption, const QString& Text, int NewTag);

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
