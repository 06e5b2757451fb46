// The editor with the shipped script template, for a person to look at.

#include "tests/common/qt/UiTestSupport.h"
#include "ui/editor/EditorViewController.h"

#include <cstdlib>
#include <gtest/gtest.h>

// The template path comes from the environment, and the editor is shown inside a presenting
// controller so that presenting and dismissing run as they do in the program.
TEST(EditorScreenshot, DefaultScriptTemplate) {
    const char* resources = std::getenv("MOQ_RESOURCES_DIR");
    ASSERT_NE(resources, nullptr);
    auto presenter = std::make_shared<UIViewController>();
    presenter->view()->resize(900, 600);
    presenter->view()->show();
    auto editor = std::make_shared<EditorViewController>();
    editor->scriptfile = URL::fileURLWithPath(std::string(resources) + "/default.as");
    presenter->present(editor, false, {});
    editor->view()->resize(900, 600);
    // Lets queued layout and file-loading events run so that the path label is filled before it is
    // checked and before the screenshot is taken.
    moqtest::processPendingEvents();
    EXPECT_FALSE(editor->labelPath->text().empty());
    // The result holds a value only when the image was written.
    EXPECT_TRUE(moqtest::saveScreenshot(*editor->view(), "editor.png").has_value());
    editor->dismiss(false, {});
    moqtest::processPendingEvents();
}
