/*
 * Lists the trips of one distribution centre in a window whose columns come from a list of
 * TripColumn entries. The centre drop-down's Tag holds the chosen centre, and listar() queries
 * tripsCall() with it to refill the report list, keying each row by the first column's value.
 * Choosing a centre relists, activating a row opens that trip, and Escape closes the window.
 */
#include "widgets/CentreTripsConsole.h"

#include "core/CatalogCalls.h"
#include "core/DbScope.h"
#include "core/Format.h"
#include "core/Sql.h"
#include "widgets/DropDown.h"
#include "widgets/KeptSelection.h"
#include "widgets/KeyFilters.h"
#include "widgets/ReportList.h"
#include "widgets/Tag.h"
#include "widgets/WindowParts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

namespace despachos {

CentreTripsConsole::CentreTripsConsole(QWidget* parent, const QString& name, const QString& title,
                                       const QString& banner, QList<TripColumn> columns)
    : AppWindow(parent), m_columns(std::move(columns)) {
    setObjectName(name);
    setWindowTitle(title);

    idCD = new DropDown(this);
    idCD->setObjectName(QStringLiteral("idCD"));
    idCD->setMinimumWidth(260);
    auto* centre = new QHBoxLayout;
    centre->addWidget(new QLabel(QStringLiteral(" CD:"), this));
    centre->addWidget(idCD);
    centre->addStretch();

    lvData = new ReportList(this);
    lvData->setObjectName(QStringLiteral("lvData"));
    QStringList headings;
    for (const TripColumn& column : m_columns)
        headings.append(column.heading);
    lvData->setColumns(headings);
    // A width of zero or less leaves that section at the list's default width.
    for (int at = 0; at < m_columns.size(); ++at) {
        if (m_columns[at].width > 0)
            lvData->header()->resizeSection(at, m_columns[at].width);
    }

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(12, 12, 12, 12);
    m_layout->setSpacing(10);
    m_layout->addWidget(Banner(this, banner));
    m_layout->addLayout(centre);
    m_layout->addWidget(lvData, 1);
    setTabOrder(idCD, lvData);

    // activated fires only on the user's choice, so the refill in onOpening does not relist by
    // itself.
    connect(idCD, &QComboBox::activated, this, [this] {
        SetTag(idCD, idCD->currentKey());
        listar();
    });
    connect(lvData, &ReportList::rowActivated, this, [this] {
        if (const std::optional<qint64> trip = selectedTrip())
            openTrip(*trip);
    });
    onKey(lvData, Qt::Key_Escape, [this] { close(); });
}

// The buttons go below the list, as the layout's last item.
void CentreTripsConsole::addButtons(QHBoxLayout* buttons) {
    m_layout->addLayout(buttons);
}

void CentreTripsConsole::onOpening() {
    // Each opening starts on centre 0: nothing chosen in the selector.
    FillList(idCD, QStringLiteral("CentroDespacho"), QStringLiteral("idCD"), DespachosCDCalls::CentreList(),
             true, QStringLiteral("N"), QString());
}

// Runs after onOpening on each opening, so the first listing uses the reset selector.
void CentreTripsConsole::onActivated() {
    listar();
    lvData->setFocus(Qt::OtherFocusReason);
}

void CentreTripsConsole::listar() {
    // The current row's text is kept before the list is cleared, so that SelectKeptRow can select
    // the same trip again after the reload.
    const int current = lvData->currentRow();
    const QString selected = current < 0 ? QString() : lvData->rowText(current);
    DbScope scope;
    // Without a database scope the rows already shown stay as they were.
    if (!scope)
        return;
    RowSet rows = scope.query(tripsCall(qint64(TagNumber(idCD))));
    lvData->clearRows();
    const QString dateFormat = QStringLiteral("dd-MMM-yyyy");
    for (; rows.ok() && !rows.eof(); rows.moveNext()) {
        QStringList texts;
        for (const TripColumn& column : m_columns)
            texts.append(column.date ? Format(rows.value(column.resultColumn), dateFormat)
                                     : rows.text(column.resultColumn));
        // The first column's result is the row key, so it must be the trip id that selectedTrip
        // returns.
        lvData->addRow(texts, IntegerValue(rows.value(m_columns.first().resultColumn)));
    }
    SelectKeptRow(
        lvData->rowCount(), selected, [this](int row) { return lvData->rowText(row); },
        [this](int row) { lvData->selectRow(row); });
}

std::optional<qint64> CentreTripsConsole::selectedTrip() const {
    const int row = lvData->currentRow();
    // An empty list or no current row gives no trip.
    return lvData->rowCount() == 0 || row < 0 ? std::nullopt : lvData->rowKey(row);
}

} // namespace despachos
