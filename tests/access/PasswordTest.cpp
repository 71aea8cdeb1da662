/*
 * Tests the password-change window opened from the menu, checking the messages shown, the commands
 * sent and what the demo database accepts afterwards. The fixture shows the menu, picks the group
 * "DA" and the option "ZZZ", fills the three fields and presses the update button. A table of
 * cases covers refusals made before any database call. Other tests cover a wrong current password,
 * a change that clears the must-change flag, quote doubling, leaving with or without a pending
 * reset, keyboard moves, and the whole road from the login window.
 */
#include "AccessTestSupport.h"
#include "access/fLogin.h"
#include "access/frmMenu.h"
#include "access/frmSys_Password.h"
#include "core/RunContext.h"
#include "core/StartUp.h"
#include "widgets/ReportList.h"

#include <QLineEdit>
#include <QPushButton>

namespace despachos::test {
namespace {

// Builds the exact option '02' command the window is expected to send. Arguments are pasted in
// unchanged, so a test expecting a doubled quote passes it already doubled, as in "it''s".
QString changeCall(const QString& user, const QString& current, const QString& replacement) {
    return QStringLiteral("Exec nuvSetUsuarios @IDUSUARIO='") + user + QStringLiteral("', @CLAVE='") +
           current + QStringLiteral("', @NUEVA='") + replacement + QStringLiteral("', @OPCION='02'");
}

class PasswordTest : public AccessTest {
protected:
    // The menu on screen and the password window opened from it, as the option "ZZZ" does.
    frmSys_Password& openPassword() {
        frmMenu& menu = frmMenu::instance();
        menu.show();
        waitActive(&menu);
        auto* options = control<ReportList>(&menu, QStringLiteral("lvMenu"));
        // The group "DA" is matched on the first column of lvMenu, then "ZZZ" on the second column
        // of lvOpciones.
        clickRow(options, findRow(options, 0, QStringLiteral("DA")));
        auto* list = control<ReportList>(&menu, QStringLiteral("lvOpciones"));
        clickRow(list, findRow(list, 1, QStringLiteral("ZZZ")));
        frmSys_Password& window = frmSys_Password::instance();
        waitActive(&window);
        // Drops whatever opening the window recorded, so each test's gateway checks see only what
        // the test itself caused.
        gateway.clearRecordings();
        return window;
    }

    void type(frmSys_Password& window, const QString& current, const QString& replacement,
              const QString& again) {
        // Filled with setText, so no key handling of the fields runs here; the keyboard test
        // covers that.
        control<QLineEdit>(&window, QStringLiteral("cAnterior"))->setText(current);
        control<QLineEdit>(&window, QStringLiteral("cActual"))->setText(replacement);
        control<QLineEdit>(&window, QStringLiteral("cActual2"))->setText(again);
    }

    void grabar(frmSys_Password& window) {
        control<QPushButton>(&window, QStringLiteral("btActualizar"))->click();
        // Lets the click's work, such as messages or windows closing, finish before the test
        // asserts.
        settle();
    }

