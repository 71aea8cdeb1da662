// The catalogues: each one's create, change and refusals, with the audit users and the status
// columns its windows read; and the lookups that offer only what can be used.

#include "ProcFixture.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using Texts = std::vector<std::string>;

// Linear search by equality; lists here are small procedure answers.
bool contains(const Texts& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

class Catalogs : public ProcFixture {
protected:
    // "ERROR|text" of a catalogue save that answers with a number.
    std::string coded(const std::string& text) {
        // oneRow takes the single answer row; columns 0 and 1 hold the code and the text, so a
        // success reads "0|".
        const auto row = oneRow(text);
        return textOf(row[0]) + "|" + textOf(row[1]);
    }
    // For catalogues that answer only a text column; an empty string means the save or check
    // passed.
    std::string textStatus(const std::string& text) { return textOf(oneRow(text)[0]); }

    // The defaults describe a valid new driver; the name carries an Ñ so the accent-insensitive
    // search in DriversCreatedChangedAndRefused has something to match.
    static std::string driverText(const std::string& option, const std::string& identity,
                                  const std::string& birth = "05-Dec-1980",
                                  const std::string& expiry = "05-Dec-2030",
                                  const std::string& receipts = "RR1") {
        // Option "B" always targets driver 3, and only the identity, dates and receipt series vary
        // between calls.
        return "Exec nuvSetPilotos @OPCION='" + option + "', " + (option == "B" ? "@IDPILOTO=3, " : "") +
               "@NOMBRE='RONALDO ESTUARDO LIMA PEÑA', @DIRECCION='ZONA 5, MIXCO', @TELEFONOS='5544-3322', "
               "@IDENTIFICACION='" +
               identity + "', @NACIMIENTO='" + birth + "', @LICENCIA='A-2999888770101', @VENCIMIENTO='" +
               expiry + "',@IdUsuario='operador',@Cxc_Transaccion='" + receipts + "',@Estado='A'";
    }
    // The weight is passed as text and pasted verbatim, so values like "4100.5" or "-1" reach the
    // procedure unchanged; option "B" always targets vehicle 2.
    static std::string vehicleText(const std::string& option, const std::string& plate,
                                   const std::string& weight) {
        return "Exec nuvSetVehiculos @OPCION='" + option + "', " +
               (option == "B" ? "@IDVEHICULO = 2, " : "") +
               "@MARCA = 'VOLVO FH', @MODELO=2021, @CHASIS = 'YV2RT40A5MB123456', @MOTOR = 'D13K-112233', "
               "@CAPACIDAD = 1250, @PESO =" +
               weight + ", @PLACA = '" + plate +
               "', @PROPIETARIO = 'TRANSPORTES DEL SUR',@IdUsuario='operador',"
               "@Estado='A'";
    }
};

TEST_F(Catalogs, DriversCreatedChangedAndRefused) {
    EXPECT_EQ(coded(driverText("A", "2999 88877 0101")), "0|");
    // The highest driver id is taken as the one just created.
    const std::string id = first("SELECT MAX(IdPiloto) FROM Pilotos");
    // Found by any part of the name, without regard to case or accents.
    const suitedb::Result found = run("Exec nuvGetPilotos @OPCION='A', @CONSULTA='lima pena'");
    EXPECT_EQ(columnOf(found, "IDPILOTO"), Texts{id});
    const auto row = oneRow("Exec nuvGetPilotos @OPCION='B', @IDPILOTO=" + id);
    EXPECT_EQ(textOf(row[1]), "RONALDO ESTUARDO LIMA PEÑA");
    // The text date '05-Dec-1980' reads back as a DateTime at midnight.
    EXPECT_EQ(row[5], suitedb::Value{suitedb::DateTime{"1980-12-05 00:00:00"}});
    EXPECT_EQ(row[7], suitedb::Value{suitedb::DateTime{"2030-12-05 00:00:00"}});
    EXPECT_EQ(textOf(row[9]), "RR1");
    // Column 10 pairs the receipt code with its description, in the same CODIGO-DESCRIPCION form
    // as the ReceiptSeries query.
    EXPECT_EQ(textOf(row[10]), "RR1-Recibos de Cobro en Ruta");
    EXPECT_EQ(textOf(row[11]), "operador");
    // A driver that has just been created has no modifier yet, so column 13 is null.
    EXPECT_EQ(row[13], suitedb::Value{});

    // Changed: without a receipt series, with the modifier recorded.
    EXPECT_EQ(coded(driverText("B", "2789 01234 0115", "01-Mar-1990", "01-Mar-2031", "")), "0|");
    const auto changed = oneRow("Exec nuvGetPilotos @OPCION='B', @IDPILOTO=3");
    EXPECT_EQ(textOf(changed[1]), "RONALDO ESTUARDO LIMA PEÑA");
    // An empty receipt series is stored as null, and its description then reads back as null too.
    EXPECT_EQ(changed[9], suitedb::Value{});
    EXPECT_EQ(changed[10], suitedb::Value{});
    EXPECT_EQ(textOf(changed[13]), "operador");
    EXPECT_TRUE(std::holds_alternative<suitedb::DateTime>(changed[14]));

    // Every refusal below must leave the business state exactly as it finds it, which the
    // comparison at the end checks.
    const std::string state = businessState();
    EXPECT_EQ(
        coded(driverText("A", " 2999 88877 0101 ")),
        "1|La identificación 2999 88877 0101 ya está registrada para el piloto RONALDO ESTUARDO LIMA PEÑA.");
    // The window's empty date mask is refused in the same way as an impossible date like 31-Feb.
    EXPECT_EQ(coded(driverText("A", "1111 22222 0101", "__-__-____")),
              "1|La fecha de nacimiento no es válida.");
    EXPECT_EQ(coded(driverText("A", "1111 22222 0101", "31-Feb-1990")),
              "1|La fecha de nacimiento no es válida.");
    EXPECT_EQ(coded(driverText("A", "1111 22222 0101", "05-Dec-1980", "__-__-____")),
              "1|La fecha de vencimiento de la licencia no es válida.");
    EXPECT_EQ(coded(driverText("A", "1111 22222 0101", "05-Dec-1980", "05-Dec-2030", "FC1")),
              "1|La serie de recibos 'FC1' no existe.");
    // Changing a driver that does not exist is refused before any of the omitted fields matter.
    EXPECT_EQ(coded("Exec nuvSetPilotos @OPCION='B', @IDPILOTO=999, @NOMBRE='NADIE NADIE'"),
              "1|El piloto 999 no existe.");
    EXPECT_EQ(businessState(), state);
}

TEST_F(Catalogs, DriverLookupAndWarnings) {
    const Texts active = columnOf(run("Exec nuvGetPilotos @Opcion='D', @Consulta=''"), "IdPiloto");
    const Texts all = columnOf(run("Exec nuvGetPilotos @OPCION='A', @CONSULTA=''"), "IDPILOTO");
    // Twelve drivers exist, but the lookup offers eleven: driver 10, reported as inactive below,
    // is left out.
    EXPECT_EQ(all.size(), 12u);
    EXPECT_EQ(active.size(), 11u);
    EXPECT_FALSE(contains(active, "10"));
    // The lookup is ordered by name, so BYRON (id 3) comes first.
    EXPECT_EQ(active.front(), "3"); // BYRON, the first by name
    EXPECT_EQ(columnOf(run("Exec nuvGetPilotos @Opcion='D', @Consulta='GOMEZ'"), "Nombre"),
              Texts{"JOSE MANUEL GOMEZ IXCOY"});
    // Reads the single text the driver window shows for a driver id; an empty string means no
    // warning.
    const auto warning = [this](const std::string& id) {
        return textStatus("Exec nuvGetPilotos @Opcion='C', @IdPiloto=" + id);
    };
    EXPECT_EQ(warning("3"), "");
    EXPECT_EQ(warning("10"), "El piloto ERICK GIOVANNI PINEDA CARDONA está inactivo.");
    // The demo licences expire twenty days before and after today, and the date appears in the
    // message in the form day() produces.
    EXPECT_EQ(warning("11"),
              "La licencia del piloto WALTER OBDULIO SANDOVAL LEMUS venció el " + day(-20) + ".");
    EXPECT_EQ(warning("12"), "La licencia del piloto MARIO ANTONIO RECINOS PEÑATE vence el " + day(20) + ".");
    // Driver 1 has a printed trip whose reception is not closed; the warning names the lowest such
    // trip number.
    EXPECT_EQ(warning("1"), "El piloto JUAN CARLOS PEREZ LOPEZ tiene pendiente de liquidar el despacho " +
                                first("SELECT MIN(Numero) FROM Despachos WHERE IdPiloto = 1 AND Impreso = 1 "
                                      "AND RecepcionCerrada = 0") +
                                ".");
    EXPECT_EQ(warning("999"), "El piloto 999 no existe.");
}

TEST_F(Catalogs, VehiclesCreatedChangedAndRefused) {
    EXPECT_EQ(coded(vehicleText("A", "C-321ZZZ", "12000")), "0|");
    const std::string id = first("SELECT MAX(IdVehiculo) FROM Vehiculos");
    const auto row = oneRow("Exec nuvGetVehiculos @OPCION='B', @IDVEHICULO=" + id);
    // Modelo reads back as an integer, while capacity and weight read back as doubles.
    EXPECT_EQ(row[2], suitedb::Value{std::int64_t{2021}});
    EXPECT_EQ(row[5], suitedb::Value{1250.0});
    EXPECT_EQ(row[6], suitedb::Value{12000.0});
    EXPECT_EQ(textOf(row[10]), "operador");
    EXPECT_TRUE(contains(columnOf(run("Exec nuvGetVehiculos @OPCION='A'"), "PLACA"), "C-321ZZZ"));
    // '321z' finds 'C-321ZZZ' regardless of case, and the lookup shows plate, make and model
    // together.
    EXPECT_EQ(columnOf(run("Exec nuvGetVehiculos @Opcion='C', @Consulta='321z'"), "Vehiculo"),
              Texts{"C-321ZZZ - VOLVO FH 2021"});

    EXPECT_EQ(coded(vehicleText("B", "C-712DFG", "4100.5")), "0|");
    EXPECT_EQ(
        first("SELECT Marca || '|' || Peso || '|' || IdUsuarioModifica FROM Vehiculos WHERE IdVehiculo = 2"),
        "VOLVO FH|4100.5|operador");

    const std::string state = businessState();
    // 'c 458bkt' collides with the existing 'C-458BKT' despite the case and the space, and the
    // message echoes the plate as it was typed.
    EXPECT_EQ(coded(vehicleText("A", "c 458bkt", "5000")),
              "1|Ya existe un vehículo con la placa c 458bkt (ISUZU NPR).");
    // A change may not take another vehicle's plate, here the one created at the start of this
    // test.
    EXPECT_EQ(coded(vehicleText("B", "C-321ZZZ", "5000")),
              "1|Ya existe un vehículo con la placa C-321ZZZ (VOLVO FH).");
    EXPECT_EQ(coded(vehicleText("A", "C-100AAA", "-1")),
              "1|La capacidad y el peso del vehículo no pueden ser negativos.");
    // A plate made only of spaces counts as missing.
    EXPECT_EQ(coded(vehicleText("A", "   ", "10")), "1|La placa del vehículo es obligatoria.");
    EXPECT_EQ(businessState(), state);

    // The lookup offers the active vehicles only.
    const Texts offered = columnOf(run("Exec nuvGetVehiculos @Opcion='C', @Consulta=''"), "IdVehiculo");
    // Vehicle 9 is not offered while vehicle 1 is.
    EXPECT_FALSE(contains(offered, "9"));
    EXPECT_TRUE(contains(offered, "1"));
}

TEST_F(Catalogs, RoutesCreatedChangedRefusedAndAssigned) {
    EXPECT_EQ(
        coded("Exec nuvSetRutas @OPCION = 'A' ,@RUTA='RUTA 31 PETEN',@DETALLE='Santa Elena\nSan Benito',"
              "@IDUSUARIO='operador'"),
        "0|");
    const suitedb::Result found = run("Exec nuvGetRutas @OPCION='A', @CONSULTA='peten'");
    ASSERT_EQ(found.rows.size(), 1u);
    EXPECT_EQ(columnOf(found, "IDUSUARIOCREA"), Texts{"operador"});
    // Column 5 (FECHAMODIFICA) stays null on a route that has never been changed.
    EXPECT_EQ(found.rows[0][5], suitedb::Value{});
    const std::string id = columnOf(found, "IDRUTA").front();
    EXPECT_EQ(columnOf(run("Exec nuvGetRutas @OPCION='B', @IDRUTA=" + id), "DETALLE"),
              Texts{"Santa Elena\nSan Benito"});
    EXPECT_EQ(coded("Exec nuvSetRutas @OPCION = 'B' ,@IDRUTA=" + id +
                    ",@RUTA='RUTA 31 PETEN NORTE',@DETALLE='Flores',@IDUSUARIO='demo'"),
              "0|");
    EXPECT_EQ(first("SELECT Ruta || '|' || IdUsuarioModifica FROM Rutas WHERE IdRuta = " + id),
              "RUTA 31 PETEN NORTE|demo");

    const std::string state = businessState();
    // Lower case and surrounding spaces still match route 'RUTA 01 CENTRO'; the message quotes the
    // trimmed input.
    EXPECT_EQ(coded("Exec nuvSetRutas @OPCION = 'A' ,@RUTA=' ruta 01 centro ',@DETALLE='',@IDUSUARIO='demo'"),
              "1|Ya existe la ruta 'ruta 01 centro'.");
    // Renaming route 2 to route 1's name is refused, even though route 2 itself exists.
    EXPECT_EQ(
        coded(
            "Exec nuvSetRutas @OPCION = 'B' ,@IDRUTA=2,@RUTA='RUTA 01 CENTRO',@DETALLE='',@IDUSUARIO='demo'"),
        "1|Ya existe la ruta 'RUTA 01 CENTRO'.");
    EXPECT_EQ(businessState(), state);

    // The route of a pending invoice, as the route window assigns it.
    const Invoice invoice = pendingInvoice(1);
    EXPECT_EQ(textStatus("Exec nuvSetRutas @Opcion='C', @Serie='" + invoice.serie +
                         "', @Numero=" + invoice.numero + ", @IdRuta=" + id + ", @IdUsuario='operador'"),
              "");
    // Numero, Serie and Ruta are read as parallel columns, so index i refers to the same row in
    // all three.
    const suitedb::Result listed = run("Exec nuvGetDespachos @OPCION='E', @IdCD=1");
    const Texts numbers = columnOf(listed, "Numero");
    const Texts series = columnOf(listed, "Serie");
    bool seen = false;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (numbers[i] == invoice.numero && series[i] == invoice.serie) {
            EXPECT_EQ(columnOf(listed, "Ruta")[i], "RUTA 31 PETEN NORTE");
            seen = true;
        }
    }
    // Fails if the invoice does not appear at all in centre 1's pending list.
    EXPECT_TRUE(seen);
    const Invoice pickup = pickupWaiting();
    // An invoice the customer collects at the warehouse cannot be given a route.
    EXPECT_EQ(textStatus("Exec nuvSetRutas @Opcion='C', @Serie='" + pickup.serie +
                         "', @Numero=" + pickup.numero + ", @IdRuta=1, @IdUsuario='demo'"),
              "La factura " + pickup.serie + "-" + pickup.numero +
                  " la recoge el cliente en bodega; no lleva ruta.");
    EXPECT_EQ(textStatus("Exec nuvSetRutas @Opcion='C', @Serie='" + invoice.serie +
                         "', @Numero=" + invoice.numero + ", @IdRuta=999, @IdUsuario='demo'"),
              "La ruta 999 no existe.");
}

