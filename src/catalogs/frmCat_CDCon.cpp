#include "catalogs/frmCat_CDCon.h"

#include "catalogs/frmCat_CDData.h"
#include "catalogs/frmCat_CDSeries.h"
#include "core/CatalogCalls.h"
#include "widgets/Tag.h"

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
    const QString code = selectedText(0);
    if (code.isEmpty())
        return;
    frmCat_CDSeries& window = frmCat_CDSeries::instance();
    SetTag(&window, code);
    window.setWindowTitle(QStringLiteral("Series: [") + selectedText(1) + u']');
    openChild(&window);
}

CatalogData& frmCat_CDCon::dataWindow() {
    return frmCat_CDData::instance();
}

void frmCat_CDCon::handOver(const QString& code) {
    frmCat_CDData::instance().setCode(code);
}

} // namespace despachos
