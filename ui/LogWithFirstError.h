#pragma once
// The log of one build that outgrows the log view: its first error lines stay at the
// top, a line says how many lines after them were left out, and the newest lines
// follow; the whole stays within the view's bound. GUI thread only.

#include <QString>
#include <cstdint>
#include <optional>

class LogWithFirstError {
public:
    // Splits `text` (whole lines, each ending in '\n') when it is longer than `limit`
    // and its first line that matches `isError` would be cut from its front: the lines
    // up to that error and those after it, within half the bound, stay. Nothing when
    // the text fits, has no error line, or its lines before the error take more than half.
    template <class IsError> static std::optional<LogWithFirstError> split(const QString& text, qsizetype limit, IsError isError);

    // Appends whole lines; the oldest lines after the kept head go to stay within the bound.
    void append(const QString& lines);
    // The text the view shows.
    QString text() const;
    std::int64_t leftOut() const { return leftOut_; }

private:
    LogWithFirstError(QString head, qsizetype limit) : head_(std::move(head)), limit_(limit) {}
    QString marker() const;
    QString head_, tail_;
    qsizetype limit_ = 0;
    std::int64_t leftOut_ = 0;
};

template <class IsError>
std::optional<LogWithFirstError> LogWithFirstError::split(const QString& text, qsizetype limit, IsError isError) {
    if (text.size() <= limit) return std::nullopt;
    const qsizetype half = limit / 2;
    qsizetype from = 0;
    for (bool found = false; !found;) {
        qsizetype end = text.indexOf(QChar('\n'), from);
        end = end < 0 ? text.size() : end + 1;
        if (end > half) return std::nullopt; // no error line early enough to keep
        found = isError(QStringView(text).mid(from, end - from));
        from = end;
    }
    // The lines after the first error that still fit the head: often its follow-up lines.
    for (;;) {
        qsizetype end = text.indexOf(QChar('\n'), from);
        if (end < 0 || end + 1 > half) break;
        from = end + 1;
    }
    LogWithFirstError log(text.left(from), limit);
    log.append(text.mid(from));
    return log;
}
