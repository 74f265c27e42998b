#include "StringGrid.h"

#include <QHeaderView>

namespace {
// Room the item delegate keeps beside the text, on both sides together, plus a grid line.
constexpr int kCellPadding = 10;
} // namespace

TStringGrid::TStringGrid(int ColCount, int RowCount, int RowHeight, QWidget* Parent)
    : QTableWidget(RowCount, ColCount, Parent) {
    horizontalHeader()->hide();
    verticalHeader()->hide();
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
    for (int Row = 0; Row < RowCount; ++Row) {
        for (int Col = 0; Col < ColCount; ++Col) {
            auto* Item = new QTableWidgetItem;
            if (Col == 0) {
                Item->setFlags(Qt::ItemIsEnabled);
                Item->setBackground(palette().button());
            } else {
                Item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            }
            setItem(Row, Col, Item);
        }
    }
    FitToCells();
}

QString TStringGrid::Cells(int Col, int Row) const {
    return item(Row, Col)->text();
}

void TStringGrid::SetCells(int Col, int Row, const QString& Text) {
    item(Row, Col)->setText(Text);
}

void TStringGrid::SetColGreyed(int Col, bool Greyed) {
    const QBrush Brush = Greyed ? palette().brush(QPalette::Disabled, QPalette::Text) : QBrush();
    for (int Row = 0; Row < rowCount(); ++Row)
        item(Row, Col)->setForeground(Brush);
}

bool TStringGrid::ColGreyed(int Col) const {
    return item(0, Col)->foreground().style() != Qt::NoBrush;
}

void TStringGrid::SetColWidth(int Col, int MinWidth, const QStringList& Texts) {
    const QFontMetrics Metrics(font());
    int Width = MinWidth;
    for (const QString& Text : Texts)
        Width = std::max(Width, Metrics.horizontalAdvance(Text) + kCellPadding);
    setColumnWidth(Col, Width);
    FitToCells();
}

void TStringGrid::FitToCells() {
    int Width = 0;
    for (int Col = 0; Col < columnCount(); ++Col)
        Width += columnWidth(Col);
    int Height = 0;
    for (int Row = 0; Row < rowCount(); ++Row)
        Height += rowHeight(Row);
    setFixedSize(Width + 2 * frameWidth(), Height + 2 * frameWidth());
}
