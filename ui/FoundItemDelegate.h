#pragma once

#include <QStyledItemDelegate>

// The address list after a scan: each found address names its kind and serial number in the
// list that drops down, while the field itself keeps the bare address.
class TFoundItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Item data: the kind identified, and the words that follow the address.
    static constexpr int KindRole = Qt::UserRole;
    static constexpr int DetailRole = Qt::UserRole + 1;

protected:
    void initStyleOption(QStyleOptionViewItem* Option, const QModelIndex& Index) const override;
};
