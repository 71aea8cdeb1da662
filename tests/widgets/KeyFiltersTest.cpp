/*
 * Tests the keyboard helpers: form navigation, key rules and select-all-on-focus. Under form
 * navigation, Enter or keypad Enter moves focus to the next enabled, visible control and Esc moves
 * it back; an exempt control or a key handler keeps its key. Key rules change or drop typed
 * characters in single-line and multi-line boxes. KeySpy records which key presses reach a
 * control, so an empty record shows that navigation consumed the key first. Each NavigationTest
 * builds its window, installs navigation, shows the window and puts focus on tUsuario before the
 * test body runs.
 */
#include "widgets/KeyFilters.h"

#include "WidgetsTestSupport.h"
#include "widgets/ReportList.h"

#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace despachos::test {
namespace {

// Records the keys that reach a control.
class KeySpy : public QObject {
public:
    // The spy is a child of the control, so it is deleted with the control. It only sees presses
    // that reach this control, so anything that consumes a key earlier leaves keys empty.
    explicit KeySpy(QWidget* control) : QObject(control) { control->installEventFilter(this); }
    QList<int> keys;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress)
            keys.append(static_cast<QKeyEvent*>(event)->key());
        // Returning false passes every event on to the control, so recording a key never changes
        // what the control does with it.
        return false;
    }
};

// The login window's fields, in tab order, plus a list that keeps Enter and a button.
class NavigationTest : public ::testing::Test {
protected:
    // Navigation is installed before the window is shown. Focus is then asserted on tUsuario, so
    // every test starts from the first field and not from wherever showing put focus.
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        // The order the controls are added here is the order Enter is expected to walk: tUsuario,
        // tClave, IdConexion, lvData, cLogIn.
        for (QWidget* w : std::initializer_list<QWidget*>{tUsuario, tClave, IdConexion, lvData, cLogIn})
            layout->addWidget(w);
        tUsuario->setObjectName(QStringLiteral("tUsuario"));
        tClave->setObjectName(QStringLiteral("tClave"));
        IdConexion->addItems({QStringLiteral("Central"), QStringLiteral("Pruebas")});
        lvData->setColumns({QStringLiteral("Numero")});
        // One row, so that Enter on the exempt list can only activate row 0.
        lvData->addRow({QStringLiteral("15")});
        installFormNavigation(&window);
        ASSERT_TRUE(showActive(&window));
        tUsuario->setFocus();
        settle();
        ASSERT_EQ(QApplication::focusWidget(), tUsuario);
    }

    QWidget window;
    // The controls are created without a parent; the layout in SetUp reparents them into window,
    // which then owns and deletes them.
    QLineEdit* tUsuario = new QLineEdit;
    QLineEdit* tClave = new QLineEdit;
    QComboBox* IdConexion = new QComboBox;
    ReportList* lvData = new ReportList;
    QPushButton* cLogIn = new QPushButton(QStringLiteral("Ingresar"));
};

// Both the empty spy and the unfired returnPressed show that Enter is taken before the box handles
// it.
TEST_F(NavigationTest, EnterMovesToTheNextControlAndNeverReachesTheBox) {
    KeySpy spy(tUsuario);
    bool returnPressed = false;
    QObject::connect(tUsuario, &QLineEdit::returnPressed, [&] { returnPressed = true; });

    QTest::keyClick(tUsuario, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), tClave);
    EXPECT_TRUE(spy.keys.isEmpty());
    EXPECT_FALSE(returnPressed);

    // The keypad's Enter does the same.
    QTest::keyClick(tClave, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(QApplication::focusWidget(), IdConexion);
}

TEST_F(NavigationTest, EscapeMovesToThePreviousControl) {
    tClave->setFocus();
    KeySpy spy(tClave);
    QTest::keyClick(tClave, Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), tUsuario);
    EXPECT_TRUE(spy.keys.isEmpty());
}

// With tClave disabled and IdConexion hidden, Enter from tUsuario passes over both and lands on
// lvData.
TEST_F(NavigationTest, DisabledAndHiddenControlsAreSkipped) {
    tClave->setEnabled(false);
    IdConexion->hide();
    QTest::keyClick(tUsuario, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), lvData);
}

