// Balanced widths of wrapped hints.
#include "frontend/app/hintwidth.h"

#include <QLabel>

int BalancedWrapWidth(const QLabel* label, int maxWidth) {
    const int height = label->heightForWidth(maxWidth);
    // The height only grows as the width shrinks: the narrowest width that keeps it.
    int fits = maxWidth;
    int tooNarrow = 0;
    while (fits - tooNarrow > 1) {
        const int width = (fits + tooNarrow) / 2;
        if (label->heightForWidth(width) <= height) {
            fits = width;
        } else {
            tooNarrow = width;
        }
    }
    return fits;
}

void FitHintPanel(QLabel* label, int maxPanelWidth) {
    label->parentWidget()->setFixedWidth(BalancedWrapWidth(label, maxPanelWidth));
}
