// What a screen reader and the keyboard find in the program's windows and report previews: each
// window is a frame or a dialog named by its title; every input, list, grid, picture button,
// entry of a drop-down and stop of the focus has a name; no drop-down is named by the entry it
// shows; nothing read-only stops the focus; no Alt letter lands on two controls; Tab leaves every
// list and grid; Tab into a text area or a preview's page puts the focus on it alone.

#include "AccessibleEvents.h"
#include "DocumentTestSupport.h"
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
#include "documents/arRep_Despachos.h"
#include "documents/arRep_Recepciones.h"
#include "documents/arRep_TiemposEntrega.h"
#include "lookups/LookupBox.h"
#include "lookups/zConsultas.h"
#include "lookups/zFiltro.h"
#include "planner/frmMov_DespachosBeeTData.h"
#include "planner/frmMov_DespachosBeeTNew.h"
#include "widgets/ReportList.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTableView>
#include <QTextEdit>
#include <QTreeView>
#include <algorithm>
#include <functional>

namespace despachos::test {
namespace {

// The roles of the controls a user works with; a push button with a caption is named by it, one
// that shows only a picture is not.
bool needsName(QAccessible::Role role) {
    switch (role) {
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::ComboBox:
    case QAccessible::List:
    case QAccessible::Tree:
    case QAccessible::Table:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::PushButton:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
        return true;
    default:
        return false;
    }
}

// A list's rows, a drop-down's entries and a spin box's own text are its parts, not controls.
bool hasParts(QAccessible::Role role) {
    return role == QAccessible::List || role == QAccessible::Tree || role == QAccessible::Table ||
           role == QAccessible::ComboBox || role == QAccessible::SpinBox;
}

QString describe(QAccessibleInterface* control) {
    const QObject* object = control->object();
    const QString name = object ? object->objectName() : QString();
    return (name.isEmpty() && object ? QString::fromLatin1(object->metaObject()->className()) : name) +
           QStringLiteral(" (role ") + QString::number(int(control->role())) + u')';
}

// A control that takes the focus, by Tab, a click or its caption's Alt letter, as a screen reader
// is told: a part that hands the focus on to another control but says it takes it counts too.
bool isFocusStop(QAccessibleInterface* control) {
    const auto* widget = qobject_cast<const QWidget*>(control->object());
    return widget && widget->isEnabled() &&
           (widget->focusPolicy() != Qt::NoFocus || control->state().focusable);
}

// A stop of the focus where nothing can be changed: a label, a value shown, a box that takes no
// typing. A box filled by its lookup (F1) is changed there, though it takes nothing typed.
bool isReadOnlyStop(QAccessibleInterface* control) {
    if (control->role() == QAccessible::StaticText)
        return true;
    return control->state().readOnly && !qobject_cast<const LookupBox*>(control->object());
}

// Returns the number of controls looked at.
int findFaults(QAccessibleInterface* control, QStringList& faults) {
    if (!control || control->state().invisible)
        return 0;
    int looked = 0;
    const QAccessible::Role role = control->role();
    if (isFocusStop(control)) {
        ++looked;
        if (control->text(QAccessible::Name).trimmed().isEmpty() && !needsName(role))
            faults << QStringLiteral("unnamed focus stop: ") + describe(control);
        if (isReadOnlyStop(control))
            faults << QStringLiteral("read-only focus stop: ") + describe(control);
    }
    if (needsName(role)) {
        ++looked;
        // A drop-down with nothing chosen yet is looked at showing its first entry, as it would once
        // the user chooses.
        auto* dropDown = qobject_cast<QComboBox*>(control->object());
        const int chosen = dropDown ? dropDown->currentIndex() : -1;
        const QSignalBlocker quiet(dropDown);
        if (dropDown && chosen < 0 && dropDown->count() > 0)
            dropDown->setCurrentIndex(0);
        const QString name = control->text(QAccessible::Name).trimmed();
        if (name.isEmpty())
            faults << QStringLiteral("no name: ") + describe(control);
        else if (role == QAccessible::ComboBox && name == control->text(QAccessible::Value).trimmed())
            faults << QStringLiteral("named by its value \"") + name + QStringLiteral("\": ") +
                          describe(control);
        if (dropDown)
            dropDown->setCurrentIndex(chosen);
    }
    if (role == QAccessible::PageTabList) {
        QStringList tabs;
        for (int at = 0; at < control->childCount(); ++at)
            tabs << control->child(at)->text(QAccessible::Name);
        if (tabs.removeDuplicates() > 0 || tabs.contains(QString()))
            faults << QStringLiteral("tabs not told apart: ") + tabs.join(u'/') + u' ' + describe(control);
    }
    if (role == QAccessible::Table || role == QAccessible::Tree) {
        for (int at = 0; at < control->childCount(); ++at) {
            QAccessibleInterface* part = control->child(at);
            if (part && part->role() == QAccessible::ColumnHeader && !part->state().invisible &&
                part->text(QAccessible::Name).trimmed().isEmpty())
                faults << QStringLiteral("column ") + QString::number(at) +
                              QStringLiteral(" without a heading: ") + describe(control);
            // The corner above the rows' headings, where a grid has them.
            if (part && part->role() == QAccessible::Pane && part->rect().isValid() &&
                part->text(QAccessible::Name).trimmed().isEmpty())
                faults << QStringLiteral("corner without a name: ") + describe(control);
        }
    }
    // A drop-down's entries are heard as the user goes through them: each has a name, a blank one
    // too.
    if (auto* dropDown = qobject_cast<QComboBox*>(control->object())) {
        for (int entry = 0; entry < dropDown->count(); ++entry) {
            const QModelIndex index =
                dropDown->model()->index(entry, dropDown->modelColumn(), dropDown->rootModelIndex());
            const QString said = index.data(Qt::AccessibleTextRole).toString();
            if ((said.isEmpty() ? index.data().toString() : said).trimmed().isEmpty())
                faults << QStringLiteral("entry ") + QString::number(entry) +
                              QStringLiteral(" without a name: ") + describe(control);
        }
    }
    if (hasParts(role))
        return looked;
    for (int at = 0; at < control->childCount(); ++at)
        looked += findFaults(control->child(at), faults);
    return looked;
}

// The window's keyboard: no Alt letter on two controls nor on a caption over a value that cannot
// be changed, and no list or grid that keeps Tab for its cells.
void findKeyFaults(const QWidget* window, QStringList& faults) {
    QHash<int, QString> letters;
    const auto take = [&](const QString& text, const QString& owner) {
        const QKeySequence letter = QKeySequence::mnemonic(text);
        if (letter.isEmpty())
            return;
        const int key = letter[0].toCombined();
        if (letters.contains(key))
            faults << QStringLiteral("Alt letter on two controls: ") + letters[key] + u'/' + owner;
        letters.insert(key, owner);
    };
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->buddy())
            continue;
        take(label->text(), label->buddy()->objectName());
        const QWidget* field = label->buddy();
        const bool value = field->focusPolicy() == Qt::NoFocus || qobject_cast<const QLabel*>(field);
        if (value && !QKeySequence::mnemonic(label->text()).isEmpty())
            faults << QStringLiteral("Alt letter on a value: ") + field->objectName();
    }
    for (const QAbstractButton* button : window->findChildren<QAbstractButton*>())
        take(button->text(), button->objectName());
    for (const QAbstractItemView* list : window->findChildren<QAbstractItemView*>()) {
        if (list->window() == window && list->tabKeyNavigation())
            faults << QStringLiteral("Tab kept by the cells of ") + list->objectName();
    }
}

