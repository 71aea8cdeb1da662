/*
 * Builds the load console: a grid of the loads from the listing call, and a toolbar whose buttons
 * open the new-load or contents window, delete a load or upload it. Opening a row also opens its
 * contents. An upload goes through UploadLoad with m_uploading set, so the console can neither
 * close nor start a second upload while one is pending. A load counts as sent when its Estado cell
 * is not empty.
 */
#include "planner/frmMov_DespachosBeeTCon.h"

#include "core/DbGateway.h"
#include "core/DbRoutines.h"
#include "core/DespachosBeeCalls.h"
#include "core/Routines.h"
#include "core/UiSeam.h"
#include "planner/PlannerUpload.h"
#include "planner/frmMov_DespachosBeeTData.h"
#include "planner/frmMov_DespachosBeeTNew.h"

#include <QLabel>
#include <QTableWidget>

namespace despachos {

using namespace Qt::StringLiterals;

frmMov_DespachosBeeTCon::frmMov_DespachosBeeTCon()
    : Console(u"frmMov_DespachosBeeTCon"_s, u"Traslado de Rutas a BeeTrack"_s, Body::Grid,
              Listing::OnTakeOverFocused,
              {{u"Numero"_s, u"IdCarga"_s},
               {u"Fecha"_s, u"Fecha"_s, 0, u"dd-MMM-yyyy"_s},
               {u"Descripcion"_s, u"Descripcion"_s},
               {u"CD"_s, u"CentroDespacho"_s},
               {u"Clientes"_s},
               {u"Facturas"_s},
               {u"Items"_s},
               // The planner id column, when the procedure gives it, holds an id.
               {.heading = u"Estado"_s,
                .value =
                    [](const RowSet& rows) {
                        // A load shows "Enviada" only when IdBee converts to a nonzero number;
                        // otherwise the cell stays empty, and cargar reads that emptiness as not
                        // sent.
                        return ToNumber(rows.value(u"IdBee"_s)) != 0 ? u"Enviada"_s : QString();
                    }}},
              [this] {
                  // The listing query is kept in the hidden tSql label, and its text is what the
                  // console runs.
                  tSql->setText(DespachosBeeCalls::Loads());
                  return tSql->text();
              }) {
    // "Filtro" has nothing to filter yet.
    addToolbar(u"Toolbar1"_s, {{u"Filtro"_s, u"F"_s, u"Filtrar Resultados"_s, {}},
                               {u"Nuevo"_s, u"N"_s, u"Adicionar Carga"_s, [this] { nuevo(); }},
                               {u"Modificar"_s, u"M"_s, u"Modificar Carga"_s, [this] { modificar(); }},
                               {u"Eliminar"_s, u"E"_s, u"Eliminar Carga"_s, [this] { eliminar(); }},
                               {u"Cargar"_s, u"C"_s, u"Efectuar Carga"_s, [this] { cargar(); }},
                               {u"Salida"_s, u"S"_s, u"Menu Principal"_s, [this] { close(); }}});
    tSql = new QLabel(this);
    tSql->setObjectName(u"tSql"_s);
    tSql->hide();
    openRowsWith([this] { modificar(); });
    resize(820, 480);
}

frmMov_DespachosBeeTCon& frmMov_DespachosBeeTCon::instance() {
    return uniqueWindow<frmMov_DespachosBeeTCon>();
}

// Refusing to close while m_uploading is set keeps the window alive until UploadLoad returns.
bool frmMov_DespachosBeeTCon::onClosing() {
    return !m_uploading;
}

void frmMov_DespachosBeeTCon::nuevo() {
    openChild(&frmMov_DespachosBeeTNew::instance());
}

void frmMov_DespachosBeeTCon::modificar() {
    const std::optional<qint64> idCarga = selectedId();
    if (!idCarga)
        return;
    frmMov_DespachosBeeTData& contents = frmMov_DespachosBeeTData::instance();
    // The contents window takes the load number and the selected row's description, which becomes
    // its title.
    contents.setCarga(*idCarga, selectedText(ColDescripcion));
    openChild(&contents);
}

void frmMov_DespachosBeeTCon::eliminar() {
    const std::optional<qint64> idCarga = selectedId();
    if (!idCarga)
        return;
    if (ui().message(u"Desea eliminar la carga seleccionada"_s, u"Eliminar"_s, MessageIcon::Question,
                     MessageButtons::YesNo) != MessageAnswer::Yes)
        return;
    // The list is read again only when ExecRefusable reports that the deletion went through.
    if (ExecRefusable(DespachosBeeCalls::DeleteLoad(*idCarga), u"Error"_s))
        listar();
}

void frmMov_DespachosBeeTCon::cargar() {
    const std::optional<qint64> idCarga = selectedId();
    if (!idCarga || m_uploading)
        return;
    // sent comes from the Estado cell: a row showing "Enviada" gives sent = true, so UploadLoad
    // can ask before the planner gets a second group.
    const LoadToUpload load{.idCarga = *idCarga,
                            .descripcion = selectedText(ColDescripcion),
                            .centro = selectedText(ColCD),
                            .sent = !selectedText(ColEstado).isEmpty()};
    // The flag is set only around the call, so onClosing and a repeated Cargar are refused
    // meanwhile; it is cleared whether or not the planner accepted the load.
    m_uploading = true;
    const bool accepted = UploadLoad(load);
    m_uploading = false;
    if (accepted)
        listar();
}

} // namespace despachos
