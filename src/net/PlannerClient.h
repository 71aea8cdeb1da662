#pragma once

// Posts a stop group to the route planner over HTTPS and waits for the answer. The program's
// events keep running meanwhile (the window is repainted, timers fire), but the user's keys and
// clicks wait, so that nothing else starts in the middle of an upload; the busy cursor shows:
//
//     const PlannerReply reply = PostStopGroup(settings, RenderStopGroup(group));
//     if (!reply.answered)  -> no connection (refused, dropped, past the time-out, untrusted TLS)
//     else PlannerIdOf(reply.body) when reply.status is 2xx
//
// Every press makes a client of its own; nothing is kept between uploads. One press sends the
// request once: when the connection drops before an answer, it is not sent again (the planner may
// have stored the group already). The time-out is a deadline for the whole exchange, and a reply
// body past MaxPlannerReplySize is refused unread. Redirects are not followed: the credential
// goes only to the configured address.

#include "net/PlannerSettings.h"

#include <QByteArray>

namespace despachos {

// A stop group's id needs a few bytes; a reply far past that is no answer of the planner's.
inline constexpr qint64 MaxPlannerReplySize = qint64(1024) * 1024;

struct PlannerReply {
    // The planner answered with an HTTP status (of any kind), whole within the time-out.
    bool answered = false;
    int status = 0;
    // Empty when the planner's body ran past MaxPlannerReplySize.
    QByteArray body;

    bool succeeded() const { return answered && status >= 200 && status < 300; }
};

// `settings` must have no problem(). The body is sent as "application/json".
PlannerReply PostStopGroup(const PlannerSettings& settings, const QByteArray& body);

// The planner's id for the stop group: PlannerIdOf the body of a successful reply, else 0.
qint64 PlannerIdOf(const PlannerReply& reply);

} // namespace despachos
