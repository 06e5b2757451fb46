#pragma once
// Fonts by the names the drawing code asks for, mapped onto the free fonts the
// system installs: "HelveticaNeue" is Nimbus Sans, "HelveticaNeue-CondensedBold" is
// Nimbus Sans Narrow Bold, "Menlo" is DejaVu Sans Mono, the system font DejaVu Sans.
// Sizes are in design pixels. A value type; build QFonts on the GUI thread.

#include "platform/ui/CGGeometry.h"

#include <QFont>
#include <optional>
#include <string>

class UIFont {
public:
    // None for a name the table does not know.
    static std::optional<UIFont> fontWithName(const std::string& name, CGFloat size);
    static UIFont systemFontOfSize(CGFloat size);

    // The name asked for ("system" for the system font).
    const std::string& fontName() const { return name_; }
    CGFloat pointSize() const { return size_; }
    QFont qFont() const;

    friend bool operator==(const UIFont&, const UIFont&) = default;

private:
    UIFont(std::string name, std::string family, bool bold, CGFloat size);
    std::string name_;
    std::string family_;
    bool bold_ = false;
    CGFloat size_ = 0;
};
