#include "printing/XlsWriter.h"

#include "core/BusyCursor.h"
#include "core/UiSeam.h"
#include "core/WholeFile.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace despachos {

namespace {

// Record identifiers of the BIFF8 format.
enum : quint16 {
    RecEof = 0x000A,
    RecCodepage = 0x0042,
    RecWindow1 = 0x003D,
    RecContinue = 0x003C,
    RecFont = 0x0031,
    RecFormat = 0x041E,
    RecColInfo = 0x007D,
    RecBoundSheet = 0x0085,
    RecXf = 0x00E0,
    RecSst = 0x00FC,
    RecLabelSst = 0x00FD,
    RecExtSst = 0x00FF,
    RecDimensions = 0x0200,
    RecNumber = 0x0203,
    RecWindow2 = 0x023E,
    RecStyle = 0x0293,
    RecBof = 0x0809,
};

// The longest record body; longer contents continue in CONTINUE records.
constexpr int MaxRecordBody = 8224;
// Streams shorter than this would belong in the compound file's mini stream; the workbook is
// padded up to it instead, which every reader accepts.
constexpr int MiniStreamCutoff = 4096;
constexpr int SectorSize = 512;
constexpr quint32 FreeSector = 0xFFFFFFFF;
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FatSector = 0xFFFFFFFD;
constexpr quint32 DifatSector = 0xFFFFFFFC;
constexpr quint32 NoStream = 0xFFFFFFFF;
constexpr int HeaderDifatEntries = 109;
constexpr int EntriesPerSector = SectorSize / 4;
// The cell XFs, after the 15 style XFs every workbook starts with: general, then the two date
// formats, whose number formats take the first places left to a workbook's own (164 on).
constexpr quint16 CellXf = 15;
constexpr quint16 DateXf = 16;
constexpr quint16 DateTimeXf = 17;
constexpr quint16 DateFormat = 164;
constexpr quint16 DateTimeFormat = 165;
// Day 0 of the count Excel keeps dates in (its 1900 system, as Excel for Windows writes it).
// The count is right from 1-Mar-1900 on: Excel takes 1900 for a leap year.
QDate dayZero() {
    return QDate(1899, 12, 30);
}
QDate firstRightDay() {
    return QDate(1900, 3, 1);
}

void put8(QByteArray& out, quint8 value) {
    out.append(char(value));
}

void put16(QByteArray& out, quint16 value) {
    out.append(char(value & 0xFF));
    out.append(char(value >> 8));
}

void put32(QByteArray& out, quint32 value) {
    put16(out, quint16(value & 0xFFFF));
    put16(out, quint16(value >> 16));
}

void putDouble(QByteArray& out, double value) {
    quint64 bits = 0;
    static_assert(sizeof(bits) == sizeof(value));
    std::memcpy(&bits, &value, sizeof(bits));
    put32(out, quint32(bits & 0xFFFFFFFFu));
    put32(out, quint32(bits >> 32));
}

void patch32(QByteArray& out, qsizetype at, quint32 value) {
    for (int i = 0; i < 4; ++i)
        out[at + i] = char((value >> (8 * i)) & 0xFF);
}

void record(QByteArray& out, quint16 id, const QByteArray& body) {
    put16(out, id);
    put16(out, quint16(body.size()));
    out.append(body);
}

// How many of a text's first `most` UTF-16 units to take without cutting a surrogate pair: a
// character outside the Basic Multilingual Plane is kept whole or left out whole.
qsizetype wholeUnits(QStringView text, qsizetype most) {
    if (text.size() <= most)
        return text.size();
    return most > 0 && text.at(most - 1).isHighSurrogate() ? most - 1 : most;
}

QString leftWhole(const QString& text, qsizetype most) {
    return text.left(wholeUnits(text, most));
}

// Latin-1 texts are stored one byte per character, any other text as UTF-16.
bool fitsOneByte(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
}

void putChars(QByteArray& out, const QString& text, qsizetype from, qsizetype count, bool wide) {
    for (qsizetype i = from; i < from + count; ++i) {
        const quint16 code = text.at(i).unicode();
        if (wide)
            put16(out, code);
        else
            put8(out, quint8(code));
    }
}

// A string with an 8-bit length, as sheet and font names are written.
void putShortString(QByteArray& out, const QString& text) {
    const bool wide = !fitsOneByte(text);
    put8(out, quint8(text.size()));
    put8(out, wide ? 1 : 0);
    putChars(out, text, 0, text.size(), wide);
}

QByteArray bof(quint16 kind) {
    QByteArray body;
    put16(body, 0x0600); // BIFF8
    put16(body, kind);
    put16(body, 0x0DBB); // build
    put16(body, 0x07CC); // year
    put32(body, 0);      // file history
    put32(body, 0x06);   // lowest version that may read the file: BIFF8
    return body;
}

QByteArray font() {
    QByteArray body;
    put16(body, 200);    // height in twips: 10 points
    put16(body, 0);      // no italic, strike-out, outline
    put16(body, 0x7FFF); // automatic colour
    put16(body, 400);    // normal weight
    put16(body, 0);      // no super- or subscript
    put8(body, 0);       // no underline
    put8(body, 0);       // family
    put8(body, 0);       // character set
    put8(body, 0);       // reserved
    putShortString(body, QStringLiteral("Arial"));
    return body;
}

QByteArray xf(bool style, quint8 usedAttributes, quint16 numberFormat = 0) {
    QByteArray body;
    put16(body, 0);            // font
    put16(body, numberFormat); // 0: General
    // Locked; a style XF has no parent (0xFFF), a cell XF takes the Normal style XF 0 as parent.
    put16(body, style ? 0xFFF5 : 0x0001);
    put8(body, 0x20); // aligned at the bottom, no wrap
    put8(body, 0);    // no rotation
    put8(body, 0);    // no indent
    put8(body, usedAttributes);
    put32(body, 0);      // no borders
    put32(body, 0);      // no border colours, no fill pattern
    put16(body, 0x20C0); // pattern colours: window text on window background
    return body;
}

// A number format of the workbook's own.
QByteArray numberFormat(quint16 index, const QString& code) {
    QByteArray body;
    put16(body, index);
    put16(body, quint16(code.size()));
    put8(body, 0); // one byte per character
    putChars(body, code, 0, code.size(), false);
    return body;
}

// The shared string table, split into CONTINUE records where it outgrows one record, with the
// rules of the format: a string's header is never split, and a string split across records
// repeats its one-byte options at the start of the CONTINUE record. Also collects the positions
// that the EXTSST record indexes.
class SstWriter {
public:
    SstWriter(QByteArray& out, quint32 total, quint32 unique, int bucketSize)
        : m_out(out), m_bucketSize(bucketSize) {
        begin(RecSst);
        QByteArray counts;
        put32(counts, total);
        put32(counts, unique);
        append(counts);
    }

