#include "widgets/ReportPreview.h"

#include "core/UiSeam.h"
#include "printing/ReportPageStore.h"
#include "printing/ReportRenderer.h"
#include "widgets/AppWindow.h"
#include "widgets/ControlNames.h"
#include "widgets/DropDown.h"
#include "widgets/ReportPageView.h"
#include "widgets/ReportPrinter.h"
#include "widgets/WindowFit.h"
#include "widgets/WindowParts.h"
#include "widgets/WindowToolbar.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace despachos {

namespace {

constexpr int TwipsPerInch = 1440;
// Time given to the layout between two rounds of events, in milliseconds.
constexpr int LayoutSlice = 40;
// Longest wait for the first page's paint before the layout goes on, in milliseconds.
constexpr int FirstPaintWait = 200;

// The preview's title: its report's, said to be its preview, so that it is never taken for the
// window that opened it (the statistics window and its report are both "Puntaje de Despachos").
QString previewTitle(const Report& report) {
    return report.title().isEmpty() ? u"Vista Preliminar"_s : report.title() + u" - Vista Preliminar"_s;
}

// A preview is a window to a screen reader, named by its title, as the program's other windows
// are: left to itself Qt exposes a plain widget that is a window as a client area ("filler").
QAccessibleInterface* previewAccessible(const QString& className, QObject* object) {
    if (className != QLatin1String(ReportPreview::staticMetaObject.className()))
        return nullptr;
    return new QAccessibleWidget(static_cast<ReportPreview*>(object), QAccessible::Window);
}

struct ZoomChoice {
    const char* caption;
    ReportPreview::ZoomMode mode;
    int percent;
};

constexpr ZoomChoice ZoomChoices[] = {
    {"Ajustar ancho", ReportPreview::ZoomMode::FitWidth, 0},
    {"Página completa", ReportPreview::ZoomMode::FitPage, 0},
    {"50%", ReportPreview::ZoomMode::Percent, 50},
    {"75%", ReportPreview::ZoomMode::Percent, 75},
    {"100%", ReportPreview::ZoomMode::Percent, 100},
    {"125%", ReportPreview::ZoomMode::Percent, 125},
    {"150%", ReportPreview::ZoomMode::Percent, 150},
    {"200%", ReportPreview::ZoomMode::Percent, 200},
    {"300%", ReportPreview::ZoomMode::Percent, 300},
};

} // namespace

ReportPreview::ReportPreview(std::unique_ptr<Report> report, QWidget* parent)
    : QWidget(parent, Qt::Window), m_report(report ? std::move(report) : std::make_unique<Report>()) {
    static const bool exposed = [] {
        QAccessible::installFactory(previewAccessible);
        return true;
    }();
    Q_UNUSED(exposed)
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(previewTitle(*m_report));
    resize(1000, 800);

    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("tbHerramientas"));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    m_view = new ReportPageView;
    m_view->installEventFilter(this);
    m_view->setDocument(&m_report->document());
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("svPagina"));
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setWidget(m_view);
    // The page is what the preview is for: it has the focus when the preview opens (the arrows
    // and Page keys move over it), and a screen reader tells which page it shows.
    m_scroll->setAccessibleName(u"Página del reporte"_s);
    m_scroll->setFocusPolicy(Qt::StrongFocus);
    OneFocusStop(m_scroll);
    m_scroll->setFocus();

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lEstado"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("pbAvance"));
    m_progress->setTextVisible(false);
    m_progress->setMaximumWidth(240);
    m_cancel = CommandButton(this, QStringLiteral("cCancelar"), QStringLiteral("Cancelar"));
    connect(m_cancel, &QPushButton::clicked, this, &ReportPreview::cancelRun);

    auto* statusRow = new QHBoxLayout;
    statusRow->setContentsMargins(6, 2, 6, 2);
    statusRow->addWidget(m_status, 1);
    statusRow->addWidget(m_progress);
    statusRow->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_scroll, 1);
    layout->addLayout(statusRow);

    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(0);
    connect(m_timer, &QTimer::timeout, this, &ReportPreview::continueRun);

    MakeReachableByTab(m_toolbar);
    buildToolbar();
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
    m_report->toolbar().setChangedHandler([this] { syncToolbar(); });
    // Deferred: both are asked for from inside the report's own events.
    m_report->setPreviewHandlers(
        [this] { QTimer::singleShot(0, this, [this] { start(); }); },
        [this] { QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection); });
    m_progress->hide();
    m_cancel->hide();
    updateStatus();
    // Its rows are read as the layout reaches them and its pages go to a file of its own as they
    // are laid out: a long report holds a few of each, however many it shows.
    m_report->setReadAsLaidOut(true);
    m_report->setPageStore(std::make_unique<ReportPageStore>());
}

