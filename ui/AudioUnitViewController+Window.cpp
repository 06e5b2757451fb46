// The plug-in window: its scene, start-up, the log timer and the window's controls.

#include "ui/AudioUnitViewController.h"

#include "audiounit/ViewedAudioUnit.h"
#include "support/Extensions.h"
#include "ui/views/PluginFrameEx.h"

#include <QGridLayout>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {
constexpr std::int64_t LOG_LIMIT = 4096; // UTF-16 units the log view keeps
constexpr auto LOG_INTERVAL = std::chrono::milliseconds(40);

// The window view: it reports every layout pass to its controller.
class PluginWindowView : public UIView {
public:
    std::function<void()> onLayout;

protected:
    void resizeEvent(QResizeEvent* event) override {
        UIView::resizeEvent(event);
        if (onLayout) onLayout();
    }
};

// The compiler's error lines, and the lines of the steps that failed after them.
const QRegularExpression& errorLine() {
    static const QRegularExpression error(QStringLiteral("^(>: )?compiler: ERR |: ERROR"));
    return error;
}
bool isErrorLine(QStringView line) { return errorLine().match(line.toString()).hasMatch(); }

template <class W> W* child(QWidget* parent) {
    auto* w = ui::makeChild<W>(parent);
    if (auto* view = qobject_cast<UIView*>(parent)) view->addSubview(w);
    return w;
}
} // namespace

