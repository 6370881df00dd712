/*
 * Shows and runs the signed-in user's account page: names, password, authenticator, passkeys,
 * recent sign-ins and account deletion. Three loads running side by side fill member fields, and
 * the builder methods make the widgets from those fields; typed text goes back into the same
 * fields, so a rebuilt control can be filled again. Larger state changes go through rebuild(), a
 * finished load replaces single parts through refreshPart(), and typing a name only updates labels
 * and save buttons through refreshProfileChrome(). The actions are coroutines that call the
 * service and redraw from the outcome. Since the page may close during a wait, they hold a
 * QPointer to it and test that before touching members again.
 */
#include "auth/profile_security_page.h"

#include "auth/account_api.h"
#include "auth/account_bottom_bar.h"
#include "auth/account_button_style.h"
#include "auth/account_choice_box.h"
#include "auth/account_deletion_rules.h"
#include "auth/account_field_label.h"
#include "auth/account_helper_text.h"
#include "auth/account_icons.h"
#include "auth/account_note_box.h"
#include "auth/account_outline_box.h"
#include "auth/account_outlined_list.h"
#include "auth/account_section_card.h"
#include "auth/account_status_row.h"
#include "auth/account_title_chips_field.h"
#include "auth/auth_accessibility.h"
#include "auth/authenticator_disable_sheet.h"
#include "auth/authenticator_link.h"
#include "auth/delete_account_dialog.h"
#include "auth/ownership_transfer_dialog.h"
#include "core/app_controller.h"
#include "core/core_data_api.h"
#include "core/failure_text.h"
#include "core/formatting.h"
#include "core/json_readers.h"
#include "kit/app_bar_title.h"
#include "kit/app_bottom_sheet.h"
#include "kit/app_menu_group.h"
#include "kit/app_menu_row.h"
#include "kit/app_segmented.h"
#include "kit/app_text_field.h"
#include "kit/area_glyphs.h"
#include "kit/busy_indicator.h"
#include "kit/button_busy_state.h"
#include "kit/button_style.h"
#include "kit/card.h"
#include "kit/confirm_dialog.h"
#include "kit/feedback.h"
#include "kit/flow_layout.h"
#include "kit/icon_tile.h"
#include "kit/icon_view.h"
#include "kit/icons.h"
#include "kit/info_box.h"
#include "kit/navigation.h"
#include "kit/page_scroll_area.h"
#include "kit/page_top_bar.h"
#include "kit/section_card.h"
#include "kit/status_badge.h"
#include "kit/status_pill.h"
#include "kit/status_tones.h"
#include "kit/suggestion_fields.h"
#include "kit/text_label.h"
#include "kit/theme_tokens.h"
#include "kit/viewport.h"
#include "kit/viewport_tracker.h"
#include "platform/navigator.h"
#include "platform/page_refresh.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace torvana {

namespace {

// Shared by both layouts, as the text of the desktop's info box and as the description of the
// handset's password card.
const QString kPasswordWithHint =
    QStringLiteral("Verwende mindestens acht Zeichen und ein anderes Passwort als bisher.");
// Shown by disableAuthenticator() before any dialog or call when neither a password nor a code was
// typed.
const QString kMissingDisableInput =
    QStringLiteral("Bitte Passwort oder Authenticator-Code zur Deaktivierung eingeben.");
const QString kDeletionIntro =
    QStringLiteral("Vor der endgültigen Löschung siehst du, welche Unternehmen gelöscht "
                   "werden und wo nur dein Zugriff entfernt wird.");
// The navy fills the handset avatar only; the desktop avatar takes the theme's primary colour
// instead.
const QColor kNavy{0x08, 0x13, 0x31};
const QColor kSummaryFill{0xF8, 0xFA, 0xFF};
const QColor kDeletionBorder{0xF3, 0xC2, 0xC2};
// Marks the provider badge in the desktop's sign-in list and, on the handset, the icons of
// companies that only lose the user's access or carry an unknown action.
const QColor kGreyBlue{0x65, 0x71, 0x8C};

// Strict test: a missing key, null, the number 1 or the text "true" all count as not set. Flags
// read this way therefore stay off until the service sends a real true.
bool isTrue(const QJsonObject &map, const char *key)
{
    return map.value(QLatin1String(key)) == QJsonValue(true);
}

// The lenient counterpart of isTrue(): only a real false switches the flag off. Before the
// security summary has loaded, or when the service leaves the key out, the feature counts as
// available.
bool isNotFalse(const QJsonObject &map, const char *key)
{
    return map.value(QLatin1String(key)) != QJsonValue(false);
}

// The round badge with the initials of the shown name.
class InitialsBadge : public QWidget
{
public:
    // The badge starts without a name. refreshProfileChrome() supplies it after each build,
    // through the list of avatars that profileSummary() fills.
    InitialsBadge(int size, QColor fill, QWidget *parent) : QWidget(parent), m_size(size), m_fill(fill)
    {
        setFixedSize(size, size);
    }

    // The initials are worked out here once and kept, so painting only draws them. They also serve
    // as the accessible name, because a painted text is invisible to a screen reader.
    void setName(const QString &name)
    {
        m_initials = initials(name);
        setAccessibleName(m_initials);
        update();
    }

    QString initialsText() const { return m_initials; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // No pen for the disc, or it would get an outline; the white pen set further down is for
        // the letters alone.
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill);
        painter.drawEllipse(rect());
        QFont font = painter.font();
        // The letters scale with the badge at 36 percent of its diameter: 56 gives 20.16, rounded
        // to 20 pixels, and 64 gives 23.04, rounded to 23.
        font.setPixelSize(qRound(m_size * 0.36));
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(colors::white);
        painter.drawText(rect(), Qt::AlignCenter, m_initials);
    }

private:
    int m_size;
    QColor m_fill;
    QString m_initials;
};

// Labels may be made without a parent; the layout they are added to later hands them to its own
// widget, which then owns them.
TextLabel *label(const QString &text, double size, int weight, const QColor &color, QWidget *parent = nullptr)
{
    auto *shown = new TextLabel(text, parent);
    shown->setTextFont(size, weight);
    shown->setTextColor(color);
    return shown;
}

// Stacks the children in the given order without margins and takes ownership of them through the
// layout. Null entries are skipped, so a caller may pass an optional widget unchecked.
QWidget *securityColumn(QList<QWidget *> children, int spacing, QWidget *parent = nullptr)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget *child : children) {
        if (child)
            layout->addWidget(child);
    }
    return box;
}

// A button at the start of its row, as wide as its label.
QWidget *leading(QWidget *button)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(button);
    // The stretch takes up the spare width; without it a button that is allowed to grow could fill
    // the whole row.
    layout->addStretch(1);
    return row;
}

// The mirror image of leading(): the stretch comes first and pushes the button to the end of the
// row.
QWidget *trailing(QWidget *button)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    layout->addWidget(button);
    return row;
}

// The button is created without an icon and gets it afterwards, so that the colour can be chosen
// here: white on a filled button, iconColor on the others. The key becomes the object name, by
// which refreshPart() finds a focused control again after replacing it.
QPushButton *button(const QString &text, ButtonVariant variant, std::optional<Icon> icon, const QString &key,
                    const QColor &iconColor = colors::primary)
{
    QPushButton *created = createButton(text, variant, std::nullopt);
    if (icon)
        created->setIcon(kitIcon(*icon, variant == ButtonVariant::filled ? colors::white : iconColor));
    created->setObjectName(key);
    return created;
}

QString failureText(const std::exception_ptr &failure)
{
    // Turns a caught exception into text for the user, with the general fallback. It takes an
    // exception_ptr, so it also works after the catch block that captured the failure has been
    // left.
    return userFacingFailureText(failure, defaultSnackFallback);
}

} // namespace

ProfileSecurityPage::ProfileSecurityPage(AppController &controller, ProfileSecuritySection section,
                                         QWidget *parent)
    : QWidget(parent), m_controller(controller), m_section(section)
{
    // The order matters. The stored user is copied first so that the first build already shows
    // names, the outer layout and the viewport tracker must exist because rebuild() uses both, and
    // the loads start last so that their answers find part holders to refresh.
    setObjectName(QStringLiteral("profile-security-page"));
    setAccessibleName(QStringLiteral("Profil und Sicherheit"));
    applyUserProfile(currentUser());
    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_outer->setSpacing(0);
    m_viewport = new ViewportTracker(this, [this] { rebuild(); });
    // F5 and the top bar's "Aktualisieren"; typed names stay (the profile's load keeps them).
    new PageRefresh(this, [this] {
        // A refresh during a running load is dropped. Otherwise two rounds would overlap and the
        // first to finish would reset the counter while the second still runs.
        if (m_loadsRunning == 0)
            load();
    });
    rebuild();
    load();
}

ProfileSecurityPage::~ProfileSecurityPage() = default;

QJsonObject ProfileSecurityPage::currentUser() const
{
    // Without a signed-in user this yields an empty object, so readers get empty texts and missing
    // ids instead of having to test for a user themselves.
    return m_controller.user().value_or(QJsonObject());
}

void ProfileSecurityPage::applyUserProfile(const QJsonObject &user)
{
    // Overwrites every name field, including what is being typed. loadProfile() therefore puts
    // typed values back afterwards, while saveProfile() wants the overwrite, as the saved record
    // is then the truth.
    m_displayName = asString(user.value(QStringLiteral("displayName")));
    m_names.titleBefore = asString(user.value(QStringLiteral("titleBefore")));
    m_names.firstName = asString(user.value(QStringLiteral("firstName")));
    m_names.lastName = asString(user.value(QStringLiteral("lastName")));
    m_names.titleAfter = asString(user.value(QStringLiteral("titleAfter")));
    m_email = asString(user.value(QStringLiteral("email")));
    const QString salutation = asString(user.value(QStringLiteral("salutation")));
    // A salutation of blanks only becomes the empty string, the value behind the "no salutation"
    // choice in both layouts. So "  " turns into "", while "HERR" stays as it is.
    m_salutation = salutation.trimmed().isEmpty() ? QString() : salutation;
}

// --- Loads ---

QCoro::Task<void> ProfileSecurityPage::load()
{
    QPointer<ProfileSecurityPage> self(this);
    // Used as a busy flag more than a count: it is set to 3 here and goes back to 0 only after all
    // three loads have ended, not step by step.
    m_loadsRunning = 3;
    // The three run side by side; they write separate fields.
    QCoro::Task<void> profile = loadProfile();
    // A QCoro task starts when its function is called, not when it is awaited. All three are
    // therefore under way before the first co_await below, which merely collects them one after
    // the other.
    QCoro::Task<void> security = loadSecurity();
    QCoro::Task<bool> impact = loadDeletionImpact(false);
    co_await std::move(profile);
    co_await std::move(security);
    co_await std::move(impact);
    // The tasks may end after the page has closed, so the members and the signal are used only
    // once the pointer has been tested.
    if (!self)
        co_return;
    m_loadsRunning = 0;
    emit loadFinished();
}

QCoro::Task<void> ProfileSecurityPage::loadProfile()
{
    QPointer<ProfileSecurityPage> self(this);
    // The fields are open while the profile loads; what differs from these when the answer
    // comes was typed meanwhile and stays.
    const ProfileNames namesBefore = m_names;
    const QString salutationBefore = m_salutation;
    try {
        const QJsonValue answer = co_await fetchCurrentUser(m_controller);
        if (!self)
            co_return;
        const QJsonObject user = asMap(answer);
        // Storing the user also updates what profileDirty() compares with, so the comparison runs
        // against the fresh record from here on.
        co_await m_controller.setUser(user);
        if (!self)
            co_return;
        // Read after both waits, not after the first one, so that typing during setUser() is kept
        // too.
        const ProfileNames typed = m_names;
        const QString typedSalutation = m_salutation;
        applyUserProfile(user);
        // Restores a field only if it changed during the load. With "Anna" before and "Anna M."
        // now, "Anna M." stays whatever the service sent; with "Anna" both times, the service's
        // value is shown.
        const auto keepTyped = [](QString &shown, const QString &before, const QString &now) {
            if (now != before)
                shown = now;
        };
        keepTyped(m_names.titleBefore, namesBefore.titleBefore, typed.titleBefore);
        keepTyped(m_names.firstName, namesBefore.firstName, typed.firstName);
        keepTyped(m_names.lastName, namesBefore.lastName, typed.lastName);
        keepTyped(m_names.titleAfter, namesBefore.titleAfter, typed.titleAfter);
        keepTyped(m_salutation, salutationBefore, typedSalutation);
        m_loadingProfile = false;
        // The new part comes up with empty name labels and a neutral save button.
        // refreshProfileChrome() has to follow, since it fills both from the current fields.
        refreshPart(Part::profile);
        refreshProfileChrome();
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (!self)
            co_return;
        // A failed load also ends the loading state. The names from the session stay in the
        // fields, and saving, which saveProfile() refuses while the profile loads, becomes
        // possible.
        m_loadingProfile = false;
        refreshPart(Part::profile);
        refreshProfileChrome();
        snack(this, QStringLiteral("Profil konnte nicht geladen werden: ") + failureText(failure));
    }
}

