/*
 * Fills an empty suite database with a demo distribution company. Generator::run writes, in order:
 * catalogues, customers, invoices, trips, then delivery loads. Each step reads what the earlier
 * ones left in memory. catalogues seeds the next invoice number of each series. customers fills
 * m_customers. invoices decides every invoice's fate and gives it its series and number. trips and
 * loads then refer to those invoices by series and number. A fixed-seed Random makes the draws
 * repeat at a given scale, while Days places every date relative to the moment the generator was
 * built.
 */
#include "suitedb/DemoBusiness.h"

#include "suitedb/Connection.h"
#include "suitedb/DateText.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace suitedb {

namespace {

// ---------------------------------------------------------------------------------------------
// Catalogues of the demo company (the same at every scale).

struct CentreRow {
    // Full name stored in CentrosDespacho; shortName only appears in the descriptions of delivery
    // loads.
    const char* name;
    const char* shortName;
};

// The position in this table plus one is the centre id written everywhere else: in kSeries.centre,
// kRoutes.centre, trips and loads. The rows must therefore be inserted in this order into an empty
// table.
constexpr CentreRow kCentres[] = {
    {"CD CENTRAL GUATEMALA", "CENTRAL"},
    {"CD OCCIDENTE QUETZALTENANGO", "OCCIDENTE"},
    {"CD ORIENTE ZACAPA", "ORIENTE"},
};
// Must equal the number of kCentres; it also sizes the per-centre driver and vehicle lists and the
// turn counters in trips().
constexpr int kCentreCount = 3;

struct SeriesRow {
    const char* code;
    const char* description;
    const char* issuedAt;
    int centre; // 0: not assigned to any centre
    // Starting value of m_nextNumber for the series; each invoice written in it takes the current
    // value and increments it, so the first FA invoice is 20001.
    std::int64_t firstNumber;
};

// Two series per centre; the last two belong to no centre (candidates for assigning).
constexpr SeriesRow kSeries[] = {
    {"FA", "FACTURAS SALA DE VENTAS ZONA 12", "SALA DE VENTAS ZONA 12", 1, 20001},
    {"FB", "FACTURAS MAYOREO CENTRAL", "MAYOREO CALZADA ROOSEVELT", 1, 5001},
    {"FQ", "FACTURAS QUETZALTENANGO", "SALA DE VENTAS QUETZALTENANGO", 2, 12001},
    {"FH", "FACTURAS HUEHUETENANGO", "AGENCIA HUEHUETENANGO", 2, 3001},
    {"FZ", "FACTURAS ZACAPA", "SALA DE VENTAS ZACAPA", 3, 8001},
    {"FP", "FACTURAS PUERTO BARRIOS", "AGENCIA PUERTO BARRIOS", 3, 2001},
    {"FE", "FACTURAS TIENDA EN LINEA", "TIENDA EN LINEA", 0, 1},
    {"FX", "FACTURAS DE EXPORTACION", "OFICINAS CENTRALES", 0, 1},
};

// A delivery route; its 1-based position is the IdRuta written for customers, invoices and trips,
// and the number dispatchDay spreads over the week.
struct RouteRow {
    const char* name;
    const char* detail;
    int centre;
};

// Four routes per centre in centre order, so routes 1, 5 and 9 are the first of centres 1, 2 and
// 3.
constexpr RouteRow kRoutes[] = {
    {"RUTA 01 CENTRO", "Zonas 1, 2, 3, 4 y 5 de la Ciudad de Guatemala", 1},
    {"RUTA 02 MIXCO", "Mixco, San Cristóbal, Zona 7 y Zona 11", 1},
    {"RUTA 03 VILLA NUEVA", "Villa Nueva, Bárcena, San Miguel Petapa y Amatitlán", 1},
    {"RUTA 04 SACATEPEQUEZ", "Antigua Guatemala, Jocotenango, San Lucas y Chimaltenango", 1},
    {"RUTA 11 XELA", "Quetzaltenango, Salcajá, Cantel y Totonicapán", 2},
    {"RUTA 12 SAN MARCOS", "San Marcos, San Pedro Sacatepéquez y Malacatán", 2},
    {"RUTA 13 HUEHUETENANGO", "Huehuetenango, Chiantla y Aguacatán", 2},
    {"RUTA 14 COSTA SUR", "Mazatenango, Cuyotenango y Retalhuleu", 2},
    {"RUTA 21 ZACAPA", "Zacapa, Estanzuela, Río Hondo y Teculután", 3},
    {"RUTA 22 CHIQUIMULA", "Chiquimula, Quezaltepeque y Esquipulas", 3},
    {"RUTA 23 JUTIAPA", "Jutiapa, El Progreso y Asunción Mita", 3},
    {"RUTA 24 IZABAL", "Puerto Barrios, Santo Tomás de Castilla y Morales", 3},
};

// A city customers are placed in. Its route decides the customer's route and, through that route,
// the customer's centre.
struct CityRow {
    const char* name;
    const char* department;
    int route; // 1-based index into kRoutes
    double lat;
    double lon;
    // First two digits of the customer telephone numbers drawn for the city.
    const char* phonePrefix;
};

constexpr CityRow kCities[] = {
    {"GUATEMALA", "GUATEMALA", 1, 14.6349, -90.5069, "22"},
    {"MIXCO", "GUATEMALA", 2, 14.6308, -90.6068, "24"},
    {"VILLA NUEVA", "GUATEMALA", 3, 14.5269, -90.5875, "66"},
    {"ANTIGUA GUATEMALA", "SACATEPEQUEZ", 4, 14.5586, -90.7295, "78"},
    {"CHIMALTENANGO", "CHIMALTENANGO", 4, 14.6611, -90.8194, "78"},
    {"QUETZALTENANGO", "QUETZALTENANGO", 5, 14.8347, -91.5180, "77"},
    {"TOTONICAPAN", "TOTONICAPAN", 5, 14.9108, -91.3611, "77"},
    {"SAN MARCOS", "SAN MARCOS", 6, 14.9639, -91.7944, "77"},
    {"HUEHUETENANGO", "HUEHUETENANGO", 7, 15.3197, -91.4714, "77"},
    {"MAZATENANGO", "SUCHITEPEQUEZ", 8, 14.5344, -91.5031, "78"},
    {"ZACAPA", "ZACAPA", 9, 14.9722, -89.5306, "79"},
    {"CHIQUIMULA", "CHIQUIMULA", 10, 14.8000, -89.5456, "79"},
    {"ESQUIPULAS", "CHIQUIMULA", 10, 14.5667, -89.3500, "79"},
    {"JUTIAPA", "JUTIAPA", 11, 14.2917, -89.8958, "78"},
    {"PUERTO BARRIOS", "IZABAL", 12, 15.7278, -88.5944, "79"},
};
// Customer cities are drawn uniformly from 0 to kCityCount - 1.
constexpr int kCityCount = static_cast<int>(std::size(kCities));

// Takes a 1-based route id; route must lie in 1..12, as every kCities.route does.
int centreOfRoute(int route) {
    return kRoutes[route - 1].centre;
}

// A driver row; its 1-based position is the IdPiloto that trips are given through kRoadDrivers and
// kHistoryDrivers.
struct DriverRow {
    const char* name;
    const char* address;
    const char* phones;
    const char* identity;
    const char* license;
    int birthYear;
    int licenseDays; // licence expiry, days from today
    bool active;
    const char* receipts; // receipt series, nullptr for none
};

// Trips use the drivers of their centre: 1-4 the central, 5-8 the western, 9-12 the eastern one.
constexpr DriverRow kDrivers[] = {
    {"JUAN CARLOS PEREZ LOPEZ", "COLONIA EL MILAGRO, MIXCO", "5512-4478", "2456 78901 0101",
     "A-2456789010101", 1982, 900, true, "RR1"},
    {"MARVIN ESTUARDO GARCIA RAMIREZ", "ZONA 18, COLONIA PARAISO II", "5587-1209", "1987 65432 0101",
     "A-1987654320101", 1988, 620, true, "RR1"},
    {"BYRON ALEXANDER MORALES SIC", "VILLA NUEVA, CIUDAD REAL II", "4123-7788", "2789 01234 0115",
     "B-2789012340115", 1990, 1200, true, "RR1"},
    {"EDGAR ROLANDO HERNANDEZ CUXIL", "ZONA 6, PROYECTO 4-10", "5034-2211", "1654 32109 0101",
     "A-1654321090101", 1979, 410, true, "RC1"},
    {"OTTO RENE CASTILLO AJU", "ZONA 3, QUETZALTENANGO", "4478-9012", "2345 67890 0901", "A-2345678900901",
     1984, 730, true, "RC2"},
    {"SELVIN ORLANDO CHAVEZ TZOC", "SALCAJA, QUETZALTENANGO", "3012-5566", "2211 33445 0901",
     "B-2211334450901", 1993, 1500, true, "RC2"},
    {"LUIS FERNANDO RAMIREZ BARRIOS", "ZONA 1, HUEHUETENANGO", "5566-0098", "1876 54321 1301",
     "A-1876543211301", 1986, 300, true, "RC2"},
    {"CARLOS HUMBERTO MENDEZ ORELLANA", "ZONA 2, MAZATENANGO", "4090-3321", "1765 43210 1001",
     "A-1765432101001", 1981, 845, true, nullptr},
    {"JOSE MANUEL GOMEZ IXCOY", "BARRIO EL CENTRO, ZACAPA", "5123-4499", "2098 76543 1901", "A-2098765431901",
     1989, 1000, true, "RR1"},
    {"ERICK GIOVANNI PINEDA CARDONA", "BARRIO EL CALVARIO, CHIQUIMULA", "3344-1122", "2567 89012 2001",
     "B-2567890122001", 1995, 500, false, "RR1"},
    {"WALTER OBDULIO SANDOVAL LEMUS", "COLONIA SANTA ELENA, ZACAPA", "4455-6677", "1543 21098 1901",
     "A-1543210981901", 1977, -20, true, "RR1"},
    {"MARIO ANTONIO RECINOS PEÑATE", "BARRIO LAS FLORES, PUERTO BARRIOS", "5789-2233", "2123 45678 1801",
     "A-2123456781801", 1985, 20, true, "RR1"},
};

// A vehicle row; its 1-based position is the IdVehiculo used by kCentreVehicles and kSmallVehicle.
struct VehicleRow {
    const char* make;
    int year;
    const char* chassis;
    const char* engine;
    double capacity; // m3
    double weight;   // kg
    const char* plate;
    const char* owner;
    bool active;
};

// Owner text shared by the company's own vehicles; two rows name another owner instead.
constexpr const char* kOwnFleet = "DISTRIBUIDORA LA ECONOMICA, S.A.";

// Vehicle 9 is inactive and appears in no centre list. Vehicle 4 is only given to the overweight
// trip. Vehicle 12 is shared by centres 2 and 3.
constexpr VehicleRow kVehicles[] = {
    {"ISUZU NPR", 2018, "JALC4B16007012345", "4HK1-123456", 18.5, 4500, "C-458BKT", kOwnFleet, true},
    {"HINO 300 DUTRO", 2020, "JHHAFJ4H2LK004567", "N04C-998877", 16, 4000, "C-712DFG", kOwnFleet, true},
    {"MITSUBISHI CANTER", 2017, "JL6BNE1A5HK001234", "4M42-554433", 14, 3500, "C-231BRS", kOwnFleet, true},
    {"TOYOTA HILUX", 2019, "MR0FB8CD5K0012345", "2GD-7766554", 2.5, 1000, "P-845FHK", kOwnFleet, true},
    {"FREIGHTLINER M2 106", 2016, "1FVACWDT4GHHA1234", "ISB67-112233", 33, 8000, "C-099BNM",
     "TRANSPORTES HERMANOS PEREZ", true},
    {"INTERNATIONAL 4300", 2015, "1HTMMAAL5FH123456", "DT466-445566", 30, 9000, "C-377CWP", kOwnFleet, true},
    {"ISUZU FRR", 2021, "JALFRR90MM7000123", "4HK1-778899", 22, 6500, "C-615GHJ", kOwnFleet, true},
    {"HYUNDAI HD78", 2018, "KMFGA17PPJC123456", "D4DD-334455", 17, 4200, "C-904DKL", kOwnFleet, true},
    {"NISSAN CABSTAR", 2014, "JN1MF4F21EM123456", "YD25-667788", 10, 2500, "C-552BTV", kOwnFleet, false},
    {"JAC 1042", 2022, "LJ11KBBC8N1234567", "HFC4DA1-2210", 12, 3000, "C-188HMN",
     "TRANSPORTES HERMANOS PEREZ", true},
    {"MITSUBISHI FUSO FI", 2019, "JLFFI1RK3KK012345", "4V20-990011", 26, 5500, "C-736FZR", kOwnFleet, true},
    {"KIA K2700", 2020, "KNCSHX71CL7123456", "J2-556677", 4, 1200, "C-467GPQ", kOwnFleet, true},
};

// Drivers and vehicles (1-based ids) that the trips of each centre take in turn. The trips out on
// the road take the road lists from the front, so that at scale 1 drivers 3, 4, 7 and 8 have no
// trip to settle (the driver check has nothing to warn about them).
const std::array<std::vector<int>, kCentreCount> kRoadDrivers = {{{1, 2, 4, 3}, {5, 6, 7, 8}, {9, 12, 11}}};
// Closed trips take their drivers from these lists, open and on-road trips from kRoadDrivers, each
// cycling with its own per-centre counter. Driver 10, the inactive one, is in neither list.
const std::array<std::vector<int>, kCentreCount> kHistoryDrivers = {
    {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 11, 12}}};
