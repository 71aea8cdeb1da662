/*
 * Builds the suite's SQLite schema from embedded scripts, and checks and upgrades existing files.
 * buildTables runs only the tables and views. finishLoad then adds the indexes, works out the
 * derived invoice columns, and creates the triggers and width checks. It stamps application_id and
 * user_version last. build runs both steps for a new file, and check refuses a foreign, too new or
 * too old file. It brings an older file forward in one transaction, then compares its layout with
 * a fresh in-memory database made by build.
 */
#include "suitedb/Schema.h"

#include "suitedb/Connection.h"
#include "suitedb/SchemaSteps.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <functional>
#include <sqlite3.h>
#include <string_view>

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

// IdUsuario is compared without case, so "ANA" and "ana" are the same key and cannot both exist;
// the CHECKs keep the iteration count positive and both flags at 0 or 1.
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

// The CHECK ties Tipo to IdPadre: an 'O' row must name a parent, while folders and 'E' codes must
// leave it NULL. The composite foreign key makes that parent a menu code of the same module.
// Deleting a user or a menu row cascades to its permissions and favourites.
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

// The 'A'/'I' CHECKs match what validState accepts. Placa and Ruta are UNIQUE without regard to
// case, so "c-458bkt" collides with "C-458BKT". CentrosDespachoSeries keys by Serie alone, which
// is what limits a series to one centre.
constexpr const char* kCatalogos = R"sql(
-- Distribution centres (CD). A trip is settled at one; each owns the invoice series whose
-- invoices it dispatches.
CREATE TABLE CentrosDespacho (
    IdCD              INTEGER PRIMARY KEY,
    CentroDespacho    TEXT     NOT NULL,
    Estado            TEXT     NOT NULL DEFAULT 'A' CHECK (Estado IN ('A', 'I')),
    IdUsuarioCrea     TEXT,
    FechaCrea         DATETIME,
    IdUsuarioModifica TEXT,
    FechaModifica     DATETIME
);

-- The company's invoice series; Emitida names the point of sale that issues them.
CREATE TABLE Series (
    Serie       TEXT NOT NULL PRIMARY KEY COLLATE NOCASE,
    Descripcion TEXT NOT NULL,
    Emitida     TEXT NOT NULL
);

-- A series belongs to at most one centre, so removing it by its code alone is unambiguous.
CREATE TABLE CentrosDespachoSeries (
    Serie         TEXT     NOT NULL PRIMARY KEY COLLATE NOCASE REFERENCES Series (Serie),
    IdCD          INTEGER  NOT NULL REFERENCES CentrosDespacho (IdCD),
    IdUsuarioCrea TEXT,
    FechaCrea     DATETIME
);

CREATE INDEX CentrosDespachoSeries_CD ON CentrosDespachoSeries (IdCD, Serie);

CREATE TABLE Pilotos (
    IdPiloto          INTEGER PRIMARY KEY,
    Nombre            TEXT     NOT NULL,
    Direccion         TEXT     NOT NULL DEFAULT '',
    Telefonos         TEXT     NOT NULL DEFAULT '',
    Identificacion    TEXT     NOT NULL DEFAULT '',
    Nacimiento        DATE,
    Licencia          TEXT     NOT NULL DEFAULT '',
    Vencimiento       DATE,
    Estado            TEXT     NOT NULL DEFAULT 'A' CHECK (Estado IN ('A', 'I')),
    -- receipt series (CXC_TRANSACCIONES of kind 'R') the driver collects with
    Cxc_Transaccion   TEXT     COLLATE NOCASE REFERENCES CXC_TRANSACCIONES (CODIGO),
    IdUsuarioCrea     TEXT,
    FechaCrea         DATETIME,
    IdUsuarioModifica TEXT,
    FechaModifica     DATETIME
);

CREATE TABLE Vehiculos (
    IdVehiculo        INTEGER PRIMARY KEY,
    Marca             TEXT     NOT NULL,
    Modelo            INTEGER  NOT NULL DEFAULT 0,
    Chasis            TEXT     NOT NULL DEFAULT '',
    Motor             TEXT     NOT NULL DEFAULT '',
    Capacidad         REAL     NOT NULL DEFAULT 0 CHECK (Capacidad >= 0), -- cubic metres
    Peso              REAL     NOT NULL DEFAULT 0 CHECK (Peso >= 0),      -- maximum load, kilograms
    Placa             TEXT     NOT NULL UNIQUE COLLATE NOCASE,
    Propietario       TEXT     NOT NULL DEFAULT '',
    Estado            TEXT     NOT NULL DEFAULT 'A' CHECK (Estado IN ('A', 'I')),
    IdUsuarioCrea     TEXT,
    FechaCrea         DATETIME,
    IdUsuarioModifica TEXT,
    FechaModifica     DATETIME
);

