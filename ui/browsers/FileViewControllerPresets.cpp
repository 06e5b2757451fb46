/*
 * Builds the preset screen and answers its buttons and alerts. loadView makes the table, registers
 * one cell prototype per reuse identifier, and lays out a row of buttons under it. viewDidLoad
 * then binds the table, which lists the factory set, and shows the set buttons. Save, Import and
 * Close dismiss the screen; Save and Import then call the delegate through dismissThen. The delete
 * alert reaches the table only through a weak reference to the screen.
 */
#include "ui/browsers/FileViewControllerPresets.h"

#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/WidgetOwner.h"
#include "support/Extensions.h"
#include "ui/browsers/BrowserCaption.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
// Used both as the table's row height and to size the info row's label, which is 8 points shorter.
constexpr int ROW_HEIGHT = 52;

// One prototype, its parts placed by hand: the table moves them by the row's depth.
// Content-view order: anchor image, image, name label, size label, export button.
UITableView::CellFactory prototype(FileTableViewPresets& table, const std::string& identifier) {
    // The factory captures the table by reference, so the table must outlive every cell it makes.
    // The subviews are added in the index order that cellForRowAt reads: 0 anchor, 1 image, 2
    // name, 3 detail, 4 button.
    return [&table, identifier] {
        auto cell = std::make_unique<UITableViewCell>(identifier);
        UIView* content = cell->contentView();
        QWidget* parent = content;
        // An info row has a single wrapping label at index 0 and none of the other parts.
        if (identifier == "FolderInfoItem") {
            auto* text = ui::makeChild<UILabel>(parent);
            text->setTextFormat(Qt::PlainText);
            text->setGeometry(8, 4, 600, ROW_HEIGHT - 8);
            text->setWordWrap(true);
            content->addSubview(text);
            return cell;
        }
        auto* anchor = ui::makeChild<UIImageView>(parent);
        anchor->setGeometry(8, 14, 24, 24);
        content->addSubview(anchor);
        auto* image = ui::makeChild<UIImageView>(parent);
        image->setGeometry(8, 14, 24, 24);
        image->setText(identifier == "FolderItem" ? folderMarker(false) : "\xE2\x99\xAA"); // a folder, a note
        content->addSubview(image);
        auto* name = ui::makeChild<UILabel>(parent);
        name->setTextFormat(Qt::PlainText);
        name->setGeometry(62, 4, 360, 24);
        content->addSubview(name);
        auto* detail = ui::makeChild<UILabel>(parent);
        detail->setTextFormat(Qt::PlainText);
        detail->setGeometry(62, 26, 360, 20);
        detail->setStyleSheet("color: grey");
        content->addSubview(detail);
        // Only "SoundItem" cells get an export button; "FolderItem" and "Item" cells stop at the
        // detail label.
        if (identifier == "SoundItem") {
            auto* exportButton = ui::makeChild<UIButton>(parent);
            exportButton->setText("Export");
            exportButton->setGeometry(440, 12, 80, 28);
            // The press hands the button to the table, and the tag that cellForRowAt set names the
            // row.
            exportButton->addTarget([&table](UIButton* sender) { table.onButtonExport(sender); });
            content->addSubview(exportButton);
        }
        return cell;
    };
}
} // namespace

void registerPresetBrowserPrototypes(FileTableViewPresets& table) {
    // These are exactly the identifiers presetRowReuseIdentifier can return, so dequeueing finds a
    // prototype for every kind.
    for (const char* id : {"FolderItem", "FolderInfoItem", "SoundItem", "Item"})
        table.registerPrototype(id, prototype(table, id));
}

std::unique_ptr<FileTableViewPresets> FileViewControllerPresets::makeTable() {
    return std::make_unique<FileTableViewPresets>();
}

void FileViewControllerPresets::loadView() {
    auto root = std::make_unique<UIView>();
    root->resize(640, 480);
    root->setWindowTitle("Presets");
    auto* layout = ui::makeChild<QVBoxLayout>(static_cast<QWidget*>(root.get()));
    // Prototypes and row height are set before the table is shown, so the first rows already find
    // their cells.
    auto table = makeTable();
    registerPresetBrowserPrototypes(*table);
    table->setRowHeight(ROW_HEIGHT);
    // After the release the screen holds only this raw pointer to the table.
    fileTableViewPresets = table.get();
    root->addSubview(table.release());
    layout->addWidget(fileTableViewPresets, 1);

    auto buttonsOwner = std::make_unique<QHBoxLayout>();
    QHBoxLayout* buttons = buttonsOwner.get();
    layout->addLayout(buttonsOwner.release()); // the screen's layout owns it
    // Each button calls its member action on this screen through a pointer to member.
    const auto button = [&](const char* caption, void (FileViewControllerPresets::*action)(UIButton*)) {
        auto* b = ui::makeChild<UIButton>(static_cast<QWidget*>(root.get()));
        b->setText(caption);
        b->addTarget([this, action](UIButton* sender) { (this->*action)(sender); });
        root->addSubview(b);
        buttons->addWidget(b);
        return b;
    };
    buttonFactory = button("Factory", &FileViewControllerPresets::onButtonFactory);
    buttonUser = button("User", &FileViewControllerPresets::onButtonUser);
    buttonSave = button("Save", &FileViewControllerPresets::onButtonSave);
    buttonImport = button("Import", &FileViewControllerPresets::onButtonImport);
    // The stretch pushes Close to the far right of the row.
    buttons->addStretch(1);
    closeButton = button("Close", &FileViewControllerPresets::onCloseButton);
    // The set buttons appear once the table is bound.
    buttonFactory->setHidden(true);
    buttonUser->setHidden(true);
    setView(std::move(root));
}