// Vehicles cycle through these lists for every trip that has no vehicle of its own.
const std::array<std::vector<int>, kCentreCount> kCentreVehicles = {
    {{1, 2, 3, 5}, {6, 7, 8, 12}, {10, 11, 12}}};
constexpr int kSmallVehicle = 4; // the pick-up truck of 1,000 kg

// A return reason; its 1-based position is the IdMotivoRetorno that return lines draw.
struct ReasonRow {
    const char* text;
    bool active;
};

// The only inactive reason is last, so drawing ids 1..kActiveReasons never picks it.
constexpr ReasonRow kReasons[] = {
    {"CLIENTE CERRADO", true},
    {"CLIENTE SIN EFECTIVO PARA PAGAR", true},
    {"PRODUCTO DAÑADO EN EL TRANSPORTE", true},
    {"DIRECCION INCORRECTA O NO LOCALIZADA", true},
    {"CLIENTE RECHAZA EL PEDIDO", true},
    {"PEDIDO DUPLICADO", true},
    {"FALTA DE TIEMPO EN RUTA", false},
};
// Return lines draw IdMotivoRetorno uniformly from 1 to this number.
constexpr int kActiveReasons = 6;

struct ChecklistRow {
    const char* title; // nullptr on a question
    const char* question;
};

// Title rows are stored as not editable and have no number. Question rows are editable and
// numbered 1, 2, 3… while Orden counts every row: the first title has Orden 1, and the first
// question has Orden 2 and Numero 1.
constexpr ChecklistRow kChecklist[] = {
    {"LLANTAS Y FRENOS", nullptr},
    {nullptr, "Presión y estado de las llantas delanteras"},
    {nullptr, "Presión y estado de las llantas traseras"},
    {nullptr, "Llanta de repuesto, tricket y llave de chuchos"},
    {nullptr, "Freno de servicio y freno de mano"},
    {"LUCES", nullptr},
    {nullptr, "Luces delanteras altas y bajas"},
    {nullptr, "Luces de freno y de retroceso"},
    {nullptr, "Pidevías y luces de emergencia"},
    {"MOTOR", nullptr},
    {nullptr, "Nivel de aceite del motor"},
    {nullptr, "Nivel de refrigerante"},
    {nullptr, "Nivel de líquido de frenos"},
    {nullptr, "Fugas visibles de aceite o combustible"},
    {"CABINA Y DOCUMENTOS", nullptr},
    {nullptr, "Tarjeta de circulación y seguro vigentes"},
    {nullptr, "Licencia del piloto vigente"},
    {nullptr, "Extintor cargado y triángulos de seguridad"},
    {nullptr, "Cinturones de seguridad"},
    {"FURGON Y CARGA", nullptr},
    {nullptr, "Furgón limpio, seco y sin olores"},
    {nullptr, "Carga estibada y asegurada"},
    {nullptr, "Puertas y candados del furgón"},
};

struct WarehouseRow {
    const char* id;
    const char* name;
};

// writeInvoice takes lines from B01, B03 or B04 by centre; B02 serves the chilled products of
// centre 1.
constexpr WarehouseRow kWarehouses[] = {
    {"B01", "BODEGA CENTRAL ZONA 12"},
    {"B02", "BODEGA DE PRODUCTO REFRIGERADO"},
    {"B03", "BODEGA QUETZALTENANGO"},
    {"B04", "BODEGA ZACAPA"},
};

