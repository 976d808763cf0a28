#pragma once

#include "IdentityComparison.h"
#include "SearchState.h"
#include "WindowView.h"

#include <optional>
#include <string>

namespace kvarnol {

// What a workshop compares of the file a panel's latest scan read.
FileIdentity identityOf(const PanelFindings& findings);

// Whether the two panels' files agree, as kvarnol-id --compare tells it,
// the upper panel's file the original and the lower one's the tuned file.
// Nothing until both panels' scans have ended.
std::optional<IdentityVerdict> verdictOfThePanels(const SearchState& state);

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
