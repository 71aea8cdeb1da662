#pragma once

// A report layout and its runs. A document is a subclass that builds its sections in its
// constructor, reading like the layout's description, and reacts to the events below:
//
//   class arRep_Ejemplo : public Report {
//   public:
//       arRep_Ejemplo() {
//           setOrientation(QPageLayout::Landscape);
//           pageHeader().setHeight(300);
//           pageHeader().addLabel("lNumero", "NUMERO", {0, 0, 1200, 240}).setBold();
//           detail().setHeight(260);
//           detail().addShape("shBack", {0, 0, printWidth(), 260}, QColor(0xE0E0E0));
//           detail().addField("NUMERO", "NUMERO", {0, 0, 1200, 240});
//           detail().addField("CANTIDAD", "CANTIDAD", {1300, 0, 1200, 240}, "#,##0.00")
//               .setAlignment(Qt::AlignRight);
//       }
//   protected:
//       void onBeforeDetail(const ReportRow&) override { ... toggle control("shBack") ... }
//   };
//
// A run reads the rows (from its own connection on the data source, or rows given directly),
// lays out the bands page by page into a ReportDocument and fires the layout's events. The
// preview lays out the first page, shows it and goes on page by page, its pages moved to a file
// as they are laid out (setPageStore); printing and PDF use the complete document, page by page.
// The preview and a run written as it is laid out (WritePdfAsLaidOut) read their rows as the
// layout reaches them (setReadAsLaidOut): they hold a few rows and a few pages, however long the
// document. Group and report totals are running figures either way. Positions
// and sizes are in twips (1440 to the inch).

#include "core/DbGateway.h"
#include "printing/ReportDocument.h"
#include "printing/ReportPageStore.h"
#include "printing/ReportRow.h"
#include "printing/ReportRows.h"
#include "printing/ReportSection.h"
#include "printing/ReportToolbar.h"

#include <QDateTime>
#include <QHash>
#include <QMargins>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace despachos {

class Report {
public:
    Report();
    virtual ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // ---- Page: Letter, portrait, margins of 720 twips unless the layout says otherwise.
    QPageLayout::Orientation orientation() const { return m_orientation; }
    void setOrientation(QPageLayout::Orientation orientation) { m_orientation = orientation; }
    QPageSize::PageSizeId paper() const { return m_paper; }
    void setPaper(QPageSize::PageSizeId paper) { m_paper = paper; }
    QMargins margins() const { return m_margins; }
    void setMargins(int left, int top, int right, int bottom);
    void setMargins(int all) { setMargins(all, all, all, all); }
    // The paper as oriented, and the width between the side margins, in twips.
    QSize pageSize() const;
    int printWidth() const;

    // ---- Sections
    ReportSection& reportHeader() { return *m_reportHeader; }
    ReportSection& pageHeader() { return *m_pageHeader; }
    ReportSection& detail() { return *m_detail; }
    ReportSection& pageFooter() { return *m_pageFooter; }
    ReportSection& reportFooter() { return *m_reportFooter; }
    // Groups nest in the order they are added (the first is the outermost). Returns the level.
    // groupHeader() and groupFooter() of a report without groups add one without a key.
    int addGroup(const QString& headerName, const QString& footerName, const QString& keyColumn);
    int groupCount() const { return int(m_groups.size()); }
    ReportSection& groupHeader(int level = 0);
    ReportSection& groupFooter(int level = 0);
    // By name, without regard to case; nullptr when there is none.
    ReportSection* section(const QString& name) const;
    ReportControl* control(const QString& name) const;
    ReportControl* label(const QString& name) const { return control(name); }

    // Free text for the layout's own use (a reprint is tagged "R").
    const QString& tag() const { return m_tag; }
    void setTag(const QString& tag) { m_tag = tag; }
    // The preview's window title and the PDF's title.
    const QString& title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }

    // ---- Data
    // The data source: the connection text and the command text, exactly as the system sends
    // them. Every run opens a connection of its own and reads the command's rows.
    void setDataSource(const QString& connectionText, const QString& commandText);
    const QString& connectionText() const { return m_connectionText; }
    const QString& commandText() const { return m_commandText; }
    bool hasDataSource() const { return m_useDataSource; }
    // Rows given directly (fixtures, tests); replaces the data source.
    void setRows(const QStringList& columns, const QList<QVariantList>& rows);
    // Rows given as a source that each run opens afresh (fixtures, tests); replaces the data source.
    void setRowSource(const QStringList& columns, std::function<std::shared_ptr<RowSource>()> openRows);
    // Whether the runs read their rows as the layout reaches them, holding only those it still
    // needs (a run written as it goes, and the preview's), or whole at their start (the default:
    // their count is known from the start).
    void setReadAsLaidOut(bool asLaidOut) { m_readAsLaidOut = asLaidOut; }
    bool readsAsLaidOut() const { return m_readAsLaidOut; }
    // Rows of the current run (read as laid out: those read so far), and how many of them have
    // been laid out.
    int rowCount() const { return m_data.count(); }
    int rowsDone() const { return m_rowsDone; }
    // Whether the current run has any row (read as laid out, the first is read to know).
    bool hasRows() { return m_data.has(0); }
    // Rows the current run holds now.
    int rowsHeld() const { return m_data.held(); }
    // Whether the rows failed half-way through a run read as laid out (the failure was shown): the
    // run stopped there, incomplete.
    bool rowsFailed() const { return m_rowsFailed; }

    ReportToolbar& toolbar() { return m_toolbar; }
    const ReportToolbar& toolbar() const { return m_toolbar; }

    // ---- Running
    // Starts a run: fires the report start, reads the rows and clears the document. A failure to
    // read the rows is shown with ShowError and the run is abandoned (returns false).
    bool start();
    // Lays out the next page of the run. Returns true while more pages follow; false once the
    // run is complete (its last page laid out) or when no run is in progress.
    bool layoutNextPage();
    // start() and every page; false when the rows could not be read.
    bool run();
    // Stops the run in progress; the pages laid out so far stay, the document stays incomplete.
    void cancel();
    bool isRunning() const { return m_running; }
    bool isComplete() const { return m_document.isComplete(); }
    const ReportDocument& document() const { return m_document; }
    // Lets go the laid-out pages before `page` once they are written (ReportDocument::
    // releasePagesBefore); the run goes on as before.
    void releasePagesBefore(int page);
    // Moves the pages laid out to a store they are read back from when asked for (ReportDocument::
    // setPageStore), as the preview does; storePagesBefore moves the whole pages before `page`
    // (ReportDocument::storePagesBefore) and the run goes on as before.
    void setPageStore(std::unique_ptr<ReportPageStore> store);
    bool storePagesBefore(int page, QString* error);

    // ---- End: the report object is done with (its preview closed). Runs the layout's report end
    // and then the end handler, once, however often it is called.
    void end();
    bool hasEnded() const { return m_ended; }
    void setEndHandler(std::function<void()> handler) { m_endHandler = std::move(handler); }

    // Requests to the preview showing the report, for the layout's events and tools: run the
    // report again (and show it), or close the preview. Without a preview, runAgain() runs the
    // report at once and closePreview() ends the report.
    void runAgain();
    void closePreview();
    void setPreviewHandlers(std::function<void()> runAgain, std::function<void()> close);