struct ProductRow {
    const char* article;
    const char* name;
    const char* presentation;
    const char* presentationName;
    // Net kilograms of one unit of the presentation; the overweight trip uses this figure to
    // exceed its vehicle's weight.
    double kilograms;
    double factor;
    // At centre 1 a chilled line is drawn from warehouse B02 instead of B01.
    bool chilled;
};

// One article can have several presentations; the INSERT OR IGNORE in catalogues keeps a single
// Articulos row per article code.
constexpr ProductRow kProducts[] = {
    {"A1001", "ARROZ BLANCO PRECOCIDO", "A1001-Q", "QUINTAL 100 LB", 45.36, 4, false},
    {"A1001", "ARROZ BLANCO PRECOCIDO", "A1001-F", "FARDO 25 X 1 LB", 11.34, 1, false},
    {"A1002", "FRIJOL NEGRO", "A1002-Q", "QUINTAL 100 LB", 45.36, 4, false},
    {"A1002", "FRIJOL NEGRO", "A1002-F", "FARDO 20 X 2 LB", 18.14, 2, false},
    {"A1003", "AZUCAR BLANCA", "A1003-Q", "QUINTAL 100 LB", 45.36, 4, false},
    {"A1003", "AZUCAR BLANCA", "A1003-F", "FARDO 25 X 1 LB", 11.34, 1, false},
    {"A1004", "ACEITE VEGETAL", "A1004-C", "CAJA 12 X 1 LT", 11.04, 1, false},
    {"A1004", "ACEITE VEGETAL", "A1004-G", "CAJA 4 X 1 GALON", 13.2, 1, false},
    {"A1005", "HARINA DE MAIZ NIXTAMALIZADA", "A1005-F", "FARDO 20 X 2 LB", 18.14, 2, false},
    {"A1006", "CAFE MOLIDO", "A1006-C", "CAJA 24 X 400 G", 9.6, 1, false},
    {"A1007", "PASTA TIPO ESPAGUETI", "A1007-C", "CAJA 20 X 400 G", 8, 1, false},
    {"A1008", "SAL YODADA", "A1008-F", "FARDO 25 X 1 LB", 11.34, 1, false},
    {"A1009", "AGUA PURIFICADA", "A1009-C", "FARDO 24 X 600 ML", 14.4, 2, false},
    {"A1009", "AGUA PURIFICADA", "A1009-G", "GARRAFON 5 GALONES", 18.9, 2, false},
    {"A1010", "BEBIDA GASEOSA SABOR COLA", "A1010-C", "CAJA 12 X 2.5 LT", 30, 3, false},
    {"A1010", "BEBIDA GASEOSA SABOR COLA", "A1010-L", "CAJA 24 X 355 ML LATA", 8.5, 1, false},
    {"A1011", "LECHE EN POLVO ENTERA", "A1011-C", "CAJA 12 X 360 G", 4.32, 1, false},
    {"A1012", "SARDINAS EN SALSA DE TOMATE", "A1012-C", "CAJA 48 X 155 G", 7.44, 1, false},
    {"A1013", "ATUN EN AGUA", "A1013-C", "CAJA 48 X 140 G", 6.72, 1, false},
    {"A1014", "JABON EN POLVO", "A1014-C", "CAJA 12 X 1 KG", 12, 1, false},
    {"A1014", "JABON EN POLVO", "A1014-B", "BOLSA 5 KG", 5, 1, false},
    {"A1015", "PAPEL HIGIENICO DOBLE HOJA", "A1015-F", "FARDO 12 X 4 ROLLOS", 4.8, 3, false},
    {"A1016", "CLORO LIQUIDO", "A1016-C", "CAJA 12 X 1 LT", 12.5, 1, false},
    {"A1017", "GALLETAS DE SODA", "A1017-C", "CAJA 24 X 6 PAQUETES", 6, 2, false},
    {"A1018", "CONSOME DE POLLO", "A1018-C", "CAJA 24 X 100 G", 2.4, 1, false},
    {"A1019", "MAYONESA", "A1019-C", "CAJA 12 X 400 G", 5.3, 1, false},
    {"A1020", "MARGARINA", "A1020-C", "CAJA 36 X 113 G", 4.1, 1, true},
};
constexpr int kProductCount = static_cast<int>(std::size(kProducts));
// Overweight invoices use this row only, and a quantity above 40 kilograms is what writeInvoice
// treats as a quintal.
constexpr int kQuintalRice = 0; // index of "QUINTAL 100 LB" of rice in kProducts

// IdVendedor is drawn from 1 to this table's size, which relies on the salespeople being inserted
// in this order.
constexpr const char* kSalespeople[] = {
    "Ana Lucía Barrios",       "Kevin Josué Ortiz",     "María José Castañeda", "Pedro Pablo Juárez",
    "Sandra Elizabeth Monzón", "Jorge Mario Cifuentes", "Héctor Raúl Boche",    "Lesbia Carolina Alvarado",
};

constexpr const char* kShopKinds[] = {"TIENDA",    "ABARROTERIA",      "DEPOSITO",      "SUPERMERCADO",
                                      "MINISUPER", "COMERCIAL",        "DISTRIBUIDORA", "DESPENSA",
                                      "ABARROTES", "TIENDA Y LIBRERIA"};
constexpr const char* kShopNames[] = {
    "LA BENDICION", "EL BUEN PRECIO", "SAN JOSE",    "LA ESPERANZA",   "DOÑA CHEPITA", "EL PROGRESO",
    "LOS ANGELES",  "EL EXITO",       "SANTA ELENA", "LA FE",          "EL SHADDAI",   "DON BETO",
    "LA MODERNA",   "EL AHORRO",      "LAS FLORES",  "SAN ANTONIO",    "MI FAVORITA",  "EL MANA",
    "LA NUEVA",     "DOS HERMANOS",   "EL SOL",      "LA PROVIDENCIA", "JIREH",        "EL PORVENIR",
    "BELEN",        "LA SURTIDORA",   "EL PINO",     "ROSITA",         "EMANUEL",      "LA PIÑATA",
};
constexpr const char* kFirstNames[] = {"ROSA MARIA",   "JOSE LUIS",        "ANA GABRIELA",   "CARLOS ENRIQUE",
                                       "MARTA JULIA",  "MIGUEL ANGEL",     "SONIA PATRICIA", "JUAN JOSE",
                                       "GLADYS NOEMI", "FRANCISCO JAVIER", "ELSA MARINA",    "OSCAR DANIEL",
                                       "IRMA YOLANDA", "FREDY ARMANDO"};
constexpr const char* kSurnames[] = {"GOMEZ",    "LOPEZ",    "GARCIA",   "HERNANDEZ", "PEREZ",
                                     "MORALES",  "CASTILLO", "ORELLANA", "ALVAREZ",   "MUÑOZ",
                                     "QUIÑONEZ", "AJU",      "TZOC",     "CIFUENTES"};
constexpr const char* kPayments[] = {"CONTADO", "CREDITO 15 DIAS", "CREDITO 30 DIAS", "CONTRA ENTREGA"};
// Three empty entries out of eight, so about three invoices in eight carry no delivery
// instruction.
constexpr const char* kInstructions[] = {"",
                                         "",
                                         "",
                                         "LLAMAR ANTES DE LLEGAR",
                                         "ENTREGAR POR LA PUERTA TRASERA",
                                         "HORARIO DE RECEPCION DE 8:00 A 12:00",
                                         "COBRAR AL ENTREGAR",
                                         "PREGUNTAR POR EL ENCARGADO DE BODEGA"};
constexpr const char* kDeliveryNotes[] = {"ENTREGADO SIN NOVEDAD", "RECIBIDO CONFORME, FIRMA Y SELLO",
                                          "ENTREGADO AL ENCARGADO DE BODEGA", "CLIENTE REVISO EL PRODUCTO",
                                          "PAGO EN EFECTIVO AL ENTREGAR"};
constexpr const char* kReturnRemarks[] = {
    "Local cerrado a la hora de la visita", "El cliente indica que no hizo el pedido",
    "Se golpearon dos cajas en el camión", "No se encontró la dirección",
    "El cliente pide que se entregue la próxima semana"};
