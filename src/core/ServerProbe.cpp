#include "core/ServerProbe.h"

#include <QTcpSocket>
#include <algorithm>

namespace despachos::ServerProbe {

Reach tcp(const QString& host, quint16 port, int timeoutSeconds) {
    if (host.trimmed().isEmpty() || port == 0)
        return Reach::NotProbed;
    QTcpSocket socket;
    socket.connectToHost(host.trimmed(), port);
    if (socket.waitForConnected(std::max(1, timeoutSeconds) * 1000)) {
        socket.abort();
        return Reach::Accepts;
    }
    switch (socket.error()) {
    case QAbstractSocket::ConnectionRefusedError:
        return Reach::Refused;
    case QAbstractSocket::HostNotFoundError:
        return Reach::NotFound;
    default:
        // Silent, or no way there (no route to the network): either way, nothing answers.
        return Reach::NoAnswer;
    }
}

} // namespace despachos::ServerProbe