// The controls the tree above does not reach or has not shown yet: the widgets inside lists and
// grids (a table's corner button), controls shown later (a search box's clear button) and the
// pop-up lists of drop-downs, which open as windows of their own.
void findHiddenFaults(const QWidget* window, QStringList& faults) {
    QList<QWidget*> controls;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget->window() == window)
            controls << widget;
        if (auto* dropDown = qobject_cast<QComboBox*>(widget))
            controls << dropDown->view();
    }
    for (QWidget* widget : controls) {
        QAccessibleInterface* control = QAccessible::queryAccessibleInterface(widget);
        if (control && needsName(control->role()) && control->text(QAccessible::Name).trimmed().isEmpty())
            faults << QStringLiteral("no name: ") + describe(control);
    }
}

// A list or grid is a table of the columns on the screen: a hidden column is neither a column of
// the table nor a heading a screen reader finds.
void findColumnFaults(const QWidget* window, QStringList& faults) {
    for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>()) {
        const auto* table = qobject_cast<const QTableView*>(view);
        const auto* tree = qobject_cast<const QTreeView*>(view);
        const QHeaderView* header = table ? table->horizontalHeader() : tree ? tree->header() : nullptr;
        QAccessibleInterface* exposed = QAccessible::queryAccessibleInterface(view);
        if (!header || view->window() != window || !view->model() || !exposed->tableInterface())
            continue;
        QStringList shown;
        for (int column = 0; column < view->model()->columnCount(view->rootIndex()); ++column) {
            if (header->isSectionHidden(column))
                continue;
            const QString given =
                view->model()->headerData(column, Qt::Horizontal, Qt::AccessibleTextRole).toString();
            shown << (given.isEmpty() ? view->model()->headerData(column, Qt::Horizontal).toString() : given);
        }
        QStringList columns;
        for (int column = 0; column < exposed->tableInterface()->columnCount(); ++column)
            columns << exposed->tableInterface()->columnDescription(column);
        QStringList headings;
        for (int at = 0; at < exposed->childCount(); ++at) {
            QAccessibleInterface* part = exposed->child(at);
            if (part && part->role() == QAccessible::ColumnHeader && !part->state().invisible)
                headings << part->text(QAccessible::Name);
        }
        // Headings are found where the header is on the screen.
        if (columns != shown || headings != (header->isVisible() ? shown : QStringList()))
            faults << QStringLiteral("columns ") + columns.join(u'/') + QStringLiteral(", headings ") +
                          headings.join(u'/') + QStringLiteral(" where ") + shown.join(u'/') +
                          QStringLiteral(" show: ") + describe(exposed);
    }
}

