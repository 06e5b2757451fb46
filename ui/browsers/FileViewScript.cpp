/*
 * Provides the script browser table, which acts as its own data source and delegate. Its rows come
 * from the shared FileEnumerator list on every call. initialize must run first: it binds the
 * screen, makes the table its own source and lists the start folder. cellForRowAt turns each
 * visible item into a ScriptBrowserRow, fills the prototype cell, and tags each button with the
 * row index. A button press goes through runCommand, which dismisses the screen and then reports
 * to the screen's delegate. A delete swipe sets pendingFile and asks the screen to confirm. After
 * confirmation, deleteFile removes the entry and rebuilds the list, and selecting a folder row
 * opens or closes it.
 */
#include "ui/browsers/FileViewScript.h"

#include "platform/ui/WidgetOwner.h"
#include "support/Extensions.h"
#include "support/FileEnumerator.h"
#include "support/FileSystemQueries.h"
#include "support/FileTexts.h"
#include "ui/browsers/BrowserCaption.h"
#include "ui/browsers/FileViewControllerScript.h"
#include "ui/browsers/FolderDescription.h"
#include "ui/browsers/ScriptBrowserRow.h"

#include <filesystem>

namespace {
// A cell for a row that cannot be filled; the asking table owns it from now on.
UITableViewCell* plainCell(UITableView& table) {
    return ui::makeChild<UITableViewCell>(static_cast<QWidget*>(&table), std::string());
}

} // namespace

FileViewScript::FileViewScript(QWidget* parent) : UITableView(parent) {}

FileViewScript::~FileViewScript() {
    // The base class may still lay out while it goes; this object is no data source by then.
    dataSource = nullptr;
    delegate = nullptr;
}

// All five actions share runCommand. The Command value only picks which delegate call the
// dismissal completion makes.
void FileViewScript::onButtonLoad(UIButton* sender) { runCommand(sender, Command::load); }
void FileViewScript::onButtonOpen(UIButton* sender) { runCommand(sender, Command::open); }
void FileViewScript::onButtonDocument(UIButton* sender) { runCommand(sender, Command::document); }
void FileViewScript::onButtonExport(UIButton* sender) { runCommand(sender, Command::exportFile); }
void FileViewScript::onButtonCreate(UIButton* sender) { runCommand(sender, Command::create); }

void FileViewScript::runCommand(UIButton* sender, Command command) {
    // A button left over from a list that has since shrunk names no row: the press is ignored.
    const auto item = sender ? browserRowItem(sender->tag) : nullptr;
    if (!item) return;
    // The path is stored on the table, and the completion later reads it back through the screen's
    // fileView.
    currentFile = item->getFilePath();
    if (!fsquery::fileExists(currentFile).exists) {
        debugprint("FileViewScript::onButtonLoad() : ERROR: The file '" + currentFile + "' does not exist.");
        return;
    }
    const auto controller = viewController.lock();
    if (!controller) {
        debugprint("FileViewScript::onButtonLoad() : ERROR: The viewcontroller is nil.");
        return;
    }
    // The completion holds the screen, and with it this table, until it has run.
    controller->dismiss(true, [controller, command] {
        const auto target = controller->delegate.lock();
        if (!target || !controller->fileView) return;
        const std::string path = controller->fileView->currentFile;
        switch (command) {
        case Command::load: target->onLoadScript(path); break;
        case Command::open:
        case Command::document: target->onOpenDocument(foundation::URL::fileURLWithPath(path)); break;
        case Command::exportFile: target->onExportScript(path); break;
        case Command::create: target->onCreateScript(path); break;
        }
    });
}

void FileViewScript::initialize(FileViewControllerScript& controller) {
    // weak_from_this is empty when the screen is not held by a shared_ptr. In that case
    // viewController stays empty, and commit, deleteFile and runCommand all return early.
    viewController = std::static_pointer_cast<FileViewControllerScript>(controller.weak_from_this().lock());
    // These are set before the folder check, so with a missing start folder the table still draws
    // the shared list as it currently stands.
    delegate = this;
    dataSource = this;
    const std::string path = controller.startURL ? controller.startURL->path() : std::string();
    if (!fsquery::fileExists(path).exists) {
        debugprint("FileViewScript::initialize() : ERROR: The start folder " + path + " does not exist.");
        return;
    }
    filetexts::printLine("FileViewScript::initialize() : Start path is : " + path);
    // Enumerating fills the tree, and makeExpandedList then builds the flat list of visible rows
    // from it, so the two calls must stay in this order.
    FileEnumerator::shared().enumerate(path);
    FileEnumerator::shared().fileTree.makeExpandedList();
}

// The count is read from the shared list on every call. It is always measured against the same
// list that browserRowItem indexes.
std::int64_t FileViewScript::numberOfRowsInSection(UITableView&, std::int64_t) { return std::int64_t(browserRows().size()); }

