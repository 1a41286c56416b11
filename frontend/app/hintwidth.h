// The width of a wrapped hint: as narrow as its lines allow, so that its lines come out about
// equally long and the last one never holds a lone word.
#pragma once

class QFontMetrics;
class QLabel;
class QString;

/// The smallest width up to maxWidth at which text wraps into no more lines than it does at
/// maxWidth.
int BalancedWrapWidth(const QFontMetrics& metrics, const QString& text, int maxWidth);

/// Narrows the word-wrapped label's panel (the label fills it) to the balanced width of the
/// label's text, its contents margins added; at most maxPanelWidth.
void FitHintPanel(QLabel* label, int maxPanelWidth);
