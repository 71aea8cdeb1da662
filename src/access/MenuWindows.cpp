/*
 * Keeps two things side by side: a fixed table of option codes, each with its window name and
 * title, and a map from code to the factory that gives that code's window. registerMenuWindow
 * checks a code against the table before it touches the map, so a code outside the table never
 * gets a factory. menuWindow looks a code up in both and titles whatever window the factory gives
 * from the table. The table and the map are function-local statics, each built on its first call.
 */
#include "access/MenuWindows.h"

#include "access/frmSys_Password.h"
#include "widgets/AppWindow.h"

#include <QHash>

namespace despachos {

namespace {

// Seeded once with ZZZ's factory. Later registrations add to this map or replace a code's factory,
// and an empty factory removes a code, ZZZ's included.
QHash<QString, MenuWindowFactory>& factories() {
    // The password change belongs to this folder and needs no registration from outside.
    static QHash<QString, MenuWindowFactory> registered{
        {QStringLiteral("ZZZ"), [] { return static_cast<AppWindow*>(&frmSys_Password::instance()); }},
    };
    return registered;
}

} // namespace

const QList<MenuWindowEntry>& MenuWindowTable() {
    // Fifteen entries, each code distinct, so the first match findMenuWindowEntry finds is the
    // only one. Entries without a registered factory open nothing.
    static const QList<MenuWindowEntry> table{
        {QStringLiteral("DC0"), QStringLiteral("frmCat_PilotosCon"), QStringLiteral("Pilotos")},
        {QStringLiteral("DC1"), QStringLiteral("frmCat_VehiculosCon"), QStringLiteral("Vehiculos")},
        {QStringLiteral("DC2"), QStringLiteral("frmCat_RutasCon"), QStringLiteral("Catalogo de Rutas")},
        {QStringLiteral("DC3"), QStringLiteral("frmCat_CDCon"), QStringLiteral("Centros de Despacho")},
        {QStringLiteral("DC4"), QStringLiteral("frmCat_MotivosRetornoCon"),
         QStringLiteral("Motivos de Retorno")},
        {QStringLiteral("DX0"), QStringLiteral("frmMov_DespachosReImp"),
         QStringLiteral("Re Impresion de Despachos")},
        {QStringLiteral("DM0"), QStringLiteral("frmMov_FacturasRecogen"),
         QStringLiteral("Despacho de Facturas de Recogen")},
        {QStringLiteral("DM1"), QStringLiteral("frmMov_DespachosCon"),
         QStringLiteral("Generación e Impresión de Despachos")},
        {QStringLiteral("DM2"), QStringLiteral("frmMov_RecepcionesCon"),
         QStringLiteral("Recepción de Documentos de Despachos")},
        {QStringLiteral("DM3"), QStringLiteral("frmMov_VerificacionesCon"),
         QStringLiteral("Verificacion de Vehiculos")},
        {QStringLiteral("DM4"), QStringLiteral("frmMov_DespachosBeeTCon"),
         QStringLiteral("Traslado de Rutas a BeeTrack")},
        {QStringLiteral("DR0"), QStringLiteral("frmRep_FacturasRecogen"),
         QStringLiteral("Reporte de Facturas de Recogen")},
        {QStringLiteral("DR1"), QStringLiteral("frmRep_TiemposEntrega"),
         QStringLiteral("Tiempos de Entrega")},
        {QStringLiteral("DR2"), QStringLiteral("frmRep_Estadistica"), QStringLiteral("Puntaje de Despachos")},
        {QStringLiteral("ZZZ"), QStringLiteral("frmSys_Password"), QStringLiteral("Cambiar Clave")},
    };
    return table;
}

// A linear pass over the table. The pointer returned points into the static table, so it stays
// valid after the call.
const MenuWindowEntry* findMenuWindowEntry(const QString& code) {
    for (const MenuWindowEntry& entry : MenuWindowTable()) {
        if (entry.code == code)
            return &entry;
    }
    return nullptr;
}

bool registerMenuWindow(const QString& code, const MenuWindowFactory& factory) {
    // The table check comes first: registerMenuWindow("XYZ", f) returns false and leaves the map
    // exactly as it was.
    if (!findMenuWindowEntry(code))
        return false;
    // Registering a code again replaces its earlier factory rather than keeping both.
    if (factory)
        factories().insert(code, factory);
    else
        factories().remove(code);
    return true;
}

AppWindow* menuWindow(const QString& code) {
    const MenuWindowEntry* entry = findMenuWindowEntry(code);
    if (!entry)
        return nullptr;
    const auto found = factories().constFind(code);
    // An empty stored factory is refused like a missing one, so an empty std::function is never
    // called.
    if (found == factories().constEnd() || !found.value())
        return nullptr;
    AppWindow* window = found.value()();
    // A factory may give nullptr, which is passed on untitled. Otherwise the table's title is set
    // on every call, over any title the window set itself.
    if (window)
        window->setWindowTitle(entry->title);
    return window;
}

} // namespace despachos
