/*
 * Loads the dispatch score of the period between `De` and `A` and shows its figures, its slowest
 * customers and three charts, or a message when there is nothing to show. `cargarCubo` gets the
 * rows through `LoadScoreRows`, whose progress callback updates the bar and pumps events on long
 * periods so that "Cancelar" can set `m_cancel`. `DispatchScore::compute` turns the rows into
 * `m_score`, which `showScore`, the export and the print preview all read. Those two reload
 * through `scoreOfDatesShown` when the dates differ from the period loaded. `m_loading` refuses a
 * second load and keeps the window open while one runs.
 */
#include "reports/frmRep_Estadistica.h"

#include "core/BusyCursor.h"
#include "core/Format.h"
#include "core/SharedImageList.h"
#include "core/UiSeam.h"
#include "documents/arRep_Estadistica.h"
#include "printing/XlsWriter.h"
#include "reports/ChartView.h"
#include "reports/ScoreChart.h"
#include "widgets/ControlNames.h"
#include "widgets/DateBox.h"
#include "widgets/ReportList.h"
#include "widgets/ReportPreview.h"
#include "widgets/WindowParts.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace despachos {

namespace {

// A chart of the statistics, its name the one the window's controls are found by.
ChartView* chartView(QWidget* parent, const QString& name) {
    auto* view = new ChartView(parent);
    view->setObjectName(name);
    return view;
}

// A list as wide as its columns, its frame and a vertical scroll bar, so that the room it does
// not need goes to its neighbours.
void fitWidthToColumns(ReportList* list) {
    const QAbstractItemView* view = list; // where the content's width per column is public
    // The frame's two edges and a scroll bar are counted even when no bar shows, so rows that
    // later overflow do not squeeze the columns.
    int width = 2 * list->frameWidth() + list->verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < list->columnCount(); ++column)
        width += std::max(list->header()->sectionSizeHint(column), view->sizeHintForColumn(column));
    list->setFixedWidth(width);
}

// Shown on the message page after a load, and as an error when exporting or previewing an empty
// period.
QString emptyPeriod(const QDate& from, const QDate& to) {
    return QStringLiteral("No hay facturas entregadas ni pendientes del ") +
           Format(from, QStringLiteral("dd-MMM-yyyy")) + QStringLiteral(" al ") +
           Format(to, QStringLiteral("dd-MMM-yyyy")) + u'.';
}

} // namespace

