/*
 * Asks Question with a reason field and returns the trimmed reason, or nothing when declined or
 * when a required reason is blank.
 */
#include "ChangeReason.h"

std::optional<QString> AskWithReason(TMsgBoxQuestion Question) {
    QString Reason;
    Question.Reason = &Reason;
    Question.ReasonRequired = IsReasonRequired();
    if (MsgBox::Ask(Question) != 0)
        return std::nullopt;
    Reason = Reason.trimmed();
    if (Question.ReasonRequired && Reason.isEmpty())
        return std::nullopt;
    return Reason;
}
