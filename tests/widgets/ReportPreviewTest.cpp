#include "widgets/ReportPreview.h"

#include "../printing/ReportSample.h"
#include "RecordingBackend.h"
#include "ScopedEnv.h"
#include "ScriptedUi.h"
#include "core/StartUp.h"
#include "printing/ReportPageStore.h"
#include "printing/ReportRenderer.h"
#include "widgets/ReportPageView.h"
#include "widgets/ReportPrinter.h"
#include "widgets/WidgetUi.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTranslator>
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>

namespace despachos {
namespace {

using test::SampleReport;

// Lets the preview go on with its run (and any deferred request) until `done` or a minute passes.
template <typename Done> bool processUntil(Done done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

struct PreviewFixture {
    explicit PreviewFixture(int rows = 120, bool disablePrint = false) {
        auto owned = std::make_unique<SampleReport>();
        report = owned.get();
        report->disablePrint = disablePrint;
        report->setRows(test::sampleColumns(), test::manyRows(rows, 10));
        report->setEndHandler([this] { ++ended; });
        preview = std::make_unique<ReportPreview>(std::move(owned));
        preview->show();
    }
    SampleReport* report = nullptr;
    std::unique_ptr<ReportPreview> preview;
    int ended = 0;
};

TEST(ReportPreview, ShowsTheFirstPageAtOnceAndTheRestAfterwards) {
    PreviewFixture f(3000);
    ASSERT_TRUE(f.preview->start());
    // Only the first page is laid out when start returns; it is already on show.
    EXPECT_TRUE(f.preview->isRunning());
    EXPECT_EQ(f.preview->pageCount(), 1);
    EXPECT_EQ(f.preview->currentPage(), 0);
    EXPECT_FALSE(f.preview->toolAction(ReportToolbar::Print)->isEnabled());
    EXPECT_FALSE(f.preview->toolAction(ReportToolbar::Pdf)->isEnabled());
    auto* cancel = f.preview->findChild<QWidget*>("cCancelar");
    ASSERT_NE(cancel, nullptr);
    EXPECT_TRUE(cancel->isVisible());

    ASSERT_TRUE(processUntil([&] { return !f.preview->isRunning(); }));
    EXPECT_TRUE(f.report->isComplete());
    EXPECT_GT(f.preview->pageCount(), 10);
    EXPECT_FALSE(cancel->isVisible());
    EXPECT_TRUE(f.preview->toolAction(ReportToolbar::Print)->isEnabled());
    EXPECT_TRUE(f.preview->toolAction(ReportToolbar::Pdf)->isEnabled());
    EXPECT_EQ(f.report->runEnds, 1);
}

// Notes how many pages were laid out when a widget was first painted.
class FirstPaint : public QObject {
public:
    FirstPaint(QWidget* watched, const ReportPreview& preview) : m_preview(preview) {
        watched->installEventFilter(this);
    }
    int pagesAtFirstPaint = -1;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && pagesAtFirstPaint < 0)
            pagesAtFirstPaint = m_preview.pageCount();
        return false;
    }

private:
    const ReportPreview& m_preview;
};

// The first page reaches the screen before the rest of the run takes its turns; a window that is
// not on the screen goes on with the run all the same.
TEST(ReportPreview, PaintsTheFirstPageBeforeLayingOutTheRest) {
    PreviewFixture f(3000);
    FirstPaint paint(f.preview->findChild<ReportPageView*>(), *f.preview);
    ASSERT_TRUE(f.preview->start());
    ASSERT_TRUE(processUntil([&] { return !f.preview->isRunning(); }));
    EXPECT_EQ(paint.pagesAtFirstPaint, 1);
    EXPECT_TRUE(f.report->isComplete());

    PreviewFixture hidden(3000);
    hidden.preview->hide();
    ASSERT_TRUE(hidden.preview->start());
    ASSERT_TRUE(processUntil([&] { return !hidden.preview->isRunning(); }));
    EXPECT_TRUE(hidden.report->isComplete());
    EXPECT_GT(hidden.preview->pageCount(), 10);
}

TEST(ReportPreview, PagesThrough) {
    PreviewFixture f;
    ASSERT_TRUE(f.preview->start());
    ASSERT_TRUE(processUntil([&] { return !f.preview->isRunning(); }));
    const int pages = f.preview->pageCount();
    ASSERT_GE(pages, 3);
    QAction* previous = f.preview->toolAction(ReportToolbar::PreviousPage);
    QAction* next = f.preview->toolAction(ReportToolbar::NextPage);
    EXPECT_FALSE(previous->isEnabled());
    next->trigger();
    EXPECT_EQ(f.preview->currentPage(), 1);
    EXPECT_TRUE(previous->isEnabled());
    f.preview->toolAction(ReportToolbar::LastPage)->trigger();
    EXPECT_EQ(f.preview->currentPage(), pages - 1);
    EXPECT_FALSE(next->isEnabled());
    f.preview->nextPage();
    EXPECT_EQ(f.preview->currentPage(), pages - 1);
    f.preview->toolAction(ReportToolbar::FirstPage)->trigger();
    EXPECT_EQ(f.preview->currentPage(), 0);
    f.preview->showPage(2);
    auto* view = f.preview->findChild<ReportPageView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->page(), 2);
}