    void add(const QString& full) {
        const QString text = leftWhole(full, XlsWriter::MaxTextLength);
        const bool wide = !fitsOneByte(text);
        const int charSize = wide ? 2 : 1;
        const int needed = 3 + (text.isEmpty() ? 0 : charSize);
        if (room() < needed)
            begin(RecContinue);
        if (m_count % m_bucketSize == 0) {
            m_positions.push_back(quint32(m_out.size()));
            m_offsets.push_back(quint16(m_out.size() - m_recordStart));
        }
        ++m_count;
        QByteArray header;
        put16(header, quint16(text.size()));
        put8(header, wide ? 1 : 0);
        append(header);
        qsizetype done = 0;
        while (done < text.size()) {
            // Readers decode each record's part of a string on its own: a surrogate pair must
            // not straddle two records.
            const qsizetype count = wholeUnits(QStringView(text).sliced(done), room() / charSize);
            if (count == 0) {
                begin(RecContinue);
                QByteArray options;
                put8(options, wide ? 1 : 0);
                append(options);
                continue;
            }
            QByteArray chars;
            putChars(chars, text, done, count, wide);
            append(chars);
            done += count;
        }
    }

    void finish() { close(); }

    QByteArray extSst() const {
        QByteArray body;
        put16(body, quint16(m_bucketSize));
        for (size_t i = 0; i < m_positions.size(); ++i) {
            put32(body, m_positions[i]);
            put16(body, m_offsets[i]);
            put16(body, 0);
        }
        return body;
    }

private:
    int room() const { return MaxRecordBody - m_length; }

