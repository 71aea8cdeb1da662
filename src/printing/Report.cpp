/*
 * Lays a banded report out into pages of draw items measured in twips. start() opens the rows from
 * a database command, a given list or a row source, either kept whole or read on as pages are laid
 * out, and prepareRun() clears the caches kept for each run. layoutNextPage() then takes band
 * requests from nextRequest() (group footers, group headers and a detail band for each row, then
 * the closing footers), formats each into m_band and either places it or closes the page when it
 * does not fit. Page headers and footers are formatted while the pending band is swapped aside,
 * and rows no request still needs are released as the run goes.
 */
#include "printing/Report.h"

#include "core/DbGateway.h"
#include "core/Format.h"
#include "core/Routines.h"
#include "core/UiSeam.h"
#include "printing/WholeLines.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <limits>

namespace despachos {

namespace {

// For example, A4 at 595 × 842 points becomes 11900 × 16840 twips.
constexpr int TwipsPerPoint = 20;
constexpr int TwipsPerScreenPixel = 15; // 96 pixels to the inch

// Invalid or fully transparent colours draw nothing, so no fill or frame item is made for them.
bool paints(const QColor& color) {
    return color.isValid() && color.alpha() > 0;
}

} // namespace

Report::Report()
    : m_reportHeader(
          std::make_unique<ReportSection>(ReportSectionKind::ReportHeader, QStringLiteral("ReportHeader"))),
      m_pageHeader(
          std::make_unique<ReportSection>(ReportSectionKind::PageHeader, QStringLiteral("PageHeader"))),
      m_detail(std::make_unique<ReportSection>(ReportSectionKind::Detail, QStringLiteral("Detail"))),
      m_pageFooter(
          std::make_unique<ReportSection>(ReportSectionKind::PageFooter, QStringLiteral("PageFooter"))),
      m_reportFooter(
          std::make_unique<ReportSection>(ReportSectionKind::ReportFooter, QStringLiteral("ReportFooter"))) {}

Report::~Report() = default;

void Report::setMargins(int left, int top, int right, int bottom) {
    // Negative margins are taken as zero.
    m_margins = QMargins(std::max(0, left), std::max(0, top), std::max(0, right), std::max(0, bottom));
}

QSize Report::pageSize() const {
    const QSize points = QPageSize(m_paper).sizePoints();
    QSize size(points.width() * TwipsPerPoint, points.height() * TwipsPerPoint);
    // Landscape swaps width and height of the portrait size.
    if (m_orientation == QPageLayout::Landscape)
        size.transpose();
    return size;
}

int Report::printWidth() const {
    return pageSize().width() - m_margins.left() - m_margins.right();
}

int Report::addGroup(const QString& headerName, const QString& footerName, const QString& keyColumn) {
    Group group;
    group.header = std::make_unique<ReportSection>(ReportSectionKind::GroupHeader, headerName);
    group.header->setGroupKey(keyColumn);
    group.footer = std::make_unique<ReportSection>(ReportSectionKind::GroupFooter, footerName);
    m_groups.push_back(std::move(group));
    // The new group's level: the first group added is level 0, the outermost, whose headers come
    // first and whose footers come last.
    return int(m_groups.size()) - 1;
}

ReportSection& Report::groupHeader(int level) {
    // With no groups, one with an empty key is made so that a reference can always be returned;
    // the level is clamped, so level 5 with two groups gives level 1.
    if (m_groups.empty())
        addGroup(QStringLiteral("GroupHeader"), QStringLiteral("GroupFooter"), QString());
    return *m_groups[size_t(std::clamp(level, 0, groupCount() - 1))].header;
}

ReportSection& Report::groupFooter(int level) {
    if (m_groups.empty())
        addGroup(QStringLiteral("GroupHeader"), QStringLiteral("GroupFooter"), QString());
    return *m_groups[size_t(std::clamp(level, 0, groupCount() - 1))].footer;
}

std::vector<ReportSection*> Report::sections() const {
    // Order: report header, page header, group headers outer to inner, detail, group footers inner
    // to outer, page footer, report footer; lookups by name take the first match in this order.
    std::vector<ReportSection*> all{m_reportHeader.get(), m_pageHeader.get()};
    for (const Group& group : m_groups)
        all.push_back(group.header.get());
    all.push_back(m_detail.get());
    for (auto it = m_groups.rbegin(); it != m_groups.rend(); ++it)
        all.push_back(it->footer.get());
    all.push_back(m_pageFooter.get());
    all.push_back(m_reportFooter.get());
    return all;
}

ReportSection* Report::section(const QString& name) const {
    for (ReportSection* candidate : sections()) {
        if (candidate->name().compare(name, Qt::CaseInsensitive) == 0)
            return candidate;
    }
    return nullptr;
}

ReportControl* Report::control(const QString& name) const {
    for (ReportSection* candidate : sections()) {
        if (ReportControl* found = candidate->control(name))
            return found;
    }
    return nullptr;
}

void Report::setDataSource(const QString& connectionText, const QString& commandText) {
    // Whichever of setDataSource, setRows and setRowSource was called last decides where start()
    // reads rows.
    m_useDataSource = true;
    m_connectionText = connectionText;
    m_commandText = commandText;
}

void Report::setRows(const QStringList& columns, const QList<QVariantList>& rows) {
    m_useDataSource = false;
    m_givenColumns = columns;
    m_givenRows = rows;
    m_givenSource = nullptr;
}

void Report::setRowSource(const QStringList& columns, std::function<std::shared_ptr<RowSource>()> openRows) {
    m_useDataSource = false;
    m_givenColumns = columns;
    m_givenRows.clear();
    m_givenSource = std::move(openRows);
}

// ---------------------------------------------------------------------------------------------
// Running

bool Report::start() {
    cancel();
    onReportStart();
    m_document.reset(m_paper, m_orientation);
    m_data.clear();
    m_rowsFailed = false;

    QStringList columns;
    if (m_useDataSource) {
        ConnectionOptions options;
        options.connectionString = m_connectionText;
        // Reading as laid out asks for a server-side cursor and streamed rows, so rows arrive as
        // the layout asks for them.
        options.serverCursor = m_readAsLaidOut;
        options.streamRows = m_readAsLaidOut;
        options.timeoutSeconds = 0;
        QString error;
        std::unique_ptr<DbConnection> connection = openConnection(options, QStringLiteral("report"), &error);
        if (!connection) {
            ShowError(error);
            return false;
        }
        RowSet rows = connection->execute(m_commandText, &error);
        if (!rows.ok()) {
            ShowError(error.isEmpty() ? QStringLiteral("La base de datos no pudo ejecutar el comando.")
                                      : error);
            return false;
        }
        columns = rows.columns();
        if (m_readAsLaidOut) {
            // The connection stays open while the layout reads on.
            m_data.readOn(std::move(rows), std::move(connection));
        } else {
            // Read to the end (a server-side cursor too): rows that fail half-way have been shown.
            rows.rowCount();
            // A run that fails here returns false without being started.
            if (!rows.ok())
                return false;
            // The rows stay as the connection read them; each value is made when a band reads it.
            m_data.keepWhole(std::move(rows));
        }
    } else {
        columns = m_givenColumns;
        RowSet rows =
            m_givenSource ? RowSet(m_givenColumns, m_givenSource()) : RowSet(m_givenColumns, m_givenRows);
        if (m_readAsLaidOut)
            m_data.readOn(std::move(rows));
        else
            m_data.keepWhole(std::move(rows));
    }
    // Runs after m_data holds the rows, since prepareRun checks whether a first row exists.
    prepareRun(columns);
    m_running = true;
    return true;
}

void Report::prepareRun(const QStringList& columns) {
    m_columns.clear();
    for (int i = 0; i < columns.size(); ++i) {
        // Keys are case-folded and a repeated name keeps its first index: columns "Id" and "ID"
        // both resolve to 0.
        const QString key = columns.at(i).toCaseFolded();
        if (!m_columns.contains(key))
            m_columns.insert(key, i);
    }
    m_summaries.clear();
    for (ReportSection* each : sections()) {
        each->m_sourceIndex = -1;
        int level = -1;
        // A section's level is its group's index, or -1 outside groups; summaries at -1 are never
        // restarted and so total the whole run.
        for (int g = 0; g < groupCount(); ++g) {
            if (each == m_groups[size_t(g)].header.get() || each == m_groups[size_t(g)].footer.get())
                level = g;
        }
        for (const auto& control : each->controls()) {
            // -1 means "not yet resolved": these indexes depend on this run's columns and
            // document, so they are looked up afresh on each run.
            control->m_columnIndex = -1;
            control->m_fontIndex = -1;
            control->m_imageIndex = -1;
            control->m_sourceIndex = -1;
            control->m_lastText.clear();
            control->m_lastTextAt = -1;
            if (control->kind() == ReportControlKind::Summary) {
                control->m_summaryLevel = level;
                control->m_sum = control->m_min = control->m_max = 0;
                control->m_count = 0;
                m_summaries.push_back(control.get());
            }
        }
    }
    m_groupKeys.clear();
    for (const Group& group : m_groups)
        m_groupKeys.push_back(m_columns.value(group.header->groupKey().toCaseFolded(), -1));
    m_queue.clear();
    m_nextRow = 0;
    m_rowsQueued = false;
    m_haveRequest = false;
    m_formatted = false;
    m_band.clear();
    m_pageOpen = false;
    m_pageNumber = 0;
    // Without a first row, a page footer formatted before any band is placed gets row -1.
    m_lastRow = m_data.has(0) ? 0 : -1;
    m_rowsDone = 0;
}

bool Report::run() {
    if (!start())
        return false;
    // Each true is one page closed; false ends the run.
    while (layoutNextPage()) {
    }
    return true;
}

void Report::cancel() {
    if (!m_running)
        return;
    if (m_pageOpen)
        closePage();
    m_running = false;
    m_data.clear();
}

ReportRow Report::rowAt(int index) const {
    // Rows already released or past the end give a row bound to no data.
    if (!m_data.holds(index))
        return ReportRow(&m_columns, nullptr, -1);
    return ReportRow(&m_columns, &m_data, index);
}

// The outermost level whose key differs from the previous row, or groupCount() when none does;
// keys (region, city) going from A/X to A/Y give 1.
int Report::changedLevel(int row) const {
    for (int level = 0; level < groupCount(); ++level) {
        const int key = m_groupKeys[size_t(level)];
        if (rowAt(row).value(key) != rowAt(row - 1).value(key))
            return level;
    }
    return groupCount();
}

bool Report::nextRequest(BandRequest* request) {
    if (m_queue.empty()) {
        if (m_data.has(m_nextRow)) {
            const int row = m_nextRow++;
            // The first row opens every group.
            const int level = row == 0 ? 0 : changedLevel(row);
            if (row > 0) {
                // Footers go inner to outer and carry the previous row, so they show the group
                // that ends. With two groups and a change at level 0 the queue is footer 1, footer
                // 0, header 0, header 1, detail.
                for (int g = groupCount() - 1; g >= level; --g)
                    m_queue.push_back({m_groups[size_t(g)].footer.get(), row - 1, g});
            }
            for (int g = level; g < groupCount(); ++g)
                m_queue.push_back({m_groups[size_t(g)].header.get(), row, g});
            m_queue.push_back({m_detail.get(), row, -1});
        } else if (!m_rowsQueued) {
            // The flag queues the closing footers once; with no rows at all only the report footer
            // is queued, with row -1.
            m_rowsQueued = true;
            // Every row has been queued: the last is the one before the next.
            const int last = m_nextRow - 1;
            if (last >= 0) {
                for (int g = groupCount() - 1; g >= 0; --g)
                    m_queue.push_back({m_groups[size_t(g)].footer.get(), last, g});
            }
            m_queue.push_back({m_reportFooter.get(), last, -1});
        }
    }
    if (m_queue.empty())
        return false;
    *request = m_queue.front();
    m_queue.pop_front();
    // The caller passes m_request, so it already holds the request just taken when rows are
    // released.
    releaseRowsBehind();
    return true;
}

// The rows the layout may still ask for: the last one placed (the page footer shows it), the
// bands requested and the last row queued (the next row's group keys are compared with it).
void Report::releaseRowsBehind() {
    // With m_nextRow 10, last placed row 7 and rows 8 and 9 queued, rows before 7 are released.
    int needed = m_nextRow - 1;
    if (m_lastRow >= 0)
        needed = std::min(needed, m_lastRow);
    if (m_request.row >= 0)
        needed = std::min(needed, m_request.row);
    for (const BandRequest& queued : m_queue) {
        if (queued.row >= 0)
            needed = std::min(needed, queued.row);
    }
    m_data.releaseBefore(needed);
}

bool Report::layoutNextPage() {
    // Each turn handles one request; formatting and placing are tracked apart so a band formatted
    // before a page break is placed later without being formatted again.
    while (m_running) {
        if (!m_haveRequest) {
            const bool more = nextRequest(&m_request);
            if (m_data.failed()) {
                // Rows read as laid out failed half-way (the failure has been shown): the run
                // ends there, incomplete.
                m_rowsFailed = true;
                cancel();
                return false;
            }
            if (!more) {
                // A page is opened first if none is, so closePage() has a page to finish.
                if (!m_pageOpen)
                    openPage(m_lastRow);
                closePage();
                finishRun();
                return false;
            }
            m_haveRequest = true;
            m_formatted = false;
        }
        if (!m_pageOpen)
            openPage(m_request.row);
        if (!m_formatted) {
            formatBand(m_request);
            m_formatted = true;
            // onBeforeDetail() runs inside formatBand() and may cancel or end the run.
            if (!m_running) // the layout's event ended the run
                return false;
        }
        // A hidden band is consumed without being placed; a hidden detail has still been counted
        // in the summaries.
        if (!m_bandShown) {
            m_haveRequest = false;
            continue;
        }
        int needed = m_bandHeight;
        // A header kept together reserves room for one detail band under it: a 300-twip header
        // with a 240-twip detail needs 540.
        if (m_request.section->kind() == ReportSectionKind::GroupHeader &&
            m_request.section->keepTogether() && m_detail->isVisible())
            needed += m_detail->height();
        // A band that does not fit on an empty page is placed anyway, so a band taller than the
        // body cannot break pages forever. The request stays pending and formatted, so
        // onBeforeDetail and the summaries do not run twice for it.
        if (m_bodyBands > 0 && (m_y + needed > m_bodyBottom || keepsLastRowWithFooter())) {
            closePage();
            return true;
        }
        placeBand(m_y);
        m_y += m_bandHeight;
        ++m_bodyBands;
        // Read by keepsLastRowWithFooter() on the next detail.
        m_detailPlacedLast = m_request.section == m_detail.get();
        if (m_request.row >= 0)
            m_lastRow = m_request.row;
        m_haveRequest = false;
    }
    return false;
}

bool Report::keepsLastRowWithFooter() {
    // Only the last detail band, following another one on this page (so that the page keeps
    // rows of its own and no group header is left without its first row).
    if (m_request.section != m_detail.get() || !m_detailPlacedLast || !m_queue.empty() ||
        m_data.has(m_nextRow))
        return false;
    // Design heights of the visible closing footers.
    int trailing = 0;
    for (const Group& group : m_groups)
        trailing += group.footer->isVisible() ? group.footer->height() : 0;
    trailing += m_reportFooter->isVisible() ? m_reportFooter->height() : 0;
    // With m_y 15000, a 240 band, 900 of footers and the body ending at 15800, they do not fit
    // here (16140); a fresh page starting at 2040 fits them (3180), so the row moves on.
    if (trailing == 0 || m_y + m_bandHeight + trailing <= m_bodyBottom)
        return false;
    // Where the row and what ends the report fit on a page of their own.
    const int freshTop = m_margins.top() + (m_pageHeader->isVisible() ? m_pageHeader->height() : 0);
    return freshTop + m_bandHeight + trailing <= m_bodyBottom;
}

void Report::openPage(int row) {
    m_pageOpen = true;
    m_detailPlacedLast = false;
    ++m_pageNumber;
    m_document.beginPage();
    onPageStart(m_pageNumber);
    m_y = m_margins.top();
    m_bodyBands = 0;
    // The report header comes first on the first page, above the page header.
    std::vector<ReportDrawItem> pending;
    // A formatted band may be waiting when the page opens; it is swapped aside and restored
    // because formatBand() overwrites m_band, m_bandHeight and m_bandShown.
    pending.swap(m_band);
    const int pendingHeight = m_bandHeight;
    const bool pendingShown = m_bandShown;
    if (m_pageNumber == 1) {
        formatBand({m_reportHeader.get(), row, -1});
        if (m_bandShown) {
            placeBand(m_y);
            m_y += m_bandHeight;
            // A report header with height counts as a body band, so a first band that then does
            // not fit goes to the next page.
            if (m_bandHeight > 0)
                m_bodyBands = 1;
        }
    }
    formatBand({m_pageHeader.get(), row, -1});
    if (m_bandShown) {
        placeBand(m_y);
        m_y += m_bandHeight;
    }
    m_band.swap(pending);
    m_bandHeight = pendingHeight;
    m_bandShown = pendingShown;
    // Space for the page footer is reserved at its design height.
    m_bodyBottom =
        pageSize().height() - m_margins.bottom() - (m_pageFooter->isVisible() ? m_pageFooter->height() : 0);
}

void Report::closePage() {
    std::vector<ReportDrawItem> pending;
    pending.swap(m_band);
    const int pendingHeight = m_bandHeight;
    const bool pendingShown = m_bandShown;
    // The footer shows the last row placed on the page.
    formatBand({m_pageFooter.get(), m_lastRow, -1});
    if (m_bandShown)
        placeBand(pageSize().height() - m_margins.bottom() - m_bandHeight);
    m_band.swap(pending);
    m_bandHeight = pendingHeight;
    m_bandShown = pendingShown;
    m_pageOpen = false;
}

void Report::releasePagesBefore(int page) {
    m_document.releasePagesBefore(page, m_band);
    // Text reuse in addTextItem() refers to positions of stored texts in the document; after pages
    // go, every control stores its next text afresh.
    forgetLastTexts();
}

void Report::setPageStore(std::unique_ptr<ReportPageStore> store) {
    m_document.setPageStore(std::move(store));
}

bool Report::storePagesBefore(int page, QString* error) {
    const bool stored = m_document.storePagesBefore(page, m_band, error);
    forgetLastTexts();
    return stored;
}

void Report::forgetLastTexts() {
    for (ReportSection* each : sections()) {
        for (const auto& control : each->controls())
            control->m_lastTextAt = -1;
    }
}

void Report::finishRun() {
    m_running = false;
    m_data.clear();
    m_document.setComplete(true);
    onRunEnd();
}

void Report::placeBand(int top) {
    // Each item is copied, so m_band keeps band-relative y values.
    for (ReportDrawItem item : m_band) {
        item.y += top;
        m_document.add(item);
    }
}

// ---------------------------------------------------------------------------------------------
// Formatting one band

void Report::formatBand(const BandRequest& request) {
    ReportSection& section = *request.section;
    const ReportRow row = rowAt(request.row);
    if (section.kind() == ReportSectionKind::Detail) {
        onBeforeDetail(row);
        // Summaries take the row before any control is formatted, so summaries in the detail
        // include it; this happens even when the detail is hidden.
        accumulate(row);
        ++m_rowsDone;
    } else if (section.kind() == ReportSectionKind::GroupHeader) {
        // A group header resets its level's summaries, so that group's footer totals only its own
        // rows.
        restartSummaries(request.level);
    }
    m_band.clear();
    m_bandShown = section.isVisible();
    // The band starts at its design height; addTextItem() may raise it.
    m_bandHeight = section.height();
    if (!m_bandShown)
        return;

    const int left = m_margins.left();
    const int designHeight = section.height();
    // Fills and frames that cover the band from top to bottom follow it when a text makes it grow.
    std::vector<size_t> stretch;
    if (paints(section.backColor())) {
        ReportDrawItem fill;
        fill.kind = ReportDrawItem::Fill;
        fill.x = left;
        fill.width = printWidth();
        fill.height = designHeight;
        fill.color = section.backColor().rgba();
        fill.source = sourceIndex(section);
        // Index of the fill pushed on the next line.
        stretch.push_back(m_band.size());
        m_band.push_back(fill);
    }
    for (const auto& owned : section.controls()) {
        ReportControl& control = *owned;
        if (!control.isVisible())
            continue;
        const QRect r = control.rect();
        // Only controls covering the band from top to bottom stretch with it.
        const bool fullHeight = r.y() <= 0 && r.y() + r.height() >= designHeight;
        ReportDrawItem item;
        item.x = left + r.x();
        item.y = r.y();
        item.width = r.width();
        item.height = r.height();
        item.source = sourceIndex(control);
        switch (control.kind()) {
        case ReportControlKind::Field: {
            quint16 flags = 0;
            QDateTime date;
            const QString text = fieldText(control, row, &flags, &date);
            addTextItem(control, text, flags, left, date);
            break;
        }
        case ReportControlKind::Label:
            addTextItem(control, control.text(), 0, left);
            break;
        case ReportControlKind::PageNumber:
            addTextItem(control, QString::number(m_pageNumber), ReportDrawItem::Numeric, left);
            break;
        case ReportControlKind::PageCount:
            addTextItem(control, QString(), ReportDrawItem::PageCount | ReportDrawItem::Numeric, left);
            break;
        case ReportControlKind::Summary:
            addTextItem(control, summaryText(control), ReportDrawItem::Numeric, left);
            break;
        case ReportControlKind::Line:
            item.kind = ReportDrawItem::Line;
            item.color = control.foreColor().rgba();
            item.data = quint32(control.lineWidth());
            m_band.push_back(item);
            break;
        case ReportControlKind::Box:
        case ReportControlKind::Shape:
            if (paints(control.backColor())) {
                ReportDrawItem fill = item;
                fill.kind = ReportDrawItem::Fill;
                fill.color = control.backColor().rgba();
                if (fullHeight)
                    stretch.push_back(m_band.size());
                m_band.push_back(fill);
            }
            if (control.lineWidth() > 0 && paints(control.foreColor())) {
                item.kind = ReportDrawItem::Frame;
                item.color = control.foreColor().rgba();
                item.data = quint32(control.lineWidth());
                if (fullHeight)
                    stretch.push_back(m_band.size());
                m_band.push_back(item);
            }
            break;
        case ReportControlKind::Picture:
            if (control.image().isNull())
                break;
            if (control.m_imageIndex < 0)
                control.m_imageIndex = m_document.imageIndex(control.image());
            item.kind = ReportDrawItem::Picture;
            item.data = quint32(control.m_imageIndex);
            m_band.push_back(item);
            break;
        }
    }
    for (size_t index : stretch)
        m_band[index].height = std::max(m_band[index].height, m_bandHeight - m_band[index].y);
}

void Report::addTextItem(ReportControl& control, const QString& value, quint16 flags, int left,
                         const QDateTime& date) {
    const QRect r = control.rect();
    // A wrapped text in a box that cannot grow keeps the lines the box shows whole: the document
    // holds what the paper shows.
    const QString text = control.wordWrap() && !control.canGrow() && !value.isEmpty()
                             ? WholeLines(m_document.font(fontIndex(control)), r.width(), r.height(), value)
                             : value;
    if (paints(control.backColor())) {
        ReportDrawItem fill;
        fill.kind = ReportDrawItem::Fill;
        fill.x = left + r.x();
        fill.y = r.y();
        fill.width = r.width();
        fill.height = r.height();
        fill.color = control.backColor().rgba();
        fill.source = sourceIndex(control);
        m_band.push_back(fill);
    }
    ReportDrawItem item;
    item.kind = ReportDrawItem::Text;
    item.x = left + r.x();
    item.y = r.y();
    item.width = r.width();
    item.height = r.height();
    item.font = quint8(fontIndex(control));
    item.source = sourceIndex(control);
    item.color = control.foreColor().rgba();
    Qt::Alignment alignment = control.alignment();
    // With no vertical alignment given, text sits at the top.
    if (!(alignment & Qt::AlignVertical_Mask))
        alignment |= Qt::AlignTop;
    item.alignment = quint16(alignment);
    item.flags = flags;
    if (control.wordWrap())
        item.flags |= ReportDrawItem::WordWrap;
    // Measured at the box width with a near-unbounded height: a text needing 480 twips in a
    // 240-twip box makes the item 480 tall and the band at least y + 480.
    if (control.canGrow() && !text.isEmpty()) {
        const QFontMetricsF metrics(m_document.font(item.font));
        const QRectF bounds =
            metrics.boundingRect(QRectF(0, 0, r.width(), std::numeric_limits<int>::max() / 2.0),
                                 int(alignment | Qt::TextWordWrap), text);
        const int needed = int(std::ceil(bounds.height()));
        if (needed > r.height()) {
            item.height = needed;
            m_bandHeight = std::max(m_bandHeight, r.y() + needed);
        }
    }
    // The same text, with the same date flag, reuses the text already stored, so a value repeated
    // band after band is stored once.
    if (control.m_lastTextAt >= 0 && control.m_lastText == text &&
        (control.m_lastTextFlags & ReportDrawItem::Date) == (flags & ReportDrawItem::Date)) {
        item.data = quint32(control.m_lastTextAt);
        item.length = control.m_lastTextLength;
    } else {
        if (flags & ReportDrawItem::Date)
            m_document.setDateText(item, text, date);
        else
            m_document.setText(item, text);
        // The cache remembers where setText or setDateText put the text (item.data and
        // item.length).
        control.m_lastText = text;
        control.m_lastTextFlags = flags;
        control.m_lastTextAt = item.data;
        control.m_lastTextLength = item.length;
    }
    m_band.push_back(item);
}

QString Report::fieldText(ReportControl& control, const ReportRow& row, quint16* flags, QDateTime* date) {
    // A field with no column shows its own text.
    if (control.column().isEmpty())
        return control.text();
    // -2 marks a column not found, so the lookup is not repeated for every row.
    if (control.m_columnIndex == -1)
        control.m_columnIndex = m_columns.value(control.column().toCaseFolded(), -2);
    const QVariant value = row.value(control.m_columnIndex);
    QString text = Format(value, control.format());
    // Numbers are flagged Numeric; dates are flagged Date only when their text is not empty, a
    // plain date taking midnight.
    if (IsNumberType(value.typeId())) {
        *flags |= ReportDrawItem::Numeric;
    } else if (!text.isEmpty() &&
               (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)) {
        // The date itself goes with its text: a short form ("06-Nov-26") does not say it whole.
        *flags |= ReportDrawItem::Date;
        *date =
            value.typeId() == QMetaType::QDate ? QDateTime(value.toDate(), QTime(0, 0)) : value.toDateTime();
    }
    return text;
}

QString Report::summaryText(const ReportControl& control) const {
    switch (control.summaryFunction()) {
    case SummaryFunction::Sum:
        // Sum and Count show even with no values; Average, Minimum and Maximum stay blank until a
        // value has been counted.
        return Format(control.m_sum, control.format());
    case SummaryFunction::Count:
        return Format(double(control.m_count), control.format());
    case SummaryFunction::Average:
        return control.m_count > 0 ? Format(control.m_sum / double(control.m_count), control.format())
                                   : QString();
    case SummaryFunction::Minimum:
        return control.m_count > 0 ? Format(control.m_min, control.format()) : QString();
    case SummaryFunction::Maximum:
        return control.m_count > 0 ? Format(control.m_max, control.format()) : QString();
    }
    return QString();
}

void Report::accumulate(const ReportRow& row) {
    for (ReportControl* summary : m_summaries) {
        if (summary->m_columnIndex == -1)
            summary->m_columnIndex = m_columns.value(summary->column().toCaseFolded(), -2);
        const QVariant value = row.value(summary->m_columnIndex);
        // NULLs do not count, as in the database's own aggregates.
        if (value.isNull())
            continue;
        const double number = ToNumber(value);
        // The first value counted replaces the reset zero: values -5 and -2 give minimum -5 and
        // maximum -2, not 0.
        summary->m_min = summary->m_count == 0 ? number : std::min(summary->m_min, number);
        summary->m_max = summary->m_count == 0 ? number : std::max(summary->m_max, number);
        summary->m_sum += number;
        ++summary->m_count;
    }
}

void Report::restartSummaries(int level) {
    for (ReportControl* summary : m_summaries) {
        if (summary->m_summaryLevel == level) {
            summary->m_sum = summary->m_min = summary->m_max = 0;
            summary->m_count = 0;
        }
    }
}

int Report::fontIndex(ReportControl& control) {
    if (control.m_fontIndex < 0) {
        QFont font = control.font();
        // One painter unit is one twip: the size goes in as a pixel size in twips.
        if (font.pointSizeF() > 0)
            font.setPixelSize(std::max(1, int(std::lround(font.pointSizeF() * TwipsPerPoint))));
        else if (font.pixelSize() > 0)
            font.setPixelSize(font.pixelSize() * TwipsPerScreenPixel);
        // Unhinted metrics scale exactly, so the screen, the printer and the PDF break lines alike.
        font.setHintingPreference(QFont::PreferNoHinting);
        // Cached on the control for the rest of the run.
        control.m_fontIndex = m_document.fontIndex(font);
    }
    return control.m_fontIndex;
}

quint16 Report::sourceIndex(ReportControl& control) {
    if (control.m_sourceIndex < 0)
        control.m_sourceIndex = m_document.nameIndex(control.name());
    return quint16(control.m_sourceIndex);
}

quint16 Report::sourceIndex(ReportSection& section) {
    if (section.m_sourceIndex < 0)
        section.m_sourceIndex = m_document.nameIndex(section.name());
    return quint16(section.m_sourceIndex);
}

// ---------------------------------------------------------------------------------------------
// End and the preview

void Report::end() {
    // The flag makes later calls return at once, including a call from the handler itself.
    if (m_ended)
        return;
    m_ended = true;
    cancel();
    onReportEnd();
    if (m_endHandler) {
        // A copy is called, so the handler may replace m_endHandler while it runs.
        const std::function<void()> handler = m_endHandler;
        handler();
    }
}

void Report::runAgain() {
    // Without handlers, running again is run() and closing the preview is end().
    if (m_runAgainHandler)
        m_runAgainHandler();
    else
        run();
}

void Report::closePreview() {
    if (m_closeHandler)
        m_closeHandler();
    else
        end();
}

void Report::setPreviewHandlers(std::function<void()> runAgain, std::function<void()> close) {
    m_runAgainHandler = std::move(runAgain);
    m_closeHandler = std::move(close);
}

} // namespace despachos