protected:
    // Every run, before the rows are read: margins, orientation, toolbar.
    virtual void onReportStart() {}
    // Before the page's headers are laid out; the page number counts from 1.
    virtual void onPageStart(int pageNumber) { Q_UNUSED(pageNumber); }
    // Before each detail band is laid out, with the row it shows.
    virtual void onBeforeDetail(const ReportRow& row) { Q_UNUSED(row); }
    // After the last page of every complete run.
    virtual void onRunEnd() {}
    // Once, when the report is done with (see end()).
    virtual void onReportEnd() {}

private:
    struct Group {
        std::unique_ptr<ReportSection> header;
        std::unique_ptr<ReportSection> footer;
    };
    struct BandRequest {
        ReportSection* section = nullptr;
        int row = -1;
        int level = -1; // group level of a group header or footer
    };

    ReportRow rowAt(int index) const;
    void releaseRowsBehind();
    // The texts the controls gave last moved or went: each stores its next text afresh.
    void forgetLastTexts();
    std::vector<ReportSection*> sections() const;
    void prepareRun(const QStringList& columns);
    bool nextRequest(BandRequest* request);
    int changedLevel(int row) const;
    void formatBand(const BandRequest& request);
    void addTextItem(ReportControl& control, const QString& value, quint16 flags, int left,
                     const QDateTime& date = QDateTime());
    QString fieldText(ReportControl& control, const ReportRow& row, quint16* flags, QDateTime* date);
    QString summaryText(const ReportControl& control) const;
    void accumulate(const ReportRow& row);
    void restartSummaries(int level);
    int fontIndex(ReportControl& control);
    quint16 sourceIndex(ReportControl& control);
    quint16 sourceIndex(ReportSection& section);
    // The report's last row goes to the next page with the footers that end the report, rather
    // than leave them alone on a page of their own, where they fit there together.
    bool keepsLastRowWithFooter();
    void placeBand(int top);
    void openPage(int row);
    void closePage();
    void finishRun();

    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    QPageSize::PageSizeId m_paper = QPageSize::Letter;
    QMargins m_margins{720, 720, 720, 720};
    std::unique_ptr<ReportSection> m_reportHeader;
    std::unique_ptr<ReportSection> m_pageHeader;
    std::unique_ptr<ReportSection> m_detail;
    std::unique_ptr<ReportSection> m_pageFooter;
    std::unique_ptr<ReportSection> m_reportFooter;
    std::vector<Group> m_groups;
    QString m_tag;
    QString m_title;
    bool m_useDataSource = false;
    QString m_connectionText;
    QString m_commandText;
    QStringList m_givenColumns;
    QList<QVariantList> m_givenRows;
    std::function<std::shared_ptr<RowSource>()> m_givenSource;
    bool m_readAsLaidOut = false;
    ReportToolbar m_toolbar;
    ReportDocument m_document;

    // The run in progress.
    ReportRows m_data;
    QHash<QString, int> m_columns;
    std::vector<int> m_groupKeys;
    std::vector<ReportControl*> m_summaries;
    std::deque<BandRequest> m_queue;
    int m_nextRow = 0;
    bool m_rowsQueued = false;
    bool m_running = false;
    bool m_haveRequest = false;
    bool m_formatted = false;
    BandRequest m_request;
    std::vector<ReportDrawItem> m_band;
    int m_bandHeight = 0;
    bool m_bandShown = false;
    bool m_pageOpen = false;
    int m_pageNumber = 0;
    int m_y = 0;
    int m_bodyBottom = 0;
    int m_bodyBands = 0;
    bool m_detailPlacedLast = false; // the last band placed on the page is a detail band
    int m_lastRow = -1;
    int m_rowsDone = 0;
    bool m_rowsFailed = false;

    bool m_ended = false;
    std::function<void()> m_endHandler;
    std::function<void()> m_runAgainHandler;
    std::function<void()> m_closeHandler;
};

} // namespace despachos
