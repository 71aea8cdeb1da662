/*
 * Sends one load to the route planner. UploadLoad checks the settings, asks before sending an
 * already sent load, and then ReadStopGroup builds one stop per invoice line. Lines come from the
 * load query on one connection; each invoice's articles come from a second connection opened and
 * closed per invoice. After asking about lines with no usable position, it posts the JSON, reads
 * the planner's id from the reply and records that id on the load. Any read failure abandons the
 * whole upload before anything is sent.
 */
#include "planner/PlannerUpload.h"

#include "core/ConnectionEntry.h"
#include "core/DbGateway.h"
#include "core/DbRoutines.h"
#include "core/DbScope.h"
#include "core/DespachosBeeCalls.h"
#include "core/Format.h"
#include "core/Routines.h"
#include "core/RunContext.h"
#include "core/Sql.h"
#include "core/UiSeam.h"
#include "net/PlannerClient.h"

#include <QList>
#include <QLocale>
#include <cmath>

namespace despachos {

namespace {

// The title of every question the upload asks.
const QString Title = QStringLiteral("Cargar");
// How many unplaced invoices the question names before it only counts the rest.
constexpr int NamedUnplaced = 20;

// A line of the load, kept as the database gave it until its articles have been read.
struct Line {
    QString serie;
    QString numero;
    // The number as the database gave it; none when it is not a whole number.
    std::optional<qint64> number;
    QVariant lat;
    QVariant lon;
    QString direccion;
    QVariant horario1;
    QVariant horario2;
    QVariant tiempoEntrega;
    QVariant prioridad;
    PlannerContact contact;
};

// The nearest whole number, a half going to the even neighbour.
qint64 wholeNumber(const QVariant& value) {
    const double number = std::nearbyint(ToNumber(value));
    // Values that are not finite, or are 9e18 or more in size, give 0 so that the cast stays
    // within qint64; for example, 2.5 gives 2 and 3.5 gives 4.
    return std::isfinite(number) && std::fabs(number) < 9e18 ? qint64(number) : 0;
}

// Returns nullopt when the connection cannot be opened or the query fails partway, and an empty
// list for a load without lines.
std::optional<QList<Line>> readLines(qint64 idCarga) {
    QList<Line> lines;
    DbScope scope(DbScope::Cursor::Busy, QStringLiteral("S"), 0);
    if (!scope)
        return std::nullopt;
    RowSet rows = scope.query(DespachosBeeCalls::LoadLines(idCarga));
    for (; rows.ok() && !rows.eof(); rows.moveNext()) {
        lines.append({.serie = rows.text(QStringLiteral("Serie")),
                      .numero = rows.text(QStringLiteral("Numero")),
                      .number = IntegerValue(rows.value(QStringLiteral("Numero"))),
                      .lat = rows.value(QStringLiteral("Lat")),
                      .lon = rows.value(QStringLiteral("Lon")),
                      .direccion = rows.text(QStringLiteral("Direccion")),
                      .horario1 = rows.value(QStringLiteral("Horario1")),
                      .horario2 = rows.value(QStringLiteral("Horario2")),
                      .tiempoEntrega = rows.value(QStringLiteral("TiempoEntrega")),
                      .prioridad = rows.value(QStringLiteral("Prioridad")),
                      .contact = {.name = rows.text(QStringLiteral("TNombre")),
                                  .identification = rows.text(QStringLiteral("IdCliente")),
                                  .phone = rows.text(QStringLiteral("Telefono")),
                                  .email = rows.text(QStringLiteral("Mail"))}});
    }
    // The loop also stops on a failed row, so the query's state is checked once more after it
    // ends.
    if (!rows.ok())
        return std::nullopt;
    return lines;
}

// The articles of an invoice, on the second connection opened and closed around them.
std::optional<QList<PlannerItem>> readItems(const QString& serie, std::optional<qint64> number) {
    QList<PlannerItem> items;
    // An invoice without a number has no articles to ask for.
    if (!number)
        return items;
    DbGateway& gateway = db();
    if (!gateway.OpenDb2(QStringLiteral("S"), 0))
        return std::nullopt;
    RowSet rows = gateway.RunQuery2(DespachosBeeCalls::InvoiceArticles(serie, *number));
    for (; rows.ok() && !rows.eof(); rows.moveNext()) {
        PlannerItem item{.code = rows.text(QStringLiteral("IdPresentacion")),
                         .description = rows.text(QStringLiteral("Descripcion")) + u' ' +
                                        rows.text(QStringLiteral("Presentacion")),
                         .quantity = ToNumber(rows.value(QStringLiteral("Cantidad")))};
        // A null or blank Factor leaves capacity empty, which gives the article an empty
        // capacities array.
        if (!rows.isNull(QStringLiteral("Factor")) &&
            !rows.text(QStringLiteral("Factor")).trimmed().isEmpty())
            item.capacity = ToNumber(rows.value(QStringLiteral("Factor")));
        items.append(item);
    }
    // The result is read before closing, so the second connection is closed whether the query
    // failed or not.
    const bool ok = rows.ok();
    rows.close();
    gateway.CloseDb2();
    if (!ok)
        return std::nullopt;
    return items;
}

// The date comes from the server's clock rather than the machine's.
QString serverDate() {
    return Format(ServerNow(), QStringLiteral("YYYY-MM-DD"));
}

bool askToSendAgain() {
    return ui().message(QStringLiteral("Esta carga ya fue enviada a beetrack. Si la envia de nuevo, beetrack "
                                       "creara otro grupo de paradas con las mismas facturas.\n\n"
                                       "Desea enviarla de nuevo?"),
                        Title, MessageIcon::Question, MessageButtons::YesNo) == MessageAnswer::Yes;
}

bool askToSendUnplaced(const QStringList& unplaced) {
    // With 25 unplaced invoices, the first 20 are named and the question adds "... y 5 mas".
    QString list = unplaced.mid(0, NamedUnplaced).join(QStringLiteral("\n"));
    if (unplaced.size() > NamedUnplaced)
        list += QStringLiteral("\n... y %1 mas").arg(unplaced.size() - NamedUnplaced);
    return ui().message(QStringLiteral("Estas facturas no tienen una ubicacion valida (latitud y longitud); "
                                       "beetrack las ubicaria en la latitud 0, longitud 0:\n\n") +
                            list + QStringLiteral("\n\nDesea enviar la carga de todas formas?"),
                        Title, MessageIcon::Question, MessageButtons::YesNo) == MessageAnswer::Yes;
}

} // namespace

bool UsablePosition(const QVariant& latitude, const QVariant& longitude) {
    // Commas are removed and the rest is read in the C locale; a null, non-numeric or infinite
    // value, or one beyond 90 for latitude or 180 for longitude, is unusable. For example, a
    // latitude of "95" fails while a longitude of "-179.9" passes.
    const auto coordinate = [](const QVariant& value, double limit) {
        if (value.isNull())
            return false;
        QString text = value.toString();
        text.remove(u',');
        bool number = false;
        const double degrees = QLocale::c().toDouble(text.trimmed(), &number);
        return number && std::isfinite(degrees) && std::fabs(degrees) <= limit;
    };
    return coordinate(latitude, 90) && coordinate(longitude, 180);
}

// unplaced may be null, and then positions are not checked at all.
std::optional<StopGroup> ReadStopGroup(const LoadToUpload& load, QStringList* unplaced) {
    const std::optional<QList<Line>> lines = readLines(load.idCarga);
    if (!lines)
        return std::nullopt;
    StopGroup group{.name = load.descripcion, .stops = {}};
    group.stops.reserve(lines->size());
    for (const Line& line : *lines) {
        // The identifier joins the series and the number with a hyphen.
        PlannerStop stop{.identifier = line.serie + u'-' + line.numero,
                         .latitude = ToNumber(line.lat),
                         .longitude = ToNumber(line.lon),
                         .address = line.direccion};
        // Both dispatch dates are the server's current date, read again for each stop.
        stop.minDispatchDate = serverDate();
        stop.maxDispatchDate = serverDate();
        stop.windowOneStart = Format(line.horario1, QStringLiteral("HH:MM:SS"));
        stop.windowOneEnd = Format(line.horario2, QStringLiteral("HH:MM:SS"));
        stop.serviceTime = wholeNumber(line.tiempoEntrega);
        stop.priority = wholeNumber(line.prioridad);
        stop.dispatchCenter = load.centro;
        // A single invoice whose articles cannot be read abandons the whole group.
        std::optional<QList<PlannerItem>> items = readItems(line.serie, line.number);
        if (!items)
            return std::nullopt;
        stop.items = std::move(*items);
        stop.contact = line.contact;
        // A stop with an unusable position is still sent, with the coordinates ToNumber gave it;
        // only its identifier is collected for the question.
        if (unplaced && !UsablePosition(line.lat, line.lon))
            unplaced->append(stop.identifier);
        group.stops.append(std::move(stop));
    }
    return group;
}

bool UploadLoad(const LoadToUpload& load) {
    // The settings are read again on every upload, so edits to the file or the environment apply
    // at once.
    const PlannerSettings settings = PlannerSettings::Load(SettingsFilePathFor(runContext().ProgramFolder));
    if (const QString problem = settings.problem(); !problem.isEmpty()) {
        ShowError(problem);
        return false;
    }
    if (load.sent && !askToSendAgain())
        return false;

    QStringList unplaced;
    const std::optional<StopGroup> group = ReadStopGroup(load, &unplaced);
    if (!group)
        return false;
    if (!unplaced.isEmpty() && !askToSendUnplaced(unplaced))
        return false;

    // This blocks until the planner answers, the deadline passes or the connection fails.
    const PlannerReply reply = PostStopGroup(settings, RenderStopGroup(*group));
    if (!reply.answered) {
        ShowError(QStringLiteral("No se logro conexion con beetrack"));
        return false;
    }
    // An id of 0 covers a status outside 2xx, a body cut off for its size, and a reply without a
    // readable id.
    const qint64 idBee = PlannerIdOf(reply);
    if (idBee == 0) {
        ShowError(QStringLiteral("No se logro cargar la ruta"));
        return false;
    }
    // The planner has the group now: a load that cannot be marked must not pass for a load that
    // was never sent.
    if (!ExecCommand(DespachosBeeCalls::RecordPlannerId(runContext().UserCode, idBee, load.idCarga)))
        ShowError(
            QStringLiteral("Beetrack recibio la carga %1 con el id %2, pero no se pudo registrar ese id en "
                           "la carga. Anote el id y consulte con el administrador del sistema.")
                .arg(load.idCarga)
                .arg(idBee));
    // Once the planner has stored the group, the upload counts as done even if recording its id
    // failed.
    return true;
}

} // namespace despachos