// The texts of the first, a middle and the last page, compared with those of the same report laid
// out whole; the middle page and the next two read from the preview as it shows them.
void expectPagesOf(ReportPreview& preview, const ReportDocument& whole) {
    const ReportDocument& document = preview.report().document();
    const int pages = document.pageCount();
    for (const int page : {0, pages / 2, pages / 2 + 1, pages / 2 + 2, pages - 1}) {
        preview.showPage(page);
        EXPECT_EQ(preview.currentPage(), page);
        EXPECT_EQ(document.texts(page), whole.texts(page)) << "page " << page;
    }
}

struct WholeRun {
    explicit WholeRun(int rows) {
        report.setRows(test::sampleColumns(), test::manyRows(rows, 10));
        report.run();
    }
    SampleReport report;
};

// A preview of many pages holds a few pages and rows, shows any page again as laid out, saves and
// prints every page, and leaves no file behind once closed.
TEST(ReportPreview, ALongReportHoldsAFewPagesAndRowsAndShowsEveryPageAgain) {
    QTemporaryDir dir;
    const WholeRun whole(3000);
    PreviewFixture f(3000);
    ASSERT_TRUE(f.preview->start());
    ASSERT_TRUE(processUntil([&] { return !f.preview->isRunning(); }));
    const ReportDocument& document = f.report->document();
    ASSERT_TRUE(f.report->isComplete());
    ASSERT_EQ(f.preview->pageCount(), whole.report.document().pageCount());
    ASSERT_GT(f.preview->pageCount(), 50);
    // As a page begins, the last row placed and the next; none once the run is over.
    EXPECT_EQ(f.report->mostRowsHeld, 2);
    EXPECT_EQ(f.report->rowsHeld(), 0);
    expectPagesOf(*f.preview, whole.report.document());
    // The pages last laid out, and the three shown last from the file.
    EXPECT_EQ(document.heldPages(), ReportDocument::PagesKeptLaidOut + ReportDocument::PagesKeptReadBack);
    EXPECT_EQ(f.preview->findChild<QLabel*>("lEstado")->text(),
              QString("Página %1 de %1").arg(f.preview->pageCount()));

    QString error;
    ASSERT_TRUE(f.preview->savePdfTo(dir.filePath("vista.pdf"), &error)) << error.toStdString();
    ASSERT_TRUE(ReportRenderer::savePdf(whole.report.document(), dir.filePath("entero.pdf"),
                                        f.preview->windowTitle(), &error));
    const QString text = test::pdfText(dir.filePath("vista.pdf"));
    EXPECT_TRUE(text.contains("PROMEDIO:"));
    EXPECT_EQ(text, test::pdfText(dir.filePath("entero.pdf")));

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("impreso.pdf"));
    ASSERT_TRUE(f.preview->printTo(printer, &error)) << error.toStdString();
    QPrinter wholePrinter(QPrinter::HighResolution);
    wholePrinter.setOutputFormat(QPrinter::PdfFormat);
    wholePrinter.setOutputFileName(dir.filePath("entero-impreso.pdf"));
    ASSERT_TRUE(PrintReport(whole.report.document(), wholePrinter, &error));
    EXPECT_EQ(test::pdfText(dir.filePath("impreso.pdf")), test::pdfText(dir.filePath("entero-impreso.pdf")));

    const QString file = document.pageStore()->fileName();
    ASSERT_TRUE(QFile::exists(file));
    f.preview->close();
    EXPECT_FALSE(QFile::exists(file));
}

