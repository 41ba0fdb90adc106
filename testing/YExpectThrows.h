#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <source_location>
#include <string_view>

#include "core/YException.h"

// Checks that body throws a YException with this message (compared as UTF-8)
// and, when code is given, this code. Throws leave the context empty, so it
// checks that too. A failure names the caller's line.
void ExpectThrows(const std::function<void()>& body, std::string_view message,
                  std::optional<int32_t> code = std::nullopt,
                  std::source_location where = std::source_location::current());

// The same for callers that check only the code, not the message.
void ExpectThrows(const std::function<void()>& body, int32_t code,
                  std::source_location where = std::source_location::current());

// The YException that body throws, for tests that look at more of it; when
// body throws none, a failure naming the caller's line and an exception of
// code -1.
YException CaughtYException(const std::function<void()>& body,
                            std::source_location where = std::source_location::current());
