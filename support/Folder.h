#pragma once
// A folder of the file-tree model: a File that owns its entries, in the order
// in which the walk attached them.

#include "support/File.h"

class Folder : public File {
public:
    Folder() = default;

    std::vector<std::shared_ptr<File>> children;

    void makeExpandedList(std::vector<std::shared_ptr<File>>& list) override;
    // Sets the flag of the folder and of everything below it (plain files stay collapsed).
    void setExpanded(bool value) override;
    void findFileWithUID(const std::string& uid, std::shared_ptr<File>& found) override;

    void dumpout() const override;
    void xml(std::string& result, std::int64_t indent = 0) const override;

protected:
    const char* className() const override { return "Folder"; }
};
