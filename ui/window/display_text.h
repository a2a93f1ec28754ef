#pragma once

#include <QString>

#include <string_view>

namespace ui {

// Text for a label from the program's UTF-8 texts, whose line breaks are
// CR LF pairs.
QString DisplayText(std::string_view utf8);

} // namespace ui
