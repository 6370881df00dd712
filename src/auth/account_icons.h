#pragma once

class QPainter;

namespace torvana {

// The glyphs of the profile and security page that the kit lacks.
enum class AccountIcon {
    key,          // a set password, the authenticator's key
    password,     // a password still to be set
    verifiedUser, // a second factor in place
    qrCode,       // setting up an authenticator
    swap,         // handing a company to another owner
    login,        // a sign-in
    save,
    contacts,
    deleteForever,
    lock, // a field that cannot be changed
};

void drawIcon(QPainter &painter, AccountIcon icon);

} // namespace torvana
