// The plug-in view controller with a real unit: factory and parameter link, the
// window's start-up, the log timer, the window's controls and the info note.

#include "tests/ui/ControllerFixture.h"

#include "ui/views/PluginFrameEx.h"

#include <thread>

using namespace vctest;

namespace {
// The warning the controller logs when a unit is assigned before its view has loaded; the first
// test expects it only in the unit-first order.
const std::string NOT_LOADED = "AU Diagnostics: WARNING: Plugin view is not loaded.";
const std::string STRONG_SELF = "AudioUnitViewController::connectParameters() : The strong self shit is nil.";

// Reads the value the main view's list holds for one row as a float; the at() call throws if the
// row is out of range.
float shown(AudioUnitViewController& c, std::size_t row) { return float(c.mainView->baseClass().values.at(row)); }
// Maps a real parameter value into the normalised scale between the parameter's minimum and
// maximum, so it can be compared with what the list holds.
float normal(const AUParameter& p, float v) { return MOQWrappedView::realValueToNormal(v, p.minValue(), p.maxValue()); }
} // namespace

using Controller = ControllerFixture;

// Runs both orders in turn, with the unit always made on a worker thread, so each order must end
// with exactly one link.
TEST_F(Controller, UnitSetOnAWorkerThreadLinksWhetherTheViewLoadsBeforeOrAfter) {
    for (const bool viewFirst : {true, false}) {
        SCOPED_TRACE(viewFirst ? "view first" : "unit first");
        std::shared_ptr<AudioUnitViewController> c;
        std::shared_ptr<Unit> made;
        // As the plug-in's principal does it, on the host's loading thread.
        const auto makeUnit = [&] {
            made = Unit::create(unitDescription());
            c->setAudioUnit(made);
        };
        std::thread([&] {
            c = std::make_shared<AudioUnitViewController>(); // no widget may be made here
            if (!viewFirst) makeUnit();
        }).join();
        // In the view-first order the window is shown before any unit exists, so the link can only
        // happen when the unit arrives.
        if (viewFirst) show(*c);
        moqtest::CaptureStdout out;
        if (viewFirst) {
            std::thread(makeUnit).join();
            settle();
        } else {
            settle(); // the queued step finds no view
            // The queued link step ran before the view existed, so it built no parameters; showing
            // the window must do the link instead.
            EXPECT_TRUE(c->getParameters().empty());
            show(*c);
        }
        const auto log = splitLines(out.finish());
        EXPECT_EQ(has(log, NOT_LOADED), !viewFirst);
        ASSERT_TRUE(made);
        EXPECT_EQ(c->audioUnit(), made);
        // After linking, the controller exposes the unit's 128 parameters.
        ASSERT_EQ(c->getParameters().size(), 128u);
        // Exactly one line in either order shows that no order links twice.
        EXPECT_EQ(count(log, "AudioUnitViewController::connectParameters() : Connected parameters to the plugins "
                             "interface."),
                  1u);
        // updateView() pushed every current value.
        const auto& p = *c->getParameters()[7];
        EXPECT_FLOAT_EQ(shown(*c, 7), normal(p, p.value()));
        c->view()->hide();
        settle();
    }
}

TEST_F(Controller, EchoArrivesOnlyWhenTheMainQueueRunsAndARelinkKeepsOneObserver) {
    show();
    const auto unit = makeUnit();
    // makeUnit already assigned this unit; assigning it again must replace the observer rather
    // than add a second one.
    vc->setAudioUnit(unit); // a second assignment relinks
    settle();
    const auto& p = *vc->getParameters()[3];
    const float before = shown(*vc, 3);
    // A quarter of the range: with a minimum of 0 and a maximum of 100 the target would be 25.
    const float target = p.minValue() + 0.25f * (p.maxValue() - p.minValue());
    // The change comes from another thread, and its echo to the list is queued on the main run
    // loop.
    std::thread([&] { unit->setParameter(3, target); }).join();
    EXPECT_FLOAT_EQ(shown(*vc, 3), before) << "nothing reaches the list before the main queue runs";
    dispatch::RunLoop::main().drain();
    EXPECT_FLOAT_EQ(shown(*vc, 3), normal(p, target));

    // The controller gone: one line per observer still registered, so exactly one.
    std::weak_ptr<AudioUnitViewController> gone = vc;
    vc->view()->hide();
    vc.reset();
    settle();
    // The assertion only holds if nothing else, the timer included, keeps a strong reference to
    // the controller.
    ASSERT_TRUE(gone.expired());
    moqtest::CaptureStdout out;
    std::thread([&] { unit->setParameter(3, p.minValue()); }).join();
    dispatch::RunLoop::main().drain();
    // An observer left behind by the relink would make this count 2.
    EXPECT_EQ(count(splitLines(out.finish()), STRONG_SELF), 1u);
}