TEST_F(Catalogs, CentresAndTheirSeries) {
    EXPECT_EQ(textStatus("Exec nuvSetDespachosCD @Opcion='01',@CentroDespacho='CD NORTE COBAN',@Estado='A',"
                         "@IdUsuario='operador'"),
              "");
    const std::string id = first("SELECT MAX(IdCD) FROM CentrosDespacho");
    // The '05' selector offers the new centre while it is active; once it is marked 'I' below, it
    // drops out.
    EXPECT_TRUE(contains(columnOf(run("nuvGetDespachosCD @Opcion='05'"), "idCD"), id));
    // The duplicate check ignores case, the accent and surrounding spaces.
    EXPECT_EQ(textStatus("Exec nuvSetDespachosCD @Opcion='01',@CentroDespacho=' cd norte cobán ',@Estado='A',"
                         "@IdUsuario='demo'"),
              "Ya existe un centro de despacho con el nombre 'cd norte cobán'.");
    EXPECT_EQ(textStatus("Exec nuvSetDespachosCD @Opcion='02',@IdCD=" + id +
                         ",@CentroDespacho='CD NORTE COBAN',@Estado='I',@IdUsuario='demo'"),
              "");
    EXPECT_FALSE(contains(columnOf(run("nuvGetDespachosCD @Opcion='05'"), "idCD"), id));
    // Column 1 holds the status, column 2 the creator and column 4 the last modifier.
    const auto centre = oneRow("Exec nuvGetDespachosCD @Opcion='02', @IdCD=" + id);
    EXPECT_EQ(textOf(centre[1]), "I");
    EXPECT_EQ(textOf(centre[2]), "operador");
    EXPECT_EQ(textOf(centre[4]), "demo");
    EXPECT_EQ(textStatus("Exec nuvSetDespachosCD @Opcion='02',@IdCD=999,@CentroDespacho='X',@Estado='A',"
                         "@IdUsuario='demo'"),
              "El centro de despacho 999 no existe.");
    EXPECT_EQ(
        textStatus(
            "Exec nuvSetDespachosCD @Opcion='01',@CentroDespacho='CD SUR',@Estado='X',@IdUsuario='demo'"),
        "El estado del centro de despacho debe ser 'A' (activo) o 'I' (inactivo).");

    // Series: the candidates are those no centre owns; a series belongs to one centre.
    EXPECT_EQ(columnOf(run("Exec nuvGetDespachosCD @Opcion='04', @Consulta='', @IdCD=" + id), "Serie"),
              (Texts{"FE", "FX"}));
    EXPECT_EQ(columnOf(run("Exec nuvGetDespachosCD @Opcion='04', @Consulta='LINEA', @IdCD=" + id), "Serie"),
              Texts{"FE"});
    // Once FE is assigned, it moves from the candidate list to the centre's own series.
    run("Exec nuvSetDespachosCD @Opcion='03', @IdCD=" + id + ", @Serie='FE'");
    EXPECT_EQ(columnOf(run("EXEC nuvGetDespachosCD @OPCION = '03', @IdCD=" + id), "Serie"), Texts{"FE"});
    EXPECT_EQ(columnOf(run("Exec nuvGetDespachosCD @Opcion='04', @Consulta='', @IdCD=" + id), "Serie"),
              Texts{"FX"});
    const std::string state = businessState();
    // A series that already belongs to another centre is refused, and so is a series that does not
    // exist; neither refusal changes any state.
    EXPECT_EQ(refusal("Exec nuvSetDespachosCD @Opcion='03', @IdCD=" + id + ", @Serie='FA'"),
              "La serie 'FA' ya está asignada al centro CD CENTRAL GUATEMALA.");
    EXPECT_EQ(refusal("Exec nuvSetDespachosCD @Opcion='03', @IdCD=" + id + ", @Serie='ZZ'"),
              "La serie 'ZZ' no existe.");
    EXPECT_EQ(businessState(), state);

    // Removing a series takes its pending invoices out of the centre's list.
    ASSERT_GT(count("SELECT COUNT(*) FROM FacturasPendientes WHERE Serie = 'FB'"), 0);
    run("Exec nuvSetDespachosCD @Opcion='04', @Serie='FB'");
    EXPECT_EQ(columnOf(run("EXEC nuvGetDespachosCD @OPCION = '03', @IdCD=1"), "Serie"), Texts{"FA"});
    EXPECT_FALSE(contains(columnOf(run("Exec nuvGetDespachos @OPCION='E', @IdCD=1"), "Serie"), "FB"));
    // The all-centres list (IdCD=0) also drops FB's invoices, not only centre 1's list.
    EXPECT_FALSE(contains(columnOf(run("Exec nuvGetDespachos @OPCION='E', @IdCD=0"), "Serie"), "FB"));
}

