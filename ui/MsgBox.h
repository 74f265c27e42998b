#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>

// One modal message box with a single OK button.
struct TMsgBoxRequest {
    QWidget* Parent = nullptr;
    QMessageBox::Icon Icon = QMessageBox::Critical;
    QString Title;
    QString Text;
    QString Details; // shown behind the box's details button when not empty
};

// One modal question: the operator picks one of Buttons; the last one is the way out (Escape,
// the window's close button).
struct TMsgBoxQuestion {
    QWidget* Parent = nullptr;
    QString Title;
    QString Text;
    QStringList Buttons;
    // Where set, a "Причина" field under the text, its answer left here; with ReasonRequired the
    // first button is not pressed while the field is empty.
    QString* Reason = nullptr;
    bool ReasonRequired = false;
};

// Every modal box of the program goes through Show or Ask, so that a test can replace the box
// by setting Hook or AskHook and never block on a modal loop.
namespace MsgBox {
extern std::function<void(const TMsgBoxRequest&)> Hook;
extern std::function<int(const TMsgBoxQuestion&)> AskHook;
void Show(const TMsgBoxRequest& Request);
// The index of the button the operator pressed.
int Ask(const TMsgBoxQuestion& Question);
} // namespace MsgBox
