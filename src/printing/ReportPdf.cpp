/*
 * Writes a ReportDocument as a PDF in three steps. The constructor reserves the numbers of the
 * catalog, page tree, shared resources and info objects and builds the MediaBox. addPage writes
 * one page's content stream and page object and adds the page to the list of kids. finish writes
 * the page-count forms, the faces, images and alpha states the pages used, then the resources,
 * tree, catalog and info, and ends the file. Every page refers to one resources object, which is
 * written last because only then is everything it names known.
 */
#include "printing/ReportPdf.h"

#include "printing/PdfFaces.h"
#include "printing/PdfFile.h"
#include "printing/PdfPagePainter.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QIODevice>
#include <cmath>

namespace despachos {

namespace {

using pdf::appendInt;
using pdf::appendReal;
using pdf::ref;

// Builds a PDF date string from local time. An offset of -18000 seconds is 300 minutes and is
// written "-05'00'"; an offset of zero is written "Z".
QByteArray dateString(const QDateTime& when) {
    const int offset = when.offsetFromUtc();
    QByteArray text = "(D:" + when.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
    if (offset == 0) {
        text += "Z";
    } else {
        // An offset of 19800 seconds is 330 minutes, which gives hours 5 and minutes 30.
        const int minutes = std::abs(offset) / 60;
        text += offset < 0 ? '-' : '+';
        text += QByteArray::number(minutes / 60).rightJustified(2, '0') + '\'' +
                QByteArray::number(minutes % 60).rightJustified(2, '0') + '\'';
    }
    return text + ')';
}

} // namespace

// pages is declared after file and faces, so both are already constructed when its constructor
// receives them.
struct ReportPdf::Writing {
    Writing(const ReportDocument& document, QIODevice* device)
        : document(document), file(device), pages(document, faces, file) {}

