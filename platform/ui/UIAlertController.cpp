/*
 * Builds an alert's view from a title, a message, text fields and one button per action. It shows
 * that view in a dialog that does not run its own event loop, or hands the controller to a test
 * presenter, and blocks the presenter's window while shown. A button, Escape and trigger all go
 * through tap, which allows one tap per presentation and runs the action's handler once the
 * dismissal completes. Actions added before the view loads get their buttons in loadView; later
 * ones get them at once.
 */
#include "platform/ui/UIAlertController.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// A function-local static; while it holds no function, presentations open real dialogs.
UIAlertController::Presenter& alertTestPresenter() {
    static UIAlertController::Presenter presenter;
    return presenter;
}

// Escape asks the alert what to do instead of closing the dialog on its own.
class AlertDialog : public QDialog {
public:
    AlertDialog(QWidget* parent, std::function<void()> onEscape)
        : QDialog(parent), onEscape_(std::move(onEscape)) {}
    // QDialog::reject is not called, so Escape leaves the dialog open unless the alert dismisses
    // it; with no cancel action it does nothing.
    void reject() override {
        if (onEscape_) onEscape_();
    }

private:
    std::function<void()> onEscape_;
};
} // namespace

UIAlertAction::UIAlertAction(std::string title, UIAlertActionStyle style, Handler handler)
    : title_(std::move(title)), style_(style), handler_(std::move(handler)) {}

std::shared_ptr<UIAlertAction> UIAlertAction::actionWithTitle(const std::string& title, UIAlertActionStyle style,
                                                              Handler handler) {
    struct Made : UIAlertAction {
        Made(const std::string& t, UIAlertActionStyle s, Handler h) : UIAlertAction(t, s, std::move(h)) {}
    };
    return std::make_shared<Made>(title, style, std::move(handler));
}

UIAlertController::UIAlertController(std::string title, std::string message)
    : title_(std::move(title)), message_(std::move(message)) {}

UIAlertController::~UIAlertController() = default;

std::shared_ptr<UIAlertController> UIAlertController::alertControllerWithTitle(const std::string& title,
                                                                              const std::string& message,
                                                                              UIAlertControllerStyle) {
    struct Made : UIAlertController {
        Made(const std::string& t, const std::string& m) : UIAlertController(t, m) {}
    };
    return std::make_shared<Made>(title, message);
}

void UIAlertController::setTestPresenter(Presenter presenter) { alertTestPresenter() = std::move(presenter); }

void UIAlertController::loadView() {
    auto root = std::make_unique<UIView>();
    auto* layout = ui::makeChild<QVBoxLayout>(root.get());
    // An empty title or message adds no label.
    if (!title_.empty()) {
        auto* title = ui::makeChild<QLabel>(root.get(), QString::fromStdString(title_));
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        title->setObjectName("title");
        layout->addWidget(title);
    }
    if (!message_.empty()) {
        auto* message = ui::makeChild<QLabel>(root.get(), QString::fromStdString(message_));
        message->setWordWrap(true);
        message->setObjectName("message");
        layout->addWidget(message);
    }
    fieldLayout_ = ui::makeChild<QVBoxLayout>(static_cast<QWidget*>(nullptr));
    layout->addLayout(fieldLayout_); // the outer layout owns it from here
    buttonLayout_ = ui::makeChild<QHBoxLayout>(static_cast<QWidget*>(nullptr));
    // The stretch goes in first, so the buttons line up at the right.
    buttonLayout_->addStretch();
    layout->addLayout(buttonLayout_);
    setView(std::move(root));
    // Buttons for earlier actions are added only now, because addButton parents them to the view.
    for (const auto& action : actions_) addButton(action);
}

