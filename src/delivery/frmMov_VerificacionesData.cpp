/*
 * Builds and runs the checklist grid of one trip. cargarEncuesta fills one row per checklist
 * record: title rows (Editable "N") are shaded bands that cannot be answered, and question rows
 * get three checkable boxes and an editable explanation. marcar keeps each row's boxes exclusive
 * and refreshes their screen-reader text. grabar checks that every question is answered, then
 * stores each answer under the trip and closes. onOpening resets the saved flag and reloads, so
 * each opening starts with blank answers; onClosing asks before losing an unsaved survey and,
 * after a save, queues the trip for printing on the console.
 */
#include "delivery/frmMov_VerificacionesData.h"

#include "core/DbScope.h"
#include "core/DespachosCalls.h"
#include "core/Sql.h"
#include "core/UiSeam.h"
#include "delivery/frmMov_VerificacionesCon.h"
#include "widgets/CheckMarks.h"
#include "widgets/DbColor.h"
#include "widgets/KeyFilters.h"
#include "widgets/RecordGrid.h"
#include "widgets/WindowParts.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace despachos {

namespace {

// The hidden Id and Editable columns carry each row's key and kind; ColumnCount sizes the table
// and bounds the loop that shades a title row.
enum Column { ColId, ColEditable, ColNumero, ColPregunta, ColB, ColR, ColM, ColExplique, ColumnCount };

const QColor TitleColour(255, 255, 192);

// The explanation is typed upper-cased. Tab (or Shift+Tab) in it keeps what was typed and goes on
// to the window's next (or previous) control, as Tab does from the grid: left to the grid's own
// rules it would open the next cell instead, and Tab would never leave a grid of fifty questions.
class ExplanationDelegate : public QStyledItemDelegate {
public:
    // The grid is both the delegate's parent and the widget that receives the Tab passed on by
    // eventFilter.
    explicit ExplanationDelegate(QAbstractItemView* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* box = qobject_cast<QLineEdit*>(editor)) {
            box->setObjectName(QStringLiteral("Explique"));
            box->setAccessibleName(QStringLiteral("Explique"));
            installKeyRule(box, KeyRule::UpperCase);
        }
        return editor;
    }

protected:
    // Tab combined with Ctrl or Alt is left to the default handling.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* editor = qobject_cast<QWidget*>(watched);
        if (editor && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
            if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                // The text is committed before the editor closes; closing alone would drop what
                // was typed.
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                // The grid has the focus back and passes the key on to the window.
                QKeyEvent again(QEvent::KeyPress, key->key(), key->modifiers());
                // A fresh event goes to the grid because the original is consumed here (true is
                // returned) and must not also reach the editor.
                QCoreApplication::sendEvent(m_grid, &again);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(watched, event);
    }

private:
    QAbstractItemView* m_grid;
};