    void begin(quint16 id) {
        if (m_open)
            close();
        m_recordStart = m_out.size();
        put16(m_out, id);
        put16(m_out, 0);
        m_length = 0;
        m_open = true;
    }

    void close() {
        if (!m_open)
            return;
        m_out[m_recordStart + 2] = char(m_length & 0xFF);
        m_out[m_recordStart + 3] = char(m_length >> 8);
        m_open = false;
    }

    void append(const QByteArray& bytes) {
        m_out.append(bytes);
        m_length += int(bytes.size());
    }

    QByteArray& m_out;
    int m_bucketSize;
    qsizetype m_recordStart = 0;
    int m_length = 0;
    bool m_open = false;
    quint32 m_count = 0;
    std::vector<quint32> m_positions;
    std::vector<quint16> m_offsets;
};

// Wraps one stream ("Workbook") in a compound document: header, the stream's sectors, one
// directory sector, the FAT and, for big files, DIFAT sectors.
QByteArray compoundDocument(QByteArray stream) {
    const quint32 streamSize = quint32(stream.size());
    stream.append(QByteArray((SectorSize - stream.size() % SectorSize) % SectorSize, '\0'));
    const quint32 streamSectors = quint32(stream.size() / SectorSize);
    const quint32 directorySectors = 1;

    quint32 fatSectors = 1;
    quint32 difatSectors = 0;
    for (;;) {
        difatSectors = fatSectors > HeaderDifatEntries
                           ? (fatSectors - HeaderDifatEntries + EntriesPerSector - 2) / (EntriesPerSector - 1)
                           : 0;
        const quint32 total = streamSectors + directorySectors + fatSectors + difatSectors;
        if (total <= fatSectors * EntriesPerSector)
            break;
        ++fatSectors;
    }
    const quint32 directoryStart = streamSectors;
    const quint32 fatStart = directoryStart + directorySectors;
    const quint32 difatStart = fatStart + fatSectors;

    std::vector<quint32> fat(size_t(fatSectors) * EntriesPerSector, FreeSector);
    for (quint32 i = 0; i < streamSectors; ++i)
        fat[i] = i + 1 < streamSectors ? i + 1 : EndOfChain;
    fat[directoryStart] = EndOfChain;
    for (quint32 i = 0; i < fatSectors; ++i)
        fat[fatStart + i] = FatSector;
    for (quint32 i = 0; i < difatSectors; ++i)
        fat[difatStart + i] = DifatSector;

    QByteArray out;
    out.reserve(SectorSize * qsizetype(1 + streamSectors + directorySectors + fatSectors + difatSectors));
    // Header.
    out.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    out.append(QByteArray(16, '\0')); // class id
    put16(out, 0x003E);               // minor version
    put16(out, 0x0003);               // major version 3: 512-byte sectors
    put16(out, 0xFFFE);               // little-endian
    put16(out, 9);                    // sector size 2^9
    put16(out, 6);                    // mini sector size 2^6
    out.append(QByteArray(6, '\0'));
    put32(out, 0); // directory sectors (always 0 in version 3)
    put32(out, fatSectors);
    put32(out, directoryStart);
    put32(out, 0); // transaction signature
    put32(out, MiniStreamCutoff);
    put32(out, EndOfChain); // no mini FAT
    put32(out, 0);
    put32(out, difatSectors > 0 ? difatStart : EndOfChain);
    put32(out, difatSectors);
    for (quint32 i = 0; i < HeaderDifatEntries; ++i)
        put32(out, i < fatSectors ? fatStart + i : FreeSector);

    out.append(stream);

    // Directory: the root storage and the workbook stream; the other two entries are unused.
    const auto entry = [&out](const QString& name, quint8 type, quint32 child, quint32 start, quint32 size) {
        QByteArray e;
        for (QChar c : name)
            put16(e, c.unicode());
        e.append(QByteArray(64 - e.size(), '\0'));
        put16(e, name.isEmpty() ? 0 : quint16((name.size() + 1) * 2));
        put8(e, type);
        put8(e, type == 0 ? 0 : 1); // black node
        put32(e, NoStream);         // left sibling
        put32(e, NoStream);         // right sibling
        put32(e, child);
        e.append(QByteArray(16 + 4 + 8 + 8, '\0')); // class id, state bits, times
        put32(e, start);
        put32(e, size);
        put32(e, 0);
        out.append(e);
    };
    entry(QStringLiteral("Root Entry"), 5, 1, EndOfChain, 0);
    entry(QStringLiteral("Workbook"), 2, NoStream, 0, streamSize);
    entry(QString(), 0, NoStream, 0, 0);
    entry(QString(), 0, NoStream, 0, 0);

    for (quint32 value : fat)
        put32(out, value);

    // DIFAT sectors: the FAT sectors beyond the header's 109, 127 per sector, then the next one.
    for (quint32 i = 0; i < difatSectors; ++i) {
        for (int j = 0; j < EntriesPerSector - 1; ++j) {
            const quint32 index = HeaderDifatEntries + i * (EntriesPerSector - 1) + quint32(j);
            put32(out, index < fatSectors ? fatStart + index : FreeSector);
        }
        put32(out, i + 1 < difatSectors ? difatStart + i + 1 : EndOfChain);
    }
    return out;
}

QString cleanSheetName(const QString& name) {
    QString clean = name;
    for (QChar& c : clean) {
        if (QStringLiteral("[]:*?/\\").contains(c) || c.unicode() < 0x20)
            c = QLatin1Char('_');
    }
    clean = leftWhole(clean, 31);
    if (clean.trimmed().isEmpty())
        clean = QStringLiteral("Hoja1");
    return clean;
}

} // namespace

