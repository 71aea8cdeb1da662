/*
 * Edits the connection list of the settings file as a grid: a marker column for the current row, a
 * 1-to-n number, then name, server, WS1, WS2 and a web-service tick. Every opening reloads the
 * grid from the file. Toolbar actions and the detail window change only the grid and set
 * m_changed. onClosing writes the grid back as entries and then has an opening login window reload
 * its own list. Row numbers are kept 1 to n: cargar and renumerar write them, while escribirFila
 * leaves an existing number alone, which is what lets mover swap contents.
 */
#include "access/frmCat_Conexiones.h"

#include "access/fLogin.h"
#include "access/frmCat_ConexionesData.h"
#include "core/RunContext.h"
#include "core/SettingsFiles.h"
#include "core/SharedImageList.h"
#include "core/UiSeam.h"
#include "widgets/CheckMarks.h"

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QStyle>
#include <QTableWidget>
#include <algorithm>

namespace despachos {

using namespace Qt::StringLiterals;

namespace {

// Written into the Marker cell of the current row only; every other row's marker cell is empty.
const QString RowMarker = QStringLiteral("\u25B8");

QIcon picture(SharedImageList::BuiltIn position) {
    return QIcon(QPixmap::fromImage(sharedImageList().image(position)));
}

} // namespace

// The first of the seven headings is empty: it is the Marker column, which the Marker, Number and
// other column constants index.
frmCat_Conexiones::frmCat_Conexiones()
    : Console(u"frmCat_Conexiones"_s, u"Empresas"_s, Body::Grid, Listing::OnRequest,
              {{}, {u"#"_s}, {u"Empresa"_s}, {u"Servidor"_s}, {u"WS1"_s}, {u"WS2"_s}, {u"WebService"_s}}) {
    // The tools are named by their captions.
    addToolbar(u"tbConexiones"_s,
               {{.caption = u"Nueva"_s,
                 .key = u"N"_s,
                 .tip = u"Agregar Conexion"_s,
                 .action = [this] { nueva(); },
                 .icon = picture(SharedImageList::New),
                 .name = u"Nueva"_s},
                {.caption = u"Modificar"_s,
                 .key = u"M"_s,
                 .tip = u"Modificar Conexion"_s,
                 .action = [this] { modificar(); },
                 .icon = picture(SharedImageList::Edit),
                 .name = u"Modificar"_s},
                {.caption = u"Eliminar"_s,
                 .key = u"E"_s,
                 .tip = u"Eliminar Conexion"_s,
                 .action = [this] { eliminar(); },
                 .icon = picture(SharedImageList::Delete),
                 .name = u"Eliminar"_s},
                {.caption = u"Subir"_s,
                 .key = u"U"_s,
                 .tip = u"Subir Prioriodad"_s,
                 .action = [this] { mover(-1); },
                 .icon = style()->standardIcon(QStyle::SP_ArrowUp),
                 .name = u"Subir"_s},
                {.caption = u"Bajar"_s,
                 .key = u"B"_s,
                 .tip = u"Bajar Prioridad"_s,
                 .action = [this] { mover(1); },
                 .icon = style()->standardIcon(QStyle::SP_ArrowDown),
                 .name = u"Bajar"_s,
                 .separatorAfter = true},
                {.caption = u"Regresar"_s,
                 .key = u"S"_s,
                 .tip = u"Regresar"_s,
                 .action = [this] { close(); },
                 .icon = picture(SharedImageList::Exit),
                 .name = u"Regresar"_s}},
               ToolbarLook::IconsOverText);

    // The list's own look: no row headers, a narrow marker column for the current row.
    vsData->verticalHeader()->hide();
    vsData->setAlternatingRowColors(true);
    // Tab goes on to the toolbar instead of along the cells.
    vsData->setTabKeyNavigation(false);
    vsData->setItemDelegate(new CheckMarkDelegate(vsData));
    vsData->horizontalHeader()->setStretchLastSection(false);
    // A fixed width keeps the marker column narrow; ajustarColumnas starts at Number, so it never
    // resizes this column.
    vsData->horizontalHeader()->setSectionResizeMode(Marker, QHeaderView::Fixed);
    vsData->setColumnWidth(Marker, 18);
    // The marker column shows no heading; a screen reader still says what it holds.
    vsData->horizontalHeaderItem(Marker)->setData(Qt::AccessibleTextRole, u"Fila actual"_s);
    // Row height follows the font, with 10 pixels of room added.
    vsData->verticalHeader()->setDefaultSectionSize(vsData->fontMetrics().height() + 10);

    lArchivo = new QLabel(this);
    lArchivo->setObjectName(u"lArchivo"_s);
    lArchivo->setContentsMargins(6, 3, 6, 3);
    lArchivo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A path to read and copy, not a stop of the focus.
    lArchivo->setFocusPolicy(Qt::NoFocus);
    addFooter(lArchivo);

    // Any change of the current cell moves the marker, whether by mouse, keyboard or
    // setCurrentCell.
    connect(vsData, &QTableWidget::currentCellChanged, this, [this] { marcarFilaActual(); });
    // Opening a row runs the same edit as the Modificar tool.
    openRowsWith([this] { modificar(); });

    resize(720, 360);
}

frmCat_Conexiones& frmCat_Conexiones::instance() {
    return uniqueWindow<frmCat_Conexiones>();
}

// Created on first use and reused afterwards. With no parent it does not die with this window, so
// the destroyed connection schedules its deletion then.
frmCat_ConexionesData* frmCat_Conexiones::detalle() {
    if (!m_detail) {
        // A window of its own, not a child widget: disabling this list must not disable it.
        m_detail = new frmCat_ConexionesData;
        connect(this, &QObject::destroyed, m_detail, &QObject::deleteLater);
    }
    return m_detail;
}

// Any changes not yet saved are dropped here, since cargar clears m_changed and rebuilds every
// row.
void frmCat_Conexiones::onOpening() {
    Console::onOpening();
    // Every opening starts from the file; restoring a minimised window is no opening.
    cargar();
}

void frmCat_Conexiones::mostrarArchivo() {
    lArchivo->setText(QStringLiteral("Archivo: ") + QDir::toNativeSeparators(runContext().SettingsFilePath));
}

void frmCat_Conexiones::cargar() {
    m_changed = false;
    RunContext& context = runContext();
    // The path is worked out again on each load, and onClosing later saves to this same path.
    context.SettingsFilePath = SettingsFilePathFor(context.ProgramFolder);
    QString problem;
    const QList<ConnectionEntry> entries =
        LoadConnectionList(context.SettingsFilePath, SettingsPlaces::forProgram(context.ProgramFolder),
                           QStringLiteral("0"), &problem);
    mostrarArchivo();
    if (!problem.isEmpty())
        ShowError(problem);
    // Emptied first, so escribirFila always finds empty Number cells and writes the file's number.
    // The next line then overwrites it with row + 1: entries read as 3, 7, 9 show as 1, 2, 3.
    vsData->setRowCount(0);
    for (const ConnectionEntry& entry : entries) {
        const int row = vsData->rowCount();
        vsData->insertRow(row);
        escribirFila(row, entry);
        vsData->item(row, Number)->setText(QString::number(row + 1));
    }
    ajustarColumnas();
    // With rows, the first one becomes current at its Name cell. With none, there is no current
    // row, and marcarFilaActual clears nothing.
    if (vsData->rowCount() > 0)
        vsData->setCurrentCell(0, Name);
    marcarFilaActual();
    vsData->setFocus();
}

// Creates any missing cell, so the same call serves new rows and the rewriting of existing ones.
void frmCat_Conexiones::escribirFila(int row, const ConnectionEntry& entry) {
    const auto cell = [this, row](int column) {
        QTableWidgetItem* item = vsData->item(row, column);
        if (!item) {
            item = new QTableWidgetItem;
            vsData->setItem(row, column, item);
        }
        return item;
    };
    QTableWidgetItem* marker = cell(Marker);
    marker->setFlags(Qt::ItemIsEnabled);
    marker->setBackground(palette().button());
    marker->setForeground(palette().buttonText());
    marker->setTextAlignment(Qt::AlignCenter);
    // A row that already has a number keeps it. A swap in mover or an edit therefore leaves the
    // numbers in their places.
    if (cell(Number)->text().isEmpty())
        cell(Number)->setText(QString::number(entry.Number));
    cell(Number)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cell(Name)->setText(entry.NOMBRE);
    cell(Server)->setText(entry.SERVER);
    cell(Ws1)->setText(entry.WS1);
    cell(Ws2)->setText(entry.WS2);
    // Shown, not toggled here: a tick changes only through the detail window, which marks the
    // list changed.
    QTableWidgetItem* tick = cell(WebService);
    tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    // Only the exact text "1" ticks the box; "0", empty or anything else shows unticked.
    tick->setCheckState(entry.WEBSERVICE == QLatin1String("1") ? Qt::Checked : Qt::Unchecked);
}

int frmCat_Conexiones::entryCount() const {
    return vsData->rowCount();
}

// A row outside the grid gives a default entry. Number comes from the row position, not the Number
// cell, and the database is the same fixed text for every row, since the grid holds no database
// column.
ConnectionEntry frmCat_Conexiones::entryAt(int row) const {
    ConnectionEntry entry;
    if (row < 0 || row >= vsData->rowCount())
        return entry;
    const auto text = [this, row](int column) {
        const QTableWidgetItem* item = vsData->item(row, column);
        return item ? item->text() : QString();
    };
    entry.Number = row + 1;
    entry.NOMBRE = text(Name);
    entry.SERVER = text(Server);
    entry.DATABASE = QStringLiteral("BrevaliaOne");
    entry.WS1 = text(Ws1);
    entry.WS2 = text(Ws2);
    const QTableWidgetItem* tick = vsData->item(row, WebService);
    // The tick turns back into "1" or "0", so a value other than "1" that was read is saved as
    // "0".
    entry.WEBSERVICE = tick && tick->checkState() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0");
    return entry;
}

// The entry's own number is shown. nueva hands out rowCount + 1, so a new fourth row reads 4.
void frmCat_Conexiones::AgregarFila(const ConnectionEntry& entry) {
    const int row = vsData->rowCount();
    vsData->insertRow(row);
    escribirFila(row, entry);
    ajustarColumnas();
    m_changed = true;
}

// Rows outside the grid are ignored, and m_changed stays as it was.
void frmCat_Conexiones::ModificarFila(int row, const ConnectionEntry& entry) {
    if (row < 0 || row >= vsData->rowCount())
        return;
    escribirFila(row, entry);
    ajustarColumnas();
    m_changed = true;
}

void frmCat_Conexiones::nueva() {
    frmCat_ConexionesData* detail = detalle();
    // With 3 rows, the detail window is given number 4 for the new connection.
    detail->Nueva(this, vsData->rowCount() + 1);
    openChild(detail);
}

void frmCat_Conexiones::modificar() {
    const int row = vsData->currentRow();
    if (row < 0 || row >= vsData->rowCount())
        return;
    frmCat_ConexionesData* detail = detalle();
    ConnectionEntry entry = entryAt(row);
    // The number shown in the cell replaces entryAt's row + 1. The two agree, because the numbers
    // are kept 1 to n.
    entry.Number = vsData->item(row, Number)->text().toInt();
    detail->Modificar(this, row, entry);
    openChild(detail);
}

void frmCat_Conexiones::eliminar() {
    const int row = vsData->currentRow();
    if (row < 0 || row >= vsData->rowCount())
        return;
    const QString name = vsData->item(row, Name)->text();
    if (ui().message(QStringLiteral("Desea eliminar la conexion [") + name + QStringLiteral("]?"),
                     QStringLiteral("Eliminar?"), MessageIcon::Question,
                     MessageButtons::YesNo) != MessageAnswer::Yes)
        return;
    // Removing row 2 of 4 leaves the old numbers 3 and 4 in place, and renumerar turns them into 2
    // and 3.
    vsData->removeRow(row);
    renumerar();
    marcarFilaActual();
    m_changed = true;
}

void frmCat_Conexiones::mover(int step) {
    const int row = vsData->currentRow();
    const int target = row + step;
    // Moves off either end are refused: Subir on row 0 gives a target of -1, and nothing changes.
    if (row < 0 || row >= vsData->rowCount() || target < 0 || target >= vsData->rowCount())
        return;
    // The rows exchange their contents and keep their numbers, so the numbers stay 1 to n.
    const ConnectionEntry moving = entryAt(row);
    const ConnectionEntry other = entryAt(target);
    escribirFila(row, other);
    escribirFila(target, moving);
    // The current cell follows the moved entry, so pressing Subir again keeps moving the same
    // connection. Name is used when no column is current.
    vsData->setCurrentCell(target, vsData->currentColumn() < 0 ? int(Name) : vsData->currentColumn());
    ajustarColumnas();
    m_changed = true;
}

void frmCat_Conexiones::renumerar() {
    // Every row is expected to have a Number cell, which escribirFila creates for each row it
    // writes.
    for (int row = 0; row < vsData->rowCount(); ++row)
        vsData->item(row, Number)->setText(QString::number(row + 1));
}

void frmCat_Conexiones::marcarFilaActual() {
    const int current = vsData->currentRow();
    for (int row = 0; row < vsData->rowCount(); ++row) {
        if (QTableWidgetItem* marker = vsData->item(row, Marker))
            marker->setText(row == current ? RowMarker : QString());
    }
}

void frmCat_Conexiones::ajustarColumnas() {
    // Every column from Number on is fitted to its contents. Name and Server are then widened to
    // at least 140 pixels if their contents are shorter.
    for (int column = Number; column < ColumnCount; ++column)
        vsData->resizeColumnToContents(column);
    // Room to read a short name or server without widening the column by hand.
    for (int column : {int(Name), int(Server)})
        vsData->setColumnWidth(column, std::max(vsData->columnWidth(column), 140));
}

bool frmCat_Conexiones::onClosing() {
    // The detail window edits this list: it closes first.
    if (m_detail && m_detail->isVisible()) {
        m_detail->raise();
        m_detail->activateWindow();
        // Returning false keeps this window open and brings the detail window forward, so the list
        // is not saved while it is still being edited.
        return false;
    }
    if (m_changed) {
        QList<ConnectionEntry> entries;
        for (int row = 0; row < vsData->rowCount(); ++row)
            entries.append(entryAt(row));
        // A file the user cannot write (the system's, a read-only copy) keeps its contents: the
        // list goes to the user's own file, and the user is told where it went.
        RunContext& context = runContext();
        const SettingsPlaces places = SettingsPlaces::forProgram(context.ProgramFolder);
        const SettingsSave saved = SaveConnectionList(context.SettingsFilePath, places, entries);
        // An empty file name means nothing was saved. m_changed stays set, so the next close tries
        // to save again, but the window still closes.
        if (saved.file.isEmpty()) {
            ShowError(SettingsSaveNotice(context.SettingsFilePath, saved, places));
        } else {
            // Saved, only elsewhere: news, not an error. The list is still the file read, with
            // the user's changes applied.
            if (saved.elsewhere)
                ui().message(SettingsSaveNotice(context.SettingsFilePath, saved, places), windowTitle(),
                             MessageIcon::Information, MessageButtons::Ok);
            // Cleared only after a save to some file, the user's own file included.
            m_changed = false;
        }
    }
    // Runs whether or not anything was saved, so a login window that opened this one always shows
    // the list as the file now holds it.
    if (auto* login = qobject_cast<fLogin*>(opener()))
        login->CargarConexiones();
    return true;
}

} // namespace despachos
