#pragma once
// The preset browser screen: the preset table, Close, and the Factory, User, Save
// and Import buttons, with the delete confirmation. Shown modally by the plug-in
// view controller, which sets the delegate before the view loads. Main thread only.

#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWidgets.h"
#include "ui/browsers/FileTableViewPresets.h"
#include "ui/browsers/FileViewControllerPresetsDelegate.h"

#include <memory>

class FileViewControllerPresets : public UIViewController {
public:
    FileViewControllerPresets() = default;

    std::weak_ptr<FileViewControllerPresetsDelegate> delegate;
    bool hasUserFolder = true;   // both values show both set buttons
    bool loadUserFolder = false; // open on the user set instead of the factory set
    // Outlets, made in loadView. The table outlet is named after what it holds.
    FileTableViewPresets* fileTableViewPresets = nullptr;
    UIButton* closeButton = nullptr;
    UIButton* buttonFactory = nullptr;
    UIButton* buttonUser = nullptr;
    UIButton* buttonSave = nullptr;
    UIButton* buttonImport = nullptr;

    virtual void onCloseButton(UIButton* sender);
    virtual void onButtonFactory(UIButton* sender);
    virtual void onButtonUser(UIButton* sender);
    virtual void onButtonSave(UIButton* sender);
    virtual void onButtonImport(UIButton* sender);
    // Asks whether the table's pendingFile may be deleted; returns before the answer.
    void alertFileDelete();
    // The notice that factory content is protected; the table asks alertFileDelete() in both sets.
    void alertFileDelete2();

    void loadView() override;
    void viewDidLoad() override;
    // Closing the window is the Close button.
    void dismissByUser() override { onCloseButton(closeButton); }

protected:
    // The table the scene holds; a subclass may hand in its own.
    virtual std::unique_ptr<FileTableViewPresets> makeTable();

private:
    void dismissThen(void (FileViewControllerPresetsDelegate::*call)());
};

// Registers the four cell prototypes on the table, the export button wired to its action.
void registerPresetBrowserPrototypes(FileTableViewPresets& table);