CREATE TABLE Rutas (
    IdRuta            INTEGER PRIMARY KEY,
    Ruta              TEXT     NOT NULL UNIQUE COLLATE NOCASE,
    Detalle           TEXT     NOT NULL DEFAULT '',
    IdUsuarioCrea     TEXT,
    FechaCrea         DATETIME,
    IdUsuarioModifica TEXT,
    FechaModifica     DATETIME
);

CREATE TABLE MotivosRetorno (
    IdMotivoRetorno   INTEGER PRIMARY KEY,
    MotivoRetorno     TEXT     NOT NULL,
    Estado            TEXT     NOT NULL DEFAULT 'A' CHECK (Estado IN ('A', 'I')),
    IdUsuarioCrea     TEXT,
    FechaCrea         DATETIME,
    IdUsuarioModifica TEXT,
    FechaModifica     DATETIME
);
)sql";

// The three Peso triggers recompute the whole invoice sum instead of adjusting it. For example,
// lines of 3 units at 1.25 kg and 2 at 0.5 kg give ROUND(4.75, 3) = 4.75, and deleting the last
// line gives 0 through COALESCE. The UPDATE trigger refreshes both the OLD and the NEW invoice, so
// a line moved between invoices leaves both correct. Like every trigger here, these exist only
// after finishLoad.
constexpr const char* kFacturas = R"sql(
CREATE TABLE Vendedores (
    IdVendedor INTEGER PRIMARY KEY,
    Nombre     TEXT NOT NULL
);

-- Departamento is what the invoice lists show as "Estado". Horario1/Horario2 are the customer's
-- delivery window as times of day (on 1900-01-01, as the server keeps times).
CREATE TABLE Clientes (
    IdCliente     TEXT     NOT NULL PRIMARY KEY COLLATE NOCASE,
    TNombre       TEXT     NOT NULL,
    TNit          TEXT     NOT NULL DEFAULT 'C/F',
    Direccion     TEXT     NOT NULL,
    Ciudad        TEXT     NOT NULL,
    Departamento  TEXT     NOT NULL,
    Telefono      TEXT     NOT NULL DEFAULT '',
    Mail          TEXT     NOT NULL DEFAULT '',
    Lat           REAL,
    Lon           REAL,
    Horario1      DATETIME,
    Horario2      DATETIME,
    TiempoEntrega INTEGER  NOT NULL DEFAULT 15, -- service minutes at the stop
    Prioridad     INTEGER  NOT NULL DEFAULT 1,
    IdRuta        INTEGER  REFERENCES Rutas (IdRuta)
) WITHOUT ROWID;

CREATE TABLE Bodegas (
    IdBodega TEXT NOT NULL PRIMARY KEY COLLATE NOCASE,
    Bodega   TEXT NOT NULL
);

CREATE TABLE Articulos (
    IdArticulo TEXT NOT NULL PRIMARY KEY COLLATE NOCASE,
    Articulo   TEXT NOT NULL
);

-- The unit an article is sold in; PesoNeto is kilograms per unit, Factor the planner's capacity
-- units per unit.
CREATE TABLE Presentaciones (
    IdPresentacion TEXT NOT NULL PRIMARY KEY COLLATE NOCASE,
    IdArticulo     TEXT NOT NULL COLLATE NOCASE REFERENCES Articulos (IdArticulo),
    Presentacion   TEXT NOT NULL,
    PesoNeto       REAL NOT NULL CHECK (PesoNeto >= 0),
    Factor         REAL NOT NULL DEFAULT 1
);

-- RequiereRuta 1: delivered on a trip; 0: the customer collects it at the warehouse, and the
-- handover columns (Recibe ... UsuarioEntrega) record who took it. Peso (net kilograms of its
-- lines) and Pendiente (pending delivery, see ReglaPendiente) are derived and kept by triggers.
CREATE TABLE Facturas (
    Serie            TEXT     NOT NULL COLLATE NOCASE REFERENCES Series (Serie),
    Numero           INTEGER  NOT NULL,
    IdCliente        TEXT     NOT NULL COLLATE NOCASE REFERENCES Clientes (IdCliente),
    Fecha            DATETIME NOT NULL,
    FechaEntrega     DATETIME NOT NULL,
    IdVendedor       INTEGER  REFERENCES Vendedores (IdVendedor),
    TipoPago         TEXT     NOT NULL,
    DireccionEntrega TEXT     NOT NULL,
    Instrucciones    TEXT     NOT NULL DEFAULT '',
    RequiereRuta     INTEGER  NOT NULL DEFAULT 1 CHECK (RequiereRuta IN (0, 1)),
    IdRuta           INTEGER  REFERENCES Rutas (IdRuta),
    Peso             REAL     NOT NULL DEFAULT 0,
    Pendiente        INTEGER  NOT NULL DEFAULT 0 CHECK (Pendiente IN (0, 1)),
    Recibe           TEXT,
    NotasEntrega     TEXT,
    FechaRecibe      DATETIME,
    UsuarioEntrega   TEXT,
    IdUsuarioModifica TEXT,
    FechaModifica    DATETIME,
    PRIMARY KEY (Serie, Numero),
    CHECK (RequiereRuta = 0 OR FechaRecibe IS NULL)
) WITHOUT ROWID;

