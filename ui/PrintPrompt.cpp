/*
 * Asks for a printer through QPrintDialog, or through Hook when it is set; true means go on and
 * print.
 */
#include "PrintPrompt.h"

#include <QPrintDialog>
#include <QPrinter>

namespace PrintPrompt {

std::function<bool(QPrinter& Printer)> Hook;

bool Ask(QWidget* Parent, QPrinter& Printer) {
    if (Hook)
        return Hook(Printer);
    QPrintDialog Dialog(&Printer, Parent);
    return Dialog.exec() == QDialog::Accepted;
}

} // namespace PrintPrompt
