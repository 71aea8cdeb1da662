#include "catalogs/frmCat_MotivosRetornoCon.h"

#include "catalogs/frmCat_MotivosRetornoData.h"
#include "core/MotivosRetornoCalls.h"

namespace despachos {

frmCat_MotivosRetornoCon::frmCat_MotivosRetornoCon()
    : CatalogGridConsole(QStringLiteral("frmCat_MotivosRetornoCon"), QStringLiteral("Motivos de Retorno")) {
    buildLayout({QStringLiteral("Codigo"), QStringLiteral("Motivo de Retorno"), QStringLiteral("Estado")},
                true);
}

frmCat_MotivosRetornoCon& frmCat_MotivosRetornoCon::instance() {
    return uniqueWindow<frmCat_MotivosRetornoCon>();
}

void frmCat_MotivosRetornoCon::getMotivosRData() {
    fillGrid(MotivosRetornoCalls::Reasons(),
             {QStringLiteral("IdMotivoRetorno"), QStringLiteral("MotivoRetorno"), QStringLiteral("Estado")});
}

CatalogData& frmCat_MotivosRetornoCon::dataWindow() {
    return frmCat_MotivosRetornoData::instance();
}

void frmCat_MotivosRetornoCon::handOver(qint64 code) {
    frmCat_MotivosRetornoData::instance().setCode(code);
}

} // namespace despachos
