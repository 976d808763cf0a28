#pragma once

#include "ControlUnitType.h"
#include "FailingFileSystem.h"
#include "Fixtures.h"
#include "OpenAndScan.h"
#include "RecordingWindow.h"
#include "TypeSelection.h"

// One program's worth of search: a state, a recording window and a folder
// of fixture files, with the user's two actions, choosing a type and
// scanning a file, in either panel.
struct ScanFixture {
    kvarnol::SearchState state;
    RecordingWindow window;
    FailingFileSystem files;
    TempFolder folder;

    ScanFixture() { window.state = &state; }

    void choose(kvarnol::Panel panel, int index) {
        window.typeIndexes[panel] = index;
        if (panel == kvarnol::Panel::Upper)
            kvarnol::chooseUpperType(state, window, index);
        else
            kvarnol::chooseLowerType(state, window, index);
    }

    // As the window runs it once the user has picked `path`: the scan, then,
    // after the window's pause, the status line's text of rest.
    void scanPath(kvarnol::Panel panel, const std::string& path) {
        kvarnol::OpenAndScan(state, window, files).run(panel, path);
        kvarnol::showReady(window);
    }

    void scan(kvarnol::Panel panel, std::string_view bytes) {
        scanPath(panel, folder.write("ecu.bin", bytes));
    }
};

inline constexpr int Edc = 0;
inline constexpr int Me7 = 1;
inline constexpr int Siemens = 2;
inline constexpr int Marelli = 3;
