#pragma once

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <functional>

class QLineEdit;
class QPushButton;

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

    TDlgForm(QWidget* MainForm, TWriteRegister WriteRegister);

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
    double FValue = 0;
    int Tag = 0;

protected:
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void ResetEntry();

    QWidget* FMainForm;
    TWriteRegister FWriteRegister;
    bool FShownBefore = false;
};