constexpr const char* kTripNotes[] = {
    "SALIDA 7:00 AM, CARGAR POR ANDEN 2",  "COBRAR FACTURAS AL CONTADO",
    "REVISAR TEMPERATURA DE LA MARGARINA", "",
    "LLEVAR TRIANGULOS Y CONOS",           "CONFIRMAR FIRMAS Y SELLOS DE RECIBIDO"};
constexpr const char* kPickupNotes[] = {"", "RETIRA CON VEHICULO PROPIO", "PRESENTO DPI Y FACTURA ORIGINAL",
                                        "AUTORIZADO POR EL PROPIETARIO"};

// ---------------------------------------------------------------------------------------------

// A small deterministic generator (splitmix64), so that a scale gives the same data everywhere.
class Random {
public:
    // The same seed always produces the same sequence, which keeps the data identical across runs
    // at the same scale.
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    // Each call advances the state by a fixed step and mixes the result; the state is the only
    // thing that changes.
    std::uint64_t next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // A whole number from low to high, both included.
    int between(int low, int high) {
        // Needs low <= high. between(1, 100) is 1 plus the draw modulo 100. Every call consumes
        // exactly one draw, so adding or removing a call shifts all later data.
        return low + static_cast<int>(next() % static_cast<std::uint64_t>(high - low + 1));
    }
    // True for draws 1..percent out of 1..100: chance(30) holds for 30 of the 100 values.
    bool chance(int percent) { return between(1, 100) <= percent; }
    // Only for built-in arrays; N is deduced from the array, so the index stays in range.
    template <typename T, std::size_t N> const T& pick(const T (&items)[N]) { return items[next() % N]; }

private:
    std::uint64_t m_state;
};

// Dates relative to the day the database is created. Times of today are squeezed into the part
// of the day already gone, keeping their order, so that nothing happened in the future.
class Days {
public:
    // Reads the clock once. Year, month and day come from characters 0-3, 5-6 and 8-9 of the
    // DateText::now text, and hours and minutes from 11-12 and 14-15. Every date of the run is
    // then measured from this moment.
    Days() {
        const std::string now = DateText::now();
        const int year = std::stoi(now.substr(0, 4));
        const unsigned month = static_cast<unsigned>(std::stoi(now.substr(5, 2)));
        const unsigned day = static_cast<unsigned>(std::stoi(now.substr(8, 2)));
        m_today = std::chrono::sys_days(std::chrono::year{year} / std::chrono::month{month} /
                                        std::chrono::day{day});
        // Minutes already gone today, used by at() to keep today's times in the past.
        m_nowMinutes = std::stoi(now.substr(11, 2)) * 60 + std::stoi(now.substr(14, 2));
    }

    // The day is an offset from today; chrono carries over month and year ends, so -1 on a first
    // of March gives the last day of February.
    std::string date(int day) const {
        const std::chrono::year_month_day ymd(m_today + std::chrono::days(day));
        char text[64];
        std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                      static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
        return text;
    }

    // Today's minutes are scaled by the fraction of the day that has passed, which preserves their
    // order. At 12:00 now, 17:30 (1050 minutes) becomes 1050 * 720 / 1440 = 525, that is 08:45.
    std::string at(int day, int minutes) const {
        if (day == 0) {
            minutes = minutes * m_nowMinutes / (24 * 60);
        }
        // The clamp keeps the formatted hour within 00..23 whatever minutes a caller adds.
        minutes = std::clamp(minutes, 0, 24 * 60 - 1);
        char time[64];
        std::snprintf(time, sizeof time, " %02d:%02d:00.000", minutes / 60, minutes % 60);
        return date(day) + time;
    }

    // "dd/MM" for descriptions.
    std::string dayMonth(int day) const {
        const std::string iso = date(day);
        return iso.substr(8, 2) + "/" + iso.substr(5, 2);
    }

private:
    std::chrono::sys_days m_today;
    int m_nowMinutes = 0;
};

// History invoices are issued up to this many days ago.
constexpr int kHistoryDays = 150;
// A group of trip lines is cut into trips of at most this many lines: 32 lines give trips of 15,
// 15 and 2.
constexpr int kTripSize = 15;
// Each scale unit adds this many customers, numbered on from the previous units: unit 1 starts at
// C00151.
constexpr int kCustomersPerUnit = 150;

// Every route is dispatched once a week.
bool dispatchDay(int route, int day) {
    // C++ % keeps the sign of a negative day, hence the second +7 and %. Route 1 on day -1 gives
    // 0, a dispatch day; route 2 on day -1 gives 1, not a dispatch day.
    return ((day + route) % 7 + 7) % 7 == 0;
}

// Returns the first dispatch day strictly after `after`; the loop runs at most seven times.
int nextDispatch(int route, int after) {
    int day = after + 1;
    while (!dispatchDay(route, day)) {
        ++day;
    }
    return day;
}

// What becomes of an invoice in the demo.
enum class Fate {
    Delivered,             // on a closed trip of the past weeks, delivered
    ReturnedAndDelivered,  // returned once, delivered on the route's next trip
    Pending,               // waiting to be dispatched
    PendingAfterReturn,    // returned on a closed trip: pending again
    PendingReturnedOnRoad, // returned on a trip still on the road: pending again
    OnRoad,                // on a printed trip still on the road
    OnOpenTrip,            // on a trip being prepared
    Overweight,            // on the open trip that carries more than its vehicle's maximum
    PickedUp,              // collected by the customer at the warehouse
    AwaitingPickup,        // waiting for the customer to collect it
};

struct Customer {
    std::string id;
    std::string name;
    std::string address;
    int city = 0;
    // The scale unit the customer was created in; trips and loads group by it so each unit gets
    // its own trips.
    int unit = 0;
};

// An invoice planned in memory. serie and numero stay empty until writeInvoice runs, so trips()
// and loads() must come after invoices().
struct Invoice {
    std::size_t customer = 0;
    Fate fate = Fate::Pending;
    int issueDay = 0;
    int issueMinutes = 0;
    int seriesSlot = 0; // 0 or 1: which of the centre's two series
    // For PickedUp it holds the collection day instead of a trip day.
    int tripDay = 0;    // the day of its trip, for the fates that have one
    bool routed = true; // keeps the customer's route (pending invoices may have none yet)
    // Its index in m_invoices, which userFor turns into the recorded user.
    std::size_t order = 0;
    std::string serie;
    std::int64_t numero = 0;
};

enum class TripState { Closed, OnRoad, Open };

struct TripLine {
    std::size_t invoice;
    // writeTrip gives 'E' lines receiver and delivery data, 'R' lines a reason and return data,
    // and 'P' lines neither.
    char state; // 'P', 'E' or 'R'
};

struct Trip {
    TripState state = TripState::Closed;
    int day = 0;
    int route = 0;
    int centre = 0;
    std::vector<TripLine> lines;
    int vehicle = 0; // 0: the centre's turn
};

// The only user of Random and Days. Members are filled step by step by run(), which must be called
// once on a Generator built for one connection.
class Generator {
public:
    Generator(Connection& connection, int scale) : m_db(connection), m_scale(scale), m_random(20240614) {}

    // The order matters. invoices needs customers and the series numbers from catalogues, and
    // trips and loads need the invoice numbers given out by invoices.
    void run() {
        catalogues();
        customers();
        invoices();
        trips();
        loads();
    }

private:
    // Indices divisible by 3 are recorded as "operador" and all others as "demo"; index 0 gives
    // "operador".
    static std::string userFor(std::size_t n) { return n % 3 == 0 ? "operador" : "demo"; }

    std::string personName() {
        std::string name = m_random.pick(kFirstNames);
        name += std::string(" ") + m_random.pick(kSurnames);
        name += std::string(" ") + m_random.pick(kSurnames);
        return name;
    }

    // "4-27" of an address: each number drawn in turn.
    std::string numbers(int firstHigh, int secondHigh) {
        const int first = m_random.between(1, firstHigh);
        const int second = m_random.between(1, secondHigh);
        return std::to_string(first) + "-" + std::to_string(second);
    }

    // Customer index to city, then through the city's route to the centre; these three lookups
    // decide every grouping below.
    const CityRow& cityOf(std::size_t customer) const { return kCities[m_customers[customer].city]; }
    int routeOf(std::size_t customer) const { return cityOf(customer).route; }
    int centreOf(std::size_t customer) const { return centreOfRoute(routeOf(customer)); }

