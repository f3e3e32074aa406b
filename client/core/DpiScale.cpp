/*
 * Converts layout sizes to screen pixels with one kept factor per axis. Installing a source clears
 * both factors, and each scaling function fills its own on first use. CurrentScreenDpi bypasses
 * them and asks the source every time. The shared state has no lock.
 */
#include "client/core/DpiScale.h"

#include <optional>
#include <utility>

namespace {

// A local static is built on first use, so a source can be installed even during static
// initialisation.
std::function<ScreenDpi()>& Source() {
    static std::function<ScreenDpi()> source;
    return source;
}

// The two kept factors, empty until the first use.
std::optional<double>& FactorX() {
    static std::optional<double> factor;
    return factor;
}
std::optional<double>& FactorY() {
    static std::optional<double> factor;
    return factor;
}

// A source that answers nonsense (0 or negative) counts as 96 dpi.
double Factor(int dpi) { return dpi > 0 ? dpi / 96.0 : 1.0; }

int Scale(int value, double factor) {
    // The limits are tested before the cast, as converting an out-of-range double to int is
    // undefined. At 120 dpi the factor is 1.25: 10 gives 12 and -10 gives -12.
    double scaled = value * factor;
    if (scaled >= 2147483647.0) return 2147483647;
    if (scaled <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(scaled);
}

}  // namespace

void SetScreenDpiSource(std::function<ScreenDpi()> source) {
    Source() = std::move(source);
    FactorX().reset();
    FactorY().reset();
}

ScreenDpi CurrentScreenDpi() {
    const auto& source = Source();
    return source ? source() : ScreenDpi{};
}

int ScaleDpiX(int value) {
    if (!FactorX()) FactorX() = Factor(CurrentScreenDpi().x);
    return Scale(value, *FactorX());
}

int ScaleDpiY(int value) {
    if (!FactorY()) FactorY() = Factor(CurrentScreenDpi().y);
    return Scale(value, *FactorY());
}
