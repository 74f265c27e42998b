/*
 * Shows the program's modal boxes: Show for a message with one OK button, Ask for a choice among
 * given captions. Each defers to its hook first when one is set. Ask with a Reason pointer builds
 * its own dialog with a reason field; without one it uses a QMessageBox with action buttons. In
 * both forms the last button is the default and the answer when no button was pressed.
 */
#include "MsgBox.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// A message box cannot hold a field: a dialog laid out as one, with the reason's line.
int AskWithField(const TMsgBoxQuestion& Question) {
    QDialog Box(Question.Parent);
    Box.setWindowTitle(Question.Title);
    auto* Text = new QLabel(Question.Text, &Box);
    auto* Icon = new QLabel(&Box);
    const int Size = Box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
    Icon->setPixmap(Box.style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(Size));
    auto* Reason = new QLineEdit(*Question.Reason, &Box);
    Reason->setObjectName(QStringLiteral("Reason"));
    auto* Field = new QFormLayout;
    Field->addRow(QCoreApplication::translate("MsgBox", "Причина:"), Reason);
    auto* Top = new QHBoxLayout;
    Top->addWidget(Icon, 0, Qt::AlignTop);
    Top->addWidget(Text, 1);
    auto* Buttons = new QDialogButtonBox(&Box);
    QList<QPushButton*> Pressable;
    for (const QString& Caption : Question.Buttons)
        Pressable << Buttons->addButton(Caption, QDialogButtonBox::ActionRole);
    // Closing the dialog without a button, by Escape or the close button, leaves Pressed at the
    // last index. With the buttons {"Записать", "Отмена"} it starts at 1.
    int Pressed = int(Pressable.size()) - 1;
    for (int I = 0; I < Pressable.size(); ++I)
        QObject::connect(Pressable[I], &QPushButton::clicked, &Box, [&Box, &Pressed, I] {
            Pressed = I;
            Box.accept();
        });
    // The first button is enabled only when no reason is required or the trimmed reason is
    // non-empty, so a field of spaces counts as empty. Run once now and on every edit.
    const auto Allow = [&] {
        Pressable.first()->setEnabled(!Question.ReasonRequired ||
                                      !Reason->text().trimmed().isEmpty());
    };
    QObject::connect(Reason, &QLineEdit::textChanged, &Box, Allow);
    Allow();
    // As in the message box: Enter pressed by habit changes nothing.
    Pressable.last()->setDefault(true);
    auto* Root = new QVBoxLayout(&Box);
    Root->addLayout(Top);
    Root->addLayout(Field);
    Root->addWidget(Buttons);
    Reason->setFocus();
    Box.exec();
    *Question.Reason = Reason->text();
    return Pressed;
}

} // namespace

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
    if (Question.Reason)
        return AskWithField(Question);
    QMessageBox Box(QMessageBox::Warning, Question.Title, Question.Text, QMessageBox::NoButton,
                    Question.Parent);
    QList<QPushButton*> Buttons;
    for (const QString& Caption : Question.Buttons)
        Buttons << Box.addButton(Caption, QMessageBox::ActionRole);
    // The way out is the default, so that Enter pressed by habit changes nothing.
    Box.setDefaultButton(Buttons.last());
    Box.setEscapeButton(Buttons.last());
    Box.exec();
    // indexOf gives -1 when no listed button was clicked; that is mapped to the last button, the
    // way out.
    const int Pressed = int(Buttons.indexOf(qobject_cast<QPushButton*>(Box.clickedButton())));
    return Pressed < 0 ? int(Buttons.size()) - 1 : Pressed;
}

} // namespace MsgBox
