/*
 * Each change to the process environment first logs the variable's earlier value, and the
 * destructor plays that log back.
 */
#include "testing/YScopedEnvironment.h"

#include <cstdlib>

namespace {

void ApplyVariable(const char* name, const std::optional<std::string>& value) {
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
}

} // namespace

YScopedEnvironment::YScopedEnvironment(const char* name, std::optional<std::string> value) {
    Set(name, std::move(value));
}

YScopedEnvironment::~YScopedEnvironment() {
    // Newest first, so a variable set twice ends at its value from before the first Set.
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) ApplyVariable(it->first.c_str(), it->second);
}

void YScopedEnvironment::Set(const char* name, std::optional<std::string> value) {
    const char* old = std::getenv(name);
    // Copied before the change, because setenv may invalidate the pointer getenv gave.
    saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    ApplyVariable(name, value);
}