    // Catalogue rows are inserted in table order, so their autoincrement ids match the 1-based
    // positions that the rest of the generator writes.
    void catalogues() {
        // Catalogue rows are dated 400 days back at 09:00; the later modification stamps fall
        // after this.
        const std::string created = m_days.at(-400, 9 * 60);
        int n = 0;
        for (const CentreRow& centre : kCentres) {
            m_db.run("INSERT INTO CentrosDespacho (CentroDespacho, Estado, IdUsuarioCrea, FechaCrea) "
                     "VALUES (?, 'A', 'demo', ?)",
                     {centre.name, created});
        }
        for (const SeriesRow& series : kSeries) {
            m_db.run("INSERT INTO Series (Serie, Descripcion, Emitida) VALUES (?, ?, ?)",
                     {series.code, series.description, series.issuedAt});
            // Series with centre 0 get a Series row but no centre assignment, and writeInvoice
            // never picks them.
            if (series.centre != 0) {
                m_db.run("INSERT INTO CentrosDespachoSeries (Serie, IdCD, IdUsuarioCrea, FechaCrea) "
                         "VALUES (?, ?, 'demo', ?)",
                         {series.code, std::int64_t{series.centre}, created});
            }
            m_nextNumber[series.code] = series.firstNumber;
        }
        for (const RouteRow& route : kRoutes) {
            // Routes are created on consecutive days from -300, and userFor alternates the
            // creating user.
            m_db.run("INSERT INTO Rutas (Ruta, Detalle, IdUsuarioCrea, FechaCrea) VALUES (?, ?, ?, ?)",
                     {route.name, route.detail, userFor(static_cast<std::size_t>(n)),
                      m_days.at(-300 + n, 10 * 60)});
            ++n;
        }
        // Marks the first route of each centre as modified 30 days ago.
        m_db.run("UPDATE Rutas SET IdUsuarioModifica = 'demo', FechaModifica = ? WHERE IdRuta IN (1, 5, 9)",
                 {m_days.at(-30, 15 * 60)});
        int driverIndex = 0;
        for (const DriverRow& driver : kDrivers) {
            char born[64];
            // The birth month cycles 1..12 and the day stays within 1..28, so every driver index
            // yields a valid date.
            std::snprintf(born, sizeof born, "%04d-%02d-%02d", driver.birthYear, driverIndex % 12 + 1,
                          driverIndex * 7 % 28 + 1);
            ++driverIndex;
            m_db.run(
                "INSERT INTO Pilotos (Nombre, Direccion, Telefonos, Identificacion, Nacimiento, Licencia, "
                "Vencimiento, Estado, Cxc_Transaccion, IdUsuarioCrea, FechaCrea) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'demo', ?)",
                {driver.name, driver.address, driver.phones, driver.identity, std::string(born),
                 driver.license, m_days.date(driver.licenseDays), driver.active ? "A" : "I",
                 driver.receipts == nullptr ? Value{} : Value{driver.receipts}, created});
        }
        m_db.run(
            "UPDATE Pilotos SET IdUsuarioModifica = 'operador', FechaModifica = ? WHERE IdPiloto IN (2, 10)",
            {m_days.at(-12, 11 * 60)});
        for (const VehicleRow& vehicle : kVehicles) {
            m_db.run(
                "INSERT INTO Vehiculos (Marca, Modelo, Chasis, Motor, Capacidad, Peso, Placa, Propietario, "
                "Estado, IdUsuarioCrea, FechaCrea) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'demo', ?)",
                {vehicle.make, std::int64_t{vehicle.year}, vehicle.chassis, vehicle.engine, vehicle.capacity,
                 vehicle.weight, vehicle.plate, vehicle.owner, vehicle.active ? "A" : "I", created});
        }
        for (const ReasonRow& reason : kReasons) {
            m_db.run("INSERT INTO MotivosRetorno (MotivoRetorno, Estado, IdUsuarioCrea, FechaCrea) "
                     "VALUES (?, ?, 'demo', ?)",
                     {reason.text, reason.active ? "A" : "I", created});
        }
        std::int64_t order = 0;
        std::int64_t question = 0;
        for (const ChecklistRow& row : kChecklist) {
            // Orden counts title and question rows alike, while the question number only advances
            // on questions.
            ++order;
            if (row.title != nullptr) {
                m_db.run("INSERT INTO VerificacionPreguntas (Orden, Editable, Titulo, Numero, Pregunta) "
                         "VALUES (?, 'N', ?, NULL, NULL)",
                         {order, row.title});
            } else {
                m_db.run("INSERT INTO VerificacionPreguntas (Orden, Editable, Titulo, Numero, Pregunta) "
                         "VALUES (?, 'S', NULL, ?, ?)",
                         {order, ++question, row.question});
            }
        }
        for (const WarehouseRow& warehouse : kWarehouses) {
            m_db.run("INSERT INTO Bodegas (IdBodega, Bodega) VALUES (?, ?)", {warehouse.id, warehouse.name});
        }
        for (const ProductRow& product : kProducts) {
            m_db.run("INSERT OR IGNORE INTO Articulos (IdArticulo, Articulo) VALUES (?, ?)",
                     {product.article, product.name});
            m_db.run(
                "INSERT INTO Presentaciones (IdPresentacion, IdArticulo, Presentacion, PesoNeto, Factor) "
                "VALUES (?, ?, ?, ?, ?)",
                {product.presentation, product.article, product.presentationName, product.kilograms,
                 product.factor});
        }
        for (const char* name : kSalespeople) {
            m_db.run("INSERT INTO Vendedores (Nombre) VALUES (?)", {name});
        }
    }

    void customers() {
        // Scale 0 writes no customers, so invoices, showcase and loads find nothing, and trips()
        // writes only the overweight and empty trips, both with no lines.
        for (int unit = 0; unit < m_scale; ++unit) {
            for (int i = 0; i < kCustomersPerUnit; ++i) {
                Customer customer;
                // Customer ids are unique across units: unit 2, i 5 gives number 306 and id
                // C00306.
                const int number = unit * kCustomersPerUnit + i + 1;
                char id[64];
                std::snprintf(id, sizeof id, "C%05d", number);
                customer.id = id;
                customer.unit = unit;
                customer.city = m_random.between(0, kCityCount - 1);
                const CityRow& city = kCities[customer.city];
                customer.name = m_random.pick(kShopKinds);
                customer.name += std::string(" ") + m_random.pick(kShopNames);
                const int zone = m_random.between(1, 21);
                if (m_random.chance(50)) {
                    const int avenue = m_random.between(1, 14);
                    customer.address = std::to_string(avenue) + "a. AVENIDA " + numbers(40, 90) + ", ZONA " +
                                       std::to_string(zone) + ", " + city.name;
                } else {
                    const int street = m_random.between(1, 12);
                    customer.address = std::to_string(street) + "a. CALLE " + numbers(30, 75) + ", ZONA " +
                                       std::to_string(zone % 6 + 1) + ", " + city.name;
                }
                char phone[64];
                // The city prefix, two digits and four zero-padded digits: prefix "22" with 45 and
                // 712 gives "2245-0712".
                std::snprintf(phone, sizeof phone, "%s%02d-%04d", city.phonePrefix, m_random.between(10, 99),
                              m_random.between(0, 9999));
                char nit[64];
                std::snprintf(nit, sizeof nit, "%07d-%d", m_random.between(1000000, 9999999),
                              m_random.between(0, 9));
                // Opening hour 07..09; closing five to nine hours later. Both are stored as times
                // on a fixed 1900-01-01 date.
                const int opens = m_random.between(7, 9) * 60;
                char open[64];
                char close[64];
                std::snprintf(open, sizeof open, "1900-01-01 %02d:00:00.000", opens / 60);
                std::snprintf(close, sizeof close, "1900-01-01 %02d:00:00.000",
                              opens / 60 + m_random.between(5, 9));
                // Offsets the city's coordinates by up to ±0.02 degrees in steps of 0.0001.
                const double lat = city.lat + (m_random.between(0, 400) - 200) / 10000.0;
                const double lon = city.lon + (m_random.between(0, 400) - 200) / 10000.0;
                std::string mail;
                std::string plain = customer.name;
                // The replace length of 2 matches the UTF-8 encoding of the "Ñ" literal, so the
                // letter becomes a single N.
                for (auto at = plain.find("Ñ"); at != std::string::npos; at = plain.find("Ñ")) {
                    plain.replace(at, 2, "N");
                }
                // Only A-Z survive, lowercased; spaces and other characters are dropped, and the
                // customer number appended next keeps addresses distinct.
                for (const char c : plain) {
                    if (c >= 'A' && c <= 'Z') {
                        mail.push_back(static_cast<char>(c - 'A' + 'a'));
                    }
                }
                mail.insert(0, "compras.");
                mail.append(std::to_string(number)).append("@gmail.com");
                // A braced list evaluates its elements left to right, so the draws inside it
                // always happen in the same order. About 10% of customers get "C/F" as NIT,
                // TiempoEntrega is 5, 10, 15 or 20, and Prioridad is 1..3.
                m_db.run("INSERT INTO Clientes (IdCliente, TNombre, TNit, Direccion, Ciudad, Departamento, "
                         "Telefono, "
                         "Mail, Lat, Lon, Horario1, Horario2, TiempoEntrega, Prioridad, IdRuta) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, round(?, 6), round(?, 6), ?, ?, ?, ?, ?)",
                         {customer.id, customer.name,
                          m_random.chance(10) ? std::string("C/F") : std::string(nit), customer.address,
                          city.name, city.department, phone, mail, lat, lon, open, close,
                          std::int64_t{m_random.between(1, 4)} * 5, std::int64_t{m_random.between(1, 3)},
                          std::int64_t{city.route}});
                m_customers.push_back(std::move(customer));
            }
        }
    }