TEST_F(Catalogs, ReturnReasons) {
    EXPECT_EQ(textStatus(
                  "Exec nuvSetDespachosMotivosR @Opcion='01',@MotivoRetorno='MERCADERIA VENCIDA',@Estado='A',"
                  "@IdUsuario='operador'"),
              "");
    const std::string id = first("SELECT MAX(IdMotivoRetorno) FROM MotivosRetorno");
    EXPECT_TRUE(contains(columnOf(run("Exec nuvGetDespachosMotivosR @Opcion='03'"), "MotivoRetorno"),
                         "MERCADERIA VENCIDA"));
    // A duplicate reason is caught regardless of case and accents.
    EXPECT_EQ(textStatus(
                  "Exec nuvSetDespachosMotivosR @Opcion='01',@MotivoRetorno='Mercadería vencida',@Estado='A',"
                  "@IdUsuario='demo'"),
              "Ya existe el motivo de retorno 'Mercadería vencida'.");
    EXPECT_EQ(textStatus("Exec nuvSetDespachosMotivosR @Opcion='02',@IdMotivoRetorno=" + id +
                         ",@MotivoRetorno='MERCADERIA VENCIDA O POR VENCER',@Estado='I',@IdUsuario='demo'"),
              "");
    // The '03' list offers neither the reason just marked 'I' nor reason 7.
    const Texts offered = columnOf(run("Exec nuvGetDespachosMotivosR @Opcion='03'"), "IdMotivoRetorno");
    EXPECT_FALSE(contains(offered, id));
    EXPECT_FALSE(contains(offered, "7"));
    const suitedb::Result all = run("EXEC nuvGetDespachosMotivosR @OPCION = '01'");
    // The newest reason comes last in the '01' list and now reads as inactive.
    EXPECT_EQ(columnOf(all, "Estado").back(), "I");
    const auto reason = oneRow("Exec nuvGetDespachosMotivosR @Opcion='02', @IdMotivoRetorno=" + id);
    EXPECT_EQ(textOf(reason[0]), "MERCADERIA VENCIDA O POR VENCER");
    // The creator and the modifier are recorded separately: the user who created the reason and
    // the user who changed it.
    EXPECT_EQ(textOf(reason[2]) + "|" + textOf(reason[4]), "operador|demo");
    EXPECT_EQ(textStatus("Exec nuvSetDespachosMotivosR @Opcion='02',@IdMotivoRetorno=999,@MotivoRetorno='X',"
                         "@Estado='A',@IdUsuario='demo'"),
              "El motivo de retorno 999 no existe.");
}

} // namespace
