/*
 * Builds the script browser screen and the cell prototypes its table uses. loadView makes a root
 * view holding the table and a Close button. registerScriptBrowserPrototypes gives the table one
 * factory per row kind, and the factories add the caption label first, the detail label second and
 * the buttons after them. That order matters because FileViewScript::cellForRowAt finds its views
 * by content-view position: 0 is the caption, 1 is the detail, and 2 onward are the buttons.
 * viewDidLoad binds the table to this screen only when a start folder is set. alertFileDelete
 * closes the delete round trip: the table records pendingFile, and the alert's OK or Cancel action
 * acts on it.
 */
#include "ui/browsers/FileViewControllerScript.h"

#include "platform/ui/UIAlertController.h"
#include "platform/ui/WidgetOwner.h"
#include "support/FileTexts.h"
#include "ui/browsers/BrowserCaption.h"
#include "ui/browsers/ScriptBrowserRow.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
using Action = void (FileViewScript::*)(UIButton*);
struct CellButton {
    const char* caption;
    Action action;
};

// One prototype: caption and detail labels, then the kind's buttons, in content-view order.
// The row is one block: the caption over its smaller grey detail line, the two
// centred together, and the buttons centred on the row beside them.
UITableView::CellFactory prototype(FileViewScript& table, const std::string& identifier,
                                   std::vector<CellButton> buttons) {
    // The factory keeps a reference to the table, so it must not run after the table is gone. The
    // button list is moved into the closure, so every cell built later gets the same list.
    return [&table, identifier, buttons = std::move(buttons)] {
        auto cell = std::make_unique<UITableViewCell>(identifier);
        UIView* content = cell->contentView();
        auto* row = ui::makeChild<QHBoxLayout>(static_cast<QWidget*>(content));
        row->setContentsMargins(8, 4, 12, 4);
        row->setSpacing(6);
        auto textsOwner = std::make_unique<QVBoxLayout>();
        QVBoxLayout* texts = textsOwner.get();
        texts->setSpacing(1);
        // Ownership of the vertical layout goes to the row layout, while `texts` keeps a plain
        // pointer for adding widgets to it.
        row->addLayout(textsOwner.release(), 1); // the row layout owns it
        auto* caption = ui::makeChild<BrowserCaption>(static_cast<QWidget*>(content));
        auto* detail = ui::makeChild<UILabel>(static_cast<QWidget*>(content));
        detail->setTextFormat(Qt::PlainText);
        QFont small = detail->font();
        // For example, a 10 pt label font becomes 8.5 pt for the detail line.
        small.setPointSizeF(small.pointSizeF() * 0.85);
        detail->setFont(small);
        detail->setStyleSheet("color: grey");
        // Caption then detail makes them positions 0 and 1 in the content view, which are the
        // positions cellForRowAt reads.
        content->addSubview(caption);
        content->addSubview(detail);
        // The equal stretches above and below centre the caption and detail vertically as one
        // block.
        texts->addStretch(1);
        texts->addWidget(caption);
        texts->addWidget(detail);
        texts->addStretch(1);
        for (const CellButton& wanted : buttons) {
            auto* button = ui::makeChild<UIButton>(static_cast<QWidget*>(content));
            button->setText(wanted.caption);
            // A button does not know its row. The table's action finds the row through the
            // button's tag, which cellForRowAt sets on every display.
            button->addTarget([&table, action = wanted.action](UIButton* sender) { (table.*action)(sender); });
            content->addSubview(button);
            row->addWidget(button, 0, Qt::AlignVCenter);
        }
        return cell;
    };
}
} // namespace

