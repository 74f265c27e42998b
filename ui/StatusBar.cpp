/*
 * Builds the status bar's four label panels, and reads and writes their text and tool-tip hints by
 * index.
 */
#include "StatusBar.h"

#include <QLabel>

namespace {
// Minimum widths in pixels, one per panel in order.
constexpr std::array<int, TStatusBar::kPanelCount> kPanelWidths{70, 70, 70, 50};
}

TStatusBar::TStatusBar(QWidget* Parent) : QStatusBar(Parent) {
    setSizeGripEnabled(false);
    for (int i = 0; i < kPanelCount; ++i) {
        QLabel* Panel = new QLabel(this);
        Panel->setObjectName(QStringLiteral("StBarPanel%1").arg(i));
        Panel->setMinimumWidth(kPanelWidths[i]);
        Panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        const bool Last = i == kPanelCount - 1;
        // Only the last panel gets a stretch factor, so it takes all the spare width.
        addWidget(Panel, Last ? 1 : 0);
        FPanels[i] = Panel;
    }
}

void TStatusBar::SetPanelText(int Index, const QString& Text) {
    // at() throws std::out_of_range for an index outside 0..3 rather than reading past the array.
    FPanels.at(Index)->setText(Text);
    FPanels.at(Index)->setToolTip(QString());
}

void TStatusBar::SetPanelHint(int Index, const QString& Hint) {
    FPanels.at(Index)->setToolTip(Hint);
}

QString TStatusBar::PanelHint(int Index) const {
    return FPanels.at(Index)->toolTip();
}

QString TStatusBar::PanelText(int Index) const {
    return FPanels.at(Index)->text();
}

int TStatusBar::PanelHeight() const {
    // The first panel's preferred height is taken as the height for every panel.
    return FPanels[0]->sizeHint().height();
}