    // How many invoices the customer has pending: the first six customers have one to six, so
    // every colour of the assignment window's legend shows; the rest are drawn.
    int pendingCount(int indexInUnit) {
        if (indexInUnit < 6) {
            return indexInUnit + 1;
        }
        const int draw = m_random.between(1, 100);
        // Cumulative limits: draws 1..25 give 0, 26..50 give 1, and 96..100 give 6. A draw of 70
        // passes 25, 50 and 68 and stops at 80, giving 3.
        static constexpr int kLimits[] = {25, 50, 68, 80, 90, 95, 100};
        int count = 0;
        while (draw > kLimits[count]) {
            ++count;
        }
        return count;
    }

    // The issue time is drawn between 08:00 and 17:30, the series slot is 0 three times in four,
    // and order records the invoice's index.
    void add(std::size_t customer, Fate fate, int issueDay, int tripDay = 0, bool routed = true) {
        Invoice invoice;
        invoice.customer = customer;
        invoice.fate = fate;
        invoice.issueDay = issueDay;
        invoice.issueMinutes = m_random.between(8 * 60, 17 * 60 + 30);
        invoice.seriesSlot = m_random.chance(75) ? 0 : 1;
        invoice.tripDay = tripDay;
        invoice.routed = routed;
        invoice.order = m_invoices.size();
        m_invoices.push_back(invoice);
    }

    void invoices() {
        for (std::size_t c = 0; c < m_customers.size(); ++c) {
            const int indexInUnit = static_cast<int>(c) % kCustomersPerUnit;
            // Only unit 0 customers get the fixed showcase cases below.
            const bool first = m_customers[c].unit == 0;
            const int route = routeOf(c);
            // Delivered in the past weeks, a few of them after a first return.
            const int history = m_random.between(4, 10);
            for (int h = 0; h < history; ++h) {
                // History invoices are issued 3 to 150 days ago.
                const int issued = -m_random.between(3, kHistoryDays);
                // The trip is the route's next dispatch after the issue day, capped at yesterday.
                // An invoice issued 3 days ago whose next dispatch would be tomorrow therefore
                // gets day -1.
                int day = std::min(nextDispatch(route, issued), -1);
                // A return is only possible when the route's following dispatch is still in the
                // past, because trips() puts the redelivery on that day as a closed trip.
                if (m_random.chance(4) && nextDispatch(route, day) <= -1) {
                    add(c, Fate::ReturnedAndDelivered, issued, day);
                } else {
                    add(c, Fate::Delivered, issued, day);
                }
            }
            const int pending = pendingCount(indexInUnit);
            for (int p = 0; p < pending; ++p) {
                int issued = -m_random.between(0, 6);
                // The showcase customers of unit 0 have their first pending invoice issued today.
                if (first && indexInUnit < 6 && p == 0) {
                    issued = 0;
                }
                // The second pending invoice of customers 2 and 4 of unit 0 was returned on
                // yesterday's trip, which is still on the road.
                if (first && (indexInUnit == 2 || indexInUnit == 4) && p == 1) {
                    add(c, Fate::PendingReturnedOnRoad, -2, -1);
                } else if (issued <= -4 && m_random.chance(15)) {
                    add(c, Fate::PendingAfterReturn, issued, std::min(nextDispatch(route, issued), -1));
                } else {
                    // About 8% of plain pending invoices are written with no route (IdRuta NULL).
                    add(c, Fate::Pending, issued, 0, !m_random.chance(8));
                }
            }
            if (m_random.chance(8)) {
                const int day = -m_random.between(0, 1);
                // The trip is today or yesterday, and the invoice was issued 0 to 3 days before
                // its trip.
                add(c, Fate::OnRoad, day - m_random.between(0, 3), day);
            }
            if (m_random.chance(6)) {
                add(c, Fate::OnOpenTrip, -m_random.between(0, 2), 0);
            }
            if (m_random.chance(30)) {
                const int issued = -m_random.between(0, kHistoryDays);
                // Collected on the issue day or the next, but never after today.
                add(c, Fate::PickedUp, issued, std::min(issued + m_random.between(0, 1), 0));
            }
            if (m_random.chance(10)) {
                add(c, Fate::AwaitingPickup, -m_random.between(0, 7));
            }
        }
        // Runs before numbering, so the showcase invoices also get numbers in issue order.
        guaranteeShowcase();
        // Numbers run with the issue date, as a point of sale gives them.
        std::vector<std::size_t> byDate(m_invoices.size());
        for (std::size_t i = 0; i < byDate.size(); ++i) {
            byDate[i] = i;
        }
        // stable_sort keeps invoices issued at the same minute in creation order, which keeps the
        // numbering repeatable.
        std::stable_sort(byDate.begin(), byDate.end(), [this](std::size_t a, std::size_t b) {
            return std::tie(m_invoices[a].issueDay, m_invoices[a].issueMinutes) <
                   std::tie(m_invoices[b].issueDay, m_invoices[b].issueMinutes);
        });
        // Numbers are given in this order, so within a series a higher number never has an earlier
        // issue time.
        for (const std::size_t i : byDate) {
            writeInvoice(m_invoices[i]);
        }
    }

    // At unit 0 every centre has a trip out on the road since yesterday and one since today,
    // today has pickups collected and waiting, and the central centre has an open trip and the
    // overweight one.
    void guaranteeShowcase() {
        // Each centre uses its first unit 0 customer from index 6 on, skipping the six with fixed
        // pending counts. A centre with no such customer gets no showcase.
        for (int centre = 1; centre <= kCentreCount; ++centre) {
            std::size_t found = m_customers.size();
            for (std::size_t c = 6; c < static_cast<std::size_t>(kCustomersPerUnit) && c < m_customers.size();
                 ++c) {
                if (centreOf(c) == centre) {
                    found = c;
                    break;
                }
            }
            if (found == m_customers.size()) {
                continue;
            }
            // Two invoices go on yesterday's trip on the road and two on today's, so both road
            // trips of the centre exist.
            add(found, Fate::OnRoad, -3, -1);
            add(found, Fate::OnRoad, -1, -1);
            add(found, Fate::OnRoad, -1, 0);
            add(found, Fate::OnRoad, 0, 0);
            if (centre == 1) {
                add(found, Fate::OnOpenTrip, -1, 0);
                add(found, Fate::OnOpenTrip, 0, 0);
                // Three overweight invoices of ten rice quintals each weigh 3 × 453.6 = 1360.8 kg,
                // more than the 1000 kg pick-up assigned to their trip.
                for (int i = 0; i < 3; ++i) {
                    add(found, Fate::Overweight, 0, 0);
                }
            }
            // One collection from yesterday, one from today, and one invoice still waiting for
            // pickup.
            add(found, Fate::PickedUp, -1, 0);
            add(found, Fate::PickedUp, 0, 0);
            add(found, Fate::AwaitingPickup, 0);
        }
    }