CREATE INDEX Facturas_Cliente ON Facturas (IdCliente);
CREATE INDEX Facturas_Fecha ON Facturas (Fecha);
-- The invoices pending delivery by customer, by series and by date (each index also carries the
-- key, so the lists find them without reading the invoices they do not show).
-- By customer and by series they carry every column of the assignment window's list as well, its
-- weight included, so that the list of twenty thousand pending invoices (every centre, by
-- customer) or of one centre (through its series) never reads the invoices themselves: one
-- column left out makes the list look up every invoice it shows, half as slow again.
CREATE INDEX Facturas_PendientesCliente ON Facturas (IdCliente, Pendiente, Fecha, FechaEntrega, DireccionEntrega,
                                                     TipoPago, IdRuta, Peso) WHERE Pendiente = 1;
CREATE INDEX Facturas_PendientesSerie ON Facturas (Serie, Pendiente, IdCliente, Fecha, FechaEntrega,
                                                   DireccionEntrega, TipoPago, IdRuta, Peso) WHERE Pendiente = 1;
CREATE INDEX Facturas_PendientesFecha ON Facturas (Fecha, Pendiente) WHERE Pendiente = 1;
CREATE INDEX Facturas_PorRecoger ON Facturas (Fecha) WHERE RequiereRuta = 0 AND FechaRecibe IS NULL;
CREATE INDEX Facturas_Recogidas ON Facturas (FechaRecibe) WHERE RequiereRuta = 0 AND FechaRecibe IS NOT NULL;

CREATE TABLE FacturasDetalle (
    Serie          TEXT    NOT NULL COLLATE NOCASE,
    Numero         INTEGER NOT NULL,
    Linea          INTEGER NOT NULL,
    IdPresentacion TEXT    NOT NULL COLLATE NOCASE REFERENCES Presentaciones (IdPresentacion),
    Cantidad       REAL    NOT NULL CHECK (Cantidad > 0),
    IdBodega       TEXT    NOT NULL COLLATE NOCASE REFERENCES Bodegas (IdBodega),
    PRIMARY KEY (Serie, Numero, Linea),
    FOREIGN KEY (Serie, Numero) REFERENCES Facturas (Serie, Numero)
) WITHOUT ROWID;

CREATE TRIGGER FacturasDetalle_PesoAlta AFTER INSERT ON FacturasDetalle
BEGIN
    UPDATE Facturas SET Peso = (
        SELECT ROUND(COALESCE(SUM(d.Cantidad * p.PesoNeto), 0.0), 3) FROM FacturasDetalle d
        JOIN Presentaciones p ON p.IdPresentacion = d.IdPresentacion
        WHERE d.Serie = NEW.Serie AND d.Numero = NEW.Numero)
    WHERE Serie = NEW.Serie AND Numero = NEW.Numero;
END;

CREATE TRIGGER FacturasDetalle_PesoCambio AFTER UPDATE ON FacturasDetalle
BEGIN
    UPDATE Facturas SET Peso = (
        SELECT ROUND(COALESCE(SUM(d.Cantidad * p.PesoNeto), 0.0), 3) FROM FacturasDetalle d
        JOIN Presentaciones p ON p.IdPresentacion = d.IdPresentacion
        WHERE d.Serie = Facturas.Serie AND d.Numero = Facturas.Numero)
    WHERE (Serie = OLD.Serie AND Numero = OLD.Numero) OR (Serie = NEW.Serie AND Numero = NEW.Numero);
END;

CREATE TRIGGER FacturasDetalle_PesoBaja AFTER DELETE ON FacturasDetalle
BEGIN
    UPDATE Facturas SET Peso = (
        SELECT ROUND(COALESCE(SUM(d.Cantidad * p.PesoNeto), 0.0), 3) FROM FacturasDetalle d
        JOIN Presentaciones p ON p.IdPresentacion = d.IdPresentacion
        WHERE d.Serie = OLD.Serie AND d.Numero = OLD.Numero)
    WHERE Serie = OLD.Serie AND Numero = OLD.Numero;
END;
)sql";

