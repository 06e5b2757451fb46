#pragma once
// A Documents folder in a temporary HOME, a shown main screen to present the
// browser from, and the browser's rows and log lines as a person would read them.

#include "tests/common/TestSupport.h"
#include "tests/common/qt/UiTestSupport.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/ui/UIKit.h"
#include "support/Extensions.h"
#include "support/FileEnumerator.h"
#include "ui/browsers/FileViewControllerScript.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace browsertest {

struct Call {
    std::string kind;
    std::string path;
    bool browserGone; // whether the browser had been dismissed when the call came
};

class RecordingDelegate : public FileViewControllerScriptDelegate {
public:
    std::vector<Call> calls;
    std::function<bool()> browserGone = [] { return true; };
    void onLoadScript(const std::string& p) override { calls.push_back({"load", p, browserGone()}); }
    void onOpenModule(const std::string& p) override { calls.push_back({"module", p, browserGone()}); }
    void onOpenDocument(const foundation::URL& u) override { calls.push_back({"document", u.absoluteString(), browserGone()}); }
    void onExportScript(const std::string& p) override { calls.push_back({"export", p, browserGone()}); }
    void onCreateScript(const std::string& p) override { calls.push_back({"create", p, browserGone()}); }
};

class BrowserFixture : public ::testing::Test {
protected:
    moqtest::TempDir home;
    moqtest::ScopedEnv homeEnv{"HOME", home.str()};
    moqtest::ScopedEnv xdgEnv{"XDG_DOCUMENTS_DIR", std::nullopt};
    std::filesystem::path docs = home.path() / "Documents";
    std::shared_ptr<UIViewController> main = std::make_shared<UIViewController>();
    std::shared_ptr<RecordingDelegate> recorder = std::make_shared<RecordingDelegate>();

    void SetUp() override {
        std::filesystem::create_directories(docs);
        main->view()->resize(800, 600);
        main->view()->show();
        // Start every test from an empty shared tree.
        FileEnumerator::shared().fileTree = FileTree();
        dispatch::RunLoop::main().drain();
    }
    void TearDown() override {
        UIAlertController::setTestPresenter(nullptr);
        if (main->presentedViewController()) main->dismiss(false, {});
        moqtest::processPendingEvents();
        dispatch::RunLoop::main().drain();
    }

    void write(const std::string& relative, const std::string& content = "x") const {
        home.write("Documents/" + relative, content);
    }

    // Presents the browser on `folder` (none: no start folder).
    template <class Screen = FileViewControllerScript>
    std::shared_ptr<Screen> present(std::optional<std::filesystem::path> folder) {
        auto browser = std::make_shared<Screen>();
        if (folder) browser->startURL = foundation::URL::fileURLWithPath(folder->string());
        browser->delegate = recorder;
        recorder->browserGone = [this] { return main->presentedViewController() == nullptr; };
        main->present(browser, false, {});
        moqtest::processPendingEvents();
        return browser;
    }

    static std::vector<std::string> rowNames() {
        std::vector<std::string> names;
        for (const auto& item : FileEnumerator::shared().fileTree.filelist) names.push_back(item->subpath());
        return names;
    }

    // The texts (caption, detail) of a row's cell as filled by the table.
    static std::pair<std::string, std::string> texts(UITableViewCell* cell) {
        const auto views = cell->contentView()->subviews();
        return {qobject_cast<UILabel*>(views.at(0))->text(), qobject_cast<UILabel*>(views.at(1))->text()};
    }

    static std::int64_t rowOf(const std::string& subpath) {
        const auto names = rowNames();
        const auto it = std::find(names.begin(), names.end(), subpath);
        return it == names.end() ? -1 : std::int64_t(it - names.begin());
    }
};

} // namespace browsertest