QCoro::Task<void> ProfileSecurityPage::loadSecurity()
{
    QPointer<ProfileSecurityPage> self(this);
    // The controller outlives the page; the page itself may close while a call runs.
    AppController &controller = m_controller;
    try {
        const QJsonObject summary = co_await fetchSecuritySummary(controller);
        QList<QJsonObject> history = pageContent(summary.value(QStringLiteral("loginHistory")));
        // The summary may already carry the sign-ins; the separate call is made only when it
        // brings none.
        if (history.isEmpty()) {
            try {
                const QJsonValue answer = co_await fetchLoginHistory(controller);
                history = pageContent(answer);
            } catch (...) {
                // A failure here costs only the history. The summary fetched before it is still
                // used, which is why this call has a try block of its own.
                history.clear();
            }
        }
        if (!self)
            co_return;
        // Both answers must be taken before m_security is replaced, as the two methods read that
        // member. They decide below whether the password part has to be rebuilt.
        const bool hadPassword = passwordSet();
        const bool couldChange = passwordChangeAvailable();
        m_security = summary;
        m_loginHistory = history;
        // The password fields stay unless what they ask for has changed.
        if (passwordSet() != hadPassword || passwordChangeAvailable() != couldChange)
            refreshPart(Part::password);
        // These three read the new data: the authenticator flags, whether passkeys are offered,
        // and the sign-ins. The deletion part has its own load and is left alone.
        refreshPart(Part::twoFactor);
        refreshPart(Part::passkeys);
        refreshPart(Part::history);
    } catch (...) {
        // The summary stays absent; the passkeys are still asked for.
    }
    if (!self)
        co_return;
    try {
        const QJsonValue answer = co_await fetchPasskeys(controller);
        if (!self)
            co_return;
        // An absent answer counts as "no passkeys": toArray() then gives an empty array and the
        // list is cleared. An answer of another shape, such as an object, leaves the present list
        // untouched.
        if (answer.isArray() || isAbsent(answer)) {
            QList<QJsonObject> passkeys;
            for (const QJsonValue &entry : answer.toArray()) {
                // Entries that are not objects are dropped, so the row builder can rely on having
                // an object for each passkey.
                if (entry.isObject())
                    passkeys.append(entry.toObject());
            }
            m_passkeys = passkeys;
            refreshPart(Part::passkeys);
        }
    } catch (...) {
        // The list stays as it was.
    }
}

QCoro::Task<bool> ProfileSecurityPage::loadDeletionImpact(bool showError)
{
    // Returns true only if this very call stored its answer; a failed or overtaken call gives
    // false. confirmDeleteAccount() depends on this, because m_deletionImpact may still hold older
    // figures after a failure.
    QPointer<ProfileSecurityPage> self(this);
    // The newest load wins: an older answer, arriving late, neither shows nor counts.
    const int serial = ++m_deletionImpactSerial;
    // While this is set, the delete button is unavailable. An overtaken load leaves the flag
    // alone, since it then belongs to the newer one: if load 1 answers after load 2 has started, 1
    // no longer equals the serial 2, and load 2 clears the flag.
    m_loadingDeletionImpact = true;
    // Only a load the user asked for, or one that follows an action, redraws at its start. The
    // load that comes with the page waits for its answer before it touches the part.
    if (showError)
        refreshPart(Part::deletion);
    try {
        const QJsonObject impact = co_await fetchDeletionImpact(m_controller);
        if (!self || serial != self->m_deletionImpactSerial)
            co_return false;
        m_deletionImpact = impact;
        m_loadingDeletionImpact = false;
        refreshPart(Part::deletion);
        co_return true;
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (!self || serial != self->m_deletionImpactSerial)
            co_return false;
        // The figures of an earlier load are kept. deletionSection() goes on showing them and
        // offers the retry only if there have never been any.
        m_loadingDeletionImpact = false;
        refreshPart(Part::deletion);
        if (showError)
            snack(this, QStringLiteral("Auswirkungen konnten nicht geladen werden: ") + failureText(failure));
    }
    co_return false;
}

// --- Profile and password ---

bool ProfileSecurityPage::profileDirty() const
{
    // Compares with the session's user rather than a copy kept by the page, so a stored save or
    // load makes the page clean without further bookkeeping.
    return profileDiffers(m_salutation, m_names, currentUser());
}

QString ProfileSecurityPage::previewName() const
{
    return profilePreviewName(m_names, m_displayName, m_email);
}

QString ProfileSecurityPage::accountSubtitle() const
{
    // Without a user the provider is passed as an empty text, and the subtitle rests on the e-mail
    // alone.
    const std::optional<QJsonObject> &user = m_controller.user();
    return profileAccountSubtitle(m_email,
                                  user ? asString(user->value(QStringLiteral("provider"))) : QString());
}

QCoro::Task<void> ProfileSecurityPage::saveProfile()
{
    QPointer<ProfileSecurityPage> self(this);
    // Refused while the profile loads, because the record to compare with may be about to change,
    // and while another save is under way.
    if (m_loadingProfile || m_savingProfile)
        co_return;
    if (!profileDirty()) {
        snack(this, QStringLiteral("Keine Änderungen vorhanden."));
        co_return;
    }
    // Checked before the busy state is set, so a name that is too long costs neither a call nor a
    // redraw and the typed text stays in its field.
    if (const std::optional<QString> tooLong = profileFieldLengthError(
            m_names.titleBefore, m_names.firstName, m_names.lastName, m_names.titleAfter)) {
        snack(this, *tooLong, FeedbackSeverity::error);
        co_return;
    }
    // Both fields are set before the redraw, because the builders read them: the fields come up
    // disabled, the button busy and the errors of the last attempt gone.
    m_savingProfile = true;
    m_profileFieldErrors.clear();
    rebuild();
    // Fixed before the call. The text fields are disabled and the handset's salutation ignores
    // taps meanwhile, so the body matches what the page shows.
    const QJsonObject body = profileRequestBody(m_salutation, m_names);
    AppController &controller = m_controller; // the page may close while the save runs
    QJsonObject saved;
    try {
        // The namespace is spelled out because the method of the same name would otherwise hide
        // the free function. The other actions that share a name with their service call do the
        // same.
        saved = co_await torvana::saveProfile(m_controller, body);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (!self)
            co_return;
        // Thrown again just to tell the kinds apart: only an ApiError carries messages for single
        // fields. Any other failure is swallowed here and reported by the general message below.
        try {
            std::rethrow_exception(failure);
        } catch (const ApiError &error) {
            m_profileFieldErrors = error.fields;
        } catch (...) {
        }
        m_savingProfile = false;
        // Redrawn after the field errors are stored, so that each message appears under its field.
        // The typed names were not touched and can be corrected and sent again.
        rebuild();
        snack(this, failureText(failure));
        co_return;
    }
    // The save has happened: storing the session record afterwards is best effort.
    try {
        co_await controller.setUser(saved);
    } catch (...) {
    }
    if (!self)
        co_return;
    // The page takes over the record the service returned instead of the typed text, so trimming
    // or other changes made on saving become visible.
    applyUserProfile(saved);
    m_savingProfile = false;
    rebuild();
    snack(this, QStringLiteral("Profil wurde gespeichert."));
}

bool ProfileSecurityPage::passwordSet() const
{
    // False until the summary has loaded, so the page first offers to set a password and asks for
    // the current one only once the service reports that there is one.
    return isTrue(m_security.value_or(QJsonObject()), "passwordSet");
}

bool ProfileSecurityPage::passwordChangeAvailable() const
{
    // True as long as the service has not said otherwise, unlike passwordSet(), so the save button
    // is not blocked while the summary is missing.
    return isNotFalse(m_security.value_or(QJsonObject()), "passwordChangeAvailable");
}

QCoro::Task<void> ProfileSecurityPage::changePassword()
{
    QPointer<ProfileSecurityPage> self(this);
    if (m_changingPassword)
        co_return;
    // Read once at the start, since the success branch sets the flag to true. It decides whether
    // the current password is sent and whether the message says "changed" or "set".
    const bool hadPassword = passwordSet();
    if (const std::optional<QString> problem =
            passwordChangeProblem(hadPassword, m_currentPassword, m_newPassword, m_repeatPassword)) {
        snack(this, *problem);
        co_return;
    }
    m_changingPassword = true;
    rebuild();
    // An account without a password sends none at all, which is different from sending an empty
    // text.
    const std::optional<QString> current =
        hadPassword ? std::optional<QString>(m_currentPassword) : std::nullopt;
    try {
        co_await torvana::changePassword(m_controller, current, m_newPassword);
        if (!self)
            co_return;
        // The typed passwords are cleared only after success. After a failure they stay, and the
        // redraw puts them back into the fields for another try.
        m_currentPassword.clear();
        m_newPassword.clear();
        m_repeatPassword.clear();
        // The summary is patched in place instead of being loaded again. The next build then shows
        // the field for the current password and the "Gesetzt" state at once, even if no summary
        // had been loaded before.
        QJsonObject summary = m_security.value_or(QJsonObject());
        summary.insert(QStringLiteral("passwordSet"), true);
        summary.insert(QStringLiteral("passwordChangeAvailable"), true);
        m_security = summary;
        m_changingPassword = false;
        rebuild();
        snack(this, hadPassword ? QStringLiteral("Passwort wurde geändert.")
                                : QStringLiteral("Passwort wurde gesetzt."));
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (!self)
            co_return;
        m_changingPassword = false;
        rebuild();
        snack(this, failureText(failure));
    }
}

// --- Authenticator and passkeys ---

QCoro::Task<void> ProfileSecurityPage::setupAuthenticator()
{
    QPointer<ProfileSecurityPage> self(this);
    // One set-up at a time: a second press while it runs would draw a second secret.
    if (m_authenticatorBusy)
        co_return;
    // Set-up and confirmation share this flag, so neither can start while the other waits for its
    // answer.
    m_authenticatorBusy = true;
    rebuild();
    try {
        const QJsonObject setup = co_await startAuthenticatorSetup(m_controller);
        if (!self)
            co_return;
        // Cleared before the redraw, or the confirm button in the new panel would come up busy.
        m_authenticatorBusy = false;
        // Holding a set-up is what makes twoFactorSection() show the panel with key and code. The
        // code is emptied with it, as an earlier one belongs to an earlier key.
        m_authenticatorSetup = setup;
        m_authenticatorCode.clear();
        rebuild();
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (self) {
            m_authenticatorBusy = false;
            rebuild();
            snack(this, failureText(failure));
        }
    }
}

QCoro::Task<void> ProfileSecurityPage::confirmAuthenticator()
{
    QPointer<ProfileSecurityPage> self(this);
    // A second press while the code is checked would spend one more of its few attempts.
    if (m_authenticatorBusy)
        co_return;
    // Apps often show codes in groups; "123 456" is sent as "123456".
    const QString code = compactCode(m_authenticatorCode);
    m_authenticatorBusy = true;
    rebuild();
    try {
        const QJsonObject summary = co_await torvana::confirmAuthenticator(m_controller, code);
        if (!self)
            co_return;
        m_authenticatorBusy = false;
        // The answer is a complete summary and replaces the stored one, so the section switches to
        // its active state without another load.
        m_security = summary;
        // Has to go, because twoFactorSection() looks for a pending set-up before it looks at the
        // active state. After a failure it stays, so the user can try another code with the same
        // key.
        m_authenticatorSetup.reset();
        m_authenticatorCode.clear();
        rebuild();
        snack(this, QStringLiteral("Authenticator wurde aktiviert."));
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (self) {
            m_authenticatorBusy = false;
            rebuild();
            snack(this, failureText(failure));
        }
    }
}

QCoro::Task<void> ProfileSecurityPage::openAuthenticatorApp()
{
    const QString link = m_authenticatorSetup
                             ? asString(m_authenticatorSetup->value(QStringLiteral("provisioningUri")))
                             : QString();
    // Covers both a missing set-up and one without a link. The key can still be typed into the app
    // by hand.
    if (link.trimmed().isEmpty()) {
        snack(this, QStringLiteral("Authenticator-Link ist nicht verfügbar."));
        co_return;
    }
    co_await openAuthenticatorLink(this, link);
}

