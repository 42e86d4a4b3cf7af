#pragma once

#include <string>
#include <string_view>

#include "platform/printable_text.h"

// A name or value from the user or a file as a message may print it.
inline std::string shown(std::string_view text)
{
    return printableText(text).text;
}
