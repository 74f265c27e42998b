// The start-up of orvik-util up to its main window painted once.
#include "DlgForm.h"
#include "FirstPaint.h"
#include "MForm.h"
#include "OrvikApp.h"

int main(int argc, char** argv) {
    QElapsedTimer Clock;
    Clock.start();
    TOrvikApp App(argc, argv);
    TMForm MForm;
    const std::unique_ptr<TDlgForm> DlgForm = MForm.CreateDlgForm();
    return RunUntilFirstPaint(App, MForm, Clock);
}