// Pendiente is kept by triggers on every change ReglaPendiente reads. Putting an invoice on an
// open trip as 'P' clears it. Returning it as 'R' sets it again. Closing a trip's reception
// recomputes each invoice on that trip, so lines still 'P' become pending again while 'E' lines
// stay delivered. The DespachosDetalle CHECKs make 'E' carry a delivery date and 'R' carry a
// reason, and no other state carries either.
constexpr const char* kDespachos = R"sql(
-- A trip: created open, printed (Impreso: no changes afterwards, out on the road), received
-- back (RecepcionCerrada: its reception is closed for good).
CREATE TABLE Despachos (
    Numero             INTEGER PRIMARY KEY,
    Fecha              DATETIME NOT NULL,
    IdPiloto           INTEGER  NOT NULL REFERENCES Pilotos (IdPiloto),
    IdVehiculo         INTEGER  NOT NULL REFERENCES Vehiculos (IdVehiculo),
    IdRuta             INTEGER  NOT NULL REFERENCES Rutas (IdRuta),
    IdCD               INTEGER  NOT NULL REFERENCES CentrosDespacho (IdCD), -- where it is settled
    Descripcion        TEXT     NOT NULL,
    Notas              TEXT     NOT NULL DEFAULT '',
    Impreso            INTEGER  NOT NULL DEFAULT 0 CHECK (Impreso IN (0, 1)),
    FechaImpreso       DATETIME,
    IdUsuarioImprime   TEXT,
    RecepcionCerrada   INTEGER  NOT NULL DEFAULT 0 CHECK (RecepcionCerrada IN (0, 1)),
    FechaRecepcion     DATETIME,
    IdUsuarioRecepcion TEXT,
    IdUsuarioCrea      TEXT,
    FechaCrea          DATETIME,
    IdUsuarioModifica  TEXT,
    FechaModifica      DATETIME,
    CHECK (RecepcionCerrada = 0 OR Impreso = 1)
);

CREATE INDEX Despachos_Abiertos ON Despachos (IdCD, Numero) WHERE Impreso = 0;
CREATE INDEX Despachos_EnRuta ON Despachos (IdCD, Numero) WHERE Impreso = 1 AND RecepcionCerrada = 0;
CREATE INDEX Despachos_Fecha ON Despachos (Fecha);
CREATE INDEX Despachos_Piloto ON Despachos (IdPiloto) WHERE RecepcionCerrada = 0;

-- The invoices of a trip. Estado: 'P' on the trip, not settled; 'E' confirmed delivered;
-- 'R' returned with a reason (final; the invoice is pending again).
CREATE TABLE DespachosDetalle (
    IdTabla           INTEGER PRIMARY KEY,
    Numero            INTEGER  NOT NULL REFERENCES Despachos (Numero) ON DELETE CASCADE,
    Serie             TEXT     NOT NULL COLLATE NOCASE,
    NumeroF           INTEGER  NOT NULL,
    Estado            TEXT     NOT NULL DEFAULT 'P' CHECK (Estado IN ('P', 'E', 'R')),
    Recibe            TEXT,
    Notas             TEXT,
    FechaEntrega      DATETIME,
    IdUsuarioEntrega  TEXT,
    IdMotivoRetorno   INTEGER  REFERENCES MotivosRetorno (IdMotivoRetorno),
    Observaciones     TEXT,
    FechaRetorno      DATETIME,
    IdUsuarioRetorno  TEXT,
    IdUsuarioCrea     TEXT,
    FechaCrea         DATETIME,
    FOREIGN KEY (Serie, NumeroF) REFERENCES Facturas (Serie, Numero),
    UNIQUE (Numero, Serie, NumeroF),
    CHECK ((Estado = 'E') = (FechaEntrega IS NOT NULL)),
    CHECK ((Estado = 'R') = (IdMotivoRetorno IS NOT NULL))
);

CREATE INDEX DespachosDetalle_Factura ON DespachosDetalle (Serie, NumeroF, Estado, Numero);
CREATE INDEX DespachosDetalle_Entregas ON DespachosDetalle (FechaEntrega, Serie, NumeroF, Estado) WHERE Estado = 'E';

-- The rule of pending delivery, stated once: an invoice is pending while it needs a route, has
-- not been delivered, and is on no trip that is still open or out on the road. A returned
-- invoice, or one left unsettled when its trip's reception was closed, is pending again. Which
-- centre it is pending for follows from its series.
CREATE VIEW ReglaPendiente AS
SELECT f.Serie, f.Numero
FROM Facturas f
WHERE f.RequiereRuta = 1
  AND NOT EXISTS (
      SELECT 1
      FROM DespachosDetalle d
      JOIN Despachos t ON t.Numero = d.Numero
      WHERE d.Serie = f.Serie AND d.NumeroF = f.Numero
        AND (d.Estado = 'E' OR (d.Estado = 'P' AND t.RecepcionCerrada = 0)));

-- Facturas.Pendiente keeps the rule's answer for every invoice, recomputed whenever something
-- the rule reads changes, so that the lists read an index instead of judging every invoice.
CREATE TRIGGER Facturas_PendienteAlta AFTER INSERT ON Facturas
BEGIN
    UPDATE Facturas SET Pendiente = EXISTS (
        SELECT 1 FROM ReglaPendiente r WHERE r.Serie = NEW.Serie AND r.Numero = NEW.Numero)
    WHERE Serie = NEW.Serie AND Numero = NEW.Numero;
