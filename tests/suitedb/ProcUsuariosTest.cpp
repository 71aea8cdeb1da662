/*
 * Tests the user procedures through command texts. A login answers one status row with an error
 * text, a display name and a reset flag, while a password change and a menu-permission check each
 * answer 1 or 0 in ERROR. Login and permission cases run as parameterized tables over the demo
 * users. The Usuarios fixture covers inactive users, stored hashes and password changes.
 */
#include "SuiteDbFixture.h"

#include <gtest/gtest.h>

using suitedb::Value;

namespace {

// Doubles each single quote so user and password stay inside their literals. The search resumes
// two places past an insertion so the doubled quote is not found again. For example, o'brien
// becomes o''brien.
std::string loginText(const std::string& user, const std::string& password) {
    auto quoted = [](std::string text) {
        for (std::size_t at = text.find('\''); at != std::string::npos; at = text.find('\'', at + 2)) {
            text.insert(at, 1, '\'');
        }
        return text;
    };
    return "Exec nuvGetUsuarios @Opcion='03', @IdUsuario='" + quoted(user) + "', @Contrasena='" +
           quoted(password) + "', @Modulo='Compras'";
}

// Values go in without escaping, so a caller must double any quote itself, as the change to Clave
// O''Brien 2 does.
std::string changeText(const std::string& user, const std::string& current, const std::string& replacement) {
    return "Exec nuvSetUsuarios @IDUSUARIO='" + user + "', @CLAVE='" + current + "', @NUEVA='" + replacement +
           "', @OPCION='02'";
}

// Holds one login expectation: the error text, the display name (an empty Value when refused) and
// the reset flag.
struct LoginCase {
    std::string user;
    std::string password;
    std::string error;
    Value name;
    std::int64_t reset;
};

class Login : public SuiteDbFixture, public ::testing::WithParamInterface<LoginCase> {};

// Every case answers exactly one row with these three columns, refused logins included.
TEST_P(Login, AnswersOneStatusRow) {
    const LoginCase& c = GetParam();
    const suitedb::Result result = run(loginText(c.user, c.password));
    EXPECT_EQ(result.columns, (std::vector<std::string>{"Error", "Usuario", "ResetPassword"}));
    ASSERT_EQ(result.rows.size(), 1u);
    EXPECT_EQ(result.rows[0][0], Value{c.error});
    EXPECT_EQ(result.rows[0][1], c.name);
    EXPECT_EQ(result.rows[0][2], Value{c.reset});
}

// The cases cover a user name in either case, a case-sensitive password, empty and wrong
// passwords, and an unknown user. Quoted input must be read as plain text and end in the
// not-exists message.
INSTANTIATE_TEST_SUITE_P(
    DemoUsers, Login,
    ::testing::Values(LoginCase{"demo", "demo", "", Value{"Usuario de Demostración"}, 0},
                      LoginCase{"DEMO", "demo", "", Value{"Usuario de Demostración"}, 0},
                      LoginCase{"operador", "operador", "", Value{"Operador de Despachos"}, 0},
                      LoginCase{"nuevo", "nuevo", "", Value{"Usuario Nuevo"}, 1},
                      LoginCase{"demo", "DEMO", "Contraseña incorrecta", Value{}, 0},
                      LoginCase{"demo", "", "Contraseña incorrecta", Value{}, 0},
                      LoginCase{"demo", "operador", "Contraseña incorrecta", Value{}, 0},
                      LoginCase{"fantasma", "demo", "El usuario 'fantasma' no existe", Value{}, 0},
                      LoginCase{"o'brien", "x' OR '1'='1", "El usuario 'o'brien' no existe", Value{}, 0}));

class Usuarios : public SuiteDbFixture {
protected:
    std::string loginError(const std::string& user, const std::string& password) {
        return textOf(oneRow(loginText(user, password))[0]);
    }
};

TEST_F(Usuarios, InactiveUserIsRefused) {
    run("UPDATE Usuarios SET Activo = 0 WHERE IdUsuario = 'operador'");
    // After deactivation the login is refused with its own message, and a password change answers
    // 0.
    EXPECT_EQ(loginError("operador", "operador"), "El usuario 'operador' está inactivo");
    EXPECT_EQ(integerOf(oneRow(changeText("operador", "operador", "otra"))[0]), 0);
}

// Rows come ordered by IdUsuario. Each hash has 64 characters and each salt 32, no hash contains
// its user name, and the first two salts differ.
TEST_F(Usuarios, PasswordsAreKeptOnlyAsSaltedHashes) {
    const suitedb::Result rows =
        run("SELECT IdUsuario, ClaveHash, ClaveSal FROM Usuarios ORDER BY IdUsuario");
    ASSERT_EQ(columnOf(rows, "IdUsuario"), (std::vector<std::string>{"demo", "nuevo", "operador"}));
    const auto hashes = columnOf(rows, "ClaveHash");
    const auto salts = columnOf(rows, "ClaveSal");
    for (std::size_t i = 0; i < hashes.size(); ++i) {
        EXPECT_EQ(hashes[i].size(), 64u);
        EXPECT_EQ(hashes[i].find(columnOf(rows, "IdUsuario")[i]), std::string::npos);
        EXPECT_EQ(salts[i].size(), 32u);
    }
    EXPECT_NE(salts[0], salts[1]);
}

TEST_F(Usuarios, WrongCurrentPasswordChangesNothing) {
    // A wrong current password answers 0 in ERROR and leaves the old password working, and an
    // unknown user also answers 0.
    const suitedb::Result result = run(changeText("demo", "equivocada", "nueva1"));
    EXPECT_EQ(result.columns, std::vector<std::string>{"ERROR"});
    ASSERT_EQ(result.rows.size(), 1u);
    EXPECT_EQ(result.rows[0][0], Value{std::int64_t{0}});
    EXPECT_EQ(loginError("demo", "demo"), "");
    EXPECT_EQ(loginError("demo", "nueva1"), "Contraseña incorrecta");
    EXPECT_EQ(integerOf(oneRow(changeText("fantasma", "x", "y"))[0]), 0);
}

TEST_F(Usuarios, ChangedPasswordReplacesTheOldOneAndClearsTheReset) {
    // The change text doubles the quote by hand while loginText escapes it, so both reach the same
    // password. ResetPassword drops to 0, and the stored row records nuevo as the modifying user.
    EXPECT_EQ(oneRow(changeText("nuevo", "nuevo", "Clave O''Brien 2"))[0], Value{std::int64_t{1}});
    EXPECT_EQ(loginError("nuevo", "nuevo"), "Contraseña incorrecta");
    const auto row = oneRow(loginText("nuevo", "Clave O'Brien 2"));
    EXPECT_EQ(row[0], Value{""});
    EXPECT_EQ(row[2], Value{std::int64_t{0}});
    const auto stored =
        oneRow("SELECT ClaveHash, IdUsuarioModifica, FechaModifica FROM Usuarios WHERE IdUsuario='nuevo'");
    EXPECT_EQ(textOf(stored[0]).find("Brien"), std::string::npos);
    EXPECT_EQ(stored[1], Value{"nuevo"});
    EXPECT_TRUE(std::holds_alternative<suitedb::DateTime>(stored[2]));
}

TEST_F(Usuarios, EmptyNewPasswordIsRefusedWithoutChange) {
    // An empty new password makes run throw suitedb::Error with this message. Reaching FAIL would
    // mean the password was stored.
    try {
        run(changeText("demo", "demo", ""));
        FAIL() << "an empty password was stored";
    } catch (const suitedb::Error& error) {
        EXPECT_STREQ(error.what(), "La nueva clave no puede estar vacía");
    }
    EXPECT_EQ(loginError("demo", "demo"), "");
}

// Holds one permission expectation, where allowed is the ERROR value expected, 1 or 0.
struct PermissionCase {
    std::string user;
    std::string code;
    std::int64_t allowed;
};

class Permisos : public SuiteDbFixture, public ::testing::WithParamInterface<PermissionCase> {};

TEST_P(Permisos, AnswersErrorOneWhenAllowed) {
    const PermissionCase& c = GetParam();
    const suitedb::Result result =
        run("Exec nuvPermisos @USUARIO='" + c.user + "', @IDMENU='" + c.code + "', @Especial=''");
    EXPECT_EQ(result.columns, std::vector<std::string>{"ERROR"});
    ASSERT_EQ(result.rows.size(), 1u);
    EXPECT_EQ(result.rows[0][0], Value{c.allowed}) << c.user << " " << c.code;
}

// dm1 is allowed for demo, so menu codes match in either case. The two-letter DC, the unknown XX9
// and the unknown user all answer 0.
INSTANTIATE_TEST_SUITE_P(
    DemoUsers, Permisos,
    ::testing::Values(PermissionCase{"demo", "DC3", 1}, PermissionCase{"demo", "DI0", 1},
                      PermissionCase{"demo", "DO0", 1}, PermissionCase{"demo", "DM9", 1},
                      PermissionCase{"demo", "dm1", 1}, PermissionCase{"operador", "DM1", 1},
                      PermissionCase{"operador", "DC0", 1}, PermissionCase{"operador", "DC3", 0},
                      PermissionCase{"operador", "DI0", 0}, PermissionCase{"operador", "DO0", 0},
                      PermissionCase{"nuevo", "DR2", 1}, PermissionCase{"nuevo", "DO0", 0},
                      PermissionCase{"demo", "DC", 0}, PermissionCase{"demo", "XX9", 0},
                      PermissionCase{"fantasma", "DM1", 0}));

TEST_F(Usuarios, InactiveUserHoldsNoPermission) {
    // The table above allows dm1 for demo, so the 0 answered here for DM1 comes from the
    // deactivation.
    run("UPDATE Usuarios SET Activo = 0 WHERE IdUsuario = 'demo'");
    EXPECT_EQ(oneRow("Exec nuvPermisos @USUARIO='demo', @IDMENU='DM1', @Especial=''")[0],
              Value{std::int64_t{0}});
}

} // namespace