    // Whether the demo database lets the user in with this password.
    bool logsIn(const QString& user, const QString& password) const {
        // Asks the demo database directly with option '03' for the module "Compras". Access is
        // granted only when a row comes back and its Error column is empty.
        RowSet rows = demo.execute(QStringLiteral("Exec nuvGetUsuarios @Opcion='03', @IdUsuario='") + user +
                                   QStringLiteral("', @Contrasena='") + password +
                                   QStringLiteral("', @Modulo='Compras'"));
        return !rows.eof() && rows.text(QStringLiteral("Error")).isEmpty();
    }
};

// One refused entry: the three texts typed and the single message expected for them.
struct Refusal {
    const char* current;
    const char* replacement;
    const char* again;
    const char* message;
    bool plainBox; // "LA NUEVA CLAVE NO CONCUERDA": no icon, the program's name as title
};

class PasswordRefusalTest : public PasswordTest, public ::testing::WithParamInterface<Refusal> {};

// Every case must give exactly one message with only an Ok button, open nothing through the
// gateway, and leave the window on screen.
TEST_P(PasswordRefusalTest, RefusedBeforeTheDatabase) {
    frmSys_Password& window = openPassword();
    type(window, QString::fromUtf8(GetParam().current), QString::fromUtf8(GetParam().replacement),
         QString::fromUtf8(GetParam().again));
    grabar(window);

    ASSERT_EQ(ui.messages().size(), 1);
    const RecordedMessage& message = ui.messages().first();
    EXPECT_EQ(message.text, QString::fromUtf8(GetParam().message));
    // The plain box is titled with ProductTitle() and has no icon; the other refusals use the
    // title "Error" with the information icon.
    EXPECT_EQ(message.title, GetParam().plainBox ? ProductTitle() : QStringLiteral("Error"));
    EXPECT_EQ(message.icon, GetParam().plainBox ? MessageIcon::None : MessageIcon::Information);
    EXPECT_EQ(message.buttons, MessageButtons::Ok);
    EXPECT_TRUE(gateway.opens().isEmpty());
    EXPECT_TRUE(window.isVisible());
}

// In the first three cases the current and new passwords are still taken as the same even when
// spaces surround either one. The last two show that the new and repeated passwords are compared
// by case: "nueva1" against "Nueva1" is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, PasswordRefusalTest,
    ::testing::Values(Refusal{"demo", "demo", "demo", "La clave no puede ser la misma que la actual", false},
                      Refusal{"demo", "  demo ", "demo", "La clave no puede ser la misma que la actual",
                              false},
                      Refusal{" demo", "demo", "demo", "La clave no puede ser la misma que la actual", false},
                      Refusal{"demo", "nueva1", "nueva2", "LA NUEVA CLAVE NO CONCUERDA", true},
                      Refusal{"demo", "nueva1", "Nueva1", "LA NUEVA CLAVE NO CONCUERDA", true}));

// The database refuses the current password: exactly one command goes out with the texts as typed,
// and the window stays with its fields filled. The demo user still logs in with "demo".
TEST_F(PasswordTest, WrongCurrentPasswordKeepsTheWindowWithItsTexts) {
    frmSys_Password& window = openPassword();
    type(window, QStringLiteral("otra"), QStringLiteral("nueva1"), QStringLiteral("nueva1"));
    grabar(window);

    EXPECT_EQ(commands(), QStringList{changeCall(QStringLiteral("demo"), QStringLiteral("otra"),
                                                 QStringLiteral("nueva1"))});
    EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("CLAVE ACTUAL INVALIDA")});
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(control<QLineEdit>(&window, QStringLiteral("cActual"))->text(), QStringLiteral("nueva1"));
    EXPECT_EQ(gateway.openCount(), 0);
    EXPECT_TRUE(logsIn(QStringLiteral("demo"), QStringLiteral("demo")));
}

// "  Demo " reaches the command trimmed to "Demo", while the current "demo" goes as typed. Success
// clears MustChangePassword, hides the window and brings the enabled menu back. Afterwards only
// "Demo" logs in, so the database compares passwords by case too.
TEST_F(PasswordTest, CurrentGoesAsTypedNewGoesTrimmedAndTheMenuComesBack) {
    runContext().MustChangePassword = true;
    frmSys_Password& window = openPassword();
    // Only the case differs from the current one: this window accepts it.
    type(window, QStringLiteral("demo"), QStringLiteral("  Demo "), QStringLiteral("Demo"));
    grabar(window);

    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messageTexts().join(u'|').toStdString();
    EXPECT_EQ(commands(), QStringList{changeCall(QStringLiteral("demo"), QStringLiteral("demo"),
                                                 QStringLiteral("Demo"))});
    EXPECT_FALSE(runContext().MustChangePassword);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(ui.programEnded());
    ASSERT_TRUE(waitActive(&frmMenu::instance()));
    EXPECT_TRUE(frmMenu::instance().isEnabled());
    EXPECT_TRUE(logsIn(QStringLiteral("demo"), QStringLiteral("Demo")));
    EXPECT_FALSE(logsIn(QStringLiteral("demo"), QStringLiteral("demo")));
}

