#pragma once

#include <QStatusBar>

#include <array>

class QLabel;

// Status bar of four text panels: "Tx: n", "Rx: n", "Err: n" and the message of the last
// exchange. The last panel stretches to the right end.
class TStatusBar : public QStatusBar {
public:
    static constexpr int kPanelCount = 4;

    explicit TStatusBar(QWidget* Parent);

    // A new text drops the panel's hint.
    void SetPanelText(int Index, const QString& Text);
    void SetPanelHint(int Index, const QString& Hint);
    QString PanelHint(int Index) const;
    QString PanelText(int Index) const;
    // Height of a text panel; what sits beside them keeps to it, so the bar keeps its height.
    int PanelHeight() const;

private:
    std::array<QLabel*, kPanelCount> FPanels{};
};