TEST_F(Controller, EditsFromTheListReachTheUnitAndAddressesAreChecked) {
    show();
    // With no unit assigned, reading a parameter returns 0 and, unlike an unknown address, logs
    // nothing.
    EXPECT_EQ(vc->getParameter(5), 0.0f) << "no tree yet: zero, silently";
    const auto unit = makeUnit();
    const auto& p = *vc->getParameters()[5];
    const float v = p.minValue() + 0.5f * (p.maxValue() - p.minValue());
    // An edit in the list is the path by which a user's change is written into the unit's
    // parameter tree.
    vc->onMOQWrappedViewParameter(5, v);
    EXPECT_FLOAT_EQ(unit->parameterTree()->parameterWithAddress(5)->value(), v);
    vc->setParameter(6, v);
    EXPECT_FLOAT_EQ(vc->getParameter(6), v);
    const auto log = logged([&] {
        // Address 500 is past the unit's parameters, so the set is dropped and the get returns 0;
        // each call logs one error, giving the count of 2.
        vc->setParameter(500, 1.0f);
        EXPECT_EQ(vc->getParameter(500), 0.0f);
    });
    EXPECT_EQ(count(log, "AudioUnitViewController: ERROR: The parameter address 500 is not available."), 2u);
}

TEST_F(Controller, StartUpWithoutUnitWarnsAtLoadAndOnEveryTick) {
    const auto log = logged([&] {
        show();
        vc->onTimer();
        vc->onTimer();
    });
    EXPECT_TRUE(has(log, "AudioUnitViewController: WARNING: The audio unit plugin is nil (yet?)."));
    // The manual clock set up by the fixture means only the two direct onTimer calls tick here,
    // and each one warns.
    EXPECT_EQ(count(log, "WARNING: The Audio unit is not initialized."), 2u);
    EXPECT_EQ(vc->currentView, vc->pluginView);
    EXPECT_FALSE(vc->pluginView->isHidden());
    ASSERT_TRUE(vc->timer);
    EXPECT_TRUE(vc->timer->isValid());
    // Ticks without a unit are not counted.
    EXPECT_EQ(vc->counter, 0);
    // The timer runs on the main loop every 0.04 s.
    const auto ticks = logged([] { dispatch::RunLoop::main().runFor(std::chrono::milliseconds(85)); });
    EXPECT_EQ(count(ticks, "WARNING: The Audio unit is not initialized."), 2u);
}

TEST_F(Controller, TimerHoldsTheControllerWeaklyAndEndsWithIt) {
    show();
    const auto timer = vc->timer;
    std::weak_ptr<AudioUnitViewController> weak = vc;
    vc->view()->hide();
    vc.reset();
    settle();
    EXPECT_TRUE(weak.expired());
    // When the controller is destroyed, its timer is invalidated.
    EXPECT_FALSE(timer->isValid());
}

TEST_F(Controller, EverySecondCountedTickDrainsThePrintQueueIntoTheLog) {
    show();
    const auto unit = makeUnit();
    // The log view starts hidden so the test can see that the first drained line reveals it.
    vc->logView->setHidden(true);
    vc->logView->setText("LOG : \n");
    printThroughScript(*unit, {"one", "two", "three"});
    vc->onTimer(); // counter 1: drains
    EXPECT_EQ(vc->counter, 1);
    // Each printed line is appended after the existing text with the ">: " prefix and a newline.
    EXPECT_EQ(logText(), "LOG : \n>: one\n>: two\n>: three\n");
    EXPECT_FALSE(vc->logView->isHidden()) << "the first drained line shows the log";
    vc->onTimer(); // counter 2: leaves the queue alone
    EXPECT_EQ(vc->counter, 2);
}

TEST_F(Controller, NothingDrainsWhileBypassedOrTheListIsNotOnScreen) {
    show();
    const auto unit = makeUnit();
    printThroughScript(*unit, {"kept"});
    // The log is emptied so that only what the final tick drains is compared.
    vc->logView->setText("");
    struct Case {
        const char* why;
        std::function<void()> make, undo;
    } cases[] = {
        {"bypassed", [&] { unit->setShouldBypassEffect(true); }, [&] { unit->setShouldBypassEffect(false); }},
        {"hidden", [&] { vc->mainView->setHidden(true); }, [&] { vc->mainView->setHidden(false); }},
        {"scrolled out", [&] { vc->mainView->move(5000, 5000); }, [&] { vc->mainView->move(0, 0); }},
        {"not in a window", [&] { vc->view()->hide(); }, [&] { vc->view()->show(); }},
    };
    for (const Case& c : cases) {
        c.make();
        vc->onTimer();
        // In every blocked case the tick is not counted and the queue is left in place.
        EXPECT_EQ(vc->counter, 0) << c.why;
        EXPECT_EQ(logText(), "") << c.why;
        c.undo();
    }
    // With every case undone, this tick counts as 1, an odd tick, and drains the line that waited
    // through the skipped ticks.
    vc->onTimer();
    EXPECT_EQ(logText(), ">: kept\n");
}