    const ReportDocument& document;
    PdfFile file;
    PdfFaces faces;
    PdfPagePainter pages;
    int catalog = 0;
    int pageTree = 0;
    int resources = 0;
    int info = 0;
    QByteArray mediaBox;
    QByteArray kids;
    int pageCount = 0;
    bool usable = true;
};

ReportPdf::ReportPdf(const ReportDocument& document, QIODevice* device, const QString& title)
    : m_title(title) {
    // Without a writable device m_writing stays null: addPage does nothing and finish fails.
    if (!device || !device->isWritable())
        return;
    m_writing = std::make_unique<Writing>(document, device);
    Writing& w = *m_writing;
    // The numbers are reserved up front so that each page can refer to the tree and the resources
    // before those objects are written.
    w.catalog = w.file.reserve();
    w.pageTree = w.file.reserve();
    w.resources = w.file.reserve();
    w.info = w.file.reserve();
    const QSize pageSize = document.pageSize();
    w.mediaBox = "/MediaBox [0 0 ";
    // Twips become points. For example, a width of 12240 twips gives 612 points.
    appendReal(w.mediaBox, pageSize.width() / double(pdf::TwipsPerPoint));
    w.mediaBox.append(' ');
    appendReal(w.mediaBox, pageSize.height() / double(pdf::TwipsPerPoint));
    w.mediaBox.append(']');
}

ReportPdf::~ReportPdf() = default;

void ReportPdf::addPage(int page) {
    // Once the file reports a failure, later pages write nothing.
    if (!m_writing || !m_writing->file.ok())
        return;
    Writing& w = *m_writing;
    const int pageObject = w.file.reserve();
    const int contents = w.file.reserve();
    w.file.stream(contents, QByteArray(), w.pages.content(page));
    w.file.object(pageObject, "<</Type /Page /Parent " + ref(w.pageTree) + ' ' + w.mediaBox + " /Resources " +
                                  ref(w.resources) + " /Contents " + ref(contents) + ">>");
    // kids keeps the page references in the order the pages were added, for the page tree.
    w.kids += ref(pageObject) + ' ';
    ++w.pageCount;
}

bool ReportPdf::finish(QString* error) {
    const auto failed = [error] {
        if (error)
            *error = QStringLiteral("No se pudo escribir el archivo PDF.");
        return false;
    };
    if (!m_writing)
        return failed();
    Writing& w = *m_writing;
    // A document without pages is one blank page.
    if (w.pageCount == 0) {
        const int pageObject = w.file.reserve();
        // The blank page has no Contents entry.
        w.file.object(pageObject, "<</Type /Page /Parent " + ref(w.pageTree) + ' ' + w.mediaBox +
                                      " /Resources " + ref(w.resources) + ">>");
        w.kids += ref(pageObject) + ' ';
        w.pageCount = 1;
    }

    // The page counts, now that the run knows its pages, before the faces are cut to what they drew.
    QByteArray formEntries;
    const QSize pageSize = w.document.pageSize();
    // The forms' BBox is the page in twips, the same units as pageSize.
    QByteArray bounds("[0 0 ");
    appendInt(bounds, pageSize.width());
    bounds.append(' ');
    appendInt(bounds, pageSize.height());
    bounds.append(']');
    // Each page-count item has an object reserved while its page was painted. Its form content is
    // written here, now that the count is final. Pages name the form as /P followed by its object
    // number.
    for (const auto& [item, object] : w.pages.pageCounts()) {
        w.file.stream(object,
                      "/Type /XObject /Subtype /Form /BBox " + bounds + " /Resources " + ref(w.resources),
                      w.pages.pageCountContent(item));
        formEntries += "/P" + QByteArray::number(object) + ' ' + ref(object) + ' ';
    }

    QByteArray fontEntries;
    bool facesWritten = true;
    for (int face = 0; face < w.faces.count(); ++face) {
        PdfFace& used = w.faces.face(face);
        // An object number of 0 marks a face that no page drew with.
        if (used.object == 0)
            continue;
        // writeTo comes before the && so that every used face is written even after one has
        // failed.
        facesWritten = used.writeTo(w.file) && facesWritten;
        fontEntries += '/' + used.name + ' ' + ref(used.object) + ' ';
    }
    QByteArray imageEntries;
    for (auto it = w.pages.images().constBegin(); it != w.pages.images().constEnd(); ++it) {
        // The key is the document's image index and the value is the object reserved for it.
        WritePdfImage(w.file, it.value(), w.document.image(it.key()));
        imageEntries += "/I" + QByteArray::number(it.value()) + ' ' + ref(it.value()) + ' ';
    }
    QByteArray alphaEntries;
    for (auto it = w.pages.alphas().constBegin(); it != w.pages.alphas().constEnd(); ++it) {
        QByteArray alpha;
        // The alpha key runs from 0 to 255. For example, 128 gives about 0.502, which is used for
        // both fill (ca) and stroke (CA).
        appendReal(alpha, it.key() / 255.0);
        w.file.object(it.value(), "<</Type /ExtGState /ca " + alpha + " /CA " + alpha + ">>");
        alphaEntries += "/A" + QByteArray::number(it.value()) + ' ' + ref(it.value()) + ' ';
    }
    w.file.object(w.resources, "<</ProcSet [/PDF /Text /ImageC] /Font <<" + fontEntries + ">> /XObject <<" +
                                   imageEntries + formEntries + ">> /ExtGState <<" + alphaEntries + ">>>>");
    QByteArray count;
    appendInt(count, w.pageCount);
    w.file.object(w.pageTree, "<</Type /Pages /Kids [" + w.kids + "] /Count " + count + ">>");
    w.file.object(w.catalog, "<</Type /Catalog /Pages " + ref(w.pageTree) + ">>");
    const QDateTime now = QDateTime::currentDateTime();
    w.file.object(w.info, "<</Title " + pdf::textString(m_title) + " /Creator " +
                              pdf::textString(QStringLiteral("Despachos")) + " /Producer " +
                              pdf::textString(QStringLiteral("Despachos")) + " /CreationDate " +
                              dateString(now) + ">>");
    // The file ID is the uppercase hex MD5 of the title, the current time to the millisecond and
    // the page references. Runs at different moments therefore get different IDs.
    const QByteArray id =
        QCryptographicHash::hash(
            QByteArray(m_title.toUtf8() + now.toString(Qt::ISODateWithMs).toUtf8() + w.kids),
            QCryptographicHash::Md5)
            .toHex()
            .toUpper();
    // file.finish comes first so that a face failure does not skip ending the file.
    const bool written = w.file.finish(w.catalog, w.info, id) && facesWritten;
    // Dropping the state ends the writing, so a second call to finish fails.
    m_writing.reset();
    return written ? true : failed();
}

bool ReportPdf::write(const ReportDocument& document, QIODevice* device, const QString& title,
                      QString* error) {
    // A bad device leaves the state null, so finish reports the failure.
    ReportPdf pdf(document, device, title);
    for (int page = 0; page < document.pageCount(); ++page)
        pdf.addPage(page);
    return pdf.finish(error);
}

} // namespace despachos