// A page its file can no longer give back (a read error of the disk) makes the PDF and the print
// fail, told, instead of giving them with the page left empty; the file saved before stays whole.
TEST(ReportPreview, APageTheFileCannotGiveBackFailsThePdfAndThePrint) {
    QTemporaryDir dir;
    PreviewFixture f(3000);
    ASSERT_TRUE(f.preview->start());
    ASSERT_TRUE(processUntil([&] { return !f.preview->isRunning(); }));
    const QString saved = dir.filePath("vista.pdf");
    QString error;
    ASSERT_TRUE(f.preview->savePdfTo(saved, &error)) << error.toStdString();
    const auto contents = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = contents(saved);

    // The file loses its pages but the first.
    ASSERT_TRUE(QFile::resize(f.report->document().pageStore()->fileName(), 64));
    EXPECT_FALSE(f.preview->savePdfTo(saved, &error));
    EXPECT_EQ(error, ReportDocument::pageLostError());
    EXPECT_EQ(contents(saved), before);

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("impreso.pdf"));
    error.clear();
    EXPECT_FALSE(f.preview->printTo(printer, &error));
    EXPECT_EQ(error, ReportDocument::pageLostError());
}

// A preview whose file cannot be made says so once and keeps every page in memory instead.
TEST(ReportPreview, AFileThatCannotBeMadeIsToldAndEveryPageStillShows) {
    test::ScopedScriptedUi ui;
    QTemporaryDir dir;
    std::optional<test::ScopedTempFolder> missing(std::in_place, dir.filePath("no-existe"));
    const WholeRun whole(3000);
    PreviewFixture f(3000);
    ASSERT_TRUE(f.preview->start());
    ASSERT_TRUE(processUntil([&] { return !f.preview->isRunning() && !ui.messages().isEmpty(); }));
    ASSERT_EQ(ui.messageTexts().size(), 1);
    EXPECT_EQ(ui.messageTexts()[0], "No se pudo crear el archivo temporal de la vista preliminar: no hay "
                                    "carpeta temporal. Las páginas se guardan en memoria.");
    EXPECT_TRUE(f.report->document().pageStore()->fileName().isEmpty());
    ASSERT_EQ(f.preview->pageCount(), whole.report.document().pageCount());
    EXPECT_EQ(f.report->document().heldPages(), f.preview->pageCount());
    expectPagesOf(*f.preview, whole.report.document());
    QString error;
    ASSERT_TRUE(f.preview->savePdfTo(dir.filePath("vista.pdf"), &error)) << error.toStdString();
    missing.reset(); // the tool that reads the PDF's text back needs a temporary folder under wine
    EXPECT_TRUE(test::pdfText(dir.filePath("vista.pdf")).contains("PROMEDIO:"));
    EXPECT_EQ(ui.messageTexts().size(), 1);
}

TEST(ReportPreview, ZoomsToPercentagesAndToTheWindow) {
    PreviewFixture f(10);
    ASSERT_TRUE(f.preview->start());
    auto* view = f.preview->findChild<ReportPageView*>();
    auto* scroll = f.preview->findChild<QScrollArea*>("svPagina");
    ASSERT_NE(view, nullptr);
    ASSERT_NE(scroll, nullptr);
    f.preview->setZoom(ReportPreview::ZoomMode::Percent, 100);
    EXPECT_DOUBLE_EQ(view->scale(), f.preview->logicalDpiX() / 1440.0);
    f.preview->setZoom(ReportPreview::ZoomMode::Percent, 200);
    EXPECT_DOUBLE_EQ(view->scale(), 2 * f.preview->logicalDpiX() / 1440.0);
    f.preview->setZoom(ReportPreview::ZoomMode::FitPage);
    EXPECT_LE(view->width(), scroll->viewport()->width());
    EXPECT_LE(view->height(), scroll->viewport()->height());
    f.preview->setZoom(ReportPreview::ZoomMode::FitWidth);
    EXPECT_LE(view->width(), scroll->viewport()->width());
    EXPECT_GT(view->width(), scroll->viewport()->width() * 3 / 4);
}