void AudioUnitViewController::loadView() {
    auto root = std::make_unique<PluginWindowView>();
    root->setWindowTitle("MOQ Ornitone");
    root->resize(1000, 800);
    std::weak_ptr<UIViewController> weak = weak_from_this();
    root->onLayout = [weak] {
        if (auto c = std::static_pointer_cast<AudioUnitViewController>(weak.lock())) c->viewDidLayoutSubviews();
    };
    QWidget* r = root.get();

    pluginView = child<UIView>(r);
    auto* stack = ui::makeChild<QGridLayout>(static_cast<QWidget*>(pluginView));
    stack->setContentsMargins(0, 0, 0, 0);
    pluginFrame = child<PluginFrameEx>(pluginView);
    stack->addWidget(pluginFrame, 0, 0);
    auto* inner = ui::makeChild<QVBoxLayout>(static_cast<QWidget*>(pluginFrame));
    inner->setContentsMargins(8, 8, 8, 8);
    mainView = child<MOQWrappedView>(pluginFrame);
    inner->addWidget(mainView);
    pluginView->setHidden(true);

    logView = child<UITextView>(r);
    logView->setObjectName("logView");
    // It says why a Compile failed: it scrolls while the editor is up.
    ui::setUsableUnderScreens(*logView);

    buttonScript = child<UIButton>(r);
    buttonScript->setText("Script");
    buttonFiles = child<UIButton>(r);
    buttonFiles->setText("Files");
    auto* buttonPresets = child<UIButton>(r);
    buttonPresets->setObjectName("buttonPresets");
    buttonPresets->setText("Presets");
    buttonHelp = child<UIButton>(r);
    buttonHelp->setText("Help");
    contrastButton = child<UIButton>(r);
    contrastButton->setText("Contrast");
    freezeButton = child<UIButton>(r);
    freezeButton->setText("Freeze");
    brightnessSlider = child<UISlider>(r);
    brightnessSlider->setValue(pluginFrame->contrast);
    for (QWidget* hidden : {static_cast<QWidget*>(contrastButton), static_cast<QWidget*>(freezeButton),
                            static_cast<QWidget*>(brightnessSlider)})
        hidden->setHidden(true);
    ui::setAlpha(*contrastButton, 0.5);
    ui::setAlpha(*freezeButton, 0.5);

    infoView = child<UIView>(r);
    // The note is one rounded box: the style names the box alone, not the label in it.
    infoView->setObjectName("infoView");
    infoView->setStyleSheet("#infoView { background-color: rgba(20, 20, 20, 220); border-radius: 8px; }");
    infoView->setAttribute(Qt::WA_StyledBackground);
    // The note only tells: clicks go to what lies under it (the editor's text), and
    // the keyboard stays where the user put it.
    infoView->setAttribute(Qt::WA_TransparentForMouseEvents);
    infoView->setFocusPolicy(Qt::NoFocus);
    infoMessage = child<UILabel>(infoView);
    infoMessage->setAlignment(Qt::AlignCenter);
    infoMessage->setWordWrap(true);
    infoMessage->setStyleSheet("color: white;");
    auto* infoLayout = ui::makeChild<QVBoxLayout>(static_cast<QWidget*>(infoView));
    infoLayout->addWidget(infoMessage);
    infoView->setHidden(true);

    // The actions, and the segues the scene starts by itself.
    const auto button = [weak](UIButton* b, void (AudioUnitViewController::*action)(UIButton*),
                               const char* segue) {
        b->addTarget([weak, action, segue](UIButton* sender) {
            auto c = std::static_pointer_cast<AudioUnitViewController>(weak.lock());
            if (!c) return;
            if (action) ((*c).*action)(sender);
            if (segue) c->performSegue(segue, sender);
        });
    };
    button(buttonScript, &AudioUnitViewController::onButtonScript, "showScript");
    button(buttonFiles, &AudioUnitViewController::onButtonFiles, "showFiles");
    button(buttonHelp, &AudioUnitViewController::onButtonHelp, "showHelp");
    button(buttonPresets, nullptr, "showPresets");
    button(contrastButton, &AudioUnitViewController::onContrastButton, nullptr);
    button(freezeButton, &AudioUnitViewController::onFreezeButton, nullptr);
    brightnessSlider->addTarget([weak](UISlider* sender) {
        if (auto c = std::static_pointer_cast<AudioUnitViewController>(weak.lock())) c->onBrightnessSlider(sender);
    });

    // Each recogniser reaches the controller weakly; the window view owns them.
    const auto add = [&](auto recognizer) {
        auto* raw = recognizer.get();
        recognizer.release()->addTo(r);
        return raw;
    };
    const auto on = [weak](auto method) {
        return [weak, method](UIGestureRecognizer& g) {
            if (auto c = std::static_pointer_cast<AudioUnitViewController>(weak.lock())) method(*c, g);
        };
    };
    panGesture = add(std::make_unique<UIPanGestureRecognizer>(on([](AudioUnitViewController& c, UIGestureRecognizer& g) {
        c.onPanGesture(static_cast<UIPanGestureRecognizer&>(g));
    })));
    pinchGesture = add(std::make_unique<UIPinchGestureRecognizer>(on([](AudioUnitViewController& c, UIGestureRecognizer& g) {
        c.onPinchGesture(static_cast<UIPinchGestureRecognizer&>(g));
    })));
    // Pan and pinch also start over the plug-in view and its controls; taps and
    // presses there stay with the controls.
    panGesture->recognizesInSubviews = true;
    pinchGesture->recognizesInSubviews = true;
    doubleTapGesture = add(std::make_unique<UITapGestureRecognizer>(on([](AudioUnitViewController& c, UIGestureRecognizer& g) {
        c.onDoubleTapGesture(static_cast<UITapGestureRecognizer&>(g));
    })));
    doubleTapGesture->numberOfTapsRequired = 2;
    tapGesture = add(std::make_unique<UITapGestureRecognizer>(on([](AudioUnitViewController& c, UIGestureRecognizer& g) {
        c.onTapGesture(static_cast<UITapGestureRecognizer&>(g));
    })));
    longPressGesture = add(std::make_unique<UILongPressGestureRecognizer>(on([](AudioUnitViewController& c, UIGestureRecognizer& g) {
        c.onlongPressGesture(static_cast<UILongPressGestureRecognizer&>(g));
    })));
    setView(std::move(root));
}

void AudioUnitViewController::viewDidLoad() {
    AUViewController::viewDidLoad();
    std::shared_ptr<AudioUnitViewController> me = self();
    mainView->delegate = me;
    mainView->setViewController(me);
    currentView = pluginView;
    currentView->setHidden(false);
    // The timer holds the controller weakly and ends with it.
    std::weak_ptr<AudioUnitViewController> weak = me;
    timer = dispatch::Timer::scheduledTimer(LOG_INTERVAL, true, [weak](dispatch::Timer& t) {
        if (const auto c = weak.lock())
            c->onTimer();
        else
            t.invalidate();
    }, dispatch::RunLoop::main());
    if (!audioUnit()) {
        safeprint("AudioUnitViewController: WARNING: The audio unit plugin is nil (yet?).");
        return;
    }
    // A host makes the unit before it shows the window: link it now, or never.
    if (linkedGeneration_ < unitGeneration_.load()) link();
}