// Enabled and selectable but not editable, so AnyKeyPressed never opens an editor on these cells.
QTableWidgetItem* fixedItem(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

frmMov_VerificacionesData::frmMov_VerificacionesData(QWidget* parent) : AppWindow(parent) {
    setObjectName(QStringLiteral("frmMov_VerificacionesData"));
    setWindowTitle(QStringLiteral("Verificacion"));

    vsData = new QTableWidget(0, ColumnCount, this);
    vsData->setObjectName(QStringLiteral("vsData"));
    vsData->setHorizontalHeaderLabels({QStringLiteral("Id"), QStringLiteral("Editable"),
                                       QStringLiteral("Numero"), QStringLiteral("Pregunta"),
                                       QStringLiteral("B"), QStringLiteral("R"), QStringLiteral("M"),
                                       QStringLiteral("Explique")});
    vsData->setColumnHidden(ColId, true);
    vsData->setColumnHidden(ColEditable, true);
    vsData->setColumnWidth(ColNumero, TwipsToPixels(720));
    vsData->setColumnWidth(ColPregunta, TwipsToPixels(6495));
    for (const int column : {ColB, ColR, ColM})
        vsData->setColumnWidth(column, TwipsToPixels(270) + 10);
    vsData->setColumnWidth(ColExplique, TwipsToPixels(4095));
    // The narrow fixed first column, as wide as the row numbers it shows.
    vsData->verticalHeader()->setMinimumWidth(14);
    vsData->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    vsData->setSelectionMode(QAbstractItemView::SingleSelection);
    vsData->setSelectionBehavior(QAbstractItemView::SelectItems);
    // The arrows move from cell to cell; Tab goes on to the buttons.
    vsData->setTabKeyNavigation(false);
    // AnyKeyPressed lets the user start an explanation just by typing; cells without
    // ItemIsEditable ignore it.
    vsData->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                            QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // The column delegate set next takes precedence over this one for the explanation column.
    vsData->setItemDelegate(new CheckMarkDelegate(vsData));
    vsData->setItemDelegateForColumn(ColExplique, new ExplanationDelegate(vsData));

    btActualizar = CommandButton(this, QStringLiteral("btActualizar"), QStringLiteral("Grabar"));
    cSalida = CommandButton(this, QStringLiteral("cSalida"), QStringLiteral("Salida"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(vsData, 1);
    layout->addLayout(ButtonRow({btActualizar}, {cSalida}));
    resize(900, 600);

    // Loading and marcar's own unchecking block the grid's signals, so only changes the user makes
    // reach marcar.
    connect(vsData, &QTableWidget::itemChanged, this, &frmMov_VerificacionesData::marcar);
    connect(btActualizar, &QPushButton::clicked, this, &frmMov_VerificacionesData::grabar);
    connect(cSalida, &QPushButton::clicked, this, &QWidget::close);
}

frmMov_VerificacionesData& frmMov_VerificacionesData::instance() {
    return uniqueWindow<frmMov_VerificacionesData>();
}

void frmMov_VerificacionesData::onOpening() {
    m_surveySaved = false;
    cargarEncuesta();
    vsData->setFocus(Qt::OtherFocusReason);
}

void frmMov_VerificacionesData::cargarEncuesta() {
    // With signals blocked, the rows built here never reach marcar; describeAnswer is called
    // directly for each question instead.
    const QSignalBlocker quiet(vsData);
    vsData->setRowCount(0);
    DbScope scope(DbScope::Cursor::Busy, QStringLiteral("S"));
    // When the connection cannot be opened the grid stays empty.
    if (!scope)
        return;
    RowSet rows = scope.query(DespachosCalls::Checklist());
    // A failed read stops the loop and keeps the rows already added.
    for (; rows.ok() && !rows.eof(); rows.moveNext()) {
        const int row = vsData->rowCount();
        vsData->insertRow(row);
        const QString editable = rows.text(QStringLiteral("Editable"));
        // Only "N" makes a title here, while grabar counts a row as a question only when Editable
        // is exactly "S"; a row with any other value gets boxes but is neither checked for
        // completeness nor stored.
        const bool title = editable == QLatin1String("N");
        vsData->setItem(row, ColId, fixedItem(rows.text(QStringLiteral("Id"))));
        // grabar reads this key back with RowKey; a question without one is reported as not
        // stored.
        SetRowKey(vsData, row, IntegerValue(rows.value(QStringLiteral("Id"))));
        vsData->setItem(row, ColEditable, fixedItem(editable));
        vsData->setItem(row, ColNumero, fixedItem(title ? QString() : rows.text(QStringLiteral("Numero"))));
        vsData->setItem(row, ColPregunta,
                        fixedItem(rows.text(title ? QStringLiteral("Titulo") : QStringLiteral("Pregunta"))));
        for (const int column : {ColB, ColR, ColM}) {
            auto* box = new QTableWidgetItem;
            // A title row's boxes are neither checkable nor given a check state, so no box is
            // drawn on them.
            box->setFlags(title ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            if (!title)
                box->setCheckState(Qt::Unchecked);
            vsData->setItem(row, column, box);
        }
        if (!title)
            describeAnswer(row);
        auto* explanation = new QTableWidgetItem;
        explanation->setFlags(title ? Qt::ItemIsEnabled
                                    : Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        vsData->setItem(row, ColExplique, explanation);
        // Every cell of a title row is shaded, hidden ones included, and TextColorOn picks a
        // readable text colour for the shade.
        if (title) {
            for (int column = 0; column < ColumnCount; ++column) {
                vsData->item(row, column)->setBackground(TitleColour);
                vsData->item(row, column)->setForeground(TextColorOn(TitleColour));
            }
        }
    }
}

// Example: checking R on a row where B is checked unchecks B and leaves R as the answer;
// unchecking R then leaves the row without an answer. Changes to the explanation return at once.
void frmMov_VerificacionesData::marcar(QTableWidgetItem* item) {
    const int column = item->column();
    if (column != ColB && column != ColR && column != ColM)
        return;
    // Blocked so that the unchecking below does not call marcar again for each box.
    const QSignalBlocker quiet(vsData);
    if (item->checkState() == Qt::Checked) {
        for (const int other : {ColB, ColR, ColM}) {
            if (other != column)
                vsData->item(item->row(), other)->setCheckState(Qt::Unchecked);
        }
    }
    describeAnswer(item->row());
}

void frmMov_VerificacionesData::describeAnswer(int row) {
    // The three boxes act as one choice; a screen reader hears that choice on each of them, as
    // it hears the options of one group.
    const QString answer = respuesta(row);
    // For question "12" with R checked the text reads "Respuesta de la pregunta 12 (una de B, R o
    // M): R"; with no box checked it ends in "ninguna".
    const QString choice = u"Respuesta de la pregunta "_s + vsData->item(row, ColNumero)->text() +
                           u" (una de B, R o M): "_s + (answer.isEmpty() ? u"ninguna"_s : answer);
    const QSignalBlocker quiet(vsData);
    for (const int column : {ColB, ColR, ColM}) {
        QTableWidgetItem* box = vsData->item(row, column);
        // Each box's accessible name is its column heading, B, R or M.
        box->setData(Qt::AccessibleTextRole, vsData->horizontalHeaderItem(column)->text());
        box->setData(Qt::AccessibleDescriptionRole, choice);
    }
}

// Only matters when more than one box is checked, which marcar prevents for changes made in the
// grid: M is then returned before R, and R before B.
QString frmMov_VerificacionesData::respuesta(int row) const {
    const auto checked = [&](int column) { return vsData->item(row, column)->checkState() == Qt::Checked; };
    if (checked(ColM))
        return QStringLiteral("M");
    if (checked(ColR))
        return QStringLiteral("R");
    if (checked(ColB))
        return QStringLiteral("B");
    return QString();
}

void frmMov_VerificacionesData::grabar() {
    const auto isQuestion = [&](int row) {
        return vsData->item(row, ColEditable)->text() == QLatin1String("S");
    };
    // Every question is checked before anything is stored, so an incomplete survey stores no
    // answer at all.
    for (int row = 0; row < vsData->rowCount(); ++row) {
        if (isQuestion(row) && respuesta(row).isEmpty()) {
            ui().message(QStringLiteral("LA ENCUESTA DEBE COMPLETARSE EN SU TOTALIDAD"),
                         QStringLiteral("ERROR"), MessageIcon::Information, MessageButtons::Ok);
            return;
        }
    }
    // Without a trip nothing is stored and the window stays open, with no message.
    if (!m_trip)
        return;
    for (int row = 0; row < vsData->rowCount(); ++row) {
        if (!isQuestion(row))
            continue;
        const std::optional<qint64> id = RowKey(vsData, row);
        bool stored = false;
        if (id) {
            // Each answer opens its own connection scope; a failed scope or a refused command
            // counts as not stored.
            DbScope scope(DbScope::Cursor::Busy, QStringLiteral("S"));
            stored = scope && scope.command(DespachosCalls::StoreAnswer(
                                  *m_trip, *id, respuesta(row), vsData->item(row, ColExplique)->text()));
        }
        // The answers stored so far stay; the rest can be saved again from here.
        if (!stored) {
            ShowError(QStringLiteral("No se pudo grabar la respuesta de la pregunta ") +
                      vsData->item(row, ColNumero)->text() + QStringLiteral(": ") +
                      vsData->item(row, ColPregunta)->text());
            // The cursor goes to the failed question's B box.
            vsData->setCurrentCell(row, ColB);
            return;
        }
    }
    // The flag lets onClosing skip its question and queue the trip for printing.
    m_surveySaved = true;
    close();
}

// Returning false keeps the window open; the Salida button reaches this through close() as well.
bool frmMov_VerificacionesData::onClosing() {
    if (!m_surveySaved &&
        ui().message(QStringLiteral("Esta seguro de salir, los datos ingresados en la encuesta se perderan!"),
                     QStringLiteral("Salir?"), MessageIcon::Question,
                     MessageButtons::YesNo) != MessageAnswer::Yes)
        return false;
    // The trip is queued before the window closes; the console prints it in its onActivated.
    if (m_surveySaved) {
        // The trip of this survey, whatever row the refreshed console will have selected.
        if (m_trip)
            frmMov_VerificacionesCon::instance().printWhenBack(*m_trip);
    }
    return true;
}

} // namespace despachos