XlsWriter::XlsWriter(const QString& sheetName) : m_sheetName(cleanSheetName(sheetName)) {}

void XlsWriter::setSheetName(const QString& name) {
    m_sheetName = cleanSheetName(name);
}

bool XlsWriter::accept(int row, int column) {
    if (row < 0 || row >= MaxRows || column < 0 || column >= MaxColumns)
        return false;
    m_rowCount = std::max(m_rowCount, row + 1);
    m_columnCount = std::max(m_columnCount, column + 1);
    if (int(m_widths.size()) <= column)
        m_widths.resize(size_t(column) + 1, 0);
    return true;
}

bool XlsWriter::setText(int row, int column, const QString& text) {
    if (!accept(row, column))
        return false;
    const QString stored = leftWhole(text, MaxTextLength);
    auto found = m_stringIndex.constFind(stored);
    quint32 index = 0;
    if (found != m_stringIndex.constEnd()) {
        index = found.value();
    } else {
        index = quint32(m_strings.size());
        m_strings.push_back(stored);
        m_stringIndex.insert(stored, index);
    }
    m_cells.push_back(Cell{quint32(row), quint16(column), true, CellXf, quint32(m_cells.size()), 0.0, index});
    m_widths[size_t(column)] =
        std::max(m_widths[size_t(column)], int(std::min<qsizetype>(stored.size(), 80)));
    return true;
}

bool XlsWriter::setNumber(int row, int column, double value) {
    if (!std::isfinite(value) || !accept(row, column))
        return false;
    m_cells.push_back(Cell{quint32(row), quint16(column), false, CellXf, quint32(m_cells.size()), value, 0});
    m_widths[size_t(column)] = std::max(m_widths[size_t(column)], 10);
    return true;
}

bool XlsWriter::setDate(int row, int column, const QDate& date) {
    if (!date.isValid() || date < firstRightDay())
        return false;
    return setDay(row, column, double(dayZero().daysTo(date)), DateXf, 11);
}

bool XlsWriter::setDateTime(int row, int column, const QDateTime& moment) {
    if (!moment.isValid() || moment.date() < firstRightDay())
        return false;
    // The time of day as the fraction of a day, in whole seconds as it is shown.
    const int seconds = QTime(0, 0).secsTo(moment.time());
    const double days = double(dayZero().daysTo(moment.date())) + seconds / 86400.0;
    return setDay(row, column, days, DateTimeXf, 23);
}

bool XlsWriter::setDay(int row, int column, double days, quint16 xf, int width) {
    if (!accept(row, column))
        return false;
    m_cells.push_back(Cell{quint32(row), quint16(column), false, xf, quint32(m_cells.size()), days, 0});
    m_widths[size_t(column)] = std::max(m_widths[size_t(column)], width);
    return true;
}

