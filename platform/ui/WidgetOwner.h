#pragma once
// Owns a widget that Qt may also own once it is given a parent: the widget is
// deleted with the owner unless Qt deleted it first. GUI thread only.
//
// A widget may run event loops of its own (a context menu's exec(), a modal
// dialog, a drag) that outlive the event which ends the widget's life: deleting it
// from inside such a loop frees the objects the loop still runs on. So a widget is
// deleted only once every event loop started since the owner took it has returned.

#include <QPointer>
#include <QWidget>
#include <memory>

namespace ui {

// How many event loops the calling thread runs now, one inside the other.
int eventLoopDepth();
// Hides `widget`, closes the popups opened from it (ending their loops) and deletes
// it from the event loop once the thread runs no more than `depth` loops.
void deleteOutsideLoops(QWidget* widget, int depth);

template <class W>
class WidgetOwner {
public:
    WidgetOwner() = default;
    explicit WidgetOwner(std::unique_ptr<W> widget) : widget_(widget.release()) {}
    ~WidgetOwner() { reset(); }
    WidgetOwner(const WidgetOwner&) = delete;
    WidgetOwner& operator=(const WidgetOwner&) = delete;

    void reset(std::unique_ptr<W> widget = nullptr) {
        W* doomed = widget_.data();
        if (doomed && eventLoopDepth() > depth_) {
            deleteOutsideLoops(doomed, depth_);
        } else {
            std::unique_ptr<W> owned(doomed);
        }
        widget_ = widget.release();
        depth_ = eventLoopDepth();
    }
    // Hides the widget and deletes it from the event loop (it may be inside one of
    // its own signals), after the loops it runs; owns nothing afterwards.
    void destroyLater() { deleteOutsideLoops(release(), depth_); }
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
    int depth_ = 0; // the loops running when the widget was taken
};

// Makes a widget or layout that its Qt parent owns from birth (Qt deletes children
// with their parent), the one form of ownership Qt's object trees know.
template <class T, class Parent, class... Args>
T* makeChild(Parent* parent, Args&&... args) {
    return std::make_unique<T>(std::forward<Args>(args)..., parent).release();
}

} // namespace ui
