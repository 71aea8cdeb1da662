#pragma once

// Whether a server's port can be reached, found by the program itself after a log-in failed:
// FreeTDS says "Unable to connect: Adaptive Server is unavailable or does not exist" alike for a
// port that refuses the connection, an address that never answers and a server that answered but
// broke off, so the message could not say which. One TCP connection is tried, nothing is sent.
//
//     const ServerProbe::Reach reach = ServerProbe::tcp(QStringLiteral("SRV01"), 1433, 3);

#include <QString>

namespace despachos::ServerProbe {

enum class Reach {
    NotProbed, // not tried (a named instance without a port, a name that is no host)
    Accepts,   // the port takes connections: the fault lies beyond the connection
    Refused,   // the host answered that nothing listens there
    NoAnswer,  // nothing came back within the time, or there is no way to the host
    NotFound,  // the name is not known on the network
};

Reach tcp(const QString& host, quint16 port, int timeoutSeconds);

} // namespace despachos::ServerProbe
