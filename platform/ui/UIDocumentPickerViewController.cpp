/*
 * The factories set the mode. showPresentation either hands the picker to the test presenter or
 * opens a QFileDialog whose signals lead into pick() or cancel(). Both of those go through
 * finish(), which dismisses the picker and then tells the delegate. deliver() turns the chosen
 * paths into the URLs the delegate receives: copies in a chosen folder when exporting, or, when
 * opening, the originals or fresh copies in per-file inbox folders that finish() removes after the
 * delegate has answered. onScreen_ lets only the first answer count.
 */
#include "platform/ui/UIDocumentPickerViewController.h"

#include "platform/dispatch/PrintLine.h"

#include <QFileDialog>
#include <algorithm>
#include <filesystem>
#include <unistd.h>

namespace {
// A function-local static, so all pickers share one presenter, made on first use.
UIDocumentPickerViewController::Presenter& pickerTestPresenter() {
    static UIDocumentPickerViewController::Presenter presenter;
    return presenter;
}

// A fresh folder of its own below the temporary folder, for one handed-over copy.
std::optional<std::filesystem::path> makeInbox() {
    std::error_code ec;
    // mkdtemp replaces the trailing XXXXXX in place and creates the folder, so the string must be
    // writable and end with those six characters. A missing temp folder or a failed mkdtemp gives
    // none.
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "moq-inbox-XXXXXX").string();
    if (ec || !mkdtemp(pattern.data())) return std::nullopt;
    return std::filesystem::path(pattern);
}
} // namespace

std::shared_ptr<UIDocumentPickerViewController> UIDocumentPickerViewController::forOpeningContentTypes(
    std::vector<std::string> types, bool asCopy) {
    // The picker must be owned by a shared_ptr, because showPresentation and finish call
    // shared_from_this().
    auto picker = std::make_shared<UIDocumentPickerViewController>(Private{});
    picker->types_ = std::move(types);
    picker->asCopy_ = asCopy;
    return picker;
}

std::shared_ptr<UIDocumentPickerViewController> UIDocumentPickerViewController::forExportingURLs(
    std::vector<foundation::URL> urls, bool asCopy) {
    auto picker = std::make_shared<UIDocumentPickerViewController>(Private{});
    picker->export_ = true;
    picker->urls_ = std::move(urls);
    picker->asCopy_ = asCopy;
    return picker;
}

UIDocumentPickerViewController::~UIDocumentPickerViewController() = default;

void UIDocumentPickerViewController::setTestPresenter(Presenter presenter) { pickerTestPresenter() = std::move(presenter); }

void UIDocumentPickerViewController::showPresentation(QWidget* over, bool) {
    // This is set before the test presenter runs, so that presenter may call pick() or cancel() at
    // once.
    onScreen_ = true;
    auto self = std::static_pointer_cast<UIDocumentPickerViewController>(shared_from_this());
    if (pickerTestPresenter()) {
        pickerTestPresenter()(self);
        return;
    }
    dialog_.reset(std::make_unique<QFileDialog>(over));
    QFileDialog* dialog = dialog_.get();
    // Exporting always asks for a folder. Opening asks for a folder when the types include
    // UTTypeFolder; otherwise it asks for one or several existing files.
    const bool folder = export_ || std::find(types_.begin(), types_.end(), UTTypeFolder) != types_.end();
    dialog->setFileMode(folder ? QFileDialog::Directory
                               : (allowsMultipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile));
    dialog->setWindowTitle(export_ ? "Export" : "Open");
    if (directoryURL) dialog->setDirectory(QString::fromStdString(directoryURL->path()));
    // The lambdas hold a weak pointer so the dialog does not keep the picker alive. A signal that
    // arrives after the picker has gone does nothing.
    std::weak_ptr<UIDocumentPickerViewController> weak = self;
    // The dialog is the connection context, so both connections end when the dialog is destroyed.
    QObject::connect(dialog, &QFileDialog::filesSelected, dialog, [weak](const QStringList& files) {
        std::vector<foundation::URL> chosen;
        for (const QString& f : files) chosen.push_back(foundation::URL::fileURLWithPath(f.toStdString()));
        if (auto p = weak.lock()) p->pick(chosen);
    });
    QObject::connect(dialog, &QFileDialog::rejected, dialog, [weak] {
        if (auto p = weak.lock()) p->cancel();
    });
    // The presenting window stays blocked until hidePresentation unblocks it.
    blockPresenterWindow(over);
    dialog->show(); // returns at once
}