void ProfileSecurityPage::cancelAuthenticatorSetup()
{
    // Only the page's own state is dropped; no call is made. A later set-up asks the service for a
    // new start.
    m_authenticatorSetup.reset();
    m_authenticatorCode.clear();
    rebuild();
}

QCoro::Task<void> ProfileSecurityPage::openAuthenticatorDisableSheet()
{
    QPointer<ProfileSecurityPage> self(this);
    // The sheet starts with the text held by the page and reports each change back. So the input
    // survives closing the sheet, and disableAuthenticator() reads it from the same two members
    // the desktop panel uses.
    AuthenticatorDisableSheet::Fields fields;
    fields.password = m_disablePassword;
    fields.code = m_disableCode;
    // The callbacks hold a QPointer instead of this, because the sheet could still report a change
    // after the page is gone.
    fields.onPasswordChanged = [self](const QString &text) {
        if (self)
            self->m_disablePassword = text;
    };
    fields.onCodeChanged = [self](const QString &text) {
        if (self)
            self->m_disableCode = text;
    };
    auto builder = [fields](AppBottomSheet *sheet) -> QWidget * {
        return new AuthenticatorDisableSheet(sheet, fields);
    };
    const std::optional<bool> confirmed = co_await showAppBottomSheet<bool>(this, builder);
    // An optional compared with true covers both ways out: a sheet dismissed without an answer and
    // an explicit no.
    if (!self || confirmed != true)
        co_return;
    // The sheet was already the confirmation, so true skips the extra dialog that the desktop's
    // button asks for.
    co_await disableAuthenticator(true);
}

QCoro::Task<void> ProfileSecurityPage::disableAuthenticator(bool confirmed)
{
    QPointer<ProfileSecurityPage> self(this);
    // The password goes as typed; trimming only tells whether one was given.
    const QString password = m_disablePassword;
    const QString code = compactCode(m_disableCode);
    // Either one is enough. The check uses the compacted code, so a code field holding only blanks
    // counts as empty.
    if (password.trimmed().isEmpty() && code.isEmpty()) {
        snack(this, kMissingDisableInput);
        co_return;
    }
    if (!confirmed) {
        ConfirmDialogOptions options;
        options.destructive = true;
        const std::optional<bool> answer = co_await confirmDialog(
            this, QStringLiteral("Deaktivieren"),
            QStringLiteral("Danach ist die Anmeldung wieder ohne zweiten Faktor möglich."),
            QStringLiteral("Authenticator deaktivieren?"), options);
        // Password and code were copied before the dialog opened, so what gets sent is what stood
        // there when the button was pressed.
        if (!self || answer != true)
            co_return;
    }
    // An input that was not given is left out instead of being sent empty. With blanks as the
    // password and "12 34 56" as the code, no password goes out and the code is "123456".
    const std::optional<QString> sentPassword =
        password.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(password);
    const std::optional<QString> sentCode = code.isEmpty() ? std::nullopt : std::optional<QString>(code);
    try {
        const QJsonObject summary =
            co_await torvana::disableAuthenticator(m_controller, sentPassword, sentCode);
        if (!self)
            co_return;
        m_security = summary;
        m_disablePassword.clear();
        m_disableCode.clear();
        rebuild();
        snack(this, QStringLiteral("Authenticator wurde deaktiviert."));
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        // Nothing is redrawn here, since no state has changed; both inputs stay for another try.
        if (self)
            snack(this, failureText(failure));
    }
}

QCoro::Task<void> ProfileSecurityPage::removePasskey(QJsonObject passkey)
{
    // The passkey is taken by value because the coroutine outlives its caller: the clicked button,
    // whose handler holds the object, goes away with the redraw below.
    QPointer<ProfileSecurityPage> self(this);
    const qint64 id = asInt(passkey.value(QStringLiteral("id")));
    const QString name = passkeyName(passkey);
    ConfirmDialogOptions options;
    options.confirmIcon = IconKind::deleteBin;
    options.tone = ConfirmDialogTone::danger;
    // Names the passkey and its creation date in the dialog, so that passkeys with similar names
    // can be told apart before one is removed.
    ConfirmDialogSummaryData summary;
    summary.title = name;
    summary.subtitle =
        QStringLiteral("Erstellt: ") + passkeyDate(asString(passkey.value(QStringLiteral("createdAt"))));
    options.summary = summary;
    const std::optional<bool> answer =
        co_await confirmDialog(this, QStringLiteral("Entfernen"),
                               QStringLiteral("Mit diesem Passkey ist danach keine Anmeldung mehr möglich."),
                               QStringLiteral("Passkey entfernen?"), options);
    if (!self || answer != true)
        co_return;
    // Set only after the confirmation. While it holds an id, passkeyRow() shows that row as busy
    // and makes the other remove buttons unavailable, so one removal runs at a time.
    m_removingPasskeyId = id;
    rebuild();
    try {
        co_await torvana::removePasskey(m_controller, id);
        if (!self)
            co_return;
        // The entry is filtered out of the local list instead of loading the list again. The
        // others keep their order.
        QList<QJsonObject> kept;
        for (const QJsonObject &entry : std::as_const(m_passkeys)) {
            if (asInt(entry.value(QStringLiteral("id"))) != id)
                kept.append(entry);
        }
        m_passkeys = kept;
        snack(this, QStringLiteral("Passkey wurde entfernt."), FeedbackSeverity::success);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (self)
            snack(this, failure, QStringLiteral("Passkey konnte nicht entfernt werden."));
    }
    if (!self)
        co_return;
    // Reached after success and after failure alike. Without it, a failed removal would leave all
    // remove buttons unavailable.
    m_removingPasskeyId.reset();
    rebuild();
}

// --- Deletion and ownership transfer ---

QCoro::Task<void> ProfileSecurityPage::transferCompanyOwnership(QJsonObject company)
{
    QPointer<ProfileSecurityPage> self(this);
    const qint64 companyId = asInt(company.value(QStringLiteral("companyId")));
    const QJsonObject user = currentUser();
    qint64 ownId = asInt(user.value(QStringLiteral("id")));
    // The user record may name its id "id" or "userId". A value below 1 counts as missing, so the
    // second key is tried only then.
    if (ownId < 1)
        ownId = asInt(user.value(QStringLiteral("userId")));
    // Both ids are needed, the company for every call and the own one to leave the user out of the
    // choice and to withdraw the access at the end.
    if (companyId < 1 || ownId < 1) {
        snack(this, QStringLiteral("Die Eigentumsübertragung konnte nicht vorbereitet werden."));
        co_return;
    }
    // Nothing is awaited between this test and the assignment below, so two presses cannot both
    // get through.
    if (m_transferringCompanyId)
        co_return;
    // Running from the first press on: a second press while the dialogs are open starts nothing.
    m_transferringCompanyId = companyId;
    QList<QJsonObject> candidates;
    try {
        const QJsonValue members = co_await fetchCompanyAccess(m_controller, companyId);
        for (const QJsonObject &member : pageContent(members)) {
            // The present owner is left out; choosing oneself would grant the ownership and then
            // take away that same access.
            if (asInt(member.value(QStringLiteral("userId"))) != ownId)
                candidates.append(member);
        }
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (self) {
            // From the mark on, every way out of an open page must reset it. Otherwise all
            // transfer buttons and the delete button would remain unavailable.
            m_transferringCompanyId.reset();
            rebuild();
            snack(this, QStringLiteral("Eigentum konnte nicht übertragen werden: ") + failureText(failure));
        }
        co_return;
    }
    if (!self)
        co_return;
    if (candidates.isEmpty()) {
        m_transferringCompanyId.reset();
        rebuild();
        snack(this, QStringLiteral("Für dieses Unternehmen ist kein anderer Benutzer verfügbar."));
        co_return;
    }
    const std::optional<QJsonObject> chosen =
        co_await chooseNewOwner(this, deletionCompanyName(company), candidates);
    if (!self)
        co_return;
    if (!chosen) {
        m_transferringCompanyId.reset();
        rebuild();
        co_return;
    }
    // The new owner is addressed by e-mail in the grant below, while the own access is withdrawn
    // by user id. The label is only for the dialog and the messages.
    const QString email = asString(chosen->value(QStringLiteral("email"))).trimmed();
    // A member without a display name goes by the e-mail, as in the choice before.
    const QString name = OwnershipTransferDialog::memberLabel(*chosen);
    ConfirmDialogOptions options;
    options.destructive = true;
    const std::optional<bool> confirmed = co_await confirmDialog(
        this, QStringLiteral("Eigentum übertragen"),
        QStringLiteral(
            "Der Benutzer wird Owner. Anschließend wird dein eigener Zugriff auf dieses Unternehmen "
            "entfernt."),
        QStringLiteral("Eigentum an ") + name + QStringLiteral(" übertragen?"), options);
    if (!self)
        co_return;
    // Kept apart from the test of the page: a closed page needs no clean-up, while an open one
    // must release the mark after a refusal.
    if (confirmed != true) {
        m_transferringCompanyId.reset();
        rebuild();
        co_return;
    }
    // The first redraw since the press. Only now does the button read "Eigentum wird
    // übertragen...", as the earlier steps were still questions to the user.
    rebuild();
    // Once confirmed, the transfer goes through even when the page closes meanwhile.
    AppController &controller = m_controller;
    try {
        // The order is essential. The new owner is in place before the own access goes; the other
        // way round, a failure in between could leave the company without an owner.
        co_await grantCompanyAccess(controller, companyId, email, QStringLiteral("OWNER"));
        co_await revokeCompanyAccess(controller, companyId, ownId);
    } catch (...) {
        // Nothing is undone: a new owner stays in place when the own access could not go.
        const std::exception_ptr failure = std::current_exception();
        if (!self)
            co_return;
        m_transferringCompanyId.reset();
        rebuild();
        snack(this, QStringLiteral("Eigentum konnte nicht übertragen werden: ") + failureText(failure));
        co_return;
    }
    // The transfer has happened; the reloads after it only refresh what is shown.
    try {
        CoreLoadOptions silent;
        silent.silent = true;
        co_await controller.loadCoreData(silent);
    } catch (...) {
    }
    if (!self)
        co_return;
    // Awaited before the mark is released, so the company that has just been handed over does not
    // offer its transfer button again while the old figures are still shown.
    co_await loadDeletionImpact(true);
    if (!self)
        co_return;
    m_transferringCompanyId.reset();
    rebuild();
    snack(this, QStringLiteral("Eigentum wurde an ") + name + QStringLiteral(" übertragen."));
}

QCoro::Task<void> ProfileSecurityPage::confirmDeleteAccount()
{
    QPointer<ProfileSecurityPage> self(this);
    // Only figures just loaded decide; a failed or overtaken reload leaves the dialog shut.
    const bool fresh = co_await loadDeletionImpact(true);
    if (!self || !fresh || !m_deletionImpact)
        co_return;
    // The obstacles are tested in the order in which the page names them: open transfers, then the
    // missing password, then any other refusal by the service. The user is told about the first
    // one only.
    const DeletionImpact impact = DeletionImpact::read(*m_deletionImpact);
    if (impact.ownershipTransfersRequired >= 1) {
        snack(this, QStringLiteral("Übertrage zuerst das Eigentum aller gemeinsamen Unternehmen."));
        co_return;
    }
    if (!impact.passwordReauthenticationAvailable) {
        snack(this, QStringLiteral("Lege zuerst ein Kontopasswort fest."));
        co_return;
    }
    if (!impact.deletionAllowed) {
        snack(this, QStringLiteral("Das Konto kann derzeit nicht sicher gelöscht werden."));
        co_return;
    }
    // The dialog starts with the session's e-mail filled in, while the confirmation and the
    // password begin empty on each attempt, so nothing from an earlier one is carried over.
    m_deletionEmail = asString(currentUser().value(QStringLiteral("email")));
    m_deletionConfirmation.clear();
    m_deletionPassword.clear();
    DeletionInputs inputs;
    inputs.email = m_deletionEmail;
    const DeletionDialogAnswer answer =
        co_await askToDeleteAccount(this, m_controller, *m_deletionImpact, inputs);
    if (!self)
        co_return;
    // deleteAccount() takes no parameters and reads these members, so they must be filled before
    // it is called.
    m_deletionEmail = answer.inputs.email;
    m_deletionPassword = answer.inputs.password;
    m_deletionConfirmation = answer.inputs.confirmation;
    if (answer.confirmed)
        co_await deleteAccount();
}

