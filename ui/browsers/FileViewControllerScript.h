#pragma once
// The script browser screen: the folder table, a Close button and the delete
// confirmation. Shown modally by the plug-in view controller, which sets the
// delegate and the start folder before the view loads. Main thread only.

#include "platform/foundation/URL.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWidgets.h"
#include "ui/browsers/FileViewControllerScriptDelegate.h"
#include "ui/browsers/FileViewScript.h"

#include <memory>
#include <optional>

class FileViewControllerScript : public UIViewController {
public:
    FileViewControllerScript() = default;

    std::weak_ptr<FileViewControllerScriptDelegate> delegate;
    std::optional<foundation::URL> startURL;
    FileViewScript* fileView = nullptr;  // outlet, made in loadView
    UIButton* closeButton = nullptr;     // outlet, made in loadView

    void onCloseButton(UIButton* sender);
    // Asks whether the table's pendingFile may be deleted; returns before the answer.
    void alertFileDelete();

    void loadView() override;
    void viewDidLoad() override;
    // Closing the window is the Close button.
    void dismissByUser() override { onCloseButton(closeButton); }

protected:
    // The table the scene holds; a subclass may hand in its own.
    virtual std::unique_ptr<FileViewScript> makeFileView();
};

// Registers the seven cell prototypes on the table, their buttons wired to its actions.
void registerScriptBrowserPrototypes(FileViewScript& table);
