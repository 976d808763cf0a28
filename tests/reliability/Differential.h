#pragma once

#include "ReferenceModel.h"

#include <optional>
#include <string>

// Runs the operation of `setup` through the search core and through the
// reference model. Nothing when they showed the same; otherwise where they
// parted, with the events around it.
std::optional<std::string> differenceBetweenCoreAndModel(const reference::Setup& setup);
