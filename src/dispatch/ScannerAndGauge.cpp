#include "dispatch/ScannerAndGauge.h"

#include "core/DbGateway.h"
#include "core/InvoiceCode.h"
#include "core/Sql.h"
#include "core/UiSeam.h"
#include "dispatch/frmMov_DespachosAdd.h"
#include "widgets/CheckGrid.h"
#include "widgets/CheckGridModel.h"
#include "widgets/KeyFilters.h"
#include "widgets/LoadGauge.h"
#include "widgets/TextWidth.h"
#include "widgets/WindowParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace despachos {

namespace {

using Add = frmMov_DespachosAdd;

} // namespace

ScannerAndGauge::ScannerAndGauge(QWidget* window, CheckGrid* grid)
    : QObject(window), m_window(window), m_grid(grid), m_gauge(new LoadGauge(window)),
      m_box(new QLineEdit(window)), m_row(new QHBoxLayout) {
    m_gauge->setVisible(false);
    // The figures change with every mark: each keeps the width of a large weight, so that the
    // window's width never follows them (past the screen's edge under a large font).
    for (const QString& figure : {u"lPesoMaximo"_s, u"lPesoActual"_s, u"lPesoMarcadas"_s})
        KeepWidthFor(m_gauge->findChild<QLabel*>(figure), u"000,000.00 Kg"_s);
    m_box->setObjectName(u"tEscanear"_s);
    // Wide enough for a long series and number in any font and at any scale.
    KeepWidthFor(m_box, u"WWW-00000000"_s);
    auto* caption = new QLabel(u"Escanear factura:"_s, window);
    caption->setBuddy(m_box);
    m_status = new QStatusBar(window);
    m_status->setObjectName(u"SBEstado"_s);
    m_status->setSizeGripEnabled(false);

    m_row->setSpacing(8);
    m_row->addWidget(m_gauge);
    m_row->addStretch();
    m_row->addWidget(caption);
    m_row->addWidget(m_box);

    onKey(m_box, Qt::Key_Return, [this] { scan(); });
    // Marks change one by one (a click, Space, the scanner, each invoice added) or all at once
    // ("Marcar Todas"); a new list has none.
    CheckGridModel* marks = m_grid->gridModel();
    connect(marks, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& first, const QModelIndex& last) {
                if (first.column() <= Add::ColSeleccionar && Add::ColSeleccionar <= last.column())
                    marksChanged();
            });
    connect(marks, &QAbstractItemModel::modelReset, this, &ScannerAndGauge::marksChanged);
}

void ScannerAndGauge::start(const std::optional<VehicleLoad>& tripLoad) {
    m_gauge->setVisible(tripLoad.has_value());
    if (tripLoad)
        m_gauge->setTrip(*tripLoad);
    m_box->clear();
    m_status->clearMessage();
}

void ScannerAndGauge::tripLoadRead(const VehicleLoad& tripLoad) {
    if (!m_gauge->isVisibleTo(m_window))
        return;
    m_gauge->setTrip(tripLoad);
    showMarked();
}

void ScannerAndGauge::listRead(const RowSet& rows) {
    m_weightsListed = rows.columnIndex(u"Peso"_s) >= 0;
}

void ScannerAndGauge::marksChanged() {
    // Every change of a burst (thousands of marks taken off one by one as their invoices are
    // added) is weighed once, when the burst is over.
    if (m_loadPending || !m_gauge->isVisibleTo(m_window))
        return;
    m_loadPending = true;
    QTimer::singleShot(0, this, [this] {
        m_loadPending = false;
        showMarked();
    });
}

void ScannerAndGauge::showMarked() {
    if (!m_gauge->isVisibleTo(m_window))
        return;
    if (!m_weightsListed) {
        m_gauge->setMarked(std::nullopt);
        return;
    }
    const CheckGridModel& model = *m_grid->gridModel();
    double marked = 0.0;
    for (int row : model.checkedRows(Add::ColSeleccionar))
        marked += WeightValue(model.value(row, Add::ColPeso));
    m_gauge->setMarked(marked);
}

int ScannerAndGauge::rowOfInvoice(const InvoiceCode& code) const {
    const CheckGridModel& model = *m_grid->gridModel();
    for (int row = 0; row < model.rowCount(); ++row) {
        if (IntegerValue(model.value(row, Add::ColNumero)) == code.Numero &&
            model.text(row, Add::ColSerie).trimmed().compare(code.Serie, Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

void ScannerAndGauge::scan() {
    const QString typed = m_box->text().trimmed();
    if (typed.isEmpty())
        return;
    const std::optional<InvoiceCode> code = ReadInvoiceCode(typed);
    const int row = code ? rowOfInvoice(*code) : -1;
    if (row < 0) {
        ShowStatus(m_status, code ? u"La factura %1 no está en la lista."_s.arg(code->text())
                                  : u"\"%1\" no es una serie y número de factura."_s.arg(typed));
        ui().beep();
        // Selected, so that the next scan replaces it and a typing error can be mended.
        m_box->selectAll();
        return;
    }
    m_box->clear();
    CheckGridModel& model = *m_grid->gridModel();
    if (model.isChecked(row, Add::ColSeleccionar)) {
        m_grid->setCurrentCell(row, Add::ColSeleccionar);
        ShowStatus(m_status, u"La factura %1 ya está marcada."_s.arg(code->text()));
        return;
    }
    model.setChecked(row, Add::ColSeleccionar, true);
    // Said on the status line as well: the mark is out of sight while the focus stays in the box,
    // and a screen reader would otherwise hear nothing of a scan that worked.
    if (m_grid->setCurrentCell(row, Add::ColSeleccionar))
        ShowStatus(m_status, u"La factura %1 quedó marcada."_s.arg(code->text()));
    else
        ShowStatus(m_status,
                   u"La factura %1 quedó marcada; un filtro la oculta de la lista."_s.arg(code->text()));
}

} // namespace despachos
