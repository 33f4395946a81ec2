/*
 * Paints a status-bar label that keeps its full text but draws only what fits. paintEvent pads the
 * contents area by the margin plus 2 pixels on each side and asks shownText for the string to
 * draw. shownText keeps a trailing parenthesised note whole and elides the middle of the rest.
 */
#include "mainwindow/StatusPanel.h"

#include <QPainter>
#include <QStyle>

namespace routelet {

QSize StatusPanel::minimumSizeHint() const {
    const QSize full = QLabel::minimumSizeHint();
    // Caps the minimum width at eight 'M' widths so the layout can shrink a long panel, while the
    // height stays the label's own.
    return {qMin(full.width(), fontMetrics().horizontalAdvance(QLatin1Char('M')) * 8), full.height()};
}

QString StatusPanel::shownText(int width) const {
    const QFontMetrics metrics = fontMetrics();
    const QString full = text();
    if (metrics.horizontalAdvance(full) <= width) return full;
    const qsizetype noteStart = full.lastIndexOf(QLatin1String(" ("));
    // noteStart > 0 sends a text that begins with " (" down the plain elision path.
    if (noteStart > 0 && full.trimmed().endsWith(QLatin1Char(')'))) {
        const QString note = full.mid(noteStart);
        const int headWidth = width - metrics.horizontalAdvance(note);
        const QString head = metrics.elidedText(full.left(noteStart), Qt::ElideMiddle, headWidth);
        // When the note alone leaves no room, or nothing of the head survives, the whole text is
        // elided instead.
        if (headWidth > 0 && !head.isEmpty()) return head + note;
    }
    return metrics.elidedText(full, Qt::ElideMiddle, width);
}

void StatusPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawFrame(&painter);
    const QRect area = contentsRect().adjusted(margin() + 2, 0, -(margin() + 2), 0);
    const QString shown = shownText(area.width());
    style()->drawItemText(&painter, area, Qt::AlignVCenter | Qt::AlignLeft, palette(), isEnabled(), shown,
                          foregroundRole());
}

}  // namespace routelet
