/*
 * Tests AppWindow through TestWindow, a subclass that counts how often its opening, activation and
 * closing hooks run and can refuse a close or run a rule while closing. Each test gets a new
 * fixture with three windows (opener, child, successor), and TearDown hides all three afterwards.
 * The helpers show the opener with the focus in its second box, open the child and wait until it
 * is active, and check that the opener got its enabled state, activation and focus back. The tests
 * cover ChildMode, the ways to close a child, refused closes, handing the opener to a successor,
 * and waiting for a preview. An activation counts as a take-over only when the activation comes
 * from another window of the program, so the expected counts stay low.
 */
#include "widgets/AppWindow.h"

#include "ScriptedUi.h"
#include "WidgetsTestSupport.h"
#include "widgets/KeyFilters.h"
#include "widgets/WindowParts.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace despachos::test {
namespace {

// A window with two text boxes and a "Salir" button, counting its take-overs and close rules.
class TestWindow : public AppWindow {
public:
    // Every widget gets this window as parent, so the window owns them. The fixed size gives the
    // placement test a known frame.
    explicit TestWindow(const QString& name) {
        setObjectName(name);
        setWindowTitle(name);
        auto* layout = new QVBoxLayout(this);
        first = new QLineEdit(this);
        second = new QLineEdit(this);
        exitButton = new QPushButton(QStringLiteral("Salir"), this);
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addWidget(exitButton);
        // A click on "Salir" runs QWidget::close, the same path as close() in code. It goes
        // through onClosing and through AppWindow's refusal while a child is open.
        connect(exitButton, &QPushButton::clicked, this, &QWidget::close);
        resize(320, 200);
    }

    QLineEdit* first = nullptr;
    QLineEdit* second = nullptr;
    QPushButton* exitButton = nullptr;
    // gtest builds a new fixture for each test, so these counters start at zero in every test.
    int openings = 0;
    int activations = 0;
    int closings = 0;
    // This is the value onClosing returns. With false, close() returns false and the window stays
    // on screen.
    bool allowClose = true;
    // Runs inside onClosing, before allowClose is returned. Tests use it to read the opener's
    // state at that moment or to pass the opener on.
    std::function<void()> closingRule;

protected:
    void onOpening() override { ++openings; }
    void onActivated() override { ++activations; }
    // Counts every close the window is asked about, refused ones included. When AppWindow refuses
    // by itself, as for an opener whose child is open, the tests expect the count to stay 0.
    bool onClosing() override {
        ++closings;
        if (closingRule)
            closingRule();
        return allowClose;
    }
};

class AppWindowTest : public ::testing::Test {
protected:
    // Hiding sends no close event, so onClosing and any close rule of the test do not run during
    // teardown.
    void TearDown() override {
        for (TestWindow* w : {&opener, &child, &successor})
            w->hide();
        settle();
    }

    // The opener on screen and active, the focus in its second box.
    void showOpener() {
        // A failing ASSERT in this helper ends only the helper, not the test that called it.
        ASSERT_TRUE(showActive(&opener));
        opener.second->setFocus();
        settle();
        // The focus is put in the second box, not the first, so expectOpenerBack can tell that the
        // focus came back to this exact box.
        ASSERT_EQ(QApplication::focusWidget(), opener.second);
    }

    // Returns only once the child is the active window, so checks that follow see the child in
    // front.
    void openChild(ChildMode mode = ChildMode::DisableOpener) {
        opener.openChild(&child, mode);
        ASSERT_TRUE(waitActive(&child));
    }

    // The opener has the focus back after the child closed.
    void expectOpenerBack() {
        // These are EXPECTs, so a failure in one part still reports the others.
        EXPECT_TRUE(waitActive(&opener));
        EXPECT_FALSE(child.isVisible());
        EXPECT_TRUE(opener.isVisible());
        EXPECT_TRUE(opener.isEnabled());
        EXPECT_EQ(QApplication::activeWindow(), &opener);
        EXPECT_EQ(QApplication::focusWidget(), opener.second);
    }

