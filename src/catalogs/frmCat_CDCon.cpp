#include "catalogs/frmCat_CDCon.h"

#include "catalogs/frmCat_CDData.h"
#include "catalogs/frmCat_CDSeries.h"
#include "core/CatalogCalls.h"

namespace despachos {

frmCat_CDCon::frmCat_CDCon()
    : CatalogGridConsole(QStringLiteral("frmCat_CDCon"), QStringLiteral("Centros de Despacho")) {
    buildLayout({QStringLiteral("Codigo"), QStringLiteral("Centro de Despacho"), QStringLiteral("Estado")},
                false, {{QStringLiteral("Series Facturas"), QStringLiteral("SF"), {}, [this] { series(); }}});
}

frmCat_CDCon& frmCat_CDCon::instance() {
    return uniqueWindow<frmCat_CDCon>();
}

void frmCat_CDCon::getCDData() {
    fillGrid(DespachosCDCalls::Centres(),
             {QStringLiteral("IdCD"), QStringLiteral("CentroDespacho"), QStringLiteral("Estado")});
}

void frmCat_CDCon::series() {
    const std::optional<qint64> code = CurrentRowKey(vsData);
    if (!code)
        return;
    frmCat_CDSeries& window = frmCat_CDSeries::instance();
    window.setCentre(*code, selectedText(1));
    openChild(&window);
}

CatalogData& frmCat_CDCon::dataWindow() {
    return frmCat_CDData::instance();
}

void frmCat_CDCon::handOver(qint64 code) {
    frmCat_CDData::instance().setCode(code);
}

} // namespace despachos
