/*
 * Lists the trips of the chosen centre that wait for reception. The list's rows come from
 * TripsForReception, called with the centre chosen at that moment. Recibir, or opening a row,
 * hands the selected trip's number to the liquidation window through setNumero and opens it.
 * Imprimir passes the selected trip to PrintReception.
 */
#include "delivery/frmMov_RecepcionesCon.h"

#include "core/DespachosCalls.h"
#include "delivery/ReceptionPrinting.h"
#include "delivery/frmMov_RecepcionesData.h"
#include "widgets/KeyFilters.h"
#include "widgets/ReportList.h"

namespace despachos {

using namespace Qt::StringLiterals;

frmMov_RecepcionesCon::frmMov_RecepcionesCon()
    : Console(u"frmMov_RecepcionesCon"_s, u"Recepción de Documentos de Despachos"_s, Body::List,
              Listing::OnTakeOverFocused, TripColumns(220, 200),
              [this] { return DespachosCalls::TripsForReception(chosenCentre()); }) {
    addBanner(u"  Recepcion de Documentos de Despachos"_s);
    addCentreSelector();
    addButtons({{.caption = u"Recibir"_s, .name = u"cModificar"_s, .action = [this] { recibir(); }},
                {.caption = u"Imprimir"_s, .name = u"cImprimir"_s, .action = [this] { imprimir(); }}},
               {exitButton()});
    openRowsWith([this] { recibir(); });
    onKey(lvData, Qt::Key_Escape, [this] { close(); });
    resize(860, 500);
}

frmMov_RecepcionesCon& frmMov_RecepcionesCon::instance() {
    return uniqueWindow<frmMov_RecepcionesCon>();
}

void frmMov_RecepcionesCon::recibir() {
    openSelected(&frmMov_RecepcionesData::setNumero);
}

void frmMov_RecepcionesCon::imprimir() {
    // With no trip selected, nothing is printed.
    if (const std::optional<qint64> trip = selectedId())
        PrintReception(this, *trip);
}

} // namespace despachos