ReportPreview::~ReportPreview() {
    m_timer->stop();
    m_report->toolbar().setChangedHandler(nullptr);
    m_report->setPreviewHandlers(nullptr, nullptr);
    m_report->end();
}

ReportPreview* ReportPreview::open(std::unique_ptr<Report> report, std::function<void()> onClosed,
                                   QWidget* parent) {
    if (!report)
        return nullptr;
    if (onClosed)
        report->setEndHandler(std::move(onClosed));
    auto* preview = new ReportPreview(std::move(report), parent);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    FitWindowToScreen(preview);
    preview->show();
    // Again with the frame the window system gave it.
    QTimer::singleShot(0, preview, [preview] { FitWindowToScreen(preview); });
    if (!preview->start())
        return nullptr;
    return preview;
}

ReportPreview* ReportPreview::openFor(AppWindow* waiting, std::unique_ptr<Report> report,
                                      std::function<void()> onClosed) {
    // Disabled before the run starts: when the rows cannot be read, onClosed runs before open()
    // returns and gives the window back at once.
    QPointer<AppWindow> window = waiting;
    if (window)
        window->setEnabled(false);
    ReportPreview* preview = open(std::move(report), std::move(onClosed));
    if (preview && window)
        window->waitFor(preview);
    return preview;
}

// ---------------------------------------------------------------------------------------------
// Toolbar

void ReportPreview::buildToolbar() {
    m_actions.clear();
    syncToolbar();
}

namespace {

// A tool of the report's toolbar the preview itself serves: its icon (none: caption alone), its
// key, what it does, and when it can be used (given whether the report leaves it enabled).
struct PreviewTool {
    const QString& id;
    std::optional<QStyle::StandardPixmap> icon;
    QKeySequence key;
    void (ReportPreview::*run)();
    bool (*enabled)(const ReportPreview& preview, bool toolEnabled);
};

bool notOnFirstPage(const ReportPreview& preview, bool toolEnabled) {
    return toolEnabled && preview.currentPage() > 0;
}

bool notOnLastPage(const ReportPreview& preview, bool toolEnabled) {
    return toolEnabled && preview.currentPage() + 1 < preview.pageCount();
}

// The preview's own tools; nullptr for the page box, the zoom and a layout's own tools.
const PreviewTool* previewTool(const QString& id) {
    // Built on first use: the identifiers are constants of another unit.
    static const PreviewTool tools[] = {
        {ReportToolbar::Pdf, QStyle::SP_DialogSaveButton, QKeySequence::Save, &ReportPreview::savePdf,
         [](const ReportPreview& preview, bool) { return preview.canSavePdf(); }},
        {ReportToolbar::Print, std::nullopt, QKeySequence::Print, &ReportPreview::print,
         [](const ReportPreview& preview, bool) { return preview.canPrint(); }},
        {ReportToolbar::FirstPage, QStyle::SP_MediaSkipBackward, QKeySequence(Qt::CTRL | Qt::Key_Home),
         &ReportPreview::firstPage, notOnFirstPage},
        {ReportToolbar::PreviousPage, QStyle::SP_ArrowLeft, QKeySequence(Qt::Key_PageUp),
         &ReportPreview::previousPage, notOnFirstPage},
        {ReportToolbar::NextPage, QStyle::SP_ArrowRight, QKeySequence(Qt::Key_PageDown),
         &ReportPreview::nextPage, notOnLastPage},
        {ReportToolbar::LastPage, QStyle::SP_MediaSkipForward, QKeySequence(Qt::CTRL | Qt::Key_End),
         &ReportPreview::lastPage, notOnLastPage},
    };
    for (const PreviewTool& tool : tools) {
        if (tool.id == id)
            return &tool;
    }
    return nullptr;
}

} // namespace

