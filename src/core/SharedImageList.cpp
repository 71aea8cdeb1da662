/*
 * Keeps the process-wide list of pictures, each Size by Size pixels. reset fills it with one entry
 * per built-in picture, and such an entry holds only its key and its built-in position. image()
 * draws a built-in picture through builtInPicture the first time any list asks for it, and
 * builtInPicture caches the result behind a mutex. Pictures given to add carry their own image:
 * they may replace built-in ones or lengthen the list, and add keeps each non-empty key on one
 * entry only, compared without regard to case.
 */
#include "core/SharedImageList.h"

#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>
#include <cmath>
#include <functional>
#include <iterator>

namespace despachos {

namespace {

const QColor Ink(0x33, 0x3b, 0x47);
const QColor Blue(0x2f, 0x6f, 0xb5);
const QColor Green(0x2e, 0x9e, 0x4f);
const QColor Red(0xc6, 0x3b, 0x35);
const QColor Amber(0xe8, 0xa5, 0x1c);
const QColor Paper(0xfb, 0xfb, 0xf8);
const QColor Grey(0x9a, 0xa3, 0xad);

using Draw = std::function<void(QPainter&)>;

// Every drawing starts on a transparent canvas with an Ink pen 2 wide, with round caps and joins.
// Drawings that change the pen only affect themselves, since each call gets its own painter. The
// fill is needed because a new QImage's pixels are not set.
QImage picture(const Draw& draw) {
    QImage image(SharedImageList::Size, SharedImageList::Size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    draw(p);
    return image;
}

// Draws in the 48-unit picture space: a cargo box, a cab with its window, and two wheels at y 36.
// Callers set the pen, and the box takes the colour `body`.
void truck(QPainter& p, QColor body) {
    p.setBrush(body);
    p.drawRoundedRect(QRectF(4, 14, 26, 20), 2, 2);
    p.setBrush(Paper);
    p.drawPolygon(
        QPolygonF({QPointF(30, 20), QPointF(38, 20), QPointF(44, 27), QPointF(44, 34), QPointF(30, 34)}));
    p.setBrush(QColor(0xbf, 0xdb, 0xf2));
    p.drawPolygon(QPolygonF({QPointF(32, 22), QPointF(37, 22), QPointF(41, 27), QPointF(32, 27)}));
    p.setBrush(Ink);
    p.drawEllipse(QPointF(12, 36), 4.5, 4.5);
    p.drawEllipse(QPointF(36, 36), 4.5, 4.5);
    p.setBrush(Paper);
    p.drawEllipse(QPointF(12, 36), 1.5, 1.5);
    p.drawEllipse(QPointF(36, 36), 1.5, 1.5);
}

// Both variants draw the same back piece with its tab. The open one covers it with a slanted
// front, shifted 6 units right at the top, and the closed one covers it with a flat rectangle.
void folder(QPainter& p, bool open) {
    p.setBrush(Amber.darker(110));
    p.drawPolygon(QPolygonF({QPointF(4, 12), QPointF(18, 12), QPointF(22, 16), QPointF(44, 16),
                             QPointF(44, 38), QPointF(4, 38)}));
    p.setBrush(Amber);
    if (open)
        p.drawPolygon(QPolygonF({QPointF(10, 22), QPointF(46, 22), QPointF(40, 38), QPointF(4, 38)}));
    else
        p.drawRect(QRectF(4, 20, 40, 18));
}

void document(QPainter& p) {
    p.setBrush(Paper);
    p.drawPolygon(
        QPolygonF({QPointF(10, 4), QPointF(30, 4), QPointF(38, 12), QPointF(38, 44), QPointF(10, 44)}));
    p.drawPolyline(QPolygonF({QPointF(30, 4), QPointF(30, 12), QPointF(38, 12)}));
    p.setPen(QPen(Grey, 2, Qt::SolidLine, Qt::RoundCap));
    // Draws three text lines, at y 20, 26 and 32, because the next step to 38 passes 36. The grey
    // pen set just above stays in force for whatever the caller draws next, as the "new" picture
    // does.
    for (int y = 20; y <= 36; y += 6)
        p.drawLine(QPointF(15, y), QPointF(33, y));
}

// How each built-in picture is drawn, by position.
QList<Draw> builtInDrawings() {
    // Holds one drawing per BuiltIn value in enum order, 26 in all. builtInPicture reads drawing
    // `position - 1`, so an insertion here must also be made in BuiltIn and BuiltInKeys at the
    // same place.
    QList<Draw> drawings;
    // 1: placeholder company logo, a truck on a framed badge.
    drawings << Draw([](QPainter& p) {
        p.setBrush(QColor(0xe9, 0xf1, 0xfa));
        p.setPen(QPen(Blue, 2));
        p.drawRoundedRect(QRectF(1, 1, 46, 46), 8, 8);
        p.setPen(QPen(Ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        truck(p, Blue);
        p.setPen(QPen(Green, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(6, 44), QPointF(42, 44));
    });
    drawings << Draw([](QPainter& p) { folder(p, false); });
    drawings << Draw([](QPainter& p) { folder(p, true); });
    drawings << Draw([](QPainter& p) { document(p); });
    // 5: printer
    drawings << Draw([](QPainter& p) {
        p.setBrush(Paper);
        p.drawRect(QRectF(14, 4, 20, 14));
        p.setBrush(Grey);
        p.drawRoundedRect(QRectF(4, 16, 40, 18), 3, 3);
        p.setBrush(Paper);
        p.drawRect(QRectF(14, 28, 20, 16));
        p.setBrush(Green);
        p.drawEllipse(QPointF(38, 22), 2, 2);
    });
    // 6: check
    drawings << Draw([](QPainter& p) {
        p.setPen(QPen(Green, 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(8, 25), QPointF(19, 36), QPointF(40, 12)}));
    });
    // 7: cross
    drawings << Draw([](QPainter& p) {
        p.setPen(QPen(Red, 7, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(11, 11), QPointF(37, 37));
        p.drawLine(QPointF(37, 11), QPointF(11, 37));
    });
    // 8: user
    drawings << Draw([](QPainter& p) {
        p.setBrush(Blue);
        p.drawEllipse(QPointF(24, 15), 9, 9);
        QPainterPath body;
        body.moveTo(6, 44);
        body.cubicTo(6, 28, 42, 28, 42, 44);
        body.closeSubpath();
        p.drawPath(body);
    });
    // 9: key
    drawings << Draw([](QPainter& p) {
        p.setBrush(Amber);
        p.drawEllipse(QPointF(15, 24), 9, 9);
        p.setBrush(Paper);
        p.drawEllipse(QPointF(13, 24), 3, 3);
        p.setPen(QPen(Ink, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(24, 24), QPointF(44, 24));
        p.drawLine(QPointF(38, 24), QPointF(38, 31));
        p.drawLine(QPointF(43, 24), QPointF(43, 30));
    });
    // 10: truck
    drawings << Draw([](QPainter& p) { truck(p, Green); });
    // 11: package
    drawings << Draw([](QPainter& p) {
        p.setBrush(QColor(0xc8, 0x9b, 0x63));
        p.drawRect(QRectF(6, 12, 36, 30));
        p.setBrush(QColor(0xdd, 0xb7, 0x86));
        p.drawRect(QRectF(4, 6, 40, 8));
        p.drawLine(QPointF(24, 6), QPointF(24, 42));
    });
    // 12: calendar
    drawings << Draw([](QPainter& p) {
        p.setBrush(Paper);
        p.drawRoundedRect(QRectF(5, 8, 38, 36), 3, 3);
        p.setBrush(Red);
        p.drawRect(QRectF(5, 8, 38, 9));
        p.setPen(Qt::NoPen);
        p.setBrush(Grey);
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 4; ++col)
                p.drawRect(QRectF(10 + col * 8, 22 + row * 7, 5, 4));
    });
    // 13: clock
    drawings << Draw([](QPainter& p) {
        p.setBrush(Paper);
        p.drawEllipse(QPointF(24, 24), 19, 19);
        p.setPen(QPen(Ink, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(24, 24), QPointF(24, 12));
        p.drawLine(QPointF(24, 24), QPointF(33, 28));
    });
    // 14: search
    drawings << Draw([](QPainter& p) {
        p.setBrush(QColor(0xdf, 0xee, 0xfb));
        p.drawEllipse(QPointF(20, 20), 12, 12);
        p.setPen(QPen(Ink, 6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(29, 29), QPointF(42, 42));
    });
    // 15: save
    drawings << Draw([](QPainter& p) {
        p.setBrush(Blue);
        p.drawPolygon(
            QPolygonF({QPointF(6, 6), QPointF(36, 6), QPointF(42, 12), QPointF(42, 42), QPointF(6, 42)}));
        p.setBrush(Paper);
        p.drawRect(QRectF(13, 6, 20, 12));
        p.drawRect(QRectF(12, 26, 24, 16));
    });
    // 16: new
    drawings << Draw([](QPainter& p) {
        document(p);
        p.setPen(Qt::NoPen);
        p.setBrush(Green);
        p.drawEllipse(QPointF(36, 36), 10, 10);
        p.setPen(QPen(Paper, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(36, 30), QPointF(36, 42));
        p.drawLine(QPointF(30, 36), QPointF(42, 36));
    });
    // 17: edit
    drawings << Draw([](QPainter& p) {
        p.setBrush(Amber);
        p.drawPolygon(QPolygonF({QPointF(34, 6), QPointF(42, 14), QPointF(16, 40), QPointF(8, 32)}));
        p.setBrush(Ink);
        p.drawPolygon(QPolygonF({QPointF(8, 32), QPointF(16, 40), QPointF(5, 43)}));
    });
    // 18: delete
    drawings << Draw([](QPainter& p) {
        p.setBrush(Grey);
        p.drawRect(QRectF(12, 14, 24, 30));
        p.drawRect(QRectF(8, 8, 32, 6));
        p.drawLine(QPointF(20, 20), QPointF(20, 38));
        p.drawLine(QPointF(28, 20), QPointF(28, 38));
    });
    // 19: exit
    drawings << Draw([](QPainter& p) {
        p.setBrush(QColor(0xc8, 0x9b, 0x63));
        p.drawRect(QRectF(6, 4, 22, 40));
        p.setPen(QPen(Red, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(20, 24), QPointF(42, 24));
        p.drawPolyline(QPolygonF({QPointF(34, 16), QPointF(42, 24), QPointF(34, 32)}));
    });
    // 20: refresh
    drawings << Draw([](QPainter& p) {
        p.setPen(QPen(Blue, 5, Qt::SolidLine, Qt::RoundCap));
        // Qt gives arc angles in sixteenths of a degree: the arc starts at 30° and runs 280°,
        // which leaves an 80° gap for the arrowhead drawn next.
        p.drawArc(QRectF(9, 9, 30, 30), 30 * 16, 280 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(Blue);
        p.drawPolygon(QPolygonF({QPointF(44, 8), QPointF(44, 22), QPointF(31, 17)}));
    });
    // 21: favourite
    drawings << Draw([](QPainter& p) {
        QPolygonF star;
        // Ten points alternate between an outer radius of 20 (even i) and an inner one of 8.5,
        // each 36° further on. The first point is at -90°, straight up: (24, 5).
        for (int i = 0; i < 10; ++i) {
            const double radius = i % 2 == 0 ? 20 : 8.5;
            const double angle = qDegreesToRadians(-90.0 + i * 36.0);
            star << QPointF(24 + radius * std::cos(angle), 25 + radius * std::sin(angle));
        }
        p.setBrush(Amber);
        p.drawPolygon(star);
    });
    // 22: settings
    drawings << Draw([](QPainter& p) {
        p.setBrush(Grey);
        QPolygonF gear;
        // 32 points, 11.25° apart, make one full turn. The radius switches between 20 and 15 every
        // two points, since i / 2 changes every second i, which gives eight flat-topped teeth. The
        // 5.6° offset turns the gear by about half a step.
        for (int i = 0; i < 32; ++i) {
            const double radius = (i / 2) % 2 == 0 ? 20 : 15;
            const double angle = qDegreesToRadians(i * 11.25 + 5.6);
            gear << QPointF(24 + radius * std::cos(angle), 24 + radius * std::sin(angle));
        }
        p.drawPolygon(gear);
        p.setBrush(Paper);
        p.drawEllipse(QPointF(24, 24), 6, 6);
    });
    // 23: warning
    drawings << Draw([](QPainter& p) {
        p.setBrush(Amber);
        p.drawPolygon(QPolygonF({QPointF(24, 5), QPointF(45, 42), QPointF(3, 42)}));
        p.setPen(QPen(Ink, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(24, 17), QPointF(24, 30));
        // With a round-capped pen 4 wide, the single point shows as a round dot below the bar. The
        // same holds for the white dot of the information picture.
        p.drawPoint(QPointF(24, 36));
    });
    // 24: information
    drawings << Draw([](QPainter& p) {
        p.setBrush(Blue);
        p.drawEllipse(QPointF(24, 24), 20, 20);
        p.setPen(QPen(Paper, 5, Qt::SolidLine, Qt::RoundCap));
        p.drawPoint(QPointF(24, 14));
        p.drawLine(QPointF(24, 22), QPointF(24, 35));
    });
    // 25: chart
    drawings << Draw([](QPainter& p) {
        p.drawLine(QPointF(6, 42), QPointF(44, 42));
        p.drawLine(QPointF(6, 42), QPointF(6, 4));
        p.setBrush(Blue);
        p.drawRect(QRectF(11, 26, 7, 16));
        p.setBrush(Green);
        p.drawRect(QRectF(22, 14, 7, 28));
        p.setBrush(Amber);
        p.drawRect(QRectF(33, 20, 7, 22));
    });
    // 26: route
    drawings << Draw([](QPainter& p) {
        p.setPen(QPen(Grey, 3, Qt::DashLine, Qt::RoundCap));
        p.drawPolyline(QPolygonF({QPointF(8, 42), QPointF(20, 30), QPointF(14, 20), QPointF(30, 14)}));
        p.setPen(QPen(Ink, 2));
        p.setBrush(Red);
        QPainterPath pin;
        pin.moveTo(34, 30);
        pin.cubicTo(22, 14, 28, 4, 34, 4);
        pin.cubicTo(40, 4, 46, 14, 34, 30);
        p.drawPath(pin);
        p.setBrush(Paper);
        p.drawEllipse(QPointF(34, 13), 3, 3);
    });
    return drawings;
}

// Keys in the same order as BuiltIn and builtInDrawings: the key at index i belongs to built-in
// position i + 1.
const char* const BuiltInKeys[] = {
    "LOGO",  "FOLDER",  "FOLDEROPEN", "DOCUMENT", "PRINTER", "CHECK", "CROSS", "USER", "KEY",
    "TRUCK", "PACKAGE", "CALENDAR",   "CLOCK",    "SEARCH",  "SAVE",  "NEW",   "EDIT", "DELETE",
    "EXIT",  "REFRESH", "FAVORITE",   "SETTINGS", "WARNING", "INFO",  "CHART", "ROUTE"};
static_assert(std::size(BuiltInKeys) == SharedImageList::BuiltInCount);

// The built-in picture at `position`, drawn the first time any list asks for it: the login
// window shows the logo only, and drawing all of them before it shows delayed it.
QImage builtInPicture(int position) {
    // Function-local statics are made once, on first call, even when two threads race. The mutex
    // then guards the filling of `drawn`, which holds one slot per built-in picture. `position`
    // must be 1 to BuiltInCount; reset gives each built-in entry a value in that range.
    static const QList<Draw> drawings = builtInDrawings();
    static QImage drawn[SharedImageList::BuiltInCount];
    static QMutex mutex;
    const QMutexLocker lock(&mutex);
    QImage& image = drawn[position - 1];
    if (image.isNull())
        image = picture(drawings.at(position - 1));
    return image;
}

} // namespace

SharedImageList::SharedImageList() {
    // A new list holds the built-in entries only, so count() starts at BuiltInCount.
    reset();
}

void SharedImageList::reset() {
    m_entries.clear();
    for (int i = 0; i < BuiltInCount; ++i)
        m_entries.append({QString::fromLatin1(BuiltInKeys[i]), QImage(), i + 1});
}

QImage SharedImageList::image(int position) const {
    // Positions are 1-based. 0, a negative number or anything past count() gives a null image, and
    // that also covers a key that position() did not find.
    if (position < 1 || position > count())
        return {};
    const Entry& entry = m_entries.at(position - 1);
    return entry.builtIn != 0 ? builtInPicture(entry.builtIn) : entry.image;
}

QImage SharedImageList::image(const QString& key) const {
    return image(position(key));
}

QString SharedImageList::key(int position) const {
    if (position < 1 || position > count())
        return {};
    return m_entries.at(position - 1).key;
}

int SharedImageList::position(const QString& key) const {
    if (key.isEmpty())
        return 0;
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries.at(i).key.compare(key, Qt::CaseInsensitive) == 0)
            return i + 1;
    return 0;
}

bool SharedImageList::add(int position, const QString& key, const QImage& image) {
    if (position < 1)
        return false;
    // Clears the key on any entry that already holds it, including the target entry, so the key
    // lives on one entry only. The assignment below then gives it to the new picture.
    if (!key.isEmpty())
        for (Entry& entry : m_entries)
            if (entry.key.compare(key, Qt::CaseInsensitive) == 0)
                entry.key.clear();
    // Pads with empty entries, which have no key, a null image and builtIn 0. On a list of 26,
    // add(28, …) appends an empty 27 and then the new 28.
    while (m_entries.size() < position)
        m_entries.append(Entry());
    // builtIn 0 makes image() return `image` from now on, even where a built-in picture used to
    // be. reset brings the built-in pictures back.
    m_entries[position - 1] = {key, image, 0};
    return true;
}

SharedImageList& sharedImageList() {
    // Built on first call and filled with the built-in entries by its constructor. Every caller
    // shares this one list.
    static SharedImageList list;
    return list;
}

} // namespace despachos
