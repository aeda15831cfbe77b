/*
 * Answers whether the Internet is reachable, from an installed test probe when there is one,
 * otherwise from the system's network information backend.
 */
#include "platform/shell/Internet.h"

#include <QNetworkInformation>

namespace {

TInternetProbe &Probe()
{
    static TInternetProbe probe;
    return probe;
}

bool SystemReportsConnection()
{
    // The backend is loaded once, on the first call; a platform without a reachability backend
    // leaves information null and counts as connected.
    static const bool loaded = QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    const QNetworkInformation *information = loaded ? QNetworkInformation::instance() : nullptr;
    if (!information)
        return true;
    switch (information->reachability()) {
    case QNetworkInformation::Reachability::Disconnected:
    case QNetworkInformation::Reachability::Local:
    case QNetworkInformation::Reachability::Site:
        return false;
    case QNetworkInformation::Reachability::Online:
    case QNetworkInformation::Reachability::Unknown:
        return true;
    }
    return true;
}

}  // namespace

bool IsInternetConnected()
{
    if (Probe())
        return Probe()();
    return SystemReportsConnection();
}

void SetInternetProbe(TInternetProbe probe)
{
    Probe() = std::move(probe);
}
