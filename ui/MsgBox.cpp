#include "MsgBox.h"

#include <QPushButton>

namespace MsgBox {

std::function<void(const TMsgBoxRequest&)> Hook;
std::function<int(const TMsgBoxQuestion&)> AskHook;

void Show(const TMsgBoxRequest& Request) {
    if (Hook) {
        Hook(Request);
        return;
    }
    QMessageBox Box(Request.Icon, Request.Title, Request.Text, QMessageBox::Ok, Request.Parent);
    if (!Request.Details.isEmpty())
        Box.setDetailedText(Request.Details);
    Box.exec();
}

int Ask(const TMsgBoxQuestion& Question) {
    if (AskHook)
        return AskHook(Question);
    QMessageBox Box(QMessageBox::Warning, Question.Title, Question.Text, QMessageBox::NoButton,
                    Question.Parent);
    QList<QPushButton*> Buttons;
    for (const QString& Caption : Question.Buttons)
        Buttons << Box.addButton(Caption, QMessageBox::ActionRole);
    // The way out is the default, so that Enter pressed by habit changes nothing.
    Box.setDefaultButton(Buttons.last());
    Box.setEscapeButton(Buttons.last());
    Box.exec();
    const int Pressed = int(Buttons.indexOf(qobject_cast<QPushButton*>(Box.clickedButton())));
    return Pressed < 0 ? int(Buttons.size()) - 1 : Pressed;
}

} // namespace MsgBox
