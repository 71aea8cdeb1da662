/*
 * Runs one shared filter dialog with three tabs (a date range, a text, and a true or false choice)
 * that narrows one column of a check-box grid. Filtrar stores the caller and the grid cell in
 * setTarget, then opens the dialog as the caller's child. Each opening goes through onOpening to
 * abrir, which resets every field and enables only the tab that matches the column's kind. filtrar
 * builds one ColumnFilter from all three tabs, hands it to ApplyColumnFilter and closes. onClosing
 * reactivates a caller that only disabled itself, using the m_givesBackCaller flag that abrir set.
 */
#include "lookups/zFiltro.h"

#include "widgets/CheckGridModel.h"
#include "widgets/GridFilter.h"
#include "widgets/KeyFilters.h"
#include "widgets/WindowParts.h"

#include <QDate>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace despachos {

namespace {

// The values follow the order of the addTab calls below (dates, then text, then check), and abrir
// enables and selects tabs by them.
enum Tab { DateTab = 0, TextTab = 1, CheckTab = 2 };

// Each box starts on today and has a calendar popup; abrir sets it to today again on every
// opening.
QDateEdit* dateBox(QWidget* parent, const QString& name) {
    auto* box = new QDateEdit(QDate::currentDate(), parent);
    box->setObjectName(name);
    // English month abbreviations whatever the machine's locale, as every date of the program.
    box->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    // Two-digit day, three-letter English month and four-digit year, separated by hyphens.
    box->setDisplayFormat(QStringLiteral("dd-MMM-yyyy"));
    box->setCalendarPopup(true);
    return box;
}

// Radio buttons of one group cannot be unchecked one by one; a fresh opening unchecks both.
void uncheck(QRadioButton* first, QRadioButton* second) {
    first->setAutoExclusive(false);
    second->setAutoExclusive(false);
    first->setChecked(false);
    second->setChecked(false);
    // Exclusivity comes back once both buttons are off, so a user's click still leaves at most one
    // of them checked.
    first->setAutoExclusive(true);
    second->setAutoExclusive(true);
}

} // namespace

// The widgets are built once for the single dialog and reused by every opening; abrir clears what
// the previous opening left behind.
zFiltro::zFiltro(QWidget* parent) : AppWindow(parent) {
    setObjectName(QStringLiteral("zFiltro"));
    setWindowTitle(QStringLiteral("Filtros"));

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));

    auto* datePage = new QWidget(SSTab1);
    fInicial = dateBox(datePage, QStringLiteral("fInicial"));
    fFinal = dateBox(datePage, QStringLiteral("fFinal"));
    auto* dates = new QFormLayout(datePage);
    dates->addRow(QStringLiteral("Fecha Inicial:"), fInicial);
    dates->addRow(QStringLiteral("Fecha Final:"), fFinal);

    auto* textPage = new QWidget(SSTab1);
    Texto = new QLineEdit(textPage);
    Texto->setObjectName(QStringLiteral("Texto"));
    installSelectAllOnFocus(Texto);
    auto* text = new QFormLayout(textPage);
    text->addRow(QStringLiteral("Texto a Filtrar:"), Texto);

    auto* checkPage = new QWidget(SSTab1);
    opT = new QRadioButton(QStringLiteral("Posee (Verdadero)"), checkPage);
    opT->setObjectName(QStringLiteral("opT"));
    opF = new QRadioButton(QStringLiteral("No Posee (Falso)"), checkPage);
    opF->setObjectName(QStringLiteral("opF"));
    auto* checks = new QVBoxLayout(checkPage);
    checks->addWidget(opT);
    checks->addWidget(opF);
    checks->addStretch();

    // All three pages share one caption and are added in the order of the Tab values.
    SSTab1->addTab(datePage, QStringLiteral("Filtros"));
    SSTab1->addTab(textPage, QStringLiteral("Filtros"));
    SSTab1->addTab(checkPage, QStringLiteral("Filtros"));
    // The three pages share their caption; a screen reader tells them apart by what they filter.
    SSTab1->tabBar()->setAccessibleName(QStringLiteral("Filtros"));
    SSTab1->tabBar()->setAccessibleTabName(0, QStringLiteral("Filtros: fechas"));
    SSTab1->tabBar()->setAccessibleTabName(1, QStringLiteral("Filtros: texto"));
    SSTab1->tabBar()->setAccessibleTabName(2, QStringLiteral("Filtros: verdadero o falso"));

    btActualizar = CommandButton(this, QStringLiteral("btActualizar"), QStringLiteral("Filtrar"));
    btRegresar = CommandButton(this, QStringLiteral("btRegresar"), QStringLiteral("Salir"));
    QHBoxLayout* buttons = ButtonRow({}, {btActualizar, btRegresar});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    layout->addWidget(SSTab1);
    layout->addLayout(buttons);

    // The chain runs through the fields of every page in turn and ends on the two buttons.
    setTabOrder(fInicial, fFinal);
    setTabOrder(fFinal, Texto);
    setTabOrder(Texto, opT);
    setTabOrder(opT, opF);
    setTabOrder(opF, btActualizar);
    setTabOrder(btActualizar, btRegresar);
    installFormNavigation(this);
    // Typing the text and pressing Enter filters; Esc leaves from anywhere, as "Salir".
    onKey(Texto, Qt::Key_Return, [this] { filtrar(); });
    onKey(this, Qt::Key_Escape, [this] { close(); });

    // "Filtrar" applies the filter before it closes, while "Salir" only closes; either way
    // onClosing runs.
    connect(btActualizar, &QPushButton::clicked, this, &zFiltro::filtrar);
    connect(btRegresar, &QPushButton::clicked, this, &QWidget::close);

    // Width is fixed at 380 and the height is the one the layout asks for.
    resize(380, sizeHint().height());
}

