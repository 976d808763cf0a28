#pragma once

#include "FailingFileSystem.h"
#include "Fixtures.h"
#include "ModelRecorder.h"
#include "engine/ControlUnitType.h"

#include <string>
#include <string_view>

// The files a ModelFixture's model reads: the real file system with
// failures put in on request, and a folder of fixture files.
struct FixtureFiles {
    FailingFileSystem files;
    TempFolder folder;
};

// The window's model on the real file system, as the window drives it (see
// ModelRecorder). "hotovo" stays no time, and every progress is told,
// unless the test asks otherwise.
class ModelFixture : public FixtureFiles, public ModelRecorder {
public:
    explicit ModelFixture(kvarnol::WindowModel::Settings settings = everyStep)
        : ModelRecorder(files, settings) {}

    using ModelRecorder::scanPath;
    // Scans a file "ecu.bin" of these bytes.
    void scan(kvarnol::Panel panel, std::string_view bytes) {
        scanPath(panel, folder.write("ecu.bin", bytes));
    }
};