// The objects of the window a screen reader is told have the focus.
void collectFocused(QAccessibleInterface* part, QList<QAccessibleInterface*>& focused) {
    if (!part || part->state().invisible)
        return;
    if (part->state().focused)
        focused << part;
    for (int at = 0; at < part->childCount(); ++at)
        collectFocused(part->child(at), focused);
}

// Tab into a text area, or into a preview's page, reaches the area itself, named, which a screen
// reader hears as the focus, and the only object in focus: not an inner part of it too.
void findTextAreaFaults(QWidget* window, QStringList& faults) {
    const auto reachable = [window](const QWidget* widget) {
        return widget->window() == window && (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() &&
               widget->isVisibleTo(window);
    };
    for (QAbstractScrollArea* area : window->findChildren<QAbstractScrollArea*>()) {
        const bool text = qobject_cast<QPlainTextEdit*>(area) || qobject_cast<QTextEdit*>(area);
        if (!(text || qobject_cast<QScrollArea*>(area)) || !reachable(area))
            continue;
        QWidget* before = area->previousInFocusChain();
        while (before && before != area && (!reachable(before) || area->isAncestorOf(before)))
            before = before->previousInFocusChain();
        if (!before || before == area)
            continue;
        before->setFocus(Qt::OtherFocusReason);
        settle();
        const AccessibleEventLog log;
        QTest::keyClick(before, Qt::Key_Tab);
        settle();
        const QString name = area->objectName();
        if (window->focusWidget() != area)
            faults << QStringLiteral("Tab from ") + before->objectName() + QStringLiteral(" misses ") + name;
        const QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(area);
        if (heard->text(QAccessible::Name).trimmed().isEmpty())
            faults << QStringLiteral("unnamed text area ") + name;
        const QList<AccessibleEventLog::Entry>& told = log.entries();
        const auto focus =
            std::find_if(told.rbegin(), told.rend(), [](const AccessibleEventLog::Entry& entry) {
                return entry.type == QAccessible::Focus;
            });
        if (focus == told.rend() || focus->object != area || focus->child >= 0)
            faults << QStringLiteral("the focus in ") + name + QStringLiteral(" is not heard as the area");
        QList<QAccessibleInterface*> focused;
        collectFocused(QAccessible::queryAccessibleInterface(window), focused);
        for (QAccessibleInterface* other : std::as_const(focused)) {
            if (other->object() != area)
                faults << QStringLiteral("heard in focus with ") + name + QStringLiteral(": ") +
                              describe(other);
        }
    }
}

// The faults of the window, each with the window's name.
QStringList faultsOf(QWidget* window) {
    QStringList faults;
    QAccessibleInterface* exposed = QAccessible::queryAccessibleInterface(window);
    if (exposed->role() != QAccessible::Window && exposed->role() != QAccessible::Dialog)
        faults << QStringLiteral("role ") + QString::number(int(exposed->role())) +
                      QStringLiteral(", neither a frame nor a dialog");
    if (exposed->text(QAccessible::Name) != window->windowTitle())
        faults << QStringLiteral("named \"") + exposed->text(QAccessible::Name) + QStringLiteral("\"");
    findKeyFaults(window, faults);
    findHiddenFaults(window, faults);
    findTextAreaFaults(window, faults);
    findColumnFaults(window, faults);
    if (findFaults(exposed, faults) == 0)
        faults << QStringLiteral("no control found");
    for (QString& fault : faults)
        fault.prepend(window->objectName() + QStringLiteral(": "));
    return faults;
}

// The program's window on screen other than `known`, or nullptr.

class MenuWindowsAccessibilityTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        RegisterMenuWindows();
    }
};

