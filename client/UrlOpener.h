// Opening web addresses in the user's browser. Only absolute http and https
// addresses are ever opened, handed to the desktop as one address, never to
// a shell; anything else is refused and logged. The user's signature may be
// appended only for the platform's own hosts.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// True for "http://host..." or "https://host..." (scheme without regard to
// case) with a host and no blanks or control characters.
bool IsWebUrl(std::string_view url);

// The host of a web address, lower-cased; empty when it is not one.
std::string UrlHost(std::string_view url);

// Opens a GBK address; false (and a log line) when it is refused.
bool OpenWebUrl(std::string_view url);

// Tests replace the desktop's browser launch; empty restores it.
void SetUrlLauncher(std::function<void(const std::string& url)> launcher);
