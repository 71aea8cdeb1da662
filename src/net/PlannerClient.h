#pragma once

// Posts a stop group to the route planner over HTTPS and waits for the answer. The program's
// events keep running meanwhile (the window is repainted, timers fire), but the user's keys and
// clicks wait, so that nothing else starts in the middle of an upload; the busy cursor shows:
//
//     const PlannerReply reply = PostStopGroup(settings, RenderStopGroup(group));
//     if (!reply.answered)  -> no connection (refused, silent past the time-out, untrusted TLS)
//     else PlannerIdOf(reply.body) when reply.status is 2xx
//
// Every press makes a client of its own; nothing is kept between uploads. Redirects are not
// followed: the credential goes only to the configured address.

#include "net/PlannerSettings.h"

#include <QByteArray>

namespace despachos {

struct PlannerReply {
    // The planner answered with an HTTP status (of any kind).
    bool answered = false;
    int status = 0;
    QByteArray body;

    bool succeeded() const { return answered && status >= 200 && status < 300; }
};

// `settings` must have no problem(). The body is sent as "application/json".
PlannerReply PostStopGroup(const PlannerSettings& settings, const QByteArray& body);

// The planner's id for the stop group: PlannerIdOf the body of a successful reply, else 0.
double PlannerIdOf(const PlannerReply& reply);

} // namespace despachos
