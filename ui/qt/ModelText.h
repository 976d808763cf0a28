#pragma once

#include <QString>

#include <string_view>

// A text of the model (UTF-8) as the widgets take it.
inline QString fromModel(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
