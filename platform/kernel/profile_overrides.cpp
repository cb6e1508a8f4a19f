// KERNEL: this run's settings over the profile file (see profile_overrides.h).
#include "platform/kernel/profile_overrides.h"

namespace {

// Keeps the overrides in one list, built on first use, which the functions below fill, empty and
// hand out.
std::vector<ProfileOverride>& table()
{
    static std::vector<ProfileOverride> t;
    return t;
}

}  // namespace

void profile_override(const std::string& file, const std::string& section, const std::string& key,
                      const std::string& value)
{
    for (ProfileOverride& o : table())
        if (o.file == file && o.section == section && o.key == key) {
            o.value = value;
            return;
        }
    table().push_back({file, section, key, value});
}

void profile_overrides_clear() { table().clear(); }

// This is the live list, not a copy: adding or clearing overrides can invalidate iterators and
// element references taken from it.
const std::vector<ProfileOverride>& profile_overrides() { return table(); }
