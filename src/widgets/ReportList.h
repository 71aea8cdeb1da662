#pragma once

// The report-style list: a flat list of rows with column headers, one row selected at a time.
// A row's text (column 0) is its key, the other columns its sub-items. A row can also keep the
// number it stands for as the database gave it, so that it is handed on without reading it back
// from the text shown:
//
//     lvData->setColumns({"Numero", "Fecha", "Piloto"});
//     lvData->addRow({rows.text("NUMERO"), Format(rows.value("FECHA"), "dd-MMM-yyyy"), ...},
//                    IntegerValue(rows.value("NUMERO")));
//     if (const std::optional<qint64> trip = lvData->rowKey(row))
//         contents.setNumero(*trip);
//     connect(lvData, &ReportList::rowActivated, this, &frmMov_DespachosCon::modificar);

#include <QHash>
#include <QPoint>
#include <QStringList>
#include <QTreeWidget>
#include <optional>

namespace despachos {

class ReportList : public QTreeWidget {
    Q_OBJECT

public:
    explicit ReportList(QWidget* parent = nullptr);

    void setColumns(const QStringList& headers);
    // How the column's texts are aligned in the rows added from now on (numbers to the right).
    void setColumnAlignment(int column, Qt::Alignment alignment);

    // Adds a row at the end, with the number it stands for when given, and returns its position.
    // The first row added to an empty list becomes the current row, so that a filled list always
    // has a selected row.
    int addRow(const QStringList& texts, std::optional<qint64> key = std::nullopt);
    void removeRow(int row);
    void clearRows();
    int rowCount() const { return topLevelItemCount(); }

    QString rowText(int row) const { return text(row, 0); }
    // The number the row was added with; none outside the list or when it was added without.
    std::optional<qint64> rowKey(int row) const;
    // Empty text outside the list.
    QString text(int row, int column) const;

    // The selected row, or -1.
    int currentRow() const;
    // Makes the row current and selected and scrolls to it; -1 leaves nothing selected.
    void selectRow(int row);

signals:
    // Enter on the current row, or a double click on a row. In a window with form navigation
    // the list keeps Enter only when exempted (setFormNavigationExempt).
    void rowActivated(int row);
    // A click released on the row it was pressed on, with the button and the point of the press
    // in this widget's coordinates (a pop-up menu opens relative to the press).
    void rowClicked(int row, Qt::MouseButton button, const QPoint& pressPosition);
    // The right button pressed anywhere in the list, over a row or not (a pop-up menu opens on
    // the press), with the point in this widget's coordinates.
    void rightButtonPressed(const QPoint& pressPosition);

protected:
    // A window listening to the right button (rightButtonPressed, or rowClicked, which tells the
    // clicks of every button) has a meaning of its own for it (LeaveRightButton).
    void connectNotify(const QMetaMethod& signal) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int rowAt(const QPoint& viewportPosition) const;
    int firstShownColumn() const;

    QHash<int, Qt::Alignment> m_alignments;
    int m_pressedRow = -1;
    Qt::MouseButton m_pressedButton = Qt::NoButton;
    QPoint m_pressPosition;
};

} // namespace despachos