UITableViewCell* FileViewScript::cellForRowAt(UITableView& table, const IndexPath& indexPath) {
    const auto item = browserRowItem(indexPath.row);
    if (!item) {
        debugprint("FileViewScript::tableView() : ERROR: The row to display exceeds the count of items.");
        return plainCell(table);
    }
    const ScriptBrowserRow row = scriptBrowserRow(*item);
    // The row kind chooses the prototype. For example, a folder gets "FolderItem", which has only
    // the two labels.
    UITableViewCell* cell = table.dequeueReusableCell(row.reuseIdentifier, indexPath);
    if (!cell) return plainCell(table);

    // Positions a prototype lacks, or that hold another kind of view, are left alone.
    const std::vector<QWidget*> subviews = cell->contentView()->subviews();
    const auto at = [&](int position) -> QWidget* {
        return position < int(subviews.size()) ? subviews[std::size_t(position)] : nullptr;
    };
    auto* caption = qobject_cast<UILabel*>(at(0));
    auto* detail = qobject_cast<UILabel*>(at(1));
    if (caption) caption->setText(row.caption);
    // Only a BrowserCaption takes a marker. The detail is then indented by nameStart so it lines
    // up under the name instead of under the marker.
    if (auto* marked = dynamic_cast<BrowserCaption*>(caption)) {
        marked->setMarker(item->isDirectory ? folderMarker(item->_expanded) : "");
        if (detail) detail->setContentsMargins(marked->nameStart(), 0, 0, 0);
    }
    if (detail) detail->setText(row.detail);
    // A script row gives positions {2, 3, 4}, its three buttons. Every tag is overwritten here, so
    // a reused cell never keeps an old row's index.
    for (int position : row.buttonPositions)
        if (auto* button = qobject_cast<UIButton*>(at(position))) button->tag = indexPath.row;

    // Only the "info.txt" row asks for this. The item path is the description file itself, and its
    // text replaces the row's empty detail.
    if (row.showsFolderDescription) {
        // Read at every display, so an edited description shows the next time the row appears.
        const FolderDescription description = readFolderDescription(item->getFilePath());
        if (description.text) {
            if (detail) detail->setText(*description.text);
        } else {
            debugprint("FileViewScript::tableView() : WARNING: Could not load folder description: " +
                       description.error.localizedDescription);
        }
    }
    return cell;
}

void FileViewScript::commit(UITableView&, UITableViewCellEditingStyle style, const IndexPath& indexPath) {
    // Only a delete edit is handled, and other editing styles are ignored.
    if (style != UITableViewCellEditingStyleDelete) return;
    const auto controller = viewController.lock();
    const auto item = browserRowItem(indexPath.row);
    // A table never bound to a screen has nobody to ask.
    if (!controller || !item) return;
    // The alert returns before it is answered, so pendingFile is set below in time for the OK
    // action to read it.
    controller->alertFileDelete();
    pendingFile = item->getFilePath();
}

std::error_code FileViewScript::removeItem(const std::string& path) { return removeBrowserEntry(path); }

void FileViewScript::deleteFile() {
    const auto controller = viewController.lock();
    // The start folder is needed to list the tree again after removal.
    if (!controller || !controller->startURL) return;
    if (!fsquery::fileExists(pendingFile).exists) {
        debugprint("FileViewScript::deleteFile() : ERROR: The file for deletion (" + pendingFile + ") does not exist.");
        return;
    }
    // Whether removal succeeds or fails, the list is rebuilt and pendingFile is cleared
    // afterwards.
    if (const std::error_code ec = removeItem(pendingFile); ec)
        debugprint("FileViewScript::deleteFile() : ERROR: " + ec.message());
    else
        debugprint("FileViewScript::deleteFile() : The file was removed.");
    // The order is re-enumerate, rebuild the visible list, then reload, so the table's row count
    // matches what is now on disk.
    FileEnumerator::shared().enumerate(controller->startURL->path());
    FileEnumerator::shared().fileTree.makeExpandedList();
    reloadData();
    pendingFile.clear();
}

void FileViewScript::didSelectRowAt(UITableView& table, const IndexPath& indexPath) {
    const auto item = browserRowItem(indexPath.row);
    if (!item) {
        debugprint("FileViewScript::tableView() : ERROR: The selected row exceeds the count of items.");
        return;
    }
    // Only folders open and close. Selecting a file row changes nothing.
    if (!std::dynamic_pointer_cast<Folder>(item)) return;
    item->_expanded = !item->_expanded;
    // The visible list must be rebuilt before the reload, otherwise the row count would not show
    // the folder's children.
    FileEnumerator::shared().fileTree.makeExpandedList();
    table.reloadData();
}
