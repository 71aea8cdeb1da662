// Passwords are kept with today's rounds; a hash made with fewer is made again at the user's
// next successful login, and only then.

#include "SuiteDbFixture.h"
#include "suitedb/Password.h"

#include <gtest/gtest.h>

namespace {

using suitedb::Password;
using suitedb::StoredPassword;

class PasswordUpgrade : public SuiteDbFixture {
protected:
    std::string login(const std::string& user, const std::string& password) {
        return textOf(oneRow("Exec nuvGetUsuarios @Opcion='03', @IdUsuario='" + user + "', @Contrasena='" +
                             password + "'")[0]);
    }
    StoredPassword stored(const std::string& user) {
        const auto row = oneRow(
            "SELECT ClaveHash, ClaveSal, ClaveIteraciones FROM Usuarios WHERE IdUsuario = '" + user + "'");
        return {textOf(row[1]), textOf(row[0]), static_cast<unsigned>(integerOf(row[2]))};
    }
    // Stores password for user as an older version of the program did: 10,000 rounds.
    void storeOld(const std::string& user, const std::string& password) {
        const StoredPassword old = Password::protect(password, "00112233445566778899aabbccddeeff", 10000);
        run("UPDATE Usuarios SET ClaveHash = '" + old.hash + "', ClaveSal = '" + old.salt +
            "', ClaveIteraciones = 10000 WHERE IdUsuario = '" + user + "'");
    }
};

TEST_F(PasswordUpgrade, DemoUsersAndNewPasswordsUseTodaysRounds) {
    EXPECT_EQ(Password::kIterations, 600000u);
    for (const std::string user : {"demo", "operador", "nuevo"}) {
        const StoredPassword demo = stored(user);
        EXPECT_EQ(demo.iterations, Password::kIterations) << user;
        // The demo users' hashes are made once and kept in the source: they must be the real ones.
        EXPECT_EQ(Password::protect(user, demo.salt, demo.iterations).hash, demo.hash) << user;
    }
    ASSERT_EQ(integerOf(oneRow("Exec nuvSetUsuarios @Opcion='02', @IDUSUARIO='operador', @CLAVE='operador', "
                               "@NUEVA='otra clave'")[0]),
              1);
    EXPECT_EQ(stored("operador").iterations, Password::kIterations);
    EXPECT_EQ(login("operador", "otra clave"), "");
}

TEST_F(PasswordUpgrade, AnOldHashIsMadeAgainAtTheNextSuccessfulLogin) {
    storeOld("operador", "operador");
    const StoredPassword old = stored("operador");
    ASSERT_EQ(old.iterations, 10000u);

    // A wrong password changes nothing.
    EXPECT_EQ(login("operador", "otra"), "Contraseña incorrecta");
    EXPECT_EQ(stored("operador").hash, old.hash);

    EXPECT_EQ(login("operador", "operador"), "");
    const StoredPassword upgraded = stored("operador");
    EXPECT_EQ(upgraded.iterations, Password::kIterations);
    EXPECT_NE(upgraded.salt, old.salt);
    EXPECT_NE(upgraded.hash, old.hash);
    EXPECT_TRUE(Password::matches("operador", upgraded));
    EXPECT_EQ(login("operador", "operador"), "");
    EXPECT_EQ(login("operador", "otra"), "Contraseña incorrecta");
    EXPECT_EQ(stored("operador").hash, upgraded.hash);
}

TEST_F(PasswordUpgrade, UnknownInactiveAndDamagedUsersAreRefused) {
    run("UPDATE Usuarios SET ClaveIteraciones = 2000000000 WHERE IdUsuario = 'nuevo'");
    EXPECT_EQ(login("nadie", "demo"), "El usuario 'nadie' no existe");
    EXPECT_EQ(login("nuevo", "nuevo"), "Contraseña incorrecta");
    EXPECT_FALSE(Password::matchesNone("demo"));
    EXPECT_FALSE(Password::matchesNone(""));
}

} // namespace
