/*
 * Lists the trips still to prepare for the chosen centre. The row source is a lambda, so each
 * listing reads the centre chosen at that moment. "Nuevo" opens the new-trip window. "Modificar",
 * and opening a row, hand the selected trip to frmMov_DespachosData through setNumero. "Eliminar"
 * deletes the selected trip after a Yes and then lists again. "Imprimir" prints the selected trip
 * through PrintTrip.
 */
#include "dispatch/frmMov_DespachosCon.h"

#include "core/DbRoutines.h"
#include "core/DespachosCalls.h"
#include "core/UiSeam.h"
#include "dispatch/DispatchPrinting.h"
#include "dispatch/frmMov_DespachosData.h"
#include "dispatch/frmMov_DespachosNew.h"
#include "widgets/KeyFilters.h"
#include "widgets/ReportList.h"

namespace despachos {

using namespace Qt::StringLiterals;

frmMov_DespachosCon::frmMov_DespachosCon()
    : Console(u"frmMov_DespachosCon"_s, u"Generación e Impresión de Despachos"_s, Body::List,
              Listing::OnTakeOverFocused, TripColumns(200, 170, 150),
              [this] { return DespachosCalls::TripsToPrepare(chosenCentre()); }) {
    addBanner(u" Generación e Impresión de Despachos"_s);
    addCentreSelector();
    addButtons({{.caption = u"Nuevo"_s, .name = u"cNuevo"_s, .action = [this] { nuevo(); }},
                {.caption = u"Modificar"_s, .name = u"cModificar"_s, .action = [this] { modificar(); }},
                {.caption = u"Eliminar"_s, .name = u"cEliminar"_s, .action = [this] { eliminar(); }},
                {.caption = u"Imprimir"_s, .name = u"cImprimir"_s, .action = [this] { Imprimir(); }}},
               {exitButton()});
    openRowsWith([this] { modificar(); });
    onKey(lvData, Qt::Key_Escape, [this] { close(); });
    resize(900, 520);
}

frmMov_DespachosCon& frmMov_DespachosCon::instance() {
    return uniqueWindow<frmMov_DespachosCon>();
}

void frmMov_DespachosCon::nuevo() {
    openChild(&frmMov_DespachosNew::instance());
}

void frmMov_DespachosCon::modificar() {
    openSelected(&frmMov_DespachosData::setNumero);
}

// With no selected trip, or any answer but Yes, nothing is deleted.
void frmMov_DespachosCon::eliminar() {
    const std::optional<qint64> numero = selectedId();
    if (!numero)
        return;
    if (ui().message(u"Desea eliminar el despacho seleccionado"_s, u"Eliminar?"_s, MessageIcon::Question,
                     MessageButtons::YesNo) != MessageAnswer::Yes)
        return;
    ExecCommand(DespachosCalls::DeleteTrip(*numero));
    // The list is read again after the delete command, whatever the command's outcome.
    listar();
}

// With no trip selected, "Imprimir" does nothing and shows no message.
void frmMov_DespachosCon::Imprimir() {
    if (const std::optional<qint64> trip = selectedId())
        PrintTrip(this, *trip);
}

} // namespace despachos