// Every call returns the same window, so its state persists between uses until abrir resets it.
zFiltro& zFiltro::instance() {
    return uniqueWindow<zFiltro>();
}

void zFiltro::Filtrar(AppWindow* caller, const FilterTarget& target) {
    zFiltro& dialog = instance();
    // The target must be set before openChild, because onOpening reads it during the opening.
    dialog.setTarget(caller, target);
    caller->openChild(&dialog);
}

void zFiltro::setTarget(AppWindow* caller, const FilterTarget& target) {
    m_caller = caller;
    m_target = target;
}

void zFiltro::onOpening() {
    abrir();
}

void zFiltro::abrir() {
    // A caller that showed the dialog by itself, not as its child, waits disabled all the same
    // and is given back on closing.
    m_givesBackCaller = m_caller && !opener();
    if (m_givesBackCaller)
        m_caller->waitFor(this);

    fInicial->setDate(QDate::currentDate());
    fFinal->setDate(QDate::currentDate());
    Texto->clear();
    uncheck(opT, opF);

    using Kind = CheckGridModel::ColumnKind;
    const CheckGridModel* grid = m_target.FilterGrid ? m_target.FilterGrid->gridModel() : nullptr;
    const Kind kind = grid ? grid->columnKind(m_target.FilterColumn) : Kind::Other;
    // Other covers a missing grid too, since FilterGrid is a QPointer that reads null once the
    // grid is gone; all three tabs are then enabled and the date tab is shown.
    const bool anyKind = kind == Kind::Other;
    SSTab1->setTabEnabled(DateTab, anyKind || kind == Kind::Date);
    SSTab1->setTabEnabled(TextTab, anyKind || kind == Kind::Text);
    SSTab1->setTabEnabled(CheckTab, anyKind || kind == Kind::Check);

    QWidget* first = fInicial;
    switch (kind) {
    case Kind::Date:
    case Kind::Other:
        SSTab1->setCurrentIndex(DateTab);
        break;
    case Kind::Text: {
        SSTab1->setCurrentIndex(TextTab);
        // The Text case is reached only when grid is non-null. A row of -1 (the header) or one
        // past rowCount falls back to the text of the grid's current cell.
        const int row = m_target.FilterRow;
        if (row >= 0 && row < grid->rowCount())
            Texto->setText(grid->text(row, m_target.FilterColumn));
        else
            Texto->setText(
                grid->text(m_target.FilterGrid->currentRow(), m_target.FilterGrid->currentColumn()));
        first = Texto;
        break;
    }
    case Kind::Check:
        SSTab1->setCurrentIndex(CheckTab);
        first = opT;
        break;
    }
    // Focus goes to the first field of the tab that is shown: fInicial, Texto or opT.
    first->setFocus(Qt::OtherFocusReason);
}

void zFiltro::filtrar() {
    if (m_target.FilterGrid) {
        ColumnFilter filter;
        filter.from = fInicial->date();
        filter.to = fFinal->date();
        filter.text = Texto->text();
        // With neither radio checked, the check part of the filter is Neither.
        filter.check = opT->isChecked()   ? CheckChoice::Checked
                       : opF->isChecked() ? CheckChoice::Unchecked
                                          : CheckChoice::Neither;
        // The filter carries the values of all three pages, whichever tab is shown. If the grid is
        // gone, nothing is applied and the dialog only closes.
        ApplyColumnFilter(*m_target.FilterGrid->gridModel(), m_target.FilterColumn, filter);
    }
    close();
}

bool zFiltro::onClosing() {
    // The opener of a child is given back by the window itself; a caller that only disabled
    // itself is given back here.
    if (m_givesBackCaller && m_caller)
        m_caller->reactivate();
    // Cleared so that a later close without a fresh abrir gives nothing back twice; onClosing
    // returns true and never refuses the close.
    m_givesBackCaller = false;
    return true;
}

} // namespace despachos