TEST(ReportPreview, LayoutCanDisableThePrintTool) {
    for (const bool disable : {true, false}) {
        SCOPED_TRACE(disable);
        PreviewFixture f(20, disable);
        ASSERT_TRUE(f.preview->start());
        ASSERT_TRUE(processUntil([&] { return !f.preview->isRunning(); }));
        EXPECT_EQ(f.preview->toolAction(ReportToolbar::Print)->isEnabled(), !disable);
        EXPECT_EQ(f.preview->canPrint(), !disable);
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        QTemporaryDir dir;
        printer.setOutputFileName(dir.filePath("x.pdf"));
        QString error;
        EXPECT_EQ(f.preview->printTo(printer, &error), !disable);
        EXPECT_EQ(QFile::exists(dir.filePath("x.pdf")), !disable);
    }
}

TEST(ReportPreview, ClosingEndsTheReportOnce) {
    PreviewFixture f(3000);
    ASSERT_TRUE(f.preview->start());
    EXPECT_TRUE(f.preview->isRunning());
    f.preview->close(); // in the middle of the run
    EXPECT_FALSE(f.report->isRunning());
    EXPECT_EQ(f.report->reportEnds, 1);
    EXPECT_EQ(f.ended, 1);
    f.preview->close();
    f.preview.reset();
    EXPECT_EQ(f.ended, 1);
}

TEST(ReportPreview, DestroyingWithoutClosingStillEndsTheReport) {
    int ended = 0;
    {
        auto report = std::make_unique<SampleReport>();
        report->setRows(test::sampleColumns(), test::fourRows());
        report->setEndHandler([&] { ++ended; });
        ReportPreview preview(std::move(report));
        ASSERT_TRUE(preview.start());
    }
    EXPECT_EQ(ended, 1);
}

TEST(ReportPreview, CancelStopsALongRun) {
    PreviewFixture f(3000);
    ASSERT_TRUE(f.preview->start());
    f.preview->findChild<QPushButton*>("cCancelar")->click();
    EXPECT_FALSE(f.preview->isRunning());
    EXPECT_FALSE(f.report->isComplete());
    EXPECT_EQ(f.preview->pageCount(), 1);
    EXPECT_FALSE(f.preview->canPrint());
    EXPECT_FALSE(f.preview->toolAction(ReportToolbar::Pdf)->isEnabled());
    EXPECT_EQ(f.report->runEnds, 0);
    EXPECT_EQ(f.ended, 0); // the preview stays open
}

TEST(ReportPreview, LayoutButtonRunsTheReportAgain) {
    PreviewFixture f(20);
    f.report->addExcel = true;
    ASSERT_TRUE(f.preview->start());
    ASSERT_TRUE(processUntil([&] { return !f.preview->isRunning(); }));
    QAction* excel = f.preview->toolAction("excel");
    ASSERT_NE(excel, nullptr);
    EXPECT_EQ(excel->text(), "Excel");
    EXPECT_TRUE(excel->isEnabled());
    const int tools = f.report->toolbar().count();
    f.preview->showPage(1);

    excel->trigger();
    ASSERT_TRUE(processUntil([&] { return f.report->runEnds == 2 && !f.preview->isRunning(); }));
    EXPECT_EQ(f.report->excelClicks, 1);
    EXPECT_EQ(f.report->toolbar().count(), tools); // still one "Excel" button
    EXPECT_EQ(f.preview->currentPage(), 0);
    EXPECT_EQ(f.ended, 0);
}

TEST(ReportPreview, LayoutCanCloseItsPreview) {
    class Closing : public SampleReport {
    protected:
        void onRunEnd() override { closePreview(); }
    };
    auto owned = std::make_unique<Closing>();
    owned->setRows(test::sampleColumns(), test::fourRows());
    int ended = 0;
    owned->setEndHandler([&] { ++ended; });
    QPointer<ReportPreview> preview = ReportPreview::open(std::move(owned));
    ASSERT_FALSE(preview.isNull());
    ASSERT_TRUE(processUntil([&] { return preview.isNull(); }));
    EXPECT_EQ(ended, 1);
}

