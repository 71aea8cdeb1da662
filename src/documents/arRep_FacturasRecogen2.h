#pragma once

// The delivery status report: for a range of dates, one of four lists of invoices by delivery
// status (pickup invoices delivered or still to deliver, invoices waiting to be dispatched,
// invoices on the road not yet liquidated), one landscape layout for all four.

#include "documents/ReportFrame.h"
#include "printing/Report.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>

namespace despachos {

class arRep_FacturasRecogen2 : public Report {
public:
    arRep_FacturasRecogen2();

    // The four report types, as the type selector offers them, in order.
    static const QStringList& Types();
    // The option of the data call for a type, told by the first character of its text: 'L', 'M',
    // 'U' or '29'; empty for a text that starts with anything else.
    static QString OptionFor(const QString& type);
    static QString DataCall(const QString& option, const QDate& from, const QDate& to);
    // "DE:  dd-MMM-yyyy  A:  dd-MMM-yyyy"
    static QString RangeLine(const QDate& from, const QDate& to);

    // The report of a type and range: data source on the run context's connection, company name
    // and logo, range and type lines, user code. nullptr for a type of no known option.
    static std::unique_ptr<arRep_FacturasRecogen2> Prepare(const QString& type, const QDate& from,
                                                           const QDate& to);

protected:
    void onReportStart() override;
    void onBeforeDetail(const ReportRow& row) override;

private:
    // The first row of every run prints on white.
    AlternatingBands m_bands{0xFFFFFF, 0xC0C0C0};
};

} // namespace despachos
