// The width of a wrapped hint: as narrow as its lines allow, so that its lines come out about
// equally long and the last one never holds a lone word.
#pragma once

class QLabel;

/// The smallest width up to maxWidth at which the word-wrapped label needs no more height
/// (no more lines) than at maxWidth, measured by the label itself.
int BalancedWrapWidth(const QLabel* label, int maxWidth);

/// Narrows the word-wrapped label's panel (which the label fills) to the label's balanced
/// width; at most maxPanelWidth.
void FitHintPanel(QLabel* label, int maxPanelWidth);