TEST(ReportPreview, SavesAsPdfWhereTheDialogSays) {
    test::ScopedScriptedUi ui;
    QTemporaryDir dir;
    PreviewFixture f(20);
    ASSERT_TRUE(f.preview->start());
    ASSERT_TRUE(processUntil([&] { return !f.preview->isRunning(); }));

    ui.setNextFileName(dir.filePath("recepcion"));
    f.preview->toolAction(ReportToolbar::Pdf)->trigger();
    QFile file(dir.filePath("recepcion.pdf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5) == "%PDF-");
    EXPECT_TRUE(test::pdfText(dir.filePath("recepcion.pdf")).contains("PAGINA:"));
    EXPECT_TRUE(ui.messages().isEmpty());

    // A cancelled dialog writes nothing and says nothing.
    f.preview->savePdf();
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

// A preview worked without the mouse: Tab reaches every tool, Ctrl+S saves the PDF through the save
// dialog, Esc closes the preview and ends its report.
TEST(ReportPreview, KeyboardReachesEveryToolSavesWithCtrlSAndClosesWithEsc) {
    test::ScopedScriptedUi ui;
    QTemporaryDir dir;
    PreviewFixture f(20);
    ASSERT_TRUE(f.preview->start());
    ASSERT_TRUE(processUntil([&] { return !f.preview->isRunning(); }));
    f.preview->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.preview.get()));

    auto* toolbar = f.preview->findChild<QToolBar*>("tbHerramientas");
    ASSERT_NE(toolbar, nullptr);
    QList<QWidget*> tools;
    for (QAction* action : toolbar->actions()) {
        QWidget* tool = toolbar->widgetForAction(action);
        if (!action->isSeparator() && action->isVisible() && action->isEnabled() && tool)
            tools << tool;
    }
    ASSERT_GE(tools.size(), 4);
    QSet<QWidget*> reached;
    for (int press = 0; press < 4 * tools.size(); ++press) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : f.preview.get(),
                        Qt::Key_Tab);
        for (QWidget* focus = QApplication::focusWidget(); focus; focus = focus->parentWidget())
            reached.insert(focus);
    }
    for (QWidget* tool : std::as_const(tools))
        EXPECT_TRUE(reached.contains(tool)) << tool->metaObject()->className();

    ui.setNextFileName(dir.filePath("hoja"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(test::pdfText(dir.filePath("hoja.pdf")).contains("PAGINA:"));
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_EQ(f.ended, 0);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(f.preview->isVisible());
    EXPECT_EQ(f.ended, 1);
}

// A screen reader user and a keyboard land on the page itself: it has the focus as the preview
// opens, is named, and tells which page it shows.
TEST(ReportPreview, OpensWithItsPageInFocusNamedAndTellingThePage) {
    auto owned = std::make_unique<SampleReport>();
    owned->setRows(test::sampleColumns(), test::manyRows(120, 10));
    QPointer<ReportPreview> preview = ReportPreview::open(std::move(owned));
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(preview.data()));
    ASSERT_TRUE(processUntil([&] { return !preview->isRunning(); }));
    auto* page = preview->findChild<QScrollArea*>("svPagina");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), page);
    EXPECT_EQ(page->accessibleName(), QStringLiteral("Página del reporte"));
    const int pages = preview->pageCount();
    ASSERT_GT(pages, 1);
    EXPECT_EQ(page->accessibleDescription(), QStringLiteral("Página 1 de %1").arg(pages));
    QTest::keyClick(page, Qt::Key_PageDown);
    EXPECT_EQ(preview->currentPage(), 1);
    EXPECT_EQ(page->accessibleDescription(), QStringLiteral("Página 2 de %1").arg(pages));
    preview->close();
    QApplication::processEvents();
}

// Qt's print dialog once it is the active window, else null: keys go to the active window only,
// and a dialog becomes active a moment after it is shown, later still on a busy machine.
QPrintDialog* activePrintDialog() {
    auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
    return dialog && dialog->isVisible() && QApplication::activeWindow() == dialog ? dialog : nullptr;
}

// Presses the preview's print tool and runs `use` on its dialog once that dialog is active; the
// dialog is then rejected unless `use` closed it. False when no dialog became active within a
// minute (that dialog is rejected, so that the test fails instead of hanging).
template <typename Use> bool withActivePrintDialog(ReportPreview& preview, Use use) {
    bool used = false;
    QElapsedTimer clock;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QPrintDialog* dialog = activePrintDialog();
        if (!dialog) {
            auto* shown = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (shown && clock.elapsed() > 60000) {
                poll.stop();
                shown->reject();
            }
            return;
        }
        poll.stop();
        used = true;
        use(*dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
    clock.start();
    poll.start();
    preview.toolAction(ReportToolbar::Print)->trigger();
    return used;
}

QPushButton* printButtonOf(QPrintDialog& dialog) {
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    if (!buttons)
        return nullptr;
    for (QAbstractButton* button : buttons->buttons()) {
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
            return qobject_cast<QPushButton*>(button);
    }
    return nullptr;
}

// Files are written through "save as PDF" only: the print dialog offers no printing to a file,
// whose file dialog would read the files of the folders it lists.
TEST(ReportPreview, ThePrintDialogOffersNoPrintingToAFile) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Windows shows its own print dialog, outside Qt's widgets";
#endif
    PreviewFixture f(5);
    ASSERT_TRUE(f.preview->start());
    ASSERT_TRUE(processUntil([&] { return !f.preview->isRunning(); }));
    bool printToFile = true;
    ASSERT_TRUE(withActivePrintDialog(*f.preview, [&](QPrintDialog& dialog) {
        printToFile = dialog.testOption(QAbstractPrintDialog::PrintToFile);
    }));
    EXPECT_FALSE(printToFile);
}