frmRep_Estadistica::frmRep_Estadistica(QWidget* parent) : AppWindow(parent) {
    setObjectName(QStringLiteral("frmRep_Estadistica"));
    setWindowTitle(QStringLiteral("Puntaje de Despachos"));

    De = CreateDateBox(this, QStringLiteral("De"));
    A = CreateDateBox(this, QStringLiteral("A"));
    Cubo = CommandButton(this, QStringLiteral("Cubo"), QStringLiteral("Cargar Cubo"));
    Exportar = new QToolButton(this);
    Exportar->setObjectName(QStringLiteral("Exportar"));
    Exportar->setToolTip(QStringLiteral("Exportar a Excel"));
    Exportar->setAccessibleName(Exportar->toolTip());
    Exportar->setIcon(QIcon(QPixmap::fromImage(sharedImageList().image(SharedImageList::Chart))));
    Exportar->setIconSize(QSize(24, 24));
    Exportar->setAutoRaise(true);
    PrintPreviewButton =
        CommandButton(this, QStringLiteral("PrintPreviewButton"), QStringLiteral("Print Preview"));
    pbAvance = new QProgressBar(this);
    pbAvance->setObjectName(QStringLiteral("pbAvance"));
    pbAvance->setTextVisible(false);
    pbAvance->setMaximumWidth(160);
    cCancelar = CommandButton(this, QStringLiteral("cCancelar"), QStringLiteral("Cancelar"));
    // Hidden until a load of a period longer than `LongPeriodDays` shows them.
    pbAvance->hide();
    cCancelar->hide();

    auto* period = new QHBoxLayout;
    period->setSpacing(8);
    period->addWidget(Caption(this, QStringLiteral("De:"), De));
    period->addWidget(De);
    period->addSpacing(8);
    period->addWidget(Caption(this, QStringLiteral("A:"), A));
    period->addWidget(A);
    period->addSpacing(12);
    period->addWidget(Cubo);
    period->addWidget(pbAvance);
    period->addWidget(cCancelar);
    period->addStretch();
    period->addWidget(Exportar);
    period->addWidget(PrintPreviewButton);

    // Where the scores show: a message until a period with data is loaded, then the figures
    // beside the charts.
    auto* area = new QFrame(this);
    area->setObjectName(QStringLiteral("Area"));
    area->setFrameShape(QFrame::StyledPanel);
    area->setBackgroundRole(QPalette::Base);
    area->setAutoFillBackground(true);
    m_pages = new QStackedWidget(area);
    lMensaje = new QLabel(m_pages);
    lMensaje->setObjectName(QStringLiteral("lMensaje"));
    lMensaje->setAlignment(Qt::AlignCenter);
    lMensaje->setWordWrap(true);
    lMensaje->setTextFormat(Qt::PlainText);
    // The message is page 0; the scores, added next, are page 1, which `showScore` selects by
    // index.
    m_pages->addWidget(lMensaje);

    auto* scores = new QWidget(m_pages);
    lvCifras = new ReportList(scores);
    lvCifras->setObjectName(QStringLiteral("lvCifras"));
    lvCifras->setAccessibleName(QStringLiteral("Cifras"));
    lvCifras->setColumns({QStringLiteral("Cifra"), QStringLiteral("Valor")});
    lvCifras->setColumnAlignment(1, Qt::AlignRight);
    lvCifras->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    lvCifras->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    lvClientes = new ReportList(scores);
    lvClientes->setObjectName(QStringLiteral("lvClientes"));
    lvClientes->setAccessibleName(DispatchScore::slowestTitle());
    lvClientes->setColumns({QStringLiteral("Cliente"), QStringLiteral("Nombre"), QStringLiteral("Facturas"),
                            QStringLiteral("Días prom.")});
    lvClientes->setColumnAlignment(2, Qt::AlignRight);
    lvClientes->setColumnAlignment(3, Qt::AlignRight);
    // Every column as wide as its contents, the name whole; the last one takes what is left.
    for (int column : {0, 1, 2})
        lvClientes->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    chDias = chartView(scores, QStringLiteral("chDias"));
    chPeso = chartView(scores, QStringLiteral("chPeso"));
    chPendientes = chartView(scores, QStringLiteral("chPendientes"));

    // The figures and the slowest customers side by side, the figures as wide as they need and
    // the customers the rest; the three charts in a row beneath.
    auto* slowest = new QVBoxLayout;
    slowest->setSpacing(4);
    lClientes = new QLabel(DispatchScore::slowestTitle(), scores);
    lClientes->setObjectName(QStringLiteral("lClientes"));
    slowest->addWidget(lClientes);
    slowest->addWidget(lvClientes);
    auto* lists = new QHBoxLayout;
    lists->setSpacing(10);
    lists->addWidget(lvCifras);
    lists->addLayout(slowest, 1);
    auto* charts = new QHBoxLayout;
    charts->setSpacing(8);
    for (ChartView* chart : {chDias, chPeso, chPendientes})
        charts->addWidget(chart, 1);
    auto* scoresLayout = new QVBoxLayout(scores);
    scoresLayout->setContentsMargins(0, 0, 0, 0);
    scoresLayout->setSpacing(10);
    // The lists take three parts of the height to the charts' two.
    scoresLayout->addLayout(lists, 3);
    scoresLayout->addLayout(charts, 2);
    m_pages->addWidget(scores);

    auto* areaLayout = new QVBoxLayout(area);
    areaLayout->setContentsMargins(6, 6, 6, 6);
    areaLayout->addWidget(m_pages);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    layout->addLayout(period);
    layout->addWidget(area, 1);

    resize(1180, 720);

    connect(Cubo, &QPushButton::clicked, this, [this] { cargarCubo(); });
    connect(Exportar, &QToolButton::clicked, this, &frmRep_Estadistica::exportar);
    connect(PrintPreviewButton, &QPushButton::clicked, this, &frmRep_Estadistica::printPreview);
    // Only raises the flag; the load sees it at its next progress call, which returns false.
    connect(cCancelar, &QPushButton::clicked, this, [this] { m_cancel = true; });
}

frmRep_Estadistica& frmRep_Estadistica::instance() {
    return uniqueWindow<frmRep_Estadistica>();
}

void frmRep_Estadistica::onOpening() {
    const QDate today = QDate::currentDate();
    // Starts at the first day of the current month.
    De->setDate(QDate(today.year(), today.month(), 1));
    A->setDate(today);
    // A score of an earlier opening is dropped, so exporting or previewing before a load loads
    // first.
    m_score.reset();
    showMessage(QStringLiteral("Elija el período y presione Cargar Cubo."));
}

bool frmRep_Estadistica::onClosing() {
    // The flag makes a running load's progress callback return false; returning false while
    // loading keeps the window until `cargarCubo` has finished.
    m_cancel = true;
    return !m_loading;
}