END;

CREATE TRIGGER Facturas_PendienteCambio AFTER UPDATE OF RequiereRuta ON Facturas
BEGIN
    UPDATE Facturas SET Pendiente = EXISTS (
        SELECT 1 FROM ReglaPendiente r WHERE r.Serie = NEW.Serie AND r.Numero = NEW.Numero)
    WHERE Serie = NEW.Serie AND Numero = NEW.Numero;
END;

CREATE TRIGGER DespachosDetalle_PendienteAlta AFTER INSERT ON DespachosDetalle
BEGIN
    UPDATE Facturas SET Pendiente = EXISTS (
        SELECT 1 FROM ReglaPendiente r WHERE r.Serie = NEW.Serie AND r.Numero = NEW.NumeroF)
    WHERE Serie = NEW.Serie AND Numero = NEW.NumeroF;
END;

CREATE TRIGGER DespachosDetalle_PendienteCambio AFTER UPDATE OF Numero, Serie, NumeroF, Estado ON DespachosDetalle
BEGIN
    UPDATE Facturas SET Pendiente = EXISTS (
        SELECT 1 FROM ReglaPendiente r WHERE r.Serie = Facturas.Serie AND r.Numero = Facturas.Numero)
    WHERE (Serie = OLD.Serie AND Numero = OLD.NumeroF) OR (Serie = NEW.Serie AND Numero = NEW.NumeroF);
END;

CREATE TRIGGER DespachosDetalle_PendienteBaja AFTER DELETE ON DespachosDetalle
BEGIN
    UPDATE Facturas SET Pendiente = EXISTS (
        SELECT 1 FROM ReglaPendiente r WHERE r.Serie = OLD.Serie AND r.Numero = OLD.NumeroF)
    WHERE Serie = OLD.Serie AND Numero = OLD.NumeroF;
END;

CREATE TRIGGER Despachos_PendienteRecepcion AFTER UPDATE OF RecepcionCerrada ON Despachos
BEGIN
    UPDATE Facturas SET Pendiente = EXISTS (
        SELECT 1 FROM ReglaPendiente r WHERE r.Serie = Facturas.Serie AND r.Numero = Facturas.Numero)
    WHERE (Serie, Numero) IN (SELECT Serie, NumeroF FROM DespachosDetalle WHERE Numero = NEW.Numero);
END;

-- What the lists read.
CREATE VIEW FacturasPendientes AS
SELECT f.* FROM Facturas f WHERE f.Pendiente = 1;

-- The vehicle checklist every trip goes through: title rows (Editable 'N') and questions ('S').
CREATE TABLE VerificacionPreguntas (
    Id       INTEGER PRIMARY KEY,
    Orden    INTEGER NOT NULL,
    Editable TEXT    NOT NULL CHECK (Editable IN ('N', 'S')),
    Titulo   TEXT,
    Numero   INTEGER,
    Pregunta TEXT
);

CREATE TABLE DespachosVerificacion (
    Numero      INTEGER  NOT NULL REFERENCES Despachos (Numero) ON DELETE CASCADE,
    Id          INTEGER  NOT NULL REFERENCES VerificacionPreguntas (Id),
    Valor       TEXT     NOT NULL CHECK (Valor IN ('B', 'R', 'M')),
    Explicacion TEXT     NOT NULL DEFAULT '',
    FechaCrea   DATETIME,
    PRIMARY KEY (Numero, Id)
) WITHOUT ROWID;
)sql";

// After a bulk load (see Schema::finishLoad): the columns the triggers above keep, worked out once
// for every invoice with the same expressions.
constexpr const char* kDerivedColumns = R"sql(
UPDATE Facturas SET
    Peso = (
        SELECT ROUND(COALESCE(SUM(d.Cantidad * p.PesoNeto), 0.0), 3) FROM FacturasDetalle d
        JOIN Presentaciones p ON p.IdPresentacion = d.IdPresentacion
        WHERE d.Serie = Facturas.Serie AND d.Numero = Facturas.Numero),
    Pendiente = EXISTS (
        SELECT 1 FROM ReglaPendiente r WHERE r.Serie = Facturas.Serie AND r.Numero = Facturas.Numero);
)sql";

// Deleting a load removes its invoice lines by cascade. A given invoice appears at most once per
// load, but may be in several loads.
constexpr const char* kPlanificador = R"sql(
-- Loads of invoices for the route planner; IdBee is the planner's id once it accepted the load.
CREATE TABLE CargasBee (
    IdCarga        INTEGER PRIMARY KEY,
    Fecha          DATETIME NOT NULL,
    IdCD           INTEGER  NOT NULL REFERENCES CentrosDespacho (IdCD),
    Descripcion    TEXT     NOT NULL,
    IdBee          INTEGER,
    FechaEnvio     DATETIME,
    IdUsuarioEnvia TEXT,
    IdUsuarioCrea  TEXT,
    FechaCrea      DATETIME
);