// The identifiers must match the reuse identifiers that scriptBrowserRow returns, or
// dequeueReusableCell has no prototype to build from.
void registerScriptBrowserPrototypes(FileViewScript& table) {
    using T = FileViewScript;
    table.registerPrototype("FolderItem", prototype(table, "FolderItem", {}));
    table.registerPrototype("FolderInfoItem", prototype(table, "FolderInfoItem", {}));
    table.registerPrototype("ScriptItem", prototype(table, "ScriptItem",
                                                    {{"Load", &T::onButtonLoad}, {"Export", &T::onButtonExport},
                                                     {"New", &T::onButtonCreate}}));
    table.registerPrototype("ModuleItem", prototype(table, "ModuleItem",
                                                    {{"Open", &T::onButtonOpen}, {"Export", &T::onButtonExport},
                                                     {"New", &T::onButtonCreate}}));
    table.registerPrototype("DocumentItem", prototype(table, "DocumentItem",
                                                      {{"Open", &T::onButtonDocument}, {"Export", &T::onButtonExport}}));
    table.registerPrototype("PresetItem", prototype(table, "PresetItem",
                                                    {{"Load", &T::onButtonOpen}, {"Export", &T::onButtonExport}}));
    // This is for unsupported files, which show text only and have no buttons.
    table.registerPrototype("Item", prototype(table, "Item", {}));
}

std::unique_ptr<FileViewScript> FileViewControllerScript::makeFileView() { return std::make_unique<FileViewScript>(); }

void FileViewControllerScript::loadView() {
    auto root = std::make_unique<UIView>();
    root->resize(640, 480);
    root->setWindowTitle("Scripts");
    auto* layout = ui::makeChild<QVBoxLayout>(static_cast<QWidget*>(root.get()));
    // A subclass can supply its own table through this hook. The prototypes are registered on
    // whatever table it returns.
    auto table = makeFileView();
    registerScriptBrowserPrototypes(*table);
    table->setRowHeight(52);
    // The plain pointer is taken before ownership is released to the root view, so the outlet and
    // the layout can still reach the table.
    fileView = table.get();
    root->addSubview(table.release());
    layout->addWidget(fileView, 1);
    closeButton = ui::makeChild<UIButton>(static_cast<QWidget*>(root.get()));
    closeButton->setText("Close");
    closeButton->addTarget([this](UIButton* sender) { onCloseButton(sender); });
    layout->addWidget(closeButton, 0, Qt::AlignRight);
    setView(std::move(root));
}

void FileViewControllerScript::viewDidLoad() {
    UIViewController::viewDidLoad();
    // Without a start folder the table is never bound. It then has no data source and no screen,
    // so it lists nothing and its delete and command actions return early.
    if (startURL && fileView) fileView->initialize(*this);
}

// The empty completion means closing reports nothing to the delegate.
void FileViewControllerScript::onCloseButton(UIButton*) { dismiss(true, [] {}); }

void FileViewControllerScript::alertFileDelete() {
    auto alert = UIAlertController::alertControllerWithTitle(
        "Delete Files",
        "Do You really want to delete the file or Folder? \nThis may result in complete disfunction of some sampler "
        "presets and accessing setups.",
        UIAlertControllerStyleAlert);
    // The actions reach the table through the screen, which may be gone by the time one is tapped.
    std::weak_ptr<UIViewController> weakSelf = weak_from_this();
    // OK hands over to deleteFile, which removes pendingFile, lists the start folder again and
    // clears pendingFile.
    alert->addAction(UIAlertAction::actionWithTitle("OK", UIAlertActionStyleDefault, [weakSelf](UIAlertAction&) {
        filetexts::printLine("Delete action was permitted.");
        // weakSelf came from this screen, so the cast back to FileViewControllerScript matches the
        // object's real type.
        auto self = std::static_pointer_cast<FileViewControllerScript>(weakSelf.lock());
        if (self && self->fileView) self->fileView->deleteFile();
    }));
    alert->addAction(UIAlertAction::actionWithTitle("Cancel", UIAlertActionStyleCancel, [weakSelf](UIAlertAction&) {
        filetexts::printLine("Delete action was canceled.");
        auto self = std::static_pointer_cast<FileViewControllerScript>(weakSelf.lock());
        // Cancel clears pendingFile, so a later confirmation cannot act on this stale path.
        if (self && self->fileView) self->fileView->pendingFile.clear();
    }));
    present(alert, true, {});
}