QWidget* ReportPreview::makePageBox() {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(4, 0, 4, 0);
    m_pageBox = new QSpinBox;
    m_pageBox->setObjectName(QStringLiteral("tPagina"));
    m_pageBox->setRange(1, 1);
    m_pageBox->setKeyboardTracking(false);
    m_pageBox->setAccessibleName(u"Página"_s);
    m_pageTotal = new QLabel;
    m_pageTotal->setObjectName(QStringLiteral("lTotalPaginas"));
    row->addWidget(m_pageBox);
    row->addWidget(m_pageTotal);
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int value) { showPage(value - 1); });
    return box;
}

QWidget* ReportPreview::makeZoomBox() {
    m_zoomBox = new DropDown;
    m_zoomBox->setObjectName(QStringLiteral("cbZoom"));
    m_zoomBox->setAccessibleName(u"Zoom"_s);
    m_zoomBox->view()->setAccessibleName(u"Zoom"_s);
    for (const ZoomChoice& choice : ZoomChoices)
        m_zoomBox->addItem(QString::fromUtf8(choice.caption));
    connect(m_zoomBox, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < int(std::size(ZoomChoices)))
            setZoom(ZoomChoices[index].mode, ZoomChoices[index].percent);
    });
    return m_zoomBox;
}

QAction* ReportPreview::makeToolAction(const ReportToolbar::Tool& tool) {
    if (tool.isSeparator())
        return m_toolbar->addSeparator();
    if (tool.id == ReportToolbar::PageBox)
        return m_toolbar->addWidget(makePageBox());
    if (tool.id == ReportToolbar::Zoom)
        return m_toolbar->addWidget(makeZoomBox());
    QAction* action = m_toolbar->addAction(tool.caption);
    const PreviewTool* own = previewTool(tool.id);
    if (!own) {
        connect(action, &QAction::triggered, this, [this, id = tool.id] { m_report->toolbar().trigger(id); });
        return action;
    }
    if (own->icon)
        action->setIcon(style()->standardIcon(*own->icon));
    action->setShortcut(own->key);
    connect(action, &QAction::triggered, this, own->run);
    return action;
}

bool ReportPreview::toolEnabled(const ReportToolbar::Tool& tool) const {
    if (const PreviewTool* own = previewTool(tool.id))
        return own->enabled(*this, tool.enabled);
    if (tool.id == ReportToolbar::PageBox)
        return tool.enabled && pageCount() > 0;
    if (tool.id == ReportToolbar::Zoom)
        return tool.enabled;
    return tool.enabled && !isRunning(); // a layout's own tools wait for the run
}

void ReportPreview::syncToolbar() {
    const ReportToolbar& tools = m_report->toolbar();
    for (size_t i = m_actions.size(); i < tools.tools().size(); ++i) {
        QAction* action = makeToolAction(tools.tools()[i]);
        action->setObjectName(tools.tools()[i].id);
        m_actions.push_back(action);
    }
    for (size_t i = 0; i < m_actions.size(); ++i) {
        const ReportToolbar::Tool& tool = tools.tools()[i];
        QAction* action = m_actions[i];
        action->setVisible(tool.visible);
        if (tool.isSeparator())
            continue;
        if (tool.id != ReportToolbar::PageBox && tool.id != ReportToolbar::Zoom)
            action->setText(tool.caption);
        action->setEnabled(toolEnabled(tool));
    }
}