    ScopedScriptedUi ui;
    TestWindow opener{QStringLiteral("frmOpener")};
    TestWindow child{QStringLiteral("frmChild")};
    TestWindow successor{QStringLiteral("frmSuccessor")};
};

TEST_F(AppWindowTest, FirstShowIsOneActivation) {
    ASSERT_TRUE(showActive(&opener));
    EXPECT_EQ(opener.activations, 1);
}

// A record's window: its header (a banner and the record's number) above its list.
class RecordWindow : public AppWindow {
public:
    // The banner and the number label form the header above the list. The list takes all the
    // stretch, so the header's height is fixed.
    RecordWindow() {
        setObjectName(QStringLiteral("RecordWindow"));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(Banner(this, QStringLiteral(" Despacho")));
        number = ValueLabel(this, QStringLiteral("Numero"));
        number->setText(QStringLiteral("266"));
        layout->addWidget(number);
        list = new QTreeWidget(this);
        layout->addWidget(list, 1);
        resize(500, 380);
    }

    QLabel* number = nullptr;
    QTreeWidget* list = nullptr;
};

TEST(AppWindowPlace, AChildOpensBelowItsOpenersHeaderAndThenWhereTheUserLeftIt) {
    RecordWindow opener;
    opener.move(60, 40);
    ASSERT_TRUE(showActive(&opener));
    TestWindow child(QStringLiteral("PlacedChild"));
    opener.openChild(&child);
    ASSERT_TRUE(waitActive(&child));
    // The header area in global coordinates: from the opener's top-left corner to the list's top
    // edge, across the opener's whole width.
    const QRect header(opener.mapToGlobal(QPoint(0, 0)), opener.list->mapToGlobal(QPoint(opener.width(), 0)));
    EXPECT_GE(child.frameGeometry().top(), header.bottom());
    EXPECT_FALSE(child.frameGeometry().intersects(
        opener.number->rect().translated(opener.number->mapToGlobal(QPoint(0, 0)))));

    // Moved by the user, it opens where it was left.
    child.close();
    ASSERT_TRUE(waitActive(&opener));
    // Moves the child while it is hidden. The reopened child must keep the moved position instead
    // of being placed below the header again.
    child.move(child.pos() + QPoint(-20, -30));
    const QPoint moved = child.pos();
    opener.openChild(&child);
    ASSERT_TRUE(waitActive(&child));
    EXPECT_EQ(child.pos(), moved);
    child.close();
    settle();
}

TEST_F(AppWindowTest, OpenerIsDisabledWhileTheChildIsOpen) {
    showOpener();
    openChild();
    EXPECT_FALSE(opener.isEnabled());
    EXPECT_TRUE(opener.isVisible());
    EXPECT_EQ(child.opener(), &opener);
    EXPECT_EQ(QApplication::activeWindow(), &child);
    // Both counts stay at 1, so opening a child is no take-over for either window.
    EXPECT_EQ(child.activations, 1);
    EXPECT_EQ(opener.activations, 1);
}

enum class CloseWay { Code, Escape, Button };

class ChildCloseTest : public AppWindowTest, public ::testing::WithParamInterface<CloseWay> {};

TEST_P(ChildCloseTest, OpenerIsEnabledFocusedAndActivatedOnce) {
    showOpener();
    openChild();
    // Binds Escape to close in the child. The Escape case then sends the key to whichever widget
    // of the child has the focus.
    onKey(&child, Qt::Key_Escape, [this] { child.close(); });
    switch (GetParam()) {
    case CloseWay::Code:
        child.close();
        break;
    case CloseWay::Escape:
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        break;
    case CloseWay::Button:
        QTest::mouseClick(child.exitButton, Qt::LeftButton);
        break;
    }
    expectOpenerBack();
    EXPECT_EQ(child.closings, 1);
    EXPECT_EQ(child.opener(), nullptr);
    // One take-over: the queued give-back and the window system's activation are the same one.
    EXPECT_EQ(opener.activations, 2);
}

INSTANTIATE_TEST_SUITE_P(Ways, ChildCloseTest,
                         ::testing::Values(CloseWay::Code, CloseWay::Escape, CloseWay::Button));

TEST_F(AppWindowTest, MessagesOfItsOwnAreNoActivation) {
    showOpener();
    // ScopedScriptedUi takes this message, and the opener's count must stay at 1.
    ShowError(QStringLiteral("Ingrese codigo de usuario"));
    settle();
    EXPECT_EQ(opener.activations, 1);

    // A real box over the window takes the activation away and gives it back.
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Error"),
                                QStringLiteral("Ingrese su contraseña"), QMessageBox::Ok, &opener);
    // The box lives on the heap with the opener as parent. Closing it on accept frees it before
    // the opener is destroyed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
    ASSERT_TRUE(waitActive(box));
    EXPECT_NE(QApplication::activeWindow(), &opener);
    box->accept();
    // The window system gives the activation back to the box's window.
    opener.activateWindow();
    ASSERT_TRUE(waitActive(&opener));
    // Still 1: the activation came back from the window's own message box.
    EXPECT_EQ(opener.activations, 1);

