/*
 * Shows a browser row's caption as a plain-text label whose left contents margin keeps
 * MARKER_WIDTH pixels free on every row. paintEvent draws the marker in that room, shifted right
 * by the width of the caption's leading blanks, so the marker sits just before the name that
 * nameStart() locates.
 */
#include "ui/browsers/BrowserCaption.h"

#include <QPainter>

namespace {
constexpr int MARKER_WIDTH = 16;
} // namespace

BrowserCaption::BrowserCaption(QWidget* parent) : UILabel(parent) {
    setTextFormat(Qt::PlainText);
    setContentsMargins(MARKER_WIDTH, 0, 0, 0);
}

void BrowserCaption::setMarker(const std::string& marker) {
    // An unchanged marker skips the repaint.
    if (marker == marker_) return;
    marker_ = marker;
    update();
}

int BrowserCaption::blanksWidth() const {
    const QString text = QLabel::text();
    qsizetype blanks = 0;
    while (blanks < text.size() && text[blanks] == QChar(' ')) ++blanks;
    return fontMetrics().horizontalAdvance(text.left(blanks));
}

int BrowserCaption::nameStart() const { return MARKER_WIDTH + blanksWidth(); }

void BrowserCaption::paintEvent(QPaintEvent* event) {
    UILabel::paintEvent(event);
    if (marker_.empty()) return;
    // Right before the name: after the blanks that indent the caption by its depth.
    const int x = blanksWidth();
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(x, 0, MARKER_WIDTH, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::fromStdString(marker_));
}
