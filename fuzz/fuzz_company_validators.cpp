/*
 * Runs two fuzzed texts through the company form's validators, then checks that the trimming, IBAN
 * and website helpers agree with themselves and each other.
 */
#include "company/company_validators.h"
#include "fuzz_input.h"

using namespace torvana;
using namespace torvana::fuzz;

// Any text typed into the company form: every check answers, an IBAN that passes reads
// back the same after formatting, and normalising twice changes nothing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 20000)
        return 0;
    FuzzInput input(data, size);
    const QString text = input.takeText();
    const QString fallback = input.takeText();

    // These results are dropped on purpose: either verdict is fine for arbitrary text, and only a
    // crash would count.
    companyNameValidator(text);
    customLegalFormValidator(text);
    companyOptionalEmailValidator(text);
    companyWebsiteValidator(text);
    companyHexColorValidator(text);
    companyNumberFormatValidator(text);
    companyDueDaysValidator(text);
    companyBicValidator(text);
    companyInterestRateValidator(text);
    numberFormatExample(text, fallback);

    const QString trimmed = trimCompanyText(text);
    check(trimCompanyText(trimmed) == trimmed, "trimming twice changes nothing");
    const QString iban = normalizeCompanyIban(text);
    check(normalizeCompanyIban(iban) == iban, "normalising twice changes nothing");
    // A false result from the validator means no complaint. Blank text is left out, because the
    // checks inside need an actual IBAN.
    if (!companyIbanValidator(text) && !trimmed.isEmpty()) {
        check(isValidCompanyIban(iban), "an accepted IBAN is valid");
        check(normalizeCompanyIban(formatCompanyIban(text)) == iban, "the grouped IBAN reads back");
    }
    const QString website = normalizeCompanyWebsite(text);
    // Normalising may yield an empty text, so only a non-empty result is normalised again.
    check(website.isEmpty() || normalizeCompanyWebsite(website) == website, "a normalised address stays");
    return 0;
}
