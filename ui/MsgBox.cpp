#include "MsgBox.h"

namespace MsgBox {

std::function<void(const TMsgBoxRequest&)> Hook;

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

} // namespace MsgBox
