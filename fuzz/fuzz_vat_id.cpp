/*
 * Parses one text as a VAT number and as an address, and reads the remaining bytes as the
 * service's answer. The company data from that answer is then turned into a patch for a customer
 * record.
 */
#include "customers/vat_id.h"
#include "fuzz_input.h"

using namespace torvana;
using namespace torvana::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput input(data, size);
    const bool overwrite = input.takeByte() & 1;
    const QString text = input.takeText();
    const QJsonValue answer = jsonOf(input.rest());

    const std::optional<VatId> id = parseVatId(text);
    if (id) {
        check(!id->countryCode.isEmpty(), "a number has its country");
        (void)viesCountryName(id->countryCode);
        (void)isViesCountry(id->countryCode);
    }
    (void)isCheckableVatId(id);
    (void)parseViesAddress(text);
    for (const char *country : {"AT", "DE"}) {
        const QString number = vatNumberForCountry(QLatin1String(country), text);
        check(!number.contains(QLatin1Char('-')), "a sent number has no hyphen");
        // An empty number passes both checks.
        for (const QChar c : number)
            check(!c.isSpace(), "a sent number has no blank");
    }

    // An unparsable number is replaced by a fixed one, so the answer reader runs for every input.
    const VatId asked = id.value_or(VatId{QStringLiteral("AT"), QStringLiteral("U12345678")});
    const ViesCompanyData company = viesCompanyDataFromResponse(answer.toObject(), asked);
    if (company.address)
        (void)parseViesAddress(*company.address);
    QJsonObject current;
    // The name already holds the input text, so the patch meets an existing value with overwriting
    // on or off.
    current.insert(QStringLiteral("companyName"), text);
    (void)viesCompanyPatch(current, company, overwrite);
    return 0;
}