QAction* ReportPreview::toolAction(const QString& id) const {
    const auto& tools = m_report->toolbar().tools();
    for (size_t i = 0; i < m_actions.size() && i < tools.size(); ++i) {
        if (tools[i].id == id)
            return m_actions[i];
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// The run

bool ReportPreview::start() {
    m_timer->stop();
    m_cancelled = false;
    const bool started = m_report->start();
    m_view->setDocument(&m_report->document());
    if (!started) {
        close();
        return false;
    }
    setWindowTitle(previewTitle(*m_report));
    // The rows are read as the run goes: how many there are is not known before its end.
    m_progress->setRange(0, 0);
    m_progress->show();
    m_cancel->show();
    // The first page at once, so the user sees it without waiting for the rest.
    const bool more = m_report->layoutNextPage();
    storeLaidOutPages();
    m_page = 0;
    applyZoom();
    showPage(0);
    if (more && m_report->isRunning()) {
        // The rest waits until the first page is on the screen (eventFilter); a page that is not
        // painted soon (a hidden window) does not hold the run up for long.
        m_waitingForPaint = m_view->isVisible();
        m_timer->start(m_waitingForPaint ? FirstPaintWait : 0);
    } else {
        runStopped();
    }
    return true;
}

bool ReportPreview::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view && event->type() == QEvent::Paint && m_waitingForPaint) {
        // The timer fires once the paint that starts here is over.
        m_waitingForPaint = false;
        if (m_timer->isActive())
            m_timer->start(0);
    }
    return QWidget::eventFilter(watched, event);
}

bool ReportPreview::isRunning() const {
    return m_report->isRunning();
}

void ReportPreview::continueRun() {
    m_waitingForPaint = false;
    QElapsedTimer clock;
    clock.start();
    bool more = m_report->isRunning();
    while (more && clock.elapsed() < LayoutSlice)
        more = m_report->layoutNextPage();
    storeLaidOutPages();
    if (more && m_report->isRunning()) {
        updateStatus();
        syncToolbar();
        m_timer->start(0);
    } else {
        runStopped();
    }
}

void ReportPreview::cancelRun() {
    if (!isRunning())
        return;
    m_timer->stop();
    m_report->cancel();
    m_cancelled = true;
    runStopped();
}

// Between two pages every page laid out is whole: those the preview does not keep at hand go to its
// file. A file that cannot be written is told once; the pages then stay in memory.
void ReportPreview::storeLaidOutPages() {
    QString error;
    if (m_report->storePagesBefore(pageCount(), &error))
        return;
    // Told once the layout's turn is over, from a round of events of its own.
    QTimer::singleShot(0, this, [error] { ShowError(error); });
}

void ReportPreview::runStopped() {
    m_timer->stop();
    storeLaidOutPages();
    // Rows that failed half-way have been told: the run stopped there, as a cancelled one does.
    m_cancelled = m_cancelled || m_report->rowsFailed();
    m_progress->hide();
    m_cancel->hide();
    m_view->update(); // the page count is known now
    updateStatus();
    syncToolbar();
    if (m_report->isComplete())
        emit runFinished();
}

void ReportPreview::updateStatus() {
    const int pages = pageCount();
    const bool running = isRunning();
    if (m_pageBox) {
        const QSignalBlocker blocker(m_pageBox);
        m_pageBox->setRange(1, std::max(1, pages));
        m_pageBox->setValue(m_page + 1);
    }
    if (m_pageTotal)
        m_pageTotal->setText(
            QStringLiteral("de %1%2").arg(pages).arg(running ? QStringLiteral("...") : QString()));
    if (running)
        m_status->setText(QStringLiteral("Preparando el reporte: %1 páginas").arg(pages));
    else if (m_cancelled)
        m_status->setText(QStringLiteral("Reporte cancelado: %1 páginas preparadas").arg(pages));
    else
        m_status->setText(QStringLiteral("Página %1 de %2").arg(pages > 0 ? m_page + 1 : 0).arg(pages));
    m_scroll->setAccessibleDescription(
        QStringLiteral("Página %1 de %2").arg(pages > 0 ? m_page + 1 : 0).arg(pages));
}

