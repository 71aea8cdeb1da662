/*
 * Fills a fresh suite database with the demo company, its parameters and receipt series, three
 * demo users with precomputed password hashes, the module's menu and each user's permissions, then
 * hands the business data to DemoBusiness at the given scale. kUsers feeds both seedUsuarios and
 * declarePublicPasswords through demoPassword, so the hash written to Usuarios is the same one
 * declared known to all. Permissions are taken from the Menu rows by code, so within seedMenu the
 * menu rows go in before any permission.
 */
#include "suitedb/DemoData.h"

#include "suitedb/Connection.h"
#include "suitedb/DateText.h"
#include "suitedb/DemoBusiness.h"
#include "suitedb/Password.h"

#include <mutex>
#include <string>
#include <vector>

namespace suitedb {

namespace {

// IdModulo of every menu row, and the module the permission lookups search in; both must use this
// same value.
constexpr const char* kModule = "ID";

struct DemoUser {
    const char* id;
    const char* name;
    const char* password;
    // Written as ResetPassword 1 or 0; only nuevo has it set.
    bool reset;
    bool everything; // every option and special code; otherwise kOperatorLacks is withheld
    // PBKDF2-HMAC-SHA256 of the password with kDemoRounds, made once: hashing with today's rounds
    // takes a good part of a second, and the tests create demo databases by the dozen. The demo
    // passwords are no secret, so neither the fixed salt nor the shortcut at login weakens them;
    // a password the user chooses gets a fresh salt.
    const char* salt;
    const char* hash;
};
// Stored as ClaveIteraciones for every demo user; it must stay the rounds the hashes below were
// made with, or they would no longer match the passwords.
constexpr unsigned kDemoRounds = 600000;

// demo holds everything; operador and nuevo lack the centres catalogue and both special codes.
constexpr DemoUser kUsers[] = {
    {"demo", "Usuario de Demostración", "demo", false, true, "25c2a1da5d7a88fb99df131c649f8db2",
     "d7c11839c6798228e351b7a55434bf1e931fb9caa761708651289d03e9c002e5"},
    {"operador", "Operador de Despachos", "operador", false, false, "183a59439fac3a2fe5d6558ea1acbb43",
     "46ad6ebd6b23eac479d63eda0857ab196b5b74a2f96fc0249028ec36435ac373"},
    {"nuevo", "Usuario Nuevo", "nuevo", true, false, "24eb295f0a34a1304e10fc5c057bfa41",
     "efadb62f545057ad5923fe49fc58aa07126af6f832a5750911252798db4ef4a4"},
};

// The one StoredPassword both stored and declared for a user, so the row and the shortcut at login
// agree on salt, hash and rounds.
StoredPassword demoPassword(const DemoUser& user) {
    return {user.salt, user.hash, kDemoRounds};
}
// Compared by exact code in seedMenu; a user whose everything is false gets no permission for
// these rows.
const std::vector<std::string> kOperatorLacks = {"DC3", "DI0", "DO0"};

// kind goes to Menu.Tipo as a one-character text; seedMenu grants no permission for rows of kind
// 'C'.
struct MenuRow {
    const char* code;
    const char* parent; // nullptr: folder or special code
    const char* name;
    char kind;
};

// Array order becomes Orden, from 1 for the first row to 22 for the last; each parent comes before
// its children.
constexpr MenuRow kMenu[] = {
    {"DC", nullptr, "Catálogos", 'C'},
    {"DM", nullptr, "Movimientos", 'C'},
    {"DX", nullptr, "Procesos", 'C'},
    {"DR", nullptr, "Reportes", 'C'},
    {"DA", nullptr, "Administración", 'C'},
    {"DC0", "DC", "Pilotos", 'O'},
    {"DC1", "DC", "Vehiculos", 'O'},
    {"DC2", "DC", "Catalogo de Rutas", 'O'},
    {"DC3", "DC", "Centros de Despacho", 'O'},
    {"DC4", "DC", "Motivos de Retorno", 'O'},
    {"DM0", "DM", "Despacho de Facturas de Recogen", 'O'},
    {"DM1", "DM", "Generación e Impresión de Despachos", 'O'},
    {"DM2", "DM", "Recepción de Documentos de Despachos", 'O'},
    {"DM3", "DM", "Verificacion de Vehiculos", 'O'},
    {"DM4", "DM", "Traslado de Rutas a BeeTrack", 'O'},
    {"DM9", "DM", "Consolidado de Cargas", 'O'},
    {"DX0", "DX", "Re Impresion de Despachos", 'O'},
    {"DR0", "DR", "Reporte de Facturas de Recogen", 'O'},
    {"DR1", "DR", "Tiempos de Entrega", 'O'},
    {"DR2", "DR", "Puntaje de Despachos", 'O'},
    {"DI0", nullptr, "Imprimir la reimpresión de despachos", 'E'},
    {"DO0", nullptr, "Registrar retornos en la liquidación de rutas", 'E'},
};

} // namespace

void DemoData::declarePublicPasswords() {
    static std::once_flag declared;
    // call_once keeps every later open or create, from any thread, from registering the passwords
    // a second time.
    std::call_once(declared, [] {
        for (const DemoUser& user : kUsers) {
            Password::knownToAll(user.password, demoPassword(user));
        }
    });
}

void DemoData::seed(Connection& connection, int scale) {
    // The company, users and menu are the same at every scale; the business grows with it.
    seedCompany(connection);
    seedUsuarios(connection);
    seedMenu(connection);
    DemoBusiness::seed(connection, scale);
}

void DemoData::seedCompany(Connection& connection) {
    // A single company row; LOGO and IdCliente stay NULL.
    connection.run(
        "INSERT INTO SYSDATA (NOMCORP, DIRECCION, TELEFONOS, NIT, LOGO_INDEX, LOGO, IdCliente, IDVER) "
        "VALUES (?, ?, ?, ?, ?, NULL, NULL, ?)",
        {"Distribuidora La Económica, S.A.", "Calzada Roosevelt 22-43, Zona 11, Guatemala", "2440-1850",
         "1234567-8", std::int64_t{1}, "1.0.0.250"});

    // Name and value pairs, every value stored as text.
    const std::vector<std::vector<Value>> parameters = {
        {"BEETRACK_URL", "https://app.beetrack.com/api/external/v1"},
        {"BEETRACK_TIEMPO_ENTREGA", "15"},
        {"MONEDA", "Q"},
        {"DIAS_ENTREGA", "3"},
    };
    for (const auto& row : parameters) {
        connection.run("INSERT INTO Parametros (Parametro, Valor) VALUES (?, ?)", row);
    }

    // Code, description and a one-letter TIPO2 per series.
    const std::vector<std::vector<Value>> series = {
        {"RC1", "Recibos de Caja Central", "R"},  {"RC2", "Recibos de Caja Zona Norte", "R"},
        {"RR1", "Recibos de Cobro en Ruta", "R"}, {"FC1", "Facturas de Contado", "F"},
        {"NC1", "Notas de Crédito", "N"},
    };
    for (const auto& row : series) {
        connection.run("INSERT INTO CXC_TRANSACCIONES (CODIGO, DESCRIPCION, TIPO2) VALUES (?, ?, ?)", row);
    }
}

void DemoData::seedUsuarios(Connection& connection) {
    // Taken once before the loop, so all three users get the same FechaCrea.
    const std::string now = DateText::now();
    for (const DemoUser& user : kUsers) {
        const StoredPassword password = demoPassword(user);
        connection.run(
            "INSERT INTO Usuarios (IdUsuario, Nombre, ClaveHash, ClaveSal, ClaveIteraciones, Activo, "
            "ResetPassword, IdUsuarioCrea, FechaCrea) VALUES (?, ?, ?, ?, ?, 1, ?, 'demo', ?)",
            {user.id, user.name, password.hash, password.salt, std::int64_t{password.iterations},
             std::int64_t{user.reset ? 1 : 0}, now});
    }
}

void DemoData::seedMenu(Connection& connection) {
    // Pre-incremented below, so the first row gets 1.
    std::int64_t order = 0;
    for (const MenuRow& row : kMenu) {
        connection.run(
            "INSERT INTO Menu (IdModulo, IdMenu, IdPadre, Nombre, Tipo, Orden) VALUES (?, ?, ?, ?, ?, ?)",
            {kModule, row.code, row.parent == nullptr ? Value{} : Value{row.parent}, row.name,
             std::string(1, row.kind), ++order});
    }
    // Of the 22 rows, the 17 that are not of kind 'C' are granted: demo gets all 17, operador and
    // nuevo 14 each, lacking the three codes of kOperatorLacks.
    for (const DemoUser& user : kUsers) {
        for (const MenuRow& row : kMenu) {
            if (row.kind == 'C') {
                continue;
            }
            bool withheld = false;
            for (const std::string& code : kOperatorLacks) {
                // Once a code matches, the || keeps withheld true for the rest of the list.
                withheld = withheld || code == row.code;
            }
            if (user.everything || !withheld) {
                // INSERT ... SELECT takes the IdTabla the Menu insert produced; if no Menu row has
                // that module and code, no permission row is written.
                connection.run("INSERT INTO Permisos (IdUsuario, IdTabla) "
                               "SELECT ?, IdTabla FROM Menu WHERE IdModulo = ? AND IdMenu = ?",
                               {user.id, kModule, row.code});
            }
        }
    }
}

} // namespace suitedb
