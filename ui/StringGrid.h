#pragma once

#include <QTableWidget>

// A grid of text cells without header, scroll bars or editing. Column 0 is a fixed column
// in the button-face colour; every cell exists from the start, so Cells never meets an empty
// slot. The grid is exactly as large as its rows and columns.
class TStringGrid : public QTableWidget {
public:
    TStringGrid(int ColCount, int RowCount, int RowHeight, QWidget* Parent);

    QString Cells(int Col, int Row) const;
    void SetCells(int Col, int Row, const QString& Text);

    // Draws the column's text in the disabled colour, for values that are no longer current.
    void SetColGreyed(int Col, bool Greyed);
    bool ColGreyed(int Col) const;

    // Sets the column to MinWidth, or wider when one of Texts would not fit in it.
    void SetColWidth(int Col, int MinWidth, const QStringList& Texts);

private:
    void FitToCells();
};
