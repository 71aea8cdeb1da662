// Every command text the windows send to the business procedures, composed exactly as the windows
// compose it with demo values: it must succeed and answer exactly the columns the windows read.

#include "ProcFixture.h"

#include <gtest/gtest.h>
#include <map>

namespace {

using Texts = std::vector<std::string>;

// How the answer reports its status, when it does.
enum class Status { None, ErrorText, ErrorCode };

// One command text as a window sends it, and the shape of the answer the window expects back; the
// test at SucceedsWithTheColumnsTheWindowsRead checks each field.
struct CallCase {
    // Used as the gtest case name by caseName, so it must be unique within kCalls and contain only
    // letters, digits and underscores.
    const char* name;
    // Each brace key, braces included, is replaced by compose; quotes around text values such as
    // '{PEND_SERIE}' are written in the text itself, not added by the replacement.
    const char* text; // {KEY} pieces are demo values
    // Both this list and the answer's columns go through upperSorted before comparing, so the
    // spelling case here follows the window's reading rather than any exact match.
    Texts columns;    // empty: the call answers no result set
    // ErrorText expects a single row whose "Error" column is empty text; ErrorCode expects a
    // single row whose first cell is the integer 0, with the second cell shown as the message on
    // failure.
    Status status = Status::None;
    // Every entry in kCalls leaves this at its default; it is not consulted when columns is empty.
    bool rows = true; // at least one row expected (when columns are expected)
};

// Shared by Reprint, TripsForReception and TripsForChecklist, which answer the same trip list.
const Texts kTripList = {"NUMERO", "FECHA", "PILOTO", "VEHICULO", "DESCRIPCION"};
// Shared by the four nuvGetFacturas reports with options 'L', 'M', 'U' and '29'.
const Texts kStatusReport = {"NUMERO", "FECHA",        "IDCLIENTE",       "TNOMBRE", "TNIT",
                             "RECIBE", "FECHA_RECIBE", "USUARIO_ENTREGA", "NOTAS",   "REPORTDATE"};
// Also used by the vehicle saves; the route saves answer ERRMSG instead of ERRDESC and list it
// inline.
const Texts kDriverSave = {"ERROR", "ERRDESC"};

// clang-format off
const CallCase kCalls[] = {
    // Dispatch console, header editor, assignment, contents, sheet, detail, lookup.
    {"CentresForSelectors", "nuvGetDespachosCD @Opcion='05'", {"CentroDespacho", "idCD"}},
    {"TripsOfCentre", "Exec nuvGetDespachos @OPCION='C', @IDCD=1", {"NUMERO", "FECHA", "PILOTO", "VEHICULO", "RUTA", "DESCRIPCION"}},
    {"TripsOfEveryCentre", "Exec nuvGetDespachos @OPCION='C', @IDCD=0", {"NUMERO", "FECHA", "PILOTO", "VEHICULO", "RUTA", "DESCRIPCION"}},
    {"DeleteTrip", "Exec nuvSetDespachos @Opcion = '01', @Numero={EMPTY}", {}},
    {"MarkPrinted", "Exec nuvSetDespachos @OPCION='E', @USUARIO='demo', @NUMERO={OPEN}", {}},
    {"DispatchSheet", "Exec nuvGetDespachos @NUMERO={OPEN}, @OPCION='G'",
     {"NUMERO", "Fecha", "PILOTO", "VEHICULO", "DESCRIPCION", "IdFactura", "Fecha_F", "Cliente", "Entrega",
      "Instrucciones", "IDARTICULO", "ARTICULO", "PRESENTACION", "CANTIDAD", "REPORTDATE", "NOTAS"}},
    {"DriverWarning", "Exec nuvGetPilotos @Opcion='C', @IdPiloto=3", {"Error"}},
    {"CreateTrip", "Exec nuvSetDespachos @OPCION='B', @IDPILOTO=3, @IDVEHICULO=1, @DESCRIPCION='ENTREGAS ZONA 1', "
                   "@IdRuta=1,@NOTAS='SALIDA A LAS 7', @USUARIO='demo',@IdCD=1", {"NUMERO"}},
    {"PendingOfCentre", "Exec nuvGetDespachos @OPCION='E', @IdCD=1",
     {"IdCliente", "Serie", "Numero", "Fecha", "Fecha_Entrega", "TNombre", "Emitida", "Entrega", "Estado", "Ciudad",
      "Ruta", "TipoPago", "COLOR", "Peso"}},
    {"PendingOfCustomer", "Exec nuvGetDespachos @OPCION='N', @IdCliente='C00003'",
     {"IdCliente", "Serie", "Numero", "Fecha", "Fecha_Entrega", "TNombre", "Emitida", "Entrega", "Peso"}},
    {"AddToTrip", "Exec nuvSetDespachos @OPCION='C', @SERIE='{PEND_SERIE}', @NUMERO_F={PEND_NUM}, @NUMERO={OPEN}", {}},
    {"AddToLoad", "Exec nuvSetDespachosBee @OPCION=2, @SERIE='{PEND_SERIE}', @NUMERO={PEND_NUM}, @IdCarga={LOAD},@IdUsuario='demo'", {}},
    {"TripHeader", "Exec nuvGetDespachos @OPCION='D', @NUMERO={OPEN}", {"Fecha", "Piloto", "Vehiculo", "Descripcion", "MAXIMO", "Peso"}},
    {"TripInvoices", "Exec nuvGetDespachos @OPCION='F', @NUMERO={OPEN}", {"SERIE", "NUMERO", "FECHA", "TNOMBRE", "PESO", "TipoPago"}},
    {"OpenTrips", "Exec nuvgetDespachos @OPCION='J', @NUMERO={OPEN}", {"Numero", "VEHICULO", "PESO", "MAXIMO"}},
    {"RemoveFromTrip", "Exec nuvSetDespachos @OPCION='K', @SERIE='{OPEN_SERIE}', @NUMERO={OPEN}, @NUMERO_F={OPEN_NUM}", {}},
    {"MoveToTrip", "Exec nuvSetDespachos @OPCION='H', @NUMERO_F={OPEN_NUM}, @SERIE='{OPEN_SERIE}', @NUMERO={OPEN}, @NUMERO_D={OPEN_OTHER}", {}},
    {"Reprint", "Exec nuvGetDespachos @OPCION='M', @FDEL='{YESTERDAY}', @FAL='{TODAY}'", kTripList},
    {"InvoiceDetail", "Exec nuvGetDespachos @OPCION='O', @SERIE='{PEND_SERIE}', @NUMERO={PEND_NUM}",
     {"CANTIDAD", "NETO", "IDARTICULO", "ARTICULO", "PRESENTACION", "BODEGA"}},
    {"LookupRoutes", "Exec nuvGetRutas @Opcion='C'", {"IdRuta", "Ruta", "Detalle"}},
    {"LookupSeries", "Exec nuvGetDespachosCD @Opcion='04', @Consulta='', @IdCD=1", {"Serie", "Descripcion"}},
    {"LookupDrivers", "Exec nuvGetPilotos @Opcion='D', @Consulta=''", {"IdPiloto", "Nombre"}},
    {"LookupVehicles", "Exec nuvGetVehiculos @Opcion='C', @Consulta=''", {"IdVehiculo", "Vehiculo"}},
    {"LookupAddsSeries", "Exec nuvSetDespachosCD @Opcion='03', @IdCD=1, @Serie='FE'", {}},
    // Reception, liquidation, confirmation and returns, pickups, verification.
    {"TripsForReception", "Exec nuvGetDespachos @OPCION='H', @IdCD=0", kTripList},
    {"CloseReception", "Exec nuvSetDespachos @OPCION='G', @USUARIO='demo', @NUMERO={ROAD}", {}},
    {"LiquidationInvoices", "Exec nuvGetDespachos @OPCION='I', @NUMERO={ROAD}",
     {"SERIE", "NUMERO_F", "FECHA", "TNOMBRE", "RECIBE", "PERSONA_RECIBE", "NOTAS", "REPORTDATE"}},
    {"ReceptionPrint", "Exec nuvGetDespachos @NUMERO={ROAD}, @OPCION='I'",
     {"SERIE", "NUMERO_F", "FECHA", "TNOMBRE", "RECIBE", "PERSONA_RECIBE", "NOTAS", "REPORTDATE"}},
    {"ConfirmDelivery", "Exec nuvSetDespachos @OPCION='F', @SERIE='{ROAD_SERIE}' , @NUMERO={ROAD_NUM}, "
                        "@RECIBE='ROSA MARIA GOMEZ', @NOTAS='RECIBIDO CONFORME', @USUARIO='demo'", {}},
    {"ReturnReasons", "Exec nuvGetDespachosMotivosR @Opcion='03'", {"IdMotivoRetorno", "MotivoRetorno"}},
    {"ReturnInvoice", "Exec nuvSetDespachos @OPCION='D', @SERIE='{ROAD_SERIE}', @NUMERO={ROAD}, @NUMERO_F={ROAD_NUM}, "
                      "@IDUSUARIO='demo', @IdMotivoRetorno=1,@Observaciones='Local cerrado'", {}},
    {"AwaitingPickup", "Exec nuvGetDespachos @OPCION = 'A'", {"SERIE", "NUMERO", "FECHA", "TNOMBRE", "NOMBRE"}},
    {"PickupProducts", "Exec nuvGetFacturas @OPCION='K', @SERIE='{PICK_SERIE}', @NUMERO={PICK_NUM}",
     {"IDARTICULO", "ARTICULO", "PRESENTACION", "CANTIDAD"}},
    {"HandOver", "Exec nuvSetDespachos @OPCION='A', @SERIE='{PICK_SERIE}' , @NUMERO={PICK_NUM}, "
                 "@RECIBE='JOSE LUIS PEREZ', @NOTAS='', @USUARIO_ENTREGA='demo'", {}},
    {"HandoverSheet", "Exec nuvGetDespachos @SERIE='{PICK_SERIE}', @NUMERO={PICK_NUM}, @OPCION='B'",
     {"SERIE", "NUMERO", "CLIENTE", "FECHA", "IDARTICULO", "ARTICULO", "PRESENTACION", "CANTIDAD", "RECIBE", "NOTAS",
      "REPORTDATE"}},
    {"TripsForChecklist", "Exec nuvGetDespachos @OPCION='K'", kTripList},
    {"Checklist", "Exec nuvGetDespachos @OPCION='L'", {"Id", "Editable", "Titulo", "Numero", "Pregunta"}},
    {"ChecklistAnswer", "Exec nuvSetDespachos @OPCION='J', @NUMERO={OPEN}, @ID=2,@VALOR='M',@EXPLICACION='LLANTA LISA'", {}},
    // Catalogues.
    {"Drivers", "Exec nuvGetPilotos @OPCION='A', @CONSULTA=''", {"IDPILOTO", "NOMBRE"}},
    {"Driver", "Exec nuvGetPilotos @OPCION='B', @IDPILOTO=1",
     {"IdPiloto", "Nombre", "Direccion", "Telefonos", "Identificacion", "Nacimiento", "Licencia", "Vencimiento",
      "Estado", "Cxc_Transaccion", "Recibo", "IdUsuarioCrea", "FechaCrea", "IdUsuarioModifica", "FechaModifica"}},
    {"ReceiptSeries", "SELECT CODIGO, CODIGO + '-' + DESCRIPCION AS DESCRIPCION FROM SISTEMA_NUV.DBO.CXC_TRANSACCIONES "
                      "WHERE TIPO2='R' ORDER BY CODIGO", {"Codigo", "Descripcion"}},
    {"NewDriver", "Exec nuvSetPilotos @OPCION='A', @NOMBRE='RONALDO ESTUARDO LIMA', @DIRECCION='ZONA 5, MIXCO', "
                  "@TELEFONOS='5544-3322', @IDENTIFICACION='2999 88877 0101', @NACIMIENTO='05-Dec-1980', "
                  "@LICENCIA='A-2999888770101', @VENCIMIENTO='05-Dec-2030',@IdUsuario='demo',@Cxc_Transaccion='RR1',"
                  "@Estado='A'", kDriverSave, Status::ErrorCode},
    {"ChangeDriver", "Exec nuvSetPilotos @OPCION='B', @IDPILOTO=1, @NOMBRE='JUAN CARLOS PEREZ LOPEZ', "
                     "@DIRECCION='COLONIA EL MILAGRO, MIXCO', @TELEFONOS='5512-4478', @IDENTIFICACION='2456 78901 0101', "
                     "@NACIMIENTO='14-Feb-1982', @LICENCIA='A-2456789010101', @VENCIMIENTO='20-Jun-2029',"
                     "@IdUsuario='demo',@Cxc_Transaccion='',@Estado='A'", kDriverSave, Status::ErrorCode},
    {"Vehicles", "Exec nuvGetVehiculos @OPCION='A'", {"IDVEHICULO", "MARCA", "MODELO", "PLACA"}},
    {"Vehicle", "Exec nuvGetVehiculos @OPCION='B', @IDVEHICULO=1",
     {"IdVehiculo", "Marca", "Modelo", "Chasis", "Motor", "Capacidad", "Peso", "Placa", "Propietario", "Estado",
      "IdUsuarioCrea", "FechaCrea", "IdUsuarioModifica", "FechaModifica"}},
    {"NewVehicle", "Exec nuvSetVehiculos @OPCION='A', @MARCA = 'VOLVO FH', @MODELO=2021, @CHASIS = 'YV2RT40A5MB123456', "
                   "@MOTOR = 'D13K-112233', @CAPACIDAD = 40, @PESO =12000, @PLACA = 'C-999XYZ', "
                   "@PROPIETARIO = 'DISTRIBUIDORA LA ECONOMICA',@IdUsuario='demo',@Estado='A'", kDriverSave, Status::ErrorCode},
    {"ChangeVehicle", "Exec nuvSetVehiculos @OPCION='B', @IDVEHICULO = 1, @MARCA = 'ISUZU NPR', @MODELO=2018, "
                      "@CHASIS = 'JALC4B16007012345', @MOTOR = '4HK1-123456', @CAPACIDAD = 18.5, @PESO =4600, "
                      "@PLACA = 'C-458BKT', @PROPIETARIO = 'DISTRIBUIDORA LA ECONOMICA',@IdUsuario='demo',@Estado='A'",
     kDriverSave, Status::ErrorCode},
    {"Routes", "Exec nuvGetRutas @OPCION='A', @CONSULTA=''",
     {"IDRUTA", "RUTA", "IDUSUARIOCREA", "FECHACREA", "IDUSUARIOMODIFICA", "FECHAMODIFICA"}},
    {"Route", "Exec nuvGetRutas @OPCION='B', @IDRUTA=1", {"RUTA", "DETALLE"}},
    {"NewRoute", "Exec nuvSetRutas @OPCION = 'A' ,@RUTA='RUTA 31 PETEN',@DETALLE='Santa Elena y San Benito',"
                 "@IDUSUARIO='demo'", {"ERROR", "ERRMSG"}, Status::ErrorCode},
    {"ChangeRoute", "Exec nuvSetRutas @OPCION = 'B' ,@IDRUTA=1,@RUTA='RUTA 01 CENTRO',@DETALLE='Zonas 1 a 5',"
                    "@IDUSUARIO='demo'", {"ERROR", "ERRMSG"}, Status::ErrorCode},
    {"Centres", "EXEC nuvGetDespachosCD @OPCION = '01'", {"IdCD", "CentroDespacho", "Estado"}},
    {"Centre", "Exec nuvGetDespachosCD @Opcion='02', @IdCD=1",
     {"CentroDespacho", "Estado", "IdUsuarioCrea", "FechaCrea", "IdUsuarioModifica", "FechaModifica"}},
    {"NewCentre", "Exec nuvSetDespachosCD @Opcion='01',@CentroDespacho='CD NORTE COBAN',@Estado='A',@IdUsuario='demo'",
     {"Error"}, Status::ErrorText},
    {"ChangeCentre", "Exec nuvSetDespachosCD @Opcion='02',@IdCD=2,@CentroDespacho='CD OCCIDENTE XELA',@Estado='A',"
                     "@IdUsuario='demo'", {"Error"}, Status::ErrorText},
    {"SeriesOfCentre", "EXEC nuvGetDespachosCD @OPCION = '03', @IdCD=1", {"Serie", "Descripcion"}},
    {"RemoveSeries", "Exec nuvSetDespachosCD @Opcion='04', @Serie='FB'", {}},
    {"Reasons", "EXEC nuvGetDespachosMotivosR @OPCION = '01'", {"IdMotivoRetorno", "MotivoRetorno", "Estado"}},
    {"Reason", "Exec nuvGetDespachosMotivosR @Opcion='02', @IdMotivoRetorno=1",
     {"MotivoRetorno", "Estado", "IdUsuarioCrea", "FechaCrea", "IdUsuarioModifica", "FechaModifica"}},
    {"NewReason", "Exec nuvSetDespachosMotivosR @Opcion='01',@MotivoRetorno='MERCADERIA VENCIDA',@Estado='A',"
                  "@IdUsuario='demo'", {"Error"}, Status::ErrorText},
    {"ChangeReason", "Exec nuvSetDespachosMotivosR @Opcion='02',@IdMotivoRetorno=7,@MotivoRetorno='FALTA DE TIEMPO',"
                     "@Estado='I',@IdUsuario='demo'", {"Error"}, Status::ErrorText},
    // Planner loads and the upload.
    {"Loads", "Exec nuvGetDespachosBee @Opcion=1", {"IdCarga", "Fecha", "Descripcion", "CentroDespacho", "IdBee"}},
    {"LoadLines", "Exec nuvGetDespachosBee @Opcion=2, @IdCarga={LOAD}",
     {"IdTabla", "Serie", "Numero", "Fecha", "tNombre", "Direccion", "Horario1", "Horario2", "TiempoEntrega",
      "Prioridad", "Lat", "Lon", "IdCliente", "Telefono", "Mail"}},
    {"NewLoad", "Exec nuvSetDespachosBee @Opcion=1, @IdCD=1, @Descripcion='PLAN DE RUTAS DEL LUNES', @IdUsuario='demo'",
     {"IdCarga"}},
    {"DeleteLoad", "Exec nuvSetDespachosBee @Opcion=3, @IdCarga={LOAD}", {"Error"}, Status::ErrorText},
    {"RemoveLoadLine", "Exec nuvSetDespachosBee @Opcion=4, @IdTabla={LINE}", {"Error"}, Status::ErrorText},
    {"LoadArticles", "Exec nuvGetDespachosBee @Opcion=3, @Serie='{PEND_SERIE}', @Numero={PEND_NUM}",
     {"IdPresentacion", "Descripcion", "Presentacion", "Cantidad", "Factor"}},
    {"RecordPlannerId", "Exec nuvSetDespachosBee @Opcion=5, @IdUsuario='demo', @IdBee=88123456,@IdCarga={LOAD}", {}},
    // Reports and the route window.
    {"DeliveredPickups", "Exec nuvGetFacturas @FECHA_INICIAL='{TODAY}', @FECHA_FINAL='{TODAY}', @OPCION='L'", kStatusReport},
    {"WaitingPickups", "Exec nuvGetFacturas @FECHA_INICIAL='{TODAY}', @FECHA_FINAL='{TODAY}', @OPCION='M'", kStatusReport},
    {"PendingDispatch", "Exec nuvGetFacturas @FECHA_INICIAL='{TODAY}', @FECHA_FINAL='{TODAY}', @OPCION='U'", kStatusReport},
    {"OnTheRoad", "Exec nuvGetFacturas @FECHA_INICIAL='{TODAY}', @FECHA_FINAL='{TODAY}', @OPCION='29'", kStatusReport},
    {"DeliveryTimes", "Exec nuvGetFacturas @FECHA_INICIAL='{MONTH}', @FECHA_FINAL='{TODAY}', @OPCION='W'",
     {"FACTURA", "IDCLIENTE", "TNOMBRE", "FECHA", "ENTREGA", "DIAS", "PESO_ESTIMADO", "REPORTDATE"}},
    {"AssignRoute", "Exec nuvSetRutas @Opcion='C', @Serie='{PEND_SERIE}', @Numero={PEND_NUM}, @IdRuta=2, @IdUsuario='demo'",
     {"Error"}, Status::ErrorText},
};
// clang-format on

class ProcCalls : public ProcFixture, public ::testing::WithParamInterface<CallCase> {
protected:
    // Builds every demo value on every call, even those the text does not use, so each case also
    // requires that all the fixture helpers produce a non-empty value.
    std::string compose(std::string text) {
        // Keys keep their closing brace, so "{OPEN}" cannot match inside "{OPEN_SERIE}" or
        // "{OPEN_OTHER}" and the map's iteration order does not affect the result.
        std::map<std::string, std::string> values;
        const std::string open = openTrip(1);
        // The invoice placed on the open trip supplies OPEN_SERIE and OPEN_NUM for RemoveFromTrip
        // and MoveToTrip.
        const Invoice onOpen = invoiceOnTrip(open);
        const std::string road = roadTrip();
        // A second invoice, taken from the trip on the road, feeds ConfirmDelivery and
        // ReturnInvoice.
        const Invoice onRoad = invoiceOnTrip(road);
        const Invoice pending = pendingInvoice(1);
        const Invoice pickup = pickupWaiting();
        const std::string load = unsentLoadWithLines();
        values["{TODAY}"] = day(0);
        values["{YESTERDAY}"] = day(-1);
        values["{MONTH}"] = monthStart();
        values["{OPEN}"] = open;
        // The lowest-numbered other trip of centre 1 with Impreso = 0, the destination of
        // MoveToTrip; if there is none, first yields an empty value and the check below fails.
        values["{OPEN_OTHER}"] =
            first("SELECT Numero FROM Despachos WHERE Impreso = 0 AND IdCD = 1 AND Numero <> " + open +
                  " ORDER BY Numero");
        values["{OPEN_SERIE}"] = onOpen.serie;
        values["{OPEN_NUM}"] = onOpen.numero;
        // A trip with nothing on it, so DeleteTrip has something it can delete.
        values["{EMPTY}"] = emptyOpenTrip();
        values["{ROAD}"] = road;
        values["{ROAD_SERIE}"] = onRoad.serie;
        values["{ROAD_NUM}"] = onRoad.numero;
        values["{PEND_SERIE}"] = pending.serie;
        values["{PEND_NUM}"] = pending.numero;
        values["{PICK_SERIE}"] = pickup.serie;
        values["{PICK_NUM}"] = pickup.numero;
        values["{LOAD}"] = load;
        // The lowest detail line of the load built above, removed by RemoveLoadLine.
        values["{LINE}"] = first("SELECT MIN(IdTabla) FROM CargasBeeDetalle WHERE IdCarga = " + load);
        for (const auto& [key, value] : values) {
            // EXPECT rather than ASSERT, so every missing value is reported and the replacement
            // still goes on.
            EXPECT_FALSE(value.empty()) << "no demo value for " << key;
            // After each replacement the search starts again from the beginning; for example
            // "@NUMERO={OPEN}" becomes "@NUMERO=" followed by the open trip's number.
            for (auto at = text.find(key); at != std::string::npos; at = text.find(key)) {
                text.replace(at, key.size(), value);
            }
        }
        return text;
    }
};

TEST_P(ProcCalls, SucceedsWithTheColumnsTheWindowsRead) {
    const CallCase& call = GetParam();
    // Composed per case, so each case gets its demo values from the fixture state of its own run.
    const std::string text = compose(call.text);
    suitedb::Result result;
    // A refused call throws out of run; the failure message then carries the composed text and
    // what refusal reports for it.
    ASSERT_NO_THROW(result = run(text)) << text << "\n" << refusal(text);
    EXPECT_EQ(upperSorted(result.columns), upperSorted(call.columns)) << text;
    // A call that answers no result set must not answer rows either, and none of the row checks
    // that follow apply to it.
    if (call.columns.empty()) {
        EXPECT_TRUE(result.rows.empty()) << text;
        return;
    }
    if (call.rows) {
        ASSERT_FALSE(result.rows.empty()) << text;
    }
    // Every row must be exactly as wide as the header, so the window can index cells by column
    // position.
    for (const auto& row : result.rows) {
        ASSERT_EQ(row.size(), result.columns.size());
    }
    // Catalogue saves that answer in text signal success with a single row whose Error column is
    // empty.
    if (call.status == Status::ErrorText) {
        ASSERT_EQ(result.rows.size(), 1u);
        EXPECT_EQ(columnOf(result, "Error"), Texts{""}) << text;
    } else if (call.status == Status::ErrorCode) {
        ASSERT_EQ(result.rows.size(), 1u);
        EXPECT_EQ(integerOf(result.rows[0][0]), 0) << text << ": " << textOf(result.rows[0][1]);
    }
}

// Hands gtest the case's own name, so a failure names the window call, e.g.
// EveryCall/ProcCalls.SucceedsWithTheColumnsTheWindowsRead/DeleteTrip.
std::string caseName(const ::testing::TestParamInfo<CallCase>& call) {
    return call.param.name;
}

// One test instance per entry of kCalls, all under the EveryCall prefix.
INSTANTIATE_TEST_SUITE_P(EveryCall, ProcCalls, ::testing::ValuesIn(kCalls), caseName);

} // namespace
