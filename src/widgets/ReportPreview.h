#pragma once

// The report preview window. It runs its report: the first page is laid out and shown at once,
// the rest follows page by page while the window stays usable, with the progress and a
// "Cancelar" button. Its rows are read as the layout reaches them and its pages are kept in a
// private temporary file, removed when it closes, but the few it shows or has just laid out:
// however long the report, it holds a few rows and a few pages in memory. Its toolbar (built from the
// report's ReportToolbar, so the layout can disable printing or add buttons) saves as PDF, prints on a
// printer chosen in the print dialog, pages through and zooms. Closing the window ends the report (its end
// event runs once).

#include "printing/Report.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QPrinter;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTimer;
class QToolBar;

namespace despachos {

class AppWindow;
class ReportPageView;

class ReportPreview : public QWidget {
    Q_OBJECT
public:
    enum class ZoomMode { FitWidth, FitPage, Percent };

    explicit ReportPreview(std::unique_ptr<Report> report, QWidget* parent = nullptr);
    ~ReportPreview() override;

    // Shows a report the way the windows do: a preview that deletes itself when closed, shown and
    // started:
    //
    //     ReportPreview::open(arRep_Despachos::Prepare(numero, false), [this] { comeBack(); });
    //
    // `onClosed` runs once when the preview closes: that is where the caller gets its windows back
    // (a window that disables itself while the report is shown does so before calling, because
    // `onClosed` runs before this returns when the rows cannot be read). Returns nullptr when
    // there is no report, or when the run could not start (the message has been shown and the
    // report has ended).
    static ReportPreview* open(std::unique_ptr<Report> report, std::function<void()> onClosed = {},
                               QWidget* parent = nullptr);
    // The same for a window that waits for the report: `waiting` is disabled first and, while the
    // preview is on screen, the user's close of it brings the preview to the front. `onClosed`
    // gives it back (reactivate(), or closes it).
    static ReportPreview* openFor(AppWindow* waiting, std::unique_ptr<Report> report,
                                  std::function<void()> onClosed);

    Report& report() const { return *m_report; }

    // Starts (or restarts) the run. False when the rows could not be read: the message has been
    // shown and the window closes, which ends the report.
    bool start();
    bool isRunning() const;
    // Stops the run; the pages laid out so far can still be looked at.
    void cancelRun();

    // Pages count from 0.
    int currentPage() const;
    int pageCount() const;
    void showPage(int page);
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();

    void setZoom(ZoomMode mode, int percent = 100);
    ZoomMode zoomMode() const { return m_zoomMode; }
    // Screen pixels per twip at the current zoom.
    double scale() const;

    // Printing and PDF need the complete run.
    bool canPrint() const;
    bool canSavePdf() const;
    // The print dialog, then the printer.
    void print();
    // The file-save dialog of the seam, then the file.
    void savePdf();
    bool printTo(QPrinter& printer, QString* error);
    bool savePdfTo(const QString& path, QString* error);

    // The toolbar action of a tool, by the tool's identifier (ReportToolbar).
    QAction* toolAction(const QString& id) const;

signals:
    void pageShown(int page);
    void runFinished();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildToolbar();
    // Adds an action for each tool the report's toolbar gained, then shows every tool's state.
    void syncToolbar();
    QAction* makeToolAction(const ReportToolbar::Tool& tool);
    QWidget* makePageBox();
    QWidget* makeZoomBox();
    bool toolEnabled(const ReportToolbar::Tool& tool) const;
    void continueRun();
    void storeLaidOutPages();
    void runStopped();
    void updateStatus();
    void applyZoom();

    std::unique_ptr<Report> m_report;
    QToolBar* m_toolbar = nullptr;
    std::vector<QAction*> m_actions; // one per tool of the report's toolbar, in order
    QSpinBox* m_pageBox = nullptr;
    QLabel* m_pageTotal = nullptr;
    QComboBox* m_zoomBox = nullptr;
    QScrollArea* m_scroll = nullptr;
    ReportPageView* m_view = nullptr;
    QLabel* m_status = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_cancel = nullptr;
    QTimer* m_timer = nullptr;
    int m_page = 0;
    ZoomMode m_zoomMode = ZoomMode::FitWidth;
    int m_zoomPercent = 100;
    bool m_cancelled = false;
    bool m_waitingForPaint = false;
};

} // namespace despachos