    // The same activation coming from another window of the program is a take-over.
    ASSERT_TRUE(showActive(&successor));
    opener.activateWindow();
    ASSERT_TRUE(waitActive(&opener));
    // Here the activation comes from successor, another window of the program, so it counts.
    EXPECT_EQ(opener.activations, 2);
}

TEST_F(AppWindowTest, RefusedCloseKeepsTheOpenerDisabled) {
    showOpener();
    openChild();
    child.allowClose = false;
    // The child's onClosing returns false, so close() returns false and the child keeps its
    // opener.
    EXPECT_FALSE(child.close());
    settle();
    EXPECT_TRUE(child.isVisible());
    EXPECT_FALSE(opener.isEnabled());
    // No give-back happened, so the opener still has only its first activation.
    EXPECT_EQ(opener.activations, 1);

    child.allowClose = true;
    EXPECT_TRUE(child.close());
    expectOpenerBack();
}

TEST_F(AppWindowTest, CloseRulesRunBeforeTheOpenerIsGivenBack) {
    showOpener();
    openChild();
    bool openerWasEnabled = true;
    // The rule runs during the child's onClosing and records whether the opener is enabled at that
    // moment. false shows the opener is given back only after the close rules have run.
    child.closingRule = [&] { openerWasEnabled = opener.isEnabled(); };
    child.close();
    EXPECT_FALSE(openerWasEnabled);
    expectOpenerBack();
}

TEST_F(AppWindowTest, HiddenOpenerIsShownAgain) {
    showOpener();
    // HideOpener takes the opener off screen while the child is open.
    openChild(ChildMode::HideOpener);
    EXPECT_FALSE(opener.isVisible());
    child.close();
    expectOpenerBack();
    EXPECT_EQ(opener.activations, 2);
}

TEST_F(AppWindowTest, OpenerKeptEnabledGetsTheFocusBack) {
    showOpener();
    openChild(ChildMode::KeepOpenerEnabled);
    EXPECT_TRUE(opener.isEnabled());
    child.close();
    expectOpenerBack();
    EXPECT_EQ(opener.activations, 2);
}

TEST_F(AppWindowTest, SuccessorGivesTheOpenerBack) {
    showOpener();
    openChild();
    // The creation window saves, leaves the record's window in its place and closes.
    child.closingRule = [this] { child.passOpenerTo(&successor); };
    child.close();
    ASSERT_TRUE(waitActive(&successor));
    EXPECT_FALSE(opener.isEnabled());
    EXPECT_EQ(successor.opener(), &opener);
    EXPECT_EQ(opener.activations, 1);

    successor.close();
    EXPECT_TRUE(waitActive(&opener));
    EXPECT_TRUE(opener.isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), opener.second);
    EXPECT_EQ(opener.activations, 2);
}

