// nuvGetMenu, nuvSetMenu: the menu folders and options of a module, searching them, favourites.

#include "suitedb/CommandParser.h"
#include "suitedb/ProcedureCall.h"
#include "suitedb/ProcedureRegistry.h"
#include "suitedb/Procedures.h"

namespace suitedb {

namespace {

constexpr const char* kFavourites = "FV";

// 'A': the folders of a module.
Result folders(ProcedureCall& call) {
    return call.query(
        "SELECT IdMenu, Nombre FROM Menu WHERE IdModulo = ? AND Tipo = 'C' ORDER BY Orden, IdMenu",
        {call.text("IdModulo")});
}

// 'B': the options of a folder; for the favourites folder the user's favourites, whose IdTabla
// is the favourite's own id (the removal call names it without a user).
Result folderOptions(ProcedureCall& call) {
    const std::string folder = call.text("IdPadre");
    if (CommandParser::sameName(folder, kFavourites)) {
        return call.query("SELECT f.IdFavorito AS IdTabla, m.IdMenu, m.Nombre FROM Favoritos f "
                          "JOIN Menu m ON m.IdTabla = f.IdTabla "
                          "WHERE f.IdUsuario = ? AND m.IdModulo = ? ORDER BY f.IdFavorito",
                          {call.text("IdUsuario"), call.text("IdModulo")});
    }
    return call.query("SELECT IdTabla, IdMenu, Nombre FROM Menu "
                      "WHERE IdModulo = ? AND IdPadre = ? AND Tipo = 'O' ORDER BY Orden, IdMenu",
                      {call.text("IdModulo"), folder});
}

// 'C': options of any folder whose name or code holds the text, regardless of case and accents.
Result search(ProcedureCall& call) {
    std::string text = call.text("Consulta", "");
    const auto first = text.find_first_not_of(' ');
    text = first == std::string::npos ? std::string()
                                      : text.substr(first, text.find_last_not_of(' ') - first + 1);
    return call.query("SELECT o.IdTabla, o.IdMenu, o.Nombre FROM Menu o "
                      "JOIN Menu c ON c.IdModulo = o.IdModulo AND c.IdMenu = o.IdPadre "
                      "WHERE o.IdModulo = ?1 AND o.Tipo = 'O' "
                      "AND (instr(normalizar(o.Nombre), normalizar(?2)) > 0 OR instr(normalizar(o.IdMenu), "
                      "normalizar(?2)) > 0) ORDER BY c.Orden, o.Orden, o.IdMenu",
                      {call.text("IdModulo"), text});
}

// 'A' of nuvSetMenu: a favourite already there, an unknown user or a row that is no option
// change nothing and raise nothing, as the menu expects no answer.
Result addFavourite(ProcedureCall& call) {
    call.run("INSERT OR IGNORE INTO Favoritos (IdUsuario, IdTabla) "
             "SELECT u.IdUsuario, m.IdTabla FROM Usuarios u, Menu m "
             "WHERE u.IdUsuario = ? AND m.IdTabla = ? AND m.Tipo = 'O'",
             {call.text("IdUsuario"), call.integer("IdTabla")});
    return {};
}

// 'B' of nuvSetMenu: IdTabla is the favourite's id as the favourites folder listed it.
Result removeFavourite(ProcedureCall& call) {
    call.run("DELETE FROM Favoritos WHERE IdFavorito = ?", {call.integer("IdTabla")});
    return {};
}

} // namespace

void registerMenu(ProcedureRegistry& registry) {
    registry.add("nuvGetMenu", {{"IdModulo"}, {"IdPadre"}, {"IdUsuario"}, {"Consulta"}})
        .option("A", {"IdModulo"}, folders)
        .option("B", {"IdPadre", "IdModulo"}, folderOptions)
        .option("C", {"IdModulo"}, search);

    registry.add("nuvSetMenu", {{"IdUsuario"}, {"IdTabla", ParamType::Integer}})
        .option("A", {"IdUsuario", "IdTabla"}, addFavourite)
        .option("B", {"IdTabla"}, removeFavourite);
}

} // namespace suitedb