// The print dialog is Qt's own: Tab goes round it to its print button, its options shown or not.
TEST(ReportPreview, TabReachesThePrintDialogsPrintButton) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Windows shows its own print dialog, outside Qt's widgets";
#endif
    PreviewFixture f(5);
    ASSERT_TRUE(f.preview->start());
    ASSERT_TRUE(processUntil([&] { return !f.preview->isRunning(); }));
    QList<bool> reached;
    ASSERT_TRUE(withActivePrintDialog(*f.preview, [&](QPrintDialog& dialog) {
        QPushButton* print = printButtonOf(dialog);
        ASSERT_NE(print, nullptr);
        for (const bool withOptions : {false, true}) {
            if (withOptions) {
                for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
                    if (button->text().contains(u'>'))
                        button->click();
                }
            }
            bool found = false;
            for (int press = 0; press < 60 && !found; ++press) {
                QWidget* focus = QApplication::focusWidget();
                QTest::keyClick(focus ? focus : &dialog, Qt::Key_Tab);
                found = QApplication::focusWidget() == print;
            }
            reached << found;
        }
    }));
    EXPECT_EQ(reached, QList<bool>({true, true}));
}

TEST(ReportPreview, SaveAsPdfDialogSpeaksSpanish) {
    std::unique_ptr<QTranslator> spanish(InstallQtSpanish());
    ASSERT_NE(spanish, nullptr) << "Qt's Spanish translation (qt6-translations-l10n) is missing";
    WidgetUi widgetUi;
    setUi(&widgetUi);
    PreviewFixture f(20);
    ASSERT_TRUE(f.preview->start());
    ASSERT_TRUE(processUntil([&] { return !f.preview->isRunning(); }));

    QString title;
    QStringList labels;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        watch.stop();
        title = dialog->windowTitle();
        for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
            const auto* label = dialog->findChild<QLabel*>(name);
            labels.append(label ? label->text() : QString("<%1 missing>").arg(name));
        }
        const auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
        labels.append(buttons && buttons->button(QDialogButtonBox::Cancel)
                          ? buttons->button(QDialogButtonBox::Cancel)->text()
                          : QString("<Cancel missing>"));
        dialog->reject();
    });
    watch.start(20);
    f.preview->toolAction(ReportToolbar::Pdf)->trigger();
    setUi(nullptr);
    QCoreApplication::removeTranslator(spanish.get());

    EXPECT_EQ(title, "Guardar como PDF");
    EXPECT_EQ(labels, QStringList({"Ver en:", "&Nombre de fichero:", "Ficheros de tipo:", "Cancelar"}));
}

TEST(ReportPreview, FailedRowsShowTheErrorAndEndTheReport) {
    test::ScopedScriptedUi ui;
    test::ScopedRecordingGateway gateway;
    gateway.failNextOpen("Login failed for user 'nuv'.");
    auto owned = std::make_unique<SampleReport>();
    owned->setDataSource("Data Source=nadie", "Exec nuvGetDespachos @NUMERO=1, @OPCION='I'");
    int ended = 0;
    owned->setEndHandler([&] { ++ended; });
    EXPECT_EQ(ReportPreview::open(std::move(owned)), nullptr);
    EXPECT_EQ(ui.messageTexts(), QStringList{"Login failed for user 'nuv'."});
    EXPECT_EQ(ended, 1);
    QApplication::processEvents(); // the closed preview goes
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(
        QApplication::topLevelWidgets().isEmpty() ||
        std::none_of(QApplication::topLevelWidgets().begin(), QApplication::topLevelWidgets().end(),
                     [](QWidget* w) { return w->objectName() == "ReportPreview" && w->isVisible(); }));
}

} // namespace
} // namespace despachos