CREATE TABLE CargasBeeDetalle (
    IdTabla       INTEGER PRIMARY KEY,
    IdCarga       INTEGER  NOT NULL REFERENCES CargasBee (IdCarga) ON DELETE CASCADE,
    Serie         TEXT     NOT NULL COLLATE NOCASE,
    Numero        INTEGER  NOT NULL,
    IdUsuarioCrea TEXT,
    FechaCrea     DATETIME,
    FOREIGN KEY (Serie, Numero) REFERENCES Facturas (Serie, Numero),
    UNIQUE (IdCarga, Serie, Numero)
);
)sql";

// In the order they are built.
constexpr std::array kScripts = {kCompany,  kUsuarios,  kMenu,        kCatalogos,
                                 kFacturas, kDespachos, kPlanificador};

// The widths of the server's character columns that the windows write, in characters. SQLite
// keeps texts of any length; triggers refuse a longer one as the server refuses it, so that a
// text the server would not take is not taken here either.
struct ColumnWidth {
    // Table name, pasted into trigger names and SQL as it stands.
    const char* table;
    // Column name, pasted the same way.
    const char* column;
    // Compared with SQLite's length(), which for a text value counts characters, not bytes.
    int characters;
};

// Each entry becomes two triggers in widthTriggers, one for INSERT and one for UPDATE.
constexpr ColumnWidth kWidths[] = {
    {"Usuarios", "Nombre", 100},
    {"CentrosDespacho", "CentroDespacho", 100},
    {"Pilotos", "Nombre", 100},
    {"Pilotos", "Direccion", 100},
    {"Pilotos", "Telefonos", 100},
    {"Pilotos", "Identificacion", 50},
    {"Pilotos", "Licencia", 50},
    {"Vehiculos", "Marca", 50},
    {"Vehiculos", "Chasis", 50},
    {"Vehiculos", "Motor", 50},
    {"Vehiculos", "Placa", 50},
    {"Vehiculos", "Propietario", 100},
    {"Rutas", "Ruta", 50},
    {"MotivosRetorno", "MotivoRetorno", 100},
    {"Despachos", "Descripcion", 100},
    {"CargasBee", "Descripcion", 50},
};

// For {"Rutas", "Ruta", 50} this makes "Rutas_Ancho_Ruta_I" and "Rutas_Ancho_Ruta_U", both firing
// WHEN length(NEW.Ruta) > 50 and aborting with Schema::kTruncated plus the table and column. A
// NULL value gives a NULL length, so the WHEN is not true and NULL passes.
std::string widthTriggers() {
    std::string sql;
    for (const ColumnWidth& width : kWidths) {
        const std::string table = width.table;
        const std::string column = width.column;
        // The WHEN clause and body are shared by both triggers; each statement ends with ";\n", so
        // the whole text runs as one script.
        const std::string check = " WHEN length(NEW." + column + ") > " + std::to_string(width.characters) +
                                  " BEGIN SELECT RAISE(ABORT, '" + std::string(Schema::kTruncated) +
                                  " (tabla " + table + ", columna " + column + ").'); END;\n";
        sql += "CREATE TRIGGER " + table + "_Ancho_" + column + "_I BEFORE INSERT ON " + table + check;
        // UPDATE OF fires only when the column is named in the SET list, so updates of other
        // columns skip the check.
        sql += "CREATE TRIGGER " + table + "_Ancho_" + column + "_U BEFORE UPDATE OF " + column + " ON " +
               table + check;
    }
    return sql;
}

// Calls `each` with every statement of a script, its leading comments and blanks left out.
void forEachStatement(std::string_view script, const std::function<void(std::string_view)>& each) {
    // Each pass skips what precedes a statement, finds its end, and hands the statement, semicolon
    // included, to `each`.
    std::size_t start = 0;
    while (start < script.size()) {
        // Leading blanks and "--" comments.
        while (start < script.size()) {
            // Blanks are tested on the byte as unsigned char, as std::isspace requires for
            // non-ASCII bytes.
            if (std::isspace(static_cast<unsigned char>(script[start]))) {
                ++start;
            } else if (script.compare(start, 2, "--") == 0) {
                const std::size_t end = script.find('\n', start);
                start = end == std::string_view::npos ? script.size() : end + 1;
            } else {
                break;
            }
        }
        // Only blanks or comments were left, so the script is done.
        if (start >= script.size()) {
            return;
        }
        // A statement ends at the first semicolon that completes it (a trigger's body holds some
        // that do not).
        std::size_t end = script.find(';', start);
        // sqlite3_complete judges the text up to each candidate semicolon. In "CREATE TRIGGER ...
        // BEGIN SELECT RAISE(...); END;" the first ';' leaves BEGIN open, so the search moves on
        // to the one after END. The copy into std::string gives sqlite3_complete the
        // NUL-terminated text it needs.
        while (end != std::string_view::npos &&
               !sqlite3_complete(std::string(script.substr(start, end + 1 - start)).c_str())) {
            end = script.find(';', end + 1);
        }
        // Text after the last complete statement with no completing semicolon is refused instead
        // of being silently dropped.
        if (end == std::string_view::npos) {
            throw Error("Esquema incompleto: falta ';' al final de una instrucción.");
        }
        each(script.substr(start, end + 1 - start));
        start = end + 1;
    }
}

