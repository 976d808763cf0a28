#pragma once

#include <QString>

// The maker's web addresses: host names, shown as written on the links.
namespace MakerAddress {
inline const QString First = QStringLiteral("www.kvarnol.cz");
inline const QString Second = QStringLiteral("www.kvarnol-servis.cz");
} // namespace MakerAddress
