/*
 * Drives the offer wizard from catalogue to confirmed lines with one input cut into two JSON
 * values and three texts. Each trade read from the catalogue gets default answers and a draft
 * request; the typed-entry rules then run on the same texts. Last, the draft reply is read and its
 * lines are priced and its notes merged, which happens only if the reply has a readable format.
 */
#include "fuzz_input.h"
#include "offers/offer_wizard.h"

#include <QSet>

#include <cmath>

using namespace torvana;
using namespace torvana::fuzz;

// Whatever the wizard's catalogue and draft answers hold: reading them either succeeds or
// throws the wizard's own format error, the answers start with one entry per field, the
// request body keeps its eight keys, and confirmed prices come out rounded to cents.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 200000)
        return 0;
    FuzzInput input(data, size);
    const QJsonValue catalogue = jsonOf(input.takeBytes());
    const QJsonValue draftReply = jsonOf(input.takeBytes());
    const QString answer = input.takeText();
    const QString price = input.takeText();
    const QString notes = input.takeText();

    QList<OfferWizardTrade> trades;
    // Only the wizard's own format error is caught, so any other exception ends the run as a
    // failure. After a caught error the trade list is still empty: the loop below does nothing and
    // the later steps still run.
    try {
        trades = parseOfferWizardCatalog(catalogue);
    } catch (const OfferWizardFormatError &error) {
        check(!error.key().isEmpty(), "a format error names its key");
    }
    for (const OfferWizardTrade &trade : trades) {
        const OfferWizardAnswers answers = offerWizardDefaultAnswers(trade);
        // Works sharing an id share their answers; the catalogue names each work once.
        QSet<QString> workIds;
        for (const OfferWizardWork &work : trade.works)
            workIds.insert(work.id);
        const bool distinctWorks = workIds.size() == trade.works.size();
        OfferWizardDraftInput request{trade};
        for (const OfferWizardWork &work : trade.works) {
            request.selectedWorkIds.append(work.id);
            request.laborHours.insert(work.id, answer);
            for (const OfferWizardField &field : work.fields) {
                // With repeated work ids, one set of answers stands for several works and need not
                // hold the fields of each, so the check applies only to distinct ids.
                if (distinctWorks)
                    check(answers.value(work.id).contains(field.id), "every field starts with an answer");
                offerWizardFieldError(field, answer);
            }
        }
        request.answers = answers;
        request.hourlyRate = price;
        request.depositPercent = answer;
        // Hours, rate and deposit hold raw input text at this point, so the key count must not
        // depend on whether those entries are usable.
        check(offerWizardDraftRequest(request).size() == 8, "the draft request keeps its eight keys");
    }

    offerWizardNumberError(answer, true, kOfferWizardMaxAmount);
    offerWizardLaborHoursError(answer);
    offerWizardPlainNumber(answer);
    offerWizardOptionalNumber(answer);
    const OfferWizardPriceValue value = offerWizardPriceValue(price);
    // An infinite or NaN number is accepted only if the value also reports itself as invalid.
    check(!value.number || std::isfinite(*value.number) || value.invalid(), "a price reads as a number");

    OfferWizardDraft draft;
    try {
        draft = OfferWizardDraft::fromJson(draftReply);
    } catch (const OfferWizardFormatError &) {
        return 0;
    }
    QStringList prices;
    for (qsizetype i = 0; i < draft.lines.size(); ++i)
        prices.append(i % 2 ? price : answer);
    const QList<OfferWizardDraftLine> lines = offerWizardResultLines(draft.lines, prices);
    check(lines.size() == draft.lines.size(), "every draft line is kept");
    for (const OfferWizardDraftLine &line : lines) {
        // A price of 12.34 gives about 1234 and passes; 12.345 gives about 1234.5, half a cent
        // from a whole number, and fails. The tolerance absorbs binary rounding, whose steps grow
        // with the size of the number, hence the upper bound.
        if (line.unitPrice && std::isfinite(*line.unitPrice) && std::abs(*line.unitPrice) < 1e9)
            check(std::abs(*line.unitPrice * 100 - std::round(*line.unitPrice * 100)) < 1e-6,
                  "a confirmed price is whole cents");
    }
    const QString merged = offerWizardMergedNotes(notes, draft.notes);
    check(merged == merged.trimmed() || merged.isEmpty(), "merged notes are trimmed");
    offerWizardNotesTooLong(int(notes.size()), draft.notes);
    return 0;
}
