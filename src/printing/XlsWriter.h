#pragma once

// A spreadsheet file that Excel 97-2003 and every reader of that format open: a BIFF8 workbook
// inside an OLE2 compound document. Each XlsWriter is one sheet; toBytes() and save() make a
// workbook of that sheet alone, workbookBytes() and saveWorkbook() one of several sheets in order.
// Cells hold text, numbers or dates; texts go to the shared string table, so any Unicode text
// survives the round trip. A date is a number of days shown through a date format, as Excel
// keeps dates, so that a spreadsheet sorts and computes with it.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <functional>
#include <vector>

class QDate;
class QDateTime;

namespace despachos {

class XlsWriter {
public:
    // The most rows and columns one sheet of the format holds.
    static constexpr int MaxRows = 65536;
    static constexpr int MaxColumns = 256;
    // The longest text a cell holds; longer texts are cut there.
    static constexpr int MaxTextLength = 32767;

    explicit XlsWriter(const QString& sheetName = QStringLiteral("Hoja1"));

    // Up to 31 characters; characters the format forbids in a sheet name ([]:*?/\) become "_".
    void setSheetName(const QString& name);
    QString sheetName() const { return m_sheetName; }

    // Rows and columns count from 0. A cell written twice keeps the last value. A cell outside the
    // sheet's limits is refused (returns false) and makes nothing else fail.
    bool setText(int row, int column, const QString& text);
    // Infinite or NaN values have no cell form; they leave the cell empty (returns false).
    bool setNumber(int row, int column, double value);
    // A date shown "dd-mmm-yyyy", and a date with its time shown "dd-mmm-yyyy hh:mm:ss AM/PM".
    // Dates before 1-Mar-1900 are refused (returns false): Excel counts those days wrongly, as
    // if 1900 had a 29 February, and readers disagree about them.
    bool setDate(int row, int column, const QDate& date);
    bool setDateTime(int row, int column, const QDateTime& moment);

    // Moves every column c written so far to columnOf[c], its cells and its width alike; the
    // columns must be numbered 0 to columnOf.size() - 1 before and after. For a sheet whose columns
    // are put in order once it is complete.
    void reorderColumns(const std::vector<int>& columnOf);

    // Last used row and column + 1 (0 for an empty sheet).
    int rowCount() const { return m_rowCount; }
    int columnCount() const { return m_columnCount; }

    // The whole file.
    QByteArray toBytes() const;
    // Writes the file whole or not at all (WholeFile): either the complete workbook is at `path`
    // or the file there is untouched, on a full disk too. On failure returns false with the
    // reason in *error.
    bool save(const QString& path, QString* error) const;

    // A workbook of several sheets, the first one shown when it opens. A sheet name repeated
    // (without regard to case) gets " (2)", " (3)" ... at its end, as Excel wants them distinct.
    static QByteArray workbookBytes(const std::vector<const XlsWriter*>& sheets);
    static bool saveWorkbook(const std::vector<const XlsWriter*>& sheets, const QString& path,
                             QString* error);

private:
    struct Cell {
        quint32 row;
        quint16 column;
        bool isText;
        quint16 xf;    // the cell's format: general, date or date and time
        quint32 order; // keeps the last write of a cell when sorted
        double number;
        quint32 string; // index in m_strings
    };

    std::vector<Cell> uniqueCells() const;
    static QByteArray workbookStream(const std::vector<const XlsWriter*>& sheets);
    bool accept(int row, int column);
    bool setDay(int row, int column, double days, quint16 xf, int width);

    QString m_sheetName;
    std::vector<Cell> m_cells;
    std::vector<QString> m_strings;
    QHash<QString, quint32> m_stringIndex;
    std::vector<int> m_widths; // widest text per column, in characters
    int m_rowCount = 0;
    int m_columnCount = 0;
};

// The name of the file for a chosen name: ".xls" is appended unless the name already ends in it
// (in any case). An empty name stays empty.
QString EnsureXlsExtension(const QString& chosenName);

// An export from start to end: the question every export asks for its workbook, through the
// message seam's save dialog ("Exportar a Excel", the name chosen with ".xls" ensured), then
// `write` under the busy cursor; a file that could not be written is said so. False when the user
// cancelled or the write failed.
bool ExportToAskedFile(const std::function<bool(const QString& path, QString* error)>& write);

} // namespace despachos
