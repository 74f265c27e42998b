#pragma once

#include <QTableWidget>

#include <functional>
#include <vector>

// A grid of text cells without header, scroll bars or editing. Column 0 is a fixed column
// in the button-face colour; every cell exists from the start, so Cells never meets an empty
// slot. At its design size the rows and columns fill it exactly; made larger, the last column
// takes the width and the rows share the height, so that they still fill it.
class TStringGrid : public QTableWidget {
public:
    TStringGrid(int ColCount, int RowCount, int RowHeight, QWidget* Parent);

    QString Cells(int Col, int Row) const;
    void SetCells(int Col, int Row, const QString& Text);

    // A word drawn at the right of a cell, on a background of its own: an alarm beside the
    // value, which Cells leaves out. An empty word takes the mark away.
    void SetCellMark(int Col, int Row, const QString& Word, const QColor& Background);
    QString CellMark(int Col, int Row) const;
    QColor CellBackground(int Col, int Row) const;
    static constexpr int MarkRole = Qt::UserRole;

    // Draws the column's text in the disabled colour, for values that are no longer current.
    void SetColGreyed(int Col, bool Greyed);
    bool ColGreyed(int Col) const;

    // Sets the column's design width to MinWidth, or wider when one of Texts would not fit.
    void SetColWidth(int Col, int MinWidth, const QStringList& Texts);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Called after the rows and columns have followed a new size of the grid.
    std::function<void()> OnCellsResized;

protected:
    bool event(QEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    void FitToCells();
    void FillRoom();

    int FRowHeight;
    std::vector<int> FColWidths; // at the design size
};
