#include "suitedb/SchemaSteps.h"

#include "suitedb/Connection.h"
#include "suitedb/Schema.h"

#include <string>

namespace suitedb {

namespace {

struct Step {
    int reaches; // the version the file has after the step
    const char* sql;
};

constexpr Step kSteps[] = {
    // The pending invoices' indexes by customer and by series carry each invoice's weight, which
    // the assignment window's list shows: without it the list reads every invoice it shows.
    {3, R"sql(
DROP INDEX IF EXISTS Facturas_PendientesCliente;
DROP INDEX IF EXISTS Facturas_PendientesSerie;
CREATE INDEX Facturas_PendientesCliente ON Facturas (IdCliente, Pendiente, Fecha, FechaEntrega, DireccionEntrega,
                                                     TipoPago, IdRuta, Peso) WHERE Pendiente = 1;
CREATE INDEX Facturas_PendientesSerie ON Facturas (Serie, Pendiente, IdCliente, Fecha, FechaEntrega,
                                                   DireccionEntrega, TipoPago, IdRuta, Peso) WHERE Pendiente = 1;
ANALYZE Facturas;
)sql"},
};

constexpr bool stepsFollowOneAnother() {
    int version = SchemaSteps::kOldest;
    for (const Step& step : kSteps) {
        if (step.reaches != version + 1) {
            return false;
        }
        version = step.reaches;
    }
    return version == Schema::kVersion;
}

static_assert(stepsFollowOneAnother(),
              "every schema version from SchemaSteps::kOldest to Schema::kVersion needs its step");

} // namespace

void SchemaSteps::run(Connection& connection, int version) {
    for (const Step& step : kSteps) {
        if (step.reaches > version) {
            connection.script(step.sql);
            connection.script("PRAGMA user_version = " + std::to_string(step.reaches) + ";");
        }
    }
}

} // namespace suitedb
