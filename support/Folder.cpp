/*
 * Implements the recursive Folder overrides: each one handles the folder itself and then visits
 * its children in stored order. Rows, search, flag setting and dumps all pass through the same
 * child vector. shared_from_this() in makeExpandedList requires the folder to be owned by a
 * shared_ptr.
 */
#include "support/Folder.h"


void Folder::makeExpandedList(std::vector<std::shared_ptr<File>>& list) {
    // A collapsed folder still appears as a row, and its children appear only when it is expanded,
    // recursively.
    list.push_back(shared_from_this());
    if (!_expanded) return;
    for (auto& child : children) child->makeExpandedList(list);
}

void Folder::setExpanded(bool value) {
    File::setExpanded(value);
    for (auto& child : children) child->setExpanded(value);
}

void Folder::findFileWithUID(const std::string& uid, std::shared_ptr<File>& found) {
    File::findFileWithUID(uid, found);
    for (auto& child : children) {
        // Checked before each child, so a match on the folder itself or on an earlier child ends
        // the search.
        if (found) return;
        child->findFileWithUID(uid, found);
    }
}

void Folder::dumpout() const {
    dumpFileLines();
    const std::string head = depthTabs() + "<item id=" + getIDFormatted() + " label='children' type='Array<File>'";
    std::string list = "[";
    for (const auto& child : children) {
        if (list.size() > 1) list += ", ";
        list += child->objectDescription();
    }
    list += "]";
    filetexts::printLine(head + " value='" + list + "' />");
    filetexts::printLine(head + " />");
    for (const auto& child : children) child->dumpout();
}

void Folder::xml(std::string& result, std::int64_t indent) const {
    // A negative indent writes no tabs; indent 0 writes the root's full path, while deeper levels
    // write the subpath.
    const std::string tabs(static_cast<std::size_t>(indent < 0 ? 0 : indent), '\t');
    result += "\n" + tabs + (indent == 0 ? "<folder path='" + rootpath : "<folder subpath='" + subpath()) +
              "' expanded='" + (_expanded ? "true" : "false") + "' created='" + getCreationDateFormatted() +
              "' modified='" + getModifiedDateFormatted() + "' depth='" + filetexts::decimal(_indent) + "' >";
    for (const auto& child : children) child->xml(result, indent + 1);
    result += "\n" + tabs + "</folder>";
}
