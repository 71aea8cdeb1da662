// The windows at 200 %: on a 1280x1024 screen with Qt's scale factor 2 (set by this program's
// test entry) the program sees a screen of 640x512, and every window still opens within it, its
// controls inside the window (or inside a part that scrolls to them).

#include "WindowTestSupport.h"
#include "WindowWalks.h"
#include "access/MenuWindows.h"
#include "access/fLogin.h"
#include "access/frmCat_Conexiones.h"
#include "access/frmCat_ConexionesData.h"
#include "access/frmMenu.h"
#include "access/frmSys_Password.h"
#include "app/MenuWindowList.h"
#include "catalogs/frmCat_CDData.h"
#include "catalogs/frmCat_CDSeries.h"
#include "catalogs/frmCat_MotivosRetornoData.h"
#include "catalogs/frmCat_PilotosData.h"
#include "catalogs/frmCat_RutasData.h"
#include "catalogs/frmCat_VehiculosData.h"
#include "delivery/frmMov_FacturasRecogenData.h"
#include "delivery/frmMov_RecepcionesData.h"
#include "delivery/frmMov_RecepcionesRec.h"
#include "delivery/frmMov_RecepcionesRet.h"
#include "delivery/frmMov_VerificacionesData.h"
#include "dispatch/frmCon_Rutas.h"
#include "dispatch/frmMov_DespachosAdd.h"
#include "dispatch/frmMov_DespachosData.h"
#include "dispatch/frmMov_DespachosDetalle.h"
#include "dispatch/frmMov_DespachosNew.h"
#include "lookups/zConsultas.h"
#include "lookups/zFiltro.h"
#include "planner/frmMov_DespachosBeeTData.h"
#include "planner/frmMov_DespachosBeeTNew.h"
#include "widgets/CheckGrid.h"
#include "widgets/CheckGridModel.h"
#include "widgets/ReportList.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <functional>

namespace despachos::test {
namespace {

// What of the window does not lie on the screen's free area, or does not show inside it.
QStringList misfitsOf(QWidget* window) {
    QStringList misfits;
    const QRect room = window->screen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    const auto show = [](const QRect& r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    if (!room.contains(frame))
        misfits << QStringLiteral("frame ") + show(frame) + QStringLiteral(" outside ") + show(room);
    // A control outside the window is cut off, unless a part that scrolls holds it.
    for (const QWidget* part : window->findChildren<QWidget*>()) {
        if (part->isWindow() || !part->isVisibleTo(window) || part->focusPolicy() == Qt::NoFocus)
            continue;
        bool scrolled = false;
        for (const QWidget* up = part->parentWidget(); up && up != window; up = up->parentWidget())
            scrolled = scrolled || qobject_cast<const QAbstractScrollArea*>(up->parentWidget());
        const QRect place(part->mapTo(window, QPoint(0, 0)), part->size());
        if (!scrolled && !window->rect().contains(place))
            misfits << QStringLiteral("cut off: ") + part->objectName() + u' ' + show(place);
    }
    for (QString& misfit : misfits)
        misfit.prepend(window->objectName() + QStringLiteral(": "));
    return misfits;
}

class WindowsOnScreenTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        RegisterMenuWindows();
        // Run under the test's own entry: a 1280x1024 screen at 200 %.
        ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 640, 512));
        ASSERT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0);
    }
};

TEST_F(WindowsOnScreenTest, EveryWindowTheMenuOpensLiesWithinTheScreen) {
    QStringList misfits;
    walkMenuWindows([&](QWidget* window) { misfits << misfitsOf(window); });
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(misfits.isEmpty()) << misfits.join(u'\n').toStdString();
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messageTexts().join(u'\n').toStdString();
}

TEST_F(WindowsOnScreenTest, EveryOtherWindowLiesWithinTheScreen) {
    QStringList misfits;
    for (const auto& make : otherWindows()) {
        AppWindow* window = make();
        window->show();
        ASSERT_TRUE(waitActive(window)) << window->objectName().toStdString();
        misfits << misfitsOf(window);
        window->hide();
    }
    EXPECT_TRUE(misfits.isEmpty()) << misfits.join(u'\n').toStdString();
}

TEST_F(WindowsOnScreenTest, TheScannerBoxStaysWideEnoughForAnInvoiceUnderALargerFont) {
    const QFont usual = QApplication::font();
    frmMov_DespachosAdd& add = frmMov_DespachosAdd::instance();
    add.show();
    ASSERT_TRUE(waitActive(&add));
    auto* scanner = control<QLineEdit>(&add, QStringLiteral("tEscanear"));
    // The system's font grows while the window is open, and grows again.
    for (const qreal times : {1.5, 2.0}) {
        QFont larger = usual;
        larger.setPointSizeF(usual.pointSizeF() * times);
        QApplication::setFont(larger);
        settle();
        const int invoice = scanner->fontMetrics().horizontalAdvance(QStringLiteral("FQ-123456"));
        EXPECT_GE(scanner->width(), invoice + 8) << times;
        // However narrow the window is made: the least width its layout may give the box.
        EXPECT_GE(scanner->minimumWidth(), invoice + 8) << times;
        EXPECT_TRUE(misfitsOf(&add).isEmpty()) << misfitsOf(&add).join(u'\n').toStdString();
    }
    QApplication::setFont(usual);
}