// Once exempt, the list gets Enter itself: it activates its only row, 0, and focus stays on it.
TEST_F(NavigationTest, ExemptControlKeepsEnter) {
    setFormNavigationExempt(lvData);
    int activated = -1;
    QObject::connect(lvData, &ReportList::rowActivated, [&](int row) { activated = row; });
    lvData->setFocus();
    QTest::keyClick(lvData, Qt::Key_Return);
    EXPECT_EQ(activated, 0);
    EXPECT_EQ(QApplication::focusWidget(), lvData);
}

// The handler replaces navigation for Esc only: one Esc runs it once and focus stays, while Enter
// still moves from lvData on to cLogIn.
TEST_F(NavigationTest, KeyHandlerOfAControlRunsInsteadOfNavigation) {
    int escapes = 0;
    onKey(lvData, Qt::Key_Escape, [&] { ++escapes; });
    lvData->setFocus();
    QTest::keyClick(lvData, Qt::Key_Escape);
    EXPECT_EQ(escapes, 1);
    EXPECT_EQ(QApplication::focusWidget(), lvData);
    // Enter still moves on: only Esc was taken.
    QTest::keyClick(lvData, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), cLogIn);
}

// Enter on a button moves focus without clicking it; Space is left to the button, which clicks
// exactly once.
TEST_F(NavigationTest, EnterOnAButtonMovesOnAndSpacePressesIt) {
    int clicks = 0;
    QObject::connect(cLogIn, &QPushButton::clicked, [&] { ++clicks; });
    cLogIn->setFocus();
    QTest::keyClick(cLogIn, Qt::Key_Return);
    EXPECT_EQ(clicks, 0);
    EXPECT_NE(QApplication::focusWidget(), cLogIn);
    cLogIn->setFocus();
    QTest::keyClick(cLogIn, Qt::Key_Space);
    EXPECT_EQ(clicks, 1);
}

// installFormNavigation is never called for this window, so Enter reaches the box. The second box
// gives navigation a place to go, so focus staying on box shows no navigation ran.
TEST_F(NavigationTest, WindowWithoutNavigationLeavesEnterAlone) {
    QWidget other;
    auto* box = new QLineEdit(&other);
    new QLineEdit(&other);
    ASSERT_TRUE(showActive(&other));
    box->setFocus();
    KeySpy spy(box);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(spy.keys, QList<int>{Qt::Key_Return});
    EXPECT_EQ(QApplication::focusWidget(), box);
}

struct KeyRuleCase {
    KeyRule rule;
    QString before; // the box's text, all selected, when typing starts (empty: nothing)
    QString typed;
    QString expected;
};

class KeyRuleTest : public ::testing::TestWithParam<KeyRuleCase> {};

// The old text is selected before typing, so the first character the rule lets through replaces
// all of it.
TEST_P(KeyRuleTest, TypedTextBecomes) {
    const KeyRuleCase& c = GetParam();
    QLineEdit box;
    installKeyRule(&box, c.rule);
    box.setText(c.before);
    box.selectAll();
    typeText(&box, c.typed);
    EXPECT_EQ(box.text(), c.expected);
}

// A multi-line box follows the same rules, a selection included.
TEST_P(KeyRuleTest, TypedTextOfAMultiLineBoxBecomes) {
    const KeyRuleCase& c = GetParam();
    QPlainTextEdit box;
    installKeyRule(&box, c.rule);
    box.setPlainText(c.before);
    box.selectAll();
    typeText(&box, c.typed);
    EXPECT_EQ(box.toPlainText(), c.expected);
}

