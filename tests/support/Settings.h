#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zarvo::test {

// One member of a settings file: its key and its JSON text, or none for a key left out.
struct Setting {
    std::string key;
    std::optional<std::string> value;
};

// The settings the tests start from, those of data/config.json, in the order the program reads
// them.
inline const std::vector<Setting> defaultSettings = {
    {"fullscreen", "false"}, {"width", "640"}, {"height", "360"}, {"scaleWin", "2"},
    {"scaleFull", "0"},      {"gridW", "16"},  {"gridH", "16"},
};

// The default settings as the text of a settings file, with `changes`: a change gives its key
// another value, or leaves the key out when it has none; a key that is not among the defaults is
// added after them, in the order of the changes.
inline std::string settingsText(const std::vector<Setting>& changes = {}) {
    const auto changeOf = [&](const std::string& key) -> const Setting* {
        for (const Setting& change : changes)
            if (change.key == key)
                return &change;
        return nullptr;
    };
    const auto isDefault = [](const std::string& key) {
        for (const Setting& setting : defaultSettings)
            if (setting.key == key)
                return true;
        return false;
    };
    std::string text;
    const auto write = [&](const Setting& setting) {
        if (setting.value)
            text += (text.empty() ? "{" : ", ") + ("\"" + setting.key + "\": ") + *setting.value;
    };
    for (const Setting& setting : defaultSettings) {
        const Setting* change = changeOf(setting.key);
        write(change ? *change : setting);
    }
    for (const Setting& change : changes)
        if (!isDefault(change.key))
            write(change);
    return (text.empty() ? "{" : text) + "}";
}

} // namespace zarvo::test