// Scanning says what it did on the status line and moves the gauge's figures, never the window's
// width: under a larger font at 200 % the assignment window keeps the width it opened with, within
// the screen, the box in focus wholly in sight where it was, after scans that mark, find a mark
// already made, and find nothing.
TEST_F(WindowsOnScreenTest, TheAssignmentWindowKeepsItsWidthWhileScanning) {
    const QFont usual = QApplication::font();
    QFont larger = usual;
    larger.setPointSizeF(usual.pointSizeF() * 1.5);
    QApplication::setFont(larger);
    frmMov_DespachosAdd& add = frmMov_DespachosAdd::instance();
    // Opened for a trip as its contents window opens it: the gauge shows the vehicle's load.
    add.setNumero(266);
    add.setTripLoad(VehicleLoad{.maximum = 3500.0, .weight = 1250.0});
    add.show();
    ASSERT_TRUE(waitActive(&add));
    const CheckGridModel& invoices = *control<CheckGrid>(&add, QStringLiteral("vsData"))->gridModel();
    ASSERT_GT(invoices.rowCount(), 2);
    const auto invoice = [&](int row) -> QString {
        return invoices.text(row, frmMov_DespachosAdd::ColSerie) + u'-' +
               invoices.text(row, frmMov_DespachosAdd::ColNumero);
    };
    auto* scanner = control<QLineEdit>(&add, QStringLiteral("tEscanear"));
    const int width = add.frameGeometry().width();
    EXPECT_TRUE(misfitsOf(&add).isEmpty()) << misfitsOf(&add).join(u'\n').toStdString();
    // From the list to the box by its caption's letter, as a user goes there; the box keeps the
    // focus from one scan to the next.
    auto* grid = control<CheckGrid>(&add, QStringLiteral("vsData"));
    grid->setFocus();
    settle();
    QTest::keyClick(grid, Qt::Key_E, Qt::AltModifier);
    settle();
    const auto placeOfBox = [&] { return QRect(scanner->mapTo(&add, QPoint(0, 0)), scanner->size()); };
    const QRect before = placeOfBox();
    // The room the gauge asks for, which the window would grow by at the screen's edge.
    const QWidget* gauge = control<QWidget>(&add, QStringLiteral("LoadGauge"));
    ASSERT_TRUE(gauge->isVisible());
    const int gaugeWidth = gauge->minimumSizeHint().width();
    for (const QString& scanned :
         QStringList{invoice(0), invoice(1), invoice(0), QStringLiteral("FQ-99999999")}) {
        typeText(scanner, scanned);
        pressKey(Qt::Key_Return);
        settle();
        EXPECT_EQ(add.frameGeometry().width(), width) << scanned.toStdString();
        EXPECT_TRUE(misfitsOf(&add).isEmpty()) << misfitsOf(&add).join(u'\n').toStdString();
        // The box in focus lies in sight, for the next scan.
        EXPECT_EQ(QApplication::focusWidget(), scanner);
        const QRect box = placeOfBox();
        // Where it was: what the scan shows (the marked weight, the status line) takes no room
        // from it, however large the figures grow.
        EXPECT_EQ(box, before) << scanned.toStdString();
        EXPECT_EQ(gauge->minimumSizeHint().width(), gaugeWidth) << scanned.toStdString();
        EXPECT_TRUE(add.rect().contains(box)) << box.x() << "," << box.y() << " " << box.width() << "x"
                                              << box.height() << " in " << add.width() << "x" << add.height();
    }
    EXPECT_EQ(invoices.checkedRows(frmMov_DespachosAdd::ColSeleccionar), (QList<int>{0, 1}));
    QApplication::setFont(usual);
}

// A window of thirty boxes, each as high as a line of text, Tab going from the last to the first;
// the tenth is hidden by the window.
class TallWindow : public AppWindow {
public:
    TallWindow() {
        setObjectName(QStringLiteral("TallWindow"));
        auto* layout = new QVBoxLayout(this);
        for (int at = 0; at < 30; ++at) {
            auto* box = new QLineEdit(this);
            box->setObjectName(QStringLiteral("box") + QString::number(at));
            box->setMinimumHeight(24);
            layout->addWidget(box);
            boxes << box;
        }
        layout->addStretch(1);
        for (qsizetype at = boxes.size() - 1; at > 0; --at)
            setTabOrder(boxes[at], boxes[at - 1]);
        boxes[10]->hide();
        setMinimumWidth(700);
    }
    QList<QLineEdit*> boxes;
};

TEST_F(WindowsOnScreenTest, AWindowTallerThanTheScreenScrollsToTheControlInFocus) {
    auto* window = new TallWindow;
    window->show();
    ASSERT_TRUE(waitActive(window));
    EXPECT_TRUE(misfitsOf(window).isEmpty()) << misfitsOf(window).join(u'\n').toStdString();
    auto* scroller = window->findChild<QScrollArea*>();
    ASSERT_NE(scroller, nullptr);
    EXPECT_EQ(scroller->focusPolicy(), Qt::NoFocus);
    // Every control still there, shown as the window shows it, at least as wide as it asked.
    for (QLineEdit* box : std::as_const(window->boxes))
        EXPECT_EQ(box->isVisibleTo(window), box != window->boxes[10]) << box->objectName().toStdString();
    EXPECT_GE(window->boxes[0]->width(), 600);
    // The window's Tab order, the hidden box left out.
    window->boxes[29]->setFocus();
    for (const int next : {28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 9}) {
        pressKey(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), window->boxes[next]) << next;
    }
    // The box in focus is scrolled into sight, however it got the focus.
    for (const int at : {0, 29, 5}) {
        window->boxes[at]->setFocus();
        settle();
        // (Its whole height: the boxes are wider than the window.)
        const int top = window->boxes[at]->mapTo(scroller->viewport(), QPoint(0, 0)).y();
        EXPECT_GE(top, 0) << at;
        EXPECT_LE(top + window->boxes[at]->height(), scroller->viewport()->height()) << at;
    }
    delete window;
}

} // namespace
} // namespace despachos::test
