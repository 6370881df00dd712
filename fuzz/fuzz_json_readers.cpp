/*
 * Turns the input into two fallback numbers and one JSON answer, then reads that answer as a
 * whole, piece by piece and as a page of results. The single-value readers only have to return,
 * while the page built from the answer is checked for sane counts.
 */
#include "core/json_readers.h"
#include "core/page_result.h"
#include "fuzz_input.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace torvana;
using namespace torvana::fuzz;

namespace {

void readAll(const QJsonValue &value)
{
    (void)asMap(value);
    (void)asString(value, QStringLiteral("-"));
    (void)asInt(value, -1);
    (void)asDouble(value, -1);
    for (const QJsonObject &item : pageContent(value))
        (void)item.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput input(data, size);
    // Negative fallbacks are possible, down to -2, yet the page built from them must still be 0 or
    // higher.
    const int fallbackPage = input.takeInt(-2, 200);
    const int fallbackSize = input.takeInt(1, 200);
    const QJsonValue answer = jsonOf(input.rest());

    readAll(answer);
    if (answer.isObject()) {
        const QJsonObject object = answer.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            readAll(it.value());
    } else if (answer.isArray()) {
        for (const QJsonValue &element : answer.toArray())
            readAll(element);
    }

    const PageResult page = PageResult::fromResponse(answer, fallbackPage, fallbackSize);
    check(page.page >= 0, "page is not negative");
    check(page.size > 0, "page size is positive");
    check(page.totalPages >= 0, "page count is not negative");
    // An answer may claim a smaller total than the items it carries, so the total has to be raised
    // to the item count.
    check(page.totalItems >= page.items.size(), "the total counts at least the items of the page");
    check(page.items.size() == pageContent(answer).size(), "the page holds the answer's items");
    return 0;
}
