// nuvGetUsuarios, nuvSetUsuarios, nuvPermisos: login, password change and option permissions.

#include "suitedb/Connection.h"
#include "suitedb/Password.h"
#include "suitedb/ProcedureCall.h"
#include "suitedb/ProcedureRegistry.h"
#include "suitedb/Procedures.h"

namespace suitedb {

namespace {

struct UserRow {
    bool found = false;
    std::string name;
    StoredPassword password;
    bool active = false;
    bool reset = false;
};

UserRow readUser(ProcedureCall& call, const std::string& user) {
    const Result rows =
        call.query("SELECT Nombre, ClaveHash, ClaveSal, ClaveIteraciones, Activo, ResetPassword "
                   "FROM Usuarios WHERE IdUsuario = ?",
                   {user});
    UserRow row;
    if (rows.rows.empty()) {
        return row;
    }
    const auto& values = rows.rows.front();
    row.found = true;
    row.name = toText(values[0]);
    row.password.hash = toText(values[1]);
    row.password.salt = toText(values[2]);
    row.password.iterations = static_cast<unsigned>(std::get<std::int64_t>(values[3]));
    row.active = std::get<std::int64_t>(values[4]) != 0;
    row.reset = std::get<std::int64_t>(values[5]) != 0;
    return row;
}

// Checks password against the user's stored hash; an unknown user costs the same time.
bool passwordMatches(const UserRow& row, const std::string& password) {
    return row.found ? Password::matches(password, row.password) : Password::matchesNone(password);
}

// Login: one row with Error (empty on success), Usuario (display name) and ResetPassword. A hash
// made with fewer rounds than today's is made again now that the password is at hand.
Result login(ProcedureCall& call) {
    const std::string user = call.text("IdUsuario");
    const std::string password = call.text("Contrasena", "");
    const UserRow row = readUser(call, user);
    const auto answer = [](std::string error, Value name, std::int64_t reset) {
        return singleRow({"Error", "Usuario", "ResetPassword"}, {std::move(error), std::move(name), reset});
    };
    const bool matched = passwordMatches(row, password);
    if (!row.found) {
        return answer("El usuario '" + user + "' no existe", {}, 0);
    }
    if (!row.active) {
        return answer("El usuario '" + user + "' está inactivo", {}, 0);
    }
    if (!matched) {
        return answer("Contraseña incorrecta", {}, 0);
    }
    if (Password::needsUpgrade(row.password)) {
        // Take the write lock before the costly hash, not after it.
        call.connection().requireWriting();
        const StoredPassword stored = Password::protect(password);
        call.run("UPDATE Usuarios SET ClaveHash = ?, ClaveSal = ?, ClaveIteraciones = ? WHERE IdUsuario = ?",
                 {stored.hash, stored.salt, std::int64_t{stored.iterations}, user});
    }
    return answer("", row.name, row.reset ? 1 : 0);
}

// Password change: ERROR 0 when the current password is wrong (nothing changes), 1 when the new
// one is stored.
Result changePassword(ProcedureCall& call) {
    const std::string user = call.text("IDUSUARIO");
    const std::string current = call.text("CLAVE");
    const std::string replacement = call.text("NUEVA");
    const UserRow row = readUser(call, user);
    if (!passwordMatches(row, current) || !row.found || !row.active) {
        return singleRow({"ERROR"}, {std::int64_t{0}});
    }
    // An empty password could never be typed at login again: the user would be locked out.
    if (replacement.empty()) {
        throw Error("La nueva clave no puede estar vacía");
    }
    call.connection().requireWriting();
    const StoredPassword stored = Password::protect(replacement);
    call.run("UPDATE Usuarios SET ClaveHash = ?, ClaveSal = ?, ClaveIteraciones = ?, ResetPassword = 0, "
             "IdUsuarioModifica = IdUsuario, FechaModifica = ? WHERE IdUsuario = ?",
             {stored.hash, stored.salt, std::int64_t{stored.iterations}, ProcedureCall::now(), user});
    return singleRow({"ERROR"}, {std::int64_t{1}});
}

// Permission: ERROR 1 when the active user holds the option or special code, else 0. The
// special text is accepted for the callers' sake; permissions are granted per code alone.
Result permission(ProcedureCall& call) {
    const Value allowed = call.scalar("SELECT EXISTS (SELECT 1 FROM Usuarios u "
                                      "JOIN Permisos p ON p.IdUsuario = u.IdUsuario "
                                      "JOIN Menu m ON m.IdTabla = p.IdTabla "
                                      "WHERE u.IdUsuario = ? AND u.Activo = 1 AND m.IdMenu = ?)",
                                      {call.text("USUARIO"), call.text("IDMENU")});
    return singleRow({"ERROR"}, {std::get<std::int64_t>(allowed) != 0 ? std::int64_t{1} : std::int64_t{0}});
}

} // namespace

void registerUsuarios(ProcedureRegistry& registry) {
    registry.add("nuvGetUsuarios", {{"IdUsuario"}, {"Contrasena"}, {"Modulo"}})
        .option("03", {"IdUsuario", "Contrasena"}, login);

    registry.add("nuvSetUsuarios", {{"IDUSUARIO"}, {"CLAVE"}, {"NUEVA"}})
        .option("02", {"IDUSUARIO", "CLAVE", "NUEVA"}, changePassword);

    registry.add("nuvPermisos", {{"USUARIO"}, {"IDMENU"}, {"Especial"}})
        .withoutOption({"USUARIO", "IDMENU"}, permission);
}

} // namespace suitedb
