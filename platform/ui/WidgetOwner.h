#pragma once
// Owns a widget that Qt may also own once it is given a parent: the widget is
// deleted with the owner unless Qt deleted it first. GUI thread only.

#include <QPointer>
#include <QWidget>
#include <memory>

namespace ui {

template <class W>
class WidgetOwner {
public:
    WidgetOwner() = default;
    explicit WidgetOwner(std::unique_ptr<W> widget) : widget_(widget.release()) {}
    ~WidgetOwner() { reset(); }
    WidgetOwner(const WidgetOwner&) = delete;
    WidgetOwner& operator=(const WidgetOwner&) = delete;

    void reset(std::unique_ptr<W> widget = nullptr) {
        std::unique_ptr<W> doomed(widget_.data());
        widget_ = widget.release();
    }
    // Gives the widget up (to Qt's deleteLater(), say) and owns nothing.
    W* release() {
        W* w = widget_.data();
        widget_ = nullptr;
        return w;
    }
    // Gives the widget up as a guarded pointer, for deletion elsewhere (on the
    // widget's own thread) unless Qt deleted it first; owns nothing afterwards.
    QPointer<W> releaseGuarded() {
        QPointer<W> w = widget_;
        widget_ = nullptr;
        return w;
    }
    W* get() const { return widget_.data(); }
    W* operator->() const { return widget_.data(); }
    explicit operator bool() const { return !widget_.isNull(); }

private:
    QPointer<W> widget_;
};

// Makes a widget or layout that its Qt parent owns from birth (Qt deletes children
// with their parent), the one form of ownership Qt's object trees know.
template <class T, class Parent, class... Args>
T* makeChild(Parent* parent, Args&&... args) {
    return std::make_unique<T>(std::forward<Args>(args)..., parent).release();
}

} // namespace ui
