#pragma once
// Alerts: a title, a message, text fields and a button per action, presented like
// any controller. Shown as a dialog opened without a nested event loop: Enter is
// the default action, Escape the cancel action; a tap closes the dialog, then the
// action's handler runs from the event loop. With a test presenter set, the alert
// goes to it instead, nothing is shown and trigger() taps an action. GUI thread.

#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWidgets.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

enum UIAlertControllerStyle { UIAlertControllerStyleActionSheet = 0, UIAlertControllerStyleAlert = 1 };
enum UIAlertActionStyle { UIAlertActionStyleDefault = 0, UIAlertActionStyleCancel = 1, UIAlertActionStyleDestructive = 2 };

class QDialog;
class QVBoxLayout;
class QHBoxLayout;

class UIAlertAction {
public:
    using Handler = std::function<void(UIAlertAction&)>;
    static std::shared_ptr<UIAlertAction> actionWithTitle(const std::string& title, UIAlertActionStyle style,
                                                          Handler handler = {});
    const std::string& title() const { return title_; }
    UIAlertActionStyle style() const { return style_; }
    void run() {
        if (handler_) handler_(*this);
    }

protected:
    UIAlertAction(std::string title, UIAlertActionStyle style, Handler handler);
    std::string title_;
    UIAlertActionStyle style_;
    Handler handler_;
};

class UIAlertController : public UIViewController {
public:
    using Presenter = std::function<void(std::shared_ptr<UIAlertController>)>;

    static std::shared_ptr<UIAlertController> alertControllerWithTitle(const std::string& title,
                                                                      const std::string& message,
                                                                      UIAlertControllerStyle style);
    ~UIAlertController() override;

    void addAction(std::shared_ptr<UIAlertAction> action);
    void addTextFieldWithConfigurationHandler(std::function<void(UITextField&)> configure);

    const std::string& title() const { return title_; }
    const std::string& message() const { return message_; }
    const std::vector<std::shared_ptr<UIAlertAction>>& actions() const { return actions_; }
    std::vector<UITextField*> textFields();

    // Routes every alert presented from now on to `presenter` (null: show them again).
    static void setTestPresenter(Presenter presenter);
    // Taps the first action with this title, as the user would; false when there is none
    // or the alert is not on screen.
    bool trigger(const std::string& actionTitle);
    // Closing the alert's window, or Escape: the cancel action; without one the alert stays.
    void dismissByUser() override;

    void loadView() override;

protected:
    UIAlertController(std::string title, std::string message);
    void showPresentation(QWidget* over, bool animated) override;
    void hidePresentation(bool animated) override;

private:
    bool tap(const std::shared_ptr<UIAlertAction>& action);
    void addButton(const std::shared_ptr<UIAlertAction>& action);

    std::string title_;
    std::string message_;
    std::vector<std::shared_ptr<UIAlertAction>> actions_;
    std::vector<QPointer<UITextField>> fields_;
    QVBoxLayout* fieldLayout_ = nullptr;
    QHBoxLayout* buttonLayout_ = nullptr;
    ui::WidgetOwner<QDialog> dialog_;
    bool tapped_ = false;
};
