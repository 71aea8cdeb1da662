/*
 * Takes a distribution centre and a description and creates a load through the CreateLoad call,
 * which returns the new IdCarga. On success the contents window is set to that load and the
 * console is told to select it at its next listing. m_saved then makes onClosing hand the opener
 * over to the contents window; without a save the window simply closes. onOpening clears the
 * fields and m_saved each time the window opens.
 */
#include "planner/frmMov_DespachosBeeTNew.h"

#include "core/DbScope.h"
#include "core/DespachosBeeCalls.h"
#include "core/RunContext.h"
#include "core/Sql.h"
#include "core/UiSeam.h"
#include "planner/frmMov_DespachosBeeTCon.h"
#include "planner/frmMov_DespachosBeeTData.h"
#include "widgets/CentreBox.h"
#include "widgets/KeyFilters.h"
#include "widgets/WindowParts.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace despachos {

frmMov_DespachosBeeTNew::frmMov_DespachosBeeTNew(QWidget* parent) : AppWindow(parent) {
    setObjectName(QStringLiteral("frmMov_DespachosBeeTNew"));
    setWindowTitle(QStringLiteral("Generacion de Plan de Despachos BeeTrack"));

    idCD = new CentreBox(this);
    idCD->setMinimumWidth(280);
    Descripcion = new QLineEdit(this);
    Descripcion->setObjectName(QStringLiteral("Descripcion"));
    // The 50-character cap and the check in grabar together keep a description between 5 and 50
    // characters.
    Descripcion->setMaxLength(50);
    btActualizar = CommandButton(this, QStringLiteral("btActualizar"), QStringLiteral("Grabar"));
    btRegresar = CommandButton(this, QStringLiteral("btRegresar"), QStringLiteral("Salir"));

    auto* fields = new QFormLayout;
    fields->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fields->addRow(QStringLiteral("Centro de Distribución:"), idCD);
    fields->addRow(QStringLiteral("Descripcion:"), Descripcion);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 14);
    layout->setSpacing(14);
    layout->addLayout(fields);
    layout->addLayout(ButtonRow({}, {btActualizar, btRegresar}));
    setTabOrder(idCD, Descripcion);
    setTabOrder(Descripcion, btActualizar);
    setTabOrder(btActualizar, btRegresar);
    installFormNavigation(this);

    connect(btActualizar, &QPushButton::clicked, this, &frmMov_DespachosBeeTNew::grabar);
    connect(btRegresar, &QPushButton::clicked, this, &QWidget::close);
    resize(480, sizeHint().height());
}

frmMov_DespachosBeeTNew& frmMov_DespachosBeeTNew::instance() {
    return uniqueWindow<frmMov_DespachosBeeTNew>();
}

void frmMov_DespachosBeeTNew::onOpening() {
    Descripcion->clear();
    // The centre list is filled again on every opening.
    idCD->fill();
    // Cleared so that closing without saving after an earlier save still gives the console back.
    m_saved = false;
    idCD->setFocus(Qt::OtherFocusReason);
}

void frmMov_DespachosBeeTNew::grabar() {
    // The description is taken as typed: blanks count.
    const QString descripcion = Descripcion->text();
    // The length counts every character, blanks included: "ab  c" has 5 and passes, while four
    // blanks are refused.
    if (descripcion.size() <= 4) {
        ShowError(QStringLiteral("La descripcion debe ser mayor o igual a 5 caracteres"));
        Descripcion->setFocus(Qt::OtherFocusReason);
        return;
    }
    const qint64 centre = idCD->centre();
    // A centre of 0 means none was chosen.
    if (centre == 0) {
        ShowError(QStringLiteral("Debe seleccionar un Centro de Distribución"));
        idCD->setFocus(Qt::OtherFocusReason);
        return;
    }
    std::optional<qint64> idCarga;
    {
        DbScope scope;
        if (!scope)
            return;
        RowSet rows = scope.query(DespachosBeeCalls::CreateLoad(centre, descripcion, runContext().UserCode));
        // A refusal has been shown by the gateway; the window stays with its input.
        if (!rows.ok())
            return;
        // An empty result leaves idCarga unset, which is reported below as a load not stored.
        if (!rows.eof())
            idCarga = IntegerValue(rows.value(QStringLiteral("IdCarga")));
    }
    if (!idCarga) {
        ShowError(QStringLiteral("La carga no fue grabada: la base de datos no devolvio su numero."));
        return;
    }
    // The contents window is prepared before the close, so it opens on the new load with the
    // description as its title.
    frmMov_DespachosBeeTData::instance().setCarga(*idCarga, descripcion);
    frmMov_DespachosBeeTCon::instance().selectLoad(*idCarga);
    // m_saved is set before close, which is when onClosing passes the opener on.
    m_saved = true;
    close();
}

bool frmMov_DespachosBeeTNew::onClosing() {
    // The contents window of the new load takes over; the console waits for it.
    if (m_saved)
        passOpenerTo(&frmMov_DespachosBeeTData::instance());
    return true;
}

} // namespace despachos