void UIDocumentPickerViewController::hidePresentation(bool) {
    onScreen_ = false;
    unblockPresenterWindow();
    dialog_.destroyLater(); // it may be inside its own signal, or run its context menu
}

std::vector<foundation::URL> UIDocumentPickerViewController::deliver(const std::vector<foundation::URL>& chosen) {
    std::vector<foundation::URL> out;
    std::error_code ec;
    if (export_) {
        // When no folder was chosen, nothing is exported, and the delegate is still told, with an
        // empty list.
        if (chosen.empty()) return out;
        // Only the first chosen entry is used, as the target folder.
        const std::filesystem::path folder = chosen.front().path();
        for (const auto& url : urls_) {
            const auto target = folder / std::filesystem::path(url.path()).filename();
            // Each file keeps its own name: /a/x.txt and /b/y.txt exported to /out become
            // /out/x.txt and /out/y.txt. copy_options::none makes an existing file of that name an
            // error, which is logged, and that file is skipped.
            if (!std::filesystem::copy_file(url.path(), target, std::filesystem::copy_options::none, ec)) {
                dispatch::printLineOnMain("UIDocumentPickerViewController: could not export '" + url.path() +
                                          "': " + ec.message());
                continue;
            }
            out.push_back(foundation::URL::fileURLWithPath(target.string()));
        }
        return out;
    }
    for (const auto& url : chosen) {
        // Without asCopy, the originals are handed over untouched.
        if (!asCopy_) {
            out.push_back(url);
            continue;
        }
        // Each file gets an inbox of its own, so two files with the same name from different
        // folders never collide.
        const auto inbox = makeInbox();
        // The inbox is recorded before the copy, so finish() also removes the folder of a copy
        // that failed.
        if (inbox) inboxes_.push_back(inbox->string());
        const auto target = inbox ? *inbox / std::filesystem::path(url.path()).filename() : std::filesystem::path();
        // A failed copy is logged and left out, so the delegate can receive fewer URLs than were
        // chosen.
        if (!inbox || !std::filesystem::copy_file(url.path(), target, ec)) {
            dispatch::printLineOnMain("UIDocumentPickerViewController: could not copy '" + url.path() + "'.");
            continue;
        }
        out.push_back(foundation::URL::fileURLWithPath(target.string()));
    }
    return out;
}

void UIDocumentPickerViewController::finish(
    std::function<void(UIDocumentPickerDelegate&, UIDocumentPickerViewController&)> tell) {
    auto self = std::static_pointer_cast<UIDocumentPickerViewController>(shared_from_this());
    // onScreen_ is cleared before dismissing, so a second pick() or cancel() during the dismissal
    // returns false.
    onScreen_ = false;
    // The picker has gone when its delegate hears of the answer.
    dismiss(true, [self, tell = std::move(tell)] {
        // Capturing self keeps the picker alive until this runs. When the delegate has gone, no
        // one is told, but the inboxes are still removed.
        if (auto d = self->delegate.lock()) tell(*d, *self);
        // The import has ended, however it went: what is left of the copies goes.
        for (const std::string& inbox : self->inboxes_) {
            std::error_code ec;
            // The error_code overload keeps a folder that cannot be removed from throwing; that
            // folder simply stays.
            std::filesystem::remove_all(inbox, ec);
        }
        self->inboxes_.clear();
    });
}

bool UIDocumentPickerViewController::pick(const std::vector<foundation::URL>& chosen) {
    if (!onScreen_) return false;
    // The copies are made before dismissal, and the lambda captures the resulting URLs by value.
    const auto urls = deliver(chosen);
    finish([urls](UIDocumentPickerDelegate& d, UIDocumentPickerViewController& p) { d.documentPicker(p, urls); });
    return true;
}

bool UIDocumentPickerViewController::cancel() {
    if (!onScreen_) return false;
    finish([](UIDocumentPickerDelegate& d, UIDocumentPickerViewController& p) { d.documentPickerWasCancelled(p); });
    return true;
}