// An exact, case-sensitive prefix test. It works because forEachStatement hands over statements
// with their leading comments and blanks removed, and the scripts spell their keywords in upper
// case.
bool startsWith(std::string_view statement, std::string_view prefix) {
    return statement.substr(0, prefix.size()) == prefix;
}

bool isTrigger(std::string_view statement) {
    return startsWith(statement, "CREATE TRIGGER");
}

// Indexes and triggers: what a bulk load makes after its rows are in (see finishLoad).
bool isDerived(std::string_view statement) {
    // Tables and views are not derived, so buildTables creates them and finishLoad skips them.
    return isTrigger(statement) || startsWith(statement, "CREATE INDEX") ||
           startsWith(statement, "CREATE UNIQUE INDEX");
}

int pragmaInteger(Connection& connection, const char* pragma, const std::string& path) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(connection.handle(), pragma, -1, &statement, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(statement);
    }
    // The value is read before sqlite3_finalize, after which the statement's columns can no longer
    // be read.
    const int value = rc == SQLITE_ROW ? sqlite3_column_int(statement, 0) : 0;
    sqlite3_finalize(statement);
    if (rc == SQLITE_ROW) {
        return value;
    }
    // Extended result codes are masked to their primary code, so every extended form of NOTADB,
    // CANTOPEN, IOERR or PERM is caught by these tests.
    if ((rc & 0xff) == SQLITE_NOTADB) {
        throw Error("El archivo '" + path + "' no es una base de datos.");
    }
    if ((rc & 0xff) == SQLITE_CANTOPEN || (rc & 0xff) == SQLITE_IOERR || (rc & 0xff) == SQLITE_PERM) {
        throw Error("No se puede leer la base de datos '" + path +
                    "': " + sqlite3_errmsg(connection.handle()));
    }
    // Any other failure is handed to the connection's own error handling with the step or prepare
    // code.
    connection.fail(rc);
}

} // namespace

// Lets a bulk load insert its rows with no index or trigger in place. The caller must run
// finishLoad afterwards, or the file has no indexes, derived columns, width checks or version
// stamp.
void Schema::buildTables(Connection& connection) {
    for (const char* script : kScripts) {
        forEachStatement(script, [&](std::string_view statement) {
            if (!isDerived(statement)) {
                connection.script(statement);
            }
        });
    }
}

// Collects the derived statements from every script in their script order and runs them in two
// passes, indexes and then triggers.
void Schema::finishLoad(Connection& connection) {
    const auto derived = [&](bool wanted) {
        for (const char* script : kScripts) {
            forEachStatement(script, [&](std::string_view statement) {
                if (isDerived(statement) && isTrigger(statement) == wanted) {
                    connection.script(statement);
                }
            });
        }
    };
    // The indexes first: the derived columns are worked out through them.
    derived(false);
    // Fills Peso and Pendiente for every invoice at once. No trigger exists yet, so this update
    // fires none and rows loaded earlier get the values the triggers would have given them.
    connection.script(kDerivedColumns);
    // From here on the triggers keep those columns up to date on every later change.
    derived(true);
    // The width triggers come last and fire only on later inserts and updates, so rows already
    // loaded are not measured.
    connection.script(widthTriggers());
    // Stamped last, so a file carries this program's application_id and version only once every
    // step above has run; check reads both.
    connection.script("PRAGMA application_id = " + std::to_string(kApplicationId) + ";" +
                      "PRAGMA user_version = " + std::to_string(kVersion) + ";");
}

// Makes a complete new database in one go: tables and views, then everything finishLoad adds.
void Schema::build(Connection& connection) {
    buildTables(connection);
    finishLoad(connection);
}

// Describes each schema object as "type name: sql", sorted by type and name. Objects SQLite names
// "sqlite_..." are left out; the ESCAPE is needed because '_' is a LIKE wildcard.
std::vector<std::string> Schema::layout(Connection& connection) {
    const Result objects = connection.query(
        "SELECT type, name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
        "ORDER BY type, name");
    std::vector<std::string> texts;
    for (const std::vector<Value>& object : objects.rows) {
        std::string text = toText(object[0]) + " " + toText(object[1]) + ":";
        // Blanks, line ends included, count the same however the statement was laid out.
        bool blank = true;
        // Each run of blanks before a non-blank becomes one space and trailing blanks vanish.
        // "CREATE  TABLE\n  T (a)" for table T gives "table T: CREATE TABLE T (a)".
        for (const char c : toText(object[2])) {
            const bool space = std::isspace(static_cast<unsigned char>(c)) != 0;
            if (!space) {
                text += blank ? std::string(" ") + c : std::string(1, c);
            }
            blank = space;
        }
        texts.push_back(std::move(text));
    }
    return texts;
}