QCoro::Task<void> ProfileSecurityPage::deleteAccount()
{
    QPointer<ProfileSecurityPage> self(this);
    // deletionButton() reads this flag during the redraw and shows the button as busy until the
    // call has ended.
    m_deleting = true;
    rebuild();
    AppController &controller = m_controller; // the sign-out follows even without the page
    try {
        // The e-mail and the confirmation are trimmed, but the password goes out exactly as typed,
        // as blanks may belong to it.
        co_await torvana::deleteAccount(m_controller, m_deletionEmail.trimmed(),
                                        m_deletionConfirmation.trimmed(), m_deletionPassword);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (!self)
            co_return;
        m_deleting = false;
        rebuild();
        snack(this, failureText(failure));
        co_return;
    }
    // The account is gone: ending the local sign-in cannot undo that, so its failure is
    // not reported as a failed deletion.
    if (self)
        m_deletionPassword.clear();
    try {
        co_await controller.logout(false);
    } catch (...) {
    }
    // The page may be gone by now; the sign-out above used the controller reference alone and did
    // not depend on it.
    if (!self)
        co_return;
    m_deleting = false;
    // The user is signed out, so the whole stack of pages above the first one is left, not just
    // this page.
    if (Navigator *navigator = Navigator::of(this))
        navigator->popToFirst();
}

// --- Layout ---

bool ProfileSecurityPage::desktop() const
{
    return m_viewport->isDesktop();
}

bool ProfileSecurityPage::showsPasskeys() const
{
    // Shown when the service offers passkeys or when some exist already, so that existing ones can
    // still be removed after the offer has ended.
    return isTrue(m_security.value_or(QJsonObject()), "passkeyAvailable") || !m_passkeys.isEmpty();
}

bool ProfileSecurityPage::event(QEvent *event)
{
    // Whether there is a way back depends on the navigator around the page. That is unknown in the
    // constructor and can change with a new parent, so the button is checked again at both events.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        updateBackButton();
    return QWidget::event(event);
}

void ProfileSecurityPage::updateBackButton()
{
    // Such an event can arrive before the first bar has been built.
    if (!m_backButton)
        return;
    // Only a page above another one has somewhere to go back to, or one a link opened on its own.
    auto *navigator = qobject_cast<Navigator *>(parentWidget());
    // The first case: the page is a direct child of the navigator and not its first page, so there
    // is one beneath it.
    const bool pushed = navigator && navigator->depth() > 1 && navigator->pageAt(0) != this;
    // The second case is looked at only when the page is not a direct child: it then sits inside
    // the single page of some navigator, and that navigator must report a way back.
    Navigator *holder = navigator ? nullptr : Navigator::of(this);
    const bool linked = holder && holder->hasWayBack() && holder->depth() == 1 && holder->currentPage() &&
                        holder->currentPage()->isAncestorOf(this);
    m_backButton->setVisible(pushed || linked);
}

void ProfileSecurityPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), colors::pageBackground);
}

QWidget *ProfileSecurityPage::buildTopBar(const QString &title)
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("profile-security-bar"));
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, colors::white);
    bar->setPalette(palette);
    // The margins of 6 and 7 leave 47 of the 60 pixels, enough for the back button's 40.
    bar->setFixedHeight(60);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 6, 16, 7);
    row->setSpacing(8);
    auto *back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("page-back"));
    back->setToolTip(QStringLiteral("Zurück"));
    back->setAccessibleName(QStringLiteral("Zurück"));
    back->setIcon(kitIcon(IconKind::arrowBack, colors::ink));
    back->setIconSize(QSize(22, 22));
    back->setFixedSize(40, 40);
    back->setAutoRaise(true);
    back->setCursor(Qt::PointingHandCursor);
    connect(back, &QToolButton::clicked, this, [this] { goBackFrom(this); });
    // Always the button of the newest bar. rebuild() calls updateBackButton() at its end, which
    // sets the visibility of this new button.
    m_backButton = back;
    row->addWidget(back);
    auto *heading = new AppBarTitle(title, {}, bar);
    heading->setObjectName(QStringLiteral("profile-security-title"));
    markAsHeading(heading->titleLabel());
    row->addWidget(heading, 1, Qt::AlignVCenter);
    QToolButton *refresh = createTopBarIconButton(IconKind::refresh, QStringLiteral("Aktualisieren"),
                                                  QStringLiteral("profile-security-refresh"), bar);
    // Goes through PageRefresh instead of calling load(), so the button obeys the same test for
    // running loads as the key does.
    connect(refresh, &QToolButton::clicked, this, [this] { PageRefresh::reloadShownIn(this); });
    row->addWidget(refresh, 0, Qt::AlignVCenter);
    return bar;
}

