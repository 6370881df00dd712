#include "core/clock.h"
#include "core/formatting.h"
#include "fuzz_input.h"

#include <cmath>

using namespace torvana;
using namespace torvana::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool pinned = [] {
        // Results must not depend on the day the fuzzer runs.
        Clock::setNowForTesting(QDateTime(QDate(2025, 3, 14), QTime(9, 30)));
        return true;
    }();
    (void)pinned;
    FuzzInput input(data, size);
    const int days = input.takeInt(-40000, 40000);
    const QString text = input.takeText();

    (void)parseIsoDate(text);
    (void)formatDate(text);
    (void)formatDateTime(text);
    (void)daysUntil(text);
    (void)addDaysIso(text, days);
    (void)validateDateInput(text);

    if (const std::optional<QDate> typed = parseFlexibleDate(text)) {
        // What the field shows for a typed date reads back as the same date, and so does
        // the date the service is sent.
        check(parseFlexibleDate(formatDateInput(text)) == typed, "a shown date reads back");
        check(parseIsoCalendarDate(dateInputToIso(text)) == typed, "a sent date reads back");
        check(!validateDateInput(text).has_value(), "a readable date is valid");
    }

    if (const std::optional<double> number = parseDecimalInput(text)) {
        check(std::isfinite(*number), "a read number is finite");
        if (std::abs(*number) < 1e12) {
            const std::optional<double> again = parseDecimalInput(formatDecimalInput(*number, 6));
            check(again.has_value(), "a written number reads back");
            check(std::abs(*again - *number) <= 1e-6, "a written number keeps its value");
        }
        (void)formatDecimal(*number);
        (void)roundToCents(*number);
    }
    return 0;
}
