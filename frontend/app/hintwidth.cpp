// Balanced widths of wrapped hints.
#include "frontend/app/hintwidth.h"

#include <QFontMetrics>
#include <QLabel>
#include <QString>

namespace {

int LineCount(const QFontMetrics& metrics, const QString& text, int width) {
    const QRect bounds = metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text);
    return bounds.height() / metrics.lineSpacing();
}

} // namespace

int BalancedWrapWidth(const QFontMetrics& metrics, const QString& text, int maxWidth) {
    const int lines = LineCount(metrics, text, maxWidth);
    // The line count only grows as the width shrinks: the narrowest width that keeps it.
    int fits = maxWidth;
    int tooNarrow = 0;
    while (fits - tooNarrow > 1) {
        const int width = (fits + tooNarrow) / 2;
        if (LineCount(metrics, text, width) <= lines) {
            fits = width;
        } else {
            tooNarrow = width;
        }
    }
    return fits;
}

void FitHintPanel(QLabel* label, int maxPanelWidth) {
    QWidget* panel = label->parentWidget();
    const QMargins margins = label->contentsMargins();
    const int margin = margins.left() + margins.right();
    const int text = BalancedWrapWidth(label->fontMetrics(), label->text(), maxPanelWidth - margin);
    panel->setFixedWidth(text + margin);
}
