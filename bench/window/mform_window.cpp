// The start-up of orvik-util up to its main window painted once.
#include "FirstPaint.h"
#include "MForm.h"
#include "OrvikApp.h"

int main(int argc, char** argv) {
    QElapsedTimer Clock;
    Clock.start();
    TOrvikApp App(argc, argv);
    TMForm MForm;
    return RunUntilFirstPaint(App, MForm, Clock);
}
