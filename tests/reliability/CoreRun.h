#pragma once

#include "ReferenceModel.h"

// Runs one operation of the real search core, with the file served from
// memory, and tells what it showed in the model's words.
reference::Events runCore(const reference::Setup& setup);