void UIAlertController::addButton(const std::shared_ptr<UIAlertAction>& action) {
    auto* button = ui::makeChild<UIButton>(view());
    button->setText(QString::fromStdString(action->title()));
    // Qt dialogs make a focused auto-default button the default; turning that off keeps Enter on
    // the button chosen below.
    button->setAutoDefault(false);
    // Enter taps the first action that is neither cancel nor destructive.
    bool hasDefault = false;
    for (const auto& a : actions_) {
        if (a == action) break;
        if (a->style() == UIAlertActionStyleDefault) hasDefault = true;
    }
    // For example, with actions Cancel, OK and Later, both OK and Later having the default style,
    // only OK becomes the default button.
    if (!hasDefault && action->style() == UIAlertActionStyleDefault) button->setDefault(true);
    std::weak_ptr<UIAlertAction> weakAction = action;
    // The button holds the action weakly; once the action is gone, a click does nothing.
    button->addTarget([this, weakAction](UIButton*) {
        if (auto a = weakAction.lock()) tap(a);
    });
    buttonLayout_->addWidget(button);
}

void UIAlertController::addAction(std::shared_ptr<UIAlertAction> action) {
    if (!action) return;
    actions_.push_back(action);
    if (isViewLoaded()) addButton(action);
}

void UIAlertController::addTextFieldWithConfigurationHandler(std::function<void(UITextField&)> configure) {
    // Loads the view, so fieldLayout_ exists before the field is added.
    view();
    auto* field = ui::makeChild<UITextField>(view());
    fieldLayout_->addWidget(field);
    fields_.emplace_back(field);
    if (configure) configure(*field);
}

std::vector<UITextField*> UIAlertController::textFields() {
    std::vector<UITextField*> out;
    // Entries whose widget is gone test false and are skipped.
    for (const auto& f : fields_)
        if (f) out.push_back(f.data());
    return out;
}

void UIAlertController::showPresentation(QWidget* over, bool) {
    // Each presentation starts untapped, so one tap is allowed again.
    tapped_ = false;
    if (alertTestPresenter()) {
        // The test presenter gets the controller instead; no dialog is made and no window is
        // blocked.
        alertTestPresenter()(std::static_pointer_cast<UIAlertController>(shared_from_this()));
        return;
    }
    auto dialog = std::make_unique<AlertDialog>(over, [this] { dismissByUser(); });
    dialog->setWindowTitle(QString::fromStdString(title_));
    auto* layout = ui::makeChild<QVBoxLayout>(static_cast<QWidget*>(dialog.get()));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view());
    view()->show();
    dialog_.reset(std::move(dialog));
    // The presenter's window is blocked before the dialog appears.
    blockPresenterWindow(over);
    dialog_->show(); // returns at once: no nested event loop
    // Focus goes to the first text field, if there is one and it still exists.
    if (!fields_.empty() && fields_.front()) fields_.front()->setFocus();
}

void UIAlertController::hidePresentation(bool) {
    if (!dialog_) return;
    // The window is unblocked before the dialog hides.
    unblockPresenterWindow();
    dialog_->hide();
    if (isViewLoaded()) view()->setParent(nullptr); // keep the view with the controller
    // Deleted later: the tap that closes it may still be inside one of its signals.
    dialog_.destroyLater();
}

bool UIAlertController::tap(const std::shared_ptr<UIAlertAction>& action) {
    // The handler runs from the dismissal's completion, so it runs after the alert is gone.
    if (tapped_ || !presentingViewController()) return false; // one tap per presentation
    tapped_ = true;
    dismiss(true, [action] { action->run(); });
    return true;
}

void UIAlertController::dismissByUser() {
    // Escape acts like a tap on the first cancel-style action; with none it does nothing.
    for (const auto& a : actions_)
        if (a->style() == UIAlertActionStyleCancel) {
            tap(a);
            return;
        }
}

bool UIAlertController::trigger(const std::string& actionTitle) {
    for (const auto& a : actions_) {
        // Only the first action with that title is tried; false when no action has it or the tap
        // is refused.
        if (a->title() == actionTitle) return tap(a);
    }
    return false;
}
