#pragma once
// The document picker: choose a file to open (handed over as a copy in the
// program's own temporary space) or a folder to export copies of files into.
// Presented like any controller, it opens a file dialog without a nested event
// loop and tells its delegate once: picked or cancelled. A handed-over copy lives
// in a folder of its own that goes once the delegate has had its answer: whatever
// the delegate keeps, it moves or copies out before it returns. With a test presenter
// set, nothing is shown and pick()/cancel() answer as the user would. GUI thread.

#include "platform/foundation/URL.h"
#include "platform/ui/UIViewController.h"

#include <QFileDialog>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>


class UIDocumentPickerViewController;

class UIDocumentPickerDelegate {
public:
    virtual ~UIDocumentPickerDelegate() = default;
    virtual void documentPicker(UIDocumentPickerViewController& picker, const std::vector<foundation::URL>& urls) = 0;
    virtual void documentPickerWasCancelled(UIDocumentPickerViewController& picker) = 0;
};

// Content types the open picker accepts; "public.data" is any file, "public.folder" a folder.
inline const std::string UTTypeData = "public.data";
inline const std::string UTTypeFolder = "public.folder";

class UIDocumentPickerViewController : public UIViewController {
public:
    using Presenter = std::function<void(std::shared_ptr<UIDocumentPickerViewController>)>;

    // Open: files of the given types, copied before they are handed over when `asCopy`.
    static std::shared_ptr<UIDocumentPickerViewController> forOpeningContentTypes(std::vector<std::string> types,
                                                                                  bool asCopy);
    // Export: copies of `urls` go into the folder the user picks.
    static std::shared_ptr<UIDocumentPickerViewController> forExportingURLs(std::vector<foundation::URL> urls,
                                                                            bool asCopy);
    ~UIDocumentPickerViewController() override;

    std::weak_ptr<UIDocumentPickerDelegate> delegate;
    bool allowsMultipleSelection = false;
    bool shouldShowFileExtensions = false;
    // The folder the dialog opens in; none leaves it to the dialog.
    std::optional<foundation::URL> directoryURL;

    bool isExport() const { return export_; }
    const std::vector<foundation::URL>& exportedURLs() const { return urls_; }
    const std::vector<std::string>& contentTypes() const { return types_; }

    static void setTestPresenter(Presenter presenter);
    // Answers as the user would: the chosen files (open) or the chosen folder (export).
    // False when the picker is not on screen.
    bool pick(const std::vector<foundation::URL>& chosen);
    bool cancel();
    // Closing the picker's window is Cancel.
    void dismissByUser() override { cancel(); }

    struct Private {}; // made through the two factories above
    explicit UIDocumentPickerViewController(Private) {}

protected:
    void showPresentation(QWidget* over, bool animated) override;
    void hidePresentation(bool animated) override;

private:
    std::vector<foundation::URL> deliver(const std::vector<foundation::URL>& chosen);
    void finish(std::function<void(UIDocumentPickerDelegate&, UIDocumentPickerViewController&)> tell);

    bool export_ = false;
    bool asCopy_ = true;
    bool onScreen_ = false;
    std::vector<foundation::URL> urls_;
    std::vector<std::string> types_;
    std::vector<std::string> inboxes_; // the folders of the copies handed over
    ui::WidgetOwner<QFileDialog> dialog_;
};