bool frmRep_Estadistica::cargarCubo() {
    // Refuses a second load while events pumped during one are being handled.
    if (m_loading)
        return false;
    const QDate from = De->date();
    const QDate to = A->date();
    // Equal dates are allowed and load a single day.
    if (from > to) {
        ShowError(QStringLiteral("La fecha inicial no puede ser mayor que la fecha final"));
        return false;
    }
    // Days counted inclusively: 1 to 31 January gives 30 + 1 = 31, not over 31, so no progress
    // shows; 1 January to 1 February gives 32 and does show it.
    const bool longPeriod = from.daysTo(to) + 1 > LongPeriodDays;
    // Cleared first, so a cancelled or failed load leaves `score()` at nullptr rather than the
    // earlier period.
    m_score.reset();
    ScoreLoad result = ScoreLoad::Failed;
    {
        BusyCursor busy;
        // Also clears `m_cancel`, so a cancel left over from an earlier load cannot stop this one.
        setLoading(true, longPeriod);
        ScoreRows rows;
        result = LoadScoreRows(from, to, &rows, [this, longPeriod](int done, int total) {
            // Short loads pump no events, so input waits until the load ends; "Cancelar" is hidden
            // for them.
            if (longPeriod) {
                pbAvance->setMaximum(total);
                pbAvance->setValue(done);
                // The calls run one after the other on this thread; between them "Cancelar" is heard.
                QCoreApplication::processEvents();
            }
            return !m_cancel;
        });
        // Only a complete load gives a score; a cancelled or failed one leaves `m_score` empty.
        if (result == ScoreLoad::Loaded)
            m_score = DispatchScore::compute(from, to, rows);
        // Controls come back and the bar hides before the result or its message is shown.
        setLoading(false, false);
    }
    if (!m_score) {
        // Any result but a cancel is reported as a failure to load.
        showMessage(result == ScoreLoad::Cancelled ? QStringLiteral("Carga cancelada.")
                                                   : QStringLiteral("No se pudo cargar el período."));
        return false;
    }
    showScore();
    return true;
}

void frmRep_Estadistica::setLoading(bool loading, bool showProgress) {
    m_loading = loading;
    // Cleared on both entering and leaving a load, so each load starts with no cancel pending.
    m_cancel = false;
    // Cast one by one so the list has a single element type.
    for (QWidget* control : {static_cast<QWidget*>(De), static_cast<QWidget*>(A), static_cast<QWidget*>(Cubo),
                             static_cast<QWidget*>(Exportar), static_cast<QWidget*>(PrintPreviewButton)})
        control->setEnabled(!loading);
    pbAvance->setValue(0);
    pbAvance->setVisible(showProgress);
    cCancelar->setVisible(showProgress);
}

void frmRep_Estadistica::showMessage(const QString& text) {
    lMensaje->setText(text);
    m_pages->setCurrentWidget(lMensaje);
}

void frmRep_Estadistica::showScore() {
    const DispatchScore& score = *m_score;
    // A period with neither delivered nor pending invoices shows the message page instead of empty
    // lists and charts.
    if (score.isEmpty()) {
        showMessage(emptyPeriod(score.from, score.to));
        return;
    }
    lvCifras->clearRows();
    for (const ScoreFigure& figure : score.figures())
        lvCifras->addRow({figure.label, figure.text});
    // Refitted after the rows go in, since the widths come from the contents.
    fitWidthToColumns(lvCifras);
    lvClientes->clearRows();
    for (const CustomerTime& customer : score.slowest)
        lvClientes->addRow({customer.code, customer.name,
                            Format(double(customer.invoices), QStringLiteral("#,##0")),
                            Format(customer.averageDays, QStringLiteral("#,##0.00"))});
    chDias->setChart(ScoreChart::DeliveryDays(score));
    chPeso->setChart(ScoreChart::WeightPerDay(score));
    chPendientes->setChart(ScoreChart::BacklogByAge(score));
    m_pages->setCurrentIndex(1);
}

const DispatchScore* frmRep_Estadistica::scoreOfDatesShown() {
    // The loaded score is reused only when both dates still match exactly.
    const bool loaded = m_score && m_score->from == De->date() && m_score->to == A->date();
    // When the load fails, `cargarCubo` has already put its message on the page.
    if (!loaded && !cargarCubo())
        return nullptr;
    // An empty period has nothing to save or print, so the message comes as an error instead.
    if (m_score->isEmpty()) {
        ShowError(emptyPeriod(m_score->from, m_score->to));
        return nullptr;
    }
    // Points into `m_score`, which stays the same until the next load resets it.
    return &*m_score;
}

void frmRep_Estadistica::exportar() {
    const DispatchScore* loaded = scoreOfDatesShown();
    if (!loaded)
        return;
    // The score writes the workbook itself to the path given, setting `error` when it cannot.
    ExportToAskedFile(
        [loaded](const QString& path, QString* error) { return loaded->saveWorkbook(path, error); });
}

void frmRep_Estadistica::printPreview() {
    const DispatchScore* loaded = scoreOfDatesShown();
    if (!loaded)
        return;
    BusyCursor busy;
    // The three charts are drawn as pictures of the size the report asks for, then the prepared
    // report opens in the preview.
    ReportPreview::open(
        arRep_Estadistica::Prepare(*loaded, ScoreChart::Pictures(*loaded, arRep_Estadistica::ChartPixels())));
}

} // namespace despachos
