/*
 * Draws each item as its text, three spaces, then its DetailRole words; an item without them draws
 * as is.
 */
#include "FoundItemDelegate.h"

void TFoundItemDelegate::initStyleOption(QStyleOptionViewItem* Option,
                                         const QModelIndex& Index) const {
    QStyledItemDelegate::initStyleOption(Option, Index);
    const QString Detail = Index.data(DetailRole).toString();
    if (!Detail.isEmpty())
        Option->text = QStringLiteral("%1   %2").arg(Option->text, Detail);
}
