#pragma once

#include <string>
#include <string_view>

namespace suitedb {

// Turns the few T-SQL habits of the client's plain statements into SQLite:
// - database and owner prefixes are dropped ("SISTEMA_NUV.DBO.CXC_TRANSACCIONES" reads
//   "CXC_TRANSACCIONES", "dbo.Usuarios" reads "Usuarios");
// - "+" next to a quoted text is string concatenation ("CODIGO + '-' + DESCRIPCION" reads
//   "CODIGO || '-' || DESCRIPCION"), while a quoted text added to a number literal is converted to
//   a number as the server converts it ("1 + '2'" is 3; "1 + 'b'" raises the conversion Error);
// - N'...' texts lose their N.
// GETDATE() needs no translation: the connection provides it as a function.
class TsqlTranslator {
public:
    static std::string translate(std::string_view sql);
};

} // namespace suitedb
