#pragma once

#include "comparison/FirmwareFacts.h"
#include "engine/IdentityComparison.h"
#include "search/SearchState.h"
#include "search/WindowView.h"

#include <string>

namespace kvarnol {

// What a panel's latest scan found, as the comparison of the two panels'
// files takes it.
FirmwareFacts factsOf(const PanelFindings& findings);

// "Identifikace se shodují." or "Identifikace se liší: " and, briefly,
// what differs ("SW", "identifikace", ...); and unless the lower file's
// checksums hold, that they fail or were not all checked, which is no
// difference of identification: "Identifikace se shodují, ale kontrolní
// součty souboru 2 jsou chybné." or "Identifikace se liší: SW; kontrolní
// součty souboru 2 nebyly ověřeny."
std::string verdictText(const IdentityVerdict& verdict);

// Agreement only where the lower file's checksums were all checked and
// hold; a caution where nothing is known to be wrong but its checksums
// were not all checked; else a warning.
Tone verdictTone(const IdentityVerdict& verdict);

} // namespace kvarnol