void AudioUnitViewController::onTimer() {
    const auto unit = audioUnit();
    if (!unit) {
        safeprint("WARNING: The Audio unit is not initialized.");
        return;
    }
    if (unit->shouldBypassEffect()) return;
    if (!isViewVisible(mainView)) return;
    if (++counter % 2 == 0) return;
    // The whole queue goes into the log in one edit: the text that line-by-line
    // appending and trimming would leave, without laying the view out per line.
    QString added;
    while (const auto line = unit->popPrintedString()) added += QString::fromStdString(*line) + QChar('\n');
    if (added.isEmpty()) return;
    if (logView->isHidden()) logView->setHidden(false);
    // A Compile's build that outgrows the log keeps its first error in view.
    if (!buildLog_ && logFollow_ != LogFollow::newest && logView->length() + added.size() > LOG_LIMIT)
        buildLog_ = LogWithFirstError::split(logView->toPlainText() + added, LOG_LIMIT, isErrorLine);
    else if (buildLog_)
        buildLog_->append(added);
    if (buildLog_) {
        QScrollBar* bar = logView->verticalScrollBar();
        const int at = bar->value();
        logView->setPlainText(buildLog_->text());
        if (logFollow_ == LogFollow::firstErrorShown) bar->setValue(at); // the head stays as it was
        scrollLogAfterAppend();
        return;
    }
    const std::int64_t old = logView->length();
    const std::int64_t n = old + added.size();
    std::int64_t cut = n > LOG_LIMIT ? n - LOG_LIMIT : 0;
    if (cut >= old) {
        // Nothing of the old text stays.
        QString kept = added.mid(qsizetype(cut - old));
        // Never keep half of a character: a low surrogate at the cut goes too.
        if (!kept.isEmpty() && kept.front().isLowSurrogate()) kept.remove(0, 1);
        logView->setPlainText(kept);
    } else {
        if (cut > 0 && logView->document()->characterAt(int(cut)).isLowSurrogate()) ++cut;
        logView->removeFirst(cut);
        logView->append(added);
    }
    scrollLogAfterAppend();
}

void AudioUnitViewController::scrollLogAfterAppend() {
    switch (logFollow_) {
    case LogFollow::newest: scrollLogToNewest(); return;
    case LogFollow::firstErrorShown: return; // where the first error put it, or the user
    case LogFollow::awaitingFirstError: break;
    }
    const QTextCursor found = logView->document()->find(errorLine());
    if (found.isNull()) {
        scrollLogToNewest();
        return;
    }
    logView->scrollPositionToTop(found.selectionStart());
    logFollow_ = LogFollow::firstErrorShown;
}

void AudioUnitViewController::scrollLogToNewest() {
    if (logView) logView->scrollRangeToVisible(NSRange{logView->length(), 0});
}

bool AudioUnitViewController::isViewVisible(const QWidget* view) const {
    if (!ui::isInWindow(view)) return false;
    for (const QWidget* v = view; v;) {
        const QWidget* s = v->isWindow() ? nullptr : v->parentWidget();
        if (!s) return true;
        if (!s->rect().intersects(v->geometry())) return false;
        if (v->isHidden()) return false;
        v = s;
    }
    return true;
}

void AudioUnitViewController::onContrastButton(UIButton* sender) {
    brightnessSlider->setHidden(!brightnessSlider->isHidden());
    const bool shown = !brightnessSlider->isHidden();
    if (sender) ui::setAlpha(*sender, shown ? 1.0 : 0.5);
    touchesLocked = shown;
}

void AudioUnitViewController::onBrightnessSlider(UISlider* sender) {
    touchesLocked = true;
    pluginFrame->contrast = sender->value();
    pluginFrame->setNeedsDisplay();
    mainView->setContrast(CGFloat(sender->value()));
}

void AudioUnitViewController::onFreezeButton(UIButton* sender) {
    isSizeable = !isSizeable;
    if (sender) ui::setAlpha(*sender, isSizeable ? 0.5 : 1.0);
}

void AudioUnitViewController::onButtonScript(UIButton*) {}
void AudioUnitViewController::onButtonFiles(UIButton*) {}
void AudioUnitViewController::onButtonHelp(UIButton*) {}
