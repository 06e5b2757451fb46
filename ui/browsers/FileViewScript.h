#pragma once
// The script browser's table: the folder tree below the screen's start folder, one
// row per visible item of the shared file tree (read afresh at every call, never
// stored), folders opened and closed by selection, rows deleted after the screen
// confirms, and five command actions that close the screen and report the row's
// file. Its own data source and delegate. Main thread only.

#include "platform/ui/UITableView.h"
#include "platform/ui/UIWidgets.h"

#include <memory>
#include <string>
#include <system_error>

class File;
class FileViewControllerScript;

class FileViewScript : public UITableView, public UITableViewDataSource, public UITableViewDelegate {
    Q_OBJECT
public:
    explicit FileViewScript(QWidget* parent = nullptr);
    ~FileViewScript() override;

    // The screen that shows the table; weak, since the screen owns the table.
    std::weak_ptr<FileViewControllerScript> viewController;
    std::string currentFile; // the row whose command button was pressed last
    std::string pendingFile; // what a confirmed deletion removes

    // Command actions, the targets of the cell buttons (the tag names the row).
    void onButtonLoad(UIButton* sender);
    void onButtonOpen(UIButton* sender);
    void onButtonDocument(UIButton* sender);
    void onButtonExport(UIButton* sender);
    void onButtonCreate(UIButton* sender);

    // Binds the table to its screen and lists the screen's start folder.
    void initialize(FileViewControllerScript& controller);

    std::int64_t numberOfSections(UITableView&) override { return 1; }
    std::int64_t numberOfRowsInSection(UITableView& table, std::int64_t section) override;
    UITableViewCell* cellForRowAt(UITableView& table, const IndexPath& indexPath) override;
    bool canEditRowAt(UITableView&, const IndexPath&) override { return true; }
    void commit(UITableView& table, UITableViewCellEditingStyle style, const IndexPath& indexPath) override;

    // Removes the item at pendingFile and lists the start folder again.
    void deleteFile();

    bool shouldHighlightRowAt(UITableView&, const IndexPath&) override { return true; }
    void didHighlightRowAt(UITableView&, const IndexPath&) override {}
    void didUnhighlightRowAt(UITableView&, const IndexPath&) override {}
    void didSelectRowAt(UITableView& table, const IndexPath& indexPath) override;
    void didDeselectRowAt(UITableView&, const IndexPath&) override {}
    bool canFocusRowAt(UITableView&, const IndexPath&) override { return true; }

protected:
    // Removes the item and everything inside it; a symbolic link is removed itself.
    virtual std::error_code removeItem(const std::string& path);

private:
    enum class Command { load, open, document, exportFile, create };
    void runCommand(UIButton* sender, Command command);
};