    void writeInvoice(Invoice& invoice) {
        const std::size_t c = invoice.customer;
        const Customer& customer = m_customers[c];
        const int centre = centreOf(c);
        const SeriesRow* series = nullptr;
        int slot = 0;
        // slot counts only the rows of the customer's centre, in table order: centre 2 with slot 1
        // takes FH. Every centre has two series, so a series is always found.
        for (const SeriesRow& row : kSeries) {
            if (row.centre == centre && slot++ == invoice.seriesSlot) {
                series = &row;
            }
        }
        invoice.serie = series->code;
        // Post-increment: the invoice takes the current number and the next one in the series gets
        // one more.
        invoice.numero = m_nextNumber[invoice.serie]++;
        const bool pickup = invoice.fate == Fate::PickedUp || invoice.fate == Fate::AwaitingPickup;
        Value recibe;
        Value notes;
        Value when;
        Value user;
        if (invoice.fate == Fate::PickedUp) {
            recibe = personName();
            notes = std::string(m_random.pick(kPickupNotes));
            // Collected on the issue day: 20 to 120 minutes after issue, capped at 18:00. On a
            // later day: sometime in the morning. Days::at still scales today's times.
            const int minutes = invoice.tripDay == invoice.issueDay
                                    ? std::min(invoice.issueMinutes + m_random.between(20, 120), 18 * 60)
                                    : m_random.between(8 * 60, 12 * 60);
            when = m_days.at(invoice.tripDay, minutes);
            user = userFor(invoice.order);
        }
        std::string address = customer.address;
        // About 10% of delivered invoices go to a warehouse address in the customer's city instead
        // of the customer's address.
        if (!pickup && m_random.chance(10)) {
            const int street = m_random.between(1, 20);
            address =
                "BODEGA: " + std::to_string(street) + "a. CALLE " + numbers(30, 60) + ", " + cityOf(c).name;
        }
        // The promised delivery date is 1 to 3 days after issue, at midnight. Pickups have
        // RequiereRuta 0. Pickups and unrouted invoices have a NULL IdRuta.
        m_db.run("INSERT INTO Facturas (Serie, Numero, IdCliente, Fecha, FechaEntrega, IdVendedor, TipoPago, "
                 "DireccionEntrega, Instrucciones, RequiereRuta, IdRuta, Recibe, NotasEntrega, FechaRecibe, "
                 "UsuarioEntrega) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 {invoice.serie, invoice.numero, customer.id,
                  m_days.at(invoice.issueDay, invoice.issueMinutes),
                  m_days.date(invoice.issueDay + m_random.between(1, 3)) + " 00:00:00.000",
                  std::int64_t{m_random.between(1, static_cast<int>(std::size(kSalespeople)))},
                  std::string(m_random.pick(kPayments)), address, std::string(m_random.pick(kInstructions)),
                  std::int64_t{pickup ? 0 : 1},
                  pickup || !invoice.routed ? Value{} : Value{std::int64_t{routeOf(c)}}, recibe, notes, when,
                  user});
        // Overweight invoices have exactly one line; all others have one to five.
        const int lines = invoice.fate == Fate::Overweight ? 1 : m_random.between(1, 5);
        const char* warehouse = centre == 1 ? "B01" : centre == 2 ? "B03" : "B04";
        for (int line = 1; line <= lines; ++line) {
            const int product =
                invoice.fate == Fate::Overweight ? kQuintalRice : m_random.between(0, kProductCount - 1);
            const ProductRow& row = kProducts[product];
            // Presentations over 40 kg take 1 to 8 units, lighter ones 2 to 30.
            const bool quintal = row.kilograms > 40;
            const double quantity = invoice.fate == Fate::Overweight ? 10
                                    : quintal                        ? m_random.between(1, 8)
                                                                     : m_random.between(2, 30);
            m_db.run("INSERT INTO FacturasDetalle (Serie, Numero, Linea, IdPresentacion, Cantidad, IdBodega) "
                     "VALUES (?, ?, ?, ?, ?, ?)",
                     {invoice.serie, invoice.numero, std::int64_t{line}, row.presentation, quantity,
                      row.chilled && centre == 1 ? "B02" : warehouse});
        }
    }

    void trips() {
        // Trips of the past follow a route on its dispatch day; those on the road and those being
        // prepared gather the invoices of a centre. Every unit of scale has trips of its own, cut
        // into trips of kTripSize at most.
        std::map<std::tuple<int, int, int, int>, Trip> groups; // (day, state, unit, route or centre)
        // A trip group's route is that of its first line's customer, even when open or on-road
        // groups mix routes of the same centre.
        const auto line = [&](TripState state, int day, std::size_t invoice, char lineState) {
            const std::size_t c = m_invoices[invoice].customer;
            const int key = state == TripState::Closed ? routeOf(c) : centreOf(c);
            Trip& trip = groups[{day, static_cast<int>(state), m_customers[c].unit, key}];
            trip.state = state;
            trip.day = day;
            trip.centre = centreOf(c);
            if (trip.lines.empty()) {
                trip.route = routeOf(c);
            }
            trip.lines.push_back({invoice, lineState});
        };
        for (std::size_t i = 0; i < m_invoices.size(); ++i) {
            const Invoice& invoice = m_invoices[i];
            switch (invoice.fate) {
            case Fate::Delivered:
                line(TripState::Closed, invoice.tripDay, i, 'E');
                break;
            case Fate::ReturnedAndDelivered:
                line(TripState::Closed, invoice.tripDay, i, 'R');
                // A returned-then-delivered invoice has two lines: 'R' on its first trip and 'E'
                // on the route's next dispatch, which invoices() already ensured is in the past.
                line(TripState::Closed, nextDispatch(routeOf(invoice.customer), invoice.tripDay), i, 'E');
                break;
            case Fate::PendingAfterReturn:
                line(TripState::Closed, invoice.tripDay, i, 'R');
                break;
            case Fate::PendingReturnedOnRoad:
                line(TripState::OnRoad, invoice.tripDay, i, 'R');
                break;
            case Fate::OnRoad:
                // Yesterday's trips are mostly settled already; today's have a few deliveries.
                line(TripState::OnRoad, invoice.tripDay, i,
                     m_random.chance(invoice.tripDay < 0 ? 60 : 30) ? 'E' : 'P');
                break;
            case Fate::OnOpenTrip:
                line(TripState::Open, 0, i, 'P');
                break;
            // Pending, pickup and overweight invoices have no grouped trip; overweight ones are
            // collected separately below.
            default:
                break;
            }
        }
        std::vector<Trip> all;
        for (auto& entry : groups) {
            Trip& group = entry.second;
            // Each piece copies the group's state, day, route and centre, and takes at most
            // kTripSize of its lines.
            for (std::size_t from = 0; from < group.lines.size(); from += kTripSize) {
                Trip trip = group;
                trip.lines.assign(group.lines.begin() + static_cast<std::ptrdiff_t>(from),
                                  group.lines.begin() + static_cast<std::ptrdiff_t>(
                                                            std::min(from + kTripSize, group.lines.size())));
                all.push_back(std::move(trip));
            }
        }
        // The overweight trip and an empty one close the list (unit 0 only).
        Trip overweight;
        overweight.state = TripState::Open;
        overweight.centre = 1;
        overweight.route = 1;
        overweight.vehicle = kSmallVehicle;
        Trip empty;
        empty.state = TripState::Open;
        empty.centre = 2;
        empty.route = 5;
        for (std::size_t i = 0; i < m_invoices.size(); ++i) {
            if (m_invoices[i].fate == Fate::Overweight) {
                overweight.lines.push_back({i, 'P'});
            }
        }
        all.push_back(std::move(overweight));
        all.push_back(std::move(empty));

        // Per-centre turn counters: consecutive trips of a centre rotate drivers and vehicles
        // independently of the other centres.
        std::array<std::size_t, kCentreCount> historyTurn{};
        std::array<std::size_t, kCentreCount> roadTurn{};
        std::array<std::size_t, kCentreCount> vehicleTurn{};
        bool openChecked = false;
        for (std::size_t t = 0; t < all.size(); ++t) {
            const Trip& trip = all[t];
            const std::size_t centre = static_cast<std::size_t>(trip.centre - 1);
            int driver = 0;
            if (trip.state == TripState::Closed) {
                const auto& list = kHistoryDrivers[centre];
                driver = list[historyTurn[centre]++ % list.size()];
            } else {
                const auto& list = kRoadDrivers[centre];
                driver = list[roadTurn[centre]++ % list.size()];
            }
            const auto& vehicles = kCentreVehicles[centre];
            // Only the overweight trip sets its own vehicle; every other trip takes its centre's
            // next vehicle in turn.
            const int vehicle =
                trip.vehicle != 0 ? trip.vehicle : vehicles[vehicleTurn[centre]++ % vehicles.size()];
            const std::int64_t number = writeTrip(trip, driver, vehicle, t);
            // Half the trips on the road went through the vehicle checklist, and so did the first
            // open trip of the central centre (verified, waiting to be printed).
            const bool checked = (trip.state == TripState::OnRoad && t % 2 == 0) ||
                                 (trip.state == TripState::Open && trip.centre == 1 && !openChecked);
            if (trip.state == TripState::Open && trip.centre == 1) {
                openChecked = true;
            }
            if (checked) {
                // Open trips have day 0, so their checklist is stamped today.
                writeChecklist(number, trip.day);
            }
        }
    }

    // Writes one trip and its lines and returns the trip number; a trip that is not open is
    // printed, and only a closed one has its reception closed.
    std::int64_t writeTrip(const Trip& trip, int driver, int vehicle, std::size_t index) {
        const int created = 6 * 60 + m_random.between(0, 40);
        const std::string routeName = kRoutes[trip.route - 1].name;
        const std::string description = "ENTREGAS " + routeName + " " + m_days.dayMonth(trip.day);
        const std::string user = userFor(index);
        const bool printed = trip.state != TripState::Open;
        const bool closed = trip.state == TripState::Closed;
        // SQLite numbers a bare ? one above the largest number so far, so after ?1 the plain
        // markers are 2..14 and match the 14 values. The final ?1 reuses the creation time as
        // FechaCrea.
        m_db.run(
            "INSERT INTO Despachos (Fecha, IdPiloto, IdVehiculo, IdRuta, IdCD, Descripcion, Notas, Impreso, "
            "FechaImpreso, IdUsuarioImprime, RecepcionCerrada, FechaRecepcion, IdUsuarioRecepcion, "
            "IdUsuarioCrea, FechaCrea) VALUES (?1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?1)",
            {m_days.at(trip.day, created), std::int64_t{driver}, std::int64_t{vehicle},
             std::int64_t{trip.route}, std::int64_t{trip.centre}, description,
             std::string(m_random.pick(kTripNotes)), std::int64_t{printed ? 1 : 0},
             printed ? Value{m_days.at(trip.day, created + 45)} : Value{}, printed ? Value{user} : Value{},
             std::int64_t{closed ? 1 : 0},
             closed ? Value{m_days.at(trip.day, 18 * 60 + m_random.between(0, 90))} : Value{},
             closed ? Value{std::string("operador")} : Value{}, user});
        // Read straight after the trip insert, before the detail inserts change the last inserted
        // row.
        const std::int64_t number = m_db.lastInsertId();
        int minutes = 9 * 60;
        for (const TripLine& entry : trip.lines) {
            const Invoice& invoice = m_invoices[entry.invoice];
            // Lines are spaced 10 to 35 minutes apart from 09:00, so a full trip of 15 ends by
            // 17:45 at the latest.
            minutes += m_random.between(10, 35);
            Value receiver;
            Value notes;
            Value delivered;
            Value deliveredBy;
            Value reason;
            Value remarks;
            Value returned;
            Value returnedBy;
            if (entry.state == 'E') {
                receiver = personName();
                notes = std::string(m_random.pick(kDeliveryNotes));
                delivered = m_days.at(trip.day, minutes);
                deliveredBy = std::string("operador");
            } else if (entry.state == 'R') {
                // Only active reason ids are drawn, which relies on the inactive reason being last
                // in kReasons.
                reason = std::int64_t{m_random.between(1, kActiveReasons)};
                remarks = std::string(m_random.pick(kReturnRemarks));
                returned = m_days.at(trip.day, 17 * 60 + 30);
                returnedBy = std::string("operador");
            }
            m_db.run(
                "INSERT INTO DespachosDetalle (Numero, Serie, NumeroF, Estado, Recibe, Notas, FechaEntrega, "
                "IdUsuarioEntrega, IdMotivoRetorno, Observaciones, FechaRetorno, IdUsuarioRetorno, "
                "IdUsuarioCrea, FechaCrea) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {number, invoice.serie, invoice.numero, std::string(1, entry.state), receiver, notes,
                 delivered, deliveredBy, reason, remarks, returned, returnedBy, user,
                 m_days.at(trip.day, created + 10)});
        }
        return number;
    }

    void writeChecklist(std::int64_t trip, int day) {
        // Inserts one answer per editable question. Questions whose Id is divisible by 7 are
        // marked 'R' with a follow-up remark; the rest are 'B' with no remark.
        m_db.run("INSERT INTO DespachosVerificacion (Numero, Id, Valor, Explicacion, FechaCrea) "
                 "SELECT ?1, Id, CASE WHEN Id % 7 = 0 THEN 'R' ELSE 'B' END, "
                 "CASE WHEN Id % 7 = 0 THEN 'REVISAR EN EL PROXIMO SERVICIO' ELSE '' END, ?2 "
                 "FROM VerificacionPreguntas WHERE Editable = 'S'",
                 {trip, m_days.at(day, 6 * 60 + 50)});
    }

    // Per unit: a load already sent to the planner, one being filled and, at unit 0, an empty one.
    void loads() {
        for (int unit = 0; unit < m_scale; ++unit) {
            // The centre rotates with the unit: unit 0 uses centre 1, unit 3 centre 1 again.
            const int centre = unit % kCentreCount + 1;
            std::vector<std::size_t> pending;
            for (std::size_t i = 0; i < m_invoices.size(); ++i) {
                const Invoice& invoice = m_invoices[i];
                if (invoice.fate == Fate::Pending && m_customers[invoice.customer].unit == unit &&
                    centreOf(invoice.customer) == centre) {
                    pending.push_back(i);
                }
            }
            const std::string name = kCentres[centre - 1].shortName;
            // The first load is yesterday's, sent with a planner id that differs per unit and
            // holds pending invoices 0..7. The second is today's, unsent, with invoices 8..12.
            // Both draw from the same list.
            writeLoad(centre, "PLAN DE ENTREGAS " + name + " " + m_days.dayMonth(-1), -1, pending, 0, 8,
                      7730001 + unit);
            writeLoad(centre, "ENTREGAS BEETRACK " + name + " " + m_days.dayMonth(0), 0, pending, 8, 13, 0);
            if (unit == 0) {
                // from equals to, so this load has no lines.
                writeLoad(1, "CARGA DE PRUEBA BEETRACK", 0, pending, 0, 0, 0);
            }
        }
    }

    void writeLoad(int centre, const std::string& description, int day,
                   const std::vector<std::size_t>& pending, std::size_t from, std::size_t to,
                   std::int64_t plannerId) {
        const std::string created = m_days.at(day, 10 * 60);
        // A planner id of 0 means the load was not sent: IdBee, FechaEnvio and the sending user
        // are NULL. ?1 is reused for FechaCrea.
        m_db.run("INSERT INTO CargasBee (Fecha, IdCD, Descripcion, IdBee, FechaEnvio, IdUsuarioEnvia, "
                 "IdUsuarioCrea, "
                 "FechaCrea) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 'demo', ?1)",
                 {created, std::int64_t{centre}, description, plannerId == 0 ? Value{} : Value{plannerId},
                  plannerId == 0 ? Value{} : Value{m_days.at(day, 16 * 60)},
                  plannerId == 0 ? Value{} : Value{std::string("demo")}});
        const std::int64_t load = m_db.lastInsertId();
        // Stops at the end of the pending list, so a centre with few pending invoices gets a
        // shorter load or an empty one.
        for (std::size_t i = from; i < to && i < pending.size(); ++i) {
            const Invoice& invoice = m_invoices[pending[i]];
            m_db.run("INSERT INTO CargasBeeDetalle (IdCarga, Serie, Numero, IdUsuarioCrea, FechaCrea) "
                     "VALUES (?, ?, ?, 'demo', ?)",
                     {load, invoice.serie, invoice.numero, created});
        }
    }

    Connection& m_db;
    int m_scale;
    Random m_random;
    Days m_days;
    std::vector<Customer> m_customers;
    std::vector<Invoice> m_invoices;
    // Next number per series code, set by catalogues and consumed by writeInvoice.
    std::map<std::string, std::int64_t> m_nextNumber;
};

} // namespace

// Builds a generator for this call only; any scale of 0 or more works, and each unit adds 150
// customers with their invoices, trips and loads.
void DemoBusiness::seed(Connection& connection, int scale) {
    Generator(connection, scale).run();
}

} // namespace suitedb
