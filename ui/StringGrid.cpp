/*
 * Implements a fixed-layout text grid on QTableWidget. Every cell item is created up front, column
 * 0 is a column that cannot be selected, and a cell may carry a mark word drawn by a custom
 * delegate. The design widths in FColWidths and the row height set the minimum size, which
 * FitToCells recomputes when a width changes or the style's frame becomes known. FillRoom then
 * spreads the columns and rows over the actual size and calls OnCellsResized.
 */
#include "StringGrid.h"

#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {
// Room the item delegate keeps beside the text, on both sides together, plus a grid line.
constexpr int kCellPadding = 10;

// Draws a cell as usual, then its mark at its right, in the cell's text colour.
class TMarkDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The base paint draws the background and text first, so the mark lands on top, right-aligned
    // and inset by half the padding. initStyleOption on a copy gives the mark the cell's own font
    // and colours.
    void paint(QPainter* Painter, const QStyleOptionViewItem& Option,
               const QModelIndex& Index) const override {
        QStyledItemDelegate::paint(Painter, Option, Index);
        const QString Mark = Index.data(TStringGrid::MarkRole).toString();
        if (Mark.isEmpty())
            return;
        QStyleOptionViewItem Cell = Option;
        initStyleOption(&Cell, Index);
        // save and restore keep the font and pen from carrying over to the next cell painted.
        Painter->save();
        Painter->setFont(Cell.font);
        Painter->setPen(Cell.palette.color(QPalette::Text));
        Painter->drawText(Cell.rect.adjusted(0, 0, -kCellPadding / 2, 0),
                          Qt::AlignRight | Qt::AlignVCenter, Mark);
        Painter->restore();
    }
};

} // namespace

TStringGrid::TStringGrid(int ColCount, int RowCount, int RowHeight, QWidget* Parent)
    : QTableWidget(RowCount, ColCount, Parent), FRowHeight(RowHeight),
      FColWidths(std::size_t(ColCount), 0) {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // A minimum section size of 1 lets the rows be as low as RowHeight asks, below the style's
    // usual minimum.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(RowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    // Tab leaves the grid for the next control instead of moving between cells.
    setTabKeyNavigation(false);
    setItemDelegate(new TMarkDelegate(this));
    for (int Row = 0; Row < RowCount; ++Row) {
        for (int Col = 0; Col < ColCount; ++Col) {
            auto* Item = new QTableWidgetItem;
            // Column 0 is enabled but cannot be selected, so selection lands only on the other
            // columns; its background is the palette's button brush.
            if (Col == 0) {
                Item->setFlags(Qt::ItemIsEnabled);
                Item->setBackground(palette().button());
            } else {
                Item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            }
            setItem(Row, Col, Item);
        }
    }
    // Until SetColWidth is called, each column's design width is the table's default column width.
    for (int Col = 0; Col < ColCount; ++Col)
        FColWidths[std::size_t(Col)] = columnWidth(Col);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // At this point the style's frame is not yet known; event() fits again on polish.
    FitToCells();
}

QString TStringGrid::Cells(int Col, int Row) const {
    // Col and Row must lie inside the grid; item() has no cell outside it.
    return item(Row, Col)->text();
}

void TStringGrid::SetCells(int Col, int Row, const QString& Text) {
    item(Row, Col)->setText(Text);
}

void TStringGrid::SetCellMark(int Col, int Row, const QString& Word, const QColor& Background) {
    QTableWidgetItem* Cell = item(Row, Col);
    Cell->setData(MarkRole, Word);
    // An empty word also resets the background to a default brush, which CellBackground reports as
    // no colour.
    Cell->setBackground(Word.isEmpty() ? QBrush() : QBrush(Background));
}

QString TStringGrid::CellMark(int Col, int Row) const {
    return item(Row, Col)->data(MarkRole).toString();
}

QColor TStringGrid::CellBackground(int Col, int Row) const {
    const QBrush Background = item(Row, Col)->background();
    // A brush with no style means no background was set, and an invalid QColor stands for that.
    return Background.style() == Qt::NoBrush ? QColor() : Background.color();
}

void TStringGrid::SetColGreyed(int Col, bool Greyed) {
    // A default QBrush has no style, which is what ColGreyed tests for.
    const QBrush Brush = Greyed ? palette().brush(QPalette::Disabled, QPalette::Text) : QBrush();
    for (int Row = 0; Row < rowCount(); ++Row)
        item(Row, Col)->setForeground(Brush);
}

bool TStringGrid::ColGreyed(int Col) const {
    // Only row 0 is looked at, because SetColGreyed gives every row of the column the same brush.
    return item(0, Col)->foreground().style() != Qt::NoBrush;
}

void TStringGrid::SetColWidth(int Col, int MinWidth, const QStringList& Texts) {
    const QFontMetrics Metrics(font());
    int Width = MinWidth;
    for (const QString& Text : Texts)
        Width = std::max(Width, Metrics.horizontalAdvance(Text) + kCellPadding);
    FColWidths[std::size_t(Col)] = Width;
    FitToCells();
}

QSize TStringGrid::sizeHint() const {
    // Both hints return the minimum, so layouts start the grid at its design size; its Expanding
    // policy lets it grow from there.
    return minimumSize();
}

QSize TStringGrid::minimumSizeHint() const {
    return minimumSize();
}

// The design size: the design widths and rows of the height given.
void TStringGrid::FitToCells() {
    int Width = 0;
    for (int ColWidth : FColWidths)
        Width += ColWidth;
    // The frame counts on both sides of each dimension. Example: widths 70 and 100, 5 rows of 20
    // and a frame of 1 give a minimum of 172 by 102.
    setMinimumSize(Width + 2 * frameWidth(), rowCount() * FRowHeight + 2 * frameWidth());
    FillRoom();
}

// The style's frame, known once polished, is part of the design size.
bool TStringGrid::event(QEvent* Event) {
    const bool Handled = QTableWidget::event(Event);
    // The base class handles the event first, so the frame width is the new style's by the time it
    // is measured.
    if (Event->type() == QEvent::Polish || Event->type() == QEvent::StyleChange)
        FitToCells();
    return Handled;
}

void TStringGrid::resizeEvent(QResizeEvent* Event) {
    QTableWidget::resizeEvent(Event);
    FillRoom();
}

// The columns before the last keep their design widths; the rows share the height, the first
// ones a pixel taller where it does not divide evenly.
void TStringGrid::FillRoom() {
    // qMax covers the time before the widget has been resized, so the cells never get less than
    // the design size.
    const int Width = qMax(width(), minimumWidth()) - 2 * frameWidth();
    const int Height = qMax(height(), minimumHeight()) - 2 * frameWidth();
    int Used = 0;
    for (std::size_t Col = 0; Col + 1 < FColWidths.size(); ++Col) {
        setColumnWidth(int(Col), FColWidths[Col]);
        Used += FColWidths[Col];
    }
    // The last column takes whatever the others leave. Example: 300 px inside the frame with other
    // columns of 70 and 100 gives the last one 130.
    setColumnWidth(columnCount() - 1, Width - Used);
    const int Rows = rowCount();
    // Example: 103 px over 5 rows gives 20 each, plus one for each of the first 3: 21, 21, 21, 20,
    // 20.
    for (int Row = 0; Row < Rows; ++Row)
        setRowHeight(Row, Height / Rows + (Row < Height % Rows ? 1 : 0));
    // This is called on every fit, including construction and polish, not only when the user
    // resizes the grid.
    if (OnCellsResized)
        OnCellsResized();
}