namespace {

// The first table, view, index or trigger in which the file differs from a new database, as
// "índice Nombre"; empty when it has exactly what a new one has.
std::string differenceFromNew(Connection& connection) {
    // A fresh in-memory database built by this program is the reference the upgraded file must
    // equal.
    Connection fresh(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    Schema::build(fresh);
    const std::vector<std::string> wanted = Schema::layout(fresh);
    const std::vector<std::string> found = Schema::layout(connection);
    // Both lists come in type-and-name order, so the first position where they differ names the
    // first differing object.
    const auto [want, have] = std::mismatch(wanted.begin(), wanted.end(), found.begin(), found.end());
    if (want == wanted.end() && have == found.end()) {
        return {};
    }
    // At a mismatch the smaller of the two texts is reported, which is usually the object the
    // other list lacks. Fresh "index A" against the file's "index B" reports index A, missing from
    // the file. When one list has run out, the other's entry is used.
    const std::string& first = want == wanted.end() || (have != found.end() && *have < *want) ? *have : *want;
    const std::size_t blank = first.find(' ');
    const std::string type = first.substr(0, blank);
    // The name lies between the first blank and the ':' that layout put after it.
    const std::string name = first.substr(blank + 1, first.find(':') - blank - 1);
    // Every type other than table, view and index is reported with the trigger word, since those
    // four are the only types layout lists here.
    const std::string kind = type == "table"   ? "tabla"
                             : type == "view"  ? "vista"
                             : type == "index" ? "índice"
                                               : "desencadenador";
    return kind + " " + name;
}

// Runs the steps from the file's version to this program's in one transaction, which a failure
// rolls back whole.
void bringForward(Connection& connection, const std::string& path, int version) {
    // Every step and the layout comparison run inside one transaction, so either the file reaches
    // kVersion with a new database's layout, or nothing changes.
    try {
        connection.begin(true);
        // Another program may have brought it forward while this one waited for the lock.
        version = pragmaInteger(connection, "PRAGMA user_version", path);
        // If another program already brought the file to kVersion, the transaction commits with no
        // change.
        if (version < Schema::kVersion) {
            SchemaSteps::run(connection, version);
            // The upgraded file must have exactly a new database's tables, views, indexes and
            // triggers, with the same SQL up to blanks; any difference undoes the whole upgrade.
            const std::string difference = differenceFromNew(connection);
            if (!difference.empty()) {
                throw Error("al terminar no tiene lo mismo que una base de datos nueva (" + difference +
                            ").");
            }
        }
        connection.commit();
    } catch (const Error& failure) {
        // Rolls back before the message is built, so the file keeps its old version and content.
        connection.rollback();
        std::string reason = failure.what();
        // Adds a full stop when the reason lacks one, so the combined message reads as separate
        // sentences.
        if (!reason.empty() && reason.back() != '.') {
            reason += '.';
        }
        // The message names the version read inside the transaction and keeps the original error's
        // kind.
        throw Error("No se pudo poner al día la base de datos '" + path + "' de la versión de esquema " +
                        std::to_string(version) + " a la " + std::to_string(Schema::kVersion) + ": " +
                        reason + " No se ha modificado.",
                    failure.kind());
    }
}

} // namespace

void Schema::check(Connection& connection, const std::string& path) {
    // The application id is checked first, so another program's SQLite file is refused before its
    // version means anything.
    const int applicationId = pragmaInteger(connection, "PRAGMA application_id", path);
    if (applicationId != kApplicationId) {
        throw Error("El archivo '" + path +
                    "' no es una base de datos de la suite (una base de datos SQLite de otra aplicación).");
    }
    const int version = pragmaInteger(connection, "PRAGMA user_version", path);
    // A file newer than this program is refused, since it would not know that file's schema.
    if (version > kVersion) {
        throw Error(
            "La base de datos '" + path + "' tiene la versión de esquema " + std::to_string(version) +
            ", más nueva que la " + std::to_string(kVersion) +
            " de este programa: ábrala con una versión más reciente del programa. No se ha modificado.");
    }
    // Files older than the oldest version SchemaSteps can upgrade are refused untouched.
    if (version < SchemaSteps::kOldest) {
        throw Error("La base de datos '" + path + "' tiene la versión de esquema " + std::to_string(version) +
                    ", anterior a la " + std::to_string(SchemaSteps::kOldest) +
                    ", la más antigua que este programa sabe poner al día. No se ha modificado.");
    }
    // A file already at kVersion needs nothing; only an older one starts an upgrade.
    if (version < kVersion) {
        bringForward(connection, path, version);
    }
}

} // namespace suitedb
