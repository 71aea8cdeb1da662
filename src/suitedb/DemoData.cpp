#include "suitedb/DemoData.h"

#include "suitedb/Connection.h"
#include "suitedb/DateText.h"
#include "suitedb/DemoBusiness.h"
#include "suitedb/Password.h"

#include <string>
#include <vector>

namespace suitedb {

namespace {

constexpr const char* kModule = "ID";

struct DemoUser {
    const char* id;
    const char* name;
    const char* password;
    bool reset;
    bool everything; // every option and special code; otherwise kOperatorLacks is withheld
};

// demo holds everything; operador and nuevo lack the centres catalogue and both special codes.
constexpr DemoUser kUsers[] = {
    {"demo", "Usuario de Demostración", "demo", false, true},
    {"operador", "Operador de Despachos", "operador", false, false},
    {"nuevo", "Usuario Nuevo", "nuevo", true, false},
};
const std::vector<std::string> kOperatorLacks = {"DC3", "DI0", "DO0"};

struct MenuRow {
    const char* code;
    const char* parent; // nullptr: folder or special code
    const char* name;
    char kind;
};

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

void DemoData::seed(Connection& connection, int scale) {
    // The company, users and menu are the same at every scale; the business grows with it.
    seedCompany(connection);
    seedUsuarios(connection);
    seedMenu(connection);
    DemoBusiness::seed(connection, scale);
}

void DemoData::seedCompany(Connection& connection) {
    connection.run(
        "INSERT INTO SYSDATA (NOMCORP, DIRECCION, TELEFONOS, NIT, LOGO_INDEX, LOGO, IdCliente, IDVER) "
        "VALUES (?, ?, ?, ?, ?, NULL, NULL, ?)",
        {"Distribuidora La Económica, S.A.", "Calzada Roosevelt 22-43, Zona 11, Guatemala", "2440-1850",
         "1234567-8", std::int64_t{1}, "1.0.0.250"});

    const std::vector<std::vector<Value>> parameters = {
        {"BEETRACK_URL", "https://app.beetrack.com/api/external/v1"},
        {"BEETRACK_TIEMPO_ENTREGA", "15"},
        {"MONEDA", "Q"},
        {"DIAS_ENTREGA", "3"},
    };
    for (const auto& row : parameters) {
        connection.run("INSERT INTO Parametros (Parametro, Valor) VALUES (?, ?)", row);
    }

    const std::vector<std::vector<Value>> series = {
        {"RC1", "Recibos de Caja Central", "R"},  {"RC2", "Recibos de Caja Zona Norte", "R"},
        {"RR1", "Recibos de Cobro en Ruta", "R"}, {"FC1", "Facturas de Contado", "F"},
        {"NC1", "Notas de Crédito", "N"},
    };
    for (const auto& row : series) {
        connection.run("INSERT INTO CXC_TRANSACCIONES (CODIGO, DESCRIPCION, TIPO2) VALUES (?, ?, ?)", row);
    }
}

namespace {

// Hashing with today's rounds takes a good part of a second: a process that creates many demo
// databases (the tests do) hashes each demo password once and gives every copy the same salt.
const std::vector<StoredPassword>& demoPasswords() {
    static const std::vector<StoredPassword> stored = [] {
        std::vector<StoredPassword> hashes;
        for (const DemoUser& user : kUsers) {
            hashes.push_back(Password::protect(user.password));
        }
        return hashes;
    }();
    return stored;
}

} // namespace

void DemoData::seedUsuarios(Connection& connection) {
    const std::string now = DateText::now();
    for (std::size_t i = 0; i < std::size(kUsers); ++i) {
        const DemoUser& user = kUsers[i];
        const StoredPassword& password = demoPasswords()[i];
        connection.run(
            "INSERT INTO Usuarios (IdUsuario, Nombre, ClaveHash, ClaveSal, ClaveIteraciones, Activo, "
            "ResetPassword, IdUsuarioCrea, FechaCrea) VALUES (?, ?, ?, ?, ?, 1, ?, 'demo', ?)",
            {user.id, user.name, password.hash, password.salt, std::int64_t{password.iterations},
             std::int64_t{user.reset ? 1 : 0}, now});
    }
}

void DemoData::seedMenu(Connection& connection) {
    std::int64_t order = 0;
    for (const MenuRow& row : kMenu) {
        connection.run(
            "INSERT INTO Menu (IdModulo, IdMenu, IdPadre, Nombre, Tipo, Orden) VALUES (?, ?, ?, ?, ?, ?)",
            {kModule, row.code, row.parent == nullptr ? Value{} : Value{row.parent}, row.name,
             std::string(1, row.kind), ++order});
    }
    for (const DemoUser& user : kUsers) {
        for (const MenuRow& row : kMenu) {
            if (row.kind == 'C') {
                continue;
            }
            bool withheld = false;
            for (const std::string& code : kOperatorLacks) {
                withheld = withheld || code == row.code;
            }
            if (user.everything || !withheld) {
                connection.run("INSERT INTO Permisos (IdUsuario, IdTabla) "
                               "SELECT ?, IdTabla FROM Menu WHERE IdModulo = ? AND IdMenu = ?",
                               {user.id, kModule, row.code});
            }
        }
    }
}

} // namespace suitedb
