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
#include "widgets/ReportList.h"

#include <QAbstractScrollArea>
#include <QFont>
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
