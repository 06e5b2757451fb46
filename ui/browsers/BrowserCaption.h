#pragma once
// The caption of a browser row: its text, and before the name a folder's open or
// closed marker, drawn in room the caption keeps free on every row so that files
// and folders line up. GUI thread only.

#include "platform/ui/UIWidgets.h"

// The marker both browsers draw for a folder: pointing down while it is open.
inline const char* folderMarker(bool expanded) { return expanded ? "\xE2\x96\xBE" : "\xE2\x96\xB8"; }

class BrowserCaption : public UILabel {
    Q_OBJECT
public:
    explicit BrowserCaption(QWidget* parent = nullptr);
    // Empty for a file: nothing is drawn.
    void setMarker(const std::string& marker);
    const std::string& marker() const { return marker_; }
    // Where the name begins, after the marker's room and the blanks of the depth:
    // the row's detail line starts there too.
    int nameStart() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int blanksWidth() const;
    std::string marker_;
};
