/*
 * Turns the result of a settings read into warning lines: one when no entry was read, then one for
 * each odd value, in slot order. A refused read gives none.
 */
#include "config/settings_warnings.h"

#include <string>
#include <string_view>
#include <vector>

#include "config/settings.h"
#include "platform/printable_text.h"

std::vector<std::string> settingsWarnings(const SettingsReadResult& read, std::string_view name)
{
    std::vector<std::string> lines;
    if (!read.allKnown)
        return lines; // the file is refused, and that says it all
    // Copied into a string because the printableText result is a temporary that ends with this
    // statement.
    std::string shownName = printableText(name).text;
    if (read.entries == 0)
        lines.push_back((name.empty() ? std::string("the bytes given hold") : shownName + " holds") +
                        " no settings; the defaults run");
    std::string prefix = name.empty() ? std::string() : shownName + ": ";
    for (int slot = 0; slot < settingCount; ++slot) {
        const OddValue& odd = read.oddValues[slot];
        if (!odd.found)
            continue;
        std::string text = std::string(printableText(odd.text).text) + (odd.cut ? "..." : "");
        // With no name, "12 bugs" for range gives: range: "12 bugs" is not a number, read as 12.
        lines.push_back(prefix + settingKeys[slot] + ": \"" + text + "\" is not a number, read as " +
                        std::to_string(odd.value));
    }
    return lines;
}
