#pragma once

#include "core/message_error.h"

namespace torvana {

// An operation that the current state does not allow, such as choosing a company
// that is no longer in the list.
class StateError : public MessageError
{
public:
    using MessageError::MessageError;
};

} // namespace torvana