TEST_F(AppWindowTest, DisabledOpenerBroughtForwardSendsTheUserToTheChild) {
    showOpener();
    openChild();
    int openerActivated = 0;
    // Counts raw WindowActivate events. The opener does receive one, yet onActivated must not run,
    // and the child must become active again.
    EventCounter counter(&opener, QEvent::WindowActivate, &openerActivated);
    opener.activateWindow();
    settle();
    EXPECT_EQ(openerActivated, 1);
    EXPECT_TRUE(waitActive(&child));
    EXPECT_EQ(opener.activations, 1);
    EXPECT_EQ(child.activations, 1);
}

TEST_F(AppWindowTest, WindowShownAgainAfterClosingIsActivatedAgain) {
    ASSERT_TRUE(showActive(&opener));
    // A real close followed by a show counts as a new activation, so the count reaches 2.
    opener.close();
    settle();
    ASSERT_TRUE(showActive(&opener));
    EXPECT_EQ(opener.activations, 2);
}

TEST_F(AppWindowTest, ReactivateGivesBackAWindowDisabledByHand) {
    showOpener();
    // The window is disabled directly, not through openChild. reactivate must still enable it and
    // make it active.
    opener.setEnabled(false);
    ASSERT_TRUE(showActive(&successor));
    opener.reactivate();
    EXPECT_TRUE(waitActive(&opener));
    EXPECT_TRUE(opener.isEnabled());
    EXPECT_EQ(opener.activations, 2);
}

TEST_F(AppWindowTest, AWindowWithItsChildOpenDoesNotCloseAndShowsTheChild) {
    showOpener();
    openChild();
    ASSERT_TRUE(showActive(&successor));

    // onClosing is never asked (closings stays 0), and the child is brought forward.
    EXPECT_FALSE(opener.close());
    EXPECT_TRUE(opener.isVisible());
    EXPECT_EQ(opener.closings, 0);
    EXPECT_TRUE(waitActive(&child));

    child.close();
    expectOpenerBack();
    EXPECT_TRUE(opener.close());
}

// One rule for every child, the one that leaves its opener usable included: the opener does not
// close while the child is open, neither by its own "Salir" nor by the user's close box; the child
// comes to the front instead, and once it is closed the opener closes.
class OpenChildCloseTest : public AppWindowTest, public ::testing::WithParamInterface<ChildMode> {};

TEST_P(OpenChildCloseTest, TheOpenerDoesNotCloseBeforeItsChild) {
    showOpener();
    openChild(GetParam());
    ASSERT_TRUE(showActive(&successor));

    // Only in this mode can "Salir" be clicked. The click must bring the child forward, not close
    // the opener. successor is shown again so the user's close below also starts from another
    // window.
    if (GetParam() == ChildMode::KeepOpenerEnabled) {
        ASSERT_TRUE(opener.isEnabled());
        opener.exitButton->click();
        EXPECT_TRUE(opener.isVisible());
        EXPECT_TRUE(waitActive(&child));
        ASSERT_TRUE(showActive(&successor));
    }
    EXPECT_FALSE(closeByUser(&opener));
    EXPECT_TRUE(opener.isVisible());
    EXPECT_EQ(opener.closings, 0);
    EXPECT_TRUE(waitActive(&child));
    EXPECT_TRUE(child.isVisible());

    child.close();
    expectOpenerBack();
    opener.exitButton->click();
    EXPECT_FALSE(opener.isVisible());
    EXPECT_EQ(opener.closings, 1);
}

INSTANTIATE_TEST_SUITE_P(Modes, OpenChildCloseTest,
                         ::testing::Values(ChildMode::DisableOpener, ChildMode::KeepOpenerEnabled),
                         [](const ::testing::TestParamInfo<ChildMode>& mode) {
                             // There are only two parameter values, so the condition gives each
                             // one its own test name.
                             return std::string(mode.param == ChildMode::DisableOpener ? "Disabling"
                                                                                       : "Beside");
                         });

