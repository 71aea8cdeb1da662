/*
 * Lists the series of one centre in a grid and adds or removes them. setCentre has to run before
 * the list is useful, because until then the listing lambda yields an empty call instead of
 * SeriesOfCentre. eliminar removes the selected series and relists at once.
 */
#include "catalogs/frmCat_CDSeries.h"

#include "core/CatalogCalls.h"
#include "core/DbRoutines.h"
#include "lookups/zConsultas.h"
#include "widgets/Tag.h"

namespace despachos {

using namespace Qt::StringLiterals;

frmCat_CDSeries::frmCat_CDSeries()
    : Console(u"frmCat_CDSeries"_s, u"Series: []"_s, Body::Grid, Listing::OnTakeOver,
              {{u"Serie"_s, u"Serie"_s}, {u"Descripción"_s, u"Descripcion"_s}},
              [this] { return m_idCD ? DespachosCDCalls::SeriesOfCentre(*m_idCD) : QString(); }) {
    addToolbar(u"Toolbar1"_s, {{u"Nuevo"_s, u"N"_s, {}, [this] { nuevo(); }},
                               {u"Eliminar"_s, u"E"_s, {}, [this] { eliminar(); }},
                               {u"Salir"_s, u"S"_s, {}, [this] { close(); }}});
    setMinimumSize(420, 320);
}

frmCat_CDSeries& frmCat_CDSeries::instance() {
    return uniqueWindow<frmCat_CDSeries>();
}

void frmCat_CDSeries::setCentre(qint64 idCD, const QString& name) {
    m_idCD = idCD;
    SetTagId(this, idCD);
    // Replaces the placeholder title given to the constructor, so a centre named Norte gives
    // "Series: [Norte]".
    setWindowTitle(u"Series: ["_s + name + u']');
}

void frmCat_CDSeries::nuevo() {
    zConsultas::Consultar({LookupCode::CentreSeries, u"32"_s, this, nullptr});
}

void frmCat_CDSeries::eliminar() {
    // With no row selected the key is empty, and nothing is sent.
    const QString serie = selectedKey();
    if (serie.isEmpty())
        return;
    // RemoveSeries is given only the series, not the centre code.
    ExecCommand(DespachosCDCalls::RemoveSeries(serie));
    listar();
}

} // namespace despachos
