/*
 * Builds the connection detail form and moves one ConnectionEntry between it and the list window.
 * Nueva or Modificar records the target list, the mode and the row, then fills the fields through
 * mostrar. grabar checks the two required texts, builds an entry from the fields and passes it to
 * the list's AgregarFila or ModificarFila according to the mode, then closes. The list is held
 * through a QPointer, so when the list window is gone grabar only closes.
 */
#include "access/frmCat_ConexionesData.h"

#include "access/frmCat_Conexiones.h"
#include "core/Routines.h"
#include "core/UiSeam.h"
#include "widgets/KeyFilters.h"
#include "widgets/TextWidth.h"
#include "widgets/WindowParts.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace despachos {

namespace {

// A plain editable field with the given object name that selects all its text when it gains focus.
QLineEdit* textBox(QWidget* parent, const QString& name) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    installSelectAllOnFocus(box);
    return box;
}

} // namespace

frmCat_ConexionesData::frmCat_ConexionesData(QWidget* parent) : AppWindow(parent) {
    setObjectName(QStringLiteral("frmCat_ConexionesData"));
    setWindowTitle(QStringLiteral("Detalle de Conexion"));

    // The number is shown but cannot be edited or focused: it comes from Nueva or from the entry
    // being changed, and grabar reads it back with toInt.
    Correlativo = new QLineEdit(this);
    Correlativo->setObjectName(QStringLiteral("Correlativo"));
    Correlativo->setReadOnly(true);
    Correlativo->setFocusPolicy(Qt::NoFocus);
    KeepWidthFor(Correlativo, QStringLiteral("00000000"), TextWidthBound::AtMost);
    Descripcion = textBox(this, QStringLiteral("Descripcion"));
    Servidor = textBox(this, QStringLiteral("Servidor"));
    WS1 = textBox(this, QStringLiteral("WS1"));
    WS2 = textBox(this, QStringLiteral("WS2"));
    WebService = new QCheckBox(this);
    WebService->setObjectName(QStringLiteral("WebService"));
    btActualizar = CommandButton(this, QStringLiteral("btActualizar"), QStringLiteral("Grabar"));
    btRegresar = CommandButton(this, QStringLiteral("btRegresar"), QStringLiteral("Salir"));

    auto* fields = new QFormLayout;
    fields->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fields->setVerticalSpacing(8);
    fields->addRow(QStringLiteral("Correlativo:"), Correlativo);
    fields->addRow(QStringLiteral("Empresa:"), Descripcion);
    fields->addRow(QStringLiteral("Servidor:"), Servidor);
    fields->addRow(QStringLiteral("WS1:"), WS1);
    fields->addRow(QStringLiteral("WS2:"), WS2);
    fields->addRow(QStringLiteral("WebService:"), WebService);

    QHBoxLayout* buttons = ButtonRow({}, {btActualizar, btRegresar});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->setSpacing(14);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    // The tab chain starts at Descripcion because Correlativo takes no focus.
    setTabOrder(Descripcion, Servidor);
    setTabOrder(Servidor, WS1);
    setTabOrder(WS1, WS2);
    setTabOrder(WS2, WebService);
    setTabOrder(WebService, btActualizar);
    setTabOrder(btActualizar, btRegresar);
    installFormNavigation(this);

    connect(btActualizar, &QPushButton::clicked, this, &frmCat_ConexionesData::grabar);
    connect(btRegresar, &QPushButton::clicked, this, &QWidget::close);

    setMinimumWidth(420);
    // The width is fixed at 460, and the height comes from the layout's size hint.
    resize(460, sizeHint().height());
}

// A row of -1 marks that there is no existing row. grabar chooses AgregarFila by the mode, not by
// the row. The entry shown is a default one apart from its number.
void frmCat_ConexionesData::Nueva(frmCat_Conexiones* list, int number) {
    m_list = list;
    m_mode = QStringLiteral("N");
    m_row = -1;
    ConnectionEntry entry;
    entry.Number = number;
    mostrar(entry);
}

void frmCat_ConexionesData::Modificar(frmCat_Conexiones* list, int row, const ConnectionEntry& entry) {
    m_list = list;
    m_mode = QStringLiteral("M");
    m_row = row;
    mostrar(entry);
}

// The box is ticked only for the exact text "1". Any other value, empty included, shows it clear.
void frmCat_ConexionesData::mostrar(const ConnectionEntry& entry) {
    Correlativo->setText(QString::number(entry.Number));
    Descripcion->setText(entry.NOMBRE);
    Servidor->setText(entry.SERVER);
    WS1->setText(entry.WS1);
    WS2->setText(entry.WS2);
    WebService->setChecked(entry.WEBSERVICE == QLatin1String("1"));
    Descripcion->setFocus();
}

void frmCat_ConexionesData::grabar() {
    // Lengths are counted after TrimSpaces, so at least six characters besides the outer spaces
    // are needed. For example, "Acme  " trims to 4 and is refused, while "Planta" (6) passes. The
    // stored text at 185 is the untrimmed one.
    if (TrimSpaces(Descripcion->text()).size() <= 5) {
        ShowError(QStringLiteral("La descripcion debe ser mayor a 5 caracteres"));
        return;
    }
    if (TrimSpaces(Servidor->text()).size() <= 5) {
        ShowError(QStringLiteral("El servidor debe contener mas de 5 caracteres"));
        return;
    }
    ConnectionEntry entry;
    entry.Number = Correlativo->text().toInt();
    entry.NOMBRE = Descripcion->text();
    entry.SERVER = Servidor->text();
    // The database name is always this fixed value, whatever the edited entry held before.
    entry.DATABASE = QStringLiteral("BrevaliaOne");
    entry.WS1 = WS1->text();
    entry.WS2 = WS2->text();
    // The tick is stored back as "1" or "0", the two values mostrar reads.
    entry.WEBSERVICE = WebService->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    // A null m_list means the list window was destroyed, so the entry is dropped but the window
    // still closes.
    if (m_list) {
        if (m_mode == QLatin1String("N"))
            m_list->AgregarFila(entry);
        else
            m_list->ModificarFila(m_row, entry);
    }
    close();
}

} // namespace despachos