// The apostrophe is doubled in the command text, so "it's" reaches the database as one value,
// which it then refuses as the wrong password.
TEST_F(PasswordTest, CurrentPasswordWithAQuoteIsSentWhole) {
    frmSys_Password& window = openPassword();
    type(window, QStringLiteral("it's"), QStringLiteral("nueva1"), QStringLiteral("nueva1"));
    grabar(window);
    EXPECT_EQ(commands(), QStringList{changeCall(QStringLiteral("demo"), QStringLiteral("it''s"),
                                                 QStringLiteral("nueva1"))});
    EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("CLAVE ACTUAL INVALIDA")});
}

TEST_F(PasswordTest, LeavingWithAPendingResetEndsTheProgram) {
    // With a reset pending, btRegresar ends the program rather than returning to the menu, and
    // nothing is opened through the gateway.
    runContext().MustChangePassword = true;
    frmSys_Password& window = openPassword();
    control<QPushButton>(&window, QStringLiteral("btRegresar"))->click();
    settle();
    EXPECT_TRUE(ui.programEnded());
    EXPECT_TRUE(gateway.opens().isEmpty());
}

TEST_F(PasswordTest, SalirWithoutAPendingResetGivesTheMenuBack) {
    frmSys_Password& window = openPassword();
    control<QPushButton>(&window, QStringLiteral("btRegresar"))->click();
    settle();
    EXPECT_FALSE(ui.programEnded());
    EXPECT_FALSE(window.isVisible());
    ASSERT_TRUE(waitActive(&frmMenu::instance()));
}

// Focus starts in cAnterior, which masks its text and takes at most 20 characters. Return moves
// one field forward, Escape moves one field back, and typed letters keep their case.
TEST_F(PasswordTest, EnterAndEscMoveBetweenTheFieldsAndLettersKeepTheirCase) {
    frmSys_Password& window = openPassword();
    auto* current = control<QLineEdit>(&window, QStringLiteral("cAnterior"));
    EXPECT_EQ(QApplication::focusWidget(), current);
    EXPECT_EQ(current->echoMode(), QLineEdit::Password);
    EXPECT_EQ(current->maxLength(), 20);
    typeText(current, QStringLiteral("AbC"));
    EXPECT_EQ(current->text(), QStringLiteral("AbC"));
    EXPECT_EQ(current->displayText(), QStringLiteral("***"));
    pressKey(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), control<QLineEdit>(&window, QStringLiteral("cActual")));
    pressKey(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), control<QLineEdit>(&window, QStringLiteral("cActual2")));
    pressKey(Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), control<QLineEdit>(&window, QStringLiteral("cActual")));
}

// The whole road of a user whose password must be changed and who leaves without changing it.
TEST_F(PasswordTest, ResetUserWhoLeavesThePasswordWindowEndsTheProgram) {
    // Lets the login window reach the demo database. The ASSERT that follows shows that logging in
    // as "nuevo" sets MustChangePassword and leaves the menu showing.
    demo.writeDemoConnection();
    fLogin& login = fLogin::instance();
    login.show();
    waitActive(&login);
    control<QLineEdit>(&login, QStringLiteral("tUsuario"))->setText(QStringLiteral("nuevo"));
    control<QLineEdit>(&login, QStringLiteral("tClave"))->setText(QStringLiteral("nuevo"));
    control<QPushButton>(&login, QStringLiteral("cLogIn"))->click();
    settle();
    ASSERT_TRUE(runContext().MustChangePassword);
    ASSERT_TRUE(frmMenu::instance().isVisible());

    frmSys_Password& window = openPassword();
    // With the reset pending, the menu is hidden while the window is open. Closing the window
    // directly, not through btRegresar, also ends the program, and the password stays "nuevo".
    EXPECT_FALSE(frmMenu::instance().isVisible());
    window.close();
    EXPECT_TRUE(ui.programEnded());
    EXPECT_TRUE(logsIn(QStringLiteral("nuevo"), QStringLiteral("nuevo")));
}

} // namespace
} // namespace despachos::test