TEST_F(MenuWindowsAccessibilityTest, EveryWindowTheMenuOpensNamesItsControls) {
    QStringList faults;
    walkMenuWindows([&](QWidget* window) { faults << faultsOf(window); });
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messageTexts().join(u'\n').toStdString();
}

TEST_F(MenuWindowsAccessibilityTest, EveryOtherWindowNamesItsControls) {
    QStringList faults;
    for (const auto& make : otherWindows()) {
        AppWindow* window = make();
        window->show();
        settle();
        faults << faultsOf(window);
        window->hide();
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

// The report previews, one for each toolbar the documents give them, each looked at once its
// pages are laid out.
TEST_F(MenuWindowsAccessibilityTest, EveryPreviewNamesItsControls) {
    const int trip = demo.sqlValue("SELECT MAX(Numero) FROM DespachosDetalle").toInt();
    const QDate today = QDate::currentDate();
    const QList<std::function<std::unique_ptr<Report>()>> documents = {
        [trip] { return std::unique_ptr<Report>(arRep_Despachos::Prepare(trip, false)); },
        [trip] { return std::unique_ptr<Report>(arRep_Recepciones::Prepare(trip)); },
        [today] { return std::unique_ptr<Report>(arRep_TiemposEntrega::Prepare(today.addYears(-1), today)); },
    };
    QStringList faults;
    for (const auto& make : documents) {
        QPointer<ReportPreview> preview = ReportPreview::open(make());
        ASSERT_FALSE(preview.isNull());
        ASSERT_TRUE(processUntil([&] { return !preview->isRunning(); }));
        ASSERT_TRUE(waitActive(preview));
        faults << faultsOf(preview);
        closePreviews();
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messageTexts().join(u'\n').toStdString();
}

} // namespace
} // namespace despachos::test
