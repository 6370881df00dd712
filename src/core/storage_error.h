#pragma once

#include "core/message_error.h"

namespace torvana {

// A failure of the device's preference store or secure storage.
class StorageError : public MessageError
{
public:
    using MessageError::MessageError;
};

} // namespace torvana
