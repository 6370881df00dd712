/*
 * Builds an ApiError from fuzzed JSON, status and retry delay, checks that the status survives,
 * and calls the readers for crashes alone.
 */
#include "core/api_error.h"
#include "fuzz_input.h"

using namespace torvana;
using namespace torvana::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput input(data, size);
    const int status = input.takeInt(0, 699);
    const int retry = input.takeInt(-1, 7200);
    const QJsonValue payload = jsonOf(input.rest());

    // A drawn -1 stands for no retry delay, while 0 is passed on as a real value.
    const ApiError error =
        ApiError::fromPayload(payload, status, retry < 0 ? std::nullopt : std::optional<int>(retry));
    check(error.statusCode == status, "the status is kept");
    (void)error.what();
    (void)error.isConfirmedAuthenticationFailure();
    (void)error.isTwoFactorRequired();
    // An absent payload reads like no payload.
    const ApiError bare = ApiError::fromPayload(QJsonValue(QJsonValue::Undefined), status);
    (void)bare.toString();
    return 0;
}
