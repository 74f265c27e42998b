#pragma once

#include <functional>

class QPrinter;
class QWidget;

// Asks the operator which printer and how. Tests set Hook to answer without a modal dialog
// (and may point the printer at a file).
namespace PrintPrompt {
extern std::function<bool(QPrinter& Printer)> Hook;
// False when the operator cancelled.
bool Ask(QWidget* Parent, QPrinter& Printer);
} // namespace PrintPrompt
