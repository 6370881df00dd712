#pragma once

#include "core/app_controller.h"
#include "core/app_draft_store.h"
#include "documents/document_editor_handset_layout.h"
#include "documents/document_line_editor_page.h"
#include "kit/confirm_dialog.h"
#include "kit/feedback.h"
#include "kit/snack_messenger.h"
#include "platform/navigator.h"
#include "support/shell_window_rig.h"
#include "support/test_look.h"

#include <QCoro/QCoroTask>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <optional>

namespace torvana::test {

// An invoice or offer editor pushed over a first page of a window, against the stand-in service:
// what a person types and presses, the notices shown and the local draft it keeps.
template <typename Page> struct DocumentEditorRig : ShellWindowRig
{
    DocumentEditorRig()
    {
        applyTestLook();
        SnackMessenger::setDisplayDuration(std::chrono::milliseconds(60000));
    }

    // A new window whose notices are collected, as after a restart on the same stores.
    void showWindow(QSize size = QSize(1280, 900))
    {
        showPage(new QWidget(), size);
        QObject::connect(SnackMessenger::of(window.get()), &SnackMessenger::noticeShown, window.get(),
                         [this](const AppNotice &notice) {
                             snacks << notice.message;
                             severities << notice.severity;
                         });
    }

    // Puts the widget on top of the navigator; it is the rig's page when it is an editor.
    Page *push(QWidget *pushed)
    {
        auto run = [](Navigator *on, QWidget *widget) -> QCoro::Task<void> { co_await on->push(widget); };
        run(navigator, pushed);
        page = qobject_cast<Page *>(pushed);
        return page;
    }

    // Signs in, shows a window of the size and opens the editor in it.
    template <typename Start> void openEditor(Start start, QSize size = QSize(1280, 900))
    {
        rig.signIn();
        showWindow(size);
        push(new Page(*rig.controller, start));
        QTRY_VERIFY(page->isVisible());
    }

    void type(QLineEdit *line, const QString &text) const
    {
        line->setFocus();
        line->selectAll();
        QTest::keyClicks(line, text);
    }

    // The workflow bar rebuilds its buttons: the shown one counts.
    QPushButton *command(const QString &name) const
    {
        if (!page)
            return nullptr;
        for (auto *button :
             page->template findChildren<QPushButton *>(QStringLiteral("document-action-") + name)) {
            if (button->isVisible())
                return button;
        }
        return nullptr;
    }

    // The bar's buttons show one turn after a rebuild.
    void press(const QString &name) const
    {
        QPushButton *button = nullptr;
        QTRY_VERIFY2((button = command(name)) && button->isEnabled(), qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Opens another page over the editor without making it the rig's page, as a person may
    // while the editor's request runs.
    QWidget *openPageOver()
    {
        auto *above = new QWidget();
        above->setObjectName(QStringLiteral("page-opened-meanwhile"));
        auto run = [](Navigator *on, QWidget *widget) -> QCoro::Task<void> { co_await on->push(widget); };
        run(navigator, above);
        return above;
    }

    // Retypes the whole text of a field, as a person clearing it first.
    void retype(QLineEdit *edit, const QString &text) const
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

    // The phone frame's shown control of that name; a replaced one may linger hidden until it is
    // deleted.
    template <typename T = QWidget> T *handset(const QString &name) const
    {
        if (!page->handsetLayout())
            return nullptr;
        const auto found = page->handsetLayout()->template findChildren<T *>(name);
        for (T *candidate : found) {
            if (candidate->isVisibleTo(page))
                return candidate;
        }
        return found.isEmpty() ? nullptr : found.first();
    }

    DocumentLineEditorPage *linePage() const
    {
        return qobject_cast<DocumentLineEditorPage *>(navigator->currentPage());
    }

    // Opens the line page by a tap on the button or row.
    DocumentLineEditorPage *tapOpen(QWidget *control) const
    {
        QTest::mouseClick(control, Qt::LeftButton);
        if (!QTest::qWaitFor([this] { return linePage() && linePage()->isVisible(); }))
            return nullptr;
        return linePage();
    }

    ConfirmDialog *shownConfirm() const
    {
        for (auto *dialog : window->findChildren<ConfirmDialog *>()) {
            if (dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    // Shown or still waiting behind the one shown.
    bool said(const QString &message) const
    {
        if (snacks.contains(message))
            return true;
        for (const AppNotice &notice : SnackMessenger::of(window.get())->waiting()) {
            if (notice.message == message)
                return true;
        }
        return false;
    }

    int snackCount() const { return int(snacks.size() + SnackMessenger::of(window.get())->waiting().size()); }

    // The local draft of a new document of the kind.
    QString draftKey(AppDraftKind kind) const { return *AppDraftStore::keyFor(*rig.controller, kind); }
    std::optional<QString> storedDraftText(AppDraftKind kind) const
    {
        return rig.preferences->text(draftKey(kind));
    }
    QJsonObject storedDraftForm(AppDraftKind kind) const
    {
        return QJsonDocument::fromJson(storedDraftText(kind).value_or(QString()).toUtf8())
            .object()
            .value(QStringLiteral("form"))
            .toObject();
    }

    QPointer<Page> page;
    QStringList snacks;
    QList<FeedbackSeverity> severities;
};

} // namespace torvana::test
