#include "suitedb/Schema.h"

#include "suitedb/Connection.h"

#include <array>
#include <sqlite3.h>

namespace suitedb {

namespace {

// Conventions, shared by the tables still to come (trips, invoices, customers, catalogues):
// names as the suite spells them, ids INTEGER PRIMARY KEY unless the suite keys by a code, codes
// and user ids COLLATE NOCASE (the server compares them without regard to case), dates as
// DATETIME holding "YYYY-MM-DD HH:MM:SS.mmm", audit columns IdUsuarioCrea/FechaCrea/
// IdUsuarioModifica/FechaModifica. No default, trigger or view calls a function of our own, so
// the file stays usable from any SQLite tool.

constexpr const char* kCompany = R"sql(
CREATE TABLE SYSDATA (
    NOMCORP     TEXT    NOT NULL,
    DIRECCION   TEXT,
    TELEFONOS   TEXT,
    NIT         TEXT,
    LOGO_INDEX  INTEGER NOT NULL DEFAULT 1,
    LOGO        BLOB,
    IdCliente   INTEGER,
    IDVER       TEXT    NOT NULL
);

CREATE TRIGGER SYSDATA_UnaFila BEFORE INSERT ON SYSDATA
WHEN (SELECT COUNT(*) FROM SYSDATA) > 0
BEGIN
    SELECT RAISE(ABORT, 'SYSDATA admite una sola fila');
END;

CREATE TABLE Parametros (
    Parametro   TEXT NOT NULL PRIMARY KEY COLLATE NOCASE,
    Valor       TEXT
);

CREATE TABLE CXC_TRANSACCIONES (
    CODIGO      TEXT NOT NULL PRIMARY KEY COLLATE NOCASE,
    DESCRIPCION TEXT NOT NULL,
    TIPO2       TEXT NOT NULL COLLATE NOCASE
);
)sql";

constexpr const char* kUsuarios = R"sql(
CREATE TABLE Usuarios (
    IdUsuario         TEXT     NOT NULL PRIMARY KEY COLLATE NOCASE,
    Nombre            TEXT     NOT NULL,
    -- PBKDF2-HMAC-SHA256 of the password with ClaveSal, ClaveIteraciones rounds; both hex.
    ClaveHash         TEXT     NOT NULL,
    ClaveSal          TEXT     NOT NULL,
    ClaveIteraciones  INTEGER  NOT NULL CHECK (ClaveIteraciones > 0),
    Activo            INTEGER  NOT NULL DEFAULT 1 CHECK (Activo IN (0, 1)),
    ResetPassword     INTEGER  NOT NULL DEFAULT 0 CHECK (ResetPassword IN (0, 1)),
    LastLogin         DATETIME,
    IdUsuarioCrea     TEXT,
    FechaCrea         DATETIME,
    IdUsuarioModifica TEXT,
    FechaModifica     DATETIME
);
)sql";

constexpr const char* kMenu = R"sql(
-- The suite's menu of every module: folders (Tipo 'C'), the options inside them ('O', IdPadre =
-- the folder's code) and special permission codes that are no menu row of their own ('E').
CREATE TABLE Menu (
    IdTabla   INTEGER PRIMARY KEY,
    IdModulo  TEXT    NOT NULL COLLATE NOCASE,
    IdMenu    TEXT    NOT NULL COLLATE NOCASE,
    IdPadre   TEXT    COLLATE NOCASE,
    Nombre    TEXT    NOT NULL,
    Tipo      TEXT    NOT NULL CHECK (Tipo IN ('C', 'O', 'E')),
    Orden     INTEGER NOT NULL DEFAULT 0,
    UNIQUE (IdModulo, IdMenu),
    FOREIGN KEY (IdModulo, IdPadre) REFERENCES Menu (IdModulo, IdMenu),
    CHECK ((Tipo = 'O') = (IdPadre IS NOT NULL))
);

CREATE INDEX Menu_Carpeta ON Menu (IdModulo, IdPadre, Orden);

-- What each user may use: menu options and special codes.
CREATE TABLE Permisos (
    IdUsuario TEXT    NOT NULL COLLATE NOCASE REFERENCES Usuarios (IdUsuario) ON DELETE CASCADE,
    IdTabla   INTEGER NOT NULL REFERENCES Menu (IdTabla) ON DELETE CASCADE,
    PRIMARY KEY (IdUsuario, IdTabla)
) WITHOUT ROWID;

-- A user's favourite options. The favourites folder lists IdFavorito as its IdTabla, which is
-- what the removal call then names (it carries no user).
CREATE TABLE Favoritos (
    IdFavorito INTEGER PRIMARY KEY,
    IdUsuario  TEXT    NOT NULL COLLATE NOCASE REFERENCES Usuarios (IdUsuario) ON DELETE CASCADE,
    IdTabla    INTEGER NOT NULL REFERENCES Menu (IdTabla) ON DELETE CASCADE,
    UNIQUE (IdUsuario, IdTabla)
);
)sql";

// In the order they are built; the tables of later families follow.
constexpr std::array kScripts = {kCompany, kUsuarios, kMenu};

int pragmaInteger(Connection& connection, const char* pragma, const std::string& path) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(connection.handle(), pragma, -1, &statement, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(statement);
    }
    const int value = rc == SQLITE_ROW ? sqlite3_column_int(statement, 0) : 0;
    sqlite3_finalize(statement);
    if (rc == SQLITE_ROW) {
        return value;
    }
    if ((rc & 0xff) == SQLITE_NOTADB) {
        throw Error("El archivo '" + path + "' no es una base de datos.");
    }
    if ((rc & 0xff) == SQLITE_CANTOPEN || (rc & 0xff) == SQLITE_IOERR || (rc & 0xff) == SQLITE_PERM) {
        throw Error("No se puede leer la base de datos '" + path +
                    "': " + sqlite3_errmsg(connection.handle()));
    }
    connection.fail(rc);
}

} // namespace

void Schema::build(Connection& connection) {
    for (const char* script : kScripts) {
        connection.script(script);
    }
    connection.script("PRAGMA application_id = " + std::to_string(kApplicationId) + ";" +
                      "PRAGMA user_version = " + std::to_string(kVersion) + ";");
}

void Schema::check(Connection& connection, const std::string& path) {
    const int applicationId = pragmaInteger(connection, "PRAGMA application_id", path);
    if (applicationId != kApplicationId) {
        throw Error("El archivo '" + path +
                    "' no es una base de datos de la suite (una base de datos SQLite de otra aplicación).");
    }
    const int version = pragmaInteger(connection, "PRAGMA user_version", path);
    if (version != kVersion) {
        throw Error("La base de datos '" + path + "' tiene la versión de esquema " + std::to_string(version) +
                    " y este programa necesita la versión " + std::to_string(kVersion) +
                    "; créela de nuevo con despachos-db init.");
    }
}

} // namespace suitedb