TEST_F(Controller, LogKeepsTheLast4096UnitsAndNeverHalfACharacter) {
    show();
    const auto unit = makeUnit();
    // A character of two units, then a line that pushes the text 1 unit past the
    // limit: the cut falls between the two halves, and the orphaned half goes too.
    const std::string line(400, 'z'); // appended as ">: " + line + "\n": 404 units
    // The text is 1 unit for "a", 2 units for the four-byte character, and 3691 units of "b",
    // which is 3694 in all. Adding 404 gives 4098; keeping the last 4096 drops "a" and the first
    // half of the character, and the orphaned second half goes as well, which leaves 4095.
    vc->logView->setText("a\xF0\x9F\x8E\xB5" + std::string(3691, 'b')); // 3694 units
    printThroughScript(*unit, {line});
    vc->onTimer();
    const QString text = vc->logView->toPlainText();
    EXPECT_EQ(text.size(), 4095);
    EXPECT_FALSE(text.front().isLowSurrogate());
    EXPECT_TRUE(text.startsWith("bbb"));
    EXPECT_TRUE(text.endsWith(QString::fromStdString(line + "\n")));

    // The text starts over the limit. The first tick drains the line and trims the text, and the
    // second tick leaves it alone, so the result is 4088 units of "b" followed by the 8 units of
    // ">: tail\n".
    vc->logView->setText(std::string(5000, 'b'));
    printThroughScript(*unit, {"tail"});
    vc->onTimer();
    vc->onTimer();
    EXPECT_EQ(vc->logView->toPlainText().size(), 4096);
    EXPECT_TRUE(vc->logView->toPlainText().endsWith("b>: tail\n"));
}

TEST_F(Controller, ContrastBrightnessAndFreezeControls) {
    show();
    UIButton* contrast = vc->contrastButton;
    // The contrast button toggles the slider's visibility, its own opacity between 1.0 and 0.5,
    // and the touch lock together.
    vc->onContrastButton(contrast);
    EXPECT_FALSE(vc->brightnessSlider->isHidden());
    EXPECT_EQ(ui::alpha(*contrast), 1.0);
    EXPECT_TRUE(vc->touchesLocked);
    vc->onContrastButton(contrast);
    EXPECT_TRUE(vc->brightnessSlider->isHidden());
    EXPECT_EQ(ui::alpha(*contrast), 0.5);
    EXPECT_FALSE(vc->touchesLocked);

    vc->brightnessSlider->setValue(0.75f);
    // Moving the slider copies its value into the plugin frame's contrast and locks touches again.
    vc->onBrightnessSlider(vc->brightnessSlider);
    EXPECT_TRUE(vc->touchesLocked);
    EXPECT_NEAR(vc->pluginFrame->contrast, 0.75f, 1e-3);

    // The freeze button toggles whether the view can be resized, and its opacity marks that state.
    vc->onFreezeButton(vc->freezeButton);
    EXPECT_FALSE(vc->isSizeable);
    EXPECT_EQ(ui::alpha(*vc->freezeButton), 1.0);
    vc->onFreezeButton(vc->freezeButton);
    EXPECT_TRUE(vc->isSizeable);
    EXPECT_EQ(ui::alpha(*vc->freezeButton), 0.5);
}

TEST_F(Controller, InfoNoteGrowsFadesAndClearsAndANewNoteOutlivesTheOldOne) {
    show();
    // Advances the main loop 9 ms per frame plus 0.5 ms of margin; 160 frames is 1440.5 ms.
    const auto run = [](int frames) { dispatch::RunLoop::main().runFor(std::chrono::microseconds(9000 * frames + 500)); };
    vc->showInfo("first");
    EXPECT_FALSE(vc->infoView->isHidden());
    EXPECT_EQ(vc->infoMessage->text(), "first");
    EXPECT_EQ(vc->infoView->alpha(), 0.0);
    run(160);
    EXPECT_GT(vc->infoView->alpha(), 0.9);
    EXPECT_LT(vc->infoView->alpha(), 1.0);
    // During the fade-in, the note's scale follows its opacity exactly.
    EXPECT_EQ(vc->infoView->alpha(), vc->infoView->transformScale());
    run(161); // the fade-in has ended; the fade-out begins
    run(121);
    EXPECT_TRUE(vc->infoView->isHidden());
    EXPECT_EQ(vc->infoMessage->text(), "");

    // A second note during the first one's fade-out: the older fade-out is stopped.
    vc->showInfo("older");
    // This places the older note 60 frames into its fade-out.
    run(321 + 60);
    vc->showInfo("newer");
    EXPECT_EQ(vc->infoView->alpha(), 0.0);
    run(100);
    // After 100 more frames the older fade-out would have ended (60 + 100 > 121), yet the newer
    // note is still shown, so that fade-out was stopped.
    EXPECT_FALSE(vc->infoView->isHidden());
    EXPECT_EQ(vc->infoMessage->text(), "newer");
    run(321 + 121);
    EXPECT_TRUE(vc->infoView->isHidden());
}
