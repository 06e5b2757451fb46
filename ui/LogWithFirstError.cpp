#include "ui/LogWithFirstError.h"

void LogWithFirstError::append(const QString& lines) {
    tail_ += lines;
    for (;;) {
        const qsizetype over = head_.size() + marker().size() + tail_.size() - limit_;
        if (over <= 0 || tail_.isEmpty()) return;
        // Whole lines go, the oldest first; a line longer than the room goes whole too.
        qsizetype end = tail_.indexOf(QChar('\n'));
        end = end < 0 ? tail_.size() : end + 1;
        tail_.remove(0, end);
        ++leftOut_;
    }
}

QString LogWithFirstError::marker() const {
    if (leftOut_ == 0) return {};
    return QStringLiteral("[... %1 %2 left out here ...]\n").arg(leftOut_).arg(leftOut_ == 1 ? "line" : "lines");
}

QString LogWithFirstError::text() const { return head_ + marker() + tail_; }