void FileViewControllerPresets::viewDidLoad() {
    UIViewController::viewDidLoad();
    // Without a table from loadView nothing is bound, and the set buttons stay hidden.
    if (!fileTableViewPresets) return;
    fileTableViewPresets->initialize(*this);
    buttonFactory->setHidden(false);
    buttonUser->setHidden(false);
    // initialize has already listed the factory set, so when loadUserFolder is set the user set
    // replaces it.
    if (loadUserFolder)
        fileTableViewPresets->loadUserSet();
    else
        fileTableViewPresets->loadFactorySet();
}

void FileViewControllerPresets::onCloseButton(UIButton*) { dismiss(true, [] {}); }
void FileViewControllerPresets::onButtonFactory(UIButton*) { fileTableViewPresets->loadFactorySet(); }
void FileViewControllerPresets::onButtonUser(UIButton*) { fileTableViewPresets->loadUserSet(); }
void FileViewControllerPresets::onButtonSave(UIButton*) { dismissThen(&FileViewControllerPresetsDelegate::onPresetFileSave); }
void FileViewControllerPresets::onButtonImport(UIButton*) {
    dismissThen(&FileViewControllerPresetsDelegate::onPresetFileImport);
}

void FileViewControllerPresets::dismissThen(void (FileViewControllerPresetsDelegate::*call)()) {
    // shared_from_this requires the screen to be owned by a shared_ptr.
    auto self = std::static_pointer_cast<FileViewControllerPresets>(shared_from_this());
    // The completion keeps the screen alive until it has run; no delegate, no call.
    dismiss(true, [self, call] {
        // The delegate is looked up only once the dismissal completes.
        if (const auto target = self->delegate.lock()) ((*target).*call)();
    });
}

void FileViewControllerPresets::alertFileDelete() {
    auto alert = UIAlertController::alertControllerWithTitle(
        "Delete Files", "Do You really want to delete the file (or folder)? \nThis cannot be undone!",
        UIAlertControllerStyleAlert);
    // The actions reach the table through the screen, which may be gone by the time one is tapped.
    std::weak_ptr<UIViewController> weakSelf = weak_from_this();
    const auto table = [weakSelf]() -> FileTableViewPresets* {
        auto self = std::static_pointer_cast<FileViewControllerPresets>(weakSelf.lock());
        return self ? self->fileTableViewPresets : nullptr;
    };
    alert->addAction(UIAlertAction::actionWithTitle("OK", UIAlertActionStyleDefault, [weakSelf, table](UIAlertAction&) {
        debugprint("FileViewControllerPresets::alertFileDelete() : Delete action was permitted.");
        // Holds the screen for the whole call, so its table pointer stays usable while deleteFile
        // runs.
        auto keep = weakSelf.lock();
        if (auto* t = table()) t->deleteFile();
    }));
    alert->addAction(UIAlertAction::actionWithTitle("Cancel", UIAlertActionStyleCancel, [weakSelf, table](UIAlertAction&) {
        debugprint("FileViewControllerPresets::alertFileDelete() : Delete action was canceled.");
        auto keep = weakSelf.lock();
        // A cancel forgets the stored path, so a later OK cannot remove it.
        if (auto* t = table()) t->pendingFile.clear();
    }));
    present(alert, true, {});
}

// Shows only an OK button, whose action just writes a log line.
void FileViewControllerPresets::alertFileDelete2() {
    auto alert = UIAlertController::alertControllerWithTitle("Delete Files", "Factory content cannot be deleted.",
                                                             UIAlertControllerStyleAlert);
    alert->addAction(UIAlertAction::actionWithTitle("OK", UIAlertActionStyleDefault, [](UIAlertAction&) {
        debugprint("FileViewControllerPresets::alertFileDelete2() : Factory content should not be modified.");
    }));
    present(alert, true, {});
}