// Digits keeps digits and every point but drops the blank ("1.2.3 4" gives "1.2.34").
// DigitsSinglePoint keeps only the first point ("1.2.3" gives "1.23"). Under both case rules é
// passes unchanged. In the last case ".75" replaces the selected "12.5": the selected old point
// does not block the new one.
INSTANTIATE_TEST_SUITE_P(
    Rules, KeyRuleTest,
    ::testing::Values(
        KeyRuleCase{KeyRule::UpperCase, {}, QStringLiteral("aBcñÑé-1."), QStringLiteral("ABCÑÑé-1.")},
        KeyRuleCase{KeyRule::LowerCase, {}, QStringLiteral("aBcñÑé-1."), QStringLiteral("abcññé-1.")},
        KeyRuleCase{KeyRule::Digits, {}, QStringLiteral("aBcñÑé-1."), QStringLiteral("1.")},
        KeyRuleCase{KeyRule::Digits, {}, QStringLiteral("1.2.3 4"), QStringLiteral("1.2.34")},
        KeyRuleCase{KeyRule::DigitsSinglePoint, {}, QStringLiteral("aBcñÑé-1."), QStringLiteral("1.")},
        KeyRuleCase{KeyRule::DigitsSinglePoint, {}, QStringLiteral("1.2.3"), QStringLiteral("1.23")},
        // Typing over a selected amount replaces it, point included.
        KeyRuleCase{KeyRule::DigitsSinglePoint, QStringLiteral("12.5"), QStringLiteral(".75"),
                    QStringLiteral(".75")}));

// Editing keys are not filtered: Backspace turns "125" into "12", and after Home the typed "9"
// gives "912".
TEST(KeyRuleEditing, EditingKeysPass) {
    QLineEdit box;
    installKeyRule(&box, KeyRule::Digits);
    typeText(&box, QStringLiteral("125"));
    QTest::keyClick(&box, Qt::Key_Backspace);
    EXPECT_EQ(box.text(), QStringLiteral("12"));
    QTest::keyClick(&box, Qt::Key_Home);
    typeText(&box, QStringLiteral("9"));
    EXPECT_EQ(box.text(), QStringLiteral("912"));
}

// Ctrl+V inserts "abc-1" unchanged: the Digits rule only filters typed characters.
TEST(KeyRuleEditing, PastedTextIsNotFiltered) {
    QLineEdit box;
    installKeyRule(&box, KeyRule::Digits);
    QApplication::clipboard()->setText(QStringLiteral("abc-1"));
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box.text(), QStringLiteral("abc-1"));
}

// Only box gets the filter; plain has the same text without it, and other takes focus first so
// each test moves focus into box fresh.
class SelectAllTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(other);
        layout->addWidget(box);
        layout->addWidget(plain);
        box->setText(QStringLiteral("demo"));
        plain->setText(QStringLiteral("demo"));
        installSelectAllOnFocus(box);
        ASSERT_TRUE(showActive(&window));
        other->setFocus();
        settle();
    }

    QWidget window;
    QLineEdit* other = new QLineEdit;
    QLineEdit* box = new QLineEdit;
    QLineEdit* plain = new QLineEdit;
};

// Focus given by code selects all of "demo", with the cursor left at position 0.
TEST_F(SelectAllTest, FocusFromCodeSelectsTheWholeText) {
    box->setFocus(Qt::OtherFocusReason);
    settle();
    EXPECT_EQ(box->selectedText(), QStringLiteral("demo"));
    EXPECT_EQ(box->cursorPosition(), 0);
}

// The click lands in the middle of the text. Without the filter the caret stays where it was
// clicked, as plain shows; box still ends with its whole text selected.
TEST_F(SelectAllTest, MouseClickSelectsTheWholeText) {
    const QPoint middle = box->rect().center();
    QTest::mouseClick(box, Qt::LeftButton, {}, middle);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), box);
    EXPECT_EQ(box->selectedText(), QStringLiteral("demo"));

    // A box without the filter keeps the caret where it was clicked.
    QTest::mouseClick(plain, Qt::LeftButton, {}, plain->rect().center());
    settle();
    EXPECT_EQ(QApplication::focusWidget(), plain);
    EXPECT_TRUE(plain->selectedText().isEmpty());
}

// Because "demo" is all selected on focus, the first typed key replaces it and only the typed word
// remains.
TEST_F(SelectAllTest, TypingReplacesTheText) {
    box->setFocus(Qt::OtherFocusReason);
    settle();
    QTest::keyClicks(box, QStringLiteral("operador"));
    EXPECT_EQ(box->text(), QStringLiteral("operador"));
}

} // namespace
} // namespace despachos::test