TEST_F(AppWindowTest, AChildLeftDisabledOpensUsableTheNextTime) {
    showOpener();
    openChild();
    // The child is disabled by hand before closing. The next openChild must find it enabled.
    child.setEnabled(false);
    child.close();
    expectOpenerBack();

    openChild();
    EXPECT_TRUE(child.isEnabled());
    EXPECT_FALSE(opener.isEnabled());
}

TEST_F(AppWindowTest, OpeningsAreTheFirstShowAndEveryShowAfterAClose) {
    showOpener();
    EXPECT_EQ(opener.openings, 1);
    // Coming back from a child, or shown again after being hidden for one, is no opening.
    openChild(ChildMode::HideOpener);
    child.close();
    ASSERT_TRUE(waitActive(&opener));
    openChild();
    child.close();
    ASSERT_TRUE(waitActive(&opener));
    EXPECT_EQ(opener.openings, 1);
    EXPECT_EQ(child.openings, 2);
    // A refused close keeps it open.
    opener.allowClose = false;
    // This close is refused, so the window stays open. The following hide and show therefore count
    // as no opening, and openings stays 1.
    opener.close();
    opener.allowClose = true;
    opener.hide();
    opener.show();
    EXPECT_EQ(opener.openings, 1);
    // A real close followed by a show is a second opening.
    opener.close();
    opener.show();
    EXPECT_EQ(opener.openings, 2);
}

TEST_F(AppWindowTest, TheUserCannotCloseAWindowThatWaitsForItsChild) {
    showOpener();
    openChild();
    EXPECT_FALSE(closeByUser(&opener));
    EXPECT_TRUE(opener.isVisible());
    EXPECT_FALSE(opener.isEnabled());
    EXPECT_EQ(opener.closings, 0);
    EXPECT_TRUE(waitActive(&child));
    child.close();
    expectOpenerBack();
    EXPECT_TRUE(closeByUser(&opener));
    EXPECT_EQ(opener.closings, 1);
}

TEST_F(AppWindowTest, AWindowThatWaitsForAPreviewIsClosedOnlyByTheProgram) {
    showOpener();
    QWidget preview;
    preview.setWindowTitle(QStringLiteral("Vista previa"));
    preview.resize(300, 200);
    preview.show();
    // The opener is disabled and records the preview as the window it waits for. The user's close
    // is refused, and the preview comes to the front.
    opener.waitFor(&preview);
    EXPECT_FALSE(opener.isEnabled());
    EXPECT_EQ(opener.awaitedWindow(), &preview);

    EXPECT_FALSE(closeByUser(&opener));
    EXPECT_EQ(opener.closings, 0);
    EXPECT_TRUE(waitActive(&preview));

    // The opener's own child waits for the preview: the user closing the opener is sent there too.
    opener.reactivate();
    settle();
    opener.second->setFocus();
    openChild();
    child.waitFor(&preview);
    EXPECT_EQ(opener.awaitedWindow(), &preview);
    EXPECT_FALSE(closeByUser(&opener));
    EXPECT_FALSE(closeByUser(&child));
    EXPECT_EQ(child.closings, 0);
    // The program may: the preview's end closes the windows that waited for it while it is
    // still on screen.
    EXPECT_TRUE(child.close());
    preview.hide();
    expectOpenerBack();
    EXPECT_EQ(opener.awaitedWindow(), nullptr);
}

TEST_F(AppWindowTest, TheWaitEndsWhenThePreviewIsGone) {
    showOpener();
    auto* preview = new QWidget;
    preview->show();
    opener.waitFor(preview);
    // Deleting the preview must clear the awaited window. After that, reactivate lets the user's
    // close through.
    delete preview;
    EXPECT_EQ(opener.awaitedWindow(), nullptr);
    opener.reactivate();
    settle();
    EXPECT_TRUE(closeByUser(&opener));
}

} // namespace
} // namespace despachos::test