void XlsWriter::reorderColumns(const std::vector<int>& columnOf) {
    const auto moved = [&](int column) {
        return column >= 0 && size_t(column) < columnOf.size() ? columnOf[size_t(column)] : column;
    };
    for (Cell& cell : m_cells)
        cell.column = quint16(moved(cell.column));
    std::vector<int> widths(m_widths.size(), 0);
    for (size_t column = 0; column < m_widths.size(); ++column) {
        const int to = moved(int(column));
        if (to >= 0 && size_t(to) < widths.size())
            widths[size_t(to)] = m_widths[column];
    }
    m_widths = std::move(widths);
}

std::vector<XlsWriter::Cell> XlsWriter::uniqueCells() const {
    // Cells in row order, each position once (its last write).
    std::vector<Cell> cells = m_cells;
    std::sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) {
        if (a.row != b.row)
            return a.row < b.row;
        if (a.column != b.column)
            return a.column < b.column;
        return a.order < b.order;
    });
    std::vector<Cell> unique;
    unique.reserve(cells.size());
    for (const Cell& cell : cells) {
        if (!unique.empty() && unique.back().row == cell.row && unique.back().column == cell.column)
            unique.back() = cell;
        else
            unique.push_back(cell);
    }
    return unique;
}

QByteArray XlsWriter::workbookStream(const std::vector<const XlsWriter*>& sheets) {
    // The workbook has one string table for all its sheets: each sheet's strings are mapped to
    // their place in it.
    std::vector<std::vector<Cell>> cells;
    std::vector<QString> strings;
    QHash<QString, quint32> stringIndex;
    quint32 textCells = 0;
    for (const XlsWriter* sheet : sheets) {
        std::vector<quint32> toShared;
        toShared.reserve(sheet->m_strings.size());
        for (const QString& text : sheet->m_strings) {
            auto found = stringIndex.constFind(text);
            if (found == stringIndex.constEnd()) {
                found = stringIndex.insert(text, quint32(strings.size()));
                strings.push_back(text);
            }
            toShared.push_back(found.value());
        }
        cells.push_back(sheet->uniqueCells());
        for (Cell& cell : cells.back()) {
            if (cell.isText) {
                cell.string = toShared[cell.string];
                ++textCells;
            }
        }
    }

    // Workbook globals.
    QByteArray out;
    record(out, RecBof, bof(0x0005));
    {
        QByteArray body;
        put16(body, 1200); // UTF-16
        record(out, RecCodepage, body);
    }
    {
        QByteArray body;
        put16(body, 0);      // left
        put16(body, 0);      // top
        put16(body, 0x3A5C); // width
        put16(body, 0x2328); // height
        put16(body, 0x0038); // horizontal and vertical scroll bars, sheet tabs
        put16(body, 0);      // active sheet
        put16(body, 0);      // first visible tab
        put16(body, 1);      // selected sheets
        put16(body, 600);    // tab bar width ratio
        record(out, RecWindow1, body);
    }
    for (int i = 0; i < 5; ++i)
        record(out, RecFont, font());
    record(out, RecFormat, numberFormat(DateFormat, QStringLiteral("dd-mmm-yyyy")));
    record(out, RecFormat, numberFormat(DateTimeFormat, QStringLiteral("dd-mmm-yyyy hh:mm:ss AM/PM")));
    record(out, RecXf, xf(true, 0x00)); // the Normal style
    for (int i = 1; i < CellXf; ++i)
        record(out, RecXf, xf(true, 0xF4)); // other built-in styles: only their font counts
    record(out, RecXf, xf(false, 0x00));
    record(out, RecXf, xf(false, 0x04, DateFormat)); // 0x04: the number format is the cell's own
    record(out, RecXf, xf(false, 0x04, DateTimeFormat));
    {
        QByteArray body;
        put16(body, 0x8000); // built-in style on XF 0
        put8(body, 0);       // Normal
        put8(body, 0xFF);
        record(out, RecStyle, body);
    }
    std::vector<qsizetype> boundSheetAt;
    QStringList names;
    for (const XlsWriter* sheet : sheets) {
        // Excel refuses two sheets of one name (compared without regard to case).
        QString name = sheet->m_sheetName;
        for (int n = 2; names.contains(name, Qt::CaseInsensitive); ++n) {
            const QString suffix = QStringLiteral(" (%1)").arg(n);
            name = sheet->m_sheetName.left(31 - suffix.size()) + suffix;
        }
        names.append(name);
        boundSheetAt.push_back(out.size());
        QByteArray body;
        put32(body, 0); // position of the sheet's BOF, patched below
        put8(body, 0);  // visible
        put8(body, 0);  // worksheet
        putShortString(body, name);
        record(out, RecBoundSheet, body);
    }
    const int uniqueStrings = int(strings.size());
    const int bucketSize = std::max(8, (uniqueStrings + 127) / 128);
    SstWriter sst(out, textCells, quint32(uniqueStrings), bucketSize);
    for (const QString& text : strings)
        sst.add(text);
    sst.finish();
    record(out, RecExtSst, sst.extSst());
    record(out, RecEof, {});

    for (size_t index = 0; index < sheets.size(); ++index) {
        const XlsWriter& sheet = *sheets[index];
        patch32(out, boundSheetAt[index] + 4, quint32(out.size()));
        record(out, RecBof, bof(0x0010));
        for (int column = 0; column < int(sheet.m_widths.size()); ++column) {
            QByteArray body;
            put16(body, quint16(column));
            put16(body, quint16(column));
            put16(body, quint16(std::clamp(sheet.m_widths[size_t(column)] + 2, 8, 60) * 256));
            put16(body, CellXf);
            put16(body, 0);
            put16(body, 0);
            record(out, RecColInfo, body);
        }
        {
            QByteArray body;
            put32(body, 0);
            put32(body, quint32(sheet.m_rowCount));
            put16(body, 0);
            put16(body, quint16(sheet.m_columnCount));
            put16(body, 0);
            record(out, RecDimensions, body);
        }
        for (const Cell& cell : cells[index]) {
            QByteArray body;
            put16(body, quint16(cell.row));
            put16(body, cell.column);
            put16(body, cell.xf);
            if (cell.isText) {
                put32(body, cell.string);
                record(out, RecLabelSst, body);
            } else {
                putDouble(body, cell.number);
                record(out, RecNumber, body);
            }
        }
        {
            QByteArray body;
            // Grid, headers, zeros, outline symbols; the first sheet is also selected and shown.
            put16(body, index == 0 ? 0x06B6 : 0x00B6);
            put16(body, 0);  // first visible row
            put16(body, 0);  // first visible column
            put32(body, 64); // grid line colour: automatic
            put16(body, 0);
            put16(body, 0);
            put32(body, 0);
            record(out, RecWindow2, body);
        }
        record(out, RecEof, {});
    }

    if (out.size() < MiniStreamCutoff)
        out.append(QByteArray(MiniStreamCutoff - out.size(), '\0'));
    return out;
}

QByteArray XlsWriter::toBytes() const {
    return workbookBytes({this});
}

bool XlsWriter::save(const QString& path, QString* error) const {
    return saveWorkbook({this}, path, error);
}

QByteArray XlsWriter::workbookBytes(const std::vector<const XlsWriter*>& sheets) {
    return compoundDocument(workbookStream(sheets));
}

bool XlsWriter::saveWorkbook(const std::vector<const XlsWriter*>& sheets, const QString& path,
                             QString* error) {
    return WriteWholeFile(path, workbookBytes(sheets), error);
}

QString EnsureXlsExtension(const QString& chosenName) {
    if (chosenName.isEmpty() || chosenName.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive))
        return chosenName;
    return chosenName + QLatin1String(".xls");
}

bool ExportToAskedFile(const std::function<bool(const QString& path, QString* error)>& write) {
    const QString path = EnsureXlsExtension(ui().saveFileName(QStringLiteral("Exportar a Excel"), QString(),
                                                              QStringLiteral("Archivo de Excel (*.xls)")));
    if (path.isEmpty())
        return false;
    BusyCursor busy;
    QString error;
    if (write(path, &error))
        return true;
    ShowError(error);
    return false;
}

} // namespace despachos
