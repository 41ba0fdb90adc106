#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Sets (or with no value removes) environment variables for one test,
// restoring each one's earlier value when destroyed.
// Threads: the test's own thread, while no other thread reads the environment.
class YScopedEnvironment {
public:
    YScopedEnvironment() = default;
    // The same as Set(name, value) on an empty scope.
    YScopedEnvironment(const char* name, std::optional<std::string> value);
    ~YScopedEnvironment();
    YScopedEnvironment(const YScopedEnvironment&) = delete;
    YScopedEnvironment& operator=(const YScopedEnvironment&) = delete;

    void Set(const char* name, std::optional<std::string> value);

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};
