/*
 * Each method copies the options, changes one field and returns the copy, so calls can be chained
 * and the original stays as it was.
 */
#include "core/request_options.h"

namespace torvana {

RequestOptions RequestOptions::withBody(QJsonValue value) const
{
    RequestOptions options = *this;
    options.body = std::move(value);
    return options;
}

RequestOptions RequestOptions::withHeaders(TextPairs value) const
{
    RequestOptions options = *this;
    options.headers = std::move(value);
    return options;
}

RequestOptions RequestOptions::withQuery(QueryMap value) const
{
    RequestOptions options = *this;
    // Replaces the whole query: a second call does not merge with the entries of the first.
    options.query = std::move(value);
    return options;
}

RequestOptions RequestOptions::unauthenticated() const
{
    RequestOptions options = *this;
    options.authenticated = false;
    return options;
}

RequestOptions RequestOptions::withoutDataChange() const
{
    RequestOptions options = *this;
    options.changesData = false;
    return options;
}

} // namespace torvana
