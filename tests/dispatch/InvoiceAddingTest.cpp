// Adding invoices to a trip without a window: every invoice is tried, those refused are told
// together with the database's reasons, and after an add that was not whole the trip's weight is
// read again, for the gauge to show what the database holds.

#include "dispatch/InvoiceAdding.h"

#include "DispatchTestSupport.h"
#include "core/DbScope.h"
#include "core/DespachosCalls.h"
#include "core/Sql.h"

using namespace Qt::StringLiterals;

namespace despachos::test {
namespace {

constexpr qint64 OpenTrip = 262;

class InvoiceAddingTest : public WindowTest {
protected:
    // The first invoice the trip's centre has waiting for delivery.
    InvoiceToAdd firstPending() {
        const qint64 centre =
            demo.sqlValue("SELECT IdCD FROM Despachos WHERE Numero = ?", {OpenTrip}).toLongLong();
        DbScope scope;
        RowSet rows = scope.query(DespachosCalls::PendingInvoices(centre));
        EXPECT_TRUE(rows.ok() && !rows.eof());
        const QString serie = rows.text(u"SERIE"_s);
        const std::optional<qint64> numero = IntegerValue(rows.value(u"NUMERO"_s));
        return {serie, numero, serie + u' ' + QString::number(numero.value_or(0))};
    }

    double tripWeight() const {
        return demo
            .sqlValue("SELECT ROUND(COALESCE(SUM(f.Peso), 0.0), 3) FROM DespachosDetalle l JOIN Facturas f "
                      "ON f.Serie = l.Serie AND f.Numero = l.NumeroF WHERE l.Numero = ? AND l.Estado <> 'R'",
                      {OpenTrip})
            .toDouble();
    }
};

TEST_F(InvoiceAddingTest, EveryInvoiceIsTriedAndAnAddNotWholeReadsTheTripAgain) {
    const InvoiceToAdd pending = firstPending();
    ASSERT_TRUE(pending.numero);
    const InvoiceToAdd unknown{pending.serie, 999999999, pending.serie + u" 999999999"_s};
    const InvoiceToAdd unreadable{pending.serie, std::nullopt, pending.serie + u" X1"_s};
    gateway.clearRecordings();

    const AddAccount account =
        AddInvoices({.target = OpenTrip, .planner = false, .user = {}}, {unknown, pending, unreadable});

    EXPECT_EQ(account.added, QList<int>{1});
    EXPECT_FALSE(account.nothingSent);
    EXPECT_EQ(
        demo.sqlValue("SELECT COUNT(*) FROM DespachosDetalle WHERE Numero = ? AND Serie = ? AND NumeroF = ?",
                      {OpenTrip, pending.serie, *pending.numero})
            .toInt(),
        1);
    const QStringList lines = account.message.split(u'\n');
    ASSERT_EQ(lines.size(), 3) << account.message.toStdString();
    EXPECT_EQ(lines.at(0), u"No se agregaron estas facturas (siguen marcadas):"_s);
    EXPECT_TRUE(lines.at(1).startsWith(unknown.name + u": "_s)) << lines.at(1).toStdString();
    EXPECT_EQ(lines.at(2), unreadable.name + u": no tiene un numero valido"_s);
    ASSERT_TRUE(account.tripLoad);
    EXPECT_DOUBLE_EQ(account.tripLoad->weight, tripWeight());
    // Two adds (the unreadable number is never sent), then the trip's header read again.
    EXPECT_EQ(commands(), (QStringList{DespachosCalls::AddInvoice(unknown.serie, *unknown.numero, OpenTrip),
                                       DespachosCalls::AddInvoice(pending.serie, *pending.numero, OpenTrip),
                                       DespachosCalls::TripHeader(OpenTrip)}));
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messageTexts().join('|').toStdString();
}

TEST_F(InvoiceAddingTest, AWholeAddNeedsNoMessageAndNoReading) {
    const InvoiceToAdd pending = firstPending();
    gateway.clearRecordings();
    const AddAccount account = AddInvoices({.target = OpenTrip, .planner = false, .user = {}}, {pending});
    EXPECT_EQ(account.added, QList<int>{0});
    EXPECT_TRUE(account.message.isEmpty());
    EXPECT_FALSE(account.tripLoad);
    EXPECT_EQ(commands().size(), 1);
}

} // namespace
} // namespace despachos::test
