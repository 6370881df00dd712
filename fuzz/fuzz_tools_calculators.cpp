/*
 * Feeds typed texts to the estimate, small business and net-gross calculators and checks their
 * figures. One byte supplies the switches and three texts fill the fields; the first text is
 * shared by all the calculators. Some results also go through the label and money formatters,
 * which only have to return.
 */
#include "core/formatting.h"
#include "fuzz_input.h"
#include "tools/tools_rules.h"

#include <cmath>

using namespace torvana;
using namespace torvana::fuzz;

namespace {

void checkFinite(double value, const char *what)
{
    check(std::isfinite(value), what);
}

} // namespace

// Whatever is typed into a calculator's fields, every figure it shows is a finite number.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput input(data, size);
    // Bit 0 switches the estimate and bit 1 the net-gross calculation, so a byte of 3 sets both
    // and 2 only the second.
    const int flags = input.takeByte();
    const QString first = input.takeText();
    const QString second = input.takeText();
    const QString rate = input.takeText();

    const SvEstimate sv = computeSvEstimate(first, flags & 1);
    for (const double value : {sv.profit, sv.allowance, sv.base, sv.pension, sv.health, sv.provision,
                               sv.contributions, sv.taxable, sv.incomeTax, sv.net, sv.burden})
        checkFinite(value, "an estimate figure is finite");
    check(sv.taxable >= 0, "the taxable income is never negative");
    (void)formatMoney(sv.net);
    (void)percentLabel(sv.burden);

    const SmallBusinessCheck small = computeSmallBusiness(first);
    checkFinite(small.revenue, "the revenue is finite");
    // The revenue can be far beyond the slider's scale, so the position has to be clamped at both
    // ends.
    check(small.sliderPosition >= 0 && small.sliderPosition <= kRevenueSliderMaximum,
          "the slider stays in range");
    // The room is optional, and its absence is a valid result.
    if (small.room)
        checkFinite(*small.room, "the room is finite");
    (void)revenueTextForSlider(small.sliderPosition);

    const VatCalculation vat = computeVat(first, second, rate, flags & 2);
    for (const double value : {vat.rate, vat.net, vat.tax, vat.gross})
        checkFinite(value, "a net-gross figure is finite");
    (void)percentLabel(vat.rate);
    (void)formatMoney(vat.gross);

    if (const std::optional<double> number = readCalculatorNumber(first))
        checkFinite(*number, "a read number is finite");
    return 0;
}
