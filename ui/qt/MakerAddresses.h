#pragma once

#include <QString>

// The maker and its web addresses: host names, shown as written on the links.
namespace MakerAddress {
inline const QString CompanyName = QStringLiteral("Kvarnol s.r.o.");

inline const QString First = QStringLiteral("www.kvarnol.cz");
inline const QString Second = QStringLiteral("www.kvarnol-servis.cz");
inline const QString Third = QStringLiteral("www.kvarnol.eu");
inline const QString Fourth = QStringLiteral("www.kvarnol.sk");
} // namespace MakerAddress
