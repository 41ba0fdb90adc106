#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <source_location>
#include <string_view>

// Checks that body throws a YException with this message (compared as UTF-8)
// and, when code is given, this code. Throws leave the context empty, so it
// checks that too. A failure names the caller's line.
void ExpectThrows(const std::function<void()>& body, std::string_view message,
                  std::optional<int32_t> code = std::nullopt,
                  std::source_location where = std::source_location::current());

// The same for callers that check only the code, not the message.
void ExpectThrows(const std::function<void()>& body, int32_t code,
                  std::source_location where = std::source_location::current());