void ProfileSecurityPage::rebuild()
{
    // Read before the old body goes and put back at the very end, so a redraw does not throw the
    // reader to the top. On the first build there is no scroll area and the value is 0.
    const int scrolled = m_scroll ? m_scroll->verticalScrollBar()->value() : 0;
    // The builders below fill these lists and the map of holders again. They must be empty first,
    // or later refreshes would work on widgets of the old body.
    m_previewLabels.clear();
    m_subtitleLabels.clear();
    m_avatars.clear();
    m_saveButtons.clear();
    m_partHolders.clear();
    if (m_body) {
        m_outer->removeWidget(m_body);
        // Hidden at once but deleted later: a redraw is often started by a control inside this
        // body, such as a save button, and deleting that during its own signal would crash.
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = new QWidget(this);
    auto *bodyColumn = new QVBoxLayout(m_body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);

    // A wide window shows all sections on one page and ignores m_section. Only the narrow layout
    // splits them into a profile page and a security page.
    const bool wide = desktop();
    const bool security = !wide && m_section == ProfileSecuritySection::security;
    const QString title = wide ? QStringLiteral("Profil und Sicherheit")
                               : (security ? QStringLiteral("Sicherheit") : QStringLiteral("Profil"));
    bodyColumn->addWidget(buildTopBar(title));

    auto *scroll = new PageScrollArea(m_body);
    scroll->setObjectName(QStringLiteral("profile-security-scroll"));
    m_scroll = scroll;
    QVBoxLayout *content = scroll->contentLayout();
    if (wide) {
        content->setSpacing(10);
        buildDesktop(content);
    } else {
        const int side = isCompactLayout(this) ? 12 : 16;
        scroll->content()->layout()->setContentsMargins(side, 16, side, 24);
        content->setSpacing(16);
        if (security)
            buildSecurityHandset(content);
        else
            buildProfileHandset(content);
    }
    content->addStretch(1);
    bodyColumn->addWidget(scroll, 1);
    // On the handset the save button sits in a bar below the scroll area and so outside the
    // profile part. refreshPart() does not replace it; its text and state are kept current through
    // m_saveButtons.
    if (!wide && !security)
        bodyColumn->addWidget(new AccountBottomBar(profileSaveButton(true), m_body));

    m_outer->addWidget(m_body);
    // Shown at once, so that what follows the rebuild sees the new controls.
    if (isVisible())
        m_body->show();
    // The new bar, labels and save buttons carry neutral defaults until these two calls have
    // filled in the real state.
    updateBackButton();
    refreshProfileChrome();
    scroll->verticalScrollBar()->setValue(scrolled);
}

void ProfileSecurityPage::refreshProfileChrome()
{
    // Changes texts and states in place without replacing a widget. It can therefore run on each
    // keystroke, and the field being typed in keeps its cursor.
    const QString name = previewName();
    const QString subtitle = accountSubtitle();
    // The lists may hold null pointers: refreshPart() replaces the profile part and appends the
    // new widgets, while the pointers to the deleted ones turn null. Only rebuild() empties the
    // lists.
    for (const QPointer<TextLabel> &shown : std::as_const(m_previewLabels)) {
        if (shown)
            shown->setText(name);
    }
    for (const QPointer<TextLabel> &shown : std::as_const(m_subtitleLabels)) {
        if (shown) {
            shown->setText(subtitle);
            // An empty subtitle is hidden, as it would otherwise still take up a line under the
            // name.
            shown->setVisible(!subtitle.isEmpty());
        }
    }
    for (const QPointer<QWidget> &avatar : std::as_const(m_avatars)) {
        // The list holds plain widgets. The badge class has no Q_OBJECT macro, so qobject_cast
        // would not work and dynamic_cast is needed.
        if (auto *badge = dynamic_cast<InitialsBadge *>(avatar.data()))
            badge->setName(name);
    }
    const bool dirty = profileDirty();
    for (const QPointer<QPushButton> &save : std::as_const(m_saveButtons)) {
        if (!save)
            continue;
        // Saving goes before unsaved changes, and these before the resting text. The button can be
        // pressed only in the middle state, and not while the profile is still loading.
        save->setText(m_savingProfile ? QStringLiteral("Wird gespeichert...")
                                      : (dirty ? QStringLiteral("Änderungen speichern")
                                               : QStringLiteral("Alles gespeichert")));
        save->setEnabled(!m_loadingProfile && !m_savingProfile && dirty);
    }
}

void ProfileSecurityPage::buildDesktop(QVBoxLayout *content)
{
    // The section cards stay for the life of the body; only the holder inside each is refilled by
    // refreshPart(), so a loaded answer does not rebuild the frame and its title.
    auto *profile = new SectionCard(QStringLiteral("Profil"));
    profile->setObjectName(QStringLiteral("profile-section"));
    profile->addWidget(partHolder(Part::profile));
    content->addWidget(profile);

    auto *password = new SectionCard(QStringLiteral("Passwort"));
    password->setObjectName(QStringLiteral("password-section"));
    password->addWidget(partHolder(Part::password));
    content->addWidget(password);

    auto *twoFactor = new SectionCard(QStringLiteral("Zwei-Faktor-Authentifizierung"));
    twoFactor->setObjectName(QStringLiteral("two-factor-section"));
    twoFactor->addWidget(partHolder(Part::twoFactor));
    content->addWidget(twoFactor);

    // The only holder without a card around it. The part may be missing entirely, and a card made
    // here would stay behind as an empty frame; buildPart() makes the card together with the
    // content.
    content->addWidget(partHolder(Part::passkeys));

    auto *history = new SectionCard(QStringLiteral("Letzte Anmeldungen"));
    history->setObjectName(QStringLiteral("login-history-section"));
    history->addWidget(partHolder(Part::history));
    content->addWidget(history);

    auto *account = new SectionCard(QStringLiteral("Konto"));
    account->setObjectName(QStringLiteral("account-deletion-section"));
    account->addWidget(partHolder(Part::deletion));
    content->addWidget(account);
}

void ProfileSecurityPage::buildProfileHandset(QVBoxLayout *content)
{
    content->addWidget(partHolder(Part::profile));

    AppMenuRow::Options options;
    options.subtitle = QStringLiteral("Passwort, 2FA und Passkeys");
    options.key = QStringLiteral("profile-open-security");
    options.onTap = [this] {
        // Opens a second instance of this same class for the security section. It has its own
        // fields and runs its own loads; the two pages share nothing but the controller.
        push(this, new ProfileSecurityPage(m_controller, ProfileSecuritySection::security));
    };
    auto *row = new AppMenuRow(IconKind::shield, QStringLiteral("Sicherheit"), options);
    content->addWidget(new AppMenuGroup(QString(), QList<AppMenuRow *>{row}));
}

void ProfileSecurityPage::buildSecurityHandset(QVBoxLayout *content)
{
    // No section cards are added here, because in the handset form each part brings its own card
    // with a title.
    content->addWidget(partHolder(Part::password));
    content->addWidget(partHolder(Part::twoFactor));
    content->addWidget(partHolder(Part::passkeys));
    content->addWidget(partHolder(Part::history));
    content->addWidget(partHolder(Part::deletion));
}

QWidget *ProfileSecurityPage::partHolder(Part part)
{
    // The holder is a fixed place in the page whose content can be exchanged later. It is
    // registered even when the part is empty, so that a later load can fill and show it.
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // A part without content hides its holder, so that the layout gives it neither room nor
    // spacing.
    if (QWidget *content = buildPart(part))
        column->addWidget(content);
    else
        holder->hide();
    m_partHolders.insert(int(part), holder);
    return holder;
}

QWidget *ProfileSecurityPage::buildPart(Part part)
{
    const bool handset = !desktop();
    switch (part) {
    case Part::profile: {
        auto *box = new QWidget;
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        // The handset gets two cards and no save button, since that one is in the bottom bar. The
        // desktop puts the form and the button into the section card it already has.
        if (handset) {
            column->setSpacing(16);
            auto *account = new Card;
            account->setObjectName(QStringLiteral("profile-account-card"));
            auto *accountColumn = new QVBoxLayout(account);
            accountColumn->setContentsMargins(16, 16, 16, 16);
            accountColumn->addWidget(profileSummary(true));
            column->addWidget(account);
            column->addWidget(personalDataCardHandset());
        } else {
            column->setSpacing(0);
            column->addWidget(profileSummary(false));
            column->addSpacing(4);
            column->addWidget(profileFormDesktop());
            column->addWidget(trailing(profileSaveButton(false)));
        }
        return box;
    }
    case Part::password:
        return passwordSection(handset);
    case Part::twoFactor:
        return twoFactorSection(handset);
    case Part::passkeys: {
        // Null tells partHolder() and refreshPart() to hide the place instead of showing an empty
        // card.
        if (!showsPasskeys())
            return nullptr;
        if (handset)
            return passkeySection(true);
        auto *passkeys = new SectionCard(QStringLiteral("Passkeys"));
        passkeys->setObjectName(QStringLiteral("passkey-section"));
        passkeys->addWidget(passkeySection(false));
        return passkeys;
    }
    case Part::history:
        return loginHistorySection(handset);
    case Part::deletion:
        return deletionSection(handset);
    }
    return nullptr;
}

void ProfileSecurityPage::refreshPart(Part part)
{
    // A part that the present layout does not show has no holder, for example the password part on
    // the handset's profile page. The loads call this for all their parts without asking first.
    const QPointer<QWidget> holder = m_partHolders.value(int(part));
    if (!holder)
        return;
    // The field being typed in is found again in the new part by its name.
    QWidget *focus = QApplication::focusWidget();
    QString focusName;
    int cursor = -1;
    const bool focusInside = focus && holder->isAncestorOf(focus);
    if (focusInside) {
        // The nearest name that only this control carries ("password-new", not the input
        // name every field shares).
        for (QWidget *widget = focus; widget && widget != holder; widget = widget->parentWidget()) {
            const QString name = widget->objectName();
            if (!name.isEmpty() && holder->findChildren<QWidget *>(name).size() == 1) {
                focusName = name;
                break;
            }
        }
        if (auto *edit = qobject_cast<QLineEdit *>(focus))
            cursor = edit->cursorPosition();
    }
    const bool editFocused = qobject_cast<QLineEdit *>(focus) != nullptr;
    QLayout *column = holder->layout();
    // takeAt() hands over the layout item, which is deleted here, while its widget goes later: the
    // retry button calls loadDeletionImpact(), which comes here while the button's click is still
    // being handled.
    while (QLayoutItem *item = column->takeAt(0)) {
        if (QWidget *old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    QWidget *fresh = buildPart(part);
    if (!fresh) {
        holder->hide();
        return;
    }
    column->addWidget(fresh);
    holder->show();
    if (!focusInside)
        return;
    // Searched in the new content, not in the holder: the old widgets remain children of the
    // holder until they are really deleted and carry the same names. The content itself is
    // compared first because findChild() looks only at descendants.
    QWidget *named = fresh->objectName() == focusName ? fresh : fresh->findChild<QWidget *>(focusName);
    if (focusName.isEmpty() || !named)
        return;
    QWidget *target = named;
    // The unique name may belong to the wrapper around the input, as with "password-new". The
    // focus then has to go to the line edit inside it.
    if (editFocused && !qobject_cast<QLineEdit *>(named)) {
        if (auto *edit = named->findChild<QLineEdit *>())
            target = edit;
    }
    // The reason matters: with the reasons used for the Tab key, a line edit selects its whole
    // text, and the next keystroke would replace it. The cursor is set after the focus.
    target->setFocus(Qt::OtherFocusReason);
    if (auto *edit = qobject_cast<QLineEdit *>(target); edit && cursor >= 0)
        edit->setCursorPosition(cursor);
}

QWidget *ProfileSecurityPage::profileSummary(bool handset)
{
    // The name and subtitle labels are created empty and only entered in the lists;
    // refreshProfileChrome() must run after this to give them text.
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("profile-summary"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    auto *avatar =
        new InitialsBadge(handset ? 56 : 64, handset ? kNavy : themePrimaryTones(this).primary, box);
    avatar->setObjectName(QStringLiteral("profile-avatar"));
    m_avatars.append(avatar);
    row->addWidget(avatar, 0, Qt::AlignVCenter);
    auto *name = label(QString(), handset ? 18 : 20, 700, colors::ink);
    name->setObjectName(QStringLiteral("profile-preview-name"));
    m_previewLabels.append(name);
    auto *subtitle = label(QString(), 14, 400, colors::muted);
    subtitle->setObjectName(QStringLiteral("profile-account-subtitle"));
    m_subtitleLabels.append(subtitle);
    row->addWidget(securityColumn({name, subtitle}, 2), 1, Qt::AlignVCenter);
    return box;
}

QWidget *ProfileSecurityPage::profileFormDesktop()
{
    // The fields are open during the load, which keeps typed text, but closed during a save, whose
    // answer overwrites them.
    const bool enabled = !m_savingProfile;
    auto *form = new QWidget;
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(4);

    AppTextFieldOptions emailOptions;
    emailOptions.label = QStringLiteral("E-Mail-Adresse");
    emailOptions.helperText = QStringLiteral("Die Anmelde-E-Mail kann nicht geändert werden.");
    emailOptions.enabled = false;
    emailOptions.key = QStringLiteral("profile-email");
    auto *email = new AppTextField(emailOptions, form);
    email->setText(m_email);
    layout->addWidget(email);

    // Makes one handler per field from a pointer to a ProfileNames member. The inner lambda copies
    // that pointer, so it stays valid after this method has returned; each change updates the name
    // preview and the save button.
    const auto changed = [this](QString ProfileNames::*field) {
        return [this, field](const QString &text) {
            m_names.*field = text;
            refreshProfileChrome();
        };
    };
    // The keys are the field names under which saveProfile() stored the service's messages. A
    // field without a message gets an empty text.
    const auto fieldError = [this](const char *key) {
        return m_profileFieldErrors.value(QLatin1String(key));
    };

    auto *salutationSlot = new QWidget(form);
    auto *salutationColumn = new QVBoxLayout(salutationSlot);
    salutationColumn->setContentsMargins(0, 0, 0, 0);
    salutationColumn->setSpacing(6);
    auto *salutationCaption = label(QStringLiteral("Anrede"), 13, 600, colors::caption);
    auto *salutation = new AccountChoiceBox(salutationSlot);
    salutation->setObjectName(QStringLiteral("profile-salutation"));
    salutation->setAccessibleName(QStringLiteral("Anrede"));
    salutation->addItem(QStringLiteral("Keine Anrede"), QString());
    salutation->addItem(QStringLiteral("Herr"), QStringLiteral("HERR"));
    salutation->addItem(QStringLiteral("Frau"), QStringLiteral("FRAU"));
    // findData() gives -1 for a value not in the list, and qMax turns that into 0, "Keine Anrede".
    // The index is set before the signal is connected, so this does not count as a choice by the
    // user.
    salutation->setCurrentIndex(qMax(0, salutation->findData(m_salutation)));
    salutation->setEnabled(enabled);
    // As wide as its longest choice ("Keine Anrede") with the chevron, never narrower than 140.
    salutation->ensurePolished();
    // The polish step comes first because the size hint depends on the style's font and padding. A
    // hint of 118 gives a width of 140, one of 163 stays 163.
    salutationSlot->setFixedWidth(std::max(140, salutation->sizeHint().width()));
    connect(salutation, &QComboBox::currentIndexChanged, this, [this, salutation](int index) {
        m_salutation = index >= 0 ? salutation->itemData(index).toString() : QString();
        refreshProfileChrome();
    });
    salutationColumn->addWidget(salutationCaption);
    salutationColumn->addWidget(salutation);
    salutationColumn->addStretch(1);

    TitleSuggestionFieldOptions beforeOptions;
    beforeOptions.label = QStringLiteral("Titel vor");
    beforeOptions.suggestions = titlePrefixSuggestions();
    beforeOptions.enabled = enabled;
    beforeOptions.maxLength = kTitleMaxLength;
    beforeOptions.onChanged = changed(&ProfileNames::titleBefore);
    beforeOptions.key = QStringLiteral("profile-title-before");
    auto *before = new TitleSuggestionField(beforeOptions, form);
    before->setText(m_names.titleBefore);
    before->setFixedWidth(132);
    // Here the message is set on the inner field after creation, while the plain name fields
    // receive theirs through the options.
    before->field()->setErrorText(fieldError("titleBefore"));

    AppTextFieldOptions firstOptions;
    firstOptions.label = QStringLiteral("Vorname");
    firstOptions.maxLength = kFirstNameMaxLength;
    firstOptions.enabled = enabled;
    firstOptions.capitalization = FieldCapitalization::words;
    firstOptions.onChanged = changed(&ProfileNames::firstName);
    firstOptions.errorText = fieldError("firstName");
    firstOptions.key = QStringLiteral("profile-first-name");
    auto *first = new AppTextField(firstOptions, form);
    first->setText(m_names.firstName);

    // The salutation and the title have fixed widths, and the first name takes the rest. All are
    // aligned to the top, so that a message under one field does not move the others.
    auto *firstRow = new QHBoxLayout;
    firstRow->setSpacing(10);
    firstRow->addWidget(salutationSlot, 0, Qt::AlignTop);
    firstRow->addWidget(before, 0, Qt::AlignTop);
    firstRow->addWidget(first, 1, Qt::AlignTop);
    layout->addLayout(firstRow);

    AppTextFieldOptions lastOptions;
    lastOptions.label = QStringLiteral("Nachname");
    lastOptions.maxLength = kLastNameMaxLength;
    lastOptions.enabled = enabled;
    lastOptions.capitalization = FieldCapitalization::words;
    lastOptions.onChanged = changed(&ProfileNames::lastName);
    lastOptions.errorText = fieldError("lastName");
    lastOptions.key = QStringLiteral("profile-last-name");
    auto *last = new AppTextField(lastOptions, form);
    last->setText(m_names.lastName);

    TitleSuggestionFieldOptions afterOptions;
    afterOptions.label = QStringLiteral("Titel nach");
    afterOptions.suggestions = titleSuffixSuggestions();
    afterOptions.enabled = enabled;
    afterOptions.maxLength = kTitleMaxLength;
    afterOptions.onChanged = changed(&ProfileNames::titleAfter);
    afterOptions.key = QStringLiteral("profile-title-after");
    auto *after = new TitleSuggestionField(afterOptions, form);
    after->setText(m_names.titleAfter);
    after->setFixedWidth(132);
    after->field()->setErrorText(fieldError("titleAfter"));

    auto *lastRow = new QHBoxLayout;
    lastRow->setSpacing(10);
    lastRow->addWidget(last, 1, Qt::AlignTop);
    lastRow->addWidget(after, 0, Qt::AlignTop);
    layout->addLayout(lastRow);
    return form;
}

QWidget *ProfileSecurityPage::personalDataCardHandset()
{
    const bool enabled = !m_savingProfile;
    const auto changed = [this](QString ProfileNames::*field) {
        return [this, field](const QString &text) {
            m_names.*field = text;
            refreshProfileChrome();
        };
    };
    const auto fieldError = [this](const char *key) {
        return m_profileFieldErrors.value(QLatin1String(key));
    };

    auto *salutationBox = new QWidget;
    auto *salutationColumn = new QVBoxLayout(salutationBox);
    salutationColumn->setContentsMargins(0, 0, 0, 0);
    salutationColumn->setSpacing(6);
    salutationColumn->addWidget(new AccountFieldLabel(QStringLiteral("Anrede")));
    AppSegmented::Options choices{{QString(), QStringLiteral("Keine")},
                                  {QStringLiteral("HERR"), QStringLiteral("Herr")},
                                  {QStringLiteral("FRAU"), QStringLiteral("Frau")}};
    auto *segmented = new AppSegmented(
        choices, m_salutation,
        [this](const QVariant &value) {
            // Unlike the text fields, this control is built without an enabled state, so its
            // handler must ignore taps during a save itself.
            if (m_savingProfile)
                return;
            m_salutation = value.toString();
            // A full redraw that also refreshes the save button. The selection is then taken from
            // m_salutation again.
            rebuild();
        },
        QStringLiteral("Anrede"));
    segmented->setObjectName(QStringLiteral("profile-salutation"));
    salutationColumn->addWidget(segmented);

    AccountTitleChipsFieldOptions beforeOptions;
    beforeOptions.text = m_names.titleBefore;
    beforeOptions.label = QStringLiteral("Titel vor (optional)");
    beforeOptions.suggestions = titlePrefixSuggestions();
    beforeOptions.suggestionsLabel = QStringLiteral("Vorschläge für Titel vor");
    beforeOptions.enabled = enabled;
    beforeOptions.onChanged = changed(&ProfileNames::titleBefore);
    beforeOptions.key = QStringLiteral("profile-title-before");
    auto *before = new AccountTitleChipsField(beforeOptions);
    before->field()->setErrorText(fieldError("titleBefore"));

    AppTextFieldOptions firstOptions;
    firstOptions.label = QStringLiteral("Vorname");
    firstOptions.maxLength = kFirstNameMaxLength;
    firstOptions.enabled = enabled;
    firstOptions.capitalization = FieldCapitalization::words;
    firstOptions.onChanged = changed(&ProfileNames::firstName);
    firstOptions.errorText = fieldError("firstName");
    firstOptions.key = QStringLiteral("profile-first-name");
    auto *first = new AppTextField(firstOptions);
    first->setText(m_names.firstName);

    AppTextFieldOptions lastOptions;
    lastOptions.label = QStringLiteral("Nachname");
    lastOptions.maxLength = kLastNameMaxLength;
    lastOptions.enabled = enabled;
    lastOptions.capitalization = FieldCapitalization::words;
    lastOptions.onChanged = changed(&ProfileNames::lastName);
    lastOptions.errorText = fieldError("lastName");
    lastOptions.key = QStringLiteral("profile-last-name");
    auto *last = new AppTextField(lastOptions);
    last->setText(m_names.lastName);

    AccountTitleChipsFieldOptions afterOptions;
    afterOptions.text = m_names.titleAfter;
    afterOptions.label = QStringLiteral("Titel nach (optional)");
    afterOptions.suggestions = titleSuffixSuggestions();
    afterOptions.suggestionsLabel = QStringLiteral("Vorschläge für Titel nach");
    afterOptions.enabled = enabled;
    afterOptions.onChanged = changed(&ProfileNames::titleAfter);
    afterOptions.key = QStringLiteral("profile-title-after");
    auto *after = new AccountTitleChipsField(afterOptions);
    after->field()->setErrorText(fieldError("titleAfter"));

    AppTextFieldOptions emailOptions;
    emailOptions.label = QStringLiteral("E-Mail-Adresse");
    emailOptions.helperText = QStringLiteral("Die Anmelde-E-Mail kann nicht geändert werden.");
    emailOptions.enabled = false;
    emailOptions.key = QStringLiteral("profile-email");
    auto *email = new AppTextField(emailOptions);
    email->setText(m_email);
    // A lock at the end of the field shows that the address is fixed, in addition to its disabled
    // state and the helper text.
    if (email->lineEdit())
        email->lineEdit()->addAction(kitIcon(AccountIcon::lock, colors::muted), QLineEdit::TrailingPosition);

    QWidget *names = securityColumn({before, first, last, after, email}, 6);
    AccountSectionCardOptions options;
    options.title = QStringLiteral("Persönliche Daten");
    options.children = {salutationBox, names};
    auto *card = new AccountSectionCard(options);
    card->setObjectName(QStringLiteral("profile-personal-data"));
    return card;
}

// Builds the button with its resting text and enters it in m_saveButtons; refreshProfileChrome()
// then sets the real text and whether it can be pressed. On the handset it has no icon and is at
// least 48 high.
QPushButton *ProfileSecurityPage::profileSaveButton(bool handset)
{
    auto *save = button(QStringLiteral("Alles gespeichert"), ButtonVariant::filled,
                        handset ? std::nullopt : std::optional<Icon>(AccountIcon::save),
                        QStringLiteral("profile-save"));
    if (handset)
        save->setMinimumHeight(48);
    auto *busy = new ButtonBusyState(save);
    // The busy state is read once at build time, which is why saveProfile() sets the flag before
    // it redraws.
    busy->setBusy(m_savingProfile);
    // The returned task is dropped on purpose: a QCoro coroutine runs on without its task object.
    // That is also why the actions test for the page after a wait.
    connect(save, &QPushButton::clicked, this, [this] { saveProfile(); });
    m_saveButtons.append(save);
    return save;
}

QWidget *ProfileSecurityPage::passwordSection(bool handset)
{
    const bool hasPassword = passwordSet();
    QList<QWidget *> parts;
    // Makes an obscured field bound to one of the page's text members. Each change is stored there
    // and each new field is filled from there, so a redraw in the middle of typing loses nothing.
    const auto field = [this](const QString &text, const QString &key, QString ProfileSecurityPage::*value) {
        AppTextFieldOptions options;
        options.label = text;
        options.obscured = true;
        options.key = key;
        options.onChanged = [this, value](const QString &typed) { this->*value = typed; };
        auto *created = new AppTextField(options);
        created->setText(this->*value);
        return created;
    };
    QList<QWidget *> fields;
    // The current password is asked for only if there is one, so an account that signs in through
    // Google or Apple sees two fields instead of three.
    if (hasPassword)
        fields << field(QStringLiteral("Aktuelles Passwort"), QStringLiteral("password-current"),
                        &ProfileSecurityPage::m_currentPassword);
    fields << field(hasPassword ? QStringLiteral("Neues Passwort") : QStringLiteral("Passwort"),
                    QStringLiteral("password-new"), &ProfileSecurityPage::m_newPassword);
    fields << field(hasPassword ? QStringLiteral("Neues Passwort wiederholen")
                                : QStringLiteral("Passwort wiederholen"),
                    QStringLiteral("password-repeat"), &ProfileSecurityPage::m_repeatPassword);

    auto *save =
        button(hasPassword ? QStringLiteral("Passwort speichern") : QStringLiteral("Passwort setzen"),
               ButtonVariant::filled, std::nullopt, QStringLiteral("password-save"));
    if (handset)
        accountTonalButtonStyle(this).applyTo(save, Icon(AccountIcon::key));
    else
        save->setIcon(kitIcon(AccountIcon::key, colors::white));
    auto *busy = new ButtonBusyState(save);
    // Available and busy are separate: the first tells whether the service allows the change at
    // all, the second whether one is running now.
    busy->setAvailable(passwordChangeAvailable());
    busy->setBusy(m_changingPassword);
    connect(save, &QPushButton::clicked, this, [this] { changePassword(); });

    if (handset) {
        auto *pill = hasPassword ? new StatusPill(QStringLiteral("Gesetzt"), StatusTone::success)
                                 : new StatusPill(QStringLiteral("Nicht gesetzt"), StatusTone::neutral);
        AccountSectionCardOptions options;
        options.title = QStringLiteral("Passwort");
        options.statusPill = pill;
        options.description = hasPassword
                                  ? kPasswordWithHint
                                  : QStringLiteral("Lege ein Passwort fest, um dich neben Google oder Apple "
                                                   "zusätzlich per E-Mail anmelden zu können.");
        // On the handset the button joins the column of fields inside the card; the desktop puts
        // it on a row of its own below them.
        fields << save;
        options.children = {securityColumn(fields, 6)};
        auto *card = new AccountSectionCard(options);
        card->setObjectName(QStringLiteral("password-card"));
        return card;
    }
    if (hasPassword) {
        parts << new InfoBox(AccountIcon::key, QStringLiteral("Passwort gesetzt"), kPasswordWithHint);
    } else {
        parts << new InfoBox(
            AccountIcon::password, QStringLiteral("Passwort setzen"),
            QStringLiteral("Lege ein Passwort fest, um dich zusätzlich per E-Mail anmelden zu "
                           "können."));
        parts << new InfoBox(
            IconKind::info, QStringLiteral("Zusätzlicher E-Mail-Login"),
            QStringLiteral("Du kannst neben Google oder Apple auch ein Passwort für den E-Mail-Login "
                           "setzen."));
    }
    parts << securityColumn(fields, 4) << leading(save);
    return securityColumn(parts, 10);
}

QWidget *ProfileSecurityPage::twoFactorSection(bool handset)
{
    const QJsonObject summary = m_security.value_or(QJsonObject());
    const bool enabled = isTrue(summary, "authenticatorEnabled");
    QList<QWidget *> parts;
    QWidget *status = nullptr;
    if (handset) {
        status =
            enabled ? new AccountStatusRow(AccountIcon::verifiedUser, QStringLiteral("Authenticator aktiv"),
                                           QStringLiteral("Beim E-Mail-Login wird zusätzlich ein 6-stelliger "
                                                          "Code aus deiner Authenticator-App verlangt."),
                                           AccountStatusTone::success)
                    : new AccountStatusRow(IconKind::shield, QStringLiteral("Authenticator einrichten"),
                                           QStringLiteral("Richte eine Authenticator-App über den "
                                                          "Server-Schlüssel ein."),
                                           AccountStatusTone::neutral);
    } else {
        status = enabled
                     ? new InfoBox(AccountIcon::verifiedUser, QStringLiteral("Authenticator aktiv"),
                                   QStringLiteral("Die Anmeldung verlangt einen 6-stelligen Code."))
                     : new InfoBox(IconKind::shield, QStringLiteral("Authenticator einrichten"),
                                   QStringLiteral("Richte eine Authenticator-App über den Server-Schlüssel "
                                                  "ein."));
    }
    status->setObjectName(QStringLiteral("two-factor-status"));
    parts << status;

    // The section has three states, and their order counts. A pending set-up wins over everything,
    // then comes the active authenticator, and only without both is the set-up button offered.
    if (m_authenticatorSetup) {
        parts << authenticatorSetupPanel(handset);
    } else if (enabled) {
        if (handset) {
            auto *disable = button(QStringLiteral("Authenticator deaktivieren"), ButtonVariant::outlined,
                                   std::nullopt, QStringLiteral("authenticator-disable"));
            accountDangerOutlinedButtonStyle().applyTo(disable, Icon(IconKind::deleteBin));
            // The handset asks for password or code in a bottom sheet, while the desktop shows
            // both fields directly in the section.
            connect(disable, &QPushButton::clicked, this, [this] { openAuthenticatorDisableSheet(); });
            parts << securityColumn(
                {disable, new AccountHelperText(QStringLiteral("Zum Deaktivieren bestätigst du mit "
                                                               "Passwort oder Authenticator-Code."))},
                0);
        } else {
            parts << authenticatorDisablePanel();
        }
    } else {
        auto *setup = button(QStringLiteral("Authenticator einrichten"), ButtonVariant::filled,
                             Icon(AccountIcon::qrCode), QStringLiteral("authenticator-setup"));
        auto *setupBusy = new ButtonBusyState(setup);
        // A summary that lacks this flag, or that has not been loaded, leaves the set-up
        // available.
        setupBusy->setAvailable(isNotFalse(summary, "authenticatorAvailable"));
        setupBusy->setBusy(m_authenticatorBusy);
        connect(setup, &QPushButton::clicked, this, [this] { setupAuthenticator(); });
        if (handset) {
            setup->setMinimumHeight(48);
            parts << setup;
        } else {
            parts << leading(setup);
        }
    }

    if (handset) {
        AccountSectionCardOptions options;
        options.title = QStringLiteral("Zwei-Faktor-Authentifizierung");
        options.children = parts;
        auto *card = new AccountSectionCard(options);
        card->setObjectName(QStringLiteral("two-factor-card"));
        return card;
    }
    return securityColumn(parts, 10);
}

QWidget *ProfileSecurityPage::authenticatorSetupPanel(bool handset)
{
    const QJsonObject setup = m_authenticatorSetup.value_or(QJsonObject());
    QString secret = asString(setup.value(QStringLiteral("formattedSecret")));
    // The grouped form is preferred because it is easier to copy by hand. The plain key is used
    // only when the grouped one is absent, not when it is an empty text.
    if (isAbsent(setup.value(QStringLiteral("formattedSecret"))))
        secret = asString(setup.value(QStringLiteral("secret")));

    auto *intro =
        new InfoBox(IconKind::info, QStringLiteral("Setup vorbereitet"),
                    QStringLiteral("Öffne den Link in deiner Authenticator-App oder gib den Schlüssel "
                                   "manuell ein."));
    AppTextFieldOptions keyOptions;
    keyOptions.label = QStringLiteral("Manueller Schlüssel");
    keyOptions.key = QStringLiteral("authenticator-secret");
    auto *key = new AppTextField(keyOptions);
    key->setText(secret);
    if (QLineEdit *line = key->lineEdit()) {
        // Read-only rather than disabled, so the key can still be selected and copied.
        line->setReadOnly(true);
        line->addAction(kitIcon(AccountIcon::key, colors::muted), QLineEdit::LeadingPosition);
    }
    AppTextFieldOptions codeOptions;
    codeOptions.label = QStringLiteral("6-stelliger Code");
    codeOptions.keyboardType = FieldKeyboardType::number;
    codeOptions.key = QStringLiteral("authenticator-code");
    codeOptions.onChanged = [this](const QString &text) { m_authenticatorCode = text; };
    auto *code = new AppTextField(codeOptions);
    // Filled from the member, because confirming redraws the page while the code is checked and
    // the typed digits would otherwise vanish.
    code->setText(m_authenticatorCode);

    auto *actions = new QWidget;
    auto *flow = new FlowLayout(8, 8, actions);
    flow->setContentsMargins(0, 0, 0, 0);
    auto *open = button(QStringLiteral("In App öffnen"), ButtonVariant::outlined, Icon(IconKind::openInNew),
                        QStringLiteral("authenticator-open"));
    auto *confirm = button(QStringLiteral("Authenticator aktivieren"), ButtonVariant::filled,
                           Icon(IconKind::check), QStringLiteral("authenticator-confirm"));
    auto *cancel = button(QStringLiteral("Abbrechen"), ButtonVariant::text, std::nullopt,
                          QStringLiteral("authenticator-cancel"));
    connect(open, &QPushButton::clicked, this, [this] { openAuthenticatorApp(); });
    (new ButtonBusyState(confirm))->setBusy(m_authenticatorBusy);
    connect(confirm, &QPushButton::clicked, this, [this] { confirmAuthenticator(); });
    connect(cancel, &QPushButton::clicked, this, [this] { cancelAuthenticatorSetup(); });
    flow->addWidget(open);
    flow->addWidget(confirm);
    flow->addWidget(cancel);
    // Both layouts use the same panel; the parameter only keeps the signature in line with the
    // other builders.
    Q_UNUSED(handset);
    QWidget *panel = securityColumn({intro, key, code, actions}, 10);
    panel->setObjectName(QStringLiteral("authenticator-setup-panel"));
    return panel;
}

QWidget *ProfileSecurityPage::authenticatorDisablePanel()
{
    auto *note =
        new InfoBox(AccountIcon::verifiedUser, QStringLiteral("Zweiter Faktor aktiv"),
                    QStringLiteral("Beim nächsten E-Mail-Login wird zusätzlich ein Authenticator-Code "
                                   "verlangt."));
    AppTextFieldOptions passwordOptions;
    passwordOptions.label = QStringLiteral("Passwort zur Deaktivierung");
    passwordOptions.obscured = true;
    passwordOptions.key = QStringLiteral("authenticator-disable-password");
    // Writes to the same members as the handset's sheet, so input made in one layout is still
    // there after the window has changed to the other.
    passwordOptions.onChanged = [this](const QString &text) { m_disablePassword = text; };
    auto *password = new AppTextField(passwordOptions);
    password->setText(m_disablePassword);
    AppTextFieldOptions codeOptions;
    codeOptions.label = QStringLiteral("oder Authenticator-Code");
    codeOptions.keyboardType = FieldKeyboardType::number;
    codeOptions.key = QStringLiteral("authenticator-disable-code");
    codeOptions.onChanged = [this](const QString &text) { m_disableCode = text; };
    auto *code = new AppTextField(codeOptions);
    code->setText(m_disableCode);
    auto *fields = new QWidget;
    auto *row = new QHBoxLayout(fields);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(password, 1, Qt::AlignTop);
    row->addWidget(code, 1, Qt::AlignTop);

    auto *disable = button(QStringLiteral("Authenticator deaktivieren"), ButtonVariant::outlined,
                           Icon(IconKind::deleteBin), QStringLiteral("authenticator-disable"), colors::red);
    accountDangerOutlinedButtonStyle().applyTo(disable, Icon(IconKind::deleteBin));
    // Keeps the button at the width of its content, even if the row would give it more.
    disable->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // Passing false makes disableAuthenticator() ask for confirmation, as no sheet has done so
    // here.
    connect(disable, &QPushButton::clicked, this, [this] { disableAuthenticator(false); });
    return securityColumn({note, fields, leading(disable)}, 10);
}

QWidget *ProfileSecurityPage::passkeySection(bool handset)
{
    const QString count = passkeyCountLabel(m_passkeys.size());
    QList<QWidget *> rows;
    for (const QJsonObject &passkey : std::as_const(m_passkeys))
        rows << passkeyRow(passkey, handset);

    if (handset) {
        auto *pill = new StatusPill(count, m_passkeys.isEmpty() ? StatusTone::muted : StatusTone::success);
        pill->setObjectName(QStringLiteral("passkey-count"));
        AccountSectionCardOptions options;
        options.title = QStringLiteral("Passkeys");
        options.statusPill = pill;
        options.description = QStringLiteral("Anmelden mit Fingerabdruck, Gesicht oder Geräte-PIN.");
        // Without passkeys the list is left out entirely, and the note on where to set up new ones
        // follows directly.
        if (!rows.isEmpty())
            options.children << new AccountOutlinedList(rows, QStringLiteral("Passkeys"));
        options.children << new AccountNoteBox(
            AccountNoteTone::info, QString(),
            QStringLiteral("Neue Passkeys richtest du im Web-Dashboard ein."));
        auto *card = new AccountSectionCard(options);
        card->setObjectName(QStringLiteral("passkey-card"));
        return card;
    }
    auto *header = new QWidget;
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(10);
    auto *text =
        label(QStringLiteral("Anmelden mit Fingerabdruck, Gesicht oder Geräte-PIN. Neue Passkeys richtest "
                             "du im Web-Dashboard ein."),
              14, 400, colors::muted);
    headerRow->addWidget(text, 1);
    auto *badge = new StatusBadge(count, m_passkeys.isEmpty() ? colors::blueGrey : colors::green);
    badge->setObjectName(QStringLiteral("passkey-count"));
    headerRow->addWidget(badge, 0, Qt::AlignTop);
    QList<QWidget *> parts{header};
    if (!rows.isEmpty()) {
        auto *box = accountOutlineBox(colors::white, colors::line, 12);
        auto *boxColumn = new QVBoxLayout(box);
        // One pixel on each side keeps the rows and dividers from painting over the box's own
        // outline.
        boxColumn->setContentsMargins(1, 1, 1, 1);
        boxColumn->setSpacing(0);
        for (int i = 0; i < rows.size(); ++i) {
            // A line goes before each row except the first, so three passkeys get two dividers and
            // none touches the border.
            if (i > 0) {
                auto *divider = new QWidget(box);
                divider->setFixedHeight(1);
                divider->setAutoFillBackground(true);
                QPalette palette = divider->palette();
                palette.setColor(QPalette::Window, colors::line);
                divider->setPalette(palette);
                boxColumn->addWidget(divider);
            }
            boxColumn->addWidget(rows[i]);
        }
        parts << box;
    }
    return securityColumn(parts, 12);
}

QWidget *ProfileSecurityPage::passkeyRow(const QJsonObject &passkey, bool handset)
{
    const qint64 id = asInt(passkey.value(QStringLiteral("id")));
    const QString name = passkeyName(passkey);
    auto *row = new QWidget;
    // The id makes the names of the row and its button unique. refreshPart() can restore the focus
    // only to a control whose name occurs once.
    row->setObjectName(QStringLiteral("passkey-row-") + QString::number(id));
    if (handset)
        row->setMinimumHeight(64);
    auto *name_ = label(name, 15, 700, colors::ink);
    // A passkey without a date of use reads "Noch nicht verwendet", while a date that cannot be
    // read gives "Unbekannt".
    auto *used = label(QStringLiteral("Zuletzt verwendet: ") +
                           passkeyDate(asString(passkey.value(QStringLiteral("lastUsedAt"))),
                                       QStringLiteral("Noch nicht verwendet")),
                       13, 400, colors::muted);
    used->setObjectName(QStringLiteral("passkey-last-used"));
    QWidget *texts = securityColumn({name_, used}, 2);
    texts->setMinimumWidth(handset ? 0 : 180);

    auto *remove = button(QStringLiteral("Entfernen"), ButtonVariant::text, std::nullopt,
                          QStringLiteral("passkey-remove-") + QString::number(id));
    remove->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(colors::red.name()));
    if (handset)
        remove->setAccessibleName(QStringLiteral("Passkey „") + name + QStringLiteral("“ entfernen"));
    auto *busy = new ButtonBusyState(remove);
    busy->setRingColor(colors::red);
    // While one removal runs, no other can be started. The optional equals the id only in the row
    // concerned, so just that row shows the ring, and its text is emptied in favour of it.
    busy->setAvailable(!m_removingPasskeyId);
    busy->setBusy(m_removingPasskeyId == id);
    if (m_removingPasskeyId == id)
        remove->setText(QString());
    // The handler keeps its own copy of the passkey, as the list it came from may be replaced by a
    // load before the click.
    connect(remove, &QPushButton::clicked, this, [this, passkey] { removePasskey(passkey); });

    // Narrow rows (after the text scale) put the button under the texts.
    const bool sideBySide = !handset || (width() / qMax(0.5, font().pointSizeF() / 10.0)) >= 260;
    // Traced for a page 360 wide: at 10 points the factor is 1, 360 is at least 260, and the
    // button goes beside the texts. At 15 points 360 / 1.5 gives 240, and it goes below them. The
    // floor of 0.5 keeps the divisor positive, even for a font set in pixels, whose point size
    // reads -1.
    auto *layout = sideBySide ? static_cast<QBoxLayout *>(new QHBoxLayout(row))
                              : static_cast<QBoxLayout *>(new QVBoxLayout(row));
    layout->setContentsMargins(handset ? 12 : 14, 10, handset ? 8 : 10, 10);
    layout->setSpacing(8);
    layout->addWidget(texts, 1);
    layout->addWidget(remove, 0, sideBySide ? Qt::AlignVCenter : Qt::AlignLeft);
    return row;
}

QWidget *ProfileSecurityPage::loginHistorySection(bool handset)
{
    QList<QWidget *> rows;
    // The placeholder is added as an ordinary row, so both layouts show it without a separate
    // branch.
    if (m_loginHistory.isEmpty()) {
        auto *empty = label(QStringLiteral("Noch keine Anmeldungen aufgezeichnet."), 14, 400, colors::muted);
        empty->setObjectName(QStringLiteral("login-history-empty"));
        rows << empty;
    }
    for (const QJsonObject &record : std::as_const(m_loginHistory)) {
        const QString event = asString(record.value(QStringLiteral("eventType")));
        const Icon icon =
            event == QLatin1String("REGISTER") ? Icon(AreaIcon::personAdd) : Icon(AccountIcon::login);
        const QString eventLabel = loginEventLabel(event);
        const QString providerLabel = loginProviderLabel(asString(record.value(QStringLiteral("provider"))));
        const QString location = loginLocationLabel(record);
        const QString ip = loginIpAddress(record);
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("login-history-row"));
        auto *line = new QHBoxLayout(row);
        line->setSpacing(12);
        if (handset) {
            line->setContentsMargins(0, 4, 0, 4);
            auto *tile = new IconTile(icon, 36, 20, themePrimaryTones(this).dark);
            tile->setFill(themePrimaryTones(this).light);
            tile->setRadius(10);
            line->addWidget(tile, 0, Qt::AlignTop);
            auto *date = label(loginHistoryDate(record), 14, 700, colors::ink);
            auto *kind = label(eventLabel + QStringLiteral(" · ") + providerLabel, 13, 400, colors::muted);
            auto *where = label(location + QStringLiteral(" · IP ") + ip, 13, 400, colors::muted);
            line->addWidget(securityColumn({date, kind, where}, 2), 1);
            rows << row;
            continue;
        }
        auto *box = accountOutlineBox(colors::white, colors::line, 8);
        box->setObjectName(QStringLiteral("login-history-row"));
        // The desktop uses the outlined box instead of the plain row made above. That row has no
        // parent to delete it, so it is removed here.
        delete row;
        auto *boxRow = new QHBoxLayout(box);
        boxRow->setContentsMargins(12, 10, 12, 10);
        boxRow->setSpacing(12);
        auto *avatar = new IconTile(icon, 36, 20, themePrimaryTones(this).primary);
        avatar->setFill(themePrimaryTones(this).light);
        avatar->setRadius(-1);
        boxRow->addWidget(avatar, 0, Qt::AlignTop);
        auto *head = new QWidget;
        auto *headFlow = new FlowLayout(8, 4, head);
        headFlow->setContentsMargins(0, 0, 0, 0);
        headFlow->addWidget(label(loginHistoryDate(record), 14, 700, colors::ink));
        headFlow->addWidget(new StatusBadge(eventLabel, themePrimaryTones(this).primary));
        headFlow->addWidget(new StatusBadge(providerLabel, kGreyBlue));
        QList<QWidget *> lines{head,
                               label(QStringLiteral("IP-Adresse: ") + ip + QStringLiteral(" - ") + location,
                                     13, 400, colors::muted)};
        const QString agent = asString(record.value(QStringLiteral("userAgent")));
        // The line about the device is left out when the record has none, and cut to two lines
        // otherwise, since such texts can be very long.
        if (!agent.isEmpty()) {
            auto *agentLabel = label(agent, 12, 400, colors::hint);
            agentLabel->setMaxLines(2);
            lines << agentLabel;
        }
        boxRow->addWidget(securityColumn(lines, 4), 1);
        rows << box;
    }
    if (handset) {
        auto *card = new Card;
        card->setObjectName(QStringLiteral("login-history-card"));
        auto *cardColumn = new QVBoxLayout(card);
        cardColumn->setContentsMargins(16, 16, 16, 16);
        cardColumn->setSpacing(8);
        // The plain card has no title of its own, so the heading is built here. On the desktop the
        // section card around the holder supplies it.
        auto *heading = label(QStringLiteral("Letzte Anmeldungen"), 17, 700, colors::ink);
        markAsHeading(heading);
        cardColumn->addWidget(heading);
        for (QWidget *row : rows)
            cardColumn->addWidget(row);
        return card;
    }
    return securityColumn(rows, 8);
}

QWidget *ProfileSecurityPage::deletionSection(bool handset)
{
    QList<QWidget *> parts;
    if (!handset)
        parts << new InfoBox(IconKind::warning, QStringLiteral("Konto löschen"), kDeletionIntro);
    // A lambda rather than a ready button, because the button is needed in one state only and
    // would otherwise be left without an owner. A retry passes true, which shows the ring at once
    // and reports another failure.
    const auto retry = [this] {
        auto *again = button(QStringLiteral("Erneut versuchen"), ButtonVariant::outlined,
                             Icon(IconKind::refresh), QStringLiteral("deletion-impact-retry"));
        connect(again, &QPushButton::clicked, this, [this] { loadDeletionImpact(true); });
        return again;
    };

    // Three states are told apart: first load running, no figures to be had, and figures present.
    // A reload with older figures at hand falls into the last one, so they stay visible while
    // deletionButton() blocks the request.
    if (!m_deletionImpact && m_loadingDeletionImpact) {
        auto *ring = new BusyIndicator(28, themePrimaryTones(this).primary);
        ring->setObjectName(QStringLiteral("deletion-impact-loading"));
        auto *centred = new QWidget;
        auto *row = new QHBoxLayout(centred);
        row->addStretch(1);
        row->addWidget(ring);
        row->addStretch(1);
        parts << centred;
    } else if (!m_deletionImpact) {
        const QString title = QStringLiteral("Auswirkungen nicht verfügbar");
        const QString text =
            QStringLiteral("Ohne aktuelle Auswirkungsübersicht kann das Konto nicht gelöscht werden.");
        QWidget *note = handset
                            ? static_cast<QWidget *>(new AccountNoteBox(AccountNoteTone::warning, title, text,
                                                                        Icon(IconKind::cloudOff), retry()))
                            : static_cast<QWidget *>(new InfoBox(IconKind::cloudOff, title, text, retry()));
        note->setObjectName(QStringLiteral("deletion-impact-missing"));
        parts << note;
    } else {
        const DeletionImpact impact = DeletionImpact::read(*m_deletionImpact);
        const QList<QJsonObject> companies =
            pageContent(m_deletionImpact->value(QStringLiteral("companies")));
        // The desktop sums up the effects in three badges, each taking its warning colour from a
        // count of 1 upwards, and then lists the companies. The handset goes straight to the list
        // and leaves it out when it is empty.
        if (!handset) {
            auto *summary = accountOutlineBox(kSummaryFill, colors::line, 12);
            summary->setObjectName(QStringLiteral("deletion-impact-summary"));
            auto *flow = new FlowLayout(8, 8, summary);
            flow->setContentsMargins(12, 12, 12, 12);
            flow->addWidget(new StatusBadge(
                QStringLiteral("%1 eigene Unternehmen werden gelöscht").arg(impact.companiesDeleted),
                impact.companiesDeleted >= 1 ? colors::red : colors::muted));
            flow->addWidget(new StatusBadge(
                QStringLiteral("%1 Mitgliedschaften werden entfernt").arg(impact.membershipsRemoved),
                impact.membershipsRemoved >= 1 ? colors::amber : colors::muted));
            flow->addWidget(new StatusBadge(
                QStringLiteral("%1 Übertragungen offen").arg(impact.ownershipTransfersRequired),
                impact.ownershipTransfersRequired >= 1 ? colors::red : colors::green));
            parts << summary;
            for (const QJsonObject &company : companies)
                parts << deletionCompany(company, false);
        } else if (!companies.isEmpty()) {
            QList<QWidget *> rows;
            for (const QJsonObject &company : companies)
                rows << deletionCompany(company, true);
            parts << new AccountOutlinedList(rows, QStringLiteral("Auswirkungen je Unternehmen"));
        }
        if (impact.ownershipTransfersRequired > 0) {
            const QString title = QStringLiteral("Eigentum zuerst übertragen");
            if (handset)
                parts << new AccountNoteBox(
                    AccountNoteTone::warning, title,
                    QStringLiteral("Gemeinsame Unternehmen werden nie still gelöscht. "
                                   "Übertrage jedes betroffene Unternehmen ausdrücklich an "
                                   "einen anderen Benutzer."));
            else
                parts << new InfoBox(
                    AccountIcon::swap, title,
                    QStringLiteral("Gemeinsame Unternehmen werden niemals still gelöscht. Übertrage "
                                   "jedes betroffene Unternehmen ausdrücklich an einen anderen "
                                   "Benutzer."));
        }
        // Independent of the notice on ownership above, so both can appear together; the button
        // and the hint below name only the first obstacle.
        if (!impact.passwordReauthenticationAvailable) {
            const QString title = QStringLiteral("Passwort erforderlich");
            const QString text =
                QStringLiteral("Lege im Abschnitt „Passwort“ zuerst ein Kontopasswort fest. Damit "
                               "bestätigst du später die Löschung erneut.");
            if (handset)
                parts << new AccountNoteBox(AccountNoteTone::warning, title, text,
                                            Icon(AccountIcon::password));
            else
                parts << new InfoBox(AccountIcon::password, title, text);
        }
        parts << deletionButton(handset);
        if (handset) {
            // Explains the blocked button with the first obstacle that applies, in the same order
            // in which confirmDeleteAccount() tests them. If none applies, the text stays empty
            // and no line is added.
            QString hint;
            if (impact.ownershipTransfersRequired > 0)
                hint = QStringLiteral("Erst möglich, wenn das Eigentum übertragen ist.");
            else if (!impact.passwordReauthenticationAvailable)
                hint = QStringLiteral("Erst möglich, wenn ein Kontopasswort festgelegt ist.");
            else if (!impact.deletionAllowed)
                hint = QStringLiteral("Das Konto kann derzeit nicht sicher gelöscht werden.");
            if (!hint.isEmpty()) {
                auto *helper = new AccountHelperText(hint);
                helper->setObjectName(QStringLiteral("account-delete-hint"));
                // Replaces the button, the last entry so far, by a column holding the button and
                // the hint. Without spacing the two read as one unit within the card.
                parts.last() = securityColumn({parts.last(), helper}, 0);
            }
        }
    }

    if (handset) {
        AccountSectionCardOptions options;
        options.title = QStringLiteral("Konto löschen");
        options.description = kDeletionIntro;
        options.titleColor = colors::destructiveRed;
        options.borderColor = kDeletionBorder;
        options.children = parts;
        auto *card = new AccountSectionCard(options);
        card->setObjectName(QStringLiteral("account-deletion-card"));
        return card;
    }
    return securityColumn(parts, 10);
}

QWidget *ProfileSecurityPage::deletionCompany(const QJsonObject &company, bool handset)
{
    const QString action = asString(company.value(QStringLiteral("action")));
    const qint64 companyId = asInt(company.value(QStringLiteral("companyId")));
    // The defaults for an action this page does not know: a neutral information icon and muted
    // text, so a new kind of action still gets a proper row.
    Icon icon = IconKind::info;
    QColor iconColor = colors::primary;
    QColor textColor = colors::muted;
    if (action == QLatin1String("DELETE_COMPANY")) {
        icon = IconKind::deleteBin;
        iconColor = handset ? colors::destructiveRed : colors::red;
    } else if (action == QLatin1String("REMOVE_ACCESS")) {
        icon = AreaIcon::signOut;
        iconColor = handset ? kGreyBlue : colors::primary;
    } else if (action == QLatin1String("TRANSFER_OWNERSHIP_REQUIRED")) {
        icon = AccountIcon::swap;
        iconColor = handset ? colors::warningIcon : colors::primary;
        if (handset)
            textColor = colors::warningInk;
    } else if (handset) {
        iconColor = kGreyBlue;
    }

    QWidget *box = handset ? new QWidget : accountOutlineBox(colors::white, colors::line, 12);
    box->setObjectName(QStringLiteral("deletion-company-") + QString::number(companyId));
    auto *boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(12, 10, 12, 10);
    boxColumn->setSpacing(8);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new IconView(icon, 22, iconColor), 0, Qt::AlignTop);
    auto *name = label(deletionCompanyName(company), handset ? 15 : 14, 700, colors::ink);
    auto *text = label(deletionActionText(action), 13, 400, textColor);
    row->addWidget(securityColumn({name, text}, 2), 1);
    boxColumn->addLayout(row);
    // Only a company that needs a new owner gets a button. The other actions are mere
    // announcements of what the deletion will do.
    if (action == QLatin1String("TRANSFER_OWNERSHIP_REQUIRED")) {
        // The optional equals the id only for the company being transferred, so one row shows
        // progress while the line on availability blocks the buttons of all the others.
        const bool running = m_transferringCompanyId == companyId;
        auto *transfer = button(
            running ? QStringLiteral("Eigentum wird übertragen...") : QStringLiteral("Eigentum übertragen"),
            handset ? ButtonVariant::outlined : ButtonVariant::filled, Icon(AccountIcon::swap),
            QStringLiteral("ownership-transfer-") + QString::number(companyId));
        if (handset)
            accountOutlinedButtonStyle().applyTo(transfer, Icon(AccountIcon::swap));
        auto *busy = new ButtonBusyState(transfer);
        busy->setAvailable(!m_transferringCompanyId);
        busy->setBusy(running);
        // The company is copied into the handler, because the figures it was read from may be
        // replaced by a reload before the click.
        connect(transfer, &QPushButton::clicked, this,
                [this, company] { transferCompanyOwnership(company); });
        boxColumn->addWidget(handset ? static_cast<QWidget *>(transfer) : leading(transfer));
    }
    return box;
}

QWidget *ProfileSecurityPage::deletionButton(bool handset)
{
    const DeletionImpact impact = DeletionImpact::read(m_deletionImpact.value_or(QJsonObject()));
    QString text = QStringLiteral("Konto endgültig löschen");
    // The desktop puts the obstacle into the button's own label. On the handset the label stays
    // the same, and deletionSection() adds the reason below it.
    if (!handset) {
        if (impact.ownershipTransfersRequired >= 1)
            text = QStringLiteral("Zuerst Eigentum übertragen");
        else if (!impact.passwordReauthenticationAvailable)
            text = QStringLiteral("Zuerst Passwort festlegen");
    }
    auto *remove = button(text, ButtonVariant::outlined, std::nullopt, QStringLiteral("account-delete"));
    accountDangerOutlinedButtonStyle().applyTo(remove, Icon(AccountIcon::deleteForever));
    if (!handset)
        remove->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    auto *busy = new ButtonBusyState(remove);
    busy->setRingColor(colors::red);
    // Blocked while the figures are being reloaded, as they may change, and during a transfer,
    // which changes them itself; besides that, the figures must permit the request.
    // confirmDeleteAccount() loads them once more before the dialog opens.
    busy->setAvailable(!m_loadingDeletionImpact && !m_transferringCompanyId && impact.canRequest());
    busy->setBusy(m_deleting);
    connect(remove, &QPushButton::clicked, this, [this] { confirmDeleteAccount(); });
    return handset ? static_cast<QWidget *>(remove) : leading(remove);
}

} // namespace torvana
