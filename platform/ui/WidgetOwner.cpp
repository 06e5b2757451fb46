#include "platform/ui/WidgetOwner.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QThread>

namespace ui {
namespace {
bool opensFrom(const QWidget* popup, const QWidget* widget) {
    for (const QWidget* w = popup; w; w = w->parentWidget())
        if (w == widget) return true;
    return false;
}
} // namespace

int eventLoopDepth() { return QThread::currentThread()->loopLevel(); }

void deleteOutsideLoops(QWidget* widget, int depth) {
    if (!widget) return;
    widget->hide();
    // A popup is a window of its own, so hiding the widget leaves it up.
    while (QWidget* popup = QApplication::activePopupWidget()) {
        if (!opensFrom(popup, widget)) break;
        popup->close();
        if (QApplication::activePopupWidget() == popup) break;
    }
    if (eventLoopDepth() <= depth) {
        widget->deleteLater();
        return;
    }
    // Its owner may be gone already: until it is deleted, the widget and what it
    // holds tell nobody anything.
    widget->blockSignals(true);
    for (QObject* inside : widget->findChildren<QObject*>()) inside->blockSignals(true);
    // Every turn of every loop wakes the dispatcher: the first turn of a loop no
    // deeper than `depth` comes after the widget's own loops have returned.
    QPointer<QWidget> guarded(widget);
    auto turn = std::make_shared<QMetaObject::Connection>();
    *turn = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, widget,
                             [guarded, depth, turn] {
                                 if (eventLoopDepth() > depth) return;
                                 QObject::disconnect(*turn);
                                 if (guarded) guarded->deleteLater();
                             });
}
} // namespace ui
