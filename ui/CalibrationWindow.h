#pragma once

#include "CalibrationFigures.h"
#include "CalibrationProcedure.h"
#include "RecordChain.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class TMForm;

// "Калибровка прибора…": the guided procedure for the instrument selected, a page a step with
// Назад / Далее / Прервать. The procedure's figures come from the settings and go back there
// once a procedure starts. The result page writes the register's record and the certificate,
// and prints it.
class TCalibrationWindow : public QDialog {
    Q_OBJECT
public:
    TCalibrationWindow(TMForm* Form, const QString& DatabasePath, const QString& CertificateFolder);

    // Preparation.
    QLabel* Instrument; // the one the procedure starts on, as the main window stands
    QLineEdit* Engineer;
    QLineEdit* Site;
    QLineEdit* Tag;
    QComboBox* Mode; // bump test, calibration
    QDoubleSpinBox* Gas;
    QLineEdit* Cylinder;
    QLineEdit* Balance;
    QDateEdit* Expiry;
    QLineEdit* Accuracy;
    QCheckBox* Inhibit;
    QDoubleSpinBox* Band;
    QSpinBox* Window;
    QSpinBox* Limit;
    QDoubleSpinBox* Tolerance;
    QSpinBox* Interval;
    QDoubleSpinBox* LoopTolerance;
    // The steps and the result.
    QLabel* Prompt;
    QLabel* Live;
    QDoubleSpinBox* Meter; // the loop check: what the engineer's meter shows
    // Before a command that frees the output: the plant's alarm is inhibited at the controller.
    QCheckBox* ControllerInhibited;
    // Clear-down: the reason to release the output before the gas is gone, and the button.
    QLineEdit* ReleaseReason;
    QPushButton* ReleaseNow;
    QLabel* Result;
    QPushButton* Back;
    QPushButton* Next;
    QPushButton* Abort;
    QPushButton* OpenFolder;
    QPushButton* Print; // the certificate, as the PDF has it
    QStackedWidget* Pages;

    // The running procedure; none before Далее on the preparation page.
    TCalibrationProcedure* Procedure() const { return FProcedure; }
    // Where the last result's certificate went; empty before.
    QString CertificatePath() const { return FCertificate; }
    // Readings are polled this often (shorter in tests).
    int PollMs = 1000;

    void reject() override;
    // Esc leaves a running procedure alone: only Прервать aborts it.
    void keyPressEvent(QKeyEvent* Event) override;

    // A procedure runs: it has started and not yet ended.
    bool Running() const;
    QString RunningText() const;
    // The main window is closing: the procedure is aborted, and the main window closed again
    // once it has ended.
    void EndForClose();
    bool ClosingForm() const { return FClosingForm; }

signals:
    // A procedure's record went into the register.
    void Recorded();

private:
    QWidget* CreatePreparation();
    QWidget* CreateStep();
    QWidget* CreateResult();
    void NextClicked();
    void BackClicked();
    void BackToPreparation();
    void ShowInstrument();
    void PrintClicked();
    void ShowStep();
    void ShowReading(qint32 Value, TStabilityWatch::TState State, double Seconds);
    void Finished();
    TCalibrationSetup Setup() const;
    static QString ResultFigures(const TCalibrationRecord& Record);
    TCalibrationFigures Figures() const;

    TMForm* FForm;
    QString FDatabasePath;
    QString FFolder;
    TCalibrationProcedure* FProcedure = nullptr;
    QString FCertificate;
    TCalibrationRecord FResult;   // as the register keeps it
    qint64 FNumber = 0;           // its number in the register, on its certificate
    RecordChain::TLinkMark FLink; // its link in the chain of records, on its certificate
    bool FClosingForm = false;
};

// Before the main window closes: true when no procedure runs. Otherwise the operator is asked
// once; going on aborts every procedure, each putting its output back and keeping its record
// ("Прервано"), and the main window closes once the last has ended. False meanwhile.
bool CalibrationsLetClose(TMForm* Form);
