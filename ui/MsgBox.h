#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

// One modal message box with a single OK button.
struct TMsgBoxRequest {
    QWidget* Parent = nullptr;
    QMessageBox::Icon Icon = QMessageBox::Critical;
    QString Title;
    QString Text;
    QString Details; // shown behind the box's details button when not empty
};

// Every modal box of the program goes through Show, so that a test can replace the box
// by setting Hook and never block on a modal loop.
namespace MsgBox {
extern std::function<void(const TMsgBoxRequest&)> Hook;
void Show(const TMsgBoxRequest& Request);
} // namespace MsgBox
