// The stand-in refuses what the server refuses: int parameters out of range, texts wider than
// their columns, commands that are not clean Unicode text, and text added to a number.

#include "ProcFixture.h"

#include <gtest/gtest.h>

namespace {

using suitedb::Value;

class StrictStandIn : public ProcFixture {};

// One command together with the exact message it must be refused with.
struct Refusal {
    std::string text;
    std::string message;
};

TEST_F(StrictStandIn, RefusesWhatTheServerRefusesAndWritesNothing) {
    // Taken before any refusal, so the check at the end proves that none of the refused commands
    // wrote anything.
    const std::string before = businessState();
    // The explicit length keeps the embedded nul and the 'B' after it; counted from 1, the nul is
    // at position 39.
    const std::string nul("Exec nuvSetRutas @Opcion='A', @RUTA='A\0B'", 41);
    // Values one step past the 32-bit int range are refused, from 2147483648 down to -2147483649,
    // and so is a number too large even for 64 bits. A width of 51 characters exceeds Ruta's 50.
    // Each bad byte sequence begins right after "@RUTA='", position 38 counted from 1. When text
    // meets a whole number, the text must convert to int, so '2.5' fails there, while 1.5 + 'x'
    // gives a different message about numeric.
    const std::vector<Refusal> refusals = {
        {"Exec nuvSetMenu @Opcion='A', @IdUsuario='demo', @IdTabla=2147483648",
         "Error de desbordamiento aritmético al convertir el valor '2147483648' del parámetro '@IdTabla' del "
         "procedimiento nuvSetMenu al tipo de datos int."},
        {"Exec nuvSetMenu @Opcion='A', @IdUsuario='demo', @IdTabla='-2147483649'",
         "Error de desbordamiento aritmético al convertir el valor '-2147483649' del parámetro '@IdTabla' "
         "del "
         "procedimiento nuvSetMenu al tipo de datos int."},
        {"Exec nuvSetMenu @Opcion='A', @IdUsuario='demo', @IdTabla=99999999999999999999",
         "Error de desbordamiento aritmético al convertir el valor '99999999999999999999' del parámetro "
         "'@IdTabla' del procedimiento nuvSetMenu al tipo de datos int."},
        {"Exec nuvSetRutas @Opcion='A', @RUTA='" + std::string(51, 'R') + "', @IDUSUARIO='demo'",
         "Los datos de cadena o binarios se truncarían (tabla Rutas, columna Ruta)."},
        {"Exec nuvSetRutas @Opcion='A', @RUTA='\xff\xfe', @IDUSUARIO='demo'",
         "El comando no es texto UTF-8 válido en la posición 38."},
        {"Exec nuvSetRutas @Opcion='A', @RUTA='\xed\xa0\x80', @IDUSUARIO='demo'",
         "El comando no es texto UTF-8 válido en la posición 38."},
        {"Exec nuvSetRutas @Opcion='A', @RUTA='\xc0\xaf', @IDUSUARIO='demo'",
         "El comando no es texto UTF-8 válido en la posición 38."},
        {nul, "El comando contiene un carácter nulo en la posición 39."},
        {"SELECT 1 + 'b'", "Error de conversión al convertir el valor varchar 'b' al tipo de datos int."},
        {"SELECT 'b' + 1", "Error de conversión al convertir el valor varchar 'b' al tipo de datos int."},
        {"SELECT 1 + '2.5'", "Error de conversión al convertir el valor varchar '2.5' al tipo de datos int."},
        {"SELECT 1.5 + 'x'", "Error al convertir el tipo de datos varchar a numeric."},
        {"UPDATE Rutas SET Ruta = '" + std::string(51, 'R') + "'",
         "Los datos de cadena o binarios se truncarían (tabla Rutas, columna Ruta)."},
    };
    for (const Refusal& refused : refusals) {
        EXPECT_EQ(refusal(refused.text), refused.message) << refused.text;
    }
    // Compares the whole state, not only the Rutas and Menu tables these commands touch.
    EXPECT_EQ(businessState(), before);
}

TEST_F(StrictStandIn, TakesWhatTheServerTakes) {
    const std::string widest(50, 'R');
    // Column width is counted in characters, so these 52 bytes still fit within 50.
    const std::string accented = std::string(48, 'R') + "ÑÁ"; // 50 characters, 52 bytes
    for (const std::string& name : {widest, accented}) {
        const suitedb::Result saved =
            run("Exec nuvSetRutas @Opcion='A', @RUTA='" + name + "', @IDUSUARIO='demo'");
        // A saved route answers with an ERROR column holding "0".
        EXPECT_EQ(columnOf(saved, "ERROR"), std::vector<std::string>{"0"}) << name;
        EXPECT_EQ(count("SELECT COUNT(*) FROM Rutas WHERE Ruta = '" + name + "'"), 1) << name;
    }
    // The exact bounds of int are accepted.
    EXPECT_EQ(refusal("Exec nuvSetMenu @Opcion='A', @IdUsuario='demo', @IdTabla=2147483647"), "(no error)");
    EXPECT_EQ(refusal("Exec nuvSetMenu @Opcion='A', @IdUsuario='demo', @IdTabla=-2147483648"), "(no error)");
    EXPECT_EQ(oneRow("SELECT 1 + '2' AS N")[0], Value{std::int64_t{3}});
    // Spaces around a number inside text are ignored when it converts, and two texts joined by +
    // are concatenated.
    EXPECT_EQ(oneRow("SELECT ' 7 ' + 1 AS N")[0], Value{std::int64_t{8}});
    EXPECT_EQ(oneRow("SELECT 1.5 + '2.25' AS N")[0], Value{3.75});
    EXPECT_EQ(oneRow("SELECT 'a' + 'b' AS T")[0], Value{"ab"});
    EXPECT_EQ(oneRow("SELECT CODIGO + '-' + DESCRIPCION AS T FROM CXC_TRANSACCIONES WHERE CODIGO = 'RC1'")[0],
              Value{"RC1-Recibos de Caja Central"});
}

// A text of 80,000 parameters is read whole (in time linear in its length: see the benchmark)
// and then refused for what it is.
TEST_F(StrictStandIn, ThousandsOfParametersAreReadAndRefused) {
    // Leaving out @Opcion keeps the first refusal about the first parameter nuvPermisos does not
    // declare, which is @P0.
    std::string text = "Exec nuvPermisos @USUARIO='demo', @IDMENU='DM1'";
    for (int i = 0; i < 80000; ++i) {
        text += ", @P" + std::to_string(i) + "=" + std::to_string(i);
    }
    EXPECT_EQ(refusal(text), "'@P0' no es un parámetro del procedimiento nuvPermisos.");
    // @p79999 repeats @P79999 apart from case. Its '@' is 9 bytes from the end, so position size()
    // - 8 counted from 1, and rfind at 0 checks only that the message begins this way.
    text += ", @p79999=1";
    EXPECT_EQ(refusal(text).rfind("Error de sintaxis en la posición " + std::to_string(text.size() - 8) +
                                      ": el parámetro '@p79999' se especificó más de una vez",
                                  0),
              0u)
        << refusal(text).substr(0, 200);
}

} // namespace