void ReportPreview::closeEvent(QCloseEvent* event) {
    m_timer->stop();
    m_report->cancel();
    m_report->end();
    // Its pages are not shown again: their file goes now.
    m_report->setPageStore(nullptr);
    QWidget::closeEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Pages and zoom

int ReportPreview::currentPage() const {
    return m_page;
}

int ReportPreview::pageCount() const {
    return m_report->document().pageCount();
}

void ReportPreview::showPage(int page) {
    m_page = std::clamp(page, 0, std::max(0, pageCount() - 1));
    m_view->setPage(m_page);
    updateStatus();
    syncToolbar();
    emit pageShown(m_page);
}

void ReportPreview::firstPage() {
    showPage(0);
}

void ReportPreview::previousPage() {
    showPage(m_page - 1);
}

void ReportPreview::nextPage() {
    showPage(m_page + 1);
}

void ReportPreview::lastPage() {
    showPage(pageCount() - 1);
}

void ReportPreview::setZoom(ZoomMode mode, int percent) {
    m_zoomMode = mode;
    m_zoomPercent = std::clamp(percent, 10, 800);
    if (m_zoomBox) {
        for (int i = 0; i < int(std::size(ZoomChoices)); ++i) {
            const ZoomChoice& choice = ZoomChoices[i];
            if (choice.mode == mode && (mode != ZoomMode::Percent || choice.percent == m_zoomPercent)) {
                const QSignalBlocker blocker(m_zoomBox);
                m_zoomBox->setCurrentIndex(i);
            }
        }
    }
    applyZoom();
}

double ReportPreview::scale() const {
    const QSize page = m_report->document().pageSize();
    if (m_zoomMode == ZoomMode::Percent || page.isEmpty())
        return m_zoomPercent / 100.0 * logicalDpiX() / double(TwipsPerInch);
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const double width = std::max(50, m_scroll->viewport()->width() - 2 * ReportPageView::Gap - scrollBar);
    const double height = std::max(50, m_scroll->viewport()->height() - 2 * ReportPageView::Gap);
    const double fitWidth = width / page.width();
    if (m_zoomMode == ZoomMode::FitWidth)
        return fitWidth;
    return std::min(fitWidth, height / page.height());
}

void ReportPreview::applyZoom() {
    m_view->setScale(scale());
}

void ReportPreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_zoomMode != ZoomMode::Percent)
        applyZoom();
}

// ---------------------------------------------------------------------------------------------
// Printing and PDF

bool ReportPreview::canPrint() const {
    return m_report->toolbar().isEnabled(ReportToolbar::Print) && !isRunning() && m_report->isComplete() &&
           pageCount() > 0;
}

bool ReportPreview::canSavePdf() const {
    return m_report->toolbar().isEnabled(ReportToolbar::Pdf) && !isRunning() && m_report->isComplete() &&
           pageCount() > 0;
}

void ReportPreview::print() {
    if (!canPrint())
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(ReportRenderer::pageLayout(m_report->document()));
    printer.setDocName(windowTitle());
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, pageCount());
    // A file is written with "save as PDF", whose dialog never opens the files it lists. The print
    // dialog's own "print to file" browses with Qt's file dialog, which reads files to tell their
    // types, the embedded database's among them when it lists its folder.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString error;
    if (!printTo(printer, &error))
        ShowError(error);
}

bool ReportPreview::printTo(QPrinter& printer, QString* error) {
    if (!canPrint()) {
        if (error)
            *error = QStringLiteral("El reporte no se puede imprimir.");
        return false;
    }
    return PrintReport(m_report->document(), printer, error);
}

void ReportPreview::savePdf() {
    if (!canSavePdf())
        return;
    const QString suggested = (m_report->title().isEmpty() ? QStringLiteral("Reporte") : m_report->title()) +
                              QStringLiteral(".pdf");
    QString name = ui().saveFileName(QStringLiteral("Guardar como PDF"), suggested,
                                     QStringLiteral("Archivo PDF (*.pdf)"));
    if (name.isEmpty())
        return;
    if (!name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        name += QLatin1String(".pdf");
    QString error;
    if (!savePdfTo(name, &error))
        ShowError(error);
}

bool ReportPreview::savePdfTo(const QString& path, QString* error) {
    if (!canSavePdf()) {
        if (error)
            *error = QStringLiteral("El reporte no se puede guardar como PDF.");
        return false;
    }
    return ReportRenderer::savePdf(m_report->document(), path, windowTitle(), error);
}

} // namespace despachos
